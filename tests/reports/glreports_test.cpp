// The trial balance and the chart of accounts.

#include "core/dtaqry.h"
#include "platform/db/query.h"
#include "reports/glreports.h"
#include "reports/headingspipeline.h"
#include "services/reportcontrol.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture with three accounts: bank, retained earnings and sales. 500 of sales was posted in 2023
// and 800 in 2024. The tests run BuildGlReport straight into a query, without the criteria dialog.
class GlReports : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Names five scratch-file slots: ScratchName1+3 gets nc0013.dat, and so on up to
        // nc0017.dat at ScratchName1+7.
        for (int i = 3; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
        account("1000", "Bank", "BS");
        account("3000", "Retained Earnings", "RE");
        account("5000", "Sales", "PL");
        post("5000", "2023-06-30", 0, 500);
        post("1000", "2023-06-30", 500, 0);
        post("5000", "2024-02-01", 0, 800);
        post("1000", "2024-02-01", 800, 0);
    }
    void account(const char* code, const char* name, const char* type)
    {
        sql("insert into glac (glcode, glname, gltype) values (:c, :n, :t)", {{"c", code}, {"n", name}, {"t", type}});
    }
    void post(const char* code, const char* date, double debit, double credit)
    {
        sql("insert into gledger (glrecno, trandate, debit, credit) values ((select record from glac where glcode=:c), :d, :dr, :cr)",
            {{"c", code}, {"d", date}, {"dr", debit}, {"cr", credit}});
    }
    QStringList rows()
    {
        QStringList out;
        // Formats amounts with two decimals and no thousands separator, so the rows read "1300.00"
        // where printed reports show "1,300.00".
        for (query.first(); !query.eof(); query.next())
            out << query.fieldByName("glcode").asString() + " " + QString::number(query.fieldByName("debit").asFloat(), 'f', 2) + " " +
                       QString::number(query.fieldByName("credit").asFloat(), 'f', 2);
        return out;
    }
    // Query on the MyData connection; each test gives it to BuildGlReport and then reads its rows.
    db::Query query{QStringLiteral("MyData")};
};

}  // namespace

TEST_F(GlReports, TrialBalanceCarriesEarlierProfitOnRetainedEarnings)
{
    struct Case {
        const char* start;
        const char* end;
        QStringList rows;
    };
    const Case cases[] = {
        {"", "", {"1000 1300.00 0.00", "3000 0.00 500.00", "5000 0.00 800.00"}},
        // With the retained-earnings account outside the range the earlier profit is not shown.
        {"4000", "", {"5000 0.00 800.00"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.start));
        // Each case closes the query and resets its SQL to the trial-balance statement, so the
        // second run starts from the same text as the first.
        query.close();
        query.setSqlText(dtaQry->qryTb.sqlText());
        // For the whole of 2024: 1000 debits 500 + 800 = 1300.00, 3000 is credited with 2023's
        // 500.00 of profit, and 5000 shows only 2024's 800.00.
        GlCriteria c{4001010, RangeStart(k.start), RangeEnd(k.end), QDate(2024, 1, 1), QDate(2024, 12, 31)};
        ASSERT_TRUE(BuildGlReport(c, query).ok);
        EXPECT_EQ(rows(), k.rows);
    }
    // The headings after the loop belong to the last case run, hence a range of 4000 to End.
    EXPECT_EQ(CurrentReportHeadings().str1, "Trial Balance For Codes 4000 To End From 01/01/2024 To 31/12/2024");
    // The template reads the headings in memory: the run writes no row.
    EXPECT_EQ(scalar("select count(*) from repctrl").toInt(), 0);
    HeadingsPipeline headings;
    // Looked up as STR1 here and as str1 below; both names reach the same heading.
    EXPECT_EQ(headings.value("STR1").toString(), CurrentReportHeadings().str1);
    EXPECT_EQ(headings.value("reportname").toString(), "reptb");
    // One pipeline serves a window's runs: the next run reads its own.
    ReportHeadings next = CurrentReportHeadings();
    next.str1 = QStringLiteral("Next run");
    PublishReportHeadings(next);
    // Closing the pipeline makes the next value() call return the headings published after the
    // first read.
    headings.close();
    EXPECT_EQ(headings.value("str1").toString(), "Next run");
}

TEST_F(GlReports, TaxCodeListJoinsLinesOfOneAccountAndCode)
{
    // INV001 of the fixture has two lines; give both the sales account and one tax code.
    sql("update salesdet set glrecno=(select record from glac where glcode='5000'), taxrecno=(select record from taxcode where code='SR') "
        "where salerecno=1");
    query.setSqlText(dtaQry->qryGltrantax.sqlText());
    // "!!" and "zz" bracket every account code used here.
    GlCriteria c{4001200, "!!", "zz", QDate(2024, 3, 1), QDate(2024, 3, 31)};
    ASSERT_TRUE(BuildGlReport(c, query).ok);
    QStringList got;
    for (query.first(); !query.eof(); query.next())
        got << query.fieldByName("tranno").asString() + " " + query.fieldByName("taxcode").asString() + " " +
                   QString::number(query.fieldByName("credit").asFloat(), 'f', 2);
    // INV001's two lines share one account and one tax code, so they come back as a single row
    // crediting 70.00.
    EXPECT_EQ(got, QStringList{"INV001 SR 70.00"});
}

TEST_F(GlReports, TrendSpreadsPostingsOverTwentyFourMonths)
{
    // Before the first month (April 2023), in it, and in the as-at month.
    post("1000", "2023-03-31", 100, 0);
    // 31 March 2023 falls in c0, the opening column, and 1 April 2023 in c1, the first of the 24
    // months; the as-at month March 2025 is c24.
    post("1000", "2023-04-01", 20, 0);
    post("5000", "2025-03-15", 0, 30);
    post("1000", "2025-03-16", 5, 0);  // after the as-at date
    struct Case {
        bool consolidated;
        QStringList rows;  // glcode c0 c1 c2 c24 cbalance
    };
    const Case cases[] = {
        // The fixture's postings are dated 2023-06 and 2024-02.
        {false, {"1000 100.00 20.00 0.00 0.00 1420.00", "5000 0.00 0.00 0.00 -30.00 -1330.00"}},
        {true, {"COMBINED 100.00 20.00 0.00 -30.00 90.00"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.consolidated);
        // Only the as-at date is given; the second date is left null.
        GlCriteria c{4001017, "!!", "zz", QDate(2025, 3, 15), QDate(), k.consolidated};
        ASSERT_TRUE(BuildGlReport(c, query).ok);
        QStringList got;
        for (query.first(); !query.eof(); query.next()) {
            QString r = query.fieldByName("glcode").asString();
            for (const char* f : {"c0", "c1", "c2", "c24", "cbalance"})
                r += " " + QString::number(query.fieldByName(f).asFloat(), 'f', 2);
            got << r;
        }
        EXPECT_EQ(got, k.rows);
    }
    // Column 0 is the opening balance; columns 1 to 24 are labelled by month, from April 2023 to
    // the as-at month, March 2025.
    EXPECT_EQ(CurrentReportHeadings().sstr[0], "OB");
    EXPECT_EQ(CurrentReportHeadings().sstr[1], "Apr '23");
    EXPECT_EQ(CurrentReportHeadings().sstr[24], "Mar '25");
    EXPECT_EQ(CurrentReportHeadings().str1,
              "Consolidated Trend Analysis Report From GL Code Beginning To End As At 15/03/2025");
    // The trend chart reads its month labels back from the table.
    EXPECT_EQ(scalar("select sstr24 from repctrl where reportname='reptrend'").toString(), "Mar '25");
}
