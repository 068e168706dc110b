/*
 * Edits a cheque-writing bank account in memory and writes it only on Save. The fields are copied
 * into data_. The cheque numbers live in cheques_, and each add or delete also queues a user-log
 * row in logs_. SaveBank receives the bank, the numbers, the queued logs and asRead_, the snapshot
 * taken when the row was read; the logs are cleared only after it succeeds. TfrmAllochq reaches
 * the open bank form through the frmCwbank pointer, adds its numbers straight into that form's
 * list and queues its own log there. While a range delete is open, the other buttons and the
 * fields stay disabled until Go or Esc ends it.
 */
#include "masters/forms/frmcwbank.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "platform/db/error.h"
#include "platform/ui/widgets/glcodeedit.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/windowkit.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// Set by the TfrmCwbank constructor. The destructor clears it only when it still points at that
// form, so closing one bank form does not clear a pointer another has since taken.
TfrmCwbank* frmCwbank = nullptr;

namespace {
// A label whose mnemonic (the & letter) moves the focus to the buddy field.
QLabel* buddyLabel(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(S(text), parent);
    l->setBuddy(buddy);
    return l;
}

// Upper-cases what the user types and keeps the cursor where it was. textEdited is not emitted by
// setText, so the handler does not call itself again, and text set by code is left as it is.
void upperCaseEdit(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
}
}  // namespace

TfrmCwbank::TfrmCwbank(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmCwbank"));
    setTitle(S("Bank Accounts For Cheque Writing"));
    // Any Tag other than the add and change codes opens a display.
    const ui::FormMode mode = Tag == mod::AddBanksForChequeWriting   ? ui::FormMode::Adding
                              : Tag == mod::ChangeBanksForChequeWriting ? ui::FormMode::Changing
                                               : ui::FormMode::Displaying;
    // The bank list the form works on; opened here when the caller has not.
    if (!dtaQry3->qryCwbank.active()) {
        // openedList_ tells the destructor to close the list again; a list the caller opened is
        // left open.
        dtaQry3->qryCwbank.open();
        openedList_ = true;
    }
    edtGlcode = ui::GlCodeEdit(this, "edtGlcode");
    lblGlname = new ui::NameLabel(this);
    edtChqprefix = new QLineEdit(this);
    edtChqprefix->setObjectName(S("edtChqprefix"));
    edtChqprefix->setMaxLength(4);
    upperCaseEdit(edtChqprefix);
    edtChqformat = new QLineEdit(this);
    edtChqformat->setObjectName(S("edtChqformat"));
    edtChqformat->setMaxLength(5);
    upperCaseEdit(edtChqformat);
    spnWord1width = new ui::SpinEdit(this);
    spnWord1width->setObjectName(S("spnWord1width"));
    // Both widths are limited to 50 to 80.
    spnWord1width->setRange(50, 80);
    edtBankname = new QLineEdit(this);
    edtBankname->setObjectName(S("edtBankname"));
    edtBankname->setMaxLength(30);
    spnPayee1width = new ui::SpinEdit(this);
    spnPayee1width->setObjectName(S("spnPayee1width"));
    spnPayee1width->setRange(50, 80);
    edtBankaddress = new QLineEdit(this);
    edtBankaddress->setObjectName(S("edtBankaddress"));
    edtBankaddress->setMaxLength(30);
    edtBankacno = new QLineEdit(this);
    edtBankacno->setObjectName(S("edtBankacno"));
    edtBankacno->setMaxLength(20);

    grpFields = new QWidget(this);
    grpFields->setObjectName(S("grpFields"));
    auto* g = new QGridLayout(grpFields);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(buddyLabel("&GL Code (F2):", edtGlcode, this), 0, 0);
    g->addWidget(edtGlcode, 0, 1);
    g->addWidget(lblGlname, 0, 2, 1, 2);
    g->addWidget(buddyLabel("C&heque Preifx:", edtChqprefix, this), 1, 0);
    g->addWidget(edtChqprefix, 1, 1);
    g->addWidget(buddyLabel("Cheque &Format:", edtChqformat, this), 1, 2);
    g->addWidget(edtChqformat, 1, 3);
    g->addWidget(buddyLabel("&Bank Name:", edtBankname, this), 2, 0);
    g->addWidget(edtBankname, 2, 1);
    g->addWidget(buddyLabel("&Word 1 Width:", spnWord1width, this), 2, 2);
    g->addWidget(spnWord1width, 2, 3);
    g->addWidget(buddyLabel("Ban&k Address:", edtBankaddress, this), 3, 0);
    g->addWidget(edtBankaddress, 3, 1);
    g->addWidget(buddyLabel("Pa&yee 1 Width:", spnPayee1width, this), 3, 2);
    g->addWidget(spnPayee1width, 3, 3);
    g->addWidget(buddyLabel("Bank A/&C No.:", edtBankacno, this), 4, 0);
    g->addWidget(edtBankacno, 4, 1);

    grdCheques = new ui::Grid(this);
    grdCheques->setObjectName(S("grdCheques"));
    model_.setHorizontalHeaderLabels({S("Cheque No."), S("Used")});
    grdCheques->setModel(&model_);
    grdCheques->setColumnWidth(0, 110);
    grdCheques->setColumnWidth(1, 60);
    // The grid's view gets this form's event filter, so its Delete key reaches eventFilter.
    grdCheques->view()->installEventFilter(this);
    lblTotal = new QLabel(this);
    lblUnused = new QLabel(this);
    cmdAdd = new QPushButton(S("&Add"), this);
    cmdAdd->setObjectName(S("cmdAdd"));
    cmdDelete = new QPushButton(S("De&lete"), this);
    cmdDelete->setObjectName(S("cmdDelete"));
    cmdDelRange = new QPushButton(S("Del. &Range"), this);
    cmdDelRange->setObjectName(S("cmdDelRange"));
    // The range fields start at 000000, which cmdGoClick refuses, so a range must be typed before
    // Go does anything.
    edtRange1 = new QLineEdit(S("000000"), this);
    edtRange1->setObjectName(S("edtRange1"));
    edtRange1->setMaxLength(6);
    edtRange2 = new QLineEdit(S("000000"), this);
    edtRange2->setObjectName(S("edtRange2"));
    edtRange2->setMaxLength(6);
    cmdGo = new QPushButton(S("Go!"), this);
    cmdGo->setObjectName(S("cmdGo"));
    auto* rangeTo = new QLabel(S("To"), this);
    rangeTo->setObjectName(S("lblRangeTo"));

    auto* chq = new QGridLayout;
    chq->addWidget(buddyLabel("Allocated Cheque &Numbers:", grdCheques->view(), this), 0, 0, 1, 3);
    chq->addWidget(grdCheques, 1, 0, 6, 1);
    chq->addWidget(cmdAdd, 1, 1);
    chq->addWidget(cmdDelete, 2, 1);
    chq->addWidget(cmdDelRange, 3, 1);
    auto* range = new QHBoxLayout;
    range->addWidget(edtRange1);
    range->addWidget(rangeTo);
    range->addWidget(edtRange2);
    range->addWidget(cmdGo);
    chq->addLayout(range, 4, 1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel(S("Total:"), this));
    counts->addWidget(lblTotal);
    counts->addWidget(new QLabel(S("Unused:"), this));
    counts->addWidget(lblUnused);
    counts->addStretch();
    chq->addLayout(counts, 7, 0);

    const ui::DetailButtons buttons = ui::MakeDetailButtons(this, false);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    dbNav = buttons.navigator;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpFields);
    layout->addLayout(chq);
    layout->addLayout(buttons.row);

    // The GL code's check also fills the name label: the account's name when the check passes,
    // else the reason, so the label shows why the code is marked.
    addField(edtGlcode, [this] {
        QString name;
        const QString why = CheckBankGlCode(edtGlcode->text(), data_.record, nullptr, &name);
        lblGlname->setText(why.isEmpty() ? name : why);
        return why;
    });
    addField(edtChqprefix, [this] { return CheckBankFieldText(edtChqprefix->text()); });
    addField(edtChqformat, [this] { return CheckChequeFormatText(edtChqformat->text()); });
    addField(spnWord1width);
    addField(edtBankname, [this] { return CheckBankFieldText(edtBankname->text()); });
    addField(spnPayee1width);
    addField(edtBankaddress, [this] { return CheckBankFieldText(edtBankaddress->text()); });
    addField(edtBankacno, [this] { return CheckBankAccountNoText(edtBankacno->text()); });
    // F2 lookup. When it picks nothing (lookup returns false), the field is left as it was. A
    // chosen code first goes through CheckChosenBankGlCode, and only when that passes does the
    // normal field check run and show the account's name.
    setLookup(edtGlcode, [this] {
        if (!edtGlcode->lookup()) return;
        const QString why = CheckChosenBankGlCode(edtGlcode->text());
        if (!why.isEmpty()) {
            markField(edtGlcode, false, why);
            lblGlname->setText(why);
        } else {
            checkField(edtGlcode);
        }
    });
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmCwbank::cmdAddClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmCwbank::cmdDeleteClick);
    connect(cmdDelRange, &QPushButton::clicked, this, &TfrmCwbank::cmdDelRangeClick);
    connect(cmdGo, &QPushButton::clicked, this, &TfrmCwbank::cmdGoClick);
    edtRange1->installEventFilter(this);
    edtRange2->installEventFilter(this);
    // On leaving a range field, a number that fails its check is put back to 000000 (unless it
    // already is), so cmdGoClick's 000000 test also turns away badly typed numbers.
    for (QLineEdit* e : {edtRange1, edtRange2})
        connect(e, &QLineEdit::editingFinished, e, [e] {
            if (CheckChequeNumberText(e->text()).isEmpty() == false && e->text() != QLatin1String("000000"))
                e->setText(S("000000"));
        });
    // The detail form calls cmdOKClick on Save; its result says whether the save went through.
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("cwbank")});
    // Save-and-next starts a blank record through startNext.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNext(); });

    // Adding starts from an empty BankData; changing and displaying read the list's current row
    // with its numbers.
    if (mode == ui::FormMode::Adding)
        data_ = BankData();
    else
        readCurrentRow();
    setMode(mode);
    const bool displaying = mode == ui::FormMode::Displaying;
    for (QWidget* w : {static_cast<QWidget*>(cmdAdd), static_cast<QWidget*>(cmdDelete),
                       static_cast<QWidget*>(cmdDelRange)})
        w->setVisible(!displaying);
    showRange(false);
    showRecord();
    // A display pages through qryCwbank, rereading the bank and its numbers at each row. The other
    // modes check the GL code at once, so an empty or bad code is marked before anything is typed.
    if (displaying) {
        grpFields->setEnabled(false);
        dbNav->showRows(&dtaQry3->qryCwbank, [this] {
            readCurrentRow();
            showRecord();
        });
        cmdCancel->setFocus();
    } else {
        checkField(edtGlcode);
        edtGlcode->setFocus();
    }
    // Filling the fields above does not count as a change: the form starts unchanged.
    setFieldsChanged(false);
    frmCwbank = this;
    resize(620, 520);
}

TfrmCwbank::~TfrmCwbank()
{
    if (frmCwbank == this) frmCwbank = nullptr;
    if (openedList_) dtaQry3->qryCwbank.close();
}

// Reads the bank at the list's current row and its cheque numbers, and keeps both in asRead_, the
// state SaveBank is given with the save.
void TfrmCwbank::readCurrentRow()
{
    data_ = ReadBank(ui::CurrentRecordOf(dtaQry3->qryCwbank));
    cheques_ = ReadChequeNumbers(data_.record);
    asRead_ = {cdata::readRow(S("cwbank"), data_.record), cheques_};
}

bool TfrmCwbank::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in a range field gives the range up.
    if ((watched == edtRange1 || watched == edtRange2) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        showRange(false);
        return true;
    }
    // Delete in the cheque grid deletes the current number, as the button does.
    if (watched == grdCheques->view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // True is returned even when the button is hidden or disabled, so the grid never handles
        // Delete itself.
        if (!cmdDelete->isHidden() && cmdDelete->isEnabled()) cmdDeleteClick();
        return true;
    }
    return ui::DetailForm::eventFilter(watched, event);
}

// Shows data_ and cheques_. The GL code check runs here only for the account's name: its reason is
// dropped and no field is marked.
void TfrmCwbank::showRecord()
{
    edtGlcode->setText(data_.glcode);
    QString name;
    CheckBankGlCode(data_.glcode, data_.record, nullptr, &name);
    lblGlname->setText(name);
    edtChqprefix->setText(data_.chqprefix);
    edtChqformat->setText(data_.chqformat);
    spnWord1width->setValue(data_.word1width);
    edtBankname->setText(data_.bankname);
    spnPayee1width->setValue(data_.payee1width);
    edtBankaddress->setText(data_.bankaddress);
    edtBankacno->setText(data_.bankacno);
    showCheques();
}

// Rebuilds the grid and both counts from cheques_. The current row is kept, clamped to the new
// list: row 5 with 3 numbers left becomes row 2, and no current row (-1) becomes row 0.
void TfrmCwbank::showCheques()
{
    const int keep = grdCheques->currentRow();
    model_.removeRows(0, model_.rowCount());
    int unused = 0;
    for (const ChequeNumber& c : std::as_const(cheques_)) {
        auto* used = new QStandardItem;
        used->setCheckable(true);
        used->setCheckState(c.used ? Qt::Checked : Qt::Unchecked);
        // Only enabled, not user-checkable, so the box shows the stored state and a click does not
        // change it.
        used->setFlags(Qt::ItemIsEnabled);
        model_.appendRow({new QStandardItem(c.chequeno), used});
        if (!c.used) ++unused;
    }
    lblTotal->setText(QString::number(cheques_.size()));
    lblUnused->setText(QString::number(unused));
    if (!cheques_.isEmpty()) grdCheques->setCurrentRow(qBound(0, keep, static_cast<int>(cheques_.size()) - 1));
}

// Each change to the numbers goes through here: the grid is redrawn and the form marked changed,
// so the edit is part of the next Save.
void TfrmCwbank::chequesChanged()
{
    showCheques();
    setFieldsChanged(true);
}

// While the range entry is open, Add, Delete, Del. Range, OK, Cancel and the fields are disabled,
// so only the range fields, Go and Esc can be used.
void TfrmCwbank::showRange(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(edtRange1), static_cast<QWidget*>(edtRange2),
                       static_cast<QWidget*>(cmdGo), findChild<QWidget*>(S("lblRangeTo"))})
        w->setVisible(on);
    for (QWidget* w : {static_cast<QWidget*>(cmdAdd), static_cast<QWidget*>(cmdDelete),
                       static_cast<QWidget*>(cmdDelRange), static_cast<QWidget*>(cmdOK),
                       static_cast<QWidget*>(cmdCancel), grpFields})
        w->setEnabled(!on);
    if (on) {
        // Each opening starts both numbers at 000000.
        edtRange1->setText(S("000000"));
        edtRange2->setText(S("000000"));
        edtRange1->setFocus();
    } else if (invalidFieldCount() > 0) {
        cmdOK->setEnabled(false);
    }
}

void TfrmCwbank::cmdAddClick()
{
    // Needs OK enabled, so no numbers are added while a field is marked, and needs the add-cheques
    // access. TfrmAllochq adds straight into cheques_; a count that differs after OpenWindow
    // returns redraws the grid and marks the form changed.
    if (!cmdOK->isEnabled() || !CheckModuleAccess(mod::AddAllocatedCheques)) return;
    const auto before = cheques_.size();
    ui::OpenWindow(S("TfrmAllochq"));
    if (cheques_.size() != before) chequesChanged();
}

void TfrmCwbank::cmdDeleteClick()
{
    if (cheques_.isEmpty() || !CheckModuleAccess(mod::DeleteAllocatedCheques)) return;
    // With no current row, the first number is taken.
    const int row = qMax(0, grdCheques->currentRow());
    if (row < 0 || row >= cheques_.size()) return;
    if (!ui::askYesNo(S("Are you sure you want to delete this allocated cheque number?"), false, S("Confirm"))) return;
    // The deletion is logged with the save that makes it real.
    logs_.push_back({S("Delete Cheque"), S("DELETE"), edtGlcode->text() + S(": ") + cheques_[row].chequeno});
    cheques_.removeAt(row);
    chequesChanged();
}

void TfrmCwbank::cmdDelRangeClick()
{
    // Offered only when there are numbers to delete and the user has the range-delete access.
    if (cheques_.isEmpty() || !CheckModuleAccess(mod::DeleteRangeOfAllocatedCheques)) return;
    showRange(true);
}

void TfrmCwbank::cmdGoClick()
{
    const QString a = edtRange1->text(), b = edtRange2->text();
    // 000000 is also what a badly typed number was reset to when its field was left.
    if (a == QLatin1String("000000") || b == QLatin1String("000000")) {
        ui::showWarning(S("Cheque number cannot be 000000"));
        return;
    }
    // The numbers are compared as text, which follows their numeric order when both have the same
    // width: 000200 to 000150 is refused because the end comes first, while equal numbers pass.
    if (b < a) {
        ui::showWarning(S("Ending cheque number is not equal to or later than the starting cheque number"));
        return;
    }
    if (!ui::askYesNo(S("Are you sure you want to delete this range of allocated cheque numbers?"), false,
                      S("Confirm")))
        return;
    // The log is queued before the numbers go, and it is written only when the bank is saved.
    logs_.push_back({S("Delete Cheque Range"), S("DELERANGE"), a + S(" To ") + b});
    DeleteChequeRange(cheques_, a, b);
    chequesChanged();
    showRange(false);
}

// Copies the fields into data_, with the GL code trimmed and upper-cased, then saves the bank with
// its numbers and queued logs through SaveBank.
bool TfrmCwbank::cmdOKClick()
{
    data_.glcode = edtGlcode->text().trimmed().toUpper();
    data_.chqprefix = edtChqprefix->text();
    data_.chqformat = edtChqformat->text();
    data_.word1width = spnWord1width->value();
    data_.bankname = edtBankname->text();
    data_.payee1width = spnPayee1width->value();
    data_.bankaddress = edtBankaddress->text();
    data_.bankacno = edtBankacno->text();
    try {
        // The wait cursor is restored on both paths, before any message is shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SaveBank(data_, cheques_, logs_, &asRead_);
        QApplication::restoreOverrideCursor();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        // What was typed stays; a change another workstation made meanwhile
        // to the same field is not written over.
        ShowSaveFailure(std::current_exception(), S("SaveBank"),
                        S("This record could not be saved at this time. Please try again later."));
        edtGlcode->setFocus();
        // False keeps the window open with nothing cleared, so the user can try again.
        return false;
    }
    // The queued logs are cleared only after a successful save, so a failed save keeps them for
    // the next try.
    logs_.clear();
    // Marks in the shared Settings that data changed and which bank record was saved.
    Settings[slot::DataChanged] = true;
    Settings[slot::SavedRecNo] = data_.record;
    ShowSaved(data_.notDurable);
    return true;
}

// The blank next record drops the snapshot, the numbers and the queued logs of the one just saved,
// shows empty fields and starts unchanged.
void TfrmCwbank::startNext()
{
    data_ = BankData();
    asRead_ = {};
    cheques_.clear();
    logs_.clear();
    showRecord();
    edtGlcode->clear();
    lblGlname->clear();
    setFieldsChanged(false);
    edtGlcode->setFocus();
}

// ---------------------------------------------------------------------------

TfrmAllochq::TfrmAllochq(int, QWidget* parent) : ui::DetailForm(parent ? parent : frmCwbank)
{
    // Without a parent, the window is owned by the bank form open now.
    setObjectName(S("frmAllochq"));
    setWindowTitle(S("Allocate Cheque Numbers"));
    // Both numbers start at 000001.
    edtStart = new QLineEdit(S("000001"), this);
    edtStart->setObjectName(S("edtStart"));
    edtStart->setMaxLength(6);
    edtEnd = new QLineEdit(S("000001"), this);
    edtEnd->setObjectName(S("edtEnd"));
    edtEnd->setMaxLength(6);
    cmdAllocate = new QPushButton(S("&Allocate"), this);
    cmdAllocate->setObjectName(S("cmdAllocate"));
    cmdClose = new QPushButton(S("Close"), this);
    cmdClose->setObjectName(S("cmdClose"));
    auto* g = new QGridLayout(this);
    g->addWidget(buddyLabel("&Starting:", edtStart, this), 0, 0);
    g->addWidget(edtStart, 0, 1);
    g->addWidget(buddyLabel("&Ending:", edtEnd, this), 1, 0);
    g->addWidget(edtEnd, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAllocate);
    buttons->addWidget(cmdClose);
    g->addLayout(buttons, 2, 0, 1, 2);
    // Each number must first pass its own check. The order of the two is checked only once the
    // other number is valid too, and as text, so 000009 to 000010 passes and 000010 to 000009 is
    // marked.
    addField(edtStart, [this] {
        const QString why = CheckChequeNumberText(edtStart->text());
        if (!why.isEmpty()) return why;
        if (CheckChequeNumberText(edtEnd->text()).isEmpty() && edtEnd->text() < edtStart->text())
            return S("Starting number must be less than or equal to the ending number");
        return QString();
    });
    addField(edtEnd, [this] {
        const QString why = CheckChequeNumberText(edtEnd->text());
        if (!why.isEmpty()) return why;
        if (CheckChequeNumberText(edtStart->text()).isEmpty() && edtEnd->text() < edtStart->text())
            return S("Ending number must be more than or equal to the starting number");
        return QString();
    });
    // Allocate is disabled while a number is marked, and it does not close
    // the window: the next range may follow.
    setSaveButton(cmdAllocate);
    // The handler allocates and returns false, so the window stays open for the next range.
    setSaveHandler([this] {
        cmdAllocateClick();
        return false;
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    cmdAllocate->setAutoDefault(false);
    edtEnd->installEventFilter(this);
    edtStart->setFocus();
}

void TfrmAllochq::reject()
{
    // The numbers typed here are no record to lose: the window just closes.
    QDialog::reject();
}

bool TfrmAllochq::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the ending number starts the range afresh: both marks go.
    if (watched == edtEnd && event->type() == QEvent::FocusIn) {
        markField(edtStart, true);
        markField(edtEnd, true);
    }
    return ui::DetailForm::eventFilter(watched, event);
}

void TfrmAllochq::cmdAllocateClick()
{
    // Nothing happens when no bank form is open.
    if (!frmCwbank) return;
    // The window is disabled and a wait message shown while the numbers are added; both are undone
    // afterwards.
    setEnabled(false);
    const ui::WindowHandle wait = ui::windowKit().showWaitMessage(S("Allocating...Please wait"));
    const QString a = edtStart->text(), b = edtEnd->text();
    // Adds into the bank form's own list and returns how many it added.
    const int added = AllocateChequeNumbers(frmCwbank->cheques(), a, b);
    ui::windowKit().closeWaitMessage(wait);
    setEnabled(true);
    // The log is queued even when nothing was added, e.g. "000001 To 000010, 0 Added". It is
    // written with the bank's next save.
    frmCwbank->holdLog({S("Add Cheques"), S("ADD"), a + S(" To ") + b + S(", ") + QString::number(added) + S(" Added")});
    ui::showInformation(ChequesAddedMessage(added));
    // Only an actual addition redraws the bank form's grid and marks it changed.
    if (added > 0) frmCwbank->chequesChanged();
}
