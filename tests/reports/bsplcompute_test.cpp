// Profit and loss account and balance sheet: windows, month keys, the chart
// checks, the period columns of the chart and the amount texts.

#include "reports/bsplcompute.h"
#include "tests/support/companyfixture.h"
#include "tests/support/progresslog.h"
#include "tests/support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

class BsplCompute : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // The two period columns are added only when glac lacks bsplcol1, so SetUp can run against
        // a database that already has them without the alter statement failing on an existing
        // column.
        if (scalar("select count(*) from pragma_table_info('glac') where name='bsplcol1'").toInt() == 0)
            sql("alter table glac add column bsplcol1 decimal(12,2) default 0.00; alter table glac add column bsplcol2 decimal(12,2) default 0.00");
        account("SALES", "PL", "IN");
        account("RENT", "PL", "SM");
        account("BANK", "BS", "CA");
        account("RE", "RE", "SF");
        account("IDLE", "BS", "CA");
    }
    // fadepnrecno starts at 0 for every account; ChartChecksStopInOrder later sets it to link a
    // fixed asset to its depreciation account.
    void account(const char* code, const char* type, const char* cat)
    {
        sql("insert into glac (glcode, glname, gltype, fincategory, fadepnrecno) values (:c, :c, :t, :f, 0)",
            {{"c", code}, {"t", type}, {"f", cat}});
    }
    // The account is found by its code in a subselect, so the account must be inserted before
    // anything is posted to it; the date is an ISO yyyy-mm-dd text.
    void post(const char* code, const char* date, double debit, double credit)
    {
        sql("insert into gledger (glrecno, trandate, debit, credit) values ((select record from glac where glcode=:c), :d, :dr, :cr)",
            {{"c", code}, {"d", QDate::fromString(date, Qt::ISODate)}, {"dr", debit}, {"cr", credit}});
    }
    // The column name is pasted into the statement, so only the fixed column names of these tests
    // should go through here.
    double col(const char* code, const QString& column)
    {
        return scalar("select " + column + " from glac where glcode=:c", {{"c", code}}).toDouble();
    }
};

// The arguments map in order onto BalanceSheet, MonthEnded, TwelveMonth, Comparison, Months and
// YtdMonths, so leaving them out gives a plain profit and loss statement with six months and
// twelve year-to-date months.
BsplOptions options(bool bs, const char* d, bool twelve = false, bool cyly = false, int m = 6, int n0 = 12)
{
    BsplOptions o;
    o.BalanceSheet = bs;
    o.MonthEnded = QDate::fromString(d, Qt::ISODate);
    o.TwelveMonth = twelve;
    o.Comparison = cyly;
    o.Months = m;
    o.YtdMonths = n0;
    return o;
}

}  // namespace

// Worked through the cases: a plain statement to 31/03/2024 has the month 01/03 to 31/03 as its
// period and the twelve year-to-date months from 01/04/2023 as its comparison, and 18 months move
// that start to 01/10/2022. The twelve-month and balance sheet layouts take the year as the period
// and the year before it, ending 31/03/2023, as the comparison. With 15 months the period starts
// 01/01/2023 and the comparison runs 01/10/2021 to 31/12/2022.
TEST(BsplWindowsTest, EveryStatementAndLayout)
{
    struct Case {
        BsplOptions o;
        const char *ps, *cs, *ce;
    };
    const Case cases[] = {
        {options(false, "2024-03-31"), "2024-03-01", "2023-04-01", "2024-03-31"},
        {options(false, "2024-03-31", false, false, 6, 18), "2024-03-01", "2022-10-01", "2024-03-31"},
        // A period ending 29 February compares with 28 February a year before.
        {options(false, "2024-02-29", false, true, 3), "2023-12-01", "2022-12-01", "2023-02-28"},
        {options(false, "2024-02-29", false, true, 1), "2024-02-01", "2023-02-01", "2023-02-28"},
        {options(false, "2024-03-31", true), "2023-04-01", "2022-04-01", "2023-03-31"},
        {options(true, "2024-03-31"), "2023-04-01", "2022-04-01", "2023-03-31"},
        {options(true, "2024-03-31", false, false, 6, 15), "2023-01-01", "2021-10-01", "2022-12-31"},
    };
    for (const Case& c : cases) {
        const BsplWindows w = ComputeBsplWindows(c.o);
        SCOPED_TRACE(c.ps);
        EXPECT_EQ(w.PeriodStart, QDate::fromString(c.ps, Qt::ISODate));
        // PeriodEnd is MonthEnded in every case, whatever the layout.
        EXPECT_EQ(w.PeriodEnd, c.o.MonthEnded);
        EXPECT_EQ(w.CompareStart, QDate::fromString(c.cs, Qt::ISODate));
        EXPECT_EQ(w.CompareEnd, QDate::fromString(c.ce, Qt::ISODate));
    }
    // A day past the end of the earlier month is clamped to that month's last day, so 31 March
    // less one month is 29 February in a leap year.
    EXPECT_EQ(SubtractMonths(QDate(2024, 3, 31), 1), QDate(2024, 2, 29));
    // Keys are yyyymm, oldest first: false lists the three months ending with February 2024, while
    // true lists the three months just before those.
    EXPECT_EQ(BsplMonthKeys(QDate(2024, 2, 29), 3, false), QStringList({"202312", "202401", "202402"}));
    EXPECT_EQ(BsplMonthKeys(QDate(2024, 2, 29), 3, true), QStringList({"202309", "202310", "202311"}));
    // Eighteen keys ending with March 2024 start 17 months earlier, at October 2022.
    EXPECT_EQ(BsplMonthKeys(QDate(2024, 3, 31), 18, false).first(), "202210");
}

// Plain profit and loss headings name the month and then the year-to-date span. The comparison
// layout names the period and the same months a year before, or a single month when Months is 1.
// The balance sheet heads its columns with dates.
TEST(BsplColumnHeadingsTest, EachLayoutHeadsWhatItsColumnsHold)
{
    struct Case {
        BsplOptions o;
        QStringList headings;
    };
    const Case cases[] = {
        {options(false, "2024-03-31"), {"Mar 2024", "Apr 23 - Mar 24"}},
        {options(false, "2024-03-31", false, false, 6, 18), {"Mar 2024", "Oct 22 - Mar 24"}},
        {options(false, "2024-02-29", false, true, 3), {"Dec 23 - Feb 24", "Dec 22 - Feb 23"}},
        {options(false, "2024-02-29", false, true, 1), {"Feb 2024", "Feb 2023"}},
        // The previous balance stands at the day before the window, which a
        // window longer than a year moves back beyond the year before.
        {options(true, "2024-03-31"), {"31/03/2024", "31/03/2023"}},
        {options(true, "2024-03-31", false, false, 6, 15), {"31/03/2024", "31/12/2022"}},
    };
    for (const Case& c : cases) EXPECT_EQ(BsplColumnHeadings(c.o), c.headings);
    // The twelve-month profit and loss layout has one heading per month, March 2023 to February
    // 2024 for a year ending 29/02/2024, and the balance sheet puts an "O/B" column before the
    // same twelve.
    const QStringList pl12 = BsplColumnHeadings(options(false, "2024-02-29", true));
    ASSERT_EQ(pl12.size(), 12);
    EXPECT_EQ(pl12.first(), "Mar 2023");
    EXPECT_EQ(pl12.last(), "Feb 2024");
    const QStringList bs12 = BsplColumnHeadings(options(true, "2024-02-29", true));
    EXPECT_EQ(bs12, QStringList{"O/B"} + pl12);
}

TEST(BsplAmountTextTest, SignsPaddingAndZero)
{
    EXPECT_EQ(BsplAmountText(1234567.5, false), " 1,234,567.50");
    EXPECT_EQ(BsplAmountText(-1234.5, false), "   (1,234.50)");
    EXPECT_EQ(BsplAmountText(0, false).trimmed(), BsplZeroText(false));
    EXPECT_EQ(BsplAmountText(-1234.5, true), "    (1,235)");
    EXPECT_EQ(BsplAmountText(0, true), "          0");
}

// Each step breaks or mends the chart once, so a single condition decides each result. An RE
// account turned BS leaves none of type RE. A fixed asset (FA) whose fadepnrecno is 0 gives
// DepreciationUnlinked. Two fixed assets pointing at the same accumulated depreciation (AD)
// account give DepreciationShared.
TEST_F(BsplCompute, ChartChecksStopInOrder)
{
    EXPECT_EQ(CheckBalanceSheetChart(), BsplCheck::Passed);
    sql("update glac set gltype='BS' where glcode='RE'");
    EXPECT_EQ(CheckBalanceSheetChart(), BsplCheck::NoRetainedEarnings);
    EXPECT_EQ(BsplCheckMessage(BsplCheck::NoRetainedEarnings), "There is no RE type GL code available");
    // RE goes back to type RE before the depreciation checks, so the later results come from the
    // fixed asset accounts alone.
    sql("update glac set gltype='RE' where glcode='RE'");
    account("VAN", "BS", "FA");
    account("VANDEP", "BS", "AD");
    EXPECT_EQ(CheckBalanceSheetChart(), BsplCheck::DepreciationUnlinked);
    sql("update glac set fadepnrecno=(select record from glac where glcode='VANDEP') where glcode='VAN'");
    EXPECT_EQ(CheckBalanceSheetChart(), BsplCheck::Passed);
    account("CAR", "BS", "FA");
    sql("update glac set fadepnrecno=(select record from glac where glcode='VANDEP') where glcode='CAR'");
    EXPECT_EQ(CheckBalanceSheetChart(), BsplCheck::DepreciationShared);
}

TEST_F(BsplCompute, BalanceSheetColumnsAndRetainedEarnings)
{
    // D = 31/03/2024, 12 months: PS 01/04/2023, CS 01/04/2022, CE 31/03/2023.
    post("SALES", "2021-06-15", 0, 1000);  // before CS: brought forward
    post("BANK", "2021-06-15", 1000, 0);
    post("SALES", "2022-04-01", 0, 500);  // exactly CS
    post("BANK", "2022-04-01", 500, 0);
    post("RENT", "2023-04-01", 50, 0);  // exactly PS
    post("BANK", "2023-04-01", 0, 50);
    post("SALES", "2024-03-31", 0, 200);  // exactly PE
    post("BANK", "2024-03-31", 200, 0);
    post("SALES", "2024-04-01", 0, 999);  // after PE: not counted
    // IDLE has no postings, so these stale figures show what the run resets: glcurr5 and glast0
    // come back as 0, while glb1 keeps its 5.
    sql("update glac set glcurr5=77, glast0=88, glb1=5 where glcode='IDLE'");

    testsupport::ProgressLog progress;
    const BsplCarry carry = ComputePeriodColumns(options(true, "2024-03-31"), progress);
    EXPECT_EQ(progress.gauge, 100);
    EXPECT_EQ(progress.gaugeMax, 100);
    // Credits count negative. BroughtForward is SALES's 1000 credit from before the comparison
    // start, and PriorPl is its 500 credit dated exactly on that start.
    EXPECT_DOUBLE_EQ(carry.BroughtForward, -1000);
    EXPECT_DOUBLE_EQ(carry.PriorPl, -500);

    struct Expect {
        const char* code;
        const char* column;
        double value;
    };
    // RE's bsplcol1 of -1500 is BroughtForward plus PriorPl, the profit earned before the period,
    // and its bsplcol2 of -1000 is BroughtForward alone. RENT's 50 on 01/04/2023 and BANK's
    // matching -50 land in month 1, and BANK's 200 of 31/03/2024 lands in month 12.
    const Expect expected[] = {
        {"SALES", "bsplcol1", -200}, {"SALES", "bsplcol2", -500}, {"SALES", "glcurr12", -200}, {"SALES", "glcurr", -200},
        {"SALES", "glast1", -1500},  // the comparison window's first month, and everything older
        {"SALES", "glast", -1500},   {"RENT", "glcurr1", 50},     {"RENT", "bsplcol1", 50},   {"BANK", "bsplcol1", 1150},
        {"BANK", "bsplcol2", 1500},  {"BANK", "glast1", 1500},    {"BANK", "glcurr1", -50},   {"BANK", "glcurr12", 200},
        {"RE", "bsplcol1", -1500},   {"RE", "bsplcol2", -1000},   {"IDLE", "glcurr5", 0},     {"IDLE", "glast0", 0},
        {"IDLE", "glb1", 5},
    };
    for (const Expect& e : expected) EXPECT_DOUBLE_EQ(col(e.code, e.column), e.value) << e.code << "." << e.column;
}

TEST_F(BsplCompute, ProfitAndLossLayouts)
{
    post("SALES", "2023-03-15", 0, 300);
    post("SALES", "2023-09-30", 0, 100);
    post("SALES", "2024-02-29", 0, 40);
    post("BANK", "2024-02-29", 40, 0);  // not a P&L account: never read

    // Plain, 18 YTD months: every month is on the glcurr side, the six most
    // recent months of a list of 18 land in bucket 1.
    ComputePeriodColumns(options(false, "2024-02-29", false, false, 6, 18));
    EXPECT_DOUBLE_EQ(col("SALES", "bsplcol1"), -40);
    EXPECT_DOUBLE_EQ(col("SALES", "bsplcol2"), -440);
    EXPECT_DOUBLE_EQ(col("SALES", "glcurr1"), -140);  // months 13 and 18 of 202209..202402
    // 202303 is the seventh key of 202209..202402, so the 300 credit of 15/03/2023 lands alone in
    // glcurr7.
    EXPECT_DOUBLE_EQ(col("SALES", "glcurr7"), -300);
    // With every month on the glcurr side, the glast columns stay 0.
    EXPECT_DOUBLE_EQ(col("SALES", "glast"), 0);
    EXPECT_DOUBLE_EQ(col("BANK", "bsplcol1"), 0);

    // Comparison, 12 months to 29/02/2024 against the year to 28/02/2023.
    post("SALES", "2023-02-28", 0, 5);
    ComputePeriodColumns(options(false, "2024-02-29", false, true, 12));
    // The period from 01/03/2023 to 29/02/2024 holds 300 + 100 + 40 = 440 of credits. The year to
    // 28/02/2023 holds only the 5 posted just above, which also makes up its twelfth month.
    EXPECT_DOUBLE_EQ(col("SALES", "bsplcol1"), -440);
    EXPECT_DOUBLE_EQ(col("SALES", "bsplcol2"), -5);
    EXPECT_DOUBLE_EQ(col("SALES", "glcurr"), -440);
    EXPECT_DOUBLE_EQ(col("SALES", "glast12"), -5);
    EXPECT_DOUBLE_EQ(col("SALES", "glcurr1"), -300);  // overwritten by the run

    // Twelve months: the year before the window is the glast side.
    ComputePeriodColumns(options(false, "2024-02-29", true));
    EXPECT_DOUBLE_EQ(col("SALES", "glast12"), -5);
    EXPECT_DOUBLE_EQ(col("SALES", "glcurr1"), -300);
    EXPECT_DOUBLE_EQ(col("SALES", "glcurr7"), -100);
    EXPECT_DOUBLE_EQ(col("SALES", "glcurr12"), -40);
}

TEST_F(BsplCompute, GroupRollUpOneLevel)
{
    // Scratch slots ScratchName1 + 1 and + 3 get table names, and RollUpGroups returns the second
    // of them, quoted, as the rolled chart.
    Settings[slot::ScratchName1 + 1] = QStringLiteral("nc0111.dat");
    Settings[slot::ScratchName1 + 3] = QStringLiteral("nc0113.dat");
    account("EXPGRP", "PL", "SM");
    account("TOP", "PL", "SM");
    // RENT belongs to EXPGRP, which itself belongs to TOP; SALES names a
    // group that no longer exists.
    sql("update glac set grprecno=(select record from glac where glcode='EXPGRP') where glcode='RENT'");
    sql("update glac set grprecno=(select record from glac where glcode='TOP') where glcode='EXPGRP'");
    // Both references point at no account; the roll-up sets them back to 0 in glac, as checked
    // below.
    sql("update glac set grprecno=9999, fadepnrecno=9998 where glcode='SALES'");
    post("RENT", "2024-03-05", 100, 0);
    post("EXPGRP", "2024-03-06", 30, 0);
    post("TOP", "2024-03-07", 5, 0);
    sql("update glac set glb1=7 where glcode='RENT'");
    ComputePeriodColumns(options(false, "2024-03-31"));

    // The sink records each progress text: one gauge step per account of the seven-account chart
    // (the five from SetUp plus EXPGRP and TOP), then the zeroing message and its two halves.
    testsupport::RecordingSink sink;
    const QString chart = RollUpGroups(sink);
    EXPECT_EQ(chart, "\"nc0113.dat\"");
    // A step of the gauge per account of the chart, then the members zeroed.
    EXPECT_EQ(sink.seen, QStringList({"0/7", "1/7", "2/7", "3/7", "4/7", "5/7", "6/7", "7/7", "Zeroing dependants ...",
                                      "50/100", "100/100"}));
    EXPECT_EQ(scalar("select grprecno from glac where glcode='SALES'").toInt(), 0);
    EXPECT_EQ(scalar("select fadepnrecno from glac where glcode='SALES'").toInt(), 0);
    const auto rolled = [&](const char* code, const char* column) {
        return scalar(QStringLiteral("select %1 from ").arg(column) + chart + " where glcode=:c", {{"c", code}}).toDouble();
    };
    // Only one level rolls up. TOP gets its own 5 and EXPGRP's own 30, but RENT's 100 stops at
    // EXPGRP and never reaches TOP. Both members, EXPGRP and RENT, come back zeroed in the rolled
    // chart.
    EXPECT_DOUBLE_EQ(rolled("TOP", "bsplcol1"), 35);  // its own and EXPGRP's own
    EXPECT_DOUBLE_EQ(rolled("EXPGRP", "bsplcol1"), 0);
    EXPECT_DOUBLE_EQ(rolled("EXPGRP", "glb1"), 0);
    EXPECT_DOUBLE_EQ(rolled("RENT", "glcurr"), 0);
    EXPECT_DOUBLE_EQ(col("RENT", "bsplcol1"), 100);  // the chart itself keeps its figures
}
