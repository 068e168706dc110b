// Verification and approval of claim lines: the list a user may act on, the
// literal name filter, the one-line steps and All/None.

#include "assets/expenseverify.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

namespace {

class ExpenseVerifyTest : public ClaimsFixture {
protected:
    // me is the acting user and other stands for a second user who may have verified or approved
    // lines.
    const int me = 5, other = 6;
    const QDate today = QDate(2024, 6, 1);
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        CurrentUserRecNo = me;
    }
    // A verifier or approver of 0 means that step has not been done.
    void mark(int line, int verifier, int approver)
    {
        sql("update exclaim2 set verifiedrecno=:v, approvedrecno=:a where record=:r", {{"v", verifier}, {"a", approver}, {"r", line}});
    }
    // Every claim in these tests has one line, so the lowest record is that line.
    int lineOf(int claim) { return scalar("select min(record) from exclaim2 where exrecno=:c", {{"c", claim}}).toInt(); }
    // The records of the lines ExVerifyList gives the current user, in list order.
    QVector<int> listed()
    {
        QVector<int> records;
        for (const ExVerifyRow& r : ExVerifyList(me)) records.append(r.record);
        return records;
    }
};

TEST_F(ExpenseVerifyTest, ListHoldsTheLinesTheUserMayStillActOn)
{
    const int open = lineOf(claimWith("E1", "C1", "6100", {10.00}));
    const int otherVerified = lineOf(claimWith("E1", "C2", "6100", {10.00}));
    mark(otherVerified, other, 0);
    const int doneByOthers = lineOf(claimWith("E1", "C3", "6100", {10.00}));
    mark(doneByOthers, other, other);
    const int doneByMe = lineOf(claimWith("E1", "C4", "6100", {10.00}));
    mark(doneByMe, other, me);
    const int locked = claimWith("E1", "C5", "6100", {10.00});
    sql("update exclaim set locked=True where record=:r", {{"r", locked}});
    const int posted = claimWith("E1", "C6", "6100", {10.00});
    sql("update exclaim set posted=True where record=:r", {{"r", posted}});
    // Lines verified and approved by others and lines of locked or posted claims are left out; an
    // open line, one verified by another and one approved by me stay.
    EXPECT_EQ(listed(), (QVector<int>{open, otherVerified, doneByMe}));
}

TEST_F(ExpenseVerifyTest, NameFilterComparesLiterally)
{
    // The name holds a quote, an underscore and a percent sign, characters with meaning in SQL and
    // LIKE, to show they match only as plain text.
    claimWith("O'B_1%", "C1", "6100", {10.00});
    claimWith("E1", "C2", "6200", {10.00}, QDate(2024, 5, 1));
    const QVector<ExVerifyRow> rows = ExVerifyList(me);
    ExVerifyFilter f;
    f.byName = true;
    f.name = QStringLiteral("O'B");
    // FilterExVerify returns indexes into rows, not records; "O'B" matches part of the first row's
    // name.
    EXPECT_EQ(FilterExVerify(rows, f), QVector<int>{0});
    f.name = QStringLiteral("O'Brien%");
    // The % is not taken as a wildcard, so "O'Brien%" matches nothing.
    EXPECT_TRUE(FilterExVerify(rows, f).isEmpty());
    f = ExVerifyFilter();
    f.byGlname = true;
    f.glname = QStringLiteral("Mea");
    // "Mea" matches part of the account name on the second row only.
    EXPECT_EQ(FilterExVerify(rows, f), QVector<int>{1});
    f = ExVerifyFilter();
    f.byDate = true;
    f.start = QDate(2024, 6, 1);
    f.end = QDate(2024, 5, 1);  // start after end
    // A reversed range yields nothing; the dates are not swapped.
    EXPECT_TRUE(FilterExVerify(rows, f).isEmpty());
    f = ExVerifyFilter();
    f.byName = true;  // ticked but blank: adds nothing
    f.byStatus = true;
    f.approved = true;
    // With no line approved the status filter leaves nothing, and the blank name neither widens
    // nor narrows it.
    EXPECT_TRUE(FilterExVerify(rows, f).isEmpty());
}

TEST_F(ExpenseVerifyTest, OneLineSteps)
{
    ExVerifyRow r;
    // A default row is unverified, so approving it asks to verify as well and sets withVerify.
    const ExVerifyStep unverified = ExVerifyOneStep(ExVerifyMode::Approve, r, false);
    EXPECT_EQ(unverified.question,
              QStringLiteral("This claim has NOT been verified! Do you wish to confirm verifying and approving it as well?"));
    EXPECT_TRUE(unverified.withVerify);
    r.verifiedrecno = other;
    // With the third argument true no question is asked.
    EXPECT_EQ(ExVerifyOneStep(ExVerifyMode::Approve, r, true).question, QString());
    EXPECT_EQ(ExVerifyOneStep(ExVerifyMode::Approve, r, false).question,
              QStringLiteral("This claim is currently NOT approved! Do you wish to confirm changing its status?"));
    // Verify on a line already verified asks about revoking it.
    EXPECT_EQ(ExVerifyOneStep(ExVerifyMode::Verify, r, false).question,
              QStringLiteral("This claim is currently verified! Do you wish to confirm revoking its status?"));
    r.approvedrecno = other;
    // Once a line is approved, verification gives a refusal instead of a question.
    EXPECT_EQ(ExVerifyOneStep(ExVerifyMode::Verify, r, false).refusal,
              QStringLiteral("Verification status cannot be changed once a claim has been approved"));
}

TEST_F(ExpenseVerifyTest, ApprovingAnUnverifiedLineSetsBothAndRevokingOverwritesTheVerifier)
{
    const int line = lineOf(claimWith("E1", "C1", "6100", {10.00}));
    QVector<ExVerifyRow> rows = ExVerifyList(me);
    // Approving an unverified line with withVerify writes both user ids and the date, and logs one
    // APPROVE ONE entry under the claim number.
    ExVerifyOne(ExVerifyMode::Approve, rows[0], true, me, today, QStringLiteral("Approve Expense Claims"));
    const db::Result a = sql("select * from exclaim2 where record=:r", {{"r", line}});
    EXPECT_EQ(a.value(0, "verifiedrecno").toInt(), me);
    EXPECT_EQ(a.value(0, "approvedrecno").toInt(), me);
    EXPECT_EQ(a.value(0, "approveddate").toDate(), today);
    EXPECT_EQ(scalar("select count(*) from userlog where action='APPROVE ONE' and remarks='C1'").toInt(), 1);

    mark(line, other, me);
    rows = ExVerifyList(me);
    // The line is now approved by me, so the same call revokes the approval, and the verifier is
    // overwritten with me in place of other.
    ExVerifyOne(ExVerifyMode::Approve, rows[0], true, me, today, QStringLiteral("Approve Expense Claims"));
    const db::Result b = sql("select * from exclaim2 where record=:r", {{"r", line}});
    EXPECT_EQ(b.value(0, "approvedrecno").toInt(), 0);
    EXPECT_EQ(b.value(0, "verifiedrecno").toInt(), me);
    // The listed row passed in is updated too, not only the table.
    EXPECT_FALSE(rows[0].approved());
}

TEST_F(ExpenseVerifyTest, NoneInVerifyModeUnverifiesEveryListedLine)
{
    const int a = lineOf(claimWith("E1", "C1", "6100", {10.00}));
    const int b = lineOf(claimWith("E1", "C2", "6100", {10.00}));
    mark(a, me, me);
    mark(b, me, 0);
    QVector<ExVerifyRow> rows = ExVerifyList(me);
    // None in Verify mode clears the verifier on both indexed lines, leaves line a's approver and
    // writes a single VERIFY NONE entry.
    ExVerifyAll(ExVerifyMode::Verify, rows, {0, 1}, false, false, me, today, QStringLiteral("Verify Expense Claims"));
    EXPECT_EQ(scalar("select count(*) from exclaim2 where verifiedrecno=0").toInt(), 2);
    EXPECT_EQ(scalar("select approvedrecno from exclaim2 where record=:r", {{"r", a}}).toInt(), me);
    EXPECT_EQ(scalar("select count(*) from userlog where action='VERIFY NONE'").toInt(), 1);
    // Approving index 1 with the fourth argument true sets both verifier and approver to me on
    // line b, even though its verifier was just cleared.
    ExVerifyAll(ExVerifyMode::Approve, rows, {1}, true, false, me, today, QStringLiteral("Approve Expense Claims"));
    EXPECT_EQ(scalar("select verifiedrecno from exclaim2 where record=:r", {{"r", b}}).toInt(), me);
    EXPECT_EQ(scalar("select approvedrecno from exclaim2 where record=:r", {{"r", b}}).toInt(), me);
}

}  // namespace
