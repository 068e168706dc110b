/*
 * Browses the general-ledger transactions of one batch in a paged grid and runs the row actions on
 * them. showEvent sets the data up once per opening and done tears it down; choosing a batch in
 * cboBatch makes it current, and LoadBatchTransactions reopens the list on it. Delete, cancel,
 * lock, validate and transfer read the row through currentStatus, ask GLTranRefusalOf first, and
 * then read the list again with RefreshTransactionList. Add, change and display open TfrmGltrand,
 * which can reach this list through ManagerTransactionList. The Settings slots BatchId and
 * SavedRecNo carry the chosen batch and the record to return to between the windows.
 */
#include "ledger/forms/frmgltranb.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/pagedlist.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/gridbuttons.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"
#include "services/statements.h"
#include "services/transactionsearch.h"
#include "services/validation.h"
#include "services/voucherchoice.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

// A short alias for QStringLiteral, used for every literal below.
#define S QStringLiteral

using Op = ui::BrowseForm::Operation;

namespace {
// The lookup that ShowLookup opens when F2 is pressed in the transfer target box.
constexpr int LookupBatches = 9000260;
// The batch's transactions, without an order: the list pages on the date and
// then the record. One batch is an equality, so that each page is a range of
// the batch's date index rather than a sort of the whole batch.
const QString kListSql = S("select a.*, b.srcdoc as trantypedesc, if(a.payee<>'',a.payee,a.desc) as descpayee"
                           " from gltran a left join gltype b on (a.trantype=b.typeno)"
                           " where a.batchrecno = :nBatchrecno1");
// Points at list_ only while the entry window opened by cmdAddChangeDisplay runs, and is null at
// all other times.
db::DataSet* g_entryList = nullptr;

// The tables that OpenManagerData opens and closes together with the window.
const QStringList kManagerData = {S("prefer"), S("batch"), S("mnpsmain"), S("glac"), S("area"), S("arptype"),
                                  S("sp"),     S("ardata"), S("apdata"),  S("taxcode"), S("gltype")};
}  // namespace

// A Tag of zero makes showEvent start on the record stored in Settings[slot::SavedRecNo].
TfrmGltranb::TfrmGltranb(int Tag, QWidget* parent) : ui::BrowseForm(parent), tag_(Tag)
{
    setObjectName(S("frmGltranb"));
    setWindowTitle(S("Manage GL Transactions"));
    resize(900, 520);

    lblBatch = new QLabel(S("&Batch:"), this);
    cboBatch = new QComboBox(this);
    cboBatch->setObjectName(S("cboBatch"));
    cboBatch->setEditable(true);
    cboBatch->setInsertPolicy(QComboBox::NoInsert);
    cboBatch->setMinimumWidth(90);
    lblBatch->setBuddy(cboBatch);
    lblBatchdesc = new QLabel(this);
    lblBatchdesc->setObjectName(S("lblBatchdesc"));
    lblBatchdesc->setStyleSheet(S("background-color: lime; padding: 2px;"));
    auto* top = new QHBoxLayout;
    top->addWidget(lblBatch);
    top->addWidget(cboBatch);
    top->addWidget(lblBatchdesc, 1);
    // Index 0 places the batch row above the grid.
    gridColumn()->insertLayout(0, top);

    dbtValerror = new QLabel(this);
    dbtValerror->setObjectName(S("dbtValerror"));
    dbtValerror->setAlignment(Qt::AlignCenter);
    QFont bold = dbtValerror->font();
    bold.setBold(true);
    dbtValerror->setFont(bold);
    dbtValerror->setStyleSheet(S("background-color: #ffffe1;"));
    gridColumn()->addWidget(dbtValerror);

    // The validation's progress: its status text and gauge.
    staBar = new ui::StatusBar(this);
    staBar->setObjectName(S("staBar"));
    staBar->addPanel(ui::StatusBar::Panel::Text, 200);
    prgBar = new QProgressBar(this);
    prgBar->setObjectName(S("prgBar"));
    prgBar->setRange(0, 100);
    prgBar->setValue(0);
    prgBar->setTextVisible(false);
    auto* status = new QHBoxLayout;
    status->addWidget(staBar, 1);
    status->addWidget(prgBar, 1);
    gridColumn()->addLayout(status);

    lblSelect = new QLabel(S("(F2=Select)"), this);
    edtTarget = new ui::CodeEdit(this);
    edtTarget->setObjectName(S("edtTarget"));
    edtTarget->setUpperCase(true);
    edtTarget->setMaxLength(6);
    cmdStart = new QPushButton(S("&Start"), this);
    cmdStart->setObjectName(S("cmdStart"));
    auto* transfer = new QHBoxLayout;
    transfer->addWidget(lblSelect);
    transfer->addWidget(edtTarget);
    transfer->addWidget(cmdStart);
    transfer->addStretch(1);
    gridColumn()->addLayout(transfer);
    // The transfer controls stay hidden until SetTransferMode(true) shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{lblSelect, edtTarget, cmdStart}) w->hide();

    // Every rights check goes through accessFor, which lets add, change and display through
    // unchecked.
    setAccessCheck([this](int code) { return accessFor(code); });
    setOperation(Op::Add, mod::AddGLTransactions, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::Change, mod::ChangeGLTransactions, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::Display, mod::DisplayGLTransactions, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::Delete, mod::DeleteGLTransactions, [this](int) { cmdDeleteClick(); });
    setOperation(Op::List, mod::ListGLTransactions,
                 [](int c) { if (ui::windowRegistry().has(S("TfrmReports"))) ui::OpenWindow(S("TfrmReports"), c); });
    setOperation(Op::Print, mod::PrintGLTransactions, [this](int c) { cmdPrintClick(c); });
    button(Op::List)->setText(S("Lis&t"));
    // Add needs a chosen batch, not a row.
    setRowTest([this] { return currentRecord() > 0; });

    // Each button is inserted at a position in the button column, and that position is read just
    // before the insert. Cancel goes in first, so the index of Delete already counts it. Lock,
    // Validate and Transfer then take the three slots after Delete, in that order.
    auto makeButton = [this](const char* text, const char* name, int at) {
        QPushButton* b = ui::MakeColumnButton(this, QString::fromUtf8(text), QString::fromLatin1(name));
        buttonColumn()->insertWidget(at, b);
        return b;
    };
    cmdSearch = makeButton("Searc&h", "cmdSearch", 0);
    const int afterDisplay = buttonColumn()->indexOf(button(Op::Display)) + 1;
    cmdCancelTran = makeButton("Ca&ncel", "cmdCancelTran", afterDisplay);
    const int afterDelete = buttonColumn()->indexOf(button(Op::Delete)) + 1;
    cmdLock = makeButton("Loc&k", "cmdLock", afterDelete);
    cmdValidate = makeButton("&Validate", "cmdValidate", afterDelete + 1);
    cmdTransfer = makeButton("Trans&fer", "cmdTransfer", afterDelete + 2);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearchClick(); });
    connect(cmdCancelTran, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cmdLock, &QPushButton::clicked, this, [this] { cmdLockClick(); });
    connect(cmdValidate, &QPushButton::clicked, this, [this] { cmdValidateClick(); });
    connect(cmdTransfer, &QPushButton::clicked, this, [this] { cmdTransferClick(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStartClick(); });
    connect(cboBatch, &QComboBox::currentIndexChanged, this, [this] { cboBatchChange(); });
    cboBatch->installEventFilter(this);
    // Runs cboBatchChange only when the typed text differs from the stored batch, or when no batch
    // is chosen. A text that currentIndexChanged has already handled is then not loaded twice.
    connect(cboBatch->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (cboBatch->currentText() != Settings[slot::BatchId].toString() || !IsBatchChosen()) cboBatchChange();
    });
    connect(edtTarget, &QLineEdit::editingFinished, this, [this] { checkTarget(); });
    connect(edtTarget, &QLineEdit::textEdited, this, [this] {
        edtTarget->setStyleSheet(QString());  // entering the box clears its mark
    });
    // For the length of the lookup, LookupBatchId holds the current batch and is cleared again
    // afterwards. The value returned is HelpSelection, which starts as the typed text.
    edtTarget->setLookup([this](const QString& text) {
        Settings[slot::LookupBatchId] = Settings[slot::BatchId].toString();
        HelpSelection = text;
        ShowLookup(LookupBatches);
        Settings[slot::LookupBatchId] = QString();
        return HelpSelection;
    });
    connect(edtTarget, &ui::CodeEdit::lookedUp, this, [this](const QString& code) {
        if (!code.isEmpty()) edtTarget->setText(code);
        checkTarget();
    });
}

TfrmGltranb::~TfrmGltranb() = default;

db::DataSet* ManagerTransactionList()
{
    return g_entryList;
}

db::DataSet* TfrmGltranb::transactionList() const
{
    return list_;
}

// On opening with batch processing on, fills cboBatch with the selectable GT batches and keeps the
// first one as the default. Signals are blocked so that the filling does not run cboBatchChange.
void TfrmGltranb::OpenManagerData(bool Active)
{
    OpenQueryList(kManagerData, Active);
    if (!Active) return;
    if (BatchProcessingOn()) {
        const QList<BatchInfo> batches = SelectableBatches(S("GT"));
        defaultBatchId_ = batches.isEmpty() ? QString() : batches.first().batchid;
        const QSignalBlocker block(cboBatch);
        cboBatch->clear();
        for (const BatchInfo& b : batches) cboBatch->addItem(b.batchid);
        if (dtaQry && dtaQry->FindQuery(S("qrySelebatch")))
            dtaQry->FindQuery(S("qrySelebatch"))->paramByName(S("cModule")).setAsString(S("GT"));
    }
}

// The setup runs once for each opening: shown_ stops repeat show events, and done clears it again.
// loading_ keeps cboBatchChange idle until the list exists.
void TfrmGltranb::showEvent(QShowEvent* event)
{
    ui::BrowseForm::showEvent(event);
    if (shown_) return;
    shown_ = true;
    loading_ = true;
    FormModeText = S("GT");
    Settings[slot::ModeWord] = S("GT");
    // Opened from the bank reconciliation: the transaction in slot 0.
    const int wanted = tag_ == 0 ? Settings[slot::SavedRecNo].toInt() : 0;
    OpenManagerData(true);
    // paged_ owns the list, and list_ only borrows it. The list pages by trandate, as kListSql
    // describes.
    paged_ = std::make_unique<db::PagedList>(dtaQry3->qryGltran.databaseName(), kListSql);
    paged_->setOrder(S("trandate"));
    list_ = paged_.get();
    setDataSet(list_, {S("trandate"), S("trantypedesc"), S("tranno"), S("addref"), S("descpayee"), S("amt"), S("locked"),
                       S("cancelled"), S("printed"), S("valerror")},
               {S("Date"), S("Type"), S("Tran. Ref."), S("Add. Ref."), S("Payee/Description"), S("Amount"), S("L"),
                S("C"), S("P"), S("Error")});
    // Columns 3 (Add. Ref.) and 9 (Error) are hidden. The error of the current row shows in
    // dbtValerror instead.
    grid()->setColumnHidden(3, true);
    grid()->setColumnHidden(9, true);
    const int widths[] = {80, 50, 100, 90, 280, 100, 25, 25, 25, 100};
    for (int c = 0; c < 10; ++c) grid()->setColumnWidth(c, widths[c]);
    grid()->setIncrementalSearch(true);
    // Any row whose valerror is not empty is drawn YellowOnBlack.
    grid()->setRowStyle([this](int row) -> QString {
        db::Field* ve = list_->findField(S("valerror"));
        if (!ve) return {};
        return list_->recordAt(row).value(ve->index()).toString().isEmpty() ? QString() : S("YellowOnBlack");
    });
    connect(grid(), &ui::Grid::currentRowChanged, this, [this] {
        db::Field* ve = list_->active() ? list_->findField(S("valerror")) : nullptr;
        dbtValerror->setText(ve && !list_->isEmpty() ? ve->asString() : QString());
    });

    // Without batch processing, the module's first batch is current and the batch controls and
    // Search are hidden.
    if (!BatchProcessingOn()) {
        SetCurrentBatch(FirstBatchOfModule(S("GT")));
        for (QWidget* w : std::initializer_list<QWidget*>{lblBatch, cboBatch, lblBatchdesc, cmdSearch, cmdTransfer})
            w->hide();
        loading_ = false;
        LoadBatchTransactions();
        list_->first();
        grid()->view()->setFocus();
        return;
    }
    // With batch processing, the window starts with no batch chosen, so the list loads empty until
    // cboBatchChange picks one.
    ClearCurrentBatch();
    loading_ = false;
    LoadBatchTransactions();
    QString start = defaultBatchId_;
    // The wanted record's batch replaces the default only if it exists, is not hidden, is not
    // reserved and may be opened. In every other case the default is used.
    if (wanted > 0) {
        const BatchInfo b = ReadBatch(ReadGLTranStatus(wanted).batchrecno);
        if (b.record > 0 && !b.hide && !IsReservedBatchId(b.batchid) && MayOpenBatch(b)) start = b.batchid;
    }
    // The blocker stops setCurrentText from firing, so cboBatchChange runs exactly once, by the
    // explicit call below.
    const QSignalBlocker block(cboBatch);
    cboBatch->setCurrentText(start);
    cboBatchChange();
    if (wanted > 0) list_->locate(S("record"), wanted);
    cboBatch->setFocus();
}

// The grid is detached before the list closes, so it never holds a closed set. Clearing shown_
// lets the next showEvent rebuild everything.
void TfrmGltranb::done(int result)
{
    if (shown_) {
        shown_ = false;
        setDataSet(nullptr);
        if (list_) list_->close();
        list_ = nullptr;
        paged_.reset();
        OpenManagerData(false);
        FormModeText = QString();
    }
    ui::BrowseForm::done(result);
}

// The batch is matched on an exact batchid, and the last match found wins. An unknown text falls
// back to the default at most once: on the nested call the text equals the default, so that call
// returns.
void TfrmGltranb::cboBatchChange()
{
    if (loading_ || !shown_) return;
    const QString text = cboBatch->currentText();
    Settings[slot::BatchId] = text;
    BatchInfo chosen;
    for (const BatchInfo& b : SelectableBatches(S("GT"))) {
        if (b.batchid == text) chosen = b;
    }
    if (chosen.record <= 0) {
        // A text that names no selectable batch: the default batch, when
        // there is one.
        if (!defaultBatchId_.isEmpty() && text != defaultBatchId_) {
            const QSignalBlocker block(cboBatch);
            cboBatch->setCurrentText(defaultBatchId_);
            cboBatchChange();
        }
        return;
    }
    SetCurrentBatch(chosen);
    lblBatchdesc->setText(chosen.description + (chosen.locked ? S(" (Locked)") : QString()));
    // A batch the user may not open is dropped again. The list reloads without it, and the warning
    // follows.
    if (MayOpenBatch(chosen)) {
        LoadBatchTransactions();
        return;
    }
    ClearCurrentBatch();
    LoadBatchTransactions();
    ui::showWarning(BatchAccessRefusedMessage());
    cboBatch->setFocus();
}

// Reopens the list on the current batch's record number. disableControls keeps the grid from
// redrawing at each step. A failed open is swallowed and leaves the list closed, but the buttons
// are still reset.
void TfrmGltranb::LoadBatchTransactions()
{
    if (!list_) return;
    const int batch = CurrentBatchRecNo();
    list_->disableControls();
    list_->close();
    list_->setParam(S("nBatchrecno1"), batch);
    try {
        list_->open();
        // Amounts read as every other window shows them ("4,060.00").
        if (db::Field* amt = list_->findField(S("amt"))) amt->setDisplayFormat(S("#,0.00;-#,0.00"));
    } catch (const std::exception&) {
    }
    list_->enableControls();
    setButtons();
}

// Add, Change, Delete, Cancel, Lock and Transfer need a chosen batch whose lock does not disable
// buttons. Display, List, Print and Validate need only a chosen batch. Without batch processing, a
// batch always counts as chosen.
void TfrmGltranb::setButtons()
{
    const bool chosen = !BatchProcessingOn() || IsBatchChosen();
    const bool open = chosen && !CurrentBatchLockDisablesButtons();
    button(Op::Add)->setEnabled(open);
    button(Op::Change)->setEnabled(open);
    button(Op::Delete)->setEnabled(open);
    cmdCancelTran->setEnabled(open);
    cmdLock->setEnabled(open);
    cmdTransfer->setEnabled(open);
    button(Op::Display)->setEnabled(chosen);
    button(Op::List)->setEnabled(chosen);
    button(Op::Print)->setEnabled(chosen);
    cmdValidate->setEnabled(chosen);
}

// A Record of zero or less leaves the list on its first page.
void TfrmGltranb::RefreshTransactionList(int Record)
{
    // Reads the first page again, or the rows around the record asked for.
    list_->disableControls();
    list_->close();
    try {
        list_->open();
        if (Record > 0) list_->locate(S("record"), Record);
    } catch (const std::exception&) {
    }
    list_->enableControls();
}

// For example, with rows 5, 7 and 9 and the list on 9, next reaches eof, so prior from 9 gives 7.
// With a single row, the result is 0. The list is always put back on the starting record.
int TfrmGltranb::neighbourRecord()
{
    // The row the list stands on once the current one is gone: the next,
    // else the one before.
    if (!list_ || list_->isEmpty()) return 0;
    const qint64 here = list_->fieldByName(S("record")).asInteger();
    int neighbour = 0;
    list_->disableControls();
    list_->next();
    if (!list_->eof()) {
        neighbour = static_cast<int>(list_->fieldByName(S("record")).asInteger());
    } else {
        list_->locate(S("record"), here);
        list_->prior();
        if (!list_->bof()) neighbour = static_cast<int>(list_->fieldByName(S("record")).asInteger());
    }
    list_->locate(S("record"), here);
    list_->enableControls();
    return neighbour;
}

bool TfrmGltranb::accessFor(int ModuleCode)
{
    // Adding, changing and displaying check no right here.
    if (ModuleCode == mod::AddGLTransactions || ModuleCode == mod::ChangeGLTransactions ||
        ModuleCode == mod::DisplayGLTransactions)
        return true;
    return CheckModuleAccess(ModuleCode);
}

// With no open, non-empty list, the status keeps record 0. Every caller treats that as "no row".
GLTranStatus TfrmGltranb::currentStatus() const
{
    // The checks read the listed row.
    GLTranStatus s;
    if (!list_ || !list_->active() || list_->isEmpty()) return s;
    s.record = list_->fieldByName(S("record")).asInteger();
    s.tranno = list_->fieldByName(S("tranno")).asString();
    s.trandate = list_->fieldByName(S("trandate")).value().toDate();
    s.locked = list_->fieldByName(S("locked")).asBoolean();
    s.cancelled = list_->fieldByName(S("cancelled")).asBoolean();
    s.printed = list_->fieldByName(S("printed")).asBoolean();
    s.batchrecno = list_->fieldByName(S("batchrecno")).asInteger();
    return s;
}

// Nothing happens when TfrmPvr is not registered. The voucher's type and number are left empty
// when the list has no row.
void TfrmGltranb::cmdPrintClick(int ModuleCode)
{
    if (!ui::windowRegistry().has(S("TfrmPvr"))) return;
    const int record = currentRecord();
    VoucherChoice chosen;
    if (list_ && list_->active() && !list_->isEmpty()) {
        chosen.trantype = list_->fieldByName(S("trantype")).asString();
        chosen.tranno = list_->fieldByName(S("tranno")).asString();
    }
    const VoucherChoice* handed = &chosen;
    ui::windowRegistry().open({S("TfrmPvr"), ModuleCode, QString(), handed});
    // A printer run marks the voucher printed.
    RefreshTransactionList(record);
}

// SavedRecNo is zeroed so that only a record the entry window writes back causes a refresh.
// g_entryList is cleared on both paths, and an exception is rethrown after the refresh.
void TfrmGltranb::cmdAddChangeDisplay(int ModuleCode)
{
    if (ModuleCode == mod::AddGLTransactions && !IsBatchChosen()) return;
    if (ModuleCode == mod::ChangeGLTransactions) {
        const QString refusal = GLTranRefusalOf(GLTranOperation::Change, currentStatus());
        if (!refusal.isEmpty()) {
            ui::showWarning(refusal);
            return;
        }
    }
    Settings[slot::SavedRecNo] = 0;
    g_entryList = list_;
    try {
        ui::OpenWindow(S("TfrmGltrand"), ModuleCode);
    } catch (...) {
        g_entryList = nullptr;
        const int saved = Settings[slot::SavedRecNo].toInt();
        if (saved > 0) RefreshTransactionList(saved);
        throw;
    }
    g_entryList = nullptr;
    const int saved = Settings[slot::SavedRecNo].toInt();
    if (saved > 0) RefreshTransactionList(saved);
    grid()->view()->setFocus();
}

// The neighbour is read before the delete, because the current row cannot be read from the list
// once it is gone.
void TfrmGltranb::cmdDeleteClick()
{
    const GLTranStatus s = currentStatus();
    if (s.record <= 0) return;
    const QString refusal = GLTranRefusalOf(GLTranOperation::Delete, s);
    if (!refusal.isEmpty()) {
        ui::showWarning(refusal);
        return;
    }
    if (!ui::askYesNo(S("Are you sure you want to DELETE this transaction?"), false, S("Confirm"))) return;
    const int neighbour = neighbourRecord();
    bool ok = false;
    SaveResult outcome;
    {
        svc::BusyCursor busy;
        ok = DeleteGLTransaction(s.record, S("Delete GL Tran"), S("DELETE"), std::nullopt, &outcome);
    }
    if (!ok) {
        // The row stays: nothing was deleted. One another workstation
        // deleted meanwhile is said as gone, and leaves the list.
        ShowSaveResult(outcome, S("This transaction could not be deleted at this time. Please try again later."));
        if (outcome.outcome == SaveOutcome::Changed) RefreshTransactionList(neighbour);
        return;
    }
    RefreshTransactionList(neighbour);
}

// The cancel right is checked before the refusal text, so a user without the right sees no
// message. A transaction that is already cancelled is offered un-cancelling instead.
void TfrmGltranb::cmdCancelClick()
{
    const GLTranStatus s = currentStatus();
    if (s.record <= 0 || !CheckModuleAccess(mod::CancelGLTransactions)) return;
    const QString refusal = GLTranRefusalOf(GLTranOperation::Cancel, s);
    if (!refusal.isEmpty()) {
        ui::showWarning(refusal);
        return;
    }
    if (s.cancelled) {
        if (!ui::askYesNo(S("This transaction is currently CANCELLED. Are you sure you want to REMOVE the cancelled "
                            "status?"),
                          false, S("Confirm")))
            return;
        SaveResult outcome;
        if (!UncancelGLTran(s.record, &outcome))
            ShowSaveResult(outcome, S("This transaction's cancellation status cannot be removed at this "
                                      "time. Please try again later."));
    } else {
        if (!ui::askYesNo(S("Are you sure you want to CANCEL this transaction?"), false, S("Confirm"))) return;
        bool ok = false;
        SaveResult outcome;
        {
            svc::BusyCursor busy;
            ok = CancelGLTran(s.record, &outcome);
        }
        if (!ok)
            ShowSaveResult(outcome, S("This transaction cannot be cancelled at this time. Please try again later."));
    }
    RefreshTransactionList(s.record);
}

// Here the refusal is checked before the lock right, the reverse of cmdCancelClick.
void TfrmGltranb::cmdLockClick()
{
    const GLTranStatus s = currentStatus();
    if (s.record <= 0) return;
    const QString refusal = GLTranRefusalOf(GLTranOperation::Lock, s);
    if (!refusal.isEmpty()) {
        ui::showWarning(refusal);
        return;
    }
    if (!CheckModuleAccess(mod::LockGLTransactions)) return;
    if (!ui::askYesNo(S("This transaction is currently ") + (s.locked ? S("LOCKED") : S("UNLOCKED")) +
                          S(". Are you sure you want to change the status to ") +
                          (s.locked ? S("UNLOCKED") : S("LOCKED")) + S("?"),
                      false, S("Confirm")))
        return;
    SaveResult outcome;
    if (!ToggleGLTranLock(s.record, s.locked, &outcome))
        ShowSaveResult(outcome, S("This transaction cannot be ") + (s.locked ? S("unlocked") : S("locked")) +
                                    S(" at this time. Please try again later."));
    RefreshTransactionList(s.record);
}

// The window is disabled while ValidateGLTransactions reports through staBar and prgBar. The
// returned count chooses the message: 1 gives "1 error" and 3 gives "3 errors". A thrown failure
// becomes a SaveResult and decides the message instead.
void TfrmGltranb::cmdValidateClick()
{
    if (!list_ || list_->isEmpty()) return;
    const int record = currentRecord();
    setEnabled(false);
    dbtValerror->clear();
    int errors = 0;
    SaveResult failure;
    ui::ProgressView progress(staBar, 0, prgBar);
    try {
        svc::BusyCursor busy;
        errors = ValidateGLTransactions(CurrentBatchRecNo(), progress, true, S("gltran"));
        WriteUserLog(S("Validate GL Transactions"), S("VALIDATE"), cboBatch->currentText());
    } catch (...) {
        // Not a finding of the validation: the user learns what stopped it,
        // and an engine failure's cause goes to the diagnostics log.
        failure = SaveResultOf(std::current_exception(), S("ValidateGLTransactions"));
        progress.clear();
    }
    setEnabled(true);
    RefreshTransactionList(record);
    if (failure.outcome == SaveOutcome::Failed) {
        ui::showError(failure.message);
    } else if (!failure.saved()) {
        // Another workstation's lock or maintenance job.
        ui::showWarning(failure.message);
    } else if (errors == 0) {
        ui::showInformation(S("Validation completed without errors"));
    } else {
        ui::showError(S("Validation completed WITH ") + QString::number(errors) + S(" error") +
                      (errors == 1 ? QString() : S("s")));
    }
    progress.clear();
}

// Only enters transfer mode. The move itself happens in cmdStartClick.
void TfrmGltranb::cmdTransferClick()
{
    const GLTranStatus s = currentStatus();
    if (s.record <= 0) return;
    const QString refusal = GLTranRefusalOf(GLTranOperation::Transfer, s);
    if (!refusal.isEmpty()) {
        ui::showWarning(refusal);
        return;
    }
    if (!CheckModuleAccess(mod::TransferGLTransaction)) return;
    SetTransferMode(true);
}

// Transfer mode disables the batch and row controls, hides List and Print, and renames Close to
// Cancel. The grid takes focus only on a click, so the typing stays in the target box.
void TfrmGltranb::SetTransferMode(bool On)
{
    transferring_ = On;
    for (QWidget* w : std::initializer_list<QWidget*>{lblBatch, cboBatch, cmdSearch, button(Op::Add),
                                                      button(Op::Change), button(Op::Display), cmdCancelTran,
                                                      button(Op::Delete), cmdLock, cmdValidate})
        w->setEnabled(!On);
    button(Op::List)->setVisible(!On);
    button(Op::Print)->setVisible(!On);
    for (QWidget* w : std::initializer_list<QWidget*>{lblSelect, edtTarget, cmdStart}) w->setVisible(On);
    closeButton()->setText(On ? S("Cancel") : S("Close"));
    grid()->view()->setFocusPolicy(On ? Qt::ClickFocus : Qt::StrongFocus);
    if (On) {
        checkTarget();
        edtTarget->setFocus();
    } else {
        setButtons();
        grid()->view()->setFocus();
    }
}

// CheckTargetBatch fills target_ and the message, which becomes the tooltip. Start is enabled only
// while the target is valid.
bool TfrmGltranb::checkTarget()
{
    QString msg;
    const bool ok = CheckTargetBatch(S("GT"), Settings[slot::BatchId].toString(), edtTarget->text().toUpper(), msg,
                                     &target_);
    edtTarget->setStyleSheet(ok ? QString() : S("background-color: yellow;"));
    edtTarget->setToolTip(msg);
    cmdStart->setEnabled(ok);
    return ok;
}

// The target is checked again, since its text can change after the last check. The mode ends
// whatever happens, whether the answer is No or the transfer fails.
void TfrmGltranb::cmdStartClick()
{
    if (!transferring_ || !checkTarget()) return;
    const GLTranStatus s = currentStatus();
    const QString target = edtTarget->text().toUpper();
    if (s.record > 0 &&
        ui::askYesNo(S("Are you sure you want to TRANSFER this transaction to batch ") + target + S("?"), false,
                     S("Confirm"))) {
        SaveResult outcome;
        if (TransferGLTran(s.record, target_.record, Settings[slot::BatchId].toString(), target, &outcome))
            RefreshTransactionList(0);
        else
            ShowSaveResult(outcome, S("This transaction could not be transferred at this time. Please try again later."));
    }
    SetTransferMode(false);
}

// Errors from the search window are ignored. An empty batchid means nothing was picked, and the
// window is left unchanged.
void TfrmGltranb::cmdSearchClick()
{
    TransactionSearchChoice choice;
    try {
        if (ui::windowRegistry().has(S("TfrmSearch")))
            ui::windowRegistry().open({S("TfrmSearch"), mod::ManageGLTransactions, QString(), &choice});
    } catch (...) {
    }
    if (choice.batchid.isEmpty()) return;
    {
        // The blocker is released before cboBatchChange, which then runs exactly once by the
        // explicit call.
        const QSignalBlocker block(cboBatch);
        cboBatch->setCurrentText(choice.batchid);
    }
    cboBatchChange();
    if (choice.record > 0) list_->locate(S("record"), choice.record);
}

bool TfrmGltranb::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the batch box while a batch is chosen reads the batch and its
    // access again.
    if (watched == cboBatch && event->type() == QEvent::FocusIn && shown_ && !loading_ && IsBatchChosen() &&
        BatchProcessingOn()) {
        // The list stays on its row when the batch is still open to the user.
        const int at = currentStatus().record;
        // Clearing the batch first forces cboBatchChange to check the batch's access again rather
        // than keep a stale choice.
        ClearCurrentBatch();
        LoadBatchTransactions();
        cboBatchChange();
        if (at > 0 && list_ && list_->active()) list_->locate(S("record"), at);
    }
    return ui::BrowseForm::eventFilter(watched, event);
}

// In transfer mode, Escape or Cancel leaves the mode instead of closing the window.
void TfrmGltranb::reject()
{
    if (transferring_) {
        SetTransferMode(false);
        return;
    }
    ui::BrowseForm::reject();
}
