/*
 * Tests the GAF export window and its listing. ExpgafForm starts from an empty company whose only
 * preference row names the file GAFNAME.TXT. It checks folder and date validation, an export that
 * runs while the window stays disabled, failure messages, and that a failed export leaves the
 * earlier file and log untouched. ExpgafListing adds GafFixture's March data and swaps the report
 * previewer for one that prints to a text device. Its tests can then read the listing line by line
 * and check when View/Print is allowed. Messages shown to the user are read from prompter_ and
 * cleared between steps.
 */
#include "core/dtaqry3.h"
#include "core/utils.h"
#include "ledger/forms/frmexpgaf.h"
#include "platform/report/devices.h"
#include "platform/report/report.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/statusbar.h"
#include "tests/ledger/gaffixture.h"
#include "tests/support/companyfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/paintedtexts.h"
#include "tests/support/shots.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {

class ExpgafForm : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Pins the program date to 15/04/2017 so the test does not depend on the day it runs.
        ProgramDate = QDate(2017, 4, 15);
        // The folder is left empty, and the first test expects the folder edit to fall back to
        // DataDir.
        sql("delete from prefer");
        sql("insert into prefer (gafname, gafdir) values ('GAFNAME.TXT', '')");
    }
    // The export target, a temporary folder owned by the fixture.
    testsupport::TempFolder out_;
};

TEST_F(ExpgafForm, FolderChecksExportAndTheRememberedFolder)
{
    TfrmExpgaf f;
    EXPECT_EQ(f.edtGafdir()->text(), DataDir);
    // The folder does not exist yet, so leaving the edit must flag it and turn OK off.
    f.edtGafdir()->setText(out_.path() + "/Missing");
    f.edtGafdirExit();
    EXPECT_EQ(f.edtGafdir()->toolTip(), "Directory does not exist");
    EXPECT_FALSE(f.cmdOK()->isEnabled());
    f.edtGafdir()->setText(out_.path() + "/Gaf");
    // The path is typed before the folder is created; the check only runs on edtGafdirExit, so the
    // folder need only exist by then.
    out_.sub("Gaf");
    f.edtGafdirExit();
    EXPECT_TRUE(f.cmdOK()->isEnabled());
    f.datStarting()->setDate(QDate(2017, 3, 1));
    f.datEnding()->setDate(QDate(2017, 3, 31));
    f.show();
    // The window must be on screen so the status panel really paints and PaintedTexts can record
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, testsupport::kNoLimit));
    // Records every text the first status panel paints, including ones replaced before the test
    // could read them.
    testsupport::PaintedTexts painted(f.staBar()->panel(0));
    f.cmdOKClick();
    // The export runs on the window's job runner: until its end has been
    // handled the window is disabled and neither the close box, Esc nor
    // Close ends it.
    ASSERT_TRUE(f.exporting());
    EXPECT_FALSE(f.isEnabled());
    // Both closing paths are tried while the export is still running.
    f.close();
    f.reject();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(prompter_.messages().isEmpty()) << "the closing message comes after the export";
    f.waitForExport();
    EXPECT_EQ(prompter_.messages(), QStringList({"GAF created successfully"}));
    EXPECT_TRUE(QFile::exists(out_.path() + "/Gaf/GAFNAME.TXT"));
    // Every step's text is shown, in order, however fast the export went.
    QStringList steps;
    for (const QString& t : painted.texts)
        if (t != "Ready") steps << t;
    // "Creating GL Data..." appears twice, before and after the serializing step.
    EXPECT_EQ(steps, QStringList({"Preparing Files...", "Creating Company Data...", "Creating Purchases Data...",
                                  "Creating Supplies Data...", "Creating GL Data...", "Serializing Transactions...",
                                  "Creating GL Data...", "Export Completed..."}))
        << steps.join("|").toStdString();
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(f.cmdPrint()->isEnabled());

    // A file that cannot be written.
    QFile::remove(out_.path() + "/Gaf/GAFNAME.TXT");
    // A folder under the file's name makes the file impossible to write.
    out_.sub("Gaf/GAFNAME.TXT");
    prompter_.clear();
    f.cmdOKClick();
    f.waitForExport();
    ASSERT_EQ(prompter_.messages().size(), 1);
    // The cause on a second line.
    EXPECT_TRUE(prompter_.messages().value(0).startsWith("Unable to create GAF\n")) << prompter_.messages().join("|").toStdString();
    f.reject();
    // After the window closes, the folder from the edit is stored in prefer, even though the last
    // export failed.
    EXPECT_EQ(scalar("select gafdir from prefer").toString(), out_.path() + "/Gaf");
}

// An export that fails on its way leaves the file of the last one whole and
// no log row of its own.
TEST_F(ExpgafForm, AFailedExportLeavesTheLastFileAsItWas)
{
    // With user logging on, each successful export adds one EXPGAF row to userlog.
    Settings[slot::LogUser] = true;
    TfrmExpgaf f;
    f.edtGafdir()->setText(out_.path());
    f.edtGafdirExit();
    f.datStarting()->setDate(QDate(2017, 3, 1));
    f.datEnding()->setDate(QDate(2017, 3, 31));
    f.cmdOKClick();
    f.waitForExport();
    ASSERT_EQ(prompter_.messages(), QStringList({"GAF created successfully"}));
    QFile file(out_.path() + "/GAFNAME.TXT");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray last = file.readAll();
    file.close();
    const int logged = scalar("select count(*) from userlog where action='EXPGAF'").toInt();
    ASSERT_EQ(logged, 1);

    // The trigger aborts every userlog insert with "disk full", so the export fails at its logging
    // step. The message, file and log checks below follow from that.
    native("create trigger faillog before insert on userlog begin select raise(abort, 'disk full'); end");
    f.datEnding()->setDate(QDate(2017, 4, 30));
    prompter_.clear();
    f.cmdOKClick();
    f.waitForExport();
    // Dropped before the checks so a failed expectation cannot leave the trigger behind.
    native("drop trigger faillog");
    EXPECT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages().value(0).startsWith("Unable to create GAF\n")) << prompter_.messages().join("|").toStdString();
    EXPECT_TRUE(prompter_.messages().value(0).contains("disk full")) << prompter_.messages().join("|").toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), last);
    // Only the one file remains, so the failed run left no other file in the folder.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files), QStringList({"GAFNAME.TXT"}));
    EXPECT_EQ(scalar("select count(*) from userlog where action='EXPGAF'").toInt(), logged);
}

TEST_F(ExpgafForm, DateChecks)
{
    TfrmExpgaf f;
    f.datStarting()->setDate(QDate(2017, 5, 1));
    f.datEnding()->setDate(QDate(2017, 4, 30));
    // Start after end: each exit checks its own field against the other.
    f.datStartingExit();
    EXPECT_EQ(f.datStarting()->toolTip(), "Starting date must be earlier than the ending date");
    f.datEndingExit();
    EXPECT_EQ(f.datEnding()->toolTip(), "Ending date must be later than the starting date");
    // Leaving the ending date clears the starting date's message, so only the field just left
    // carries one.
    EXPECT_EQ(f.datStarting()->toolTip(), "");
    // An invalid QDate stands for an empty field.
    f.datEnding()->setDate(QDate());
    f.datEndingExit();
    EXPECT_EQ(f.datEnding()->toolTip(), "Field cannot be blank");
    EXPECT_FALSE(f.cmdOK()->isEnabled());
}

// The listing: the golden March fixture exported, then shown through
// "repGAF.rtm" with the preview laid out on the text device.
class ExpgafListing : public GafFixture {
protected:
    void SetUp() override
    {
        GafFixture::SetUp();
        // Exports go to the temporary folder, and the template is copied to where the form looks
        // for it in DataDir.
        sql("update prefer set gafdir=:d", {{"d", out_.path()}});
        QFile::copy(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/repGAF.rtm"), DataDir + "/repGAF.rtm");
        // With modules emptied, the refusal test shows that print is refused, so this value is
        // what lets the listing run.
        sql("update mnpsmain set modules='_4000855_'");
        // The previewer counts its calls and prints the report to the text device. printed_ keeps
        // the last output, one entry per line.
        report::setPreviewer([this](report::Report& r) {
            ++previews_;
            QBuffer text;
            text.open(QIODevice::WriteOnly);
            report::TextDevice device(text);
            r.printTo(device);
            printed_ = QString::fromUtf8(text.data()).split('\n');
            if (previews_ == 1) keepFirstPage(r);
        });
    }
    void TearDown() override
    {
        // Removed so no later test calls a lambda holding this destroyed fixture.
        report::setPreviewer(nullptr);
        GafFixture::TearDown();
    }

    // The first page as PDF and PNG beside the test program, to look at.
    static void keepFirstPage(report::Report& r)
    {
        report::PdfDevice pdf(QDir::current().filePath("gaf-listing.pdf"));
        r.printTo(pdf);
        report::PageList pages;
        report::PageListDevice device(pages);
        r.printTo(device);
        // An empty report has no first page to draw.
        if (pages.pageCount() == 0) return;
        // 150 dpi: 150 / 25.4 ≈ 5.906 dots per mm, so A4 landscape (297 x 210 mm) gives 1754 x
        // 1240 pixels and 5906 dots per metre.
        constexpr double dotsPerMm = 150 / 25.4;
        QImage image(qRound(297 * dotsPerMm), qRound(210 * dotsPerMm), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
        image.fill(Qt::white);
        QPainter painter(&image);
        report::paintPage(painter, pages.page(0));
        painter.end();
        image.save(QDir::current().filePath("gaf-listing.png"), "PNG");
    }

    // The texts the preview printed in the named element, in order.
    QStringList printedTexts(const QString& element) const
    {
        QStringList texts;
        for (const QString& l : printed_)
            if (l.section('|', 2, 2) == element) texts << l.section('|', 6);
        return texts;
    }

    // Counts previewer calls, so a refused or failed print shows as 0.
    int previews_ = 0;
    QStringList printed_;
};

TEST_F(ExpgafListing, ViewPrintListsTheExportedFileLineByLine)
{
    // Slot 1 of ReportParams carries the company name into the report.
    ReportParams[1] = QStringLiteral("CONTOH SDN BHD");  // the company name, set when the company opens
    TfrmExpgaf f;
    // Before any export, print is off and the wide-paper note hidden.
    EXPECT_FALSE(f.cmdPrint()->isEnabled());
    EXPECT_TRUE(f.lblNote()->isHidden());
    f.datStarting()->setDate(QDate(2017, 3, 1));
    f.datEnding()->setDate(QDate(2017, 3, 31));
    f.cmdOKClick();
    f.waitForExport();
    ASSERT_EQ(prompter_.messages(), QStringList({"GAF created successfully"}));
    ASSERT_TRUE(f.cmdPrint()->isEnabled());
    EXPECT_FALSE(f.lblNote()->isHidden());
    EXPECT_EQ(f.lblNote()->text(), "If report is printed, wide paper is required.");
    EXPECT_EQ(f.statusText(), "Ready");
    testsupport::saveShot(&f, "frmexpgaf.png");

    f.cmdPrintClick();
    ASSERT_EQ(previews_, 1);
    QFile golden(QStringLiteral(LEDGRO_SOURCE_DIR "/tests/ledger/golden/gaf_march2017.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The golden file is Latin-1 with CR LF endings. Splitting leaves an empty last element, which
    // is removed.
    QStringList expected = QString::fromLatin1(golden.readAll()).split("\r\n");
    expected.removeLast();  // after the last CR LF
    EXPECT_EQ(printedTexts("dbtLine"), expected);
    // Line numbers run 1..n, one per file line.
    const QStringList numbers = printedTexts("dbtLncnt");
    ASSERT_EQ(numbers.size(), expected.size());
    EXPECT_EQ(numbers.first(), "1");
    EXPECT_EQ(numbers.last(), QString::number(expected.size()));
    const QString path = out_.path() + "/GAFNAME.TXT";
    // The title joins the period, the file's path and its timestamp in dd/MM/yyyy hh:mm:ss.
    EXPECT_EQ(printedTexts("dbtStr1"),
              QStringList({"GAF Report For Taxable Period 01/03/2017 To 31/03/2017 (" + path + " - " +
                           GetFileDate(path).toString("dd/MM/yyyy hh:mm:ss") + ")"}));
    EXPECT_EQ(printedTexts("dbtConame"), QStringList({"CONTOH SDN BHD"}));
    EXPECT_EQ(f.statusText(), "Ready");
}

TEST_F(ExpgafListing, RefusedAccessAndMissingTemplate)
{
    TfrmExpgaf f;
    f.datStarting()->setDate(QDate(2017, 3, 1));
    f.datEnding()->setDate(QDate(2017, 3, 31));
    f.cmdOKClick();
    f.waitForExport();
    ASSERT_TRUE(f.cmdPrint()->isEnabled());

    // Without this module value print is refused with one message, no preview runs and the dialog
    // keeps result 0.
    sql("update mnpsmain set modules=''");
    prompter_.clear();
    f.cmdPrintClick();
    EXPECT_EQ(previews_, 0);
    EXPECT_EQ(prompter_.messages().size(), 1);  // the refusal
    EXPECT_EQ(f.result(), 0);

    sql("update mnpsmain set modules='_4000855_'");
    // With the template gone the user is told by name. The path is compared case-insensitively,
    // and the dialog ends rejected.
    QFile::remove(DataDir + "/repGAF.rtm");
    prompter_.clear();
    f.show();
    f.cmdPrintClick();
    EXPECT_EQ(previews_, 0);
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_EQ(prompter_.messages().first().compare("Report file " + DataDir + "/repGAF.rtm not found",
                                                   Qt::CaseInsensitive),
              0);
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_F(ExpgafListing, ViewPrintStaysOffUntilAnExportSucceeds)
{
    TfrmExpgaf f;
    f.datStarting()->setDate(QDate(2017, 3, 1));
    f.datEnding()->setDate(QDate(2017, 3, 31));
    // The file name is a folder: nothing can be written.
    QDir().mkpath(out_.path() + "/GAFNAME.TXT");
    f.cmdOKClick();
    f.waitForExport();
    ASSERT_EQ(prompter_.messages().size(), 1);
    // The cause on a second line.
    EXPECT_TRUE(prompter_.messages().value(0).startsWith("Unable to create GAF\n")) << prompter_.messages().join("|").toStdString();
    // After the failure, print stays off and the note hidden, while OK and Cancel work again.
    EXPECT_FALSE(f.cmdPrint()->isEnabled());
    EXPECT_TRUE(f.lblNote()->isHidden());
    EXPECT_TRUE(f.cmdOK()->isEnabled());
    EXPECT_TRUE(f.cmdCancel()->isEnabled());
}

}  // namespace
