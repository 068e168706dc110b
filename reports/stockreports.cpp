/*
 * Builds the rows behind stock, asset, warranty and expense reports, leaving the caller's query
 * open on them and failing with the no-data message when it is empty. Each builder publishes its
 * report headings (key, title, flags) before running any query. The movement and valuation reports
 * stage rows in scratch tables whose names come from the settings, rebuilding each table by drop
 * then select-into, and work out running or carried-forward figures there. The expense-limit list
 * writes computed amounts into the open query's rows, and the list reports only rewrite the
 * configured SQL and bind its parameters.
 */
#include "reports/stockreports.h"

#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"

#include <cmath>
#include <map>
#include <tuple>

namespace {

const QString kNoData = QStringLiteral("No data available within criteria selected");

// The scratch table name held at settings slot ScratchName1 + n, in double quotes so it can stand
// as an SQL identifier; the same n names the same table in every builder, so movement and
// valuation reuse the same S111 and S116.
QString scratch(int n)
{
    return QLatin1Char('"') + Settings[slot::ScratchName1 + n].toString() + QLatin1Char('"');
}

// Day first, zero-padded, with a four-digit year, as the report titles show dates.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The table is dropped first so that select-into can create it afresh on every run; the select's
// column list becomes the table's columns, and rest (from, where, group by) follows the into
// clause. params bind named placeholders in either part.
void replaceTable(const QString& table, const QString& select, const QString& rest, const QVariantMap& params = {})
{
    cdata::execute(QStringLiteral("drop table if exists ") + table);
    cdata::execute(select + QStringLiteral(" into ") + table + QLatin1Char(' ') + rest, params);
}

void status(const ui::Progress& p, const QString& text)
{
    p.step(text);
}

// Pulses progress during the fetch only when it is connected and clears the hook afterwards; an
// empty result gives the no-data message but leaves the query open.
BranchResult openQuery(db::Query& q, const ui::Progress& progress)
{
    if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
    q.open();
    q.OnProgress = nullptr;
    return q.isEmpty() ? BranchResult{false, kNoData} : BranchResult{true, {}};
}

// Copies the configured movement query's rows into S116, adds a brought-forward row per item,
// drops items with nothing to show, then works out running quantity and cost row by row and
// reopens q on S116 in the same order as that pass.
BranchResult movement(const StockCriteria& c, db::Query& q, const ui::Progress& progress)
{
    ReportHeadings h = CurrentReportHeadings();
    h.reportname = QStringLiteral("repstkmove");
    h.str1 = QStringLiteral("Stock Movement Report For Codes ") + RangeWord(c.start) + QStringLiteral(" To ") +
             RangeWord(c.end) + QStringLiteral(" And Dates ") + dateText(c.date1) + QStringLiteral(" To ") +
             dateText(c.date2) + (c.zero ? QStringLiteral(" (Sep. Pages)") : QString());
    h.bool1 = c.zero;
    h.bool2 = true;
    PublishReportHeadings(h);
    // S111 holds the brought-forward totals, S116 the report rows, S117 the per-item counts used
    // to drop idle items.
    const QString S111 = scratch(1), S116 = scratch(6), S117 = scratch(7);
    const QVariantMap params{{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end},
                             {QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};
    // 1. The movements of the period.
    const QString sql = q.sqlText();
    // The configured SQL is split at its first " from ", taking the form followed by a newline
    // when there is one, so that " into S116" lands before it: "select a.x from stokmove ..." runs
    // as "select a.x into S116 from stokmove ...". The configured SQL must use the names in
    // params.
    const qsizetype from = sql.indexOf(QLatin1String(" from \n")) >= 0 ? sql.indexOf(QLatin1String(" from \n")) : sql.indexOf(QLatin1String(" from "));
    cdata::execute(QStringLiteral("drop table if exists ") + S116);
    cdata::execute(sql.left(from) + QStringLiteral(" into ") + S116 + sql.mid(from), params);
    // A receipt's unit amount is the document's price before the line's
    // discount; its unit cost is what it cost, its net amount a unit.
    cdata::execute(QStringLiteral("update ") + S116 +
                   QStringLiteral(" set unitamt=netamt/qty where isin and isreceipt and not ob and qty<>0.00"));
    // 2. Brought forward per item: each movement at the amount it carries,
    // as the cost refresh valued it (an issue at its cost, a receipt at its
    // net amount, an opening movement at the item's value at its date to
    // the cent), never a unit amount times the quantity.
    replaceTable(S111,
                 QStringLiteral("select a.stkrecno, sum(if(a.isin, a.qty, -a.qty)) as qty, "
                                "sum(if(a.isin, a.netamt, -a.netamt)) as netamt, "
                                "b.code, b.name, b.ums, b.reorder, b.minimum, b.maximum, b.binno, b.nonstock, b.barcode, b.packing, b.costmethod"),
                 QStringLiteral("from stokmove a left join stokdat b on (a.stkrecno=b.record) where b.code between :cCode1 and :cCode2 "
                                "and a.trandate<:dDate1 group by a.stkrecno, b.code, b.name, b.ums, b.reorder, b.minimum, b.maximum, b.binno, "
                                "b.nonstock, b.barcode, b.packing, b.costmethod"),
                 {{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}, {QStringLiteral("dDate1"), c.date1}});
    // The brought-forward row states the balance it brings: its quantity
    // and value each with its own sign (stock below zero may be worth more
    // than nothing), its unit amount the one over the other.
    cdata::execute(QStringLiteral("insert into ") + S116 +
                       QStringLiteral(" (trandate, ref, \"desc\", sortorder, qty, unitamt, netamt, isin, ob, code, name, ums, reorder, minimum, "
                                      "maximum, binno, nonstock, barcode, packing, costmethod, runqty, runcost) "
                                      "select :d, '*B/F*', '', 'A', qty, if(qty<>0.00, netamt/qty, 0.00), netamt, qty>0, "
                                      "False, code, name, ums, reorder, minimum, maximum, binno, nonstock, barcode, packing, costmethod, 0.00, "
                                      "0.00 from ") +
                       S111 + QStringLiteral(" where abs(qty)>=0.005"),
                   {{QStringLiteral("d"), c.date1}});
    // 3. Items with more than one row, or one row and a balance.
    replaceTable(S117, QStringLiteral("select code, count(code) as nCount, sum(if(isin,qty,-qty)) as nBal"),
                 QStringLiteral("from ") + S116 + QStringLiteral(" group by code"));
    // Removes an item whose only row nets to nothing, such as a single movement of quantity 0; an
    // item with one receipt of 5 stays.
    cdata::execute(QStringLiteral("delete from ") + S116 + QStringLiteral(" where code in (select code from ") + S117 +
                   QStringLiteral(" where nCount<=1 and abs(nBal)<0.005)"));
    // 4. Running quantity and cost per item.
    status(progress, QStringLiteral("Processing ..."));
    // Rows are read in the report's own order so the running figures build up in the order they
    // print; rowid points each update at its row.
    const db::Result rows = cdata::select(QStringLiteral("select rowid, code, qty, isin, netamt, sortorder from ") + S116 +
                                          QStringLiteral(" order by code, sortorder, trandate, isin desc, record"));
    // One prepared update is reused for every row, and all the writes share a single transaction
    // committed after the loop.
    db::Query update(QStringLiteral("MyData"), QStringLiteral("update ") + S116 + QStringLiteral(" set runqty=:q, runcost=:c where rowid=:r"));
    db::Transaction tx(cdata::database());
    QString item;
    double Q = 0, C = 0;
    for (const db::Row& r : rows.rows) {
        // A new item code starts the running quantity and cost again from zero.
        if (r.value(1).toString() != item) {
            item = r.value(1).toString();
            Q = 0;
            C = 0;
        }
        const bool in = r.value(3).toBool();
        // The direction comes from isin, not from the stored sign: the quantity is made positive,
        // then negated for an issue.
        double qty = std::abs(r.value(2).toDouble());
        if (!in) qty = -qty;
        // Every movement counts at the amount it carries, against its
        // direction, and the brought-forward row at the value it brings: a
        // unit amount is rounded (a receipt's is its price before the
        // discount), and times the quantity would miss the value.
        const double amount = r.value(4).toDouble();
        // The brought-forward row (sortorder "A") keeps its signed value; any other row adds its
        // net amount for a receipt and subtracts it for an issue, rounded to the cent.
        const double cost =
            RoundDecimals(2, r.value(5).toString() == QLatin1String("A") ? amount : (in ? amount : -amount));
        Q += qty;
        // When the running quantity was zero before this row (the new total equals this row's
        // quantity), the cost restarts at this row's cost. Example: from zero, a receipt of 10 at
        // 50.00 gives Q 10, C 50.00; an issue of 4 carrying 20.00 then gives Q 6, C 30.00.
        C = (RoundDecimals(4, qty - Q) == 0) ? cost : C + cost;
        // An item whose running quantity rounds to zero carries no cost, so a value left on an
        // emptied item does not pass to later rows.
        if (RoundDecimals(2, Q) == 0) C = 0;
        // Quantity is stored to 4 decimals and cost to 2, while Q and C keep full precision for
        // the next row.
        update.paramByName(QStringLiteral("q")).setValue(RoundDecimals(4, Q));
        update.paramByName(QStringLiteral("c")).setValue(RoundDecimals(2, C));
        update.paramByName(QStringLiteral("r")).setValue(r.value(0));
        update.execSql();
    }
    tx.commit();
    q.close();
    // The same order as the running pass, so the printed running columns read top to bottom.
    q.setSqlText(QStringLiteral("select * from ") + S116 + QStringLiteral(" order by code, sortorder, trandate, isin desc, record"));
    return openQuery(q, progress);
}

// Splits each movement up to date2 into brought forward (before date1), in and out (from date1)
// and signed carried forward, sums them per code into S111, then settles the costs there.
BranchResult valuation(const StockCriteria& c, db::Query& q, const ui::Progress& progress)
{
    ReportHeadings h = CurrentReportHeadings();
    h.reportname = QStringLiteral("repstkvalue");
    h.str1 = QStringLiteral("Stock Valuation Report For Codes ") + RangeWord(c.start) + QStringLiteral(" To ") +
             RangeWord(c.end) + QStringLiteral(" And Dates ") + dateText(c.date1) + QStringLiteral(" To ") +
             dateText(c.date2) + QStringLiteral(" (Zero C/F Quantities ") +
             (c.zero ? QStringLiteral("Included") : QStringLiteral("Excluded")) + QLatin1Char(')');
    PublishReportHeadings(h);
    const QString S111 = scratch(1), S116 = scratch(6);
    // Here "a" is date1, the start of the period.
    const QVariantMap params{{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end},
                             {QStringLiteral("a"), c.date1}, {QStringLiteral("dDate2"), c.date2}};
    // Movements of nonstock items are left out; the condition on b.code also drops movements whose
    // item is not found.
    replaceTable(S116,
                 QStringLiteral("select a.stkrecno, "
                                "if(a.trandate<:a, if(a.isin, a.qty, -a.qty), 0.00) as bfqty, if(a.trandate<:a, if(a.isin, a.netamt, -a.netamt), 0.00) as bfcost, "
                                "if(a.trandate>=:a and a.isin, a.qty, 0.00) as inqty, if(a.trandate>=:a and a.isin, a.netamt, 0.00) as incost, "
                                "if(a.trandate>=:a and not a.isin, a.qty, 0.00) as outqty, if(a.trandate>=:a and not a.isin, a.netamt, 0.00) as outcost, "
                                "if(a.isin, a.qty, -a.qty) as cfqty, if(a.isin, a.netamt, -a.netamt) as cfcost"),
                 QStringLiteral("from stokmove a left join stokdat b on (a.stkrecno=b.record) where a.trandate<=:dDate2 "
                                "and b.code between :cCode1 and :cCode2 and not b.nonstock"),
                 params);
    // Per-item totals with the item's code, name and unit; in and out quantities stay positive,
    // carried forward is signed.
    replaceTable(S111,
                 QStringLiteral("select b.code, b.name, b.ums, sum(a.bfqty) as bfqty, sum(a.bfcost) as bfcost, sum(a.inqty) as inqty, "
                                "sum(a.incost) as incost, sum(a.outqty) as outqty, sum(a.outcost) as outcost, sum(a.cfqty) as cfqty, "
                                "sum(a.cfcost) as cfcost"),
                 QStringLiteral("from ") + S116 + QStringLiteral(" a left join stokdat b on (a.stkrecno=b.record) group by b.code, b.name, b.ums"));
    status(progress, QStringLiteral("Processing ..."));
    // Costs go with their quantities; a carried-forward cost is what came
    // forward and in less what went out.
    cdata::execute(QStringLiteral("update ") + S111 +
                   QStringLiteral(" set bfcost=if(bfqty=0.00, 0.00, bfcost), incost=if(inqty=0.00, 0.00, incost), "
                                  "outcost=if(outqty=0.00, 0.00, outcost)"));
    // Must run after the update above so carried-forward cost uses the zeroed parts. Example: 10
    // brought forward at 100.00, 5 in at 60.00, 8 out at 70.00 gives c/f quantity 7 and cost
    // 90.00.
    cdata::execute(QStringLiteral("update ") + S111 +
                   QStringLiteral(" set cfcost=if(cfqty=0.00, 0.00, bfcost+incost-outcost)"));
    q.close();
    // Items with no brought-forward quantity and no movement are left out; unless zero quantities
    // are wanted, so are those carrying nothing forward.
    q.setSqlText(QStringLiteral("select * from ") + S111 + QStringLiteral(" where (bfqty<>0.00 or inqty<>0.00 or outqty<>0.00)") +
                 (c.zero ? QString() : QStringLiteral(" and cfqty<>0.00")) + QStringLiteral(" order by code"));
    return openQuery(q, progress);
}

// Opens the configured limits query for the employee range, then for each limit row sums the claim
// lines booked to the same GL account by that employee within the limit's start and end dates,
// writing the used amount and the balance into the row by edit and post.
BranchResult expenseLimits(const StockCriteria& c, db::Query& q, const ui::Progress& progress)
{
    ReportHeadings h = CurrentReportHeadings();
    h.reportname = QStringLiteral("listexlimit");
    h.str1 = QStringLiteral("Expense Limits List For Employee Codes ") + RangeWord(c.start) + QStringLiteral(" To ") +
             RangeWord(c.end);
    PublishReportHeadings(h);
    q.close();
    q.paramByName(QStringLiteral("cEno1")).setValue(c.start);
    q.paramByName(QStringLiteral("cEno2")).setValue(c.end);
    const BranchResult r = openQuery(q, progress);
    if (!r.ok) return r;
    // A limit without claims has used nothing: 0.00, and its whole amount left.
    for (q.first(); !q.eof(); q.next()) {
        const QVariant used = cdata::scalar(
            QStringLiteral("select sum(amt) as usedamt from exclaim2 where glrecno=:nGlrecno and trandate between :dDate1 and :dDate2 "
                           "and exrecno in (select record from exclaim where emprecno=:nEmprecno) "),
            {{QStringLiteral("nGlrecno"), q.fieldByName(QStringLiteral("glrecno")).value()},
             {QStringLiteral("dDate1"), q.fieldByName(QStringLiteral("startdate")).value()},
             {QStringLiteral("dDate2"), q.fieldByName(QStringLiteral("enddate")).value()},
             {QStringLiteral("nEmprecno"), q.fieldByName(QStringLiteral("emprecno")).value()}});
        // The sum is null when no claim line matches, which counts as 0.00. Example: a limit of
        // 500.00 with 120.50 used leaves 379.50.
        const double usedAmt = used.isNull() ? 0.0 : used.toDouble();
        q.edit();
        q.fieldByName(QStringLiteral("usedamt")).setAsFloat(usedAmt);
        q.fieldByName(QStringLiteral("balamt")).setAsFloat(RoundDecimals(2, q.fieldByName(QStringLiteral("amt")).asFloat() - usedAmt));
        q.post();
    }
    // The loop leaves the cursor past the last row; the report starts from the first.
    q.first();
    return r;
}

}  // namespace

// Any tag other than the movement and valuation reports builds the expense-limit list.
BranchResult BuildStockReport(const StockCriteria& c, db::Query& q, const ui::Progress& progress)
{
    if (c.tag == mod::PrintStockMovementReport) return movement(c, q, progress);
    if (c.tag == mod::PrintStockValuationReport) return valuation(c, q, progress);
    return expenseLimits(c, q, progress);
}

// Picks the heading key and title for the tag, rewrites the SQL for some tags, binds whichever
// known parameters the query declares and opens it. An unknown tag returns the no-data message
// without publishing headings or opening the query, though the query is already closed.
BranchResult BuildListReport(const ListCriteria& c, db::Query& q, const ui::Progress& progress)
{
    const QString S = RangeWord(c.start), E = RangeWord(c.end);
    const QString range = S + QStringLiteral(" To ") + E;
    const QString dates = dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    ReportHeadings h = CurrentReportHeadings();
    QString key, title;
    QDate date1 = c.date1;
    QString atrn;
    q.close();
    // Tags that do not replace sql reopen the query on its configured text.
    QString sql = q.sqlText();
    switch (c.tag) {
        case mod::PrintStockList:
            key = QStringLiteral("repstklst");
            title = (c.zero ? QStringLiteral("Detailed ") : QStringLiteral("Summary ")) +
                    QStringLiteral("Stock Data List For Codes ") + range;
            h.bool1 = c.zero;
            h.bool2 = true;
            break;
        case mod::PrintStocktakeWorksheet:
            key = QStringLiteral("repstocktake");
            title = QStringLiteral("Stocktake Worksheet For Codes ") + range;
            h.bool1 = c.zero;
            h.bool2 = true;
            // The pairs limit the where clause to items that are not nonstock and make bin number
            // the first sort key.
            sql = ApplySqlReplacements(sql, {{QStringLiteral("where "), QStringLiteral(" where not nonstock and ")},
                                             {QStringLiteral("order by "), QStringLiteral(" order by a.binno, ")}});
            break;
        case mod::PrintReceiptsFromSuppliersReport:
            key = QStringLiteral("reprctsupp");
            title = QStringLiteral("Receipts From Suppliers Report For Creditor Codes ") + range +
                    QStringLiteral(" And Dates From ") + dates;
            break;
        case mod::PrintAssetCategoryList:
            key = QStringLiteral("assetcat");
            title = QStringLiteral("Asset Category List From Codes ") + range;
            break;
        case mod::PrintAssetLabelList:
            // No title is set here, so str1 is published empty.
            key = QStringLiteral("asslabel");
            break;
        case mod::PrintAssetDepreciationAmortisationList:
        case mod::PrintAssetCostAdditionList:
        case mod::PrintAssetDisposalList:
        case mod::PrintAssetRevaluationList:
        case mod::PrintAssetScrapList:
        case mod::PrintAssetRepairAndMaintenanceList: {
            // Per tag: the report key, the title's start, and the transaction code bound to
            // :cAtrncode when the query declares it. Every case label above has an entry, so at()
            // finds one.
            static const std::map<int, std::tuple<const char*, const char*, const char*>> assets = {
                {mod::PrintAssetDepreciationAmortisationList,
                 {"assdepn", "Asset Depreciation/Amortisation List", "DEPN"}},
                {mod::PrintAssetCostAdditionList, {"asscostadd", "Asset Cost Additions List", "ADD"}},
                {mod::PrintAssetDisposalList, {"assdisposal", "Asset Disposals List", "SALE"}},
                {mod::PrintAssetRevaluationList, {"assrevalue", "Asset Revaluation List", "REVALUE"}},
                {mod::PrintAssetScrapList, {"assscrap", "Asset Scrap List", "SCRAP"}},
                {mod::PrintAssetRepairAndMaintenanceList,
                 {"assrepair", "Asset Repairs And Maintenance List", "REPAIR"}},
            };
            const auto& [k, t, code] = assets.at(c.tag);
            key = QString::fromLatin1(k);
            title = QString::fromLatin1(t) + QStringLiteral(" From Codes ") + range +
                    QStringLiteral(" And Dates From ") + dates;
            atrn = QString::fromLatin1(code);
            break;
        }
        case mod::Print12MonthAssetMovementList: {
            key = QStringLiteral("12ass");
            title = QStringLiteral("12 Month Depreciation List From Codes ") + range +
                    QStringLiteral(" And Dates From ") + dates;
            QDate m = c.date1;
            // Headings sstr[1] to sstr[12] name twelve months from date1's month as the month's
            // first three letters, a space, an apostrophe and the two-digit year; the first six
            // end in "/".
            for (int n = 1; n <= 12; ++n, m = m.addMonths(1))
                h.sstr[static_cast<size_t>(n)] = GetMonthName(m.month(), QStringLiteral("eng")).left(3) +
                                                 QStringLiteral(" '") + m.toString(QStringLiteral("yy")) +
                                                 (n <= 6 ? QStringLiteral("/") : QString());
            break;
        }
        case mod::PrintAssetWarrantyExpiryList:
            key = QStringLiteral("asswarranty");
            title = QStringLiteral("Asset Warranty Expiry List From Dates ") + dates;
            break;
        case mod::PrintWarrantyClaimsList:
            key = QStringLiteral("wclist");
            title = QStringLiteral("Warranty Claims List For Warranty Numbers ") + range +
                    QStringLiteral(" And Transaction Dates From ") +
                    (c.zero ? QStringLiteral("Beginning") : dateText(c.date1)) + QStringLiteral(" To ") +
                    dateText(c.date2);
            h.bool1 = c.zero;
            // "From the beginning" binds :dDate1 to a fixed early date while the title reads
            // "Beginning".
            if (c.zero) date1 = QDate(1980, 1, 1);
            break;
        case mod::PrintExpenseClaimsList:
            key = QStringLiteral("listexclaim");
            title = QStringLiteral("Expense Claims List For Employee Codes ") + range +
                    QStringLiteral(" And Claim Dates From ") + dates;
            break;
        case mod::PrintExpenseClaimsAnalysisByEmployee:
            key = QStringLiteral("repexanlyemp");
            title = QStringLiteral("Expense Claims Analysis Report For Employees ") + range +
                    QStringLiteral(" And Incurred Dates From ") + dates;
            break;
        case mod::PrintExpenseClaimsAnalysisByExpenses:
            key = QStringLiteral("repexanlyexp");
            title = QStringLiteral("Expense Claims Analysis Report For Expenses ") + range +
                    QStringLiteral(" And Incurred Dates From ") + dates;
            // Grouped by expense account, then employee; the range is of GL codes.
            sql = QStringLiteral(
                "select c.glname as col1, c.glcode as col2, d.ename as col3, d.eno as col4, a.trandate, a.amt, "
                "b.tranno "
                "from exclaim2 a left join exclaim b on (a.exrecno=b.record) left join glac c on (a.glrecno=c.record) "
                "left join employee d on (b.emprecno=d.record) where c.glcode between :cEno1 and :cEno2 "
                "and a.trandate between :dDate1 and :dDate2 order by col1, col3, a.trandate");
            break;
        case mod::PrintExpenseClaimsAnalysisByDates:
            key = QStringLiteral("repexanlyemp");
            title = QStringLiteral("Expense Claims Analysis Report For Incurred Dates From ") + dates;
            // Every claim line of the period, by date and claim number.
            sql = QStringLiteral(
                "select d.ename as col1, d.eno as col2, c.glname as col3, c.glcode as col4, a.trandate, a.amt, "
                "b.tranno "
                "from exclaim2 a left join exclaim b on (a.exrecno=b.record) left join glac c on (a.glrecno=c.record) "
                "left join employee d on (b.emprecno=d.record) where a.trandate between :dDate1 and :dDate2 "
                "order by a.trandate, b.tranno");
            break;
        case mod::PrintWarrantyList: {
            key = QStringLiteral("wlist");
            title = QStringLiteral("Warranty List For Warranty Numbers ") + range + QStringLiteral(" And ") +
                    (c.zero ? QStringLiteral("Purchase") : QStringLiteral("Expiry")) + QStringLiteral(" Dates From ") +
                    dates;
            // The dates select the purchase date or the warranty's end date.
            const QString dateField = c.zero ? QStringLiteral("a.pdate") : QStringLiteral("a.enddate");
            sql = QStringLiteral(
                      "select a.*, b.arpname, b.arpcode, c.code, c.name, d.maxqty, d.unitcost, d.maxqty*d.unitcost as "
                      "totalcost, "
                      "d.enddate as enddate2, d.remarks, e.code as stkcode2, e.name as stkname2 from warranty a left "
                      "join ardata b "
                      "on (a.arprecno=b.record) left join stokdat c on (a.stkrecno=c.record) left join wperiod d on "
                      "(a.record=d.wrecno) "
                      "left join stokdat e on (d.stkrecno=e.record) where (a.wno between :cWno1 and :cWno2) and (") +
                  dateField + QStringLiteral(" between :dDate1 and :dDate2) order by a.wno");
            break;
        }
    default:
        return {false, kNoData};
    }
    h.reportname = key;
    h.str1 = title;
    PublishReportHeadings(h);
    q.setSqlText(sql);
    // The one start and end value goes to whichever of these names the SQL declares, so it serves
    // as stock code, creditor code, employee number or warranty number; names the query lacks are
    // skipped.
    for (const char* n : {"cCode1", "cArpcode1", "cEno1", "cWno1"})
        if (db::Param* p = q.findParam(QString::fromLatin1(n))) p->setValue(c.start);
    for (const char* n : {"cCode2", "cArpcode2", "cEno2", "cWno2"})
        if (db::Param* p = q.findParam(QString::fromLatin1(n))) p->setValue(c.end);
    // date1 is the fixed early date for warranty claims taken from the beginning, else the
    // criteria's first date.
    if (db::Param* p = q.findParam(QStringLiteral("dDate1"))) p->setValue(date1);
    if (db::Param* p = q.findParam(QStringLiteral("dDate2"))) p->setValue(c.date2);
    // atrn stays empty for every tag outside the six asset transaction lists.
    if (db::Param* p = q.findParam(QStringLiteral("cAtrncode"))) p->setValue(atrn);
    return openQuery(q, progress);
}
