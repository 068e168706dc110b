/*
 * A dialog that adds, changes or displays manual cheques in a list, which is the target's rows
 * when set and otherwise its own. pending_ holds the row being edited, and showRow() copies it
 * into the fields. The exit handlers mark a bad field with a property, a tooltip and a yellow
 * background. cmdSaveClick() runs all three checks, then writes pending_ into its row or appends
 * it. In add mode each save counts one more in the title and starts a fresh row from
 * AppendManualCheque; done() asks before dropping an edited entry and returns Accepted once any
 * row was added.
 */
#include "ledger/forms/frmmanchq.h"

#include "core/globals.h"
#include "database/companytabledefs.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/fieldlimits.h"
#include "services/moduleaccess.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Lookup number opened by F2 on the payee.
constexpr int ManualLookup = 9000300;
// Dynamic property that flags a field as invalid; invalidCount() and cmdSaveClick() read it back.
const char* InvalidProperty = "chqInvalid";

}  // namespace

// Set by the caller before opening. The constructor reads its rows, row and bank, and saving reads
// bank again for each fresh row.
TfrmManchq::Target TfrmManchq::target;

QString ManualChequeNote()
{
    return S("A manual cheque posts nothing: only the cheque and its number are recorded. \"To Pay\" counts it "
             "against the bank balance as a payment not yet entered, so enter its payment as a GL transaction "
             "afterwards. For a payment already entered, write no manual cheque: type the cheque number into the "
             "transaction's Add. Ref.");
}

TfrmManchq::TfrmManchq(int Tag, QWidget* parent)
    : ui::Dialog(parent), tag_(Tag), rows_(target.rows ? target.rows : &own_), row_(target.row)
{
    setObjectName(S("frmManchq"));
    mode_ = Tag == AddCode ? S("Adding") : Tag == ChangeCode ? S("Changing") : S("Displaying");
    edtPayee_ = new QLineEdit(this);
    edtPayee_->setObjectName(S("edtPayee"));
    // A manual cheque's payee is kept only in the cheque log: the box takes
    // no more than the log's payee keeps.
    if (const db::TableDef* log = FindCompanyTableDef(S("cwlog"))) ui::limitTextBox(edtPayee_, *log, S("payee"));
    edtPayee_->setMinimumWidth(320);
    edtAmount_ = new ui::MoneyEdit(this);
    edtAmount_->setObjectName(S("edtAmount"));
    datDate_ = new ui::DateEdit(this);
    datDate_->setObjectName(S("datDate"));
    chkWrite_ = new QCheckBox(S("&Write Cheque"), this);
    chkWrite_->setObjectName(S("chkWrite"));
    auto* form = new QFormLayout;
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(S(text), this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label("Pa&yee (F2):", edtPayee_), edtPayee_);
    form->addRow(label("&Amount:", edtAmount_), edtAmount_);
    form->addRow(label("&Date:", datDate_), datDate_);
    form->addRow(QString(), chkWrite_);
    cmdSave_ = new QPushButton(S("&Save"), this);
    cmdClose_ = new QPushButton(S("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave_);
    buttons->addWidget(cmdClose_);
    // What a manual cheque is, said where it is written: it records the
    // cheque and posts nothing, so "To Pay" counts it against the bank
    // balance as a payment the ledger does not hold yet.
    auto* note = new QLabel(ManualChequeNote(), this);
    note->setObjectName(S("lblNote"));
    note->setWordWrap(true);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(note);
    outer->addLayout(buttons);

    // Only the add and change tags allow editing; every other tag displays with Save disabled.
    const bool editable = Tag == AddCode || Tag == ChangeCode;
    for (QWidget* w : std::initializer_list<QWidget*>{edtPayee_, edtAmount_, datDate_, chkWrite_, cmdSave_})
        w->setEnabled(editable);
    connect(edtPayee_, &QLineEdit::editingFinished, this, &TfrmManchq::edtPayeeExit);
    connect(edtAmount_, &QLineEdit::editingFinished, this, &TfrmManchq::edtAmountExit);
    connect(datDate_, &QLineEdit::editingFinished, this, &TfrmManchq::datDateExit);
    connect(cmdSave_, &QPushButton::clicked, this, [this] { cmdSaveClick(); });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
    // F2 works only while the payee has focus. DialogResult is preset to 2, so only a lookup that
    // sets it to 1 fills in the payee and amount (from LookupCredit), after which both exit checks
    // run.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), edtPayee_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(f2, &QShortcut::activated, this, [this] {
        HelpSelection = edtPayee_->text();
        Settings[slot::DialogResult] = 2;
        ShowLookup(ManualLookup);
        if (Settings[slot::DialogResult].toInt() == 1) {
            edtPayee_->setText(HelpSelection);
            edtAmount_->setValue(Settings[slot::LookupCredit].toDouble());
            edtPayeeExit();
            edtAmountExit();
        }
        HelpSelection.clear();
    });

    // Adding, or a row index outside the list, starts a new pending row for target.bank when the
    // target has rows, or for ChosenRecNo otherwise. row_ -1 makes the save append it.
    if (Tag == AddCode || row_ < 0 || row_ >= rows_->size()) {
        pending_ = AppendManualCheque(target.rows ? target.bank : Settings[slot::ChosenRecNo].toInt());
        row_ = -1;
    } else {
        pending_ = rows_->at(row_);
    }
    setWindowTitle(mode_ + S(" Manual Transactions To Write Cheques") +
                   (Tag == AddCode ? S(" (Count: ") + QString::number(count_) + S(")") : QString()));
    showRow();
}

void TfrmManchq::showRow()
{
    edtPayee_->setText(pending_.payee);
    edtAmount_->setValue(pending_.credit);
    datDate_->setDate(pending_.trandate);
    chkWrite_->setChecked(pending_.printchq);
    for (QWidget* w : std::initializer_list<QWidget*>{edtPayee_, edtAmount_, datDate_}) setInvalid(w, QString());
}

void TfrmManchq::setInvalid(QWidget* Field, const QString& Message)
{
    // The property, tooltip and colour change together; an empty message clears all three.
    Field->setProperty(InvalidProperty, !Message.isEmpty());
    Field->setToolTip(Message);
    Field->setStyleSheet(Message.isEmpty() ? QString() : S("background-color: yellow;"));
}

int TfrmManchq::invalidCount() const
{
    int n = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{edtPayee_, edtAmount_, datDate_})
        if (w->property(InvalidProperty).toBool()) ++n;
    return n;
}

void TfrmManchq::edtPayeeExit()
{
    setInvalid(edtPayee_, edtPayee_->text().trimmed().isEmpty() ? S("Field cannot be blank") : QString());
}

void TfrmManchq::edtAmountExit()
{
    // A blank amount becomes 0 and is then refused, since only amounts above zero pass.
    if (edtAmount_->text().trimmed().isEmpty()) edtAmount_->setValue(0.0);
    setInvalid(edtAmount_, edtAmount_->value() > 0.0 ? QString() : S("Amount must be more than zero"));
}

void TfrmManchq::datDateExit()
{
    // A blank or invalid date is replaced by ProgramDate before the GST lock test. With the lock
    // on, a date equal to the lock date is refused as well.
    if (datDate_->isBlank() || !datDate_->date().isValid()) datDate_->setDate(ProgramDate);
    QString message;
    if (Settings[slot::GstLockOn].toBool()) {
        const QDate lock = Settings[slot::GstLockDate].toDate();
        if (datDate_->date() <= lock)
            message = S("Date must be after the last GST ending tax period of ") + DateToStr(lock);
    }
    setInvalid(datDate_, message);
}

bool TfrmManchq::modified() const
{
    // The amount is compared rounded to two decimals, so sub-cent edits are not counted as
    // changes.
    return edtPayee_->text() != pending_.payee || RoundDecimals(2, edtAmount_->value()) != RoundDecimals(2, pending_.credit) ||
           datDate_->date() != pending_.trandate || chkWrite_->isChecked() != pending_.printchq;
}

bool TfrmManchq::cmdSaveClick()
{
    // Displaying never saves.
    if (tag_ != AddCode && tag_ != ChangeCode) return false;
    edtPayeeExit();
    edtAmountExit();
    datDateExit();
    if (invalidCount() > 0) {
        // Only the first invalid field, in the order payee, amount, date, is reported and focused.
        for (QWidget* w : std::initializer_list<QWidget*>{edtPayee_, edtAmount_, datDate_})
            if (w->property(InvalidProperty).toBool()) {
                ui::showError(w->toolTip());
                w->setFocus();
                break;
            }
        return false;
    }
    pending_.payee = edtPayee_->text();
    pending_.credit = RoundDecimals(2, edtAmount_->value());
    pending_.trandate = datDate_->date();
    // The cheque date always follows the transaction date.
    pending_.chqdate = pending_.trandate;
    pending_.printchq = chkWrite_->isChecked();
    if (row_ >= 0) {
        (*rows_)[row_] = pending_;
    } else {
        rows_->append(pending_);
    }
    // Changing closes as accepted after one save, while adding goes on with a fresh row.
    if (tag_ == ChangeCode) {
        QDialog::done(QDialog::Accepted);
        return true;
    }
    ++count_;
    setWindowTitle(mode_ + S(" Manual Transactions To Write Cheques (Count: ") + QString::number(count_) + S(")"));
    pending_ = AppendManualCheque(target.rows ? target.bank : Settings[slot::ChosenRecNo].toInt());
    showRow();
    datDate_->setFocus();
    return true;
}

void TfrmManchq::done(int Result)
{
    // The question comes only when leaving without accepting in add or change mode, with every
    // field valid and differing from pending_; answering No keeps the dialog open.
    if (Result != QDialog::Accepted && (tag_ == AddCode || tag_ == ChangeCode) && invalidCount() == 0 && modified() &&
        !ui::askYesNo(S("One or more fields have been updated. Are you sure you want to discard these changes?"), false,
                      S("Confirm")))
        return;
    // The pending row is dropped; rows saved in add mode count as a result.
    QDialog::done(count_ > 0 ? QDialog::Accepted : Result);
}
