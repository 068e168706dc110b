// The generation and manager windows of expense payments, offscreen: the GL
// credit code checks, Start only with "YES", a run, Assign after its
// question, and Cancel refused for an unassigned payment.

#include "assets/forms/frmwcbill.h"
#include "platform/ui/access.h"
#include "platform/ui/widgets/edits.h"
#include "tests/assets/claimsfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class WcbillWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        CurrentUserRecNo = 1;
        ui::setAccessCheck([](int) { return true; });
        sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('1', 'Petty cash', 'PC', 'PC')");
        sql("update prefer set defpaybank=:b", {{"b", gl("1000")}});
        const int c = claimWith("E1", "EX0001", "6100", {25.00});
        sql("update exclaim2 set verifiedrecno=1, approvedrecno=1 where exrecno=:c", {{"c", c}});
    }
    void TearDown() override
    {
        ui::setAccessCheck(nullptr);
        ClaimsFixture::TearDown();
    }
};

TEST_F(WcbillWindowTest, GenerateThenAssignThroughTheWindows)
{
    TfrmGenwcbill gen(2022005);
    gen.show();
    EXPECT_EQ(gen.windowTitle(), QStringLiteral("Generate Expense Claim Payments"));
    EXPECT_EQ(gen.edtGlcode->text(), QStringLiteral("1000"));
    gen.edtGlcode->setText("3000");
    gen.checkGlcode(false);
    EXPECT_EQ(gen.glProblem(), QStringLiteral("GL code cannot be of DL, CL or AL type"));
    gen.edtYes->setText("yes");
    EXPECT_EQ(gen.edtYes->text(), QStringLiteral("YES"));
    EXPECT_FALSE(gen.cmdOK->isEnabled());
    gen.edtGlcode->setText("1000");
    gen.checkGlcode(false);
    EXPECT_TRUE(gen.cmdOK->isEnabled());
    gen.cmdOK->click();
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Generation process completed. 1 payment created. (If payments "
                                                            "are not being generated, check that claims have been approved)"));
    EXPECT_EQ(count("expay"), 1);
    EXPECT_EQ(gen.steps(), (QStringList{"Preparing...", "Creating...", "Updating...", "Completed"}));
    EXPECT_EQ(gen.lblStatus->text(), QStringLiteral("Ready"));
    EXPECT_EQ(gen.prgBar->value(), 0);
    EXPECT_TRUE(gen.isEnabled());

    prompter_.clear();
    TfrmWcbill manager(2022000);
    manager.show();
    EXPECT_EQ(manager.windowTitle(), QStringLiteral("Manage Expense Claim Payments"));
    ASSERT_GT(manager.currentRecord(), 0);
    manager.cancelClick();
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Cancellations not allowed for unassigned payment data"));
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    manager.assignClick();
    EXPECT_EQ(prompter_.messages(), (QStringList{QStringLiteral("Are you sure you want to assign transaction numbers?"),
                                                 QStringLiteral("1 expense claim payment number assigned successfully")}));
    EXPECT_EQ(scalar("select tranno from expay").toString(), QStringLiteral("PC00001"));
    EXPECT_EQ(manager.assignSteps(),
              (QStringList{"Extracting...", "Validating...", "Assigning...", "Assigning...", "Completed"}));
    EXPECT_TRUE(manager.lblAssign->text().isEmpty());
    EXPECT_EQ(manager.prgAssign->value(), 0);
    EXPECT_TRUE(manager.isEnabled());
    prompter_.clear();
    manager.assignClick();
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("No unassigned expense claim payments available")});
}

}  // namespace
