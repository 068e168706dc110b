// One amount, every way the program meets it: rounded in code (RoundDecimals
// and its kin), printed in code (FormatFloat, FloatToStrF) and in grids (a
// field's display picture), stored in BCD fields by a row write and by SQL
// and read back, and added by the engine's exact sum(). Every way must give
// the same figure; the test lists each amount on which two of them disagree.

#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using testsupport::TempFolder;

namespace {

QString s(const char* t)
{
    return QString::fromUtf8(t);
}

// An amount and, where known, what it must round to.
struct Amount {
    double value;
    int decimals = -1;          // decimals of `expected` (-1: none named)
    double expected = 0;
    std::int64_t thousandths = 0;  // the exact decimal of a sweep product
    bool exact = false;            // `thousandths` holds it
    int quantity = 0;              // the group it is summed in
};

std::vector<Amount> amounts()
{
    std::vector<Amount> out = {
        // The rounding rules the program names.
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {2.675, 2, 2.68},
        {-2.675, 2, -2.68},
        {1.0049, 2, 1.00},
        {1.005, 2, 1.01},
        {10.004951, 2, 10.01},  // 10.0050 in ten-thousandths
        {10.00494, 2, 10.00},
        {1.234565, 5, 1.23457},
        {9.5, 0, 10},
        {0.15, 1, 0.2},
        {0.25, 1, 0.3},
        {0.24, 1, 0.2},
        {-0.15, 1, -0.2},
        // Values printed, stored and rounded differently before.
        {0.015, 2, 0.02},
        {67579.524999999907, 2, 67579.53},  // a computed amount just below .525
        {0.1 + 0.2, 2, 0.30},
        {-0.004, 2, 0.0},
        {1234567.125, 2, 1234567.13},
        {999999999999.995, 2, 1000000000000.00},
        {2.00005, 4, 2.0001},
    };
    // Each named amount is a group of its own for the sums.
    for (size_t i = 0; i < out.size(); ++i) out[i].quantity = -static_cast<int>(i) - 1;
    // Quantity x unit price, as entry forms compute line amounts: quantities
    // 1..50, prices 0.001..20.000 in steps of 0.013, every other price a
    // credit (negative).
    for (int q = 1; q <= 50; ++q) {
        for (int k = 1; k <= 20000; k += 13) {
            const int sign = (k % 2) ? 1 : -1;
            const double price = sign * (k / 1000.0);
            Amount a{q * price};
            a.thousandths = static_cast<std::int64_t>(sign) * q * k;
            a.exact = true;
            a.quantity = q;
            out.push_back(a);
        }
    }
    return out;
}

// The exact decimal `thousandths`/1000 rounded to `decimals` places, halves
// away from zero, as text with "." and no separators: integer arithmetic
// only, independent of the code under test.
std::string roundedText(std::int64_t thousandths, int decimals)
{
    const bool neg = thousandths < 0;
    std::int64_t mag = neg ? -thousandths : thousandths;
    if (decimals < 3) {
        std::int64_t div = 1;
        for (int i = decimals; i < 3; ++i) div *= 10;
        mag = (mag + div / 2) / div;
    } else {
        for (int i = 3; i < decimals; ++i) mag *= 10;
    }
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::string text = std::to_string(mag / scale);
    if (decimals > 0) {
        std::string frac = std::to_string(mag % scale);
        text += '.' + std::string(static_cast<size_t>(decimals) - frac.size(), '0') + frac;
    }
    return (neg && mag != 0 ? "-" : "") + text;
}

// n / 10^places as text.
std::string decimalText(std::int64_t n, int places)
{
    const bool neg = n < 0;
    std::string digits = std::to_string(neg ? -n : n);
    if (digits.size() <= static_cast<size_t>(places)) digits.insert(0, static_cast<size_t>(places) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(places), ".");
    return (neg ? "-" : "") + digits;
}

QString plainPicture(int decimals)
{
    return decimals == 0 ? s("0") : s("0.") + QString(decimals, QLatin1Char('0'));
}

std::string show(double v)
{
    std::ostringstream o;
    o.precision(17);
    o << v;
    return o.str();
}

class MoneyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Session::closeAll();
        db::TableDef def;
        def.name = s("amounts");
        def.fields << db::field(s("record"), s("AutoInc")) << db::field(s("grp"), s("Integer"))
                   << db::field(s("raw"), s("Float")) << db::field(s("amt2"), s("BCD(2)"))
                   << db::field(s("amt4"), s("BCD(4)")) << db::field(s("sql2"), s("BCD(2)"))
                   << db::field(s("sql4"), s("BCD(4)"));
        def.indexes << db::primaryIndex(s("RecordID"));
        db::createTable(database, def);
    }
    void TearDown() override { db::Session::closeAll(); }

    void problem(const std::string& what)
    {
        if (problems.size() < 25) problems.push_back(what);
        ++problemCount;
    }

    TempFolder tmp;
    db::Database database{QString(), tmp.path()};
    std::vector<std::string> problems;
    int problemCount = 0;
};

TEST_F(MoneyTest, EveryWayOfRoundingStoringPrintingAndSummingAgrees)
{
    const std::vector<Amount> cases = amounts();

    // Stored by a row write (the field rules in code) and, for the sql*
    // fields, by an SQL update (the rules of the table's triggers).
    {
        db::Transaction t(database);
        for (const Amount& a : cases) {
            db::insertRow(database, s("amounts"),
                          db::FieldValues{{s("grp"), a.quantity}, {s("raw"), a.value}, {s("amt2"), a.value}, {s("amt4"), a.value}});
        }
        db::runSql(database, s("update amounts set sql2 = raw, sql4 = raw"));
        t.commit();
    }

    // Read back as the grids read it: a query result whose fields carry
    // display pictures.
    db::Query grid(tmp.path(), s("select raw, amt2, amt4, sql2, sql4 from amounts order by record"));
    grid.open();
    const db::Result sums = db::runSql(database, s("select sum(raw), total(raw) from amounts group by record order by record"));
    ASSERT_EQ(sums.rows.size(), static_cast<qsizetype>(cases.size()));

    const QString money = db::amountPicture(2);
    const QString money4 = db::amountPicture(4);
    std::map<int, std::int64_t> groupCents;  // sum of the rounded amounts, per quantity
    std::map<int, std::int64_t> groupUnits;  // the same at four decimals

    grid.first();
    for (size_t i = 0; i < cases.size(); ++i, grid.next()) {
        const Amount& a = cases[i];
        const double v = a.value;
        const std::string id = "amount " + show(v) + (a.quantity > 0 ? " (quantity " + std::to_string(a.quantity) + ")" : "");
        ASSERT_FALSE(grid.eof());
        ASSERT_EQ(grid.fieldByName(s("raw")).asFloat(), v) << id;

        // In code: the helper, the pictures and the fixed texts at every
        // number of decimals, for the value and for its rounded figure.
        for (int d = 0; d <= 5; ++d) {
            const double r = RoundDecimals(d, v);
            const QString text = FormatFloat(plainPicture(d), v);
            const std::string at = id + " at " + std::to_string(d) + " decimals: ";
            if (FormatFloat(plainPicture(d), r) != text) {
                problem(at + "RoundDecimals gives " + show(r) + ", FormatFloat prints " + text.toStdString());
            }
            if (FloatToStrF(v, FloatFormat::Fixed, 18, d) != text) {
                problem(at + "FloatToStrF prints " + FloatToStrF(v, FloatFormat::Fixed, 18, d).toStdString() + ", FormatFloat " +
                        text.toStdString());
            }
            if (a.exact && text.toStdString() != roundedText(a.thousandths, d)) {
                problem(at + "the exact product rounds to " + roundedText(a.thousandths, d) + ", FormatFloat prints " +
                        text.toStdString());
            }
            if (a.decimals == d && r != a.expected) {
                problem(at + "RoundDecimals gives " + show(r) + ", not " + show(a.expected));
            }
        }
        const double r2 = RoundDecimals(2, v);
        const double r4 = RoundDecimals(4, v);
        if (RoundCurrencyCents(v) != r2) problem(id + ": RoundCurrencyCents gives " + show(RoundCurrencyCents(v)));
        if (db::roundAmount(v, 2) != r2) problem(id + ": the module rounds to " + show(db::roundAmount(v, 2)));

        // Stored and read back: each BCD field holds the helper's figure.
        const struct {
            const char* field;
            double expected;
        } stored[] = {{"amt2", r2}, {"sql2", r2}, {"amt4", r4}, {"sql4", r4}};
        for (const auto& f : stored) {
            const double got = grid.fieldByName(s(f.field)).asFloat();
            if (got != f.expected) {
                problem(id + ": " + f.field + " stores " + show(got) + ", RoundDecimals gives " + show(f.expected));
            }
        }

        // In the grid: the raw value and the stored figures print as
        // FormatFloat prints the value, in each picture of amounts.
        const QString pictures[] = {money, db::blankZeroPicture(), db::parenthesesPicture()};
        for (const QString& picture : pictures) {
            const QString text = FormatFloat(picture, v);
            for (const char* field : {"raw", "amt2", "sql2", "amt4", "sql4"}) {
                db::Field& f = grid.fieldByName(s(field));
                f.setDisplayFormat(picture);
                if (f.displayText() != text) {
                    problem(id + ": " + field + " shows \"" + f.displayText().toStdString() + "\" in \"" +
                            picture.toStdString() + "\", FormatFloat prints \"" + text.toStdString() + "\"");
                }
            }
        }
        db::Field& raw4 = grid.fieldByName(s("raw"));
        raw4.setDisplayFormat(money4);
        if (raw4.displayText() != FormatFloat(money4, v)) {
            problem(id + ": raw shows \"" + raw4.displayText().toStdString() + "\" with four decimals");
        }

        // Summed alone: sum() and total() of the value round and print as
        // the value does.
        for (int col = 0; col < 2; ++col) {
            const double sum = sums.rows[static_cast<qsizetype>(i)][col].toDouble();
            if (RoundDecimals(2, sum) != r2 || RoundDecimals(4, sum) != r4 || FormatFloat(money, sum) != FormatFloat(money, v)) {
                problem(id + ": " + (col ? "total" : "sum") + "() gives " + show(sum));
            }
        }
        groupCents[a.quantity] += std::llround(r2 * 100);
        groupUnits[a.quantity] += std::llround(r4 * 10000);
    }
    EXPECT_TRUE(grid.eof());

    // Summed per quantity: the engine's sum of the stored figures is the
    // exact sum of the helper's figures, and prints as that decimal.
    const db::Result groups = db::runSql(database, s("select grp, sum(amt2), sum(sql2), sum(amt4), sum(sql4) from amounts group by grp"));
    for (const db::Row& row : groups.rows) {
        const int q = row[0].toInt();
        const std::int64_t cents = groupCents[q];
        const std::int64_t units = groupUnits[q];
        const std::string id = "group " + std::to_string(q);
        for (int col : {1, 2}) {
            const double sum = row[col].toDouble();
            if (sum != RoundDecimals(2, sum) || FormatFloat(s("0.00"), sum).toStdString() != decimalText(cents, 2)) {
                problem(id + ": sum of two-decimal amounts " + show(sum) + ", the figures add to " + std::to_string(cents) + " sen");
            }
        }
        for (int col : {3, 4}) {
            const double sum = row[col].toDouble();
            if (sum != RoundDecimals(4, sum) || FormatFloat(s("0.0000"), sum).toStdString() != decimalText(units, 4)) {
                problem(id + ": sum of four-decimal amounts " + show(sum) + ", the figures add to " + std::to_string(units) +
                        " ten-thousandths");
            }
        }
    }
    EXPECT_EQ(groups.rows.size(), static_cast<qsizetype>(groupCents.size()));

    std::string report;
    for (const std::string& p : problems) report += p + "\n";
    EXPECT_EQ(problemCount, 0) << report;
}

// The pictures of the company's decimals, and a zero shown blank.
TEST(MoneyPictures, CompanyDecimalsAndBlankZero)
{
    const struct {
        int decimals;
        const char* display;
        const char* edit;
    } cases[] = {
        {0, "#,0;-#,0", "#0;-#0"},
        {1, "#,0.0;-#,0.0", "#0.0;-#0.0"},
        {2, "#,0.00;-#,0.00", "#0.00;-#0.00"},
        {3, "#,0.000;-#,0.000", "#0.000;-#0.000"},
        {4, "#,0.0000;-#,0.0000", "#0.0000;-#0.0000"},
        {7, "#,0.0000;-#,0.0000", "#0.0000;-#0.0000"},
        {-1, "#,0.0000;-#,0.0000", "#0.0000;-#0.0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::amountPicture(c.decimals), s(c.display)) << c.decimals;
        EXPECT_EQ(db::amountEditPicture(c.decimals), s(c.edit)) << c.decimals;
    }
    EXPECT_EQ(FormatFloat(db::amountPicture(3), -1234.5675), s("-1,234.568"));
    EXPECT_EQ(FormatFloat(db::amountEditPicture(0), 1234.5), s("1235"));
    EXPECT_EQ(FormatFloat(db::blankZeroPicture(), 0), s(" "));
    EXPECT_EQ(FormatFloat(db::blankZeroPicture(), -0.004), s(" "));
    EXPECT_EQ(FormatFloat(db::blankZeroPicture(), -0.005), s("-0.01"));
    EXPECT_EQ(FormatFloat(db::parenthesesPicture(), -0.015), s("(0.02)"));
}

}  // namespace
