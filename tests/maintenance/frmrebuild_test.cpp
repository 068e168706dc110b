// The "Validate/Rebuild Ledgers" window offscreen: a run with its log, the
// auto-start Tags, the missing RE account, a failed run, the error list.

#include "maintenance/forms/frmrebuild.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/maintenance/rebuildfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/shots.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Adds the fixture's documents and an ADMIN user, and makes that user current through
// CurrentUserRecNo before each test.
class RebuildWindowTest : public RebuildFixture {
protected:
    void SetUp() override
    {
        RebuildFixture::SetUp();
        addDocuments();
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', '_5000013_5000010_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
    }
    // A tagged window starts its job by itself after show(). Waiting until the job runs or the
    // window has already closed, within kHangLimit, and then waiting for the job covers both a job
    // still going and one already over.
    void waitForAutoStart(TfrmRebuild& f)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.jobRunning() || !f.isVisible(); }, testsupport::kHangLimit));
        f.waitForJob();
    }
};

TEST_F(RebuildWindowTest, RunsTheRebuildWithItsLogAndSummary)
{
    TfrmRebuild f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Validate/Rebuild Ledgers");
    EXPECT_TRUE(f.rdbValidate->isChecked());
    EXPECT_EQ(f.rdbRebuildval->text(), "Re&build Followed By Validation ");
    EXPECT_EQ(f.statusText(), "Ready");
    EXPECT_FALSE(f.cmdError->isEnabled());
    EXPECT_FALSE(f.grpCriteria->isVisible());

    // Two runs of Rebuild followed by validation. Each click disables the window and shows
    // lblWarning2 until waitForJob() returns. The checks below show that the log holds one run's
    // lines while two completion messages were given.
    for (int run = 0; run < 2; ++run) {
        f.rdbRebuildval->setChecked(true);
        QTest::mouseClick(f.cmdOK, Qt::LeftButton);
        EXPECT_TRUE(f.lblWarning2->isVisible());
        EXPECT_FALSE(f.isEnabled());
        f.waitForJob();
    }
    testsupport::saveShot(&f, "frmrebuild.png");
    // Each run clears the log first.
    const QStringList log = f.logLines();
    // The first line is the first step of the second run, so the earlier run's lines are gone.
    EXPECT_EQ(log.value(0), "Removing transaction data from debtors' ledger...Done");
    EXPECT_EQ(log.filter("Process started at ").size(), 1);
    EXPECT_TRUE(log.contains("Validating debtors' invoices...Done (Errors encountered)"));
    EXPECT_EQ(prompter_.messages().size(), 2);
    EXPECT_EQ(prompter_.messages().last(), "Rebuild and validation processes completed WITH errors in less than 1 minute.");
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.lblWarning2->isVisible());
    EXPECT_EQ(f.statusText(), "Ready");
    // Both settings slots are back at rest after the runs: the running flag is off and no repost
    // batch is set.
    EXPECT_FALSE(Settings[slot::RebuildRunning].toBool());
    EXPECT_EQ(Settings[slot::RepostBatchRecNo].toInt(), 0);

    // The error list is the report dialog of the validation errors.
    ASSERT_TRUE(f.cmdError->isEnabled());
    QStringList opened;
    // The hook records each window the error button asks for, by class and tag, and cancels it so
    // no modal dialog blocks the test.
    ui::WindowHookScope hook([&](const ui::WindowRequest& r) -> std::optional<int> {
        opened << r.formClass + ":" + QString::number(r.tag.value_or(0));
        return ui::ModalCancel;
    });
    QTest::mouseClick(f.cmdError, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"TfrmReports:5000013"});
}

TEST_F(RebuildWindowTest, AutoStartTagsRunAndClose)
{
    // Each tag starts a different action, and each leaves exactly one userlog row with that action
    // before the window closes itself.
    const struct {
        int tag;
        const char* action;
    } cases[] = {{9999999, "REBUILDVAL"}, {9999998, "VALIDATE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        TfrmRebuild f(c.tag);
        f.show();
        EXPECT_EQ(f.statusText(), "Please Wait...");
        waitForAutoStart(f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(scalar("select count(*) from userlog where action=:a", {{"a", c.action}}).toInt(), 1);
    }
}

TEST_F(RebuildWindowTest, WithoutAnREAccountNothingStarts)
{
    // Without an RE-type GL code, the auto-start tag only gives the message. No job starts, the
    // window stays open showing Please Wait..., and no userlog row is written.
    sql("delete from glac where gltype='RE'");
    TfrmRebuild f(9999999);
    f.show();
    // The message arrives after show() returns, so it is waited for with the same hang limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter_.messages().isEmpty(); }, testsupport::kHangLimit));
    EXPECT_EQ(prompter_.messages(), QStringList{"There is no RE type code in the list of general ledger codes"});
    EXPECT_FALSE(f.jobRunning());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.statusText(), "Please Wait...");
    EXPECT_EQ(count("userlog"), 0);
}

// Another workstation's rebuild holds the company's maintenance mark: this
// one does not start and says whose job it is; once that holder is gone the
// rebuild runs, and leaves no mark behind.
TEST_F(RebuildWindowTest, ARebuildElsewhereRefusesThisOneAtOnce)
{
    // The test takes the maintenance mark itself, the way another workstation would. It holds an
    // exclusive non-blocking flock on maintain.lck in the data folder and writes the job's name
    // and workstation on two lines, which the refusal message quotes.
    const QByteArray markFile = QFile::encodeName(DataDir + "/maintain.lck");
    int other = ::open(markFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const QByteArray content = "The ledger rebuild\nACCOUNTS-2\n";
    ASSERT_EQ(::write(other, content.constData(), content.size()), content.size());

    TfrmRebuild f;
    f.show();
    f.rdbRebuildval->setChecked(true);
    QTest::mouseClick(f.cmdOK, Qt::LeftButton);
    // Refused at once: no job runs, cmdOK stays enabled, and no userlog row is written.
    EXPECT_FALSE(f.jobRunning());
    EXPECT_TRUE(f.cmdOK->isEnabled());
    EXPECT_EQ(prompter_.messages(), QStringList{"The company is under maintenance: The ledger rebuild is running on workstation "
                                                "ACCOUNTS-2. Please try again when it has finished."});
    EXPECT_EQ(count("userlog"), 0);

    ::close(other);
    // Closing other released its flock, so this click gets the mark and runs, and the mark file is
    // gone afterwards.
    prompter_.clear();
    QTest::mouseClick(f.cmdOK, Qt::LeftButton);
    f.waitForJob();
    EXPECT_TRUE(f.logLines().contains("Removing transaction data from debtors' ledger...Done"));
    EXPECT_FALSE(QFile::exists(DataDir + "/maintain.lck"));
}

TEST_F(RebuildWindowTest, FailedRunRestoresTheWindow)
{
    // Any insert into gledger aborts, so the run fails at the first step that writes GL rows; the
    // trigger is dropped after the job so it cannot affect the checks.
    native("create trigger failjob after insert on gledger begin select raise(abort, 'disk full'); end");
    TfrmRebuild f;
    f.show();
    f.rdbRebuildval->setChecked(true);
    f.cmdOKClick();
    f.waitForJob();
    native("drop trigger failjob");
    ASSERT_EQ(prompter_.records().size(), 1);
    EXPECT_EQ(prompter_.records()[0].message.kind, ui::MessageKind::Error);
    // The log keeps its lines up to the step that failed, without "Done".
    EXPECT_EQ(f.logLines().last(), "Rebuilding GL transactions...");
    // No Process started line appears, because the run ended before writing its summary.
    EXPECT_FALSE(f.logLines().filter("Process started").size());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(f.cmdOK->isEnabled());
    EXPECT_EQ(f.statusText(), "Ready");
    // A failure resets the settings slots just as a success does, and writes nothing to userlog.
    EXPECT_FALSE(Settings[slot::RebuildRunning].toBool());
    EXPECT_EQ(Settings[slot::RepostBatchRecNo].toInt(), 0);
    EXPECT_EQ(count("userlog"), 0);
}

TEST_F(RebuildWindowTest, NextFiscalYearVariant)
{
    // Tag 5000053 gives the next-fiscal-year variant: Validate is hidden, the criteria group and
    // its date are shown, and the date starts at 2024-01-01.
    TfrmRebuild f(5000053);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Prepare Ledgers For Next Fiscal Year");
    EXPECT_EQ(f.grpOption->title(), "Option");
    EXPECT_FALSE(f.rdbValidate->isVisible());
    EXPECT_TRUE(f.grpCriteria->isVisible());
    EXPECT_EQ(f.datDate->date(), QDate(2024, 1, 1));
    EXPECT_TRUE(f.memMsg->toPlainText().endsWith("you will need to fix the problems and use this module again."));
    // Running with the date moved to 2025-01-01 sets prefer.currentyear to 2025, and BANK's glast
    // must then equal the value checked below.
    f.datDate->setDate(QDate(2025, 1, 1));
    f.cmdOKClick();
    f.waitForJob();
    EXPECT_EQ(scalar("select currentyear from prefer").toInt(), 2025);
    EXPECT_DOUBLE_EQ(scalar("select glast from glac where glcode='BANK'").toDouble(), 1192.0);
}

}  // namespace
