/*
 * Runs the depreciation computation over a start and end date, as a dialog that keeps its Start
 * button shut until two things are true: the confirm field reads exactly YES, and no date field is
 * flagged. Leaving either date field runs checkDates, which reports through markField. markField
 * records flagged widgets in invalid_ and calls updateStart after every change, so the button's
 * state always follows the latest check. cmdStartClick builds a DepreciationRun from the fields,
 * hands it to RunDepreciation with a progress view on the status label and gauge, reports the
 * outcome and closes the dialog.
 */
#include "assets/forms/frmcompdepn.h"

#include "assets/depreciation.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/progressview.h"
#include "services/batchrules.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/postingplan.h"
#include "services/validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The module code checked and passed when the backup window is opened from cmdBackupClick.
constexpr int BackupCode = 3000005;

}  // namespace

TfrmCompdepn::TfrmCompdepn(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(S("frmCompdepn"));
    setWindowTitle(S("Compute Depreciation/Amortisation Amounts"));
    auto* note = new QLabel(S("All assets purchased on and before the ending date and not yet fully depreciated will "
                              "be computed. The current year's amounts can be reset and recomputed by giving the "
                              "right starting and ending dates. A backup of the data files is recommended before "
                              "starting."),
                            this);
    note->setWordWrap(true);
    note->setMinimumWidth(460);

    datStart_ = new ui::DateEdit(this);
    datStart_->setObjectName(S("datStart"));
    datEnd_ = new ui::DateEdit(this);
    datEnd_->setObjectName(S("datEnd"));
    chkReset_ = new QCheckBox(this);
    chkReset_->setObjectName(S("chkReset"));
    cboBatch_ = new QComboBox(this);
    cboBatch_->setObjectName(S("cboBatch"));
    cboBatch_->setMinimumWidth(140);
    staBatch_ = new QLabel(this);
    staBatch_->setMinimumWidth(200);
    edtConfirm_ = new QLineEdit(this);
    edtConfirm_->setObjectName(S("edtConfirm"));
    // Three characters is exactly enough for YES, the only text that enables Start.
    edtConfirm_->setMaxLength(3);
    edtConfirm_->setMaximumWidth(80);

    auto* form = new QFormLayout;
    form->addRow(S("&Start Date:"), datStart_);
    form->addRow(S("&End Date:"), datEnd_);
    form->addRow(S("&Reset And Recompute:"), chkReset_);
    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(cboBatch_);
    batchRow->addWidget(staBatch_, 1);
    lblBatch_ = new QLabel(S("Select &GL Batch:"), this);
    lblBatch_->setBuddy(cboBatch_);
    form->addRow(lblBatch_, batchRow);
    form->addRow(S("Type &YES To Confirm:"), edtConfirm_);

    cmdBackup_ = new QPushButton(S("&Backup"), this);
    cmdBackup_->setObjectName(S("cmdBackup"));
    cmdStart_ = new QPushButton(S("&Start"), this);
    cmdStart_->setObjectName(S("cmdStart"));
    cmdCancel_ = new QPushButton(S("Close"), this);
    cmdCancel_->setObjectName(S("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBackup_);
    buttons->addWidget(cmdStart_);
    buttons->addWidget(cmdCancel_);

    status_ = new QLabel(S("Ready"), this);
    status_->setObjectName(S("status"));
    gauge_ = new QProgressBar(this);
    gauge_->setTextVisible(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(status_, 1);
    bar->addWidget(gauge_, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(note);
    outer->addLayout(form);
    outer->addLayout(buttons);
    outer->addLayout(bar);

    // Opens the prefer query list for the dialog's lifetime; the destructor closes it again.
    OpenQueryList({S("prefer")}, true);
    // Set-up: the GT batches while batch processing is on.
    if (BatchProcessingOn()) {
        // Each item's text is the batch id and its data is the description, which staBatch_ shows
        // beside the combo. The first batch's description is filled in here because setting up the
        // combo does not pass through the change handler connected below.
        for (const BatchInfo& b : SelectableBatches(S("GT"))) cboBatch_->addItem(b.batchid, b.description);
        if (cboBatch_->count() > 0) staBatch_->setText(cboBatch_->itemData(0).toString());
    } else {
        lblBatch_->hide();
        cboBatch_->hide();
        staBatch_->hide();
    }
    // Defaults to the whole month of ProgramDate, from its first day to its last.
    datStart_->setDate(FirstDayOfMonth(ProgramDate));
    datEnd_->setDate(LastDayOfMonth(ProgramDate));

    connect(cboBatch_, &QComboBox::currentIndexChanged, this,
            [this](int i) { staBatch_->setText(cboBatch_->itemData(i).toString()); });
    connect(datStart_, &QLineEdit::editingFinished, this, &TfrmCompdepn::datStartExit);
    connect(datEnd_, &QLineEdit::editingFinished, this, &TfrmCompdepn::datEndExit);
    // textEdited fires only on user edits, so the setText here does not re-enter this lambda. The
    // cursor position is saved and restored because setText moves the cursor to the end.
    connect(edtConfirm_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtConfirm_->cursorPosition();
        edtConfirm_->setText(t.toUpper());
        edtConfirm_->setCursorPosition(pos);
        updateStart();
    });
    connect(cmdBackup_, &QPushButton::clicked, this, &TfrmCompdepn::cmdBackupClick);
    connect(cmdStart_, &QPushButton::clicked, this, &TfrmCompdepn::cmdStartClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once at start so Start begins disabled, since the confirm field is still empty.
    updateStart();
    datStart_->setFocus();
}

TfrmCompdepn::~TfrmCompdepn()
{
    // Exceptions must not escape a destructor, so a failure while closing the list is swallowed.
    try {
        OpenQueryList({S("prefer")}, false);
    } catch (...) {
    }
}

// An empty message clears the tooltip and highlight and drops the widget from invalid_. Any other
// message highlights the widget and adds it to invalid_. Either way Start is re-evaluated straight
// away.
void TfrmCompdepn::markField(QWidget* field, const QString& message)
{
    field->setToolTip(message);
    field->setStyleSheet(message.isEmpty() ? QString() : S("background-color: yellow;"));
    if (message.isEmpty())
        invalid_.remove(field);
    else
        invalid_.insert(field);
    updateStart();
}

// Case-sensitive comparison, which is why the confirm field's own handler upper-cases every edit.
void TfrmCompdepn::updateStart() { cmdStart_->setEnabled(edtConfirm_->text() == S("YES") && invalid_.isEmpty()); }

void TfrmCompdepn::datStartExit() { checkDates(true); }

void TfrmCompdepn::datEndExit() { checkDates(false); }

// Both fields are cleared first, so correcting one date also drops an order error left on the
// other field. Only the field just left is then re-checked and possibly flagged.
void TfrmCompdepn::checkDates(bool startLeft)
{
    // An emptied date becomes the previous month's first or last day.
    const QDate previous = FirstDayOfMonth(ProgramDate).addDays(-1);
    // For a program date in March, previous is the last day of February: a blank start becomes the
    // first of February and a blank end the last of February.
    if (datStart_->isBlank()) datStart_->setDate(FirstDayOfMonth(previous));
    if (datEnd_->isBlank()) datEnd_->setDate(LastDayOfMonth(previous));
    markField(datStart_, QString());
    markField(datEnd_, QString());
    ui::DateEdit* field = startLeft ? datStart_ : datEnd_;
    const QDate date = field->date();
    QString message;
    // The order test compares both fields whichever one was left; startLeft only picks the wording
    // and the field that gets flagged.
    if (datStart_->date() > datEnd_->date()) {
        message = startLeft ? S("Starting date must be earlier than the ending date")
                            : S("Ending date must be later than or equal to the starting date");
    } else if (QString m; !ValidateEntryDate(m, date)) {
        message = m;
    } else {
        // Nothing is posted into a GST-locked period or a closed year.
        message = CheckGeneratedDocumentDate(date);
    }
    markField(field, message);
}

void TfrmCompdepn::cmdBackupClick()
{
    // Without access to the backup module the click does nothing.
    if (!CheckModuleAccess(BackupCode)) return;
    if (ui::windowRegistry().has(S("TfrmBackup"))) ui::OpenWindow(S("TfrmBackup"), BackupCode);
    // Opens the prefer query list again, as the constructor does. Focus then moves to the confirm
    // field.
    OpenQueryList({S("prefer")}, true);
    edtConfirm_->setFocus();
}

void TfrmCompdepn::cmdStartClick()
{
    // Also guards direct calls to this public method, not just button clicks, so a run needs YES
    // and no flagged dates.
    if (!cmdStart_->isEnabled()) return;
    const QDate start = datStart_->date();
    const QDate end = datEnd_->date();
    // With reset ticked the question is skipped. Otherwise, if amounts already exist for the end
    // date, declining clears YES, which disables Start again, and returns without running.
    if (!chkReset_->isChecked()) {
        ui::ProgressView(status_).step(S("Checking..."));  // painted while the ledger is read
        if (ComputedDepreciationExists(end) &&
            !ui::askYesNo(S("Depreciation/Amortisation has been computed using ") + DateToStr(end) +
                              S("! Are you sure you want to CLEAR the previous data and recompute?"),
                          false, S("Confirm"))) {
            edtConfirm_->clear();
            updateStart();
            status_->setText(S("Ready"));
            datStart_->setFocus();
            return;
        }
    }
    ui::ProgressView(status_).step(S("Preparing..."));  // painted while the run waits for the company data
    // The dialog stays disabled for the whole run, so no field can change while RunDepreciation is
    // working.
    setEnabled(false);
    DepreciationRun run;
    run.startDate = start;
    run.endDate = end;
    run.reset = chkReset_->isChecked();
    // A batch id goes to the run when the combo is visible or batch processing is on; otherwise
    // the run gets an empty id.
    run.batchId = cboBatch_->isVisible() || BatchProcessingOn() ? cboBatch_->currentText() : QString();
    run.logModule = windowTitle();
    ui::ProgressView progress(status_, gauge_);
    // The run reports its progress through this view on the status label and gauge.
    const DepreciationResult r = RunDepreciation(run, progress);
    setEnabled(true);
    if (r.ok) {
        status_->setText(S("Completed"));
        gauge_->setValue(gauge_->maximum());
        ui::showInformation(DepreciationCompletedText(r.processed));
    } else if (r.outcome.outcome == SaveOutcome::Locked || r.outcome.outcome == SaveOutcome::Maintenance ||
               r.outcome.outcome == SaveOutcome::Refused) {
        ui::showWarning(r.outcome.message);
    } else {
        ui::showError(S("The depreciation could not be computed at this time. Nothing was written. ") + r.error);
    }
    // Every outcome ends here: reset is unticked, YES is cleared, the status and gauge are reset,
    // and the dialog is accepted.
    chkReset_->setChecked(false);
    edtConfirm_->clear();
    status_->setText(S("Ready"));
    gauge_->reset();
    accept();
}
