/*
 * Builds and runs the dialog that prints the reconciliation statement for one bank account and end
 * date, to the screen, the printer or a PDF or Excel file. The constructor lays out the widgets
 * and connects the report to two pipelines: the statement query and the report-control row. It
 * then loads the template and fills in the heading and the remembered file name. cmdOKClick checks
 * the file choice and asks before overwriting. It then builds the statement data, stores the
 * balances in the report headings, points the pipeline query at the statement table, prints, and
 * restores the query's design SQL. The "repctrl" query list is opened in the constructor and
 * closed exactly once, by done or by the destructor, with closed_ recording which of them ran.
 */
#include "ledger/forms/frmpbankrec.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "ledger/bankrec.h"
#include "platform/report/designer.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/reportcontrol.h"
#include "services/reportdialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Access code that cmdFormatClick checks before it opens the report designer.
constexpr int FormatCode = 5000055;
// Used for every template load and for the caption of the output group.
const char* const TemplateName = "repBankr.rtm";
// Put in the file field when it is empty on switching to File, and passed to CheckExportFileName
// as its fallback.
const char* const DefaultFile = "BANKREC.PDF";
// The dialog's Tag, under which the export file name is remembered.
const char* const ExportModule = "0";
// The group header text the statement shows above each group.
const char* const GroupCaptionElement = "lblGroup";

// Two-digit day and month with a four-digit year, so the heading and the user log show dates in
// the same form.
QString dateText(const QDate& d) { return d.toString(S("dd/MM/yyyy")); }

// Excel output goes to an .xlsx file: the file the print would overwrite.
QString writtenFile(const QString& Name)
{
    const QString name = Name.trimmed();
    // A name containing ".PDF" in any case, such as "rec.pdf", comes back as typed minus
    // surrounding spaces; any other name goes through report::excelFileName, the same split that
    // cmdOKClick uses to choose the device type.
    return name.toUpper().contains(S(".PDF")) ? name : report::excelFileName(name);
}

}  // namespace

// A function-local static: one instance for the whole program, built on the first call; every
// caller reads and changes that same object through the returned reference.
BankRecStatementSource& CurrentBankRecStatement()
{
    static BankRecStatementSource source;
    return source;
}

TfrmPbankrec::TfrmPbankrec(const QString& BankCode, const QDate& EndDate, QWidget* parent)
    : ui::Dialog(parent), bankCode_(BankCode), endDate_(EndDate)
{
    setObjectName(S("frmPbankrec"));
    setWindowTitle(S("Print Bank Reconciliation Statement"));
    // Opens the "repctrl" list for the dialog's lifetime; done, or else the destructor, calls the
    // same function with false.
    OpenQueryList({S("repctrl")}, true);

    staBank_ = new QLabel(this);
    staBank_->setObjectName(S("staBank"));
    QFont bold = staBank_->font();
    bold.setBold(true);
    staBank_->setFont(bold);
    staBank_->setFrameShape(QFrame::Panel);
    staBank_->setFrameShadow(QFrame::Sunken);
    staBank_->setMinimumWidth(380);

    rdgOutput_ = new QGroupBox(this);
    rdgOutput_->setObjectName(S("rdgOutput"));
    auto radio = [this](const char* text, const char* name) {
        auto* r = new QRadioButton(S(text), rdgOutput_);
        r->setObjectName(S(name));
        // Acts only on the button that became checked, so one switch between radios runs
        // rdgOutputClick once and not also for the button that turned off.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) rdgOutputClick();
        });
        return r;
    };
    rdbScreen_ = radio("S&creen", "rdbScreen");
    rdbPrinter_ = radio("P&rinter", "rdbPrinter");
    rdbFile_ = radio("&File", "rdbFile");
    edtFilename_ = new QLineEdit(rdgOutput_);
    edtFilename_->setObjectName(S("edtFilename"));
    edtFilename_->setMinimumWidth(400);
    // eventFilter receives the field's focus-out and key presses, so leaving the field validates
    // it and Return moves on instead of printing.
    edtFilename_->installEventFilter(this);
    cmdBrowse_ = new QToolButton(rdgOutput_);
    cmdBrowse_->setObjectName(S("cmdBrowse"));
    cmdBrowse_->setText(S("..."));
    connect(cmdBrowse_, &QToolButton::clicked, this, &TfrmPbankrec::chooseFile);
    auto* outputLayout = new QVBoxLayout(rdgOutput_);
    outputLayout->addWidget(rdbScreen_);
    outputLayout->addWidget(rdbPrinter_);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(rdbFile_);
    fileRow->addWidget(edtFilename_, 1);
    fileRow->addWidget(cmdBrowse_);
    outputLayout->addLayout(fileRow);

    cmdOK_ = new QPushButton(S("&Print"), this);
    cmdOK_->setObjectName(S("cmdOK"));
    cmdCancel_ = new QPushButton(S("Close"), this);
    cmdCancel_->setObjectName(S("cmdCancel"));
    cmdFormat_ = new QPushButton(S("For&mat"), this);
    cmdFormat_->setObjectName(S("cmdFormat"));
    // Without auto-default, a focused button does not become the one that Enter presses.
    for (QPushButton* b : {cmdOK_, cmdCancel_, cmdFormat_}) b->setAutoDefault(false);
    connect(cmdOK_, &QPushButton::clicked, this, &TfrmPbankrec::cmdOKClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdFormat_, &QPushButton::clicked, this, &TfrmPbankrec::cmdFormatClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdFormat_);
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);

    statusText_ = new QLabel(S("Ready"), this);
    statusText_->setObjectName(S("staStatus"));
    statusText_->setFrameShape(QFrame::Panel);
    statusText_->setFrameShadow(QFrame::Sunken);
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(S("gauge"));
    gauge_->setTextVisible(false);
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    auto* statusBar = new QHBoxLayout;
    statusBar->addWidget(statusText_, 1);
    statusBar->addWidget(gauge_, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(staBank_);
    outer->addWidget(rdgOutput_);
    outer->addLayout(buttons);
    outer->addLayout(statusBar);

    // The report: the statement's rows on the pipeline query, the headings
    // and figures on the report-control row.
    if (dtaQry) pipeline_ = std::make_unique<report::QueryPipeline>(S("pDbbankrec"), dtaQry->qryPbankrec);
    if (dtaQry3) repctrl_ = std::make_unique<report::CurrentRowPipeline>(S("pDbrepctrl"), dtaQry3->qryRepctrl);
    report_.setPipeline(pipeline_.get());
    if (repctrl_) report_.pipelines().add(*repctrl_);
    // Runs before each "grpBreak" group header is generated, so every group's caption matches that
    // group's first row.
    report_.setBeforeGenerate(S("groupHeader:grpBreak"), [this] { setGroupCaption(); });
    // First load at construction; showEvent loads the template again through LoadDialogTemplate
    // and closes the dialog if that fails.
    LoadReportTemplate(report_, S(TemplateName), false);
    // Shown only if format access has already been granted; keyPressEvent can grant it later in
    // the session.
    cmdFormat_->setVisible(FormatAccessGranted);

    const int account = FindBankAccount(bankCode_);
    const QString glname =
        cdata::scalar(S("select glname from glac where record=:nRecord"), {{S("nRecord"), account}}).toString();
    staBank_->setText(glname + S(" As At ") + dateText(endDate_));

    QString file;
    LoadExportFileName(S(ExportModule), file);
    // With no remembered name, the default file in the current directory is used.
    if (file.isEmpty()) file = DefaultExportFileName(QDir::currentPath(), S(DefaultFile));
    edtFilename_->setText(file);
    rdgOutput_->setTitle(ReportOutputCaption(S(TemplateName)));
    rdbScreen_->setChecked(true);
    // Called directly so the file field and browse button are set whether or not the toggle signal
    // has already run it.
    rdgOutputClick();
    rdbScreen_->setFocus();
}

TfrmPbankrec::~TfrmPbankrec()
{
    // Only when done never ran, so the query list is closed exactly once.
    if (!closed_) OpenQueryList({S("repctrl")}, false);
}

bool TfrmPbankrec::loadTemplate()
{
    return LoadDialogTemplate(report_, S(TemplateName));
}

void TfrmPbankrec::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A template that cannot be loaded closes the dialog once it is up.
    if (!closed_ && !loadTemplate()) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TfrmPbankrec::rdgOutputClick()
{
    const bool file = rdbFile_->isChecked();
    edtFilename_->setEnabled(file);
    cmdBrowse_->setEnabled(file);
    // Switching to File with an empty field fills in the default name and puts the cursor there to
    // edit it.
    if (file && edtFilename_->text().isEmpty()) {
        edtFilename_->setText(S(DefaultFile));
        edtFilename_->setFocus();
    }
}

void TfrmPbankrec::edtFilenameExit()
{
    // CheckExportFileName returns a corrected name and an error text. The field takes the name,
    // and a non-empty error marks the field, becomes its tooltip and disables Print until it
    // clears.
    const ExportFileName checked = CheckExportFileName(edtFilename_->text(), S(DefaultFile));
    edtFilename_->setText(checked.name);
    ui::paintFieldMark(edtFilename_, !checked.error.isEmpty());
    edtFilename_->setToolTip(checked.error);
    cmdOK_->setEnabled(checked.error.isEmpty());
    // The save dialog used by chooseFile may change the current directory; the first exit after
    // browsing restores it once.
    if (browsed_) {
        RestoreCurrentDir();
        browsed_ = false;
    }
}

void TfrmPbankrec::chooseFile()
{
    const QString chosen =
        ui::prompter().saveFile(QString(), edtFilename_->text(), S("PDF files (*.pdf);;Excel files (*.xls)"));
    // Set even when the dialog is cancelled, because the directory may have changed anyway.
    browsed_ = true;
    if (chosen.isEmpty()) return;
    // The Excel filter's names end ".xls"; any other name is a PDF file.
    QString name;
    // Any suffix beginning "xls" in any case, as in "rec.XLSX", gives 2; every other name, such as
    // "rec.pdf", gives 1.
    MakeExportFileName(chosen, QFileInfo(chosen).suffix().startsWith(S("xls"), Qt::CaseInsensitive) ? 2 : 1, name);
    edtFilename_->setText(name);
    edtFilename_->setFocus();
}

void TfrmPbankrec::setGroupCaption()
{
    // Payments out of the bank not yet presented, receipts not yet credited.
    const QString text = pipeline_ && pipeline_->value(S("grpbreak")).toString() == QLatin1String("A")
                             ? S("Payments Not Yet Presented")
                             : S("Receipts Not Yet Credited");
    report::Band* band = report_.templ().body.band(report::BandType::GroupHeader, S("grpBreak"));
    // A template without that band is left unchanged.
    if (!band) return;
    for (report::Element& e : band->elements)
        if (e.name == QLatin1String(GroupCaptionElement)) e.text = text;
}

void TfrmPbankrec::cmdOKClick()
{
    // A disabled Print does nothing. Validating the file field below can disable Print, hence the
    // second check.
    if (!cmdOK_->isEnabled()) return;
    if (rdbFile_->isChecked()) edtFilenameExit();
    if (!cmdOK_->isEnabled()) return;
    // Both buttons stay disabled while printing so the run cannot be started again or the dialog
    // closed part-way.
    cmdOK_->setEnabled(false);
    cmdCancel_->setEnabled(false);
    const QString file = edtFilename_->text().trimmed();
    const bool toFile = rdbFile_->isChecked();
    bool fileWritten = false;
    // The existence check and the question use the name actually written (the .xlsx name for
    // Excel). Answering No restores the buttons and prints nothing.
    if (toFile && QFileInfo::exists(writtenFile(file)) &&
        !ui::askYesNo(S("File name ") + writtenFile(file) + S(" exists. Do you wish to overwrite?"), false,
                      S("Confirm"))) {
        cmdOK_->setEnabled(true);
        cmdCancel_->setEnabled(true);
        rdgOutput_->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    db::Query* query = pipeline_ ? &pipeline_->query() : nullptr;
    // The template's own SQL, restored after the run because the statement run replaces it.
    const QString designText = query ? query->sqlText() : QString();
    try {
        const int account = FindBankAccount(bankCode_);
        // Text for the user log: "SCR", "PRINTER" or "FILE: " followed by the name.
        const QString output = rdbScreen_->isChecked()    ? S("SCR")
                               : rdbPrinter_->isChecked() ? S("PRINTER")
                                                          : S("FILE: ") + file;
        WriteUserLog(windowTitle(), S("PRINT"), bankCode_ + S(", As At ") + dateText(endDate_) + S(", ") + output);

        gauge_->setTextVisible(true);
        statusText_->setText(S("Extracting Data ..."));
        // Closed before its SQL text is replaced below.
        if (query) query->close();
        // The book balance, bank balance and item count are stored in the report headings so the
        // template can show them beside the statement rows.
        const BankRecStatement s = BankRecStatementData(account, endDate_);
        ReportHeadings h = CurrentReportHeadings();
        h.float1 = s.bookBalance;
        h.float2 = s.bankBalance;
        h.int1 = s.itemCount;
        SaveReportHeadings(h);
        // The pipeline now reads the statement table that the data step filled, not the design
        // SQL.
        if (query) query->setSqlText(S("select * from ") + BankRecStatementTable() + S(" "));

        statusText_->setText(S("Printing ..."));
        // The template is reloaded before each print; if it fails, nothing prints but the cleanup
        // below still runs.
        if (loadTemplate()) {
            // A device set through setOutputDevice replaces every output choice.
            if (device_) {
                report_.printTo(*device_);
            } else if (rdbScreen_->isChecked()) {
                report_.setDeviceType(S("Screen"));
                report_.setShowPrintDialog(false);
                report_.print();
            } else if (rdbPrinter_->isChecked()) {
                report_.setDeviceType(S("Printer"));
                report_.setShowPrintDialog(false);
                report_.setShowCancelDialog(true);
                report_.print();
            } else {
                report_.setShowCancelDialog(false);
                report_.setShowPrintDialog(false);
                // Same ".PDF" test as writtenFile, so the device type matches the file that was
                // checked for overwriting.
                report_.setDeviceType(file.toUpper().contains(S(".PDF")) ? S("PDFFile") : S("ExcelFile"));
                report_.setOutputFileName(file);
                report_.print();
                // Set only once the file branch has printed without throwing, so the written-file
                // message never follows an error.
                fileWritten = true;
            }
        }
    } catch (const std::exception& e) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        ui::showError(QString::fromUtf8(e.what()));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    statusText_->setText(S("Ready"));
    if (fileWritten) {
        const QString written = WrittenFileMessage(file);
        // A non-empty message from WrittenFileMessage replaces "Ready" in the status line.
        if (!written.isEmpty()) statusText_->setText(written);
    }
    gauge_->setValue(0);
    gauge_->setTextVisible(false);
    // Closing the query and restoring the design SQL lets the designer and the next print start
    // from the template's own query.
    if (query) {
        query->close();
        query->setSqlText(designText);
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    cmdOK_->setEnabled(true);
    cmdCancel_->setEnabled(true);
    rdgOutput_->setFocus();
}

void TfrmPbankrec::cmdFormatClick()
{
    if (!CheckModuleAccess(FormatCode)) return;
    // The change is logged before the template loads, so even a failed load leaves a log entry.
    WriteUserLog(S("Change Bank Recon Format"), S("CHGBANKREC"), QString());
    try {
        // If the load returns false, the designer does not open.
        if (!LoadReportTemplate(report_, S(TemplateName), true)) return;
        report::Designer ppDesigner;
        ppDesigner.setCaption(S("VELTA Ledgro+ Report Writer"));
        // The designer edits report_ itself, so its changes are what the next print uses.
        ppDesigner.setReport(&report_);
        ppDesigner.showModal();
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
    }
}

bool TfrmPbankrec::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtFilename_) {
        if (Event->type() == QEvent::FocusOut) {
            // Focus leaving the field runs the same check as the Print button, so a bad name
            // disables Print at once.
            edtFilenameExit();
        } else if (Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            // Escape closes the dialog and Return or Enter moves to the next control; both are
            // consumed so the dialog's default handling does not also act.
            if (key == Qt::Key_Escape) {
                reject();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmPbankrec::keyPressEvent(QKeyEvent* Event)
{
    // Shift with the chosen function key asks for report-format access.
    const int hotKey = DesignerHotKey(cdata::scalar(S("select key4rep from prefer")).toInt());
    if (hotKey != 0 && Event->key() == hotKey && (Event->modifiers() & Qt::ShiftModifier)) {
        // The access prompt appears only while access is not yet granted; the Format button then
        // follows the outcome, and the key is consumed either way.
        if (!FormatAccessGranted) ShowFormatAccess(S("Report Format Access Control"));
        cmdFormat_->setVisible(FormatAccessGranted);
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmPbankrec::done(int Result)
{
    // Runs once however the dialog ends: it remembers the file name and closes the query list.
    // Exceptions are swallowed so closing cannot fail.
    if (!closed_) {
        closed_ = true;
        try {
            SaveExportFileName(S(ExportModule), edtFilename_->text());
            OpenQueryList({S("repctrl")}, false);
        } catch (const std::exception&) {
        }
    }
    QDialog::done(Result);
}
