// The claims browser: table and codes by Tag, the refusal orders of Change,
// Delete and Lock per function, Verify, Approve and Post refusals, and the
// delete of a row with its lines in one transaction, judged on the stored
// row.

#include "assets/claimsbrowser.h"
#include "services/saveoutcome.h"
#include "services/companydata.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

namespace {

class ClaimsBrowserTest : public ClaimsFixture {
protected:
    const ClaimsModeInfo& warranties = ClaimsModeForTag(2010000);
    const ClaimsModeInfo& wclaims = ClaimsModeForTag(2011000);
    const ClaimsModeInfo& expenses = ClaimsModeForTag(2021000);
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        sql("insert into warranty (wno, pdate, enddate) values ('W''1', '2024-02-01', '2024-12-31')");
        sql("insert into wclaims (tranno, wrecno, trandate) values ('WC1', (select record from warranty), '2024-02-01')");
    }
};

TEST_F(ClaimsBrowserTest, EachTagChoosesItsTableAndCodes)
{
    EXPECT_EQ(warranties.table, QStringLiteral("warranty"));
    EXPECT_EQ(warranties.caption, QStringLiteral("Manage Warranties"));
    EXPECT_EQ(wclaims.detailForm, QStringLiteral("TfrmWcdet"));
    EXPECT_EQ(wclaims.lock, 2011025);
    EXPECT_EQ(expenses.table, QStringLiteral("exclaim"));
    EXPECT_EQ(expenses.headers.size(), 5);
    EXPECT_EQ(expenses.del, 2021020);
    EXPECT_EQ(ClaimsDeleteQuestion(expenses), QStringLiteral("Are you sure you want to delete this expense claim ?"));
    EXPECT_EQ(ClaimsDeleteQuestion(warranties), QStringLiteral("Are you sure you want to delete this warranty ?"));
    ClaimsRow r;
    r.locked = true;
    EXPECT_EQ(ClaimsLockQuestion(wclaims, r),
              QStringLiteral("This warranty claim is currently LOCKED. Are you sure you want to change the status to UNLOCKED?"));
    EXPECT_EQ(ClaimsLockQuestion(warranties, ClaimsRow()),
              QStringLiteral("This warranty is currently UNLOCKED. Are you sure you want to change the status to LOCKED?"));
}

TEST_F(ClaimsBrowserTest, RefusalOrdersPerFunction)
{
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    struct Case {
        const ClaimsModeInfo* mode;
        QDate date;
        bool locked, posted;
        const char *change, *del, *lock;
    };
    const Case cases[] = {
        {&expenses, QDate(2024, 6, 1), true, true, "Changes not allowed for LOCKED expense claims",
         "Deletions not allowed for locked expense claims", ""},
        {&expenses, QDate(2025, 1, 1), false, true, "Changes not allowed for expense claims outside the allowed date range of 01/01/2024 to 31/12/2024", "", ""},
        {&expenses, QDate(2024, 6, 1), false, true, "Changes not allowed for posted expense claims", "", ""},
        {&expenses, QDate(2024, 3, 31), false, false, "Changes not allowed for GST locked transactions",
         "Deletions not allowed for GST locked transactions", "Lock status changes not allowed for GST locked transactions"},
        {&expenses, QDate(2024, 4, 1), false, false, "", "", ""},
        {&warranties, QDate(2024, 3, 31), true, false, "Changes not allowed for LOCKED warranties",
         "Deletions not allowed for locked warranties", ""},
        {&warranties, QDate(2023, 12, 31), false, false, "Changes not allowed for warranties outside the allowed date range of 01/01/2024 to 31/12/2024", "", ""},
        {&wclaims, QDate(2024, 3, 31), true, false, "Changes not allowed for LOCKED warranty claims",
         "Deletions not allowed for locked warranty claims", ""},
        {&wclaims, QDate(2024, 12, 31), false, false, "", "", ""},
    };
    for (const Case& c : cases) {
        ClaimsRow r;
        r.record = 99;  // a record no warranty claim uses
        r.date = c.date;
        r.locked = c.locked;
        r.posted = c.posted;
        SCOPED_TRACE(c.mode->caption.toStdString() + " " + c.date.toString().toStdString());
        EXPECT_EQ(ClaimsChangeRefusal(*c.mode, r), QString::fromUtf8(c.change));
        EXPECT_EQ(ClaimsDeleteRefusal(*c.mode, r), QString::fromUtf8(c.del));
        EXPECT_EQ(ClaimsLockRefusal(*c.mode, r), QString::fromUtf8(c.lock));
    }
    EXPECT_EQ(ClaimsChangeRefusal(expenses, ClaimsRow()), QString());  // no current row: nothing happens
    const ClaimsRow used = ReadClaimsRow(warranties, scalar("select record from warranty").toInt());
    EXPECT_EQ(used.number, QStringLiteral("W'1"));
    EXPECT_EQ(ClaimsDeleteRefusal(warranties, used),
              QStringLiteral("This warranty cannot be deleted currently because it is being used"));
}

TEST_F(ClaimsBrowserTest, VerifyNeedsALoginAndPostNeedsApprovedLines)
{
    CurrentUserRecNo = -1;
    EXPECT_EQ(ClaimsVerifyRefusal(true), QStringLiteral("The verification process cannot be carried out unless you are logged in"));
    EXPECT_EQ(ClaimsVerifyRefusal(false), QStringLiteral("The approval process cannot be carried out unless you are logged in"));
    CurrentUserRecNo = 1;
    EXPECT_EQ(ClaimsVerifyRefusal(true), QString());
    const int c = claimWith("E1", "C1", "6100", {10.00});
    sql("update exclaim2 set verifiedrecno=1 where exrecno=:c", {{"c", c}});
    EXPECT_EQ(ClaimsPostRefusal(), QStringLiteral("There are no unposted claims which are verified and approved"));
    sql("update exclaim2 set approvedrecno=1 where exrecno=:c", {{"c", c}});
    EXPECT_EQ(ClaimsPostRefusal(), QString());
}

TEST_F(ClaimsBrowserTest, PostedClaimIsDeletedWithItsLinesAndLockToggles)
{
    const int c = claimWith("E1", "C'1", "6100", {10.00, 20.00});
    sql("update exclaim set posted=True");
    EXPECT_EQ(ClaimsDeleteRefusal(expenses, ReadClaimsRow(expenses, c)), QString());
    ToggleClaimsLock(expenses, c);
    EXPECT_TRUE(ReadClaimsRow(expenses, c).locked);
    EXPECT_EQ(scalar("select count(*) from userlog where module='Manage Expense Claims: Lock Transaction' and "
                     "action='LOCK' and remarks='C''1'")
                  .toInt(),
              1);
    ToggleClaimsLock(expenses, c);
    EXPECT_TRUE(DeleteClaimsRow(expenses, c));
    EXPECT_EQ(count("exclaim") + count("exclaim2"), 0);
    EXPECT_EQ(scalar("select count(*) from userlog where module='Delete Expense Claim' and remarks='C''1'").toInt(), 1);
    // A warranty given a claim since the list showed it is refused as the
    // window refuses it; without its claim it goes with its periods.
    const int w = scalar("select record from warranty").toInt();
    sql("insert into wperiod (wrecno) values (:w)", {{"w", w}});
    prompter_.clear();
    EXPECT_FALSE(DeleteClaimsRow(warranties, w));
    EXPECT_EQ(prompter_.messages(), QStringList{"This warranty cannot be deleted currently because it is being used"});
    EXPECT_EQ(count("warranty"), 1);
    sql("delete from wclaims");
    EXPECT_TRUE(DeleteClaimsRow(warranties, w));
    EXPECT_EQ(count("warranty") + count("wperiod"), 0);
}

// What another workstation did since the list showed the row: a claim it
// deleted is refused as gone (nothing logged), one it locked is refused as
// locked, and the lock turns over from the stored flag.
TEST_F(ClaimsBrowserTest, DeleteAndLockGoByTheStoredRow)
{
    const int c = claimWith("E1", "C1", "6100", {10.00});
    const int logged = count("userlog");
    sql("update exclaim set locked=True where record=:c", {{"c", c}});  // locked meanwhile
    EXPECT_FALSE(DeleteClaimsRow(expenses, c));
    EXPECT_EQ(prompter_.messages(), QStringList{"Deletions not allowed for locked expense claims"});
    EXPECT_EQ(count("exclaim") + count("exclaim2"), 2);
    ToggleClaimsLock(expenses, c);  // the list still showed it unlocked
    EXPECT_FALSE(ReadClaimsRow(expenses, c).locked);

    sql("delete from exclaim2; delete from exclaim");  // deleted meanwhile
    const int before = count("userlog");
    ASSERT_EQ(before, logged + 1);
    for (const bool remove : {true, false}) {
        SCOPED_TRACE(remove ? "delete" : "lock");
        SaveResult r;
        try {
            if (remove) DeleteClaimsRow(expenses, c);
            else ToggleClaimsLock(expenses, c);
        } catch (...) {
            r = SaveResultOf(std::current_exception(), "test");
        }
        EXPECT_EQ(r.outcome, SaveOutcome::Changed);
        EXPECT_EQ(r.message, "That record has been deleted or its ID changed");
        EXPECT_EQ(count("userlog"), before);
    }
}

TEST_F(ClaimsBrowserTest, LockHeldByAnotherUserLeavesClaimAndLines)
{
    const int c = claimWith("E1", "C1", "6100", {10.00, 20.00});
    cdata::database().setBusyTimeout(50);
    db::Database other(QString(), DataDir);
    other.setPrivate(true);
    auto held = std::make_unique<db::Transaction>(other);
    db::runSql(other, "update exclaim2 set amt=amt where exrecno=:c", {{"c", c}});
    EXPECT_FALSE(DeleteClaimsRow(expenses, c));
    EXPECT_EQ(prompter_.messages().size(), 1);
    held.reset();
    EXPECT_EQ(count("exclaim"), 1);
    EXPECT_EQ(count("exclaim2"), 2);
}

}  // namespace
