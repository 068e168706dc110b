/*
 * Lets the user choose a taxable period and a folder, export the GAF file on a background job, and
 * then view or print a listing of that file. The constructor fills in the dates from the GST
 * period of the program date, and the folder and file name from prefer. Each exit handler checks
 * its field through markField, and any flagged field blocks Export. cmdOKClick copies the form
 * into a GafExport and starts the job, which writes into a shared GafResult. exportEnded reports
 * the outcome and enables printing when the file exists. done and closeEvent keep the window open
 * while the job runs, and done saves a valid folder.
 */
#include "ledger/forms/frmexpgaf.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "ledger/gstauditfile.h"
#include "platform/db/query.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/jobprogress.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/formats.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/reportcontrol.h"
#include "services/reportdialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Report layout that cmdPrintClick loads; if it fails to load, the dialog closes.
const QString GafTemplate = QStringLiteral("repGAF.rtm");

}  // namespace

TfrmExpgaf::TfrmExpgaf(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(S("frmExpgaf"));
    setWindowTitle(S("Export/Print GAF"));
    datStarting_ = new ui::DateEdit(this);
    datStarting_->setObjectName(S("datStarting"));
    datEnding_ = new ui::DateEdit(this);
    datEnding_->setObjectName(S("datEnding"));
    auto* period = new QGroupBox(S("Taxable Period"), this);
    auto* periodForm = new QFormLayout(period);
    periodForm->addRow(S("S&tart Date:"), datStarting_);
    periodForm->addRow(S("&End Date:"), datEnding_);

    lblFilename_ = new QLabel(this);
    lblFilename_->setObjectName(S("lblFilename"));
    edtGafdir_ = new QLineEdit(this);
    edtGafdir_->setObjectName(S("edtGafdir"));
    edtGafdir_->setMinimumWidth(360);
    auto* file = new QGroupBox(S("Export File Details"), this);
    auto* fileForm = new QFormLayout(file);
    fileForm->addRow(S("File Name:"), lblFilename_);
    fileForm->addRow(S("Exp&ort To:"), edtGafdir_);

    lblNote_ = new QLabel(S("If report is printed, wide paper is required."), this);
    lblNote_->setObjectName(S("lblNote"));
    lblNote_->setStyleSheet(S("color: red;"));
    // Shown only while Vie&w/Print is enabled, as showPrintState sets it.
    lblNote_->hide();

    cmdOK_ = new QPushButton(S("E&xport"), this);
    cmdOK_->setObjectName(S("cmdOK"));
    cmdPrint_ = new QPushButton(S("Vie&w/Print"), this);
    cmdPrint_->setObjectName(S("cmdPrint"));
    // Stays disabled until an export succeeds and its file exists.
    cmdPrint_->setEnabled(false);
    cmdCancel_ = new QPushButton(S("Close"), this);
    cmdCancel_->setObjectName(S("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblNote_);
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdPrint_);
    buttons->addWidget(cmdCancel_);

    staBar_ = new ui::StatusBar(this);
    staBar_->setObjectName(S("staBar"));
    // Panel 0 is the one that setStatus, statusText and the job progress all use.
    staBar_->addPanel(ui::StatusBar::Panel::Text, 0, S("Ready"));
    prgBar_ = new QProgressBar(this);
    prgBar_->setObjectName(S("prgBar"));
    prgBar_->setRange(0, 100);
    prgBar_->setValue(0);
    prgBar_->setTextVisible(false);
    auto* status = new QHBoxLayout;
    status->addWidget(staBar_, 1);
    status->addWidget(prgBar_, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(period);
    outer->addWidget(file);
    outer->addLayout(buttons);
    outer->addLayout(status);

    connect(datStarting_, &QLineEdit::editingFinished, this, &TfrmExpgaf::datStartingExit);
    connect(datEnding_, &QLineEdit::editingFinished, this, &TfrmExpgaf::datEndingExit);
    connect(edtGafdir_, &QLineEdit::editingFinished, this, &TfrmExpgaf::edtGafdirExit);
    connect(cmdOK_, &QPushButton::clicked, this, &TfrmExpgaf::cmdOKClick);
    connect(cmdPrint_, &QPushButton::clicked, this, &TfrmExpgaf::cmdPrintClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    runner_ = new ui::JobRunner(this);
    ui::showJobProgress(runner_, this, ui::ProgressView(staBar_, 0, prgBar_));
    // Every started job ends here, which re-enables the form and restores the cursor that
    // cmdOKClick overrode.
    connect(runner_, &ui::JobRunner::finished, this, &TfrmExpgaf::exportEnded);

    QDate from, to;
    GetGSTPeriod(from, to, ProgramDate);
    datStarting_->setDate(from);
    datEnding_->setDate(to);
    const db::Result p = cdata::select(S("select gafdir, gafname from prefer"));
    // Without a prefer row the folder is empty, so DataDir is used, and the file name falls back
    // to GAFNAME.TXT.
    const QString dir = p.rows.isEmpty() ? QString() : p.value(0, S("gafdir")).toString();
    lblFilename_->setText(p.rows.isEmpty() ? S("GAFNAME.TXT") : p.value(0, S("gafname")).toString());
    // Folders keep their letter case: file names are case-sensitive here.
    edtGafdir_->setText(dir.trimmed().isEmpty() ? DataDir : dir);
    datStarting_->setFocus();
}

QString TfrmExpgaf::statusText() const { return staBar_->panelText(0); }

void TfrmExpgaf::setStatus(const QString& Text)
{
    staBar_->setPanelText(0, Text);
    // repaint paints at once rather than queuing, so the text appears even while the print loop
    // keeps the event loop busy.
    staBar_->repaint();
}

// A non-empty message adds a tooltip and a yellow background and lists the field once; an empty
// message clears all three. removeAll before the append stops a field marked twice from being
// listed twice. Export is enabled only while no field is listed.
void TfrmExpgaf::markField(QWidget* Field, const QString& Message)
{
    Field->setToolTip(Message);
    Field->setStyleSheet(Message.isEmpty() ? QString() : S("background-color: yellow;"));
    invalid_.removeAll(Field);
    if (!Message.isEmpty()) invalid_ << Field;
    cmdOK_->setEnabled(invalid_.isEmpty());
}

void TfrmExpgaf::checkDates(bool StartLeft)
{
    // Both marks are cleared first, so correcting one date also clears an order error left on the
    // other.
    markField(datStarting_, QString());
    markField(datEnding_, QString());
    ui::DateEdit* field = StartLeft ? datStarting_ : datEnding_;
    QString message;
    // The blank check comes first, and the order check runs only when both dates are valid. For
    // example, leaving End Date at 30/06 while Start Date is 01/07 marks End Date with the "later"
    // message.
    if (field->isBlank())
        message = S("Field cannot be blank");
    else if (datStarting_->date().isValid() && datEnding_->date().isValid() && datStarting_->date() > datEnding_->date())
        message = StartLeft ? S("Starting date must be earlier than the ending date")
                            : S("Ending date must be later than the starting date");
    markField(field, message);
}

void TfrmExpgaf::datStartingExit() { checkDates(true); }

void TfrmExpgaf::datEndingExit() { checkDates(false); }

// An empty result from GafFolderError clears the mark, as it does for every markField call.
void TfrmExpgaf::edtGafdirExit() { markField(edtGafdir_, GafFolderError(edtGafdir_->text())); }

void TfrmExpgaf::showPrintState()
{
    // Both conditions are needed, so if the file is deleted after an export, printing is disabled
    // again.
    cmdPrint_->setEnabled(exported_ && QFileInfo(filePath_).isFile());
    lblNote_->setVisible(cmdPrint_->isEnabled());
}

void TfrmExpgaf::cmdOKClick()
{
    // Blocks a second export while a field is invalid or a job is still running.
    if (!invalid_.isEmpty() || runner_->running()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setStatus(S("Preparing Files..."));
    cmdOK_->setEnabled(false);
    cmdCancel_->setEnabled(false);
    cmdPrint_->setEnabled(false);
    lblNote_->hide();
    setEnabled(false);
    GafExport e;
    e.dateFrom = datStarting_->date();
    e.dateTo = datEnding_->date();
    e.folder = edtGafdir_->text();
    e.fileName = lblFilename_->text();
    // Each run gets a new result. The worker holds its own copy of the shared pointer, so the
    // object it writes stays alive even after result_ is replaced.
    result_ = std::make_shared<GafResult>();
    // The export reads committed rows and takes no lock: it runs on the
    // worker's connection outside any transaction, and writes its one log
    // row together with the file.
    ui::JobOptions options;
    options.transaction = false;
    runner_->start(options, [e, result = result_](ui::JobReport& Report) mutable {
        // ExportGAF reports its progress through the job's report, which feeds the status panel
        // and progress bar.
        e.progress = Report;
        *result = ExportGAF(e);
    });
}

void TfrmExpgaf::exportEnded(const ui::JobResult& Job)
{
    // With no result object, a default GafResult stands in.
    GafResult r = result_ ? *result_ : GafResult{};
    // A job that did not commit overrides the message, adding the job's own message on a new line
    // when there is one.
    if (!Job.committed()) r.message = S("Unable to create GAF") + (Job.message.isEmpty() ? QString() : S("\n") + Job.message);
    filePath_ = r.path;
    // exported_ becomes true only here and never goes back to false. filePath_ is set even when
    // the export fails.
    if (Job.committed() && r.ok) {
        setStatus(S("Export Completed..."));
        prgBar_->setValue(prgBar_->maximum());
        exported_ = true;
    }
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    // An export that succeeded but counted error lines is still shown as an error.
    if (r.ok && r.errorLines == 0)
        ui::showInformation(r.message);
    else
        ui::showError(r.message);
    setStatus(S("Ready"));
    prgBar_->setValue(0);
    // Export is re-enabled only if the fields are still valid.
    cmdOK_->setEnabled(invalid_.isEmpty());
    cmdCancel_->setEnabled(true);
    showPrintState();
    datStarting_->setFocus();
}

bool TfrmExpgaf::exporting() const
{
    return runner_->running();
}

void TfrmExpgaf::waitForExport()
{
    // Blocks until the job has ended.
    runner_->wait();
}

void TfrmExpgaf::cmdPrintClick()
{
    // Without access to the print module, nothing is loaded and focus returns to the start date.
    if (!CheckModuleAccess(mod::PrintGAFFile)) {
        datStarting_->setFocus();
        return;
    }
    bool close = false;
    try {
        setStatus(S("Processing Data..."));
        db::Query& listing = dtaQry->qryGaf;
        listing.close();
        listing.open();
        const QStringList lines = GafListingLines(filePath_);
        // max(1, ...) keeps the range non-empty: a file with no lines still gives a 0 to 1 range.
        prgBar_->setRange(0, std::max(1, static_cast<int>(lines.size())));
        int number = 0;
        for (const QString& line : lines) {
            listing.append();
            // Lines are numbered from 1 in lncnt, in file order.
            listing.fieldByName(S("lncnt")).setAsInteger(++number);
            listing.fieldByName(S("line")).setAsString(line);
            listing.post();
            prgBar_->setValue(number);
        }
        listing.first();

        setStatus(S("Printing..."));
        // Opens the prefer and repctrl queries for the two current-row pipelines. They are closed
        // again below whether printing succeeded or threw.
        OpenQueryList({S("prefer"), S("repctrl")}, true);
        ClearReportVariables();
        ReportHeadings h = CurrentReportHeadings();
        h.reportname = S("repgaf");
        h.str1 = S("GAF Report For Taxable Period ") + DateToStr(datStarting_->date()) + S(" To ") +
                 DateToStr(datEnding_->date()) + S(" (") + filePath_ + S(" - ") +
                 GetFileDate(filePath_).toString(S("dd/MM/yyyy hh:mm:ss")) + S(")");
        SaveReportHeadings(h);

        report::QueryPipeline gaf(S("pdbGAF"), listing);
        report::CurrentRowPipeline repctrl(S("pDbrepctrl"), dtaQry3->qryRepctrl);
        report::CurrentRowPipeline prefer(S("pDbprefer"), dtaQry3->qryPrefer);
        report::Report rep;
        rep.setPasses(1);
        rep.setPipeline(&gaf);
        rep.pipelines().add(repctrl);
        rep.pipelines().add(prefer);
        if (LoadReportTemplate(rep, GafTemplate, true)) {
            rep.setDeviceType(S("Screen"));
            rep.print();
        } else {
            close = true;
        }
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
    }
    OpenQueryList({S("prefer"), S("repctrl")}, false);
    setStatus(S("Ready"));
    prgBar_->setRange(0, 100);
    prgBar_->setValue(0);
    // The close happens only after the queries are closed and the progress range is reset.
    if (close) {
        reject();
        return;
    }
    datStarting_->setFocus();
}

void TfrmExpgaf::closeEvent(QCloseEvent* Event)
{
    if (exporting()) {
        // Ignoring the event keeps the window open while the export runs.
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

void TfrmExpgaf::done(int Result)
{
    // The window stays until its export has ended.
    if (exporting()) return;
    // The folder is remembered while it is valid.
    if (invalid_.isEmpty()) {
        // Errors from saving the folder are swallowed, so the dialog still closes.
        try {
            cdata::execute(S("update prefer set gafdir=:cDir"), {{S("cDir"), edtGafdir_->text()}});
        } catch (const std::exception&) {
        }
    }
    QDialog::done(Result);
}
