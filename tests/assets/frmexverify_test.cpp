// The verification window, offscreen: the list, the literal name filter,
// approving an unverified line after the question, and All.

#include "assets/forms/frmexverify.h"
#include "platform/ui/widgets/grid.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/shots.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Fixture: user record 7 logged in, and two claims with three lines in all.
class ExVerifyWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        CurrentUserRecNo = 7;
        // The employee code holds a quote, an underscore and a percent sign, so a name filter that
        // treated them as SQL or pattern characters would match wrongly.
        claimWith("O'B_1%", "EX0001", "6100", {45.50, 38.00});
        claimWith("E1", "EX0002", "6200", {120.00}, QDate(2024, 3, 9));
    }
};

TEST_F(ExVerifyWindowTest, ApprovingAnUnverifiedLineAsksAndSetsBoth)
{
    TfrmExverify form(2021040);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Approve Expense Claims"));
    // Tag 2021040 makes this the approving window, with Verify hidden.
    EXPECT_FALSE(form.cmdVerify->isVisible());
    EXPECT_EQ(form.grdLines->rowCount(), 3);
    EXPECT_TRUE(form.lblCaution->isVisible());
    form.resize(760, 520);
    testsupport::saveShot(&form, "frmexverify.png");

    // Answering No leaves every line unverified and unapproved.
    prompter_.answer(ui::Button::No);
    form.actOnCurrent();
    EXPECT_EQ(scalar("select count(*) from exclaim2 where approvedrecno>0 or verifiedrecno>0").toInt(), 0);
    prompter_.answer(ui::Button::Yes);
    form.actOnCurrent();
    // Maps the first shown grid row back to its exclaim2 record.
    const int first = form.rows()[form.shown()[0]].record;
    EXPECT_EQ(scalar("select approvedrecno from exclaim2 where record=:r", {{"r", first}}).toInt(), 7);
    EXPECT_EQ(scalar("select verifiedrecno from exclaim2 where record=:r", {{"r", first}}).toInt(), 7);
    // Acting on one line updates it in place and does not reload the list.
    EXPECT_EQ(form.grdLines->rowCount(), 3);  // the list is not run again

    form.chkByName->setChecked(true);
    form.edtName->setText("O'B");
    form.refresh();
    EXPECT_EQ(form.grdLines->rowCount(), 2);
    form.actOnAll(true);
    // Only the two lines left by the filter carry user 7, and one APPROVE ALL entry is logged.
    EXPECT_EQ(scalar("select count(*) from exclaim2 where approvedrecno=7").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from userlog where action='APPROVE ALL'").toInt(), 1);
}

}  // namespace
