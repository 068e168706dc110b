/*
 * Posts and reverses rows of the debtors' and creditors' party ledgers, and keeps each invoice's
 * open amount in `left`. recalcIn is the one place that computes an open amount: it sums the
 * invoice's debits, zeroes `left` on every row, then writes the rounded sum into a single chosen
 * row. Posting inserts a row and recomputes its invoice inside one transaction, except during a
 * rebuild. Reversal deletes or zeroes one source's rows in one or both ledgers, then recomputes
 * each touched invoice once. Ledger names reach the SQL text only through the two constants.
 */
#include "services/arap_posting.h"

#include "core/globals.h"
#include "core/utils.h"
#include "services/companydata.h"
#include "services/postingsupport.h"

#include <QDate>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <optional>

namespace {

const QString kArLedger = QStringLiteral("arledger");
const QString kApLedger = QStringLiteral("apledger");

// The trantype codes whose rows live in the debtors' ledger only.
const QStringList kDebtorCodes = {QStringLiteral("RT"),   QStringLiteral("ARINV"), QStringLiteral("ARCN"),
                                  QStringLiteral("ARDN"), QStringLiteral("INV"),   QStringLiteral("WCINV")};

bool isDebtorsLedger(const QString& ledger)
{
    return ledger == kArLedger;
}

// Sets the open amount of one invoice in one ledger (a table name).
void recalcIn(const QString& ledger, int arpRecNo, const QString& invRef)
{
    const QVariantMap key = {{QStringLiteral("nArprecno"), arpRecNo}, {QStringLiteral("cInvref"), invRef}};
    const QString where = QStringLiteral(" where arprecno=:nArprecno and invref=:cInvref");
    // Ordered by date, then record, so that "first row" means the earliest row by date, and within
    // one date the one posted first.
    const db::Result rows = cdata::select(QStringLiteral("select record, trantype, debit from ") + ledger + where +
                                                QStringLiteral(" order by trandate, record"),
                                            key);
    const bool debtors = isDebtorsLedger(ledger);
    // -1 marks that no row of that sort has been seen yet.
    qint64 invoiceRow = -1;
    qint64 signedRow = -1;
    qint64 firstRow = -1;
    posting::ExactSum sum;
    for (const db::Row& row : rows.rows) {
        const qint64 record = row.at(0).toLongLong();
        const QString trantype = row.at(1).toString();
        const double debit = row.at(2).toDouble();
        if (firstRow < 0) firstRow = record;
        // Debtors accept any trantype containing "INV" (ARINV, INV, WCINV); creditors accept only
        // APINV.
        if (invoiceRow < 0 && (debtors ? trantype.contains(QLatin1String("INV")) : trantype == QLatin1String("APINV"))) {
            invoiceRow = record;
        }
        // The fallback row is the first one whose debit points the way the party owes (debtors) or
        // is owed (creditors).
        if (signedRow < 0 && (debtors ? debit > 0.0 : debit < 0.0)) signedRow = record;
        sum.add(debit);
    }
    // An invoice with no rows left, for example after a delete, needs no update.
    if (firstRow < 0) return;

    // Every row is zeroed before one is written, so the balance never sits on two rows when the
    // chosen row changes. Example: ARINV 100.00 and RT -60.00 leave 40.00 on the ARINV row and
    // 0.00 on the RT row.
    cdata::execute(QStringLiteral("update ") + ledger + QStringLiteral(" set \"left\"=0.00") + where, key);
    const double left = RoundDecimals(2, sum.value());
    // A fully settled invoice keeps `left` at zero on all its rows.
    if (left == 0.0) return;
    // Example: with only RT -60.00 and no invoice or positive row, the -60.00 goes on the first
    // row by date.
    const qint64 chosen = invoiceRow >= 0 ? invoiceRow : (signedRow >= 0 ? signedRow : firstRow);
    cdata::execute(QStringLiteral("update ") + ledger + QStringLiteral(" set \"left\"=:nLeft where record=:nRecord"),
                  {{QStringLiteral("nLeft"), left}, {QStringLiteral("nRecord"), chosen}});
}

// Removes or zeroes one source's rows of one ledger and recomputes the
// invoices they belonged to.
void reverseIn(const QString& ledger, const QString& tranType, qint64 tranRecNo, bool deleteRows)
{
    const QVariantMap source = {{QStringLiteral("cTrantype"), tranType}, {QStringLiteral("nTranrecno"), tranRecNo}};
    const QString where = QStringLiteral(" where trantype=:cTrantype and tranrecno=:nTranrecno");
    // Read before the delete, since afterwards the invoices the rows belonged to could no longer
    // be found.
    const db::Result touched =
        cdata::select(QStringLiteral("select arprecno, invref from ") + ledger + where, source);
    if (touched.rows.isEmpty()) return;
    if (deleteRows) {
        cdata::execute(QStringLiteral("delete from ") + ledger + where, source);
    } else {
        cdata::execute(QStringLiteral("update ") + ledger +
                          QStringLiteral(" set debit=0.00, taxdebit=0.00, \"left\"=0.00") + where,
                      source);
    }
    // One recomputation per invoice is enough however many of its rows went.
    QSet<QPair<int, QString>> done;
    for (const db::Row& row : touched.rows) {
        const QPair<int, QString> invoice(row.at(0).toInt(), row.at(1).toString());
        if (done.contains(invoice)) continue;
        done.insert(invoice);
        recalcIn(ledger, invoice.first, invoice.second);
    }
}

}  // namespace

void PostArApLedgerEntry(const ArApLedgerEntry& Entry)
{
    posting::Hourglass hourglass;
    const ArApLedgerEntry& e = Entry;
    // "ar" in any case, with spaces trimmed, selects arledger; any other text, blank included,
    // selects apledger.
    const QString ledger =
        e.ledger.trimmed().compare(QLatin1String("ar"), Qt::CaseInsensitive) == 0 ? kArLedger : kApLedger;
    const int arpRecNo = e.arprecno;
    const QString invRef = e.invref;

    // The row and its invoice's open amount go together. The rebuild writes
    // the row alone (one statement, whole or not at all) and leaves the open
    // amounts to a later pass of its own: no savepoint per row.
    const bool rebuild = posting::rebuildRunning();
    // No transaction is opened during a rebuild, so the insert stands on its own there.
    std::optional<db::Transaction> tr;
    if (!rebuild) tr.emplace(cdata::database());
    cdata::execute(QStringLiteral("insert into ") + ledger +
                      QStringLiteral(" (arprecno, trandate, invref, ref, ckoref, discamt, debit, taxdebit, trantype, "
                                     "tranrecno, tranrecno2, userrecno, ob, batchrecno) values (:nArprecno, "
                                     ":dTrandate, :cInvref, :cRef, :cCkoref, :nDiscamt, :nDebit, :nTaxdebit, "
                                     ":cTrantype, :nTranrecno, :nTranrecno2, :nUserrecno, :lOb, :nBatchrecno) "),
                  {{QStringLiteral("nArprecno"), arpRecNo},
                   {QStringLiteral("dTrandate"), e.trandate},
                   {QStringLiteral("cInvref"), invRef},
                   {QStringLiteral("cRef"), e.ref},
                   {QStringLiteral("cCkoref"), e.ckoref},
                   {QStringLiteral("nDiscamt"), e.discamt},
                   {QStringLiteral("nDebit"), e.debit},
                   {QStringLiteral("nTaxdebit"), e.taxdebit},
                   {QStringLiteral("cTrantype"), e.trantype},
                   {QStringLiteral("nTranrecno"), e.tranrecno},
                   {QStringLiteral("nTranrecno2"), e.tranrecno2},
                   {QStringLiteral("nUserrecno"), e.userrecno > 0 ? e.userrecno : CurrentUserRecNo},
                   {QStringLiteral("lOb"), e.ob},
                   {QStringLiteral("nBatchrecno"), e.batchrecno}});
    // The recompute runs after the insert so the new row is in the sum. The commit comes only
    // after both writes.
    if (!rebuild) {
        recalcIn(ledger, arpRecNo, invRef);
        tr->commit();
    }
}

void PostArApLedgerEntry(const QVariantList& Values)
{
    // Item 13 is checked against the 14 expected before any field is read, so a short list stops
    // before the insert.
    posting::item(Values, 13, 14, "PostArApLedgerEntry");
    const QVariantList& v = Values;
    // userrecno is not among the items and stays 0, so the row gets the current user.
    PostArApLedgerEntry(ArApLedgerEntry{.arprecno = v.at(0).toInt(),
                                        .trandate = v.at(1).toDate(),
                                        .invref = v.at(2).toString(),
                                        .ref = v.at(3).toString(),
                                        .ckoref = v.at(4).toString(),
                                        .discamt = v.at(5).toDouble(),
                                        .debit = v.at(6).toDouble(),
                                        .taxdebit = v.at(7).toDouble(),
                                        .trantype = v.at(8).toString(),
                                        .tranrecno = v.at(9).toInt(),
                                        .tranrecno2 = v.at(10).toInt(),
                                        .ob = v.at(11).toBool(),
                                        .batchrecno = v.at(12).toInt(),
                                        .ledger = v.at(13).toString()});
}

void RecalcInvoiceBalance(int ArpRecNo, const QString& InvRef, const QString& Ledger)
{
    // Here only "ap" selects apledger; any other text, blank included, selects arledger.
    const QString ledger =
        Ledger.trimmed().compare(QLatin1String("ap"), Qt::CaseInsensitive) == 0 ? kApLedger : kArLedger;
    db::Transaction tr(cdata::database());
    recalcIn(ledger, ArpRecNo, InvRef);
    tr.commit();
}

void ReverseArApLedgerEntries(const QVariantList& Values)
{
    constexpr int kCount = 4;
    // Each read goes through the same count check. Item 2 is never read.
    auto v = [&](int i) -> const QVariant& { return posting::item(Values, i, kCount, "ReverseArApLedgerEntries"); };
    const QString tranType = v(0).toString();
    const qint64 tranRecNo = v(1).toLongLong();
    const bool deleteRows = v(3).toBool();
    posting::Hourglass hourglass;
    // Both ledgers are reversed under one transaction, so they are committed together.
    db::Transaction tr(cdata::database());
    reverseIn(kArLedger, tranType, tranRecNo, deleteRows);
    // A debtor-only code skips apledger. Any other code is tried in both, and reverseIn returns at
    // once in a ledger holding no rows of the source.
    if (!kDebtorCodes.contains(tranType)) reverseIn(kApLedger, tranType, tranRecNo, deleteRows);
    tr.commit();
}
