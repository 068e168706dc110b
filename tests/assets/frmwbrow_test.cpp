// The claims browser window, offscreen: a posted claim is refused for change
// but deleted with its lines after the question; Verify with nobody logged
// in opens nothing; Add opens the detail form through the registry.

#include "assets/forms/frmwbrow.h"
#include "core/dtamod.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/shots.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Fixture: every access check allowed. Window requests are recorded as "class:tag" and answered
// with 0 instead of opening anything.
class WbrowWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        ui::setAccessCheck([](int) { return true; });
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + QStringLiteral(":") + QString::number(r.tag.value_or(0));
            return 0;
        });
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck(nullptr);
        ClaimsFixture::TearDown();
    }
    QStringList opened_;
};

TEST_F(WbrowWindowTest, PostedClaimCannotBeChangedButIsDeleted)
{
    claimWith("E1", "EX0001", "6100", {10.00, 20.00});
    // Marks the two-line claim as posted.
    sql("update exclaim set posted=True");
    TfrmWbrow form(2021000);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Manage Expense Claims"));
    EXPECT_TRUE(form.cmdPost->isVisible());
    // If the table is not open, the prompter's messages are printed to show why.
    ASSERT_TRUE(dtaMod->tblExclaim.active()) << prompter_.messages().join("|").toStdString();
    EXPECT_EQ(dtaMod->tblExclaim.recordCount(), 1);
    ASSERT_GT(form.currentRecord(), 0);
    testsupport::saveShot(&form, "frmwbrow.png");
    // Change is refused for a posted claim, with a message and no window.
    form.run(ui::BrowseForm::Operation::Change);
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("Changes not allowed for posted expense claims")});
    EXPECT_TRUE(opened_.isEmpty());
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    form.run(ui::BrowseForm::Operation::Delete);
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("Are you sure you want to delete this expense claim ?")});
    // After Yes, the header and both lines are gone.
    EXPECT_EQ(count("exclaim") + count("exclaim2"), 0);
}

// An engine failure in the delete or the lock is said in the window, with
// its cause, and logged; the claim stays as it was and the window goes on.
TEST_F(WbrowWindowTest, AFailedDeleteOrLockIsSaidAndLogged)
{
    // Counts the diagnostics log entries written under the data directory.
    testsupport::DiagnosticsLog log(DataDir);
    claimWith("E1", "EX0001", "6100", {10.00, 20.00});
    TfrmWbrow form(2021000);
    form.show();
    ASSERT_GT(form.currentRecord(), 0);
    // Every delete and update on exclaim now fails in the engine.
    testsupport::injectWriteFailure("exclaim", "delete");
    testsupport::injectWriteFailure("exclaim", "update");
    prompter_.answer(ui::Button::Yes);
    EXPECT_NO_THROW(form.run(ui::BrowseForm::Operation::Delete));
    // Message 0 is the question; message 1 is the failure with its cause.
    EXPECT_EQ(prompter_.messages().value(1),
              "This record cannot be deleted at this time. Please try again later.\ninjected engine failure");
    EXPECT_EQ(count("exclaim"), 1);
    EXPECT_EQ(count("exclaim2"), 2);
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    // Locking writes an update to exclaim, so it meets the injected failure too.
    EXPECT_NO_THROW(form.cmdLock->click());
    EXPECT_EQ(prompter_.messages().value(1),
              "This record could not be saved at this time. Please try again later.\ninjected engine failure");
    EXPECT_FALSE(scalar("select locked from exclaim").toBool());
    // Two entries, one for each failure.
    EXPECT_EQ(log.entries(), 2);
    testsupport::clearWriteFailure("exclaim", "delete");
    testsupport::clearWriteFailure("exclaim", "update");
}

TEST_F(WbrowWindowTest, VerifyNeedsALoginAndAddOpensTheDetailForm)
{
    // No user is logged in.
    CurrentUserRecNo = -1;
    TfrmWbrow form(2021000);
    form.show();
    form.verifyClick(true);
    EXPECT_EQ(prompter_.messages(),
              QStringList{QStringLiteral("The verification process cannot be carried out unless you are logged in")});
    form.run(ui::BrowseForm::Operation::Add);
    form.postClick();
    // Add opens the claim detail form with tag 2021005; Verify opened nothing.
    EXPECT_EQ(opened_, QStringList{QStringLiteral("TfrmExcdet:2021005")});
    // With no claims at all, Post finds none to post.
    EXPECT_EQ(prompter_.messages().last(), QStringLiteral("There are no unposted claims which are verified and approved"));
}

}  // namespace
