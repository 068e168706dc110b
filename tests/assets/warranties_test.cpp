// Warranties with their limits and warranty claims: default end dates, the
// limit checks at save, the save in one transaction, the claim checks, bill
// by time, unit-cost proposals and claim numbers.

#include "assets/warranties.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

namespace {

// Checks the warranty helpers on fixed values first: end dates, minutes between times, the
// quantity check and the claim cost rounding. It then saves warranties and claims on the claims
// fixture, with debtor D'1_% and stock W1 at 80.00 and W2 at 12.50. warranty() builds a cover for
// that debtor for 2024, limitOf builds a limit of two units, and refusal runs SaveWarranty and
// returns the runtime_error text, or an empty string when the save goes through. The database
// tests check that refused limits write nothing, that a failed limit write rolls back, and how
// claims are checked and numbered against a saved warranty.
TEST(WarrantyDates, DefaultEndDateIsAYearLessADayWithTheDayClamped)
{
    struct Case {
        QDate made, ends;
    };
    // A year on from 29/02/2024 clamps to 28/02/2025, and one day less gives 27/02/2025.
    for (const Case& c : {Case{QDate(2024, 1, 31), QDate(2025, 1, 30)}, Case{QDate(2024, 2, 29), QDate(2025, 2, 27)},
                          Case{QDate(2024, 1, 1), QDate(2024, 12, 31)}})
        EXPECT_EQ(DefaultWarrantyEndDate(c.made), c.ends) << c.made.toString().toStdString();
    // 09:00 to 10:30 gives 90 minutes, and equal times give 0.
    EXPECT_EQ(MinutesBetween(QDateTime(QDate(2024, 5, 1), QTime(9, 0)), QDateTime(QDate(2024, 5, 1), QTime(10, 30))), 90.00);
    EXPECT_EQ(MinutesBetween(QDateTime(QDate(2024, 5, 1), QTime(9, 0)), QDateTime(QDate(2024, 5, 1), QTime(9, 0))), 0.0);
    EXPECT_EQ(CheckClaimQty(0), QStringLiteral("Value must be more than 0.00"));
    // 3 × 33.335 = 100.005, which comes back rounded to cents as 100.01.
    EXPECT_EQ(ClaimTotalCost(3, 33.335), 100.01);
}

class WarrantyTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        // The doubled quote is SQL escaping for the code D'1_%.
        sql("insert into ardata (arpcode, arpname) values ('D''1_%', 'Debtor one')");
        sql("insert into stokdat (code, name, baseprice) values ('W1', 'Pump', 80.00), ('W2', 'Seal', 12.50)");
    }
    WarrantyData warranty(const char* wno = "WN1")
    {
        WarrantyData w;
        w.wno = QString::fromUtf8(wno);
        w.arpcode = QStringLiteral("D'1_%");
        w.stkcode = QStringLiteral("W1");
        w.pdate = QDate(2024, 1, 1);
        w.enddate = QDate(2024, 12, 31);
        return w;
    }
    WarrantyLimit limitOf(const char* code, const QDate& end, double unitcost = 50.00)
    {
        WarrantyLimit l;
        l.stkcode = QString::fromUtf8(code);
        l.maxqty = 2;
        l.unitcost = unitcost;
        l.enddate = end;
        return l;
    }
    QString refusal(WarrantyData& w)
    {
        try {
            SaveWarranty(w);
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
};

TEST_F(WarrantyTest, LimitsAreCheckedBeforeAnythingIsWritten)
{
    WarrantyData w = warranty();
    // The same stock code twice is refused whatever its dates are.
    w.limits = {limitOf("W1", QDate(2024, 12, 31)), limitOf("W1", QDate(2024, 6, 30))};
    EXPECT_EQ(refusal(w), QStringLiteral("One or more duplicate stock code errors encountered in warranty limits"));
    // W2's 01/01/2025 is past the cover's end of 31/12/2024. Only that limit gets its error flag
    // set, and nothing is written to either table.
    w.limits = {limitOf("W1", QDate(2024, 12, 31)), limitOf("W2", QDate(2025, 1, 1))};
    EXPECT_EQ(refusal(w), QStringLiteral("One or more out-of-range date errors encountered in warranty limits"));
    EXPECT_FALSE(w.limits[0].error);
    EXPECT_TRUE(w.limits[1].error);
    EXPECT_EQ(count("warranty") + count("wperiod"), 0);

    w.limits[1].enddate = QDate(2024, 12, 31);
    // Three limits are passed in, but only two wperiod rows are stored for the saved warranty.
    w.limits.append(limitOf("NOSUCH", QDate(2024, 5, 1)));
    EXPECT_EQ(refusal(w), QString());
    EXPECT_EQ(scalar("select count(*) from wperiod where wrecno=:w", {{"w", w.record}}).toInt(), 2);
    // The debtor code with its quote, underscore and percent sign resolves to the right ardata
    // record.
    EXPECT_EQ(scalar("select arprecno from warranty").toInt(), rec("ardata", "arpcode", QStringLiteral("D'1_%")));

    // Saved again without limits: none stay.
    w.limits.clear();
    // Saving again with no limits removes the stored ones.
    EXPECT_EQ(refusal(w), QString());
    EXPECT_EQ(count("wperiod"), 0);

    WarrantyData other = warranty("WN1");
    // A new record with an existing number is refused, while the warranty's own record passes the
    // number check.
    EXPECT_EQ(refusal(other), QStringLiteral("Duplicate warranty reference found"));
    EXPECT_EQ(CheckWarrantyNumber("WN1", w.record), QString());
    // Only D'1_% exists as a debtor here, so D1 is not found.
    EXPECT_EQ(CheckWarrantyDebtor("D1"), QStringLiteral("Code not found"));
    EXPECT_EQ(CheckWarrantyDates(QDate(2024, 2, 1), QDate(2024, 1, 1), true),
              QStringLiteral("End date must be later than or equal to the purchase date"));
    EXPECT_EQ(CheckWarrantyLimitDate(QDate(2025, 1, 1), QDate(2024, 1, 1), QDate(2024, 12, 31)),
              QStringLiteral("Ending warranty limit date must be between the purchase date and ending warranty date, both inclusive"));
}

TEST_F(WarrantyTest, FailedLimitWriteLeavesWarrantyAndLimitsAsTheyWere)
{
    WarrantyData w = warranty();
    w.limits = {limitOf("W1", QDate(2024, 12, 31))};
    SaveWarranty(w);
    // The trigger aborts every insert into wperiod.
    native("CREATE TRIGGER faillimit BEFORE INSERT ON wperiod BEGIN SELECT RAISE(ABORT, 'forced'); END");
    w.dealer = QStringLiteral("Shop");
    w.limits = {limitOf("W2", QDate(2024, 10, 31))};
    EXPECT_THROW(SaveWarranty(w), std::exception);
    // The dealer stays at the value stored by the first save, and the old W1 limit is still
    // present, so the whole save was undone.
    EXPECT_EQ(scalar("select dealer from warranty").toString(), QStringLiteral("Self"));
    EXPECT_EQ(scalar("select stkrecno from wperiod").toInt(), rec("stokdat", "code", QStringLiteral("W1")));
}

TEST_F(WarrantyTest, ClaimsAgainstTheWarranty)
{
    WarrantyData w = warranty();
    w.limits = {limitOf("W1", QDate(2024, 12, 31))};
    SaveWarranty(w);
    // Claims are accepted up to and including the end date. A day later, the message names that
    // end date.
    EXPECT_EQ(CheckClaimWarranty("WN1", QDate(2024, 12, 31)), QString());
    EXPECT_EQ(CheckClaimWarranty("WN1", QDate(2025, 1, 1)), QStringLiteral("Warranty has already expired on 31/12/2024"));
    EXPECT_EQ(CheckClaimWarranty("NONE", QDate(2024, 1, 1)), QStringLiteral("Code not found"));

    double cost = 0;
    // The cost comes from the W1 limit's unit cost. W2 has no limit, so the lookup returns false.
    EXPECT_TRUE(WarrantyLimitCost("WN1", "W1", cost));
    EXPECT_EQ(cost, 50.00);
    EXPECT_FALSE(WarrantyLimitCost("WN1", "W2", cost));
    EXPECT_EQ(StockBasePrice("W2"), 12.50);

    sql("update prefer set wcprefix='WC', wclpad=3, nextwcno=1");
    // With WC001 already taken, the save numbered from nextwcno 1 moves on to WC002.
    sql("insert into wclaims (tranno) values ('WC001')");
    WarrantyClaimData c;
    c.wno = QStringLiteral("WN1");
    c.stkcode = QStringLiteral("W1");
    c.trandate = QDate(2024, 5, 1);
    c.desc = QStringLiteral("Repair");
    c.qty = 2;
    c.unitcost = 33.335;
    EXPECT_TRUE(SaveWarrantyClaim(c));
    EXPECT_EQ(c.tranno, QStringLiteral("WC002"));
    // 2 × 33.335 = 66.67 once rounded to cents.
    EXPECT_EQ(scalar("select totalcost from wclaims where tranno='WC002'").toDouble(), 66.67);
    EXPECT_EQ(CheckClaimNumber("WC002", 0, true), QStringLiteral("Duplicate warranty claim number found"));
    EXPECT_EQ(CheckClaimNumber("", c.record, false), QStringLiteral("Field cannot be blank"));

    // Locking the warranty refuses new claims against it.
    sql("update warranty set locked=True");
    EXPECT_EQ(CheckClaimWarranty("WN1", QDate(2024, 6, 1)), QStringLiteral("Warranty has already been locked"));
    // The copy has its record and number cleared so it saves as a new claim; it is refused, and
    // the table keeps WC001 and WC002.
    WarrantyClaimData refused = c;
    refused.record = 0;
    refused.tranno.clear();
    EXPECT_THROW(SaveWarrantyClaim(refused), std::runtime_error);
    EXPECT_EQ(count("wclaims"), 2);
}

}  // namespace
