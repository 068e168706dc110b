/*
 * Tests the report-template update window: its list of template files with a default skip list,
 * the folder checks that gate the Update button, and the copy run that goes on in the background.
 * The fixture adds a preferences row and writes two source templates dated ten days back, so any
 * target written at the current time counts as newer. Tests set the source and target edits, call
 * checkFolders before cmdUpdateClick, and wait with waitForJob before reading outcomes from the
 * list rows, the status bar and the prompter's last message. Tick states and the target folder
 * carry over between windows through the preferences row.
 */
#include "maintenance/forms/frmupdreport.h"
#include "maintenance/reportfiles.h"
#include "platform/ui/widgets/statusbar.h"
#include "tests/support/companyfixture.h"

#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// A failed open records a fatal failure and returns from this helper only; the calling test goes
// on.
void writeFile(const QString& Path, const QByteArray& Bytes, const QDateTime& When)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
    f.setFileTime(When, QFileDevice::FileModificationTime);
}

// An absent or unreadable file gives an empty array, which compares unequal to any expected
// content.
QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class UpdreportTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("insert into prefer (coname) values ('Test Co')");
        source_ = temp_.sub("source");
        target_ = temp_.sub("target");
        // Ten days old, so a target file written now is newer than its source and must be kept
        // rather than overwritten.
        const QDateTime older = QDateTime::currentDateTime().addDays(-10);
        // Written in mixed case: the list still shows it as REPPVR.RTM, and the copy keeps the
        // source's own spelling in the target folder.
        writeFile(source_ + "/repPvr.rtm", "new pvr", older);
        writeFile(source_ + "/REPARCN.RTM", "new arcn", older);
    }
    // Matches the name followed by a space, so a row is still found whatever description or
    // outcome follows the file name; gives -1 when no row matches.
    int row(TfrmUpdreport& f, const QString& Name)
    {
        for (int i = 0; i < f.lstFiles->count(); ++i)
            if (f.lstFiles->item(i)->text().startsWith(Name + " ")) return i;
        return -1;
    }
    QString source_, target_;
};

TEST_F(UpdreportTest, ListOffersTheTemplatesWithTheDefaultSkipListUnticked)
{
    TfrmUpdreport f;
    EXPECT_EQ(f.edtSource->text(), ProgramDir);
    ASSERT_GT(f.lstFiles->count(), 10);
    int separators = 0;
    // Exactly one separator row divides the list.
    for (int i = 0; i < f.lstFiles->count(); ++i) separators += f.lstFiles->item(i)->text() == ReportSeparatorText();
    EXPECT_EQ(separators, 1);
    for (const char* skipped : {"REPINV.RTM", "REPPVR.RTM", "REPARCN.RTM"}) {
        ASSERT_GE(row(f, skipped), 0) << skipped;
        EXPECT_EQ(f.lstFiles->item(row(f, skipped))->checkState(), Qt::Unchecked) << skipped;
    }
    // What the user leaves unticked stays so the next time.
    const int other = row(f, "REPGLTRN.RTM") >= 0 ? row(f, "REPGLTRN.RTM") : f.lstFiles->count() - 1;
    // The file name is read back from the row text so the same entry can be found by name in the
    // second window.
    const QString otherName = ReportEntryFileName(f.lstFiles->item(other)->text());
    EXPECT_EQ(f.lstFiles->item(other)->checkState(), Qt::Checked);
    f.lstFiles->item(other)->setCheckState(Qt::Unchecked);
    f.lstFiles->item(row(f, "REPINV.RTM"))->setCheckState(Qt::Checked);
    f.edtTarget->setText(target_);
    // Rejecting the window still stores the tick states and the target folder, which the second
    // window g reads back.
    f.reject();
    EXPECT_EQ(scalar("select updrepdir from prefer").toString(), target_);
    TfrmUpdreport g;
    EXPECT_EQ(g.lstFiles->item(row(g, otherName))->checkState(), Qt::Unchecked);
    EXPECT_EQ(g.lstFiles->item(row(g, "REPINV.RTM"))->checkState(), Qt::Checked);
    // Left alone, REPPVR.RTM keeps its place on the default skip list.
    EXPECT_EQ(g.lstFiles->item(row(g, "REPPVR.RTM"))->checkState(), Qt::Unchecked);
    EXPECT_EQ(g.edtTarget->text(), target_);
}

TEST_F(UpdreportTest, FolderChecks)
{
    TfrmUpdreport f;
    struct Case {
        QString source, target, sourceHint, targetHint;
    };
    // The upper-cased copy of the source is refused as the same folder, so the comparison ignores
    // case. target_ as source is refused for holding no report files. A missing target subfolder
    // fails on the target side only.
    const std::vector<Case> cases{
        {source_, target_, "", ""},
        {"", target_, "Directory cannot be blank", ""},
        {source_, source_.toUpper(), "Directory cannot be the same as the target directory", "Directory cannot be the same as the source directory"},
        {source_, source_, "Directory cannot be the same as the target directory", "Directory cannot be the same as the source directory"},
        {target_, source_, "Directory does not contain the report files", ""},
        {source_, target_ + "/none", "", "Directory does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString() + " -> " + c.target.toStdString());
        f.edtSource->setText(c.source);
        f.edtTarget->setText(c.target);
        f.checkFolders();
        EXPECT_EQ(f.edtSource->toolTip(), c.sourceHint);
        EXPECT_EQ(f.edtTarget->toolTip(), c.targetHint);
        // Update is enabled only when neither edit carries a hint.
        EXPECT_EQ(f.cmdUpdate->isEnabled(), c.sourceHint.isEmpty() && c.targetHint.isEmpty());
    }
}

TEST_F(UpdreportTest, UpdateCopiesMissingOrOlderTargetsOnly)
{
    TfrmUpdreport f;
    // Shown so that isVisible can tell whether reject closed the window while the job ran.
    f.show();
    f.edtSource->setText(source_);
    f.edtTarget->setText(target_);
    // Only three rows end up ticked: REPPVR.RTM exists only in the source, REPARCN.RTM gets a
    // newer target below, and REPINV.RTM is not in the source at all.
    f.selectAll(false);
    f.lstFiles->item(row(f, "REPPVR.RTM"))->setCheckState(Qt::Checked);
    f.lstFiles->item(row(f, "REPARCN.RTM"))->setCheckState(Qt::Checked);
    const int inv = row(f, "REPINV.RTM");
    f.lstFiles->item(inv)->setCheckState(Qt::Checked);
    // A newer target is kept.
    writeFile(target_ + "/REPARCN.RTM", "mine", QDateTime::currentDateTime());
    f.checkFolders();
    ASSERT_TRUE(f.cmdUpdate->isEnabled());
    f.cmdUpdateClick();
    // The copies run on: the window stays disabled and open meanwhile.
    EXPECT_TRUE(f.jobRunning());
    EXPECT_FALSE(f.isEnabled());
    // Rejecting while the job runs leaves the window open, as isVisible after the wait shows.
    f.reject();
    f.waitForJob();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(f.StatusBar1->panelText(0), "Ready");
    const int total = f.lstFiles->count();
    // With a count of one the message says File; the second run's count of zero says Files.
    EXPECT_EQ(prompter_.messages().last(), QString("1 Out Of %1 File Updated").arg(total));
    EXPECT_TRUE(f.lstFiles->item(row(f, "REPPVR.RTM"))->text().endsWith("RTM (*Updated)")) << f.lstFiles->item(row(f, "REPPVR.RTM"))->text().toStdString();
    EXPECT_EQ(readFile(target_ + "/repPvr.rtm"), "new pvr");
    EXPECT_TRUE(f.lstFiles->item(row(f, "REPARCN.RTM"))->text().endsWith(" (Skipped. Source And Target Files Are The Same)"));
    EXPECT_EQ(readFile(target_ + "/REPARCN.RTM"), "mine");
    EXPECT_TRUE(f.lstFiles->item(inv)->text().endsWith(" (Source File Not Found)"));
    // Takes a neighbour of REPINV.RTM that is not the separator; selectAll(false) left it
    // unticked.
    const int other = inv + 1 < total && f.lstFiles->item(inv + 1)->text() != ReportSeparatorText() ? inv + 1 : inv - 1;
    EXPECT_TRUE(f.lstFiles->item(other)->text().endsWith(" (Not Selected For Processing)"));
    // The outcome is appended after a single space.
    EXPECT_FALSE(f.lstFiles->item(other)->text().contains("  "));

    // A second run replaces the outcomes: the copied file is now the same.
    f.cmdUpdateClick();
    f.waitForJob();
    EXPECT_EQ(prompter_.messages().last(), QString("0 Out Of %1 Files Updated").arg(total));
    const QString pvr = f.lstFiles->item(row(f, "REPPVR.RTM"))->text();
    EXPECT_TRUE(pvr.endsWith(" (Skipped. Source And Target Files Are The Same)")) << pvr.toStdString();
    // The second run's outcome replaces the earlier "(*Updated)" rather than being added after it.
    EXPECT_EQ(pvr, "REPPVR.RTM (Skipped. Source And Target Files Are The Same)");
}
