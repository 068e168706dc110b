// Ageing of ledger items: limits, buckets, month columns, the statement's
// ageing with its credits spread, and the ageing report's open items.

#include "reports/ageing.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

namespace {

// The ending date is the last day of March, and the limits step by 30 days.
const QDate kEnding(2024, 3, 31);
const AgeLimits kPrefs{30, 60, 90, 120, 150};

LedgerItem item(int party, const char* type, const QDate& date, const char* invref, double amount)
{
    return LedgerItem{party, QString::fromLatin1(type), date, QString::fromLatin1(invref), amount};
}

}  // namespace

TEST(Ageing, BucketsByDaysToTheEndingDate)
{
    struct Case {
        QDate date;
        bool followMonth;
        int bucket;
    };
    const Case cases[] = {
        {{2024, 3, 31}, false, 1}, {{2024, 3, 2}, false, 1},  {{2024, 3, 1}, false, 2}, {{2024, 2, 1}, false, 2},
        {{2024, 1, 31}, false, 3}, {{2023, 11, 3}, false, 5}, {{2023, 11, 2}, false, 6}, {{2024, 3, 1}, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.date.toString().toStdString());
        // The bucket is one past the number of limits the age reaches. For example, 29 days (2
        // March) falls in bucket 1, 30 days (1 March) in bucket 2, 149 days (3 November) in bucket
        // 5, and 150 days in bucket 6.
        EXPECT_EQ(AgeBucket(AgeDays(k.date, kEnding), AgeLimitsFor(kEnding, k.followMonth, kPrefs)), k.bucket);
    }
    // Following months gives cumulative month lengths counted back from March: 31, then +29=60,
    // +31=91, +31=122 and +30=152.
    EXPECT_EQ(AgeLimitsFor(kEnding, true, kPrefs), (AgeLimits{31, 60, 91, 122, 152}));
    EXPECT_EQ(AgeLimitsFor(kEnding, false, kPrefs), kPrefs);
}

TEST(Ageing, MonthColumnsCountBackFromTheEndingMonth)
{
    EXPECT_EQ(MonthKeys(kEnding).first(), "202403");
    EXPECT_EQ(MonthKeys(kEnding).last(), "202302");
    // March is column 1 and January is column 3. There are 14 columns in all (202403 back to
    // 202302), and anything older stays in column 14.
    EXPECT_EQ(MonthColumn(QDate(2024, 3, 1), kEnding), 1);
    EXPECT_EQ(MonthColumn(QDate(2024, 1, 31), kEnding), 3);
    EXPECT_EQ(MonthColumn(QDate(2023, 2, 28), kEnding), 14);
    EXPECT_EQ(MonthColumn(QDate(2021, 5, 5), kEnding), 14);
}

TEST(Ageing, StatementSpreadsCreditsOverOlderColumns)
{
    const QVector<LedgerItem> items = {
        item(1, "INV", {2024, 3, 1}, "INV1", 100.00),
        item(1, "RCT", {2024, 3, 20}, "RCT9", -30.00),  // unapplied
        item(2, "INV", {2023, 10, 1}, "INV2", 80.00),   // older than the fifth limit
        item(2, "INV", {2024, 3, 10}, "INV3", 20.00),
        item(3, "INV", {2024, 1, 5}, "INV4", 50.00),    // paid in full
        item(3, "RCT", {2024, 2, 5}, "INV4", -50.00),
        item(3, "INV", {2024, 4, 2}, "INV5", 70.00),    // after the ending date
    };
    // Party 1's unapplied -30 is taken from its older 100, leaving 70 in days[1]. Party 2's
    // October invoice is past 150 days and lands in the last bucket. Party 3's invoice that falls
    // after the ending date counts for nothing.
    const auto ages = StatementAgeing(items, kEnding, kPrefs);
    const StatementAge& a = ages.at(1);
    EXPECT_DOUBLE_EQ(a.days[0], 0.00);
    EXPECT_DOUBLE_EQ(a.days[1], 70.00);
    EXPECT_DOUBLE_EQ(a.ttl, 70.00);
    EXPECT_DOUBLE_EQ(a.month[0], 70.00);
    const StatementAge& b = ages.at(2);
    EXPECT_DOUBLE_EQ(b.days[5], 80.00);
    EXPECT_DOUBLE_EQ(b.ttl, 20.00);
    EXPECT_DOUBLE_EQ(b.month[5], 80.00);
    const StatementAge& c = ages.at(3);
    EXPECT_DOUBLE_EQ(c.ttl, 0.00);
    for (double d : c.days) EXPECT_DOUBLE_EQ(d, 0.00);
}

TEST(Ageing, CreditLargerThanTheDebtsStaysInTheFirstColumn)
{
    std::array<double, 6> cols{0, 20, 0, 10, 0, 0};
    cols[0] = -50;
    // Spreading -50 over 20 and 10 uses both of them up, so -20 stays in column 0.
    SpreadCredits(cols);
    EXPECT_EQ(cols, (std::array<double, 6>{-20, 0, 0, 0, 0, 0}));
}

TEST(Ageing, ReportItemsInTwelveMonthColumns)
{
    const QVector<LedgerItem> items = {
        item(1, "INV", {2023, 1, 10}, "INV1", 10.00),   // 14 months before
        item(1, "RCT", {2024, 3, 20}, "RCT9", -30.00),  // unapplied receipt
        item(1, "RCT", {2024, 3, 25}, "INV2", -5.00),   // the invoice's date ages the group
        item(1, "INV", {2024, 1, 15}, "INV2", 25.00),
    };
    QVector<LedgerItem> sorted = items;
    // AgeingItems is given the items ordered by party, then reference, then date.
    std::sort(sorted.begin(), sorted.end(), [](const LedgerItem& x, const LedgerItem& y) {
        return std::tie(x.arprecno, x.invref, x.trandate) < std::tie(y.arprecno, y.invref, y.trandate);
    });
    const QVector<AgeItem> out = AgeingItems(sorted, kEnding, kPrefs, false);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].invref, "INV1");
    EXPECT_EQ(out[0].month, 12);
    EXPECT_EQ(out[0].bucket, 6);
    EXPECT_EQ(out[1].invref, "INV2");
    EXPECT_EQ(out[1].trandate, QDate(2024, 1, 15));
    // The receipt of -5 shares INV2's reference, so 25 - 5 = 20 is reported at the invoice's 15
    // January date, which is 76 days back and so in bucket 3.
    EXPECT_DOUBLE_EQ(out[1].amount, 20.00);
    EXPECT_EQ(out[1].bucket, 3);
    EXPECT_EQ(out[2].invref, "RCT9");
    EXPECT_EQ(out[2].bucket, 1);
    EXPECT_EQ(out[2].month, 1);
}

class StatementAgeTable : public ReportFixture {};

TEST_F(StatementAgeTable, RefilledWholeWithThisRunsCopy)
{
    // This stale row must be gone after the refill.
    sql("insert into stmtage (arprecno, ttl) values (99, 5)");
    FillStatementAgeing({item(1, "INV", {2024, 3, 1}, "INV1", 100.00)}, kEnding, kPrefs, "nc0003.dat");
    EXPECT_EQ(scalar("select count(*) from stmtage").toInt(), 1);
    EXPECT_DOUBLE_EQ(scalar("select days2 from stmtage where arprecno=1").toDouble(), 100.00);
    EXPECT_DOUBLE_EQ(scalar("select ttl from \"nc0003.dat\" where arprecno=1").toDouble(), 100.00);
    // Another workstation's refill leaves this run's copy as it was.
    FillStatementAgeing({item(2, "INV", {2024, 3, 1}, "INV9", 40.00)}, kEnding, kPrefs, "nc0013.dat");
    EXPECT_EQ(scalar("select count(*) from \"nc0003.dat\" where arprecno=1").toInt(), 1);
}
