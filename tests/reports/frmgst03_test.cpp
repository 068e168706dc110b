// The GST-03 return run from the print and list dialog: the checks, the
// question, the printed return and the TAP file message, and "Upd. Sub.".

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "reports/forms/frmreports.h"
#include "tests/reports/reportfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the report dialog through a March 2024 tax return run, with answers, messages, preview
// counts and printed text taken from the fixture's prompter_, previews_ and lastText_. openMarch
// seeds an industry code and makes it the preferred one, opens and shows the dialog, lets pending
// events run, then sets the period and the TAP folder. Each test then calls cmdOKClick and reads
// what the run left behind. addReturnCodes has to run before a run can get past the tax-code
// check: it supplies the four codes the test deletes and expects, and sets SR's gst03maptax to 5b.
class FrmGst03 : public ReportFixture {
protected:
    // Returns a shown dialog set to 1 to 31 March 2024, with folder as the TAP folder; the caller
    // owns it and closes it with reject.
    std::unique_ptr<TfrmReports> openMarch(const QString& folder)
    {
        // The insert comes before the update so that defmsic names a code that exists in indcode.
        sql("insert into indcode (code, name) values ('47190', 'Retail')");
        sql("update prefer set defmsic='47190'");
        auto f = std::make_unique<TfrmReports>(4000845);
        f->show();
        // Lets anything the dialog queued while showing run before the test sets its fields, so
        // the dates and folder below are the last values written.
        QApplication::processEvents();
        f->datStarting->setDate(QDate(2024, 3, 1));
        f->datEnding->setDate(QDate(2024, 3, 31));
        f->edtTapdir->setText(folder);
        return f;
    }
    void addReturnCodes()
    {
        // Only missing codes are inserted, so the helper can follow a test that deleted some of
        // them, or run twice, without duplicate rows; new codes get type SZ and rate 0.
        for (const char* c : {"SR-0", "TX-0", "ZRL", "ZP"}) {
            if (scalar("select count(*) from taxcode where code=:c", {{"c", c}}).toInt() == 0)
                sql("insert into taxcode (code, type, rate) values (:c, 'SZ', 0)", {{"c", c}});
        }
        sql("update taxcode set gst03maptax='5b' where code='SR'");
    }
};

}  // namespace

// Four runs on one dialog: the tax-code check stops the first, a No at the validation question
// stops the second, the third yields the preview, the TAP file and the success message, and the
// fourth aims at a folder that does not exist.
TEST_F(FrmGst03, ChecksQuestionReturnAndTapFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The expected name carries the ending date 31/03/2024 as 240331.
    const QString tap = QDir(dir.path()).filePath("TP240331.TXT");
    auto f = openMarch(dir.path());

    // Without one of the codes the return needs nothing runs.
    sql("delete from taxcode where code in ('SR-0', 'ZP')");
    f->cmdOKClick();
    ASSERT_FALSE(prompter_.records().empty());
    // Both SR-0 and ZP are missing, but the warning names SR-0 only, and no preview is made.
    EXPECT_EQ(prompter_.records().back().message.text, "Tax code SR-0 not found in tax code table");
    EXPECT_EQ(prompter_.records().back().message.kind, ui::MessageKind::Warning);
    EXPECT_EQ(previews_, 0);

    addReturnCodes();
    // The queued No answers the validation question, so the run stops there with no preview and no
    // TAP file.
    prompter_.answer(ui::Button::No);
    f->cmdOKClick();
    EXPECT_EQ(prompter_.records().back().message.text, "Have you validated the transactions and ledgers with NO ERRORS found?");
    EXPECT_EQ(previews_, 0);
    EXPECT_FALSE(QFile::exists(tap));

    // The return and its rows are the run's own; the data modules' queries
    // keep their texts.
    const QString returnSql = dtaQry->qryGst03ret.sqlText(), rowsSql = dtaQry->qryGst03.sqlText();
    prompter_.answer(ui::Button::Yes);
    f->cmdOKClick();
    EXPECT_EQ(previews_, 1);
    EXPECT_EQ(dtaQry->qryGst03ret.sqlText(), returnSql);
    EXPECT_EQ(dtaQry->qryGst03.sqlText(), rowsSql);
    // The row query is also left closed after the run.
    EXPECT_FALSE(dtaQry->qryGst03.active());
    EXPECT_TRUE(lastText_.contains("GST Payable")) << lastText_.toStdString();
    EXPECT_TRUE(lastText_.contains("Mar/24"));
    EXPECT_TRUE(QFile::exists(tap));
    EXPECT_EQ(prompter_.records().back().message.text, "The TAP file has been successfully created");
    // The status bar returns to Ready once the run has finished.
    EXPECT_EQ(f->staStatus->text(), "Ready");

    // A folder that cannot take the file: no success message.
    f->edtTapdir->setText(dir.path() + "/missing");
    prompter_.answer(ui::Button::Yes);
    f->cmdOKClick();
    EXPECT_EQ(prompter_.records().back().message.text, "The TAP file could not be created");
    EXPECT_EQ(prompter_.records().back().message.kind, ui::MessageKind::Error);
    f->reject();
}

TEST_F(FrmGst03, NoDataWritesNoFile)
{
    addReturnCodes();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto f = openMarch(dir.path());
    // Moving the period back a year, to March 2023, leaves the run with no rows.
    f->datStarting->setDate(QDate(2023, 3, 1));
    f->datEnding->setDate(QDate(2023, 3, 31));
    prompter_.answer(ui::Button::Yes);
    f->cmdOKClick();
    EXPECT_EQ(prompter_.records().back().message.text, "No data available after processing");
    EXPECT_EQ(previews_, 0);
    // QDir::Files lists only files, so this shows the run left no TAP or other file in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    f->reject();
}

TEST_F(FrmGst03, UpdateSubmissionOpensTheSubmissionData)
{
    QStringList opened;
    // The hook records each form the dialog asks to open and answers it as if OK were pressed, so
    // no real window appears.
    ui::WindowHookScope hook([&opened](const ui::WindowRequest& r) -> std::optional<int> {
        opened << r.formClass;
        return ui::ModalOk;
    });
    QTemporaryDir dir;
    auto f = openMarch(dir.path());
    EXPECT_EQ(f->cmdGstsub->text(), "Upd. Sub.");
    f->cmdGstsubClick();
    EXPECT_TRUE(opened.isEmpty());  // the user is not allowed the submission data
    // Puts _4000875_ in ADMIN's modules; qryMnpsmain is closed so the second click sees the
    // updated row and the form opens.
    sql("update mnpsmain set modules='_4000875_' where name='ADMIN'");
    dtaQry3->qryMnpsmain.close();
    f->cmdGstsubClick();
    EXPECT_EQ(opened, QStringList{"TfrmGstsub"});
    f->reject();
}

TEST_F(FrmGst03, TheTapFolderKeepsItsCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A lower-case folder name with a space, created before the dialog checks it.
    const QString lower = QDir(dir.path()).filePath("gst returns");
    ASSERT_TRUE(QDir().mkpath(lower));
    auto f = openMarch(lower);
    f->checkTapdir();
    // checkTapdir leaves the text exactly as typed and does not mark the field.
    EXPECT_EQ(f->edtTapdir->text(), lower);
    EXPECT_FALSE(f->isMarked(f->edtTapdir));
    f->reject();

    // With no folder stored the company folder is proposed as it is named.
    sql("update prefer set tapdir=''");
    // A fresh dialog is opened because the proposed folder is filled in when the dialog opens.
    auto g = std::make_unique<TfrmReports>(4000845);
    g->show();
    QApplication::processEvents();
    EXPECT_EQ(g->edtTapdir->text(), DataDir);
    g->reject();
}

TEST_F(FrmGst03, ReturnToPdf)
{
    addReturnCodes();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto f = openMarch(dir.path());
    // A typed name keeps its case, folder and file alike (on Linux the
    // capitalised name is another file).
    const QString folder = QDir(dir.path()).filePath("gst returns");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Output goes to the named file; checkFilename appends .pdf to a name without an extension, so
    // folder/march becomes folder/march.pdf.
    f->rdbFile->setChecked(true);
    f->edtFilename->setText(folder + "/march");
    f->checkFilename();
    const QString pdf = folder + "/march.pdf";
    EXPECT_EQ(f->edtFilename->text(), pdf);
    prompter_.answer(ui::Button::Yes);
    f->cmdOKClick();
    // On failure the prompter's messages are joined into the assertion text.
    ASSERT_TRUE(QFileInfo::exists(pdf)) << prompter_.messages().join("/").toStdString();
    QProcess text;
    // pdftotext -layout writes the PDF's text to stdout; if the program cannot run,
    // waitForFinished returns false and the test is skipped rather than failed.
    text.start("pdftotext", {"-layout", pdf, "-"});
    if (!text.waitForFinished(-1)) GTEST_SKIP() << "pdftotext not available";
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("GST-03 Tax Return For The Taxable Period From 01/03/2024 To 31/03/2024")) << out.toStdString();
    EXPECT_TRUE(out.contains("Std Rated Supplies"));
    EXPECT_TRUE(out.contains("Mar/24"));
    // The industry breakdown ends with its remainder, and the return says
    // which output tax the ledger does not hold.
    EXPECT_TRUE(out.contains("Others")) << out.toStdString();
    EXPECT_TRUE(out.contains("delivery orders for future supply")) << out.toStdString();
    // Renders the pages to PNG files in the working directory at 80 dpi; the result is not
    // checked.
    QProcess::execute("pdftoppm", {"-png", "-r", "80", pdf, QDir::current().filePath("frmgst03-page")});
    f->reject();
}
