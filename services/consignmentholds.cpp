/*
 * Guards sales invoices that sold creditors' consignment stock, and plans the extraction of those
 * sales. A numbered, uncancelled creditor's consignment sale holds its invoices.
 * PlanCreditorConsignmentSales takes invoice lines from the first open receipt date on and removes
 * what numbered sales already account for. It then shares the rest over each stock item's open
 * receipt balances in entry order. The stale check and the awaiting list compare that plan with
 * the extracted but still unnumbered sales. The refusal builders turn the results into messages
 * naming at most kInvoicesNamed invoices.
 */
#include "services/consignmentholds.h"

#include "core/utils.h"
#include "services/companydata.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace {

// The invoice's debtor and date as a refusal names them:
// "debtor, invoice number dated dd/mm/yyyy".
QString invoiceNamed(const QString& Debtor, const QString& Number, const QDate& Date)
{
    return Debtor + QStringLiteral(", invoice ") + Number + QStringLiteral(" dated ") + DateToStr(Date);
}

}  // namespace

// Each named line starts with a newline, so the result follows a heading directly. Lines beyond
// kInvoicesNamed are only counted: one extra gives "... and 1 more invoice", and more use the
// plural with thousands separators.
QString NamedInvoiceLines(const QStringList& Lines)
{
    QString text;
    for (int i = 0; i < Lines.size() && i < kInvoicesNamed; ++i) text += QLatin1Char('\n') + Lines.at(i);
    const qsizetype more = Lines.size() - kInvoicesNamed;
    if (more > 0)
        text += QStringLiteral("\n... and ") + FormatFloat(QStringLiteral("#,##0"), static_cast<double>(more)) +
                (more == 1 ? QStringLiteral(" more invoice") : QStringLiteral(" more invoices"));
    return text;
}

QString CreditorConsignmentSaleOfInvoice(int Record)
{
    // The lowest transaction number among numbered, uncancelled sales holding the invoice; an
    // empty string when none holds it.
    return cdata::scalar(QStringLiteral("select b.tranno from csncsal2 a join csncsal b on (a.salerecno=b.record) "
                                        "where a.invrecno=:nRecord and trim(coalesce(b.tranno,''))<>'' and "
                                        "not coalesce(b.cancelled,False) order by b.tranno"),
                         {{QStringLiteral("nRecord"), Record}})
        .toString()
        .trimmed();
}

QVector<HeldInvoice> InvoicesHeldByCreditorConsignmentSales(const QString& Condition, const QVariantMap& Params)
{
    // Condition goes inside parentheses in the text, with its values in Params. Grouping gives one
    // row per invoice, naming its lowest holding sale, in date then record order.
    const db::Result r = cdata::select(
        QStringLiteral("select s.record, s.invno, s.\"date\", d.arpname, min(b.tranno) from sales s "
                       "join csncsal2 a on (a.invrecno=s.record) join csncsal b on (a.salerecno=b.record) "
                       "left join ardata d on (s.arprecno=d.record) "
                       "where trim(coalesce(b.tranno,''))<>'' and not coalesce(b.cancelled,False) and (") +
            Condition +
            QStringLiteral(") group by s.record, s.invno, s.\"date\", d.arpname order by s.\"date\", s.record"),
        Params);
    QVector<HeldInvoice> out;
    out.reserve(r.rows.size());
    for (const db::Row& row : r.rows)
        out.append({row.value(0).toInt(), row.value(1).toString().trimmed(), row.value(2).toDate(),
                    row.value(3).toString().trimmed(), row.value(4).toString().trimmed()});
    return out;
}

QString HeldInvoicesRefusal(const QVector<HeldInvoice>& Held, const QString& Advice)
{
    // No held invoices gives no refusal: an empty string.
    if (Held.isEmpty()) return QString();
    QStringList named;
    for (const HeldInvoice& h : Held)
        named << invoiceNamed(h.debtor, h.invno, h.date) + QStringLiteral(": creditor's consignment sale ") + h.sale;
    QString text = QStringLiteral("This invoice number is currently in use by another module and cannot be deleted") +
                   NamedInvoiceLines(named);
    if (!Advice.isEmpty()) text += QLatin1Char('\n') + Advice;
    return text;
}

QDate FirstOpenConsignmentReceiptDate()
{
    // A receipt line is open while its quantity, less what was sold and returned, is still
    // positive.
    const QVariant v = cdata::scalar(
        QStringLiteral("select min(a.date) as firstdate from csncrct a left join csncrct2 b on (a.record=b.salerecno) "
                       "where b.qty-b.qtysold-b.qtyretn>0.00 "));
    // The minimum may come back as a date or as text; text is read from its first ten characters
    // as an ISO date. An invalid date, or one before 1900, becomes the empty date, and the plan is
    // then empty.
    const QDate first = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
    if (!first.isValid() || first < QDate(1900, 1, 1)) return QDate();
    return first;
}

QString CreditorConsignmentInvoiceLinesSql(const QString& Into)
{
    // Lines are ordered by stock first, which lets the allocation treat each stock item as one run
    // of rows.
    return QStringLiteral("select a.record, a.date, a.invno, b.record as linerec, b.stkrecno, b.maindesc, b.qty, c.code ") +
           (Into.isEmpty() ? QString() : QStringLiteral("into ") + Into) +
           QStringLiteral(" from sales a left join salesdet b on (a.record=b.salerecno) left join stokdat c on "
                          "(b.stkrecno=c.record) where not a.csncproc and not a.fromcsn and a.date>=:dDate and c.iscsnc "
                          "order by b.stkrecno, a.date, a.record, b.record ");
}

db::Result CreditorConsignmentLinesToExtract(const QDate& First, const QString& Into)
{
    const QVariantMap date{{QStringLiteral("dDate"), First}};
    db::Result lines;
    // With Into, the select writes the lines into that table, and they are read back in the same
    // order.
    if (Into.isEmpty()) {
        lines = cdata::select(CreditorConsignmentInvoiceLinesSql(), date);
    } else {
        cdata::select(CreditorConsignmentInvoiceLinesSql(Into), date);
        lines = cdata::select(QStringLiteral("select * from ") + Into + QStringLiteral(" order by stkrecno, date, record, linerec"));
    }
    // What the standing numbered sales account, by invoice and item, of the
    // invoices the selection can hold (none of them processed yet).
    QHash<QPair<int, int>, double> accounted;
    // Keyed by invoice and stock record. Only positive quantities of numbered, uncancelled sales
    // on unprocessed invoices count.
    for (const db::Row& r :
         cdata::select(QStringLiteral("select a.invrecno, a.stkrecno, sum(a.qty) from csncsal2 a join csncsal b on "
                                      "(a.salerecno=b.record) join sales s on (a.invrecno=s.record) where "
                                      "trim(coalesce(b.tranno,''))<>'' and not coalesce(b.cancelled,False) and a.qty>0 "
                                      "and not s.csncproc group by a.invrecno, a.stkrecno"))
             .rows)
        accounted.insert({r.value(0).toInt(), r.value(1).toInt()}, RoundDecimals(4, r.value(2).toDouble()));
    // With nothing accounted for, the lines go back as selected.
    if (accounted.isEmpty()) return lines;
    const int record = lines.columnIndex(QStringLiteral("record"));
    const int stock = lines.columnIndex(QStringLiteral("stkrecno"));
    const int qty = lines.columnIndex(QStringLiteral("qty"));
    QVector<db::Row> rows;
    rows.reserve(lines.rows.size());
    // Each line first uses up what is accounted for its invoice and item, and only the rest passes
    // on. Example: with 3 accounted, lines of 5 then 2 pass as 2 and 2. With 7 accounted, both
    // lines are dropped.
    for (db::Row row : lines.rows) {
        const auto left = accounted.find({row.value(record).toInt(), row.value(stock).toInt()});
        const double sold = RoundDecimals(4, row.value(qty).toDouble());
        // Lines with no entry, an entry already used up, or no positive quantity pass unchanged.
        if (left == accounted.end() || left.value() <= 0 || sold <= 0) {
            rows.append(row);
            continue;
        }
        const double taken = std::min(left.value(), sold);
        left.value() = RoundDecimals(4, left.value() - taken);
        const double rest = RoundDecimals(4, sold - taken);
        if (rest <= 0) continue;
        row[qty] = rest;
        rows.append(row);
    }
    lines.rows = rows;
    return lines;
}

QVector<CreditorConsignmentAllocation> AllocateCreditorConsignmentSales(const db::Result& Lines)
{
    QVector<CreditorConsignmentAllocation> out;
    const auto text = [&](int row, const char* column) { return Lines.value(row, QLatin1String(column)); };
    int row = 0;
    // Rows must come grouped by stock. The inner loop consumes one run of equal stkrecno, and the
    // open receipts are read once per run.
    while (row < Lines.rows.size()) {
        const int stk = text(row, "stkrecno").toInt();
        // The stock's open receipt lines, in order of entry; each gives at
        // most its balance and keeps what is left for the next invoice line.
        const db::Result open = cdata::select(
            QStringLiteral("select a.record, a.arprecno, b.qty-b.qtysold-b.qtyretn as qtybal from csncrct a left join "
                           "csncrct2 b on (a.record=b.salerecno) where b.stkrecno=:nStkrecno and "
                           "b.qty-b.qtysold-b.qtyretn>0.00 order by b.record "),
            {{QStringLiteral("nStkrecno"), stk}});
        QVector<double> balance;
        for (int o = 0; o < open.rows.size(); ++o) balance.append(open.value(o, QStringLiteral("qtybal")).toDouble());
        int next = 0;
        // Example: balances 4 and 6, lines of 3 then 5. The first line takes 3 from the first
        // receipt. The second takes the first receipt's last 1, then 4 from the second, leaving 2
        // there.
        for (; row < Lines.rows.size() && text(row, "stkrecno").toInt() == stk; ++row) {
            double toAllocate = RoundDecimals(4, text(row, "qty").toDouble());
            // Quantity beyond all open balances stays unallocated. Rounding to four decimals at
            // each step keeps tiny residues from leaving a receipt or line open.
            while (toAllocate > 0 && next < balance.size()) {
                const double take = RoundDecimals(4, std::min(balance[next], toAllocate));
                out.append({row, open.value(next, QStringLiteral("arprecno")).toInt(),
                            open.value(next, QStringLiteral("record")).toInt(), stk, text(row, "maindesc").toString(), take,
                            text(row, "record").toInt(), text(row, "invno").toString()});
                balance[next] = RoundDecimals(4, balance[next] - take);
                toAllocate = RoundDecimals(4, toAllocate - take);
                if (balance[next] <= 0) ++next;
            }
        }
    }
    return out;
}

QVector<CreditorConsignmentAllocation> PlanCreditorConsignmentSales()
{
    const QDate first = FirstOpenConsignmentReceiptDate();
    // With no open receipt there is nothing to allocate, and no lines are read.
    if (!first.isValid()) return {};
    return AllocateCreditorConsignmentSales(CreditorConsignmentLinesToExtract(first));
}

namespace {

// One invoice's allocations, comparable: "stock receipt quantity", sorted.
using InvoiceAllocations = QMap<int, QStringList>;

// Example: stock 12, receipt 40, quantity 2.5 gives "12 40 2.5000". The fixed decimals make equal
// quantities give equal keys.
QString allocationKey(int Stock, int Receipt, double Qty)
{
    return QStringLiteral("%1 %2 %3").arg(Stock).arg(Receipt).arg(RoundDecimals(4, Qty), 0, 'f', 4);
}

}  // namespace

QString StaleCreditorConsignmentExtractionRefusal()
{
    InvoiceAllocations extracted, now;
    QMap<int, QString> numbers;
    // Extracted sales are those with no transaction number yet; rows without an invoice are
    // skipped. The number kept for each invoice comes from its last row.
    for (const db::Row& r : cdata::select(QStringLiteral("select a.invrecno, a.invno, a.stkrecno, a.csnrecno, a.qty from "
                                                         "csncsal2 a join csncsal b on (a.salerecno=b.record) where "
                                                         "trim(coalesce(b.tranno,''))='' and a.invrecno>0 "
                                                         "order by a.record"))
                                .rows) {
        const int invoice = r.value(0).toInt();
        extracted[invoice] << allocationKey(r.value(2).toInt(), r.value(3).toInt(), r.value(4).toDouble());
        numbers.insert(invoice, r.value(1).toString().trimmed());
    }
    if (extracted.isEmpty()) return QString();
    // The fresh plan is kept only for invoices already extracted; an invoice new to the plan is
    // not reported here.
    for (const CreditorConsignmentAllocation& a : PlanCreditorConsignmentSales())
        if (extracted.contains(a.invrecno)) now[a.invrecno] << allocationKey(a.stkrecno, a.receipt, a.qty);
    // Named by date, as the invoices' other refusals are; a deleted one has
    // only its number left, and comes last.
    struct Stale {
        QDate date;
        int record = 0;
        QString line;
    };
    QVector<Stale> stale;
    for (auto it = extracted.begin(); it != extracted.end(); ++it) {
        // Sorted copies are compared, so only the set of stock, receipt and rounded quantity
        // matters, not the order.
        QStringList was = it.value(), is = now.value(it.key());
        was.sort();
        is.sort();
        if (was == is) continue;
        const db::Result invoice =
            cdata::select(QStringLiteral("select s.invno, s.\"date\", s.cancelled, d.arpname from sales s left join ardata d "
                                         "on (s.arprecno=d.record) where s.record=:nRecord"),
                          {{QStringLiteral("nRecord"), it.key()}});
        // An invoice that no longer exists is named by the number kept from the extraction.
        if (invoice.rows.isEmpty()) {
            stale.append({QDate(), it.key(),
                          QStringLiteral("invoice ") + numbers.value(it.key()) + QStringLiteral(": deleted since the extraction")});
            continue;
        }
        const db::Row& s = invoice.rows.first();
        stale.append({s.value(1).toDate(), it.key(),
                      invoiceNamed(s.value(3).toString().trimmed(), s.value(0).toString().trimmed(), s.value(1).toDate()) +
                          (s.value(2).toBool() ? QStringLiteral(": cancelled since the extraction")
                                               : QStringLiteral(": changed since the extraction"))});
    }
    if (stale.isEmpty()) return QString();
    // Dated lines come first, by date and then record. Undated ones (deleted invoices) follow in
    // record order.
    std::stable_sort(stale.begin(), stale.end(), [](const Stale& a, const Stale& b) {
        if (a.date.isValid() != b.date.isValid()) return a.date.isValid();
        return std::tie(a.date, a.record) < std::tie(b.date, b.record);
    });
    QStringList named;
    for (const Stale& s : stale) named << s.line;
    return QStringLiteral("The creditors' consignment sales extracted no longer agree with their invoices:") +
           NamedInvoiceLines(named) + QStringLiteral("\nRun Extract again, then Assign");
}

QVector<HeldInvoice> InvoicesAwaitingCreditorConsignmentSales(const QString& Condition, const QVariantMap& Params)
{
    // extracted holds every invoice on a sale still without a number; toExtract holds every
    // invoice the fresh plan would allocate.
    QSet<int> extracted, toExtract;
    for (const db::Row& r : cdata::select(QStringLiteral("select a.invrecno from csncsal2 a join csncsal b on "
                                                         "(a.salerecno=b.record) where trim(coalesce(b.tranno,''))=''"))
                                .rows)
        extracted.insert(r.value(0).toInt());
    for (const CreditorConsignmentAllocation& a : PlanCreditorConsignmentSales()) toExtract.insert(a.invrecno);
    QVector<HeldInvoice> out;
    // When neither set names an invoice, the Condition select is skipped.
    if (extracted.isEmpty() && toExtract.isEmpty()) return out;
    const db::Result r = cdata::select(QStringLiteral("select s.record, s.invno, s.\"date\", d.arpname from sales s left join "
                                                      "ardata d on (s.arprecno=d.record) where (") +
                                           Condition + QStringLiteral(") order by s.\"date\", s.record"),
                                       Params);
    for (const db::Row& row : r.rows) {
        const int record = row.value(0).toInt();
        // Only invoices chosen by Condition that appear in either set are returned, in date then
        // record order.
        if (!extracted.contains(record) && !toExtract.contains(record)) continue;
        HeldInvoice h{record, row.value(1).toString().trimmed(), row.value(2).toDate(), row.value(3).toString().trimmed(),
                      QString()};
        h.extracted = extracted.contains(record);
        out.append(h);
    }
    return out;
}

QString AwaitingInvoicesRefusal(const QVector<HeldInvoice>& Awaiting, const QString& Advice)
{
    if (Awaiting.isEmpty()) return QString();
    QString text = QStringLiteral("These invoices sold creditors' consignment goods not yet accounted to their creditors "
                                  "and cannot be removed:");
    QStringList named;
    for (const HeldInvoice& h : Awaiting)
        named << invoiceNamed(h.debtor, h.invno, h.date) +
                     (h.extracted ? QStringLiteral(": extracted, not yet numbered") : QStringLiteral(": not yet extracted"));
    text += NamedInvoiceLines(named);
    text += QStringLiteral("\nRun Extract and Assign in Manage Creditor Consignment Sales first");
    // The advice follows the fixed instruction after a comma.
    if (!Advice.isEmpty()) text += QStringLiteral(", ") + Advice;
    return text;
}
