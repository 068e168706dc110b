// The posting, clearing and global-change windows, offscreen: Start only with
// "YES" typed and the date allowed, and the runs' messages.

#include "assets/forms/frmexjobs.h"
#include "platform/ui/widgets/edits.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/paintedtexts.h"
#include "tests/support/typing.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture for the job windows: program date 30 June 2024, batches off, user record 1 logged in,
// and one gltype row.
class ExJobWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        ProgramDate = QDate(2024, 6, 30);
        Settings[slot::BatchesOn] = false;
        CurrentUserRecNo = 1;
        sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('1', 'Payment', 'PV', 'PV')");
    }
};

TEST_F(ExJobWindowTest, PostingStartsOnlyWithYesAndReportsTheRun)
{
    // The claim gets a pay GL code and its line is marked verified and approved, which makes it a
    // claim the run posts.
    const int c = claimWith("E1", "EX0001", "6100", {10.00});
    sql("update exclaim set payglrecno=:p", {{"p", gl("1000")}});
    sql("update exclaim2 set verifiedrecno=1, approvedrecno=1 where exrecno=:c", {{"c", c}});
    Settings[slot::GstLockOn] = true;
    // With the GST lock on 30/06/2024, a posting date on that day is refused; 1 July is the first
    // date allowed.
    Settings[slot::GstLockDate] = QDate(2024, 6, 30);
    TfrmExpost form(0);
    form.show();
    form.edtYes->setText("YES");
    // "YES" alone is not enough; the date must pass too.
    EXPECT_FALSE(form.cmdOK->isEnabled());
    EXPECT_EQ(form.datTrandate->toolTip(), QStringLiteral("Date must be after the last GST ending tax period of 30/06/2024"));
    form.datTrandate->setDate(QDate(2024, 7, 1));
    EXPECT_TRUE(form.cmdOK->isEnabled());
    // Anything but the full "YES", here "YE", disables Start again.
    form.edtYes->setText("YE");
    EXPECT_FALSE(form.cmdOK->isEnabled());
    form.edtYes->setText("YES");
    // The status texts as the status bar shows them.
    QStringList shown;
    // Every status text is collected as it is emitted, because after the run the status is reset
    // to "Ready".
    QObject::connect(form.jobRunner(), &ui::JobRunner::status, &form, [&] { shown << form.statusText(); });
    form.cmdOK->click();
    // Right after the click the window is disabled and shows its first status.
    EXPECT_FALSE(form.isEnabled());  // while the worker runs
    EXPECT_EQ(form.statusText(), QStringLiteral("Preparing Files..."));
    // Blocks until the worker has ended and its results are back on the window.
    form.waitForJob();
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("1 claim posted successfully")});
    EXPECT_TRUE(scalar("select posted from exclaim").toBool());
    EXPECT_EQ(shown.value(shown.size() - 1), QStringLiteral("Completed"));
    // Afterwards the window is back: status, gauge and confirmation.
    EXPECT_EQ(form.statusText(), QStringLiteral("Ready"));
    EXPECT_EQ(form.gauPrg->value(), 0);
    EXPECT_EQ(form.gauPrg->maximum(), 100);
    // The confirmation is emptied, so a second run needs "YES" typed again.
    EXPECT_TRUE(form.edtYes->text().isEmpty());
    EXPECT_TRUE(form.isEnabled());

    prompter_.clear();
    // Tag 2021047 opens the same window as the clearing run, with the cheque-printing box hidden.
    TfrmExpost clear(2021047);
    clear.show();
    EXPECT_EQ(clear.windowTitle(), QStringLiteral("Clear Posted Expense Claims"));
    EXPECT_FALSE(clear.chkPrnchq->isVisible());
    clear.datTrandate->setDate(QDate(2024, 2, 1));
    clear.edtYes->setText("YES");
    clear.cmdOK->click();
    clear.waitForJob();
    // For this date the clearing run reports zero claims cleared.
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("0 expense claims cleared")});
}

// A typed key replaces the character at the caret in the confirmation box,
// as in the code and number fields; with text selected it replaces that.
TEST_F(ExJobWindowTest, ConfirmationBoxTypesOver)
{
    TfrmExpost form(0);
    ASSERT_TRUE(testsupport::showActive(&form));
    form.edtYes->setFocus();
    form.edtYes->setText("YEX");
    // The caret sits before the X, so typing "s" overwrites that character. The result is "YES",
    // upper case.
    form.edtYes->setCursorPosition(2);
    QTest::keyClicks(form.edtYes, "s");
    EXPECT_EQ(form.edtYes->text(), QStringLiteral("YES"));
    form.edtYes->selectAll();
    // With everything selected, one key replaces the whole text: "n" gives "N".
    QTest::keyClicks(form.edtYes, "n");
    EXPECT_EQ(form.edtYes->text(), QStringLiteral("N"));
    QTest::keyClick(form.edtYes, Qt::Key_Backspace);
    EXPECT_EQ(form.edtYes->text(), QString());
}

TEST_F(ExJobWindowTest, GlobalChangeOfOneCode)
{
    // Code 6200 has a limit only for E1, while 6100 has two and 1000 none. So 1000 is refused, and
    // changing 6200 updates one record.
    limit("E1", "6100", 100.00);
    limit("E2", "6100", 100.00);
    limit("E1", "6200", 100.00);
    TfrmExdate form;
    form.show();
    form.edtGlcode->setText("1000");
    form.edtYes->setText("YES");
    EXPECT_EQ(form.problem(), QStringLiteral("Expense code is not in the expense limits table"));
    EXPECT_FALSE(form.cmdOK->isEnabled());
    form.edtGlcode->setText("6200");
    form.optAmount->setChecked(true);
    form.edtAmt->setValue(250.00);
    form.edtYes->setText("YES");
    EXPECT_TRUE(form.cmdOK->isEnabled());
    // The window must be on screen, or no paint would be recorded below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
    {
        // The limits are written on the window's thread: the text is painted
        // before.
        testsupport::PaintedTexts painted(form.lblStatus);
        form.cmdOK->click();
        // Only "Updating..." is painted during the click, before the limits are written.
        EXPECT_EQ(painted.texts, QStringList{"Updating..."});
    }
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("1 record updated")});
    EXPECT_EQ(scalar("select amt from exlimit where glrecno=:g", {{"g", gl("6200")}}).toDouble(), 250.00);
    // The confirmation is emptied after the run.
    EXPECT_TRUE(form.edtYes->text().isEmpty());
}

}  // namespace
