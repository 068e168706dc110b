/*
 * Drives the backup and restore window offscreen, with the fixture's prefer row pointing the
 * backup folder at a temporary folder, and checks what the user sees: the title and default names
 * each tag gives, the lines a run writes to the status list, the prompter's messages and the files
 * left on disk. Each run is started with cmdStartClick and runs as a job; jobRunning stays true
 * until waitForJob joins it, and only then are results read. Answers to questions are queued on
 * the prompter before the click that asks them.
 */
#include "maintenance/forms/confirmedit.h"
#include "maintenance/forms/frmbackup.h"
#include "services/companydata.h"
#include "platform/ui/widgets/statusbar.h"
#include "tests/support/companyfixture.h"
#include "tests/support/shots.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

class FrmBackupTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        out_ = temp_.sub("backups");
        // The backup folder comes from prefer.backupdir, so the folder box opens on it and archive
        // names without a folder land there.
        sql("insert into prefer (coname, backupdir) values ('Test Co', :d)", {{"d", out_}});
    }
    // Gathers the status list's lines in order, so a test can check the first and last lines of a
    // run and search the others.
    QStringList lines(TfrmBackup& f)
    {
        QStringList out;
        for (int i = 0; i < f.lstStatus->count(); ++i) out << f.lstStatus->item(i)->text();
        return out;
    }
    QString out_;
};

TEST_F(FrmBackupTest, BackupRunFromTheWindow)
{
    // With this tag the window shows the backup title and a generated default name, and the YES
    // confirmation box stays hidden.
    TfrmBackup f(3000005);
    EXPECT_EQ(f.windowTitle(), "Backup Data Files");
    EXPECT_EQ(f.edtDir->text(), out_);
    EXPECT_TRUE(f.edtFile->text().startsWith("TAVINDAT_"));
    EXPECT_TRUE(f.cmdStart->isEnabled());
    EXPECT_FALSE(f.edtYes->isVisibleTo(&f));
    // Opening another backup window clears the BackupThisRun flag; a finished backup of a window
    // opened from another form sets it again.
    Settings[slot::BackupThisRun] = true;
    TfrmBackup again(3000005);
    EXPECT_FALSE(Settings[slot::BackupThisRun].toBool());

    f.show();
    f.edtFile->setText("weekly");
    f.cmdStartClick();
    // The backup runs on: the window refuses to close meanwhile.
    EXPECT_TRUE(f.jobRunning());
    // reject is the close path; while the job runs it leaves the window open.
    f.reject();
    EXPECT_TRUE(f.isVisible());
    f.waitForJob();
    EXPECT_FALSE(f.jobRunning());
    // The typed name is upper-cased and given the ZIP extension: "weekly" becomes "WEEKLY.ZIP".
    EXPECT_EQ(f.edtFile->text(), "WEEKLY.ZIP");
    EXPECT_TRUE(QFile::exists(out_ + "/WEEKLY.ZIP"));
    // The two table files and the archive's manifest.
    EXPECT_EQ(prompter_.messages().last(), "Backup of 3 data files completed successfully");
    const QStringList l = lines(f);
    EXPECT_TRUE(l.first().startsWith("Backup Started At "));
    EXPECT_TRUE(l.contains("Deleting Temporary Files ... Done"));
    // Exactly one Processing line names tables.dat, so each data file is reported once.
    EXPECT_EQ(l.filter(QRegularExpression("^Processing .*/tables\\.dat \\.\\.\\.$")).size(), 1);
    EXPECT_TRUE(l.contains("Backup File: " + out_ + "/WEEKLY.ZIP"));
    EXPECT_TRUE(l.contains("3 Files Processed."));
    EXPECT_TRUE(l.last().startsWith("Backup Completed At "));
    EXPECT_EQ(f.cmdCancel->text(), "Close");
    EXPECT_EQ(f.StatusBar1->panelText(0), "Ready");
    testsupport::saveShot(&f, QCoreApplication::applicationDirPath() + "/frmbackup.png");

    // Again under the same name: the overwrite is asked, No keeps the file.
    prompter_.clear();
    // The queued No answers the overwrite question, so no job starts and that question is the only
    // message.
    prompter_.answer(ui::Button::No);
    f.cmdStartClick();
    EXPECT_FALSE(f.jobRunning());
    EXPECT_EQ(prompter_.messages(), QStringList({"File WEEKLY.ZIP exists. Overwrite?"}));
}

TEST_F(FrmBackupTest, RestoreWaitsForYesAndChecksTheName)
{
    // The restore window takes its default name from prefer.lastbackup; no file of this name
    // exists in the backup folder.
    sql("update prefer set lastbackup='MISSING.ZIP'");
    TfrmBackup f(3000010);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Restore Data Files");
    EXPECT_EQ(f.edtFile->text(), "MISSING.ZIP");
    EXPECT_EQ(f.lblWarning->text(), "* WARNING * Do not interrupt the restore process!");
    // Start stays disabled until the confirmation box holds YES; letters typed in lower case are
    // upper-cased as they arrive.
    EXPECT_FALSE(f.cmdStart->isEnabled());
    QTest::keyClicks(f.edtYes, "yes");
    EXPECT_EQ(f.edtYes->text(), "YES");
    EXPECT_TRUE(f.cmdStart->isEnabled());
    f.cmdStartClick();
    // The missing archive is reported with the backup folder joined to its name, and nothing
    // reaches the status list.
    EXPECT_EQ(prompter_.messages(), QStringList({"File " + out_ + "/MISSING.ZIP not found"}));
    EXPECT_EQ(f.lstStatus->count(), 0);
}

TEST_F(FrmBackupTest, OpenedFromAnotherWindowClosesAfterTheBackup)
{
    // OpenedFromForm is a global: when set, the window accepts itself once the backup ends and
    // marks BackupThisRun; it is reset here so later tests start without it.
    OpenedFromForm = true;
    TfrmBackup f(3000005);
    f.show();
    f.cmdStartClick();
    f.waitForJob();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(Settings[slot::BackupThisRun].toBool());
    OpenedFromForm = false;
}

TEST_F(FrmBackupTest, RestoreFromTheWindowIsWhatTheMainThreadReadsAfterwards)
{
    {
        // KEEP.ZIP is written while the company is still named Test Co, so after the rename below
        // the archive holds another company's name.
        TfrmBackup backup(3000005);
        backup.show();
        backup.edtFile->setText("KEEP");
        backup.cmdStartClick();
        backup.waitForJob();
    }
    // Read (and so connected) on the main thread before the restore.
    sql("update prefer set coname='Changed Co'");
    // This read opens the main thread's connection before the restore, so the reads at the end
    // show that this connection sees the restored files.
    EXPECT_EQ(cdata::scalar("select coname from prefer").toString(), "Changed Co");

    prompter_.clear();
    TfrmBackup f(3000010);
    f.show();
    f.edtFile->setText("KEEP.ZIP");
    QTest::keyClicks(f.edtYes, "YES");
    // The archive holds another company's books (its name changed since):
    // the window asks first, No being the default, and No changes nothing.
    const QString question = "The archive KEEP.ZIP holds the data files of Test Co, not of Changed Co, the company open now.\n"
                             "Restoring it replaces these books with those of Test Co. Restore it?";
    // No answer is queued, and the question's default is No, so no job starts and the name read
    // back is still the changed one.
    f.cmdStartClick();
    EXPECT_FALSE(f.jobRunning());
    ASSERT_EQ(prompter_.records().size(), 1);
    EXPECT_EQ(prompter_.records()[0].message.text, question);
    EXPECT_EQ(prompter_.records()[0].message.defaultButton, ui::Button::No);
    EXPECT_EQ(cdata::scalar("select coname from prefer").toString(), "Changed Co");

    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    f.cmdStartClick();
    EXPECT_TRUE(f.jobRunning());
    f.waitForJob();
    // Messages accumulate: the question, then the result; the two table files are restored, while
    // the backup's count of three also held the manifest.
    EXPECT_EQ(prompter_.messages(), (QStringList{question, "Restore of 2 data files completed successfully"}));
    const QStringList l = lines(f);
    EXPECT_TRUE(l.first().startsWith("Restore Started At "));
    EXPECT_TRUE(l.contains("2 Files Processed."));
    EXPECT_TRUE(l.last().startsWith("Restore Completed At "));
    EXPECT_EQ(f.StatusBar1->panelText(0), "Ready");
    // The confirmation box is emptied after a restore, so another restore needs YES typed again.
    EXPECT_TRUE(f.edtYes->text().isEmpty());
    // The main thread reads the restored files, with the restore recorded.
    EXPECT_EQ(cdata::scalar("select coname from prefer").toString(), "Test Co");
    EXPECT_EQ(cdata::scalar("select lastbackup from prefer").toString(), "KEEP.ZIP");
}

TEST_F(FrmBackupTest, FailedRestoreShowsItsMessageAndKeepsTheFiles)
{
    // Not an archive at all.
    {
        // Plain bytes under a ZIP name make the restore job fail once it runs.
        QFile bad(out_ + "/BAD.ZIP");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a zip archive");
    }
    TfrmBackup f(3000010);
    f.show();
    f.edtFile->setText("BAD.ZIP");
    QTest::keyClicks(f.edtYes, "YES");
    f.cmdStartClick();
    f.waitForJob();
    ASSERT_EQ(prompter_.records().size(), 1);
    EXPECT_EQ(prompter_.records()[0].message.kind, ui::MessageKind::Error);
    EXPECT_FALSE(prompter_.records()[0].message.text.isEmpty());
    EXPECT_TRUE(lines(f).last().startsWith("Restore Not Completed At "));
    EXPECT_FALSE(lines(f).contains("2 Files Processed."));
    EXPECT_EQ(f.StatusBar1->panelText(0), "Ready");
    // The failed restore leaves the company's own files as they were, so the main thread still
    // reads the fixture's name.
    EXPECT_EQ(cdata::scalar("select coname from prefer").toString(), "Test Co");
}
