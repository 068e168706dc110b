// The money module at its edges: magnitudes beyond the Currency range, the
// ten-thousandths of the exact sums, and running sums over amounts.

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using testsupport::TempFolder;

namespace {

TEST(Money, RoundingHasNoRangeLimitAndLeavesRoundedValuesAlone)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(db::roundAmount(1e20, 2), 1e20);
    EXPECT_EQ(db::roundAmount(-1.5e300, 4), -1.5e300);
    EXPECT_EQ(db::roundAmount(inf, 2), inf);
    EXPECT_TRUE(std::isnan(db::roundAmount(std::nan(""), 2)));
    EXPECT_EQ(db::roundAmount(5e-324, 4), 0.0);
    EXPECT_FALSE(std::signbit(db::roundAmount(-0.00004, 4)));
    EXPECT_EQ(db::roundAmount(99.995, 2), 100.0);
    EXPECT_EQ(db::roundAmount(-0.99995, 0), -1.0);  // 1.0000 in ten-thousandths
    // A stored figure rounds to itself, so the write rules of SQL leave it be.
    for (int k = -30000; k <= 30000; k += 7) {
        const double once = db::roundAmount(k * 0.0137, 2);
        EXPECT_EQ(db::roundAmount(once, 2), once) << k;
    }
}

// Amounts already on their grid take a shortcut; it must give what the digit
// path gives for every value, on the grid, a step off it, or computed.
TEST(Money, TheShortcutForRoundedAmountsAgreesWithTheDigits)
{
    std::uint64_t seed = 88172645463325252ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    const double scales[] = {1, 1e2, 1e4, 1e6, 1e9, 1e12, 1e14};
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(next() % 9);
        const double scale = scales[next() % 7];
        const double grid = std::pow(10.0, -static_cast<int>(next() % 9));
        double v = static_cast<double>(static_cast<std::int64_t>(next() % 2000000001) - 1000000000) / 1e9 * scale;
        switch (next() % 4) {
            case 0: v = std::nearbyint(v / grid) * grid; break;  // computed, near the grid
            case 1: v = std::nearbyint(v / grid) / (1 / grid); break;
            case 2: v = std::nextafter(std::nearbyint(v / grid) * grid, v < 0 ? -1e300 : 1e300); break;
            default: break;
        }
        const double slow = db::toDouble(db::roundedDecimal(v, decimals));
        const double fast = db::roundAmount(v, decimals);
        ASSERT_EQ(fast, slow) << v << " to " << decimals;
        ASSERT_EQ(std::signbit(fast), std::signbit(slow)) << v;
    }
    for (const double v : {0.0, -0.0, 0.005, -0.005, 2.675, 1.005, 999999999999.99, -0.125}) {
        for (int d = 0; d <= 8; ++d) EXPECT_EQ(db::roundAmount(v, d), db::toDouble(db::roundedDecimal(v, d))) << v << " " << d;
    }
}

// Stored, summed and printed the one way: the ten-thousandths of value x
// 10000 in extended precision, then the cents halves away from zero.
TEST(Money, CentsComeFromTheCurrencyUnits)
{
    const struct {
        double value;
        std::int64_t units;
        double cents;
        const char* printed;
    } cases[] = {
        {1.20495, 12049, 1.20, "1.20"},   {0.72495, 7249, 0.72, "0.72"},   {1.005, 10050, 1.01, "1.01"},
        {2.675, 26750, 2.68, "2.68"},     {-2.675, -26750, -2.68, "-2.68"}, {-1.005, -10050, -1.01, "-1.01"},
        {-1.20495, -12049, -1.20, "-1.20"}, {10.004951, 100050, 10.01, "10.01"}, {10.00494, 100049, 10.00, "10.00"},
    };
    for (const auto& c : cases) {
        std::int64_t units = 0;
        ASSERT_TRUE(db::amountUnits(c.value, &units)) << c.value;
        EXPECT_EQ(units, c.units) << c.value;
        EXPECT_EQ(db::roundAmount(c.value, 2), c.cents) << c.value;
        EXPECT_EQ(db::formatPicture(QStringLiteral("#,0.00;-#,0.00"), c.value), QString::fromLatin1(c.printed)) << c.value;
    }
}

TEST(Money, TenThousandthsWithinTheCurrencyRange)
{
    std::int64_t units = 0;
    ASSERT_TRUE(db::amountUnits(922337203685477.0, &units));
    EXPECT_EQ(units, 9223372036854770000);
    ASSERT_TRUE(db::amountUnits(-2.675, &units));
    EXPECT_EQ(units, -26750);
    ASSERT_TRUE(db::amountUnits(0.00005, &units));
    EXPECT_EQ(units, 1);
    EXPECT_FALSE(db::amountUnits(1e15, &units));
    EXPECT_FALSE(db::amountUnits(-1e15, &units));
    EXPECT_FALSE(db::amountUnits(std::nan(""), &units));
    EXPECT_EQ(db::unitsToDouble(std::numeric_limits<std::int64_t>::max()), 922337203685477.5807);
    EXPECT_EQ(db::unitsToDouble(-26750), -2.675);
    EXPECT_TRUE(db::isUnitAmount(0.1 + 0.2));
    EXPECT_TRUE(db::isUnitAmount(67579.524999999907));  // a computed 67579.525
    EXPECT_TRUE(db::isUnitAmount(-1234567.8912));
    EXPECT_FALSE(db::isUnitAmount(1.0 / 3));
    EXPECT_FALSE(db::isUnitAmount(0.00001));
}

// A value that is not an amount makes the sum of its window a plain one only
// while it is inside the window.
TEST(Money, RunningSumsAreExactAgainOnceAFractionLeavesTheWindow)
{
    TempFolder tmp;
    db::Session::closeAll();
    auto conn = db::Connection::forFolder(tmp.path());
    const db::Result r = conn->select(QStringLiteral(
        "with v(n, x) as (values (1, 1.0/3), (2, 0.1), (3, 0.2), (4, -0.3), (5, 0.7)) "
        "select sum(x) over (order by n rows between 2 preceding and current row), "
        "total(x) over (order by n rows between 2 preceding and current row) from v order by n"));
    ASSERT_EQ(r.rows.size(), 5);
    EXPECT_NEAR(r.rows[1][0].toDouble(), 0.1 + 1.0 / 3, 1e-15);
    EXPECT_EQ(r.rows[3][0].toDouble(), 0.0);  // 0.1 + 0.2 - 0.3
    EXPECT_EQ(r.rows[3][1].toDouble(), 0.0);
    EXPECT_EQ(r.rows[4][0].toDouble(), 0.6);  // 0.2 - 0.3 + 0.7
    db::Session::closeAll();
}

// A sum counts each amount in ten-thousandths, by a shortcut for the usual
// amounts of up to twelve digits and by their digits beyond: the same exact
// sums either side of the shortcut's bound and for a computed amount that
// is a hair off its double.
TEST(Money, SumsAreExactEitherSideOfTheShortcutForAmounts)
{
    TempFolder tmp;
    db::Session::closeAll();
    auto conn = db::Connection::forFolder(tmp.path());
    struct Case {
        const char* values;
        double sum;
    };
    const Case cases[] = {
        {"(99999999.9999), (0.0001)", 100000000.0},
        {"(100000000.0001), (-0.0001)", 100000000.0},
        {"(99999999.9999), (100000000.0001), (-200000000.0)", 0.0},
        {"(67579.524999999907), (0.005)", 67579.53},
        {"(0.1), (0.2), (-0.3)", 0.0},
        {"(-1234567.8912), (1234567.8912)", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        const db::Result r = conn->select(QStringLiteral("with v(x) as (values %1) select sum(x) from v").arg(QLatin1String(c.values)));
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.rows[0][0].toDouble(), c.sum);
    }
    db::Session::closeAll();
}

}  // namespace
