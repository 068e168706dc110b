// Payroll mapping: end dates and totals of processing-date ranges, the
// overlap test and the save that replaces a mapping's dates.

#include "assets/payrollmap.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

namespace {

// Exercises the payroll mapping helpers and SavePaymap against the claims fixture's database.
// PaymapEndDate and PaymapTotal are checked on fixed month counts, and PaymapOverlap on pairs of
// twelve-month ranges. The database tests run as ordered steps: a refused save, a good save, a
// duplicate-pair check, then a resave that replaces the stored dates. range builds one
// processing-date entry with a unit amount of 100.00 unless one is given. The fixture adds idcode
// rows, one of them carrying a quote, an underscore and a percent sign, so the saves are run on
// such codes.
PaymapDate range(const QDate& start, int months, double amt = 100.00)
{
    PaymapDate d;
    d.startdate = start;
    d.nomonth = months;
    d.unitamt = amt;
    return d;
}

TEST(PayrollMapDates, EndDateAndTotal)
{
    struct Case {
        QDate start;
        int months;
        QDate end;
    };
    // The end date is the start moved forward by months minus one, with the day clamped to the
    // month's length. For example, 31/01/2024 for 2 months moves one month and clamps to
    // 29/02/2024, and 31/03/2024 for 1 month stays put.
    for (const Case& c : {Case{QDate(2024, 1, 1), 12, QDate(2024, 12, 1)}, Case{QDate(2024, 1, 31), 2, QDate(2024, 2, 29)},
                          Case{QDate(2024, 3, 31), 1, QDate(2024, 3, 31)}, Case{QDate(2023, 12, 31), 3, QDate(2024, 2, 29)}})
        EXPECT_EQ(PaymapEndDate(c.start, c.months), c.end) << c.start.toString().toStdString();
    // The first n-1 months are taken at the second argument and the last at the third: 11 × 100.00
    // + 50.00 = 1150.00. With one month only the 50.00 is left.
    EXPECT_DOUBLE_EQ(PaymapTotal(12, 100.00, 50.00), 1150.00);
    EXPECT_DOUBLE_EQ(PaymapTotal(1, 100.00, 50.00), 50.00);
}

TEST(PayrollMapDates, OverlapReachesTwelveFullMonthsPastTheStart)
{
    // First reaches a full twelve months to 01/01/2025 inclusive, past PaymapEndDate's 01/12/2024.
    const PaymapDate first = range(QDate(2024, 1, 1), 12);
    struct Case {
        QDate second;
        const char* why;
    };
    // The message names the later start, the one falling inside the other range, in dd/MM/yyyy: a
    // second range from 01/01/2023 reaches 01/01/2024 and names that date. An empty string means
    // no overlap, as for 02/01/2025 or a range ending 31/12/2023.
    for (const Case& c : {Case{QDate(2025, 1, 1), "Processing date 01/01/2025 is entered twice or is within other processing date ranges"},
                          Case{QDate(2024, 1, 1), "Processing date 01/01/2024 is entered twice or is within other processing date ranges"},
                          Case{QDate(2024, 6, 1), "Processing date 01/06/2024 is entered twice or is within other processing date ranges"},
                          Case{QDate(2023, 1, 1), "Processing date 01/01/2024 is entered twice or is within other processing date ranges"},
                          Case{QDate(2025, 1, 2), ""}, Case{QDate(2022, 12, 31), ""}})
        EXPECT_EQ(PaymapOverlap({first, range(c.second, 12)}), QString::fromUtf8(c.why)) << c.why;
}

class PayrollMapTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        // The doubled quote is SQL escaping, so the stored code is OT'1_%, matching the idcode
        // used below.
        sql("insert into idcode (code, \"desc\") values ('BASIC', 'Basic pay'), ('OT''1_%', 'Overtime')");
    }
};

TEST_F(PayrollMapTest, SaveReplacesTheProcessingDates)
{
    PaymapData m;
    m.empcode = QStringLiteral("O'B_1%");
    m.idcode = QStringLiteral("OT'1_%");
    // A mapping with no dates is refused before anything else is checked.
    try {
        SavePaymap(m);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Mapping data cannot be saved if there are no processing dates present");
    }
    // These two ranges overlap at 01/01/2025, so the save throws and no paymap header is left
    // behind.
    m.dates = {range(QDate(2024, 1, 1), 12), range(QDate(2025, 1, 1), 12)};
    EXPECT_THROW(SavePaymap(m), std::runtime_error);
    EXPECT_EQ(count("paymap"), 0);
    m.dates[1].startdate = QDate(2025, 1, 2);
    // basedon is stored as the BASIC idcode's record in maprecno2, as checked below.
    m.dates[1].basedon = QStringLiteral("BASIC");
    SavePaymap(m);
    // m.record is filled in by the successful save.
    EXPECT_EQ(scalar("select count(*) from paymap2 where maprecno=:m", {{"m", m.record}}).toInt(), 2);
    // 02/01/2025 for 12 months ends on 02/12/2025, eleven months on.
    EXPECT_EQ(scalar("select enddate from paymap2 where startdate='2025-01-02'").toDate(), QDate(2025, 12, 2));
    EXPECT_EQ(scalar("select maprecno2 from paymap2 where startdate='2025-01-02'").toInt(),
              rec("idcode", "code", QStringLiteral("BASIC")));

    PaymapData twice;
    twice.empcode = m.empcode;
    twice.idcode = m.idcode;
    twice.dates = {range(QDate(2024, 1, 1), 1)};
    // Record 0 stands for a new mapping, so the saved pair counts as a duplicate; passing the
    // pair's own record clears it.
    EXPECT_EQ(CheckPaymapPair(twice.empcode, twice.idcode, 0),
              QStringLiteral("Duplicate employee and payroll code combination found"));
    EXPECT_THROW(SavePaymap(twice), std::runtime_error);
    EXPECT_EQ(CheckPaymapPair(m.empcode, m.idcode, m.record), QString());

    // The resave keeps the single header and replaces both old date rows with this one.
    m.dates = {range(QDate(2024, 6, 1), 3, 40.00)};
    SavePaymap(m);
    EXPECT_EQ(count("paymap"), 1);
    EXPECT_EQ(scalar("select count(*) from paymap2").toInt(), 1);
    EXPECT_EQ(scalar("select unitamt from paymap2").toDouble(), 40.00);
}

TEST_F(PayrollMapTest, FailedDateWriteLeavesTheMappingAsItWas)
{
    PaymapData m;
    m.empcode = QStringLiteral("E1");
    m.idcode = QStringLiteral("BASIC");
    m.dates = {range(QDate(2024, 1, 1), 12)};
    SavePaymap(m);
    // The trigger makes every later insert into paymap2 fail, after the header update has been
    // issued.
    native("CREATE TRIGGER faildate BEFORE INSERT ON paymap2 BEGIN SELECT RAISE(ABORT, 'forced'); END");
    m.idcode = QStringLiteral("OT'1_%");
    m.dates = {range(QDate(2024, 2, 1), 6)};
    EXPECT_THROW(SavePaymap(m), std::exception);
    // The header's idcode is still BASIC and the old date row survives, so the header change and
    // the date rewrite are undone together.
    EXPECT_EQ(scalar("select idrecno from paymap").toInt(), rec("idcode", "code", QStringLiteral("BASIC")));
    EXPECT_EQ(scalar("select startdate from paymap2").toDate(), QDate(2024, 1, 1));
}

}  // namespace
