// Expense claim entry: the line checks against the employee's limits, the
// claim's checks and its save with the lines of the working copy.

#include "assets/expenseclaims.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the claim entry tests. Its helpers build claims and lines in memory only, so each
// test sets just the fields it varies and decides itself when SaveExClaim writes them.
class ExpenseClaimTest : public ClaimsFixture {
protected:
    // Builds an unsaved line. Its record and epvrecno keep their defaults, which is what lets
    // SaveExClaim treat it as a new row. The fixed description keeps the line checks down to code,
    // amount and date.
    ExClaimLine line(const char* glCode, double amt, const QDate& date = QDate(2024, 3, 5))
    {
        ExClaimLine l;
        l.glrecno = gl(glCode);
        l.trandate = date;
        l.desc = QStringLiteral("Taxi");
        l.amt = amt;
        return l;
    }
    // A blank transaction number is the default. It lets SaveExClaim draw the next number, while a
    // given one is stored as typed. Pay code 1000 is the one CheckGenerationGlCode and the payment
    // tests accept as a plain bank code.
    ExClaimData claim(const char* empCode, const QString& tranno = QString())
    {
        ExClaimData c;
        c.empcode = QString::fromUtf8(empCode);
        c.tranno = tranno;
        c.trandate = QDate(2024, 3, 1);
        c.sdesc = QStringLiteral("Travel");
        c.payglcode = QStringLiteral("1000");
        return c;
    }
    // CheckExLineAmount returns this for any positive amount that takes the employee's total on
    // the code past the limit.
    const QString over = QStringLiteral("This amount claimed plus any previous claims exceeds the limit for the expense code");
};

// Previous is the amount the line held before, and it comes off the saved total. For 150.00 with
// previous 100.00: 100.00 saved - 100.00 + 150.00 = 150.00, which equals the limit and passes. For
// 50.01 the total is 150.01 and it fails. E2's 150.00 would push every case over if it were
// counted.
TEST_F(ExpenseClaimTest, LineAmountCountsSavedLinesOfTheEmployeeOnly)
{
    limit("E1", "6100", 150.00);
    limit("E2", "6100", 150.00);
    claimWith("E1", "C1", "6100", {100.00});
    claimWith("E2", "C1", "6100", {150.00});  // another employee's claims do not count
    struct Case {
        double amt, previous;
        bool passes;
    };
    // The amount is rounded to cents before the sum: 50.005 becomes 50.01, giving 150.01 and a
    // failure, while 49.995 becomes 50.00, giving exactly 150.00 and a pass.
    for (const Case& c : {Case{50.00, 0, true}, Case{50.01, 0, false}, Case{150.00, 100.00, true},
                          Case{150.01, 100.00, false}, Case{0, 0, false},
                          // 150.005 is 150.01 in cents, as the amount is stored
                          Case{50.005, 0, false}, Case{49.995, 0, true}}) {
        const QString why = CheckExLineAmount(emp("E1"), gl("6100"), c.amt, c.previous);
        EXPECT_EQ(why.isEmpty(), c.passes) << c.amt << " " << why.toStdString();
        // Zero fails with its own message, checked below, so only positive failures are compared
        // with the limit message.
        if (!c.passes && c.amt > 0) {
            EXPECT_EQ(why, over);
        }
    }
    EXPECT_EQ(CheckExLineAmount(emp("E1"), gl("6100"), 0, 0), QStringLiteral("Amount must be more than 0.00"));
    // No limit row: the limit is 0.
    EXPECT_EQ(CheckExLineAmount(emp("E1"), gl("6200"), 0.01, 0), over);
}

// Each 80.00 line passes alone against 150.00 because only saved lines count. The save still goes
// through with both lines, so the header holds 160.00, over the limit.
TEST_F(ExpenseClaimTest, UnsavedLinesOfTheClaimDoNotCountAgainstTheLimit)
{
    limit("E1", "6100", 150.00);
    ExClaimData c = claim("E1");
    for (int i = 0; i < 2; ++i) {
        // Previous is 0 because the line is new to the claim.
        EXPECT_EQ(CheckExLineAmount(emp("E1"), gl("6100"), 80.00, 0), QString());
        c.lines.append(line("6100", 80.00));
    }
    SaveExClaim(c, QStringLiteral("Adding Expense Claims"));
    // The header amount is the sum of the lines saved with it.
    EXPECT_EQ(scalar("select amt from exclaim").toDouble(), 160.00);
}

TEST_F(ExpenseClaimTest, LineCodeAndDateChecks)
{
    // The limit covers February 2024 only. The dates below probe its two ends and the day after.
    limit("E1", "6100", 100.00, QDate(2024, 2, 1), QDate(2024, 2, 29));
    const int e1 = emp("E1");
    // The code checks refuse in this order: blank, unknown GL code, control code, then a code the
    // employee has no limit row for.
    EXPECT_EQ(CheckExLineCode(e1, ""), QStringLiteral("Field cannot be blank"));
    EXPECT_EQ(CheckExLineCode(e1, "9999"), QStringLiteral("Code is not valid"));
    for (const char* control : {"3000", "1500", "4000"})
        EXPECT_EQ(CheckExLineCode(e1, control),
                  QStringLiteral("Expense code cannot be an asset, debtors' or creditors' control code"));
    EXPECT_EQ(CheckExLineCode(e1, "6200"), QStringLiteral("Code is not defined in the expense limits table"));
    EXPECT_EQ(CheckExLineCode(e1, "6100"), QString());

    const QString outside = QStringLiteral("Date is not within the expense limit's date range");
    // Both ends of the range are inclusive.
    EXPECT_EQ(CheckExLineDate(e1, gl("6100"), QDate(2024, 2, 1)), QString());
    EXPECT_EQ(CheckExLineDate(e1, gl("6100"), QDate(2024, 2, 29)), QString());
    EXPECT_EQ(CheckExLineDate(e1, gl("6100"), QDate(2024, 3, 1)), outside);
    // A code without a limit row for the employee has no range, so any date is outside.
    EXPECT_EQ(CheckExLineDate(e1, gl("6200"), QDate(2024, 2, 10)), outside);
    EXPECT_EQ(CheckExLineDate(e1, gl("6100"), QDate()), QStringLiteral("Date cannot be blank"));
    // 2025 is outside the limit's range too, yet the preference message comes back, so the
    // preference range is checked first.
    EXPECT_TRUE(CheckExLineDate(e1, gl("6100"), QDate(2025, 2, 1)).startsWith("Date is not within the preference's"));
    // Zero tax passes, and only negative amounts are refused.
    EXPECT_EQ(CheckExLineTaxAmount(-0.01), QStringLiteral("Amount must be more than or equal 0.00"));
    EXPECT_EQ(CheckExLineTaxCode(""), QString());
    EXPECT_EQ(CheckExLineTaxCode("NOPE"), QStringLiteral("Code is not valid"));
}

TEST_F(ExpenseClaimTest, HeaderChecks)
{
    claimWith("E1", "C1", "6100", {10.00});
    // The saved claim's record lets the pair check leave the claim's own row out.
    const int c1 = scalar("select record from exclaim").toInt();
    const QString dup = QStringLiteral("Duplicate employee and transaction number combination found");
    // Record 0 stands for a new claim, so an existing pair is a duplicate. Passing the claim's own
    // record lets it save again under its own pair.
    EXPECT_EQ(CheckExClaimPair("E1", "C1", 0), dup);
    EXPECT_EQ(CheckExClaimPair("E1", "C1", c1), QString());
    // The same number is free for another employee.
    EXPECT_EQ(CheckExClaimPair("E2", "C1", 0), QString());
    // A blank number passes only when the second argument is true.
    EXPECT_EQ(CheckExClaimNumber("", true), QString());
    EXPECT_EQ(CheckExClaimNumber("", false), QStringLiteral("Field cannot be blank"));
    EXPECT_EQ(CheckExClaimEmployee("E9"), QStringLiteral("Code is not valid"));
    // 1500 passes as a pay code although CheckExLineCode refuses it as an expense code.
    EXPECT_EQ(CheckExClaimPayCode("3000"), QStringLiteral("Debtors'/creditors' control codes cannot be used here"));
    EXPECT_EQ(CheckExClaimPayCode("1500"), QString());
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    // The lock date itself is refused, and the day after it passes.
    EXPECT_EQ(CheckExClaimDate(QDate(2024, 3, 31)),
              QStringLiteral("Date must be after the last GST ending tax period of 31/03/2024"));
    EXPECT_EQ(CheckExClaimDate(QDate(2024, 4, 1)), QString());
}

// The refusal comes before any write, so neither a header row nor an ADD log row is left.
TEST_F(ExpenseClaimTest, ClaimWithoutLinesIsRefusedAndWritesNothing)
{
    ExClaimData c = claim("E1", "C9");
    try {
        SaveExClaim(c, QStringLiteral("Adding Expense Claims"));
        // Reached only if the save did not throw.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Expense claim cannot be saved without details");
    }
    EXPECT_EQ(count("exclaim"), 0);
    EXPECT_EQ(logRows("ADD"), 0);
}

// E1 holds EX0001 and E2 holds EX0002. The drawn number skips only numbers the same employee
// already holds.
TEST_F(ExpenseClaimTest, BlankNumberDrawsTheNextNumberTheEmployeeDoesNotHold)
{
    limit("E1", "6100", 1000.00);
    limit("E2", "6100", 1000.00);
    claimWith("E1", "EX0001", "6100", {1.00});
    claimWith("E2", "EX0002", "6100", {1.00});
    ExClaimData c = claim("E1");
    c.lines = {line("6100", 10.00)};
    // True here, where the number was drawn, and false below, where it was typed.
    EXPECT_TRUE(SaveExClaim(c, QStringLiteral("Adding Expense Claims")));
    EXPECT_EQ(c.tranno, QStringLiteral("EX0002"));  // held by another employee only
    ExClaimData d = claim("E1");
    d.lines = {line("6100", 10.00)};
    SaveExClaim(d, QStringLiteral("Adding Expense Claims"));
    EXPECT_EQ(d.tranno, QStringLiteral("EX0003"));
    ExClaimData typed = claim("E1", "MINE");
    typed.lines = {line("6100", 10.00)};
    EXPECT_FALSE(SaveExClaim(typed, QStringLiteral("Adding Expense Claims")));
    EXPECT_EQ(scalar("select count(*) from exclaim where tranno='MINE'").toInt(), 1);
    ExClaimData twice = claim("E1", "MINE");
    twice.lines = {line("6100", 10.00)};
    // E1 already holds MINE, so the second save throws as a duplicate.
    EXPECT_THROW(SaveExClaim(twice, QStringLiteral("Adding Expense Claims")), std::runtime_error);
    // The ADD log remarks are the employee code and the claim number, the drawn one here.
    EXPECT_EQ(scalar("select count(*) from userlog where action='ADD' and remarks='E1, EX0003'").toInt(), 1);
}

TEST_F(ExpenseClaimTest, SavingAgainKeepsTheRecordsOfLinesThatStay)
{
    limit("E1", "6100", 1000.00);
    ExClaimData c = claim("E1", "C1");
    // 10.004 is stored as 10.00, which is why the header total is exactly 60.00.
    c.lines = {line("6100", 10.004), line("6100", 20.00), line("6100", 30.00)};
    SaveExClaim(c, QStringLiteral("Adding Expense Claims"));
    const int first = c.lines[0].record, third = c.lines[2].record;
    ASSERT_GT(first, 0);
    EXPECT_EQ(scalar("select amt from exclaim where record=:r", {{"r", c.record}}).toDouble(), 60.00);
    sql("update exclaim2 set epvrecno=7 where record=:r", {{"r", first}});

    c.lines[0].epvrecno = 7;
    c.lines[0].amt = 15.00;
    // Dropping the second line from the working copy deletes its row on save. The first and third
    // rows keep their record numbers, and the appended line gets a new row.
    c.lines.removeAt(1);
    c.lines.append(line("6100", 5.555));
    SaveExClaim(c, QStringLiteral("Changing Expense Claims"));
    const db::Result rows = sql("select record, amt, epvrecno from exclaim2 order by record");
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(rows.value(0, "record").toInt(), first);
    EXPECT_EQ(rows.value(0, "amt").toDouble(), 15.00);
    EXPECT_EQ(rows.value(0, "epvrecno").toInt(), 7);
    EXPECT_EQ(rows.value(1, "record").toInt(), third);
    EXPECT_EQ(rows.value(2, "amt").toDouble(), 5.56);
    // 15.00 + 30.00 + 5.56 (5.555 rounded) = 50.56.
    EXPECT_EQ(scalar("select amt from exclaim where record=:r", {{"r", c.record}}).toDouble(), 50.56);
    EXPECT_EQ(logRows("CHANGE"), 1);
}

TEST_F(ExpenseClaimTest, FailedLineWriteLeavesTheClaimAsItWas)
{
    limit("E1", "6100", 1000.00);
    ExClaimData c = claim("E1", "C1");
    c.lines = {line("6100", 10.00)};
    SaveExClaim(c, QStringLiteral("Adding Expense Claims"));
    // The trigger lets the claim reach two line rows and aborts any insert that would make a
    // third. Saving three lines therefore fails partway through.
    native("CREATE TRIGGER failline BEFORE INSERT ON exclaim2 WHEN (SELECT count(*) FROM exclaim2 WHERE "
           "exrecno=NEW.exrecno) >= 2 BEGIN SELECT RAISE(ABORT, 'forced'); END");
    c.sdesc = QStringLiteral("Changed");
    c.lines[0].amt = 12.00;
    c.lines.append(line("6100", 20.00));
    c.lines.append(line("6100", 30.00));
    EXPECT_THROW(SaveExClaim(c, QStringLiteral("Changing Expense Claims")), std::exception);
    // The header, its total, its single line and the log all show the state from before the failed
    // save, so the whole save rolled back.
    EXPECT_EQ(scalar("select sdesc from exclaim").toString(), QStringLiteral("Travel"));
    EXPECT_EQ(scalar("select amt from exclaim").toDouble(), 10.00);
    EXPECT_EQ(count("exclaim2"), 1);
    EXPECT_EQ(scalar("select amt from exclaim2").toDouble(), 10.00);
    EXPECT_EQ(logRows("CHANGE"), 0);
    EXPECT_EQ(ExClaimSaveFailedText(), QStringLiteral("This record could not be saved at this time. Please try again later."));
}

// The employee and claim codes hold a quote and the LIKE wildcards _ and %. Every lookup must
// match them as plain text.
TEST_F(ExpenseClaimTest, QuotesAndWildcardsAreStoredAndFoundLiterally)
{
    limit("O'B_1%", "6100", 100.00);
    EXPECT_EQ(CheckExLineCode(emp("O'B_1%"), "6100"), QString());
    ExClaimData c = claim("O'B_1%", "A'1_%");
    c.lines = {line("6100", 100.00)};
    SaveExClaim(c, QStringLiteral("Adding Expense Claims"));
    EXPECT_EQ(scalar("select tranno from exclaim").toString(), QStringLiteral("A'1_%"));
    EXPECT_EQ(CheckExClaimPair("O'B_1%", "A'1_%", 0),
              QStringLiteral("Duplicate employee and transaction number combination found"));
    // A pattern match would find "A'1_%" here, so a pass shows the comparison is exact.
    EXPECT_EQ(CheckExClaimPair("O'B_1%", "A'1__", 0), QString());
    // 100.00 is saved against the 100.00 limit, so any further cent is over.
    EXPECT_EQ(CheckExLineAmount(emp("O'B_1%"), gl("6100"), 0.01, 0), over);
}

}  // namespace
