/*
 * Keeps a C or S mark per sales invoice and rebuilds the consignment data from those marks.
 * LoadConsignmentMarks joins the stored marks to every invoice by invoice number and
 * SaveConsignmentMarks writes them back. ImportConsignments refuses the run if a change would
 * touch a closed period; otherwise it clears consign, consign2, csnsale and csnsale2 and copies
 * each C invoice in as a consignment and each S invoice as a consignment sale. It then allocates
 * every sale line's quantity to the customer's consignments of the same stock item, all within one
 * transaction.
 */
#include "maintenance/importcsn.h"

#include "core/utils.h"
#include "maintenance/importvalues.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "services/companydata.h"
#include "services/consignmentholds.h"
#include "services/numbering.h"
#include "services/postingplan.h"

#include <QHash>

#include <optional>

namespace {

// Used twice: as the column list of consign and, with batchrecno swapped for the :nBatch
// parameter, as the select list read from sales, so columns and values stay paired by position.
const char* const kHeaderFields =
    "arprecno, attn, date, invno, cashsale, do4supp, payrecno, payref, pono, othrref, sprecno, arearecno, shiprecno, ctrlrecno, "
    "grossamt, discamt, discprct, cdiscamt, taxamt, taxrecno, htaxamt, netamt, remarks, invprinted, doprinted, locked, printed, "
    "payfor, cancelled, userrecno, valerror, wrecno, batchrecno, qtrecno, qtno, siguserrecno, csarpname, csarpadd1, csarpadd2, "
    "csarpadd3, csarpcp, csarphp, roundamt";
// Column list of consign2 and csnsale2; lineSelect turns it into the matching select list, which
// depends on salerecno staying the first entry.
const char* const kLineFields =
    "salerecno, invno, invdate, glrecno, stkrecno, maindesc, adddesc, qty, unitp, grossamt, discamt, discprct, cdiscamt, "
    "taxrecno, taxamt, total, remarks, valerror, wcrecno, wrecno, expdate, gltran4dep, do4supp, impdeclform, cntryrecno, "
    "currecno, fxamtexgst, fxamtgst";

QString lineSelect()
{
    // The lines' own fields with the new header's record in place of salerecno.
    QString fields = QString::fromLatin1(kLineFields);
    // Overwrites the first nine characters, so "salerecno, invno, ..." becomes ":nNew, invno,
    // ..."; each copied line then points at the new header instead of the invoice.
    fields.replace(0, QStringLiteral("salerecno").size(), QStringLiteral(":nNew"));
    return fields;
}

void say(const ui::Progress& P, const QString& Text)
{
    P.step(Text);
}

}  // namespace

QVector<CsnMark> LoadConsignmentMarks()
{
    // Stored marks keyed by invoice number; should two rows share a number, the one read last
    // wins.
    QHash<QString, QString> kept;
    for (const db::Row& r : cdata::select(QStringLiteral("select invno, imptype from impcsn")).rows) {
        kept.insert(r.value(0).toString(), NormaliseConsignmentMark(r.value(1).toString()));
    }
    // Every invoice, oldest first; the left join keeps invoices whose customer is missing, their
    // name then empty.
    const db::Result r = cdata::select(QStringLiteral("select a.record, a.date, a.invno, b.arpname, a.netamt "
                                                      "from sales a left join ardata b on (a.arprecno=b.record) order by a.date, a.record"));
    QVector<CsnMark> out;
    for (const db::Row& row : r.rows) {
        CsnMark m;
        m.record = row.value(0).toLongLong();
        m.date = row.value(1).toDate();
        m.invno = row.value(2).toString();
        m.arpname = row.value(3).toString();
        m.netamt = row.value(4).toDouble();
        // An invoice with no stored mark gets an empty mark.
        m.imptype = kept.value(m.invno);
        out << m;
    }
    return out;
}

void SaveConsignmentMarks(const QVector<CsnMark>& Marks)
{
    // The table is emptied and refilled in one transaction; marks are stored by invoice number,
    // not by record, and unmarked invoices are written too, with an empty mark.
    db::Transaction t(cdata::database());
    cdata::execute(QStringLiteral("delete from impcsn"));
    for (const CsnMark& m : Marks) {
        cdata::insert(QStringLiteral("impcsn"), {{QStringLiteral("date"), m.date},
                                                 {QStringLiteral("invno"), m.invno},
                                                 {QStringLiteral("arpname"), m.arpname},
                                                 {QStringLiteral("netamt"), m.netamt},
                                                 {QStringLiteral("imptype"), NormaliseConsignmentMark(m.imptype)}});
    }
    CommitSave(t);
}

QString NormaliseConsignmentMark(const QString& Typed)
{
    // Example: " s " becomes "S", while "X" or an empty entry becomes empty, meaning unmarked.
    const QString t = Typed.trimmed().toUpper();
    return t == QLatin1String("C") || t == QLatin1String("S") ? t : QString();
}

int NextConsignmentSaleNumber()
{
    // A missing, zero or negative stored number yields 1.
    return std::max(1, cdata::scalar(QStringLiteral("select nextcsnsaleno from prefer")).toInt());
}

QString ConsignmentImportMessage(int Added, int Errors)
{
    // Example: 1 added and 2 errors give "1 record added. 2 errors encountered in consignment
    // sales."; with no errors only the first part is returned.
    QString text = QString::number(Added) + QStringLiteral(" record") + (Added == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" added");
    if (Errors > 0) {
        text += QStringLiteral(". ") + QString::number(Errors) + QStringLiteral(" error") + (Errors == 1 ? QString() : QStringLiteral("s")) +
                QStringLiteral(" encountered in consignment sales.");
    }
    return text;
}

namespace {

db::Result deliveryBatches()
{
    // Delivery batches ordered by batchid; the import files every copied consignment under the
    // first one.
    return cdata::select(QStringLiteral("select record, batchid from batch where module='DN' order by batchid "));
}

}  // namespace

bool PrepareConsignmentImport(int NextSaleNo)
{
    // The next number is stored before the batch check, so it is kept even when no batch exists.
    cdata::execute(QStringLiteral("update prefer set nextcsnsaleno=:nNext"), {{QStringLiteral("nNext"), NextSaleNo}});
    return !deliveryBatches().rows.isEmpty();
}

CsnImportOutcome ImportConsignments(const QVector<CsnMark>& Marks, int NextSaleNo, const std::function<bool()>& Confirm,
                                    const ui::Progress& P)
{
    CsnImportOutcome out;
    // Called for its write of the next number; the batch query is repeated below to get the batch
    // record.
    PrepareConsignmentImport(NextSaleNo);
    const db::Result batches = deliveryBatches();
    if (batches.rows.isEmpty()) {
        out.result = CsnImportOutcome::NoBatch;
        return out;
    }
    const qint64 batch = batches.rows.first().value(0).toLongLong();
    // An empty Confirm asks nothing; a false answer stops before the transaction, with only the
    // next number written.
    if (Confirm && !Confirm()) {
        out.result = CsnImportOutcome::Declined;
        return out;
    }
    try {
        db::Transaction t(cdata::database());
        // Nothing of a closed period is removed or written.
        const ClosedYear closed = ReadClosedYear();
        // An invoice made from consignment sales first takes the consigned
        // goods back: marking one so, or unmarking it, changes what it
        // moves, which a period a stock consolidation took in no longer
        // allows (the consolidation holds what it moved then). Judged by
        // its movements as made from consignment sales.
        std::optional<DocumentPostingContext> context;
        // Refusal text for one invoice, empty when allowed. Outside any stock-consolidated date
        // the plain closing check decides; inside one, the invoice is read, treated as made from
        // consignment sales, and its stock moves are checked, the posting context being read once
        // on first need and then reused.
        const auto invoiceRefusal = [&](qint64 Record, const QDate& Date) {
            if (!closed.stockConsolidatedOn(Date)) return CheckClosedPeriod(Date, closed);
            if (!context) context = ReadDocumentPostingContext();
            StoredDocument invoice = ReadStoredDocument(QStringLiteral("INV"), static_cast<int>(Record));
            invoice.fromcsn = true;
            return CheckSourceClosedPeriod(Date, DocumentStockMoves(invoice, *context), closed);
        };
        QString refused;
        // Checks each marked invoice in order, stopping at the first refusal, which names its
        // 1-based row. For S, the invoice must not belong to a numbered creditors' consignment
        // sale; for C, the query returns a row only when one stock item occurs on more than one of
        // the invoice's lines.
        for (int i = 0; i < Marks.size() && refused.isEmpty(); ++i) {
            const QString mark = NormaliseConsignmentMark(Marks.at(i).imptype);
            // Unmarked invoices are neither checked nor imported.
            if (mark.isEmpty()) continue;
            // The copy takes the invoice's date as it is stored now.
            const QDate date = cdata::scalar(QStringLiteral("select date from sales where record=:nRecord"),
                                             {{QStringLiteral("nRecord"), Marks.at(i).record}})
                                   .toDate();
            // A delivery's copy moves consignment stock alone, which no
            // consolidation takes in: the closings decide.
            const QString why = mark == QLatin1String("S") ? invoiceRefusal(Marks.at(i).record, date)
                                                           : CheckClosedPeriod(date, closed);
            if (!why.isEmpty()) refused = ImportLineRefusal(i + 1, QStringLiteral("date"), why);
            // Marked a consignment sale, the invoice would take its goods
            // back from a consignee instead of selling them from stock, while
            // a numbered creditors' consignment sale books them as sold.
            if (refused.isEmpty() && mark == QLatin1String("S") &&
                !CreditorConsignmentSaleOfInvoice(static_cast<int>(Marks.at(i).record)).isEmpty())
                refused = ImportLineRefusal(i + 1, QStringLiteral("imptype"),
                                            QStringLiteral("This invoice number is currently in use by another module and "
                                                           "cannot be marked as a consignment sale"));
            // A delivery holds each item on one line: what is sold from it
            // and returned to it is booked against the item's line.
            if (refused.isEmpty() && mark == QLatin1String("C") &&
                cdata::scalar(QStringLiteral("select stkrecno from salesdet where salerecno=:nRecord and stkrecno>0 "
                                             "group by stkrecno having count(*)>1"),
                              {{QStringLiteral("nRecord"), Marks.at(i).record}})
                    .isValid())
                refused = ImportLineRefusal(i + 1, QStringLiteral("imptype"), QStringLiteral("Duplicate stock code found"));
        }
        // The removal below deletes both tables whole, so the earliest date of each is checked
        // against the closings.
        for (const char* table : {"consign", "csnsale"}) {
            if (!refused.isEmpty()) break;
            const QDate earliest = cdata::scalar(QStringLiteral("select min(date) from ") + QLatin1String(table)).toDate();
            if (const QString why = CheckClosedPeriod(earliest, closed); !why.isEmpty())
                refused = QStringLiteral("Consignment data dated in a closed period cannot be removed: ") + why;
        }
        // The invoices the removal unmarks.
        if (refused.isEmpty() && closed.stockConsolidatedUpTo.isValid()) {
            // Only when a stock consolidation exists: every invoice now flagged fromcsn and dated
            // on or before it is checked, oldest first, stopping at the first refusal.
            for (const db::Row& r : cdata::select(QStringLiteral("select record, date from sales where fromcsn and "
                                                                 "date<=:dDate order by date, record"),
                                                  {{QStringLiteral("dDate"), closed.stockConsolidatedUpTo}})
                                        .rows) {
                if (const QString why = invoiceRefusal(r.value(0).toLongLong(), r.value(1).toDate()); !why.isEmpty()) {
                    refused = QStringLiteral("Consignment data dated in a closed period cannot be removed: ") + why;
                    break;
                }
            }
        }
        // Any refusal returns before anything is deleted, with zero counts.
        if (!refused.isEmpty()) {
            out.result = CsnImportOutcome::Failed;
            out.error = refused;
            return out;
        }
        say(P, QStringLiteral("Removing Data From Consignments And Consignment Sales..."));
        // Clears all four tables and every invoice's fromcsn flag; they are rebuilt only from
        // Marks, so earlier consignment data not marked again is gone.
        cdata::execute(QStringLiteral("delete from consign; delete from consign2; delete from csnsale; delete from csnsale2; "
                                      "update sales set fromcsn=False where fromcsn; "));
        say(P, QStringLiteral("Preparing To Import..."));
        QString headerSelect = QString::fromLatin1(kHeaderFields);
        // Only the select side takes :nBatch, so each copied header gets the batch chosen above
        // rather than the invoice's own.
        headerSelect.replace(QStringLiteral("batchrecno"), QStringLiteral(":nBatch"));
        const QString insertConsign = QStringLiteral("insert into consign (") + QString::fromLatin1(kHeaderFields) + QStringLiteral(") select ") +
                                      headerSelect + QStringLiteral(" from sales where record=:nRecord ");
        // Shared tail for consign2 and csnsale2: the invoice's lines, with :nNew put in salerecno.
        const QString insertLines = QStringLiteral(") select ") + lineSelect() + QStringLiteral(" from salesdet where salerecno=:nSalerecno ");
        say(P, QStringLiteral("Importing..."));
        for (int i = 0; i < Marks.size(); ++i) {
            const CsnMark& m = Marks.at(i);
            const QString mark = NormaliseConsignmentMark(m.imptype);
            if (mark == QLatin1String("C")) {
                cdata::execute(insertConsign, {{QStringLiteral("nBatch"), batch}, {QStringLiteral("nRecord"), m.record}});
                // The new header is found as the highest record in consign, so the line copy
                // attaches to the header inserted just before.
                const qint64 rec = cdata::scalar(QStringLiteral("select max(record) from consign")).toLongLong();
                cdata::execute(QStringLiteral("insert into consign2 (") + QString::fromLatin1(kLineFields) + insertLines,
                               {{QStringLiteral("nNew"), rec}, {QStringLiteral("nSalerecno"), m.record}});
                ++out.added;
            } else if (mark == QLatin1String("S")) {
                QString number;
                NextDocumentNumber(QStringLiteral("CSNS"), number);
                // The sale takes a fresh CSNS number, is locked and is linked to its invoice
                // through invrecno.
                cdata::execute(QStringLiteral("insert into csnsale (arprecno, date, tranno, invno, invrecno, locked) "
                                              "select arprecno, date, :cTranno, invno, record, True from sales where record=:nRecord"),
                               {{QStringLiteral("cTranno"), number}, {QStringLiteral("nRecord"), m.record}});
                const qint64 rec = cdata::scalar(QStringLiteral("select max(record) from csnsale")).toLongLong();
                cdata::execute(QStringLiteral("insert into csnsale2 (") + QString::fromLatin1(kLineFields) + insertLines,
                               {{QStringLiteral("nNew"), rec}, {QStringLiteral("nSalerecno"), m.record}});
                // The invoice is flagged as made from consignment sales, the flag the clearing
                // above resets.
                cdata::execute(QStringLiteral("update sales set fromcsn=True where record=:nRecord"), {{QStringLiteral("nRecord"), m.record}});
                ++out.added;
            }
            // Example: after row 3 of 8, 300 / 8 gives 37 percent; Marks is never empty inside the
            // loop, so there is no division by zero.
            P.position(static_cast<int>((i + 1) * 100 / Marks.size()), 100);
        }

        say(P, QStringLiteral("Assigning Consignment Numbers To Consignment Sales..."));
        // Every consignment sale with each of its lines; a sale without lines yields one row whose
        // line fields are null.
        const db::Result sold = cdata::select(QStringLiteral("select a.record, a.arprecno, b.record as csnsrecno, b.stkrecno, b.qty "
                                                             "from csnsale a left join csnsale2 b on (a.record=b.salerecno) "));
        for (const db::Row& line : sold.rows) {
            if (line.value(2).isNull()) continue;  // a sale without lines
            // Example: a line of 10 against balances 4, 0 and 8 takes 4 from the first, passes the
            // second, takes 6 from the third and names the third's consignment.
            double remaining = line.value(4).toDouble();
            // Deliveries in record order; the visit stops once the sale is
            // supplied, and the sale line names the delivery that supplied
            // its last part.
            const db::Result lines = cdata::select(
                QStringLiteral("select a.record, b.record as csn2recno, b.qty-b.qtysold as qtybal from consign a left join consign2 b "
                               "on (a.record=b.salerecno) where a.arprecno=:nArprecno and b.stkrecno=:nStkrecno order by a.record, b.record"),
                {{QStringLiteral("nArprecno"), line.value(1)}, {QStringLiteral("nStkrecno"), line.value(3)}});
            // supplier stays 0 while nothing has been taken; lastLine and lastHeader follow every
            // line visited, even one without balance.
            qint64 supplier = 0, lastLine = 0, lastHeader = 0;
            for (const db::Row& d : lines.rows) {
                // Rounded to four decimals so a floating residue does not count as quantity still
                // owed.
                if (RoundDecimals(4, remaining) <= 0) break;
                lastHeader = d.value(0).toLongLong();
                lastLine = d.value(1).toLongLong();
                const double bal = d.value(2).toDouble();
                if (bal <= 0) continue;
                const double take = std::min(bal, remaining);
                cdata::execute(QStringLiteral("update consign2 set qtysold=qtysold+:nQtysold where record=:nRecord "),
                               {{QStringLiteral("nQtysold"), take}, {QStringLiteral("nRecord"), lastLine}});
                remaining = RoundDecimals(4, remaining - take);
                supplier = lastHeader;
            }
            // A shortfall is an error. With no matching consignment line at all the number is
            // invalid; otherwise the remainder is booked on the last line visited, raising its
            // qtysold past its quantity, and that consignment is named even if it supplied
            // nothing. Example: 10 sold against a balance of 4 leaves 6 on that line and reports
            // an excess of 6.
            if (RoundDecimals(4, remaining) > 0) {
                QString lineError;
                if (lastLine == 0) {
                    lineError = QStringLiteral("Consignment number is not valid");
                } else {
                    cdata::execute(QStringLiteral("update consign2 set qtysold=qtysold+:nQtysold where record=:nRecord "),
                                   {{QStringLiteral("nQtysold"), remaining}, {QStringLiteral("nRecord"), lastLine}});
                    lineError = QStringLiteral("Quantity sold exceeds consigned quantity by ") + FloatToStr(remaining);
                    supplier = lastHeader;
                }
                // The header gets a general message and the line the specific one; errors counts
                // sale lines, so one sale can add several.
                cdata::execute(QStringLiteral("update csnsale set valerror=:cHeader where record=:nSale; update csnsale2 set valerror=:cLine where record=:nLine; "),
                               {{QStringLiteral("cHeader"), QStringLiteral("Error(s) found in body section")},
                                {QStringLiteral("nSale"), line.value(0)},
                                {QStringLiteral("cLine"), lineError},
                                {QStringLiteral("nLine"), line.value(2)}});
                ++out.errors;
            }
            // csnrecno is written only when a consignment was named.
            if (supplier > 0) {
                cdata::execute(QStringLiteral("update csnsale2 set csnrecno=:nCsn where record=:nRecord"),
                               {{QStringLiteral("nCsn"), supplier}, {QStringLiteral("nRecord"), line.value(2)}});
            }
        }
        CommitSave(t);
        out.result = CsnImportOutcome::Done;
    } catch (const db::Error& e) {
        // A database error discards the counts, so added and errors read zero alongside the
        // message.
        out = CsnImportOutcome();
        out.result = CsnImportOutcome::Failed;
        out.error = e.message();
    }
    // Reached after Done or a database error; the earlier returns leave the gauge and status as
    // they were.
    P.position(100, 100);
    say(P, QStringLiteral("Completed"));
    return out;
}
