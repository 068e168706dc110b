// Stock movement with running balances, stock valuation, expense limits.

#include "core/dtaqry.h"
#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "reports/stockreports.h"
#include "services/reportcontrol.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture that seeds two items' stock movements around March 2024. Each test points the shared
// query at a data-module statement, runs a build into it, and reads the rows back as text.
class StockReports : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Fills scratch slots 3 through 7 with distinct names: i=3 gives "nc0013.dat" and i=7
        // gives "nc0017.dat".
        for (int i = 3; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
        // INK: 10 at 5.00 before March, all issued in March, then 5 at 6.00.
        move("INK", "2024-02-01", 10, 5.00, true);
        // This issue empties INK inside the window: the 10 units brought forward at 50.00 all go
        // out on 5 March, so the running quantity falls to 0.
        move("INK", "2024-03-05", 10, 5.00, false);
        // The restock leaves INK at 5 units costing 5 × 6.00 = 30.00 at the end of March.
        move("INK", "2024-03-20", 5, 6.00, true);
        // PAD: bought and sold out within March.
        move("PAD", "2024-03-02", 4, 2.00, true);
        // PAD goes in and out inside the window, so it has no brought-forward line and its
        // carried-forward quantity is 0. The valuation test relies on this for the zero switch.
        move("PAD", "2024-03-03", 4, 2.00, false);
    }
    // Looks up the item's record by code and stores netamt as qty × unit (5 × 6.00 = 30.00). isin
    // separates receipts from issues. Every row gets ref 'R' and trantype 'X'.
    void move(const char* code, const char* date, double qty, double unit, bool in)
    {
        sql("insert into stokmove (stkrecno, trandate, ref, qty, unitamt, netamt, isin, trantype) values "
            "((select record from stokdat where code=:c), :d, 'R', :q, :u, :n, :i, 'X')",
            {{"c", code}, {"d", date}, {"q", qty}, {"u", unit}, {"n", qty * unit}, {"i", in}});
    }
    // Turns each row of the open query into the named fields joined by spaces, so whole results
    // compare as plain strings.
    QStringList rows(const QString& fields)
    {
        QStringList out;
        // Walks from the first row until eof; an empty result gives an empty list.
        for (query.first(); !query.eof(); query.next()) {
            QStringList r;
            for (const QString& f : fields.split(',')) {
                const QVariant v = query.fieldByName(f).value();
                // Doubles are fixed to two decimals, so 50 prints as "50.00" and rounding noise
                // never reaches the comparison. Other types use their string form.
                r << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            out << r.join(' ');
        }
        return out;
    }
    // The criteria span every code from "!!" to "zz" and the whole of March 2024. zero is passed
    // through unchanged as the last member.
    StockCriteria criteria(int tag, bool zero = false)
    {
        return StockCriteria{tag, QStringLiteral("!!"), QStringLiteral("zz"), QDate(2024, 3, 1), QDate(2024, 3, 31), zero};
    }
    // A single query on the "MyData" connection serves every build in a test, so tests close it
    // before building into it again.
    db::Query query{QStringLiteral("MyData")};
};

}  // namespace

TEST_F(StockReports, MovementRunningCostRestartsAtZero)
{
    query.setSqlText(dtaQry->qrystkmv.sqlText());
    ASSERT_TRUE(BuildStockReport(criteria(4001040), query).ok);
    // Each code's rows run in date order. INK opens with a "*B/F*" line holding its pre-March
    // balance of 10 at 50.00, falls to 0 at 0.00, then rises to 5 at 30.00. PAD has no
    // brought-forward line and runs 4 at 8.00, then 0.
    EXPECT_EQ(rows("code,ref,runqty,runcost"),
              QStringList({"INK *B/F* 10.00 50.00", "INK R 0.00 0.00", "INK R 5.00 30.00", "PAD R 4.00 8.00", "PAD R 0.00 0.00"}));
}

TEST_F(StockReports, ValuationLeavesOutItemsSoldOutUnlessAsked)
{
    query.setSqlText(dtaQry->qryStkv.sqlText());
    ASSERT_TRUE(BuildStockReport(criteria(4001190), query).ok);
    // Without the zero switch only INK is listed: bfqty 10 + inqty 5 − outqty 10 = cfqty 5 at
    // 30.00. PAD's carried-forward of 0 drops it.
    EXPECT_EQ(rows("code,bfqty,bfcost,inqty,outqty,cfqty,cfcost"), QStringList{"INK 10.00 50.00 5.00 10.00 5.00 30.00"});
    // The statement text set above stays in place for the second build; only the open result is
    // closed.
    query.close();
    ASSERT_TRUE(BuildStockReport(criteria(4001190, true), query).ok);
    // With zero asked for, PAD is kept with 0.00 balances and listed after INK.
    EXPECT_EQ(rows("code,cfqty,cfcost"), QStringList({"INK 5.00 30.00", "PAD 0.00 0.00"}));
}

TEST_F(StockReports, ExpenseLimitWithoutClaimsHasItsWholeAmountLeft)
{
    sql("insert into employee (eno, ename) values ('E1', 'Aminah')");
    sql("insert into glac (glcode, glname, gltype) values ('6000', 'Travel', 'PL')");
    // One limit of 500 covering all of 2024; no claim rows are inserted.
    sql("insert into exlimit (emprecno, glrecno, startdate, enddate, amt) values ((select record from employee where eno='E1'), "
        "(select record from glac where glcode='6000'), '2024-01-01', '2024-12-31', 500)");
    query.setSqlText(dtaQry->qryExlimit.sqlText());
    StockCriteria c = criteria(2020025);
    ASSERT_TRUE(BuildStockReport(c, query).ok);
    // With no claims, usedamt is 0.00 and balamt is the whole limit: 500 − 0 = 500.00.
    EXPECT_EQ(rows("eno,usedamt,balamt"), QStringList{"E1 0.00 500.00"});
}

TEST_F(StockReports, StocktakeWorksheetByBinWithoutNonStockItems)
{
    sql("update stokdat set binno='B2' where code='INK'");
    sql("update stokdat set binno='B1' where code='PEN'");
    // PAD is marked non-stock. Its bin A9 would otherwise sort first, so its absence shows the
    // filter at work.
    sql("update stokdat set binno='A9', nonstock=True where code='PAD'");
    query.setSqlText(dtaQry->qryStocklst.sqlText());
    ListCriteria c{4001115, QStringLiteral("!!"), QStringLiteral("zz"), {}, {}, true, 1};
    ASSERT_TRUE(BuildListReport(c, query).ok);
    // The worksheet orders by bin, so PEN (B1) comes before INK (B2), and the non-stock PAD is
    // left out.
    EXPECT_EQ(rows("code"), QStringList({"PEN", "INK"}));
    EXPECT_EQ(CurrentReportHeadings().str1, "Stocktake Worksheet For Codes Beginning To End");
    query.close();
    query.setSqlText(dtaQry->qryStocklst.sqlText());
    // The same criteria with another tag and zero cleared produce the summary list. That list
    // orders by code and keeps PAD.
    c.tag = 4000040;
    c.zero = false;
    ASSERT_TRUE(BuildListReport(c, query).ok);
    EXPECT_EQ(rows("code"), QStringList({"INK", "PAD", "PEN"}));
    EXPECT_EQ(CurrentReportHeadings().str1, "Summary Stock Data List For Codes Beginning To End");
}

TEST_F(StockReports, RunsNameTheirHeadingsAndWriteNoControlRow)
{
    struct Case {
        int tag;
        bool zero;
        const db::Query& source;
        const char* report;
        const char* title;
        bool bool1, bool2;
    } const cases[] = {
        {mod::PrintStockMovementReport, true, dtaQry->qrystkmv, "repstkmove",
         "Stock Movement Report For Codes Beginning To End And Dates 01/03/2024 To 31/03/2024 (Sep. Pages)", true,
         true},
        {mod::PrintStockValuationReport, false, dtaQry->qryStkv, "repstkvalue",
         "Stock Valuation Report For Codes Beginning To End And Dates 01/03/2024 To 31/03/2024 (Zero C/F Quantities "
         "Excluded)",
         true, true},  // the switches stay as the movement report left them
        {mod::PrintExpenseLimitsList, false, dtaQry->qryExlimit, "listexlimit",
         "Expense Limits List For Employee Codes Beginning To End", true, true},
    };
    // Each case closes the query and loads its own statement before building, so no case reads the
    // previous case's rows.
    for (const Case& k : cases) {
        query.close();
        query.setSqlText(k.source.sqlText());
        // The build result is not checked here; only the headings it leaves behind are compared.
        BuildStockReport(criteria(k.tag, k.zero), query);
        const ReportHeadings h = CurrentReportHeadings();
        EXPECT_EQ(h.reportname, k.report);
        EXPECT_EQ(h.str1, k.title) << k.report;
        EXPECT_EQ(h.bool1, k.bool1) << k.report;
        EXPECT_EQ(h.bool2, k.bool2) << k.report;
    }

    // The twelve month columns are headed from the first month on.
    query.close();
    query.setSqlText(dtaQry->qry12ass.sqlText());
    // A twelve-month span from March 2024 to February 2025.
    BuildListReport(ListCriteria{mod::Print12MonthAssetMovementList, QStringLiteral("!!"), QStringLiteral("zz"),
                                 QDate(2024, 3, 1), QDate(2025, 2, 28), false, 1},
                    query);
    const ReportHeadings h = CurrentReportHeadings();
    EXPECT_EQ(h.reportname, "12ass");
    // Heading slots 1 to 12 follow the months from the first one. Slots 1 to 6 end in "/" and
    // slots 7 to 12 do not, so slot 6 is "Aug '24/" and slot 7 is "Sep '24".
    EXPECT_EQ(h.sstr[1], "Mar '24/");
    EXPECT_EQ(h.sstr[6], "Aug '24/");
    EXPECT_EQ(h.sstr[7], "Sep '24");
    EXPECT_EQ(h.sstr[12], "Feb '25");
    // The control row built from the headings uses "sstrN" keys that match the slots, so key
    // sstr12 holds slot 12's "Feb '25".
    EXPECT_EQ(ReportControlRow(h).value("sstr12").toString(), "Feb '25");

    // The templates read the headings in memory.
    EXPECT_EQ(count("repctrl"), 0);
}
