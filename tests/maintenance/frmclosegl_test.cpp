// The closing window offscreen for its three Tags: what "&Start" waits for,
// the RE-account check, the backup through the window registry, the end of
// a job.

#include "maintenance/forms/frmclosegl.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/maintenance/rebuildfixture.h"
#include "tests/support/shots.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class CloseglWindowTest : public RebuildFixture {
protected:
    // Adds documents, an ADMIN user made current, a DialogResult of 0 so a successful run is seen
    // setting it to 1, and a fixed ProgramDate.
    void SetUp() override
    {
        RebuildFixture::SetUp();
        addDocuments();
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', '_3000005_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        Settings[slot::DialogResult] = 0;
        ProgramDate = QDate(2025, 3, 15);
    }
    void backup(TfrmClosegl& f)
    {
        // For as long as the scope lives, only during this click, any window the form asks for is
        // recorded as class:tag and answered with ModalOk instead of being shown.
        ui::WindowHookScope hook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened << r.formClass + ":" + QString::number(r.tag.value_or(0));
            return ui::ModalOk;
        });
        QTest::mouseClick(f.cmdBackup, Qt::LeftButton);
    }
    void typeDate(TfrmClosegl& f, const QString& text)
    {
        // Setting the text alone is not validated; checkDate sets dateInvalid and the tooltip.
        f.datDate->setText(text);
        f.checkDate();
    }
    QStringList opened;
};

TEST_F(CloseglWindowTest, ClosingStartsOnlyWhenEverythingIsReady)
{
    TfrmClosegl f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Perform Year-End Closing");
    EXPECT_EQ(f.lblFiscal->text(), "Current First Fiscal Period: 01/2024");
    EXPECT_EQ(f.datDate->date(), QDate(2024, 12, 31));
    EXPECT_TRUE(f.chkKeep->isChecked());
    EXPECT_TRUE(f.cmdBackup->font().bold());

    // With the fiscal year starting 01/2024, its first day and any date past 31/12/2024 are
    // refused, while 02/01/2024 and 31/12/2024 are accepted.
    for (const auto& [text, ok] : {std::pair{"01/01/2024", false}, {"02/01/2024", true}, {"01/01/2025", false}, {"31/12/2024", true}}) {
        typeDate(f, text);
        EXPECT_EQ(f.dateInvalid(), !ok) << text;
        EXPECT_EQ(f.datDate->toolTip().isEmpty(), ok) << text;
    }
    // An empty box falls back to the year-end date rather than leaving the date blank.
    typeDate(f, "");
    EXPECT_EQ(f.datDate->date(), QDate(2024, 12, 31));

    f.edtYes->setFocus();
    QTest::keyClicks(f.edtYes, "yes");
    EXPECT_EQ(f.edtYes->text(), "YES");
    // OK waits for YES, a backup through the window and the validated box; each step below adds
    // one, and a refused date turns OK off again.
    EXPECT_FALSE(f.cmdOK->isEnabled());
    backup(f);
    EXPECT_EQ(opened, QStringList{"TfrmBackup:3000005"});
    // Once a backup has been made, the Backup button loses its bold hint.
    EXPECT_FALSE(f.cmdBackup->font().bold());
    EXPECT_FALSE(f.cmdOK->isEnabled());
    f.chkValidated->setChecked(true);
    EXPECT_TRUE(f.cmdOK->isEnabled());
    typeDate(f, "01/01/2024");
    EXPECT_FALSE(f.cmdOK->isEnabled());
    typeDate(f, "31/12/2024");
    ASSERT_TRUE(f.cmdOK->isEnabled());
    f.chkKeep->setChecked(false);
    testsupport::saveShot(&f, "frmclosegl.png");

    f.cmdOKClick();
    f.waitForJob();
    // A finished closing sets DialogResult to 1, moves FiscalYearStart and prefer.currentyear on
    // by a year, hides the window and writes brought-forward rows tagged *BFOB* in the ledger.
    EXPECT_EQ(Settings[slot::DialogResult].toInt(), 1);
    EXPECT_EQ(Settings[slot::FiscalYearStart].toDate(), QDate(2025, 1, 1));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(scalar("select currentyear from prefer").toInt(), 2025);
    EXPECT_GT(scalar("select count(*) from gledger where tranno='*BFOB*'").toInt(), 0);
}

TEST_F(CloseglWindowTest, ClosingAndChequeLogNeedExactlyOneREAccount)
{
    // Both the default tag and this cheque-log tag refuse to run without exactly one RE account;
    // the message tells none from more than one.
    const struct {
        int tag;
        bool twoAccounts;
        const char* warning;
    } cases[] = {
        {0, false, "There must be one RE account type in the GL codes table"},
        {0, true, "There can only be one RE account type in the GL codes table"},
        {2003065, false, "There must be one RE account type in the GL codes table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        // Each case starts with no RE account and adds two only when twoAccounts is set.
        sql("delete from glac where gltype='RE'");
        if (c.twoAccounts) {
            row("glac", {{"glcode", "RE1"}, {"gltype", "RE"}});
            row("glac", {{"glcode", "RE2"}, {"gltype", "RE"}});
        }
        prompter_.clear();
        TfrmClosegl f(c.tag);
        f.show();
        f.edtYes->setText("YES");
        backup(f);
        f.chkValidated->setChecked(true);
        ASSERT_TRUE(f.cmdOK->isEnabled());
        f.cmdOKClick();
        // The RE check refuses before any job starts, so the window stays open and DialogResult
        // keeps its 0.
        EXPECT_FALSE(f.jobRunning());
        EXPECT_EQ(prompter_.messages(), QStringList{c.warning});
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Settings[slot::DialogResult].toInt(), 0);
    }
}

TEST_F(CloseglWindowTest, BringForwardRunsWithoutREAccountOrValidation)
{
    sql("delete from glac where gltype='RE'");
    // This tag hides the keep and validated boxes, so YES and a backup are enough even with no RE
    // account, and the run leaves currentyear as it was.
    TfrmClosegl f(1001960);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Bring Forward Stock Ledger");
    EXPECT_EQ(f.chkRemovegl->text(), "Remove &Unused Stock Codes:");
    EXPECT_FALSE(f.chkKeep->isVisible());
    EXPECT_FALSE(f.chkValidated->isVisible());
    EXPECT_TRUE(f.chkRemovear->isVisible());
    EXPECT_FALSE(f.chkRemovear->isEnabled());
    EXPECT_TRUE(f.memMsg->toPlainText().startsWith("This module consolidates the transactions"));
    testsupport::saveShot(&f, "frmclosegl_bf.png");
    f.edtYes->setText("YES");
    EXPECT_FALSE(f.cmdOK->isEnabled());
    backup(f);
    ASSERT_TRUE(f.cmdOK->isEnabled());
    f.cmdOKClick();
    f.waitForJob();
    EXPECT_EQ(Settings[slot::DialogResult].toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from userlog where action='BFSTOCK'").toInt(), 1);
    EXPECT_EQ(scalar("select currentyear from prefer").toInt(), 2024);
}

TEST_F(CloseglWindowTest, ChequeLogRemovalShowsItsCount)
{
    // One log row falls before ProgramDate and one after; this tag defaults the date to
    // ProgramDate, so only the earlier row is removed and the log remark carries that date.
    row("cwlog", {{"chqdate", QDate(2025, 3, 1)}});
    row("cwlog", {{"chqdate", QDate(2025, 3, 16)}});
    TfrmClosegl f(2003065);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Remove Cheque Writing History Log");
    EXPECT_EQ(f.lblDate->text(), "&Remove Data Until This Date:");
    EXPECT_EQ(f.datDate->date(), QDate(2025, 3, 15));
    EXPECT_FALSE(f.chkRemovegl->isVisible());
    testsupport::saveShot(&f, "frmclosegl_cw.png");
    f.edtYes->setText("YES");
    backup(f);
    f.cmdOKClick();
    f.waitForJob();
    EXPECT_EQ(prompter_.messages(), QStringList{"1 record removed successfully"});
    EXPECT_EQ(count("cwlog"), 1);
    EXPECT_EQ(scalar("select count(*) from userlog where action='REMCWLOG' and remarks='15/03/2025'").toInt(), 1);
}

TEST_F(CloseglWindowTest, FailedClosingLeavesSlotOneAtZero)
{
    // The trigger aborts every insert into gledger, so the closing job fails partway; it is
    // dropped straight after so later reads are unaffected.
    native("create trigger failclose after insert on gledger begin select raise(abort, 'disk full'); end");
    TfrmClosegl f;
    f.show();
    f.edtYes->setText("YES");
    backup(f);
    f.chkValidated->setChecked(true);
    f.chkKeep->setChecked(false);
    f.cmdOKClick();
    f.waitForJob();
    native("drop trigger failclose");
    // The failure leaves DialogResult at 0 and currentyear unchanged, with one Error message.
    EXPECT_EQ(Settings[slot::DialogResult].toInt(), 0);
    EXPECT_EQ(scalar("select currentyear from prefer").toInt(), 2024);
    ASSERT_EQ(prompter_.records().size(), 1);
    EXPECT_EQ(prompter_.records()[0].message.kind, ui::MessageKind::Error);
}

}  // namespace
