// Expense limits: field checks, the used amount, the save, the delete of a
// limit in use and the global change of dates and amounts.

#include "assets/expenselimits.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the expense limit tests. Its helper builds an unsaved limit, which SaveExLimit fills
// with its record number.
class ExpenseLimitTest : public ClaimsFixture {
protected:
    // The amount defaults to 100.00, which passes the amount check. Each case then breaks one
    // field.
    ExLimitData data(const char* empCode, const char* glCode, const QDate& from, const QDate& to, double amt = 100.00)
    {
        ExLimitData d;
        d.empcode = QString::fromUtf8(empCode);
        d.glcode = QString::fromUtf8(glCode);
        d.startdate = from;
        d.enddate = to;
        d.amt = amt;
        return d;
    }
};

TEST_F(ExpenseLimitTest, SaveChecksEveryFieldAndLogs)
{
    // A range of one day, with the start equal to the end, is accepted.
    ExLimitData one = data("E1", "6100", QDate(2024, 5, 1), QDate(2024, 5, 1));  // start equal to end
    SaveExLimit(one, QStringLiteral("Adding Expense Limits"));
    EXPECT_GT(one.record, 0);
    // The ADD log remarks are the employee code and the GL code.
    EXPECT_EQ(scalar("select count(*) from userlog where action='ADD' and remarks='E1, 6100'").toInt(), 1);

    struct Case {
        ExLimitData d;
        const char* why;
    };
    // Each case breaks one field. SaveExLimit throws the message of the first check that fails and
    // writes nothing. The E1/6100 case is a duplicate of the limit saved above.
    const Case cases[] = {
        {data("", "6100", QDate(2024, 1, 1), QDate(2024, 2, 1)), "Field cannot be blank"},
        {data("E9", "6100", QDate(2024, 1, 1), QDate(2024, 2, 1)), "Code is not valid"},
        {data("E2", "3000", QDate(2024, 1, 1), QDate(2024, 2, 1)),
         "Expense code cannot be an asset, debtors' or creditors' control code"},
        {data("E1", "6100", QDate(2024, 1, 1), QDate(2024, 2, 1)), "Duplicate employee and expense code combination found"},
        {data("E2", "6100", QDate(), QDate(2024, 2, 1)), "Date cannot be blank"},
        {data("E2", "6100", QDate(2024, 1, 1), QDate(2025, 1, 1)),
         "Date is not within the preference's allowed date range of 01/01/2024 to 31/12/2024"},
        {data("E2", "6100", QDate(2024, 3, 1), QDate(2024, 2, 1)), "Ending date must be later than or equal to the starting date"},
        {data("E2", "6100", QDate(2024, 1, 1), QDate(2024, 2, 1), 0), "Amount must be more than 0.00"},
    };
    for (const Case& c : cases) {
        // A copy, because SaveExLimit writes back into the data it is given.
        ExLimitData d = c.d;
        try {
            SaveExLimit(d, QStringLiteral("Adding Expense Limits"));
            ADD_FAILURE() << c.why;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.why);
        }
    }
    // Only the limit saved first exists, so none of the refused saves wrote a row.
    EXPECT_EQ(count("exlimit"), 1);
    // Changing keeps its own pair.
    one.amt = 250.00;
    // The record set by the first save turns this into a change of the same row.
    SaveExLimit(one, QStringLiteral("Changing Expense Limits"));
    EXPECT_EQ(scalar("select amt from exlimit").toDouble(), 250.00);
    // With the third argument false the starting-date wording comes back. The save's own check
    // uses the ending-date wording shown in the cases.
    EXPECT_EQ(CheckExLimitOrder(QDate(2024, 3, 1), QDate(2024, 2, 1), false),
              QStringLiteral("Starting date must be earlier than or equal to the ending date"));
}

TEST_F(ExpenseLimitTest, UsedAmountCountsEveryLineOfTheEmployeeOnTheCodeInTheRange)
{
    // Lines dated 1 and 31 March fall on both ends of the range. The posted and locked claim still
    // counts, so the used amount is 10.00 + 20.00 + 5.00 = 35.00.
    claimWith("E1", "C1", "6100", {10.00, 20.00}, QDate(2024, 3, 1));
    const int posted = claimWith("E1", "C2", "6100", {5.00}, QDate(2024, 3, 31));
    sql("update exclaim set posted=True, locked=True where record=:r", {{"r", posted}});
    claimWith("E1", "C3", "6100", {100.00}, QDate(2024, 4, 1));  // outside the range
    claimWith("E1", "C4", "6200", {100.00}, QDate(2024, 3, 2));  // another code
    claimWith("E2", "C5", "6100", {100.00}, QDate(2024, 3, 2));  // another employee
    EXPECT_DOUBLE_EQ(ExLimitUsedAmount(emp("E1"), gl("6100"), QDate(2024, 3, 1), QDate(2024, 3, 31)), 35.00);
}

TEST_F(ExpenseLimitTest, LimitInUseCannotBeDeleted)
{
    // Two limits on the same code. Only E1's is used by a claim line.
    limit("E1", "6100", 100.00);
    limit("E2", "6100", 100.00);
    claimWith("E1", "C1", "6100", {10.00});
    const int used = scalar("select record from exlimit where emprecno=:e", {{"e", emp("E1")}}).toInt();
    const int free = scalar("select record from exlimit where emprecno=:e", {{"e", emp("E2")}}).toInt();
    EXPECT_TRUE(ExLimitInUse(used));
    EXPECT_FALSE(ExLimitInUse(free));
    // The refused delete throws and keeps the row.
    try {
        DeleteExLimit(used);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "This expense limit cannot be deleted currently because it is being used");
    }
    DeleteExLimit(free);
    EXPECT_EQ(count("exlimit"), 1);
    // The delete logs the employee code and the GL code under its own module name.
    EXPECT_EQ(scalar("select count(*) from userlog where module='Delete Expense Limit' and remarks='E2, 6100'").toInt(), 1);
}

TEST_F(ExpenseLimitTest, GlobalChangeOfDatesAndAmounts)
{
    limit("E1", "6100", 100.00);
    limit("E2", "6100", 100.00);
    limit("E1", "6200", 100.00);
    const QString caption = QStringLiteral("Change Global Starting/Ending Dates And/Or Expense Limits");
    // A blank code selects every limit. DatesOnly leaves the amounts at 100.00.
    const int all = ChangeExLimits("", QDate(2024, 2, 1), QDate(2024, 11, 30), 0, ExLimitChange::DatesOnly, caption).changed;
    EXPECT_EQ(ExLimitsUpdatedText(all), QStringLiteral("3 records updated"));
    EXPECT_EQ(scalar("select count(*) from exlimit where startdate='2024-02-01' and enddate='2024-11-30' and amt=100")
                  .toInt(),
              3);
    // AmountOnly ignores the blank dates and changes only the 6200 limit.
    const int one = ChangeExLimits("6200", QDate(), QDate(), 1234.5, ExLimitChange::AmountOnly, caption).changed;
    EXPECT_EQ(ExLimitsUpdatedText(one), QStringLiteral("1 record updated"));
    EXPECT_EQ(scalar("select amt from exlimit where glrecno=:g", {{"g", gl("6200")}}).toDouble(), 1234.50);
    EXPECT_EQ(scalar("select count(*) from exlimit where amt=100").toInt(), 2);
    // Both changes the dates and the amount of the two 6100 limits.
    ChangeExLimits("6100", QDate(2024, 1, 1), QDate(2024, 1, 31), 7.00, ExLimitChange::Both, caption);
    EXPECT_EQ(scalar("select count(*) from exlimit where amt=7 and enddate='2024-01-31'").toInt(), 2);
    // Each run logs one row. The action names the kind of change, a blank code is written ALL, and
    // the amount takes a thousands separator.
    const QStringList remarks = {
        QStringLiteral("DATELIMIT|Exp. Code: ALL, Dates: 01/02/2024 To 30/11/2024"),
        QStringLiteral("AMTLIMIT|Exp. Code: 6200, Amt.: 1,234.50"),
        QStringLiteral("BOTHLIMITS|Exp. Code: 6100, Dates: 01/01/2024 To 31/01/2024, Amt.: 7.00")};
    const db::Result log = sql("select action, remarks from userlog where module=:m order by record", {{"m", caption}});
    ASSERT_EQ(log.rows.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(log.value(i, "action").toString() + "|" + log.value(i, "remarks").toString(), remarks[i]);
    // 9999 is not a GL code at all, while 1000 exists but has no limit rows.
    EXPECT_EQ(CheckExLimitChangeCode("9999"), QStringLiteral("Expense code is not valid"));
    EXPECT_EQ(CheckExLimitChangeCode("1000"), QStringLiteral("Expense code is not in the expense limits table"));
}

}  // namespace
