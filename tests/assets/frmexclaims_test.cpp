// The expense claim windows, offscreen: the line form's checks against the
// limits and its save into the working list, the claim form's save of a
// claim with three lines, and its refusal of a claim without lines.

#include "assets/forms/frmexclaims.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/shots.h"
#include "tests/support/typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture for the claim windows: on top of ClaimsFixture it pins the program date and gives
// employee E1 a limit of 150.00 on expense code 6100 and 500.00 on 6200. No limit is set for 6300.
class ExClaimWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        ProgramDate = QDate(2024, 3, 1);
        limit("E1", "6100", 150.00);
        limit("E1", "6200", 500.00);
    }
    // Builds one claim line for the claim form's working list, dated 4 March 2024, with its GL
    // record looked up from the code through gl(). The tax record is left as the struct leaves it.
    ExClaimLine line(const char* glCode, double amt, const char* desc)
    {
        ExClaimLine l;
        l.glrecno = gl(glCode);
        l.trandate = QDate(2024, 3, 4);
        l.desc = QString::fromUtf8(desc);
        l.amt = amt;
        return l;
    }
};

TEST_F(ExClaimWindowTest, LineFormChecksTheLimitAndAddsToTheList)
{
    // E1 already has a claim of 100.00 on 6100, so only 50.00 of the 150.00 limit is left. 50.01
    // fails the amount check and 50.00 passes.
    claimWith("E1", "C1", "6100", {100.00});
    QVector<ExClaimLine> lines;
    // With GST off, the tax code box is hidden and the saved line keeps a tax record of -1.
    Settings[slot::GstOn] = false;
    // The form saves into `lines` through this pointer, so the test reads the result straight from
    // the vector.
    TfrmExcdet2 form(2021050, emp("E1"), &lines, -1);
    form.show();
    // The count in the title starts at 1 while the list is empty, and reads 2 once one line is
    // saved.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Expense Claim Details (Count: 1)"));
    EXPECT_FALSE(form.edtTaxcode->isVisible());  // GST off
    form.edtGlcode->setText("6100");
    form.memDesc->setText("Taxi");
    form.edtAmt->setValue(50.01);
    form.datTrandate->setDate(QDate(2024, 3, 4));
    EXPECT_TRUE(form.checkField(form.edtGlcode));
    EXPECT_TRUE(form.checkField(form.datTrandate));
    // 100.00 already claimed plus 50.01 gives 150.01, over the 150.00 limit, so the check fails
    // and sets the tooltip below.
    EXPECT_FALSE(form.checkField(form.edtAmt));
    EXPECT_EQ(form.edtAmt->toolTip(),
              QStringLiteral("This amount claimed plus any previous claims exceeds the limit for the expense code"));
    // A field that fails its check keeps OK disabled.
    EXPECT_FALSE(form.cmdOK->isEnabled());
    form.edtAmt->setValue(50.00);
    EXPECT_TRUE(form.checkField(form.edtAmt));
    // Saving appends to the list and leaves the form open for the next line.
    EXPECT_TRUE(form.save());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].glrecno, gl("6100"));
    EXPECT_EQ(lines[0].amt, 50.00);
    EXPECT_EQ(lines[0].taxrecno, -1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Expense Claim Details (Count: 2)"));
    form.edtGlcode->setText("6300");
    // Code 6300 has no limit set in this fixture, and its code check fails.
    EXPECT_FALSE(form.checkField(form.edtGlcode));
}

TEST_F(ExClaimWindowTest, ClaimFormSavesTheClaimWithItsLines)
{
    // 2021005 is the same tag the browser's Add passes to this form in the claims browser test.
    TfrmExcdet form(2021005);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Expense Claims (Count: 1)"));
    form.edtEmpcode->setText("E1");
    form.edtSdesc->setText("Outstation trip to Penang");
    form.edtPayglcode->setText("1000");
    form.datTrandate->setDate(QDate(2024, 3, 5));
    // The fields were filled in from code, so their checks are run again by hand before saving.
    form.recheckFields();
    // A claim without lines is refused with a message, and no exclaim row is written.
    EXPECT_TRUE(form.save() == false);  // no lines yet
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Expense claim cannot be saved without details"));
    EXPECT_EQ(count("exclaim"), 0);

    // The working list is replaced directly and the grid rebuilt. The footer of column 2 then sums
    // the amounts: 45.50 + 120.00 + 38.00 = 203.50.
    form.lines() = {line("6100", 45.50, "Taxi to airport"), line("6200", 120.00, "Hotel, one night"),
                    line("6100", 38.00, "Taxi from airport")};
    form.refreshLines();
    EXPECT_EQ(form.grdLines->footerText(2), QStringLiteral("203.50"));
    form.resize(640, 520);
    testsupport::saveShot(&form, "frmexcdet.png");
    // Cleared so that message 0 is the one from this save.
    prompter_.clear();
    EXPECT_TRUE(form.save());
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Transaction number successfully auto-assigned"));
    // No claim numbers exist yet, so the first one assigned is EX0001.
    EXPECT_EQ(scalar("select tranno from exclaim").toString(), QStringLiteral("EX0001"));
    // The header amount equals the sum of the three lines.
    EXPECT_EQ(scalar("select amt from exclaim").toDouble(), 203.50);
    EXPECT_EQ(count("exclaim2"), 3);
    EXPECT_EQ(scalar("select payglrecno from exclaim").toInt(), gl("1000"));
    // Adding goes on with a fresh claim.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Expense Claims (Count: 2)"));
    EXPECT_TRUE(form.lines().isEmpty());
}

// The remarks and a line's description are typed only after their box is
// ticked; leaving them shuts them again, and Enter stays in the description.
TEST_F(ExClaimWindowTest, RemarksAndDescriptionOpenThroughTheirBoxes)
{
    TfrmExcdet form(2021005);
    // The focus checks below only hold on an active window, hence the assertion.
    ASSERT_TRUE(testsupport::showActive(&form));
    EXPECT_FALSE(form.memRemarks->isEnabled());
    EXPECT_FALSE(form.lblRemarkshint->isVisible());
    // Ticking the box enables the remarks, moves focus into them and shows the hint.
    form.chkRemarks->click();
    EXPECT_TRUE(form.memRemarks->isEnabled());
    EXPECT_TRUE(form.memRemarks->hasFocus());
    EXPECT_EQ(form.lblRemarkshint->text(), QStringLiteral("(Press TAB To Exit)"));
    EXPECT_TRUE(form.lblRemarkshint->isVisible());
    QTest::keyClicks(form.memRemarks, "Paid in cash");
    // Leaving the remarks disables and unticks them and hides the hint. The typed text stays and
    // counts as a change.
    form.edtSdesc->setFocus();
    EXPECT_FALSE(form.memRemarks->isEnabled());
    EXPECT_FALSE(form.chkRemarks->isChecked());
    EXPECT_FALSE(form.lblRemarkshint->isVisible());
    EXPECT_EQ(form.memRemarks->toPlainText(), QStringLiteral("Paid in cash"));
    EXPECT_TRUE(form.fieldsChanged());

    QVector<ExClaimLine> lines;
    TfrmExcdet2 line(2021050, emp("E1"), &lines, -1);
    ASSERT_TRUE(testsupport::showActive(&line));
    EXPECT_FALSE(line.memDesc->isEnabled());
    line.chkDesc->click();
    ASSERT_TRUE(line.memDesc->hasFocus());
    EXPECT_EQ(line.lblDeschint->text(), QStringLiteral("(Press TAB to exit)"));
    QTest::keyClicks(line.memDesc, "Taxi");
    // Return does not leave the description or add a line break: focus stays and the text is still
    // "Taxi".
    QTest::keyClick(line.memDesc, Qt::Key_Return);
    EXPECT_TRUE(line.memDesc->hasFocus());
    EXPECT_EQ(line.memDesc->text(), QStringLiteral("Taxi"));
    line.edtGlcode->setFocus();
    EXPECT_FALSE(line.memDesc->isEnabled());
    EXPECT_FALSE(line.chkDesc->isChecked());

    TfrmExcdet2 shown(2021060, emp("E1"), &lines, -1);
    shown.show();
    // Opened with tag 2021060, the form has no description box showing.
    EXPECT_FALSE(shown.chkDesc->isVisible());
}

}  // namespace
