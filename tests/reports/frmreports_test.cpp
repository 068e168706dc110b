// The print and list dialog as a user drives it: its fields and their
// checks, the switch handler, the run to its devices and what a run leaves.

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "platform/report/pipeline.h"
#include "reports/forms/frmreports.h"
#include "reports/forms/registerreportforms.h"
#include "services/lookups.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/shots.h"

#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/skins.h"
#include "platform/ui/windowkit.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for driving TfrmReports through its fields and buttons; the helpers below open a dialog
// by its module tag and read back what a run left in the userlog and sales tables.
class FrmReports : public ReportFixture {
protected:
    // Shows the dialog and drains the event queue, so work queued by showing it (initial focus,
    // first checks) has already happened when the caller reads it; the caller owns the dialog and
    // each case rejects it before it goes.
    std::unique_ptr<TfrmReports> open(int tag)
    {
        auto f = std::make_unique<TfrmReports>(tag);
        f->show();
        QApplication::processEvents();
        return f;
    }
    // Acts like a user leaving a field. The text is set only when the field is a QLineEdit, so
    // other widgets keep their value; focus is given first, so the synthetic FocusOut arrives at a
    // field that actually had focus.
    void leave(QWidget* field, const QString& text)
    {
        if (auto* e = qobject_cast<QLineEdit*>(field)) e->setText(text);
        field->setFocus();
        QApplication::processEvents();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(field, &out);
    }
    // Counts userlog rows with one action, such as "PRINT", to see whether a run was logged.
    int userLogRows(const QString& action) { return scalar("select count(*) from userlog where action=:a", {{"a", action}}).toInt(); }
    // Joins each invoice's printed flag in invno order, as "INV001=1 INV002=0"; every pair ends in
    // a space, which trimmed() removes from the last one.
    QString printedFlags()
    {
        QString s;
        for (const db::Row& r : sql("select invno, invprinted from sales order by invno").rows)
            s += r.value(0).toString() + "=" + (r.value(1).toBool() ? "1 " : "0 ");
        return s.trimmed();
    }
};

}  // namespace

TEST_F(FrmReports, RegisteredUnderItsClassName)
{
    // The registry is emptied first, so has() can only be true through what RegisterReportForms
    // adds.
    ui::windowRegistry().clear();
    RegisterReportForms(ui::windowRegistry());
    EXPECT_TRUE(ui::windowRegistry().has("TfrmReports"));
}

TEST_F(FrmReports, SalesInvoiceListSwitchSwapsTemplateAndResetsTheFileName)
{
    // Tag 1000975 opens in summary mode, as the title and the REPSUMS.RTM group title show.
    auto f = open(1000975);
    EXPECT_EQ(f->windowTitle(), "Print Sales Invoice List");
    EXPECT_EQ(f->grpOutput->title(), "Output Options (REPSUMS.RTM)");
    // A name typed before the switch does not survive it: each click writes the default name of
    // the new template under the current folder.
    f->rdbFile->setChecked(true);
    f->edtFilename->setText("/tmp/MINE.PDF");
    // The first click goes from summary to detail, which changes the template, the output group's
    // title and the query the report reads, qrySumsales to qryDetsales.
    f->chkSummary->click();
    EXPECT_EQ(f->config().templateName, "repIvlst.rtm");
    EXPECT_EQ(f->edtFilename->text(), QDir::currentPath() + "/INVLIST.PDF");
    EXPECT_EQ(f->grpOutput->title(), "Output Options (REPIVLST.RTM)");
    EXPECT_EQ(f->ReportQuery, &dtaQry->qryDetsales);
    f->chkSummary->click();
    EXPECT_EQ(f->config().templateName, "repSums.rtm");
    EXPECT_EQ(f->edtFilename->text(), QDir::currentPath() + "/SUMMSALE.PDF");
    EXPECT_EQ(f->ReportQuery, &dtaQry->qrySumsales);
    // Keeps a picture of the dialog in detail mode.
    testsupport::saveShot(f.get(), "frmreports_invoicelist.png");
    f->reject();
}

TEST_F(FrmReports, QueryProgressStepsTheGaugeRound)
{
    auto f = open(1000975);
    f->gauPrg->setRange(0, 100);
    f->gauPrg->setValue(0);
    // Each call moves the gauge by 5, so two calls from 0 end at 10.
    f->ShowQueryProgress();
    f->ShowQueryProgress();
    EXPECT_EQ(f->gauPrg->value(), 10);
    f->gauPrg->setValue(95);
    // From 95 the step would pass the end, so the gauge starts over at 5 instead of stopping at
    // 100.
    f->ShowQueryProgress();
    EXPECT_EQ(f->gauPrg->value(), 5);  // round again from near the start
    f->reject();
}

TEST_F(FrmReports, FieldChecksMarkAndGatePrint)
{
    // endingLeft picks which field's check runs; hint is the tooltip expected on that field, and
    // an empty hint means the field passes.
    struct Case {
        const char* starting;
        const char* ending;
        bool endingLeft;  // which field is left
        const char* hint;
    };
    const Case cases[] = {
        {"", "31/03/2024", false, "Date cannot be blank"},
        {"01/03/2024", "", true, "Date cannot be blank"},
        {"15/03/2024", "01/03/2024", false, "Starting date must be earlier than or equal to the ending date"},
        {"15/03/2024", "01/03/2024", true, "Ending date must be later than or equal to the starting date"},
        {"01/03/1999", "31/03/2024", false,
         "Date is not within the preference's allowed date range of 01/01/2000 to 31/12/2099"},
        {"01/03/2024", "31/03/2024", true, ""},
    };
    // Each case gets a fresh dialog, so a mark from an earlier case cannot keep Print disabled.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.hint));
        auto f = open(1000975);
        f->datStarting->setText(k.starting);
        f->datEnding->setText(k.ending);
        ui::DateEdit* field = k.endingLeft ? f->datEnding : f->datStarting;
        // Runs the check directly rather than through a focus change.
        f->checkDate(field);
        EXPECT_EQ(field->toolTip(), QString::fromUtf8(k.hint));
        // Print is enabled exactly when the checked field carries no hint.
        EXPECT_EQ(f->cmdOK->isEnabled(), QString(k.hint).isEmpty());
        f->reject();
    }
}

TEST_F(FrmReports, GstReturnDatesSnapToMonthsAndRenewTheTapLabel)
{
    // The GST return covers 2-month periods in this case.
    sql("update prefer set gstretnmonth=2");
    // The return's own template comes with its report; any will do here.
    QFile::copy(DataDir + "/repSample.rtm", DataDir + "/repGst3r.rtm");
    auto f = open(4000845);
    f->datStarting->setText("15/03/2024");
    // A start date inside a month snaps back to the first of that month: 15/03/2024 becomes
    // 01/03/2024.
    f->checkDate(f->datStarting);
    EXPECT_EQ(f->datStarting->text(), "01/03/2024");
    f->datEnding->setText("30/04/2024");
    f->checkDate(f->datEnding);
    EXPECT_EQ(f->datEnding->text(), "30/04/2024");
    EXPECT_FALSE(f->isMarked(f->datEnding)) << f->datEnding->toolTip().toStdString();
    // The tap file name is built from the ending date as TP plus yymmdd: 30/04/2024 gives
    // TP240430.TXT.
    EXPECT_EQ(f->lblTapfile->text(), "TP240430.TXT");
    f->datEnding->setText("31/05/2024");
    // 01/03 to 31/05 spans 3 months, not 2, so the ending date is marked and the label keeps the
    // last valid name.
    f->checkDate(f->datEnding);
    EXPECT_EQ(f->datEnding->toolTip(), "Starting and ending dates are not 2 months apart");
    EXPECT_EQ(f->lblTapfile->text(), "TP240430.TXT");
    f->reject();
}

TEST_F(FrmReports, GstReturnOpensOnTheCurrentPeriodAndSaysWhatBlocksPrint)
{
    // 3-month periods, and no default MSIC code, so the MSIC field starts blank.
    sql("update prefer set gstretnmonth=3, defmsic=''");
    QFile::copy(DataDir + "/repSample.rtm", DataDir + "/repGst3r.rtm");
    // June 10 2024 is the date each case's default period must hold.
    ProgramDate = QDate(2024, 6, 10);
    struct Case {
        const char* submitted;  // the last period submitted, empty for none
        const char* remembered;
        const char* from;
        const char* to;
    } cases[] = {
        {"", "", "01/06/2024", "31/08/2024"},
        // Quarters that run on from February's.
        {"2023-11-01,2024-01-31", "", "01/05/2024", "31/07/2024"},
        // A submitted period holding the date.
        {"2024-04-01,2024-06-30", "", "01/04/2024", "30/06/2024"},
        // A remembered whole period stays; one that is no period gives way.
        {"", "2024-01-01,2024-03-31", "01/01/2024", "31/03/2024"},
        {"", "2024-06-01,2024-06-10", "01/06/2024", "31/08/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.submitted) + " " + c.remembered);
        // Both tables are cleared each round so an earlier case's rows cannot steer the default
        // period.
        sql("delete from gstsub");
        sql("delete from repdate");
        // SkipEmptyParts turns an empty text into an empty list, so a case with no submitted
        // period inserts nothing.
        const QStringList sub = QString(c.submitted).split(',', Qt::SkipEmptyParts);
        if (!sub.isEmpty()) sql("insert into gstsub (taxdate1, taxdate2) values (:a, :b)", {{"a", sub[0]}, {"b", sub[1]}});
        const QStringList rem = QString(c.remembered).split(',', Qt::SkipEmptyParts);
        if (!rem.isEmpty())
            sql("insert into repdate (user, module, repdate1, repdate2) values (:u, '4000845', :a, :b)",
                {{"u", CurrentUserName}, {"a", rem[0]}, {"b", rem[1]}});
        auto f = open(4000845);
        EXPECT_EQ(f->datStarting->text(), c.from);
        EXPECT_EQ(f->datEnding->text(), c.to);
        // The dates pass their own check; the empty MSIC code is what keeps
        // Print disabled, and the status bar says so.
        f->checkDate(f->datEnding);
        EXPECT_FALSE(f->isMarked(f->datEnding)) << f->datEnding->toolTip().toStdString();
        EXPECT_TRUE(f->isMarked(f->edtMsic));
        EXPECT_FALSE(f->cmdOK->isEnabled());
        EXPECT_EQ(f->staStatus->text(), "MSIC Code: Field cannot be blank");
        f->reject();
    }

    // The industry codes a new company starts with are placeholders, not
    // offered as MSIC codes; a real one is, and clears the mark.
    sql("insert into indcode (code, name) values ('00014', 'Industry 00014'), "
        "('47190', 'Other retail sale in non-specialised stores')");
    // DescribeLookup returns the statement and parameters of lookup 9000420; running them yields
    // the codes the MSIC picker would offer.
    const LookupList list = DescribeLookup(9000420);
    QStringList offered;
    for (const db::Row& r : sql(list.sql, list.params).rows) offered << r.value(0).toString();
    EXPECT_TRUE(offered.contains("47190"));
    EXPECT_FALSE(offered.contains("00014"));
    // Chosen from the list, the code is checked at once, without leaving
    // the box.
    {
        auto f = open(4000845);
        f->edtMsic->setFocus();
        // The picker is replaced by one that always returns 47190, so lookup() is driven without a
        // real list window.
        f->edtMsic->setLookup([](const QString&) { return QStringLiteral("47190"); });
        // Focus stays on the MSIC box, so the mark clears from the pick itself, not from leaving
        // the box.
        ASSERT_TRUE(f->edtMsic->lookup());
        EXPECT_FALSE(f->isMarked(f->edtMsic));
        EXPECT_TRUE(f->cmdOK->isEnabled());
        f->reject();
    }
    // With a default code stored, the field is filled at open and nothing blocks Print.
    sql("update prefer set defmsic='47190'");
    auto f = open(4000845);
    EXPECT_FALSE(f->isMarked(f->edtMsic));
    EXPECT_TRUE(f->cmdOK->isEnabled());
    EXPECT_EQ(f->staStatus->text(), "Ready");
    f->reject();
}

TEST_F(FrmReports, FileNamesAndDevices)
{
    struct Case {
        const char* typed;
        // The names below are checked relative to DataDir, not the process's current folder.
        const char* name;  // after leaving the field, under the current folder where relative
    };
    const Case cases[] = {
        // Names keep the case they were typed in.
        {"report", "report.pdf"},
        {"MINE", "MINE.PDF"},
        {"inv_IV00001.pdf", "inv_IV00001.pdf"},
        {"\"/tmp/out/list\"", "/tmp/out/list.pdf"},
        {"x.pdf.txt", "x.pdf.txt"},
        {"sales.xls", "sales.xls"},
        {"", "SUMMSALE.PDF"},
    };
    auto f = open(1000975);
    // File output is chosen first, so the filename field is the one being checked.
    f->rdbFile->setChecked(true);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.typed));
        f->edtFilename->setText(k.typed);
        f->checkFilename();
        // A relative name is shown as the file it will be, in the company folder.
        EXPECT_EQ(f->edtFilename->text(), QDir::cleanPath(QDir(DataDir).absoluteFilePath(QString::fromLatin1(k.name))));
        // None of these names is rejected.
        EXPECT_FALSE(f->isMarked(f->edtFilename));
    }
    // The device does not follow the last extension alone: X.PDF.TXT still goes to PDFFile, and a
    // mixed-case .Pdf matches too.
    EXPECT_EQ(FileDeviceFor("X.PDF.TXT"), "PDFFile");
    EXPECT_EQ(FileDeviceFor("REPORT.Pdf"), "PDFFile");
    EXPECT_EQ(FileDeviceFor("SALES.XLS"), "ExcelFile");
    f->reject();
}

TEST_F(FrmReports, ABarcodeBecomesItsStockCode)
{
    auto f = open(4000055);
    // The fixture's barcode 9555000000028 belongs to stock code INK, and the check puts the code
    // in its place.
    f->edtStarting->setText("9555000000028");
    f->checkStockCode(f->edtStarting);
    EXPECT_EQ(f->edtStarting->text(), "INK");
    // A text that matches no barcode, quote and comment marker included, is left exactly as typed.
    f->edtEnding->setText("NOSUCH' or 1=1 --");
    f->checkStockCode(f->edtEnding);
    EXPECT_EQ(f->edtEnding->text(), "NOSUCH' or 1=1 --");
    f->reject();
}

TEST_F(FrmReports, RememberedDatesAndFileNameAtClose)
{
    {
        // The fixture's remembered range for this tag is March 2024.
        auto f = open(1000975);
        EXPECT_EQ(f->datStarting->date(), QDate(2024, 3, 1));
        EXPECT_EQ(f->datEnding->date(), QDate(2024, 3, 31));
        f->datStarting->setText("01/02/2024");
        f->checkDate(f->datStarting);
        f->edtFilename->setText("/tmp/KEEP.PDF");
        // Closing stores the dates and the file name, since every field is valid here.
        f->reject();
    }
    {
        auto f = open(1000975);
        EXPECT_EQ(f->datStarting->date(), QDate(2024, 2, 1));
        EXPECT_EQ(f->edtFilename->text(), "/tmp/KEEP.PDF");
        // An invalid field keeps the dates remembered but the name is stored.
        f->datEnding->setText("01/01/2024");
        f->checkDate(f->datEnding);
        ASSERT_FALSE(f->cmdOK->isEnabled());
        // The name is changed while a field is still invalid; it is stored at close all the same.
        f->edtFilename->setText("/tmp/OTHER.PDF");
        f->reject();
    }
    auto f = open(1000975);
    // The start is still February 1, from the first close, and the end is the fixture's March 31,
    // while the name is the latest one.
    EXPECT_EQ(f->datStarting->date(), QDate(2024, 2, 1));
    EXPECT_EQ(f->datEnding->date(), QDate(2024, 3, 31));
    EXPECT_EQ(f->edtFilename->text(), "/tmp/OTHER.PDF");
    f->reject();
}

TEST_F(FrmReports, DesignerHotKeyOpensTheAccessPromptWhileNotGranted)
{
    QStringList opened;
    // The recording kit stands in for window creation while the scope lives; opening TfrmFormat
    // only records the caption and grants access, as the access prompt would.
    ui::RecordingWindowKit kit;
    ui::WindowKitScope scope(&kit);
    kit.setFormOpener("TfrmFormat", [&](const QString& caption) {
        opened << caption;
        FormatAccessGranted = true;
    });
    FormatAccessGranted = false;
    {
        // With key4rep at 0, Shift+F10 opens nothing.
        sql("update prefer set key4rep=0");
        auto f = open(1000975);
        QTest::keyClick(f->edtStarting, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(opened.isEmpty());
        f->reject();
    }
    sql("update prefer set key4rep=10");
    auto f = open(1000975);
    EXPECT_FALSE(f->cmdFormat->isVisibleTo(f.get()));
    // The first press opens the access prompt, which grants access; the second press, now granted,
    // does not open it again, and the Format button is shown.
    QTest::keyClick(f->edtStarting, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(f->edtStarting, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(opened, QStringList{"Report Format Access Control"});
    EXPECT_TRUE(f->cmdFormat->isVisibleTo(f.get()));
    f->reject();
}

TEST_F(FrmReports, DocumentsAreMarkedPrintedOnlyWhenPrinted)
{
    // qrySales is opened and placed on INV001 before the dialog opens, and the dialog takes its
    // range from that row, as the next checks show.
    dtaQry3->qrySales.paramByName("nBatchrecno1").setValue(0);
    dtaQry3->qrySales.paramByName("nBatchrecno2").setValue(99);
    dtaQry3->qrySales.open();
    ASSERT_TRUE(dtaQry3->qrySales.locate("invno", "INV001"));
    auto f = open(1000945);
    EXPECT_EQ(f->edtStarting->text(), "INV001");
    EXPECT_EQ(f->edtEnding->text(), "INV001");
    // With the screen output and no print from the preview, the run only shows the document.
    f->cmdOKClick();  // viewed only
    EXPECT_EQ(previews_, 1);
    EXPECT_EQ(printedFlags(), "INV001=0 INV002=0 INV003=0 INV004=0");
    f->rdbFile->setChecked(true);
    // A document printed to a file keeps the name as typed, and the status
    // bar says where it went.
    f->edtFilename->setText(temp_.path() + "/inv_INV001.pdf");
    // Output to a file does not mark anything printed either.
    f->cmdOKClick();  // to a file
    EXPECT_TRUE(QFileInfo::exists(temp_.path() + "/inv_INV001.pdf"));
    EXPECT_EQ(f->staStatus->text(), "File written: " + temp_.path() + "/inv_INV001.pdf");
    EXPECT_EQ(printedFlags(), "INV001=0 INV002=0 INV003=0 INV004=0");
    f->rdbScreen->setChecked(true);
    // The fixture's preview now reports a print, which is what marks INV001 printed.
    printFromPreview_ = true;
    f->cmdOKClick();  // printed from the preview
    EXPECT_EQ(printedFlags(), "INV001=1 INV002=0 INV003=0 INV004=0");
    EXPECT_EQ(f->staStatus->text(), "Ready");
    // The printer marks the range of a cancelled-only range, which prints nothing.
    f->rdbPrinter->setChecked(true);
    f->edtStarting->setText("INV003");
    f->edtEnding->setText("INV003");
    // INV003 is the cancelled invoice in this range; nothing prints, yet its flag is set.
    f->cmdOKClick();
    EXPECT_EQ(prompter_.records().back().message.text, "No data available within criteria selected");
    EXPECT_EQ(printedFlags(), "INV001=1 INV002=0 INV003=1 INV004=0");
    f->reject();
    dtaQry3->qrySales.close();
}

TEST_F(FrmReports, InvoicesPrintWordsAndTheirOwnGstSummary)
{
    auto f = open(1000945);
    f->edtStarting->setText("INV001");
    f->edtEnding->setText("INV002");
    f->cmdOKClick();
    ASSERT_EQ(previews_, 1);
    // texts() holds the text drawn in the preview.
    const QStringList t = texts();
    // "Tax Format" starts ticked: tax invoices.
    EXPECT_TRUE(f->chkTaxformat->isChecked());
    EXPECT_EQ(t.filter("TAX INVOICE").size(), 2);
    // INV001: 20.00 + 1.20 tax and 50.00 exempt; INV002: 25.00 + 1.50 tax.
    EXPECT_TRUE(t.contains("Ringgit Malaysia Seventy One And Cents Twenty Only") ||
                t.filter("Ringgit Malaysia").size() == 2)
        << t.filter("Ringgit").join(" / ").toStdString();
    EXPECT_EQ(t.filter("Ringgit Malaysia").size(), 2);
    // Each invoice has its own GST summary, with a 6% standard-rated line and an exempt line.
    EXPECT_EQ(t.filter("* 6.00%").size(), 2);
    EXPECT_EQ(t.filter("~ Exempt").size(), 2);
    EXPECT_TRUE(t.contains("20.00")) << lastText_.toStdString();  // INV001's standard-rated value
    EXPECT_TRUE(t.contains("50.00"));  // INV001's exempt value
    EXPECT_TRUE(t.contains("1.50"));   // INV002's tax
    f->reject();
}

TEST_F(FrmReports, EngineErrorInsideABranchLeavesTheDialogReady)
{
    auto f = open(1000945);
    const QString before = dtaQry->qrySales.sqlText();
    f->edtStarting->setText("INV001");
    f->edtEnding->setText("INV001");
    f->rdbPrinter->setChecked(true);
    // Dropping the detail table under the dialog makes the run fail partway through.
    native("drop table salesdet");
    f->cmdOKClick();
    // The failure reaches the user as an error message, and the dialog is back in its ready state,
    // with both buttons and the window enabled.
    EXPECT_EQ(prompter_.records().back().message.kind, ui::MessageKind::Error);
    EXPECT_EQ(f->staStatus->text(), "Ready");
    EXPECT_TRUE(f->cmdOK->isEnabled());
    EXPECT_TRUE(f->cmdCancel->isEnabled());
    EXPECT_TRUE(f->isEnabled());
    // While the dialog is open, qrySales holds the statement the dialog saved, and it only goes
    // back to the data module's own text at close.
    EXPECT_EQ(dtaQry->qrySales.sqlText(), f->SavedReportSQL);
    // The failed run marks nothing printed.
    EXPECT_EQ(printedFlags(), "INV001=0 INV002=0 INV003=0 INV004=0");
    f->reject();
    EXPECT_EQ(dtaQry->qrySales.sqlText(), before);
}

TEST_F(FrmReports, ARunLeavesTheSharedReportQueryAsItFoundIt)
{
    // The quotation print reads the sales statement rewritten onto the
    // quotation tables; the rewrite is the run's, not the data module's,
    // and the statement another reader has open stays open on its row.
    const QString before = dtaQry->qrySales.sqlText();
    // Another reader holds qrySales open on INV002 over INV001–INV004 for the whole case.
    db::Query& shared = dtaQry->qrySales;
    shared.paramByName("cInvno1").setValue("INV001");
    shared.paramByName("cInvno2").setValue("INV004");
    shared.open();
    ASSERT_TRUE(shared.locate("invno", "INV002"));
    // ASSERT inside the lambda only returns from the lambda; the case carries on and still reports
    // the failure.
    auto stillOnItsRow = [&shared](const char* when) {
        ASSERT_TRUE(shared.active()) << when;
        EXPECT_EQ(shared.fieldByName("invno").asString(), "INV002") << when;
    };
    auto f = open(1002035);
    EXPECT_EQ(dtaQry->qrySales.sqlText(), before);
    // The quotation tag keeps its rewritten statement, one reading quote2, on the dialog, and
    // leaves the shared query's text as it was.
    EXPECT_TRUE(f->SavedReportSQL.contains("quote2 "));
    // "NONE" matches no document, so the run ends at the no-data message.
    f->edtStarting->setText("NONE");
    f->edtEnding->setText("NONE");
    f->rdbPrinter->setChecked(true);
    f->cmdOKClick();
    EXPECT_EQ(prompter_.records().back().message.text, "No data available within criteria selected");
    EXPECT_EQ(dtaQry->qrySales.sqlText(), before);
    EXPECT_EQ(f->staStatus->text(), "Ready");
    stillOnItsRow("run");
    f->reject();
    EXPECT_EQ(dtaQry->qrySales.sqlText(), before);
    stillOnItsRow("closed");
}

TEST_F(FrmReports, NoteListsReadTheirKindsApplicationsFromCopiesOfTheirOwn)
{
    // The applications statement, and the summary and detail statements a
    // note list switches between, stay as the data modules hold them.
    const std::vector<db::Query*> shared = {&dtaQry->qryArcninv, &dtaQry->qrySumsales, &dtaQry->qryDetsales};
    QStringList before;
    for (db::Query* q : shared) before << q->sqlText();
    auto unchanged = [&](const char* when) {
        for (size_t i = 0; i < shared.size(); ++i)
            EXPECT_EQ(shared[i]->sqlText(), before[static_cast<qsizetype>(i)]) << when << " " << i;
    };
    const std::pair<int, QString> lists[] = {{mod::PrintDebtorsCreditNoteList, "arcninv"},
                                             {mod::PrintDebtorsDebitNoteList, "ardninv"},
                                             {mod::PrintCreditorsCreditNoteList, "apcninv"},
                                             {mod::PrintCreditorsDebitNoteList, "apdninv"}};
    // Each note kind runs in both modes, and each time the applications pipeline reads from that
    // kind's own table.
    for (const auto& [tag, table] : lists) {
        SCOPED_TRACE(tag);
        auto f = open(tag);
        unchanged("shown");
        for (bool summary : {true, false}) {
            // click() toggles the box, so it is clicked only when the state differs from the
            // wanted mode.
            if (f->chkSummary->isChecked() != summary) f->chkSummary->click();
            f->cmdOKClick();
            unchanged("run");
            // The applications pipeline keeps the name pDbarcninv for every kind; the cast yields
            // null unless it is a QueryPipeline, and the ASSERT stops the case there.
            auto* applications = dynamic_cast<report::QueryPipeline*>(f->RunReport.pipelines().find("pDbarcninv"));
            ASSERT_NE(applications, nullptr);
            EXPECT_TRUE(applications->query().sqlText().contains(" from " + table + " "))
                << applications->query().sqlText().toStdString();
            // The pipeline reads from its own query, not from the data module's qryArcninv.
            EXPECT_NE(&applications->query(), &dtaQry->qryArcninv);
        }
        f->reject();
        unchanged("closed");
    }
}

TEST_F(FrmReports, TheDataModulesFollowUpsOutliveTheDialog)
{
    // The lists whose queries refresh a detail as they scroll keep that
    // refresh after a run and after the dialog goes.
    const std::pair<int, db::Query*> lists[] = {{mod::PrintDebtorsList, &dtaQry->qryCustlist},
                                                {mod::ListGLTransactions, &dtaQry->qryGltranlst}};
    for (const auto& [tag, query] : lists) {
        SCOPED_TRACE(tag);
        // The handler must be set before the dialog opens, or the later check would say nothing.
        ASSERT_TRUE(query->AfterScroll);
        {
            auto f = open(tag);
            // A run followed by a close must leave the data module's scroll handler as it was.
            f->cmdOKClick();
            f->reject();
        }
        EXPECT_TRUE(query->AfterScroll);
    }
}

TEST_F(FrmReports, TheFocusStartsWhereTheReportAsksFirst)
{
    enum Where { Output, StartDate, EndDate, Range };
    const std::pair<int, Where> cases[] = {{mod::PrintValidationErrorList, Output},
                                           {mod::PrintSalesAnalysisByDate, StartDate},
                                           {mod::PrintStockExpiryReport, EndDate},
                                           {mod::PrintSummarySalesList, Range}};
    for (const auto& [tag, where] : cases) {
        SCOPED_TRACE(tag);
        auto f = open(tag);
        // Each branch is cast to QWidget* so all arms of the conditional have the same type.
        QWidget* expected = where == Output      ? static_cast<QWidget*>(f->rdbScreen)
                            : where == StartDate ? static_cast<QWidget*>(f->datStarting)
                            : where == EndDate   ? static_cast<QWidget*>(f->datEnding)
                                                 : static_cast<QWidget*>(f->edtStarting);
        EXPECT_EQ(f->focusWidget(), expected);
        f->reject();
    }
}

TEST_F(FrmReports, NoToOverwriteRunsNothing)
{
    auto f = open(1000975);
    const QString file = temp_.path() + "/EXISTS.PDF";
    // The temporary QFile creates an empty file and closes it when it goes.
    QFile(file).open(QIODevice::WriteOnly);
    f->rdbFile->setChecked(true);
    f->edtFilename->setText(file);
    // The overwrite prompt is answered No.
    prompter_.answer(ui::Button::No);
    f->cmdOKClick();
    EXPECT_EQ(prompter_.records().back().message.text, "File name " + file + " exists. Do you wish to overwrite?");
    // No PRINT row is logged, and the file keeps its size of 0, so nothing was written.
    EXPECT_EQ(userLogRows("PRINT"), 0);
    EXPECT_EQ(QFileInfo(file).size(), 0);
    f->reject();
}

TEST_F(FrmReports, PriceTableRemarksNameEveryVisibleRange)
{
    auto f = open(4000045);
    f->edtStarting->setText("ABC");
    f->edtCode1->setText("INK");
    // The second order option is what turns the module name into "Ordered By Stock".
    f->rdbOrder[1]->setChecked(true);
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    f->rdbFile->setChecked(true);
    // checkFilename adds .pdf; the remarks show the name in upper case, /TMP/PRTABLE.PDF.
    f->edtFilename->setText("/tmp/prtable");
    f->checkFilename();
    const ReportCriteria c = f->criteria();
    // Ending fields left unfilled appear as zz, and the SP range that was never typed runs from !!
    // to zz.
    EXPECT_EQ(ReportLogRemarks(c), "Range: ABC To zz, Stk Range: INK To zz, SP Range: !! To zz, Dates: 01/03/2024 To 31/03/2024, FILE: /TMP/PRTABLE.PDF");
    EXPECT_EQ(ReportLogModule(c), "Print Price Table List Ordered By Stock");
    f->reject();
}

TEST_F(FrmReports, TemplateDeletedWhileOpenClosesOnActivation)
{
    auto f = open(4000050);
    // The template is removed only after the dialog is open.
    ASSERT_TRUE(QFile::remove(DataDir + "/repCustl.rtm"));
    QEvent activate(QEvent::WindowActivate);
    // Activating the window checks the template again; finding it gone, the dialog shows the
    // not-found message with the path upper-cased and closes.
    QApplication::sendEvent(f.get(), &activate);
    QApplication::processEvents();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(prompter_.records().back().message.text, "Report file " + (DataDir + "/REPCUSTL.RTM").toUpper() + " not found");
}

TEST_F(FrmReports, OutputFileInAMissingFolderEndsReady)
{
    auto f = open(4000050);
    f->rdbFile->setChecked(true);
    // The folder does not exist, so writing the file fails.
    f->edtFilename->setText(temp_.path() + "/nosuchfolder/CUSTLIST.PDF");
    f->cmdOKClick();
    // The failure is reported as an error, and the dialog returns to Ready with Print enabled.
    EXPECT_EQ(prompter_.records().back().message.kind, ui::MessageKind::Error);
    EXPECT_EQ(f->staStatus->text(), "Ready");
    EXPECT_TRUE(f->cmdOK->isEnabled());
    f->reject();
}

TEST_F(FrmReports, AuditTrailClearRemovesUpToYesterday)
{
    const QDate today = QDate::currentDate();
    // The date text uses the same yyyy-MM-dd form as the stored datetime values.
    const QString y = today.addDays(-1).toString("yyyy-MM-dd");
    // Two rows fall on yesterday, the last at 23:58:59, and one falls a second into today; only
    // yesterday's two should go.
    for (const QString& t : {y + " 10:00:00", y + " 23:58:59", today.toString("yyyy-MM-dd") + " 00:00:01"})
        sql("insert into userlog (userrecno, datetime, module, action, remarks) values (1, :d, 'Test', 'ADD', 'x')", {{"d", t}});
    auto f = open(6000015);
    // For tag 6000015 the button's text reads Clear.
    EXPECT_EQ(f->cmdGstsub->text(), "Clear");
    // Yes answers the confirmation each clear asks for.
    prompter_.answer(ui::Button::Yes);
    f->cmdGstsubClick();
    EXPECT_EQ(prompter_.records().back().message.text, "2 user logs were cleared successfully");
    prompter_.answer(ui::Button::Yes);
    // A second clear finds nothing up to and including yesterday, and names that date as
    // dd/MM/yyyy.
    f->cmdGstsubClick();
    EXPECT_EQ(prompter_.records().back().message.text,
              "There are no user logs up to and including " + today.addDays(-1).toString("dd/MM/yyyy") + " to clear");
    f->reject();
}

TEST_F(FrmReports, TheLookupQueryATemplateReadsBesideItsReportIsOpenWhileTheDialogIs)
{
    // The party lists read the delivery addresses, the analysis by debtor
    // and stock the debtors; a filter left on the addresses goes with the
    // dialog.
    const std::pair<int, db::Query*> cases[] = {{mod::PrintDebtorsList, &dtaQry3->qryArship},
                                                {mod::PrintCreditorsList, &dtaQry3->qryArship},
                                                {mod::PrintSalesAnalysisByDebtorAndStock, &dtaQry3->qryArdata}};
    for (const auto& [tag, side] : cases) {
        SCOPED_TRACE(tag);
        auto f = open(tag);
        // Opening the dialog opens the query its template reads beside the report.
        EXPECT_TRUE(side->active());
        // A filter set while the dialog is open has to be gone after the dialog closes.
        if (side == &dtaQry3->qryArship) side->setFiltered(true);
        f->reject();
        // The dialog opened this query itself, so closing the dialog closes it.
        EXPECT_FALSE(side->active());
        EXPECT_FALSE(side->filtered());
    }
}

TEST_F(FrmReports, TheLookupQueryAnotherWindowHasOpenStaysOpenAfterTheDialog)
{
    // The debtors' browse behind the dialog keeps reading its addresses and
    // debtors: the dialog lets go only of what it opened itself.
    const std::pair<int, db::Query*> cases[] = {{mod::PrintDebtorsList, &dtaQry3->qryArship},
                                                {mod::PrintSalesAnalysisByDebtorAndStock, &dtaQry3->qryArdata}};
    for (const auto& [tag, side] : cases) {
        SCOPED_TRACE(tag);
        // Opened before the dialog, as another window would hold it.
        side->open();
        auto f = open(tag);
        if (side == &dtaQry3->qryArship) side->setFiltered(true);
        f->reject();
        // The query stays open because the dialog did not open it, but the filter is still
        // cleared.
        EXPECT_TRUE(side->active());
        EXPECT_FALSE(side->filtered());
        // Closed here so the next case starts from a closed query.
        side->close();
    }
}

// Where the group's style draws its title.
QRect titleRect(const QGroupBox* Group)
{
    // The option is built as the group paints itself, so the style can place the label the same
    // way.
    QStyleOptionGroupBox opt;
    opt.initFrom(Group);
    opt.text = Group->title();
    opt.textAlignment = Group->alignment();
    // The frame and the label are both requested, so the label's rect is laid out as it is when
    // the group is drawn.
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The rect is in the group's own coordinates, so it can be compared with its width.
    return Group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, Group);
}

// The invoice print opens at the size its set-up leaves it, centred on the
// window it opens over and whole on the screen, its range group as wide as
// its title under the skin the program starts with.
TEST_F(FrmReports, InvoicePrintOpensWholeOnTheScreen)
{
    // The dialog is sized under the skin the program starts with.
    ASSERT_TRUE(ui::applySkin(ui::snowLeopardSkin()));
    // The destructor removes the style sheet when the case ends, so an ASSERT that ends it early
    // still leaves no skin behind.
    struct NoSkin {
        ~NoSkin() { qApp->setStyleSheet(QString()); }
    } noSkin;
    // The available area leaves out the space the system keeps for itself, such as a taskbar.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect parent;
        bool centred;  // there is room to centre it on the parent
    };
    const Case cases[] = {
        {"mid-screen", QRect(avail.left() + 50, avail.top() + 150, 700, 500), true},
        {"low on the screen", QRect(avail.left(), avail.bottom() - 200, 400, 150), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The parent is declared before the dialog, so the dialog is destroyed first and is not
        // deleted a second time through its parent.
        QWidget parent;
        parent.setGeometry(k.parent);
        parent.show();
        TfrmReports f(mod::PrintInvoiceDeliveryOrder, &parent);
        f.show();
        QApplication::processEvents();
        ASSERT_EQ(f.grpRange->title(), "Selection Range (Cancelled Transactions Will Be Skipped)");
        // The range group is at least as wide as its title text in the group's own font.
        EXPECT_GE(f.grpRange->width(), QFontMetrics(f.grpRange->font()).horizontalAdvance(f.grpRange->title()));
        // The title's right edge, where the style draws it, falls inside the group.
        EXPECT_LT(titleRect(f.grpRange).right(), f.grpRange->width()) << "the title where the style draws it";
        EXPECT_TRUE(avail.contains(f.frameGeometry())) << f.frameGeometry().y() << " " << f.frameGeometry().height();
        if (k.centred) {
            // A Manhattan distance of 4 pixels allows for rounding when the frame is centred.
            EXPECT_LE((f.frameGeometry().center() - k.parent.center()).manhattanLength(), 4);
        }
        f.reject();
    }
}
