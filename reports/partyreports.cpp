/*
 * Builds the party reports of the criteria dialog on the report query. BuildPartyReport publishes
 * the headings for the tag, then does one of two things. It may bind the code range to the query's
 * own text and open it. Or it fills this workstation's scratch tables with select-into statements
 * and row inserts inside a transaction, then points the query at the last table. The creditors'
 * variants reuse the debtors' text with the ledger and party tables swapped. Each run drops and
 * rebuilds the scratch tables it uses, and open turns an empty result into the no-data message.
 */
#include "reports/partyreports.h"

#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"

#include <cmath>

namespace {

// The message open gives by default when the report query returns no rows. It is also the answer
// for a tag this builder does not handle.
const QString kNoData = QStringLiteral("No data available within criteria selected");

// Quoted name of scratch table N, read from the setting N slots after ScratchName1. The quotes let
// the name stand in SQL as one identifier.
QString scratch(int n)
{
    return QLatin1Char('"') + Settings[slot::ScratchName1 + n].toString() + QLatin1Char('"');
}

// Day, month and four-digit year separated by slashes, the form the headings use for dates.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Recreates Table as Select, then into Table, then Rest. Select must be only the select list and
// Rest must start at its from clause, because the into goes between them. The drop comes first so
// the select-into can create the table again on every run.
void replaceTable(const QString& table, const QString& select, const QString& rest, const QVariantMap& params = {})
{
    cdata::execute(QStringLiteral("drop table if exists ") + table);
    cdata::execute(select + QStringLiteral(" into ") + table + QLatin1Char(' ') + rest, params);
}

// Sets the named parameter only when the query has it, so a configured text without that parameter
// is not an error.
void setParam(db::Query& q, const QString& name, const QVariant& value)
{
    if (db::Param* p = q.findParam(name)) p->setValue(value);
}

// Opens Q, pulsing Progress as the engine reports, and answers false with Empty when no row comes
// back. The callback is removed after the open so a later open of the same query does not pulse a
// finished progress.
BranchResult open(db::Query& q, const ui::Progress& progress, const QString& empty = kNoData)
{
    if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
    q.open();
    q.OnProgress = nullptr;
    if (q.isEmpty()) return {false, empty};
    return {true, {}};
}

// Shows Text as the current stage of the run.
void status(const ui::Progress& p, const QString& text)
{
    p.step(text);
}

}  // namespace

// Each case publishes its headings before reading data, so even a run that ends with no data
// leaves them published. The mailing-label, GST-status and barcode cases print the configured
// query itself; the others print from scratch tables built here.
BranchResult BuildPartyReport(const PartyCriteria& c, db::Query& q, const ui::Progress& progress)
{
    const int tag = c.tag;
    // Only these four creditors' tags read the creditors' tables; each shares its case below with
    // its debtors' counterpart.
    const bool creditors = tag == mod::PrintCreditorsMailingLabels || tag == mod::PrintCLAccountBalanceSummary ||
                           tag == mod::PrintCreditorsOutstandingInvoicesList ||
                           tag == mod::PrintCreditorsGSTVerificationStatusReport;
    const QString S = RangeWord(c.start), E = RangeWord(c.end);
    // The headings of the last run stay where this report sets none.
    ReportHeadings h = CurrentReportHeadings();
    // Closed first so the text can be read and replaced; the configured text in sql is the base of
    // every case below.
    q.close();
    QString sql = q.sqlText();
    // Every occurrence is swapped, so a debtors' text serves the creditors' report only if it
    // names its tables as arledger and ardata.
    if (creditors) {
        sql.replace(QStringLiteral("arledger"), QStringLiteral("apledger"));
        sql.replace(QStringLiteral("ardata"), QStringLiteral("apdata"));
    }
    const QString S111 = scratch(1), S116 = scratch(6), S117 = scratch(7);

    switch (tag) {
        // Codes in the range, on the configured text with the creditors' tables swapped in where
        // needed.
        case mod::PrintDebtorsMailingLabels:
        case mod::PrintCreditorsMailingLabels:
            h.reportname = creditors ? QStringLiteral("repclbl") : QStringLiteral("repdlbl");
            PublishReportHeadings(h);
            q.setSqlText(sql);
            setParam(q, QStringLiteral("cCode1"), c.start);
            setParam(q, QStringLiteral("cCode2"), c.end);
            return open(q, progress);
        // Same shape as the labels, but this text takes its range as cArpcode1 and cArpcode2, and
        // the heading carries the program date rather than a criteria date.
        case mod::PrintDebtorsGSTVerificationStatusReport:
        case mod::PrintCreditorsGSTVerificationStatusReport:
            h.reportname = creditors ? QStringLiteral("repcgstvstat") : QStringLiteral("repdgstvstat");
            h.str1 = (creditors ? QStringLiteral("Creditors'") : QStringLiteral("Debtors'")) +
                     QStringLiteral(" GST Verification Status Report For Codes ") + S + QStringLiteral(" To ") + E +
                     QStringLiteral(", As At ") + dateText(ProgramDate);
            PublishReportHeadings(h);
            q.setSqlText(sql);
            setParam(q, QStringLiteral("cArpcode1"), c.start);
            setParam(q, QStringLiteral("cArpcode2"), c.end);
            return open(q, progress);
        // The configured text, run with the range and as-at date, is copied into S116. The balance
        // summary reads S116 straight; the outstanding lists go through S111 to add each item's
        // age.
        case mod::PrintDLAccountBalanceSummary:
        case mod::PrintCLAccountBalanceSummary:
        case mod::PrintDebtorsOutstandingInvoicesList:
        case mod::PrintCreditorsOutstandingInvoicesList: {
            const bool balances = tag == mod::PrintDLAccountBalanceSummary || tag == mod::PrintCLAccountBalanceSummary;
            h.reportname = (balances ? (creditors ? QStringLiteral("repcracsum") : QStringLiteral("repdracsum"))
                                     : (creditors ? QStringLiteral("repoutcr") : QStringLiteral("repoutdr")));
            h.str1 = QStringLiteral("For Codes ") + S + QStringLiteral(" To ") + E +
                     QStringLiteral(" And Date As At ") + dateText(c.date1);
            // bool1 is set for the debtors' reports only.
            h.bool1 = !creditors;
            PublishReportHeadings(h);
            const QVariantMap params{{QStringLiteral("cCode1"), c.start},
                                     {QStringLiteral("cCode2"), c.end},
                                     {QStringLiteral("dDate"), c.date1}};
            // The into is spliced in before the first " from ", so the configured select list must
            // contain no earlier " from " of its own.
            const qsizetype from = sql.indexOf(QLatin1String(" from "));
            cdata::execute(QStringLiteral("drop table if exists ") + S116);
            cdata::execute(sql.left(from) + QStringLiteral(" into ") + S116 + sql.mid(from), params);
            // Balances keep any account not zero to within half a cent. Outstanding lists keep
            // debtors owing (positive) or creditors owed (negative). A debtor's balance of 0.004
            // is dropped from the summary yet still listed as outstanding.
            const QString keep = balances    ? QStringLiteral("abs(nBalance)>=0.005")
                                 : creditors ? QStringLiteral("nBalance<0.00")
                                             : QStringLiteral("nBalance>0.00");
            if (balances) {
                q.setSqlText(QStringLiteral("select * from ") + S116 + QStringLiteral(" where ") + keep +
                             QStringLiteral(" order by arpcode"));
                return open(q, progress);
            }
            // daysold counts the as-at date itself, so an item dated on the as-at date is 1 day
            // old and one dated the day before is 2.
            replaceTable(
                S111,
                QStringLiteral(
                    "select arpcode, arpname, invref, trandate, nBalance, (cast(:a as date)-trandate)+1 as daysold"),
                QStringLiteral("from ") + S116 + QStringLiteral(" where ") + keep, {{QStringLiteral("a"), c.date1}});
            // Within each code the oldest items come first.
            q.setSqlText(QStringLiteral("select * from ") + S111 + QStringLiteral(" order by arpcode, daysold desc"));
            return open(q, progress);
        }
        // The invoices of each party are aged to the letter date and the debits of late invoices
        // are totalled per party. The parties over the limit print with their addresses.
        case mod::PrintReminderLetters: {
            h.reportname = QStringLiteral("repremind");
            // The letter number reaches the report as text in sstr[14], and the threshold as int1.
            h.sstr[14] = QString::number(c.letter);
            h.int1 = c.threshold;
            PublishReportHeadings(h);
            status(progress, QStringLiteral("Extracting ..."));
            const QVariantMap range{
                {QStringLiteral("c1"), c.start}, {QStringLiteral("c2"), c.end}, {QStringLiteral("l"), c.letterDate}};
            // S116 holds each party in the code range with its total debit up to the letter date;
            // it picks the parties that get a row below.
            replaceTable(
                S116, QStringLiteral("select a.arprecno, sum(a.debit) as nDebit"),
                QStringLiteral(
                    "from arledger a left join ardata d on (a.arprecno=d.record) where d.arpcode between :c1 and :c2 "
                    "and a.trandate<=:l group by a.arprecno"),
                range);
            status(progress, QStringLiteral("Processing ..."));
            // Only parties whose total is not zero to within half a cent are read. The order keeps
            // each invoice's rows together, earliest first, which the loop below relies on.
            const db::Result rows = cdata::select(
                QStringLiteral(
                    "select arprecno, invref, trandate, debit from arledger where trandate<=:l and arprecno in "
                    "(select arprecno from ") +
                    S116 + QStringLiteral(" where abs(nDebit)>=0.005) order by arprecno, invref, trandate"),
                {{QStringLiteral("l"), c.letterDate}});
            // Gives S117 its four columns, typed as decimals and an integer, for the inserts below
            // to fill.
            replaceTable(S117, QStringLiteral("select arprecno, 0.00 as age1, 0.00 as age5, 0 as daysold"),
                         QStringLiteral("from ") + S116 + QStringLiteral(" where arprecno=-199"));
            // Prepared once and re-run with new parameters for every ledger row.
            db::Query insert(QStringLiteral("MyData"),
                             QStringLiteral("insert into ") + S117 +
                                 QStringLiteral(" (arprecno, age1, age5, daysold) values (:p, :a1, :a5, :d)"));
            // One transaction around all the inserts, committed after the loop.
            db::Transaction tx(cdata::database());
            // party and invref mark the invoice being read; column and days are decided at its
            // first row and kept for all its later rows.
            int party = -1, column = 1, days = 0;
            QString invref;
            for (const db::Row& r : rows.rows) {
                if (r.value(0).toInt() != party || r.value(1).toString() != invref) {
                    party = r.value(0).toInt();
                    invref = r.value(1).toString();
                    // Days from the invoice's first row to the letter date, counting both ends: a
                    // row dated 59 days before gives 60. The stored days never go below 0.
                    const int d = static_cast<int>(r.value(2).toDate().daysTo(c.letterDate)) + 1;
                    days = std::max(d, 0);
                    // By days, an invoice is late once it reaches the threshold: with 60, a row 59
                    // days before (d 60) is late. By amount, the first row's debit is truncated
                    // toward zero and compared, so 99.99 against 100 is not late.
                    const bool late = c.byDays
                                          ? d >= c.threshold
                                          : static_cast<long long>(std::trunc(r.value(3).toDouble())) >= c.threshold;
                    // Column 5 collects the late invoices, column 1 the rest.
                    column = late ? 5 : 1;
                }
                // Each row's debit, payments included, lands in its invoice's column, so an
                // invoice paid in full nets to zero in age5.
                const double debit = r.value(3).toDouble();
                insert.paramByName(QStringLiteral("p")).setValue(party);
                insert.paramByName(QStringLiteral("a1")).setValue(column == 1 ? debit : 0.0);
                insert.paramByName(QStringLiteral("a5")).setValue(column == 5 ? debit : 0.0);
                insert.paramByName(QStringLiteral("d")).setValue(days);
                insert.execSql();
            }
            tx.commit();
            status(progress, QStringLiteral("Saving ..."));
            // odamt is each party's total of late debits.
            replaceTable(S111, QStringLiteral("select arprecno, sum(age5) as odamt"),
                         QStringLiteral("from ") + S117 + QStringLiteral(" group by arprecno"));
            // By days, any positive late total prints. By amount, the total must reach the
            // threshold, passed as :t, which setParam skips when the text has none.
            q.setSqlText(QStringLiteral("select a.odamt, d.arpcode, d.arpname, d.arpadd1, d.arpadd2, d.arpadd3, "
                                        "d.arpcp, d.arpcredit, d.arpterms, "
                                        "d.arptel1, d.arpsp from ") +
                         S111 + QStringLiteral(" a left join ardata d on (a.arprecno=d.record) where ") +
                         (c.byDays ? QStringLiteral("a.odamt>0.00") : QStringLiteral("a.odamt>=:t")) +
                         QStringLiteral(" order by d.arpcode"));
            setParam(q, QStringLiteral("t"), c.threshold);
            return open(q, progress);
        }
        // For each payment in the date range, counts the days since its invoice's first debit,
        // averages them per debtor and keeps the 50 fastest or slowest.
        case mod::Print50FastestPayingDebtors:
        case mod::Print50SlowestPayingDebtors: {
            const bool fastest = tag == mod::Print50FastestPayingDebtors;
            h.reportname = fastest ? QStringLiteral("repfastpay") : QStringLiteral("repslowpay");
            h.str1 = QStringLiteral("50 ") + (fastest ? QStringLiteral("Fastest") : QStringLiteral("Slowest")) +
                     QStringLiteral(" Paying Debtors' List From Payment Dates ") + dateText(c.date1) +
                     QStringLiteral(" To ") + dateText(c.date2);
            PublishReportHeadings(h);
            // Payments are negative GLTRAN debits, summed per party, date and invoice reference.
            const db::Result payments =
                cdata::select(QStringLiteral("select arprecno, trandate, invref, sum(debit) from arledger where "
                                             "debit<0.00 and trantype='GLTRAN' "
                                             "and trandate between :d1 and :d2 group by arprecno, trandate, invref"),
                              {{QStringLiteral("d1"), c.date1}, {QStringLiteral("d2"), c.date2}});
            // Returns before any scratch table is touched when no payment falls in the range.
            if (payments.rows.isEmpty()) return {false, kNoData};
            status(progress, QStringLiteral("Processing..."));
            // Gives S116 its two columns; the rows come from the loop.
            replaceTable(S116, QStringLiteral("select arprecno, 0 as days2pay"),
                         QStringLiteral("from arledger where record=-1"));
            db::Query insert(QStringLiteral("MyData"), QStringLiteral("insert into ") + S116 +
                                                           QStringLiteral(" (arprecno, days2pay) values (:p, :d)"));
            db::Transaction tx(cdata::database());
            // One select per payment. days2pay counts both ends, so an invoice first debited and
            // paid on the same day takes 1 day.
            for (const db::Row& p : payments.rows) {
                // The invoice's first positive row; a payment without one is not counted.
                const db::Result first = cdata::select(
                    QStringLiteral(
                        "select trandate from arledger where arprecno=:p and invref=:i and debit>0 order by trandate"),
                    {{QStringLiteral("p"), p.value(0)}, {QStringLiteral("i"), p.value(2)}});
                if (first.rows.isEmpty()) continue;
                insert.paramByName(QStringLiteral("p")).setValue(p.value(0));
                insert.paramByName(QStringLiteral("d"))
                    .setValue(static_cast<int>(first.rows.first().value(0).toDate().daysTo(p.value(1).toDate())) + 1);
                insert.execSql();
            }
            tx.commit();
            // Averaged per debtor code and name; a debtor with several payments gets the mean of
            // their days.
            replaceTable(
                S117, QStringLiteral("select d.arpcode, d.arpname, avg(a.days2pay) as days2pay"),
                QStringLiteral("from ") + S116 +
                    QStringLiteral(" a left join ardata d on (a.arprecno=d.record) group by d.arpcode, d.arpname"));
            // Ascending for the fastest, descending for the slowest, limited to 50 rows.
            q.setSqlText(QStringLiteral("select * from ") + S117 + QStringLiteral(" order by days2pay") +
                         (fastest ? QString() : QStringLiteral(" desc")) + QStringLiteral(" top 50 "));
            return open(q, progress, QStringLiteral("No data available after processing"));
        }
        // Barcodes use the configured text unchanged and open it first.
        case mod::PrintBarcodes: {
            h.reportname = QStringLiteral("repbarcode");
            h.str1 = QStringLiteral("Barcode For Codes ") + S + QStringLiteral(" To ") + E;
            PublishReportHeadings(h);
            setParam(q, QStringLiteral("cCode1"), c.start);
            setParam(q, QStringLiteral("cCode2"), c.end);
            const BranchResult r = open(q, progress);
            // With one copy, or no data, the opened query prints as it is. With more copies the
            // result is written twice: S116 is the table that prints and S111 is the source of the
            // extra copies.
            if (!r.ok || c.copies <= 1) return r;
            const QVariantMap params{{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}};
            q.close();
            status(progress, QStringLiteral("Saving destination table ..."));
            const qsizetype from = sql.indexOf(QLatin1String(" from "));
            // The into target is left as %1 so the same text writes both tables.
            const QString body = sql.left(from) + QStringLiteral(" into %1") + sql.mid(from);
            cdata::execute(QStringLiteral("drop table if exists ") + S116);
            cdata::execute(body.arg(S116), params);
            status(progress, QStringLiteral("Saving source table ..."));
            cdata::execute(QStringLiteral("drop table if exists ") + S111);
            cdata::execute(body.arg(S111), params);
            // S116 already holds one set, so 3 copies append S111 twice, leaving three labels per
            // item.
            for (int n = 2; n <= c.copies; ++n) {
                status(progress, QStringLiteral("Creating Labels # ") + QString::number(n) + QStringLiteral(" of ") +
                                     QString::number(c.copies) + QStringLiteral(" ..."));
                cdata::execute(QStringLiteral("insert into ") + S116 + QStringLiteral(" select * from ") + S111);
            }
            status(progress, QStringLiteral("Extracting records ..."));
            // Ordered by code so an item's copies print together.
            q.setSqlText(QStringLiteral("select * from ") + S116 + QStringLiteral(" order by code"));
            return open(q, progress);
        }
    // Tags this builder does not know return the no-data message.
    default:
        return {false, kNoData};
    }
}
