/*
 * Browses the batches of the module picked in the combo, with add, change, display, delete and
 * list routed through the BrowseForm base, plus summary, lock, hide and a merge mode for GL
 * recurring batches. The batch query is bound on first show, reopened with the chosen module's
 * parameter, and after each edit reopened and positioned on the affected record. Every operation's
 * module code passes through accessFor, which adds the in-use and ownership tests. cmdMergeClick
 * checks the selected batch and stores it in mergeSource_. SetMergeMode then swaps the action
 * buttons for the date and target controls, checkTarget and updateStartMerge decide whether Start
 * Merge is enabled, and cmdStartMergeClick runs the merge and leaves the mode.
 */
#include "ledger/forms/frmbatch.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/gridbuttons.h"
#include "platform/ui/widgets/progressview.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

#define S QStringLiteral

using Op = ui::BrowseForm::Operation;

namespace {
constexpr int LookupBatches = 9000260;  // the batch lookup
}

TfrmBatch::TfrmBatch(int, QWidget* parent) : ui::BrowseForm(parent)
{
    setObjectName(S("frmBatch"));
    setWindowTitle(S("Manage Batches"));
    resize(820, 460);

    cboModule = new QComboBox(this);
    cboModule->setObjectName(S("cboModule"));
    // Each item's data is the module word; cboModuleChange reads it back as module_.
    for (const BatchModule& m : BatchModules()) cboModule->addItem(m.caption, m.word);
    cboModule->setMaxVisibleItems(BatchModules().size());
    auto* top = new QHBoxLayout;
    auto* lblModule = new QLabel(S("&Module:"), this);
    lblModule->setBuddy(cboModule);
    top->addWidget(lblModule);
    top->addWidget(cboModule, 1);
    // Placed above the grid, at index 0 of the grid's column.
    gridColumn()->insertLayout(0, top);

    // Merge mode: the date and target boxes and the start button, under the grid.
    lblTrandate = new QLabel(S("&Tran. Date"), this);
    datTrandate = new ui::DateEdit(this);
    datTrandate->setObjectName(S("datTrandate"));
    lblTrandate->setBuddy(datTrandate);
    lblTarget = new QLabel(S("Tar&get Batch"), this);
    edtTarget = new ui::CodeEdit(this);
    edtTarget->setObjectName(S("edtTarget"));
    edtTarget->setUpperCase(true);
    edtTarget->setMaxLength(6);
    lblTarget->setBuddy(edtTarget);
    cmdStartMerge = new QPushButton(S("Sta&rt Merge"), this);
    cmdStartMerge->setObjectName(S("cmdStartMerge"));
    auto* merge = new QHBoxLayout;
    merge->addWidget(lblTrandate);
    merge->addWidget(datTrandate);
    merge->addSpacing(12);
    merge->addWidget(lblTarget);
    merge->addWidget(edtTarget);
    merge->addWidget(cmdStartMerge);
    // What the merge is doing, with its gauge.
    staMerge = new QLabel(this);
    prgMerge = new QProgressBar(this);
    prgMerge->setTextVisible(false);
    prgMerge->setMaximumHeight(10);
    prgMerge->setValue(0);
    merge->addWidget(staMerge);
    merge->addWidget(prgMerge);
    merge->addStretch(1);
    gridColumn()->addLayout(merge);
    // Hidden until SetMergeMode(true) shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{lblTrandate, datTrandate, lblTarget, edtTarget, cmdStartMerge,
                                                      staMerge, prgMerge})
        w->hide();

    // accessFor adds the in-use test for Delete and the owner test for List before the ordinary
    // module check.
    setAccessCheck([this](int code) { return accessFor(code); });
    setOperation(Op::Add, mod::AddBatches, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::AddFrom, mod::AddFromBatch, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::Change, mod::ChangeBatches, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::Display, mod::DisplayBatches, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::Delete, mod::DeleteBatches, [this](int) { cmdDeleteClick(); });
    // Starts with the GL list code; cboModuleChange replaces it with the chosen module's list code
    // or hides List.
    setOperation(Op::List, BatchListCode(S("GT")), [this](int c) { cmdListClick(c); });
    // List needs no row: an empty module lists an empty batch.
    setRowFree(Op::List);
    // Delete comes before List here, and the form's own buttons follow List.
    buttonColumn()->removeWidget(button(Op::Delete));
    buttonColumn()->insertWidget(buttonColumn()->indexOf(button(Op::List)), button(Op::Delete));
    setTabOrder(button(Op::Display), button(Op::Delete));
    setTabOrder(button(Op::Delete), button(Op::List));
    auto makeButton = [this](const char* text, const char* name, int at) {
        QPushButton* b = ui::MakeColumnButton(this, QString::fromUtf8(text), QString::fromLatin1(name));
        buttonColumn()->insertWidget(at, b);
        return b;
    };
    // Summary, Lock, Hide and Merge are inserted in that order right after List.
    const int after = buttonColumn()->indexOf(button(Op::List)) + 1;
    cmdSummary = makeButton("S&ummary", "cmdSummary", after);
    cmdLock = makeButton("Loc&k", "cmdLock", after + 1);
    cmdHide = makeButton("&Hide", "cmdHide", after + 2);
    cmdMerge = makeButton("&Merge", "cmdMerge", after + 3);
    cmdMerge->setToolTip(S("Merge recurring transactions"));
    connect(cmdSummary, &QPushButton::clicked, this, [this] { cmdSummaryClick(); });
    connect(cmdLock, &QPushButton::clicked, this, [this] { cmdLockHideClick(BatchFlag::Locked); });
    connect(cmdHide, &QPushButton::clicked, this, [this] { cmdLockHideClick(BatchFlag::Hidden); });
    connect(cmdMerge, &QPushButton::clicked, this, [this] { cmdMergeClick(); });
    connect(cmdStartMerge, &QPushButton::clicked, this, [this] { cmdStartMergeClick(); });
    connect(cboModule, &QComboBox::currentIndexChanged, this, [this] { cboModuleChange(); });
    connect(datTrandate, &QLineEdit::textChanged, this, [this] { updateStartMerge(); });
    edtTarget->installEventFilter(this);
    connect(edtTarget, &ui::CodeEdit::editingFinished, this, [this] {
        if (checkTarget()) cmdStartMerge->setFocus();
    });
    edtTarget->setLookup([this](const QString& text) {
        // The lookup lists the GL batches other than the recurring one.
        if (db::Query* batches = dtaQry ? dtaQry->FindQuery(S("qrySelebatch")) : nullptr)
            batches->paramByName(S("cModule")).setAsString(S("GT"));
        // TypedBatchId carries the merge source's ID only while the lookup is shown, and is
        // cleared right after.
        Settings[slot::TypedBatchId] = mergeSource_.batchid;
        HelpSelection = text;
        ShowLookup(LookupBatches);
        Settings[slot::TypedBatchId] = QString();
        return HelpSelection;
    });
    // An empty answer keeps the typed text, but the target is re-checked either way.
    connect(edtTarget, &ui::CodeEdit::lookedUp, this, [this](const QString& code) {
        if (!code.isEmpty()) edtTarget->setText(code);
        checkTarget();
    });
}

TfrmBatch::~TfrmBatch() = default;

void TfrmBatch::showEvent(QShowEvent* event)
{
    ui::BrowseForm::showEvent(event);
    // The first show does the setup once. The prefer and mnpsmain queries opened here are closed
    // again in done, which also resets shown_ so a later show sets up again.
    if (shown_) return;
    shown_ = true;
    OpenQueryList({S("prefer"), S("mnpsmain")}, true);
    list_ = &dtaQry3->qryBatch;
    setDataSet(list_, {S("batchid"), S("description"), S("startdate"), S("enddate"), S("locked"), S("recurring"),
                       S("hide"), S("username")},
               {S("Batch ID"), S("Description"), S("Start Date"), S("End Date"), S("Lck"), S("Rec"), S("Hide"),
                S("Owner")});
    grid()->setIncrementalSearch(true);
    // Row colour follows the locked and hide fields. Both are looked up by name on every call, and
    // the style is empty when either is missing.
    grid()->setRowStyle([this](int row) -> QString {
        const db::Row r = list_->recordAt(row);
        db::Field* locked = list_->findField(S("locked"));
        db::Field* hide = list_->findField(S("hide"));
        if (!locked || !hide) return {};
        return BatchRowStyle(r.value(locked->index()).toBool(), r.value(hide->index()).toBool());
    });
    const int widths[] = {70, 230, 85, 85, 40, 40, 45, 110};
    for (int c = 0; c < 8; ++c) grid()->setColumnWidth(c, widths[c]);
    cboModule->setCurrentIndex(0);
    // Called directly because setting index 0 emits no change signal when the combo is already at
    // 0.
    cboModuleChange();
    cboModule->setFocus();
}

void TfrmBatch::done(int result)
{
    if (shown_) {
        OpenQueryList({S("prefer"), S("mnpsmain")}, false);
        shown_ = false;
    }
    ui::BrowseForm::done(result);
}

BatchInfo TfrmBatch::selectedBatch() const
{
    const qint64 record = currentRecord();
    return record > 0 ? ReadBatch(static_cast<int>(record)) : BatchInfo{};
}

void TfrmBatch::cboModuleChange()
{
    // list_ is still null until the first show binds the query.
    if (!list_) return;
    module_ = cboModule->currentData().toString();
    Settings[slot::ModeWord] = module_;
    list_->disableControls();
    list_->close();
    list_->paramByName(S("cModule")).setAsString(module_);
    // An open that throws is swallowed, leaving the grid empty for that module.
    try {
        list_->open();
    } catch (const std::exception&) {
    }
    list_->enableControls();
    const bool gl = module_ == QLatin1String("GT");
    // The DN module has no List operation, and any other module gets its own list code.
    if (module_ == QLatin1String("DN")) {
        hideOperation(Op::List);
    } else {
        setOperation(Op::List, BatchListCode(module_), [this](int c) { cmdListClick(c); });
    }
    // Merge and the Rec column (grid column 5) appear only for GL batches.
    cmdMerge->setVisible(gl);
    grid()->setColumnHidden(5, !gl);
}

bool TfrmBatch::accessFor(int ModuleCode)
{
    if (ModuleCode == mod::DeleteBatches) {
        // The in-use test comes first: a batch in use is refused whatever the
        // user's rights.
        const BatchInfo b = selectedBatch();
        // Starts as true so that an exception from IsBatchInUse also refuses the delete.
        bool inUse = true;
        try {
            inUse = IsBatchInUse(b);
        } catch (const std::exception&) {
        }
        if (inUse) {
            ui::showWarning(S("Batch ID cannot be deleted because it is being used"));
            return false;
        }
    }
    // The owner test applies only to this module's list code and only when the grid has rows, so
    // an empty module can still list.
    if (ModuleCode == BatchListCode(module_) && !list_->isEmpty()) {
        const BatchInfo b = selectedBatch();
        if (b.userrecno != CurrentUserRecNo && !CurrentUserOverride) {
            ui::showWarning(S("Only the user in-charge of this batch or a user with override permission can print the "
                              "list for this batch"));
            return false;
        }
    }
    return CheckModuleAccess(ModuleCode);
}

void TfrmBatch::reopenOn(int Record)
{
    list_->disableControls();
    list_->close();
    list_->open();
    // reopenOn(0) is used after a delete, when no record is to be found again.
    list_->locate(S("record"), Record);
    list_->enableControls();
}

void TfrmBatch::cmdAddChangeDisplay(int ModuleCode)
{
    // Zeroed first so a value left from earlier is not taken as a save; the detail window sets it
    // when it saves a batch.
    Settings[slot::SavedRecNo] = 0;
    ui::OpenWindow(S("TfrmBatchdet"), ModuleCode);
    const int saved = Settings[slot::SavedRecNo].toInt();
    if (saved > 0) reopenOn(saved);
    grid()->view()->setFocus();
}

void TfrmBatch::cmdDeleteClick()
{
    const BatchInfo b = selectedBatch();
    if (b.record <= 0) return;
    if (!ui::askYesNo(S("Are you sure you want to delete this batch ID?"), false, S("Confirm"))) return;
    bool ok = false;
    SaveResult outcome;
    {
        svc::BusyCursor busy;
        // The form is disabled while DeleteBatch runs so no other action starts meanwhile.
        setEnabled(false);
        ok = DeleteBatch(b, &outcome);
        setEnabled(true);
    }
    if (!ok) {
        // SaveMessage turns the outcome into text, with the given sentence as its fallback.
        ui::showWarning(SaveMessage(outcome, S("This batch cannot be deleted at this time. Please try again later.")));
    } else {
        reopenOn(0);
    }
    grid()->view()->setFocus();
}

void TfrmBatch::cmdListClick(int ModuleCode)
{
    const BatchInfo b = selectedBatch();
    // The reports window reads the batch from these slots. They are cleared afterwards whether it
    // returns or throws, and the exception is rethrown.
    Settings[slot::BatchId] = b.batchid;
    Settings[slot::BatchDescription] = b.description;
    Settings[slot::BatchRecNo] = b.record;
    try {
        if (ui::windowRegistry().has(S("TfrmReports"))) ui::OpenWindow(S("TfrmReports"), ModuleCode);
    } catch (...) {
        Settings[slot::BatchId] = QString();
        Settings[slot::BatchDescription] = QString();
        Settings[slot::BatchRecNo] = 0;
        throw;
    }
    Settings[slot::BatchId] = QString();
    Settings[slot::BatchDescription] = QString();
    Settings[slot::BatchRecNo] = 0;
}

void TfrmBatch::cmdSummaryClick()
{
    if (currentRecord() <= 0) return;
    // The summary needs a current row, override permission and then module access.
    if (!CurrentUserOverride) {
        ui::showWarning(S("Only a user with override permission can print the summary list"));
        return;
    }
    if (!CheckModuleAccess(mod::PrintSummaryBatchList)) return;
    if (ui::windowRegistry().has(S("TfrmReports"))) ui::OpenWindow(S("TfrmReports"), mod::PrintSummaryBatchList);
}

void TfrmBatch::cmdLockHideClick(BatchFlag Flag)
{
    const BatchInfo b = selectedBatch();
    if (b.record <= 0) return;
    const bool lock = Flag == BatchFlag::Locked;
    if (!CheckModuleAccess(lock ? mod::LockBatches : mod::HideBatch)) return;
    // The question follows the current flag: for a batch already locked, Lock asks "Are you sure
    // you want to UNLOCK this batch?".
    const bool from = lock ? b.locked : b.hide;
    if (!ui::askYesNo(S("Are you sure you want to ") + (from ? S("UN") : QString()) + (lock ? S("LOCK") : S("HIDE")) +
                          S(" this batch?"),
                      false, S("Confirm")))
        return;
    SaveResult outcome;
    {
        svc::BusyCursor busy;
        ToggleBatchFlag(b, Flag, from, &outcome);
    }
    // Only Locked and Maintenance outcomes are reported here.
    if (outcome.outcome == SaveOutcome::Locked || outcome.outcome == SaveOutcome::Maintenance)
        ui::showWarning(outcome.message);
    // Whatever happened, the list shows the flag as stored.
    reopenOn(b.record);
    grid()->view()->setFocus();
}

void TfrmBatch::cmdMergeClick()
{
    const BatchInfo b = selectedBatch();
    if (b.batchid.isEmpty()) return;
    // A non-empty message refuses the merge, shown as an error or a warning according to
    // refusal.error.
    const MergeRefusal refusal = CheckMergeSource(b);
    if (!refusal.message.isEmpty()) {
        if (refusal.error) ui::showError(refusal.message);
        else ui::showWarning(refusal.message);
        grid()->view()->setFocus();
        return;
    }
    if (!ui::askYesNo(S("Are you sure you want to merge these recurring transactions?"), false, S("Confirm"))) return;
    // The source is the batch checked here, whatever the grid shows later.
    mergeSource_ = b;
    SetMergeMode(true);
}

void TfrmBatch::SetMergeMode(bool On)
{
    merging_ = On;
    // While merging, the operation buttons and Summary, Lock and Merge are disabled. The grid
    // takes focus only by click, so Tab moves among the merge controls.
    for (Op op : {Op::Add, Op::AddFrom, Op::Change, Op::Display, Op::Delete, Op::List}) {
        if (button(op)) button(op)->setEnabled(!On);
    }
    cmdSummary->setEnabled(!On);
    cmdLock->setEnabled(!On);
    cmdMerge->setEnabled(!On);
    for (QWidget* w : std::initializer_list<QWidget*>{lblTrandate, datTrandate, lblTarget, edtTarget, cmdStartMerge,
                                                      staMerge, prgMerge})
        w->setVisible(On);
    closeButton()->setText(On ? S("Cancel") : S("Close"));
    grid()->view()->setFocusPolicy(On ? Qt::ClickFocus : Qt::StrongFocus);
    // Entering the mode dates the copies at ProgramDate and checks the target at once. Leaving it
    // forgets the source batch.
    if (On) {
        datTrandate->setDate(ProgramDate);
        checkTarget();
        datTrandate->setFocus();
    } else {
        mergeSource_ = BatchInfo{};
        grid()->view()->setFocus();
    }
}

bool TfrmBatch::checkTarget()
{
    QString msg;
    // The target is compared in upper case. The "invalid" property set here is what
    // updateStartMerge reads for the target half of its test.
    const bool ok = CheckTargetBatch(S("GT"), mergeSource_.batchid, edtTarget->text().toUpper(), msg);
    edtTarget->setStyleSheet(ok ? QString() : S("background-color: yellow;"));
    edtTarget->setToolTip(msg);
    edtTarget->setProperty("invalid", !ok);
    updateStartMerge();
    return ok;
}

void TfrmBatch::updateStartMerge()
{
    // A date counts as valid only when parsed, not blank, and in the years 1980 to 2999; 1979 or
    // 3000 shows "Date is not valid".
    const bool valid = datTrandate->hasValidText() && !datTrandate->isBlank() &&
                       datTrandate->date().year() >= 1980 && datTrandate->date().year() <= 2999;
    // The copies may not be dated in a closed year or a GST-locked period.
    const QString shut = valid ? CheckGeneratedDocumentDate(datTrandate->date()) : QString();
    const bool dateOk = valid && shut.isEmpty();
    datTrandate->setStyleSheet(dateOk ? QString() : S("background-color: yellow;"));
    datTrandate->setToolTip(!valid ? S("Date is not valid") : shut);
    cmdStartMerge->setEnabled(dateOk && !edtTarget->property("invalid").toBool());
}

void TfrmBatch::cmdStartMergeClick()
{
    // The target is checked again at start. The second CheckTargetBatch call fills target, the
    // batch the copies go into.
    if (!merging_ || !checkTarget()) return;
    BatchInfo target;
    QString msg;
    CheckTargetBatch(S("GT"), mergeSource_.batchid, edtTarget->text().toUpper(), msg, &target);
    MergeResult r;
    ui::ProgressView progress(staMerge, prgMerge);
    {
        svc::BusyCursor busy;
        setEnabled(false);
        r = MergeRecurringBatch(mergeSource_, target, datTrandate->date(), progress);
        setEnabled(true);
    }
    // One message is shown for any outcome: a recurring batch with no rows, a failed save, or the
    // success text. Merge mode always ends afterwards.
    if (r.noRecords) ui::showWarning(S("No records found in recurring batch"));
    else if (!r.ok)
        ShowSaveResult(r.outcome, S("The transactions could not be merged at this time. Please try again later."));
    else ui::showInformation(MergeSuccessMessage(r));
    progress.clear();
    SetMergeMode(false);
}

void TfrmBatch::reject()
{
    // While merging, reject leaves merge mode and keeps the form open.
    if (merging_) {
        SetMergeMode(false);
        return;
    }
    ui::BrowseForm::reject();
}

void TfrmBatch::keyPressEvent(QKeyEvent* event)
{
    if (merging_ && event->key() == Qt::Key_Escape) {
        // Esc leaves merge mode instead of closing.
        SetMergeMode(false);
        return;
    }
    ui::BrowseForm::keyPressEvent(event);
}
