/*
 * Builds the Add Invoices dialog over an open-invoice selection window and appends each hand-typed
 * invoice it saves to that window's rows. The constructor reads the side (debtors or creditors)
 * and the amount still to apply from the selection. It gathers the invoice numbers already typed
 * by hand and registers one check per field with the DetailForm base. Each save goes through
 * saveInvoice, which appends a ticked, typed row and lowers remainder_. The nextRecordStarted
 * handler then refills the fields through StartNewInvoice, so each new invoice proposes what is
 * still left.
 */
#include "documents/forms/frmseleinvadd.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "documents/forms/frmseleinv.h"
#include "documents/invoiceapplications.h"
#include "platform/ui/widgets/edits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
}

// Without a selection the form has nowhere to put invoices: debtors_ defaults to true, the
// remainder to 0, and saveInvoice refuses every save.
TfrmSeleinvadd::TfrmSeleinvadd(int Tag, QWidget* parent) : TfrmSeleinvadd(Tag, nullptr, parent) {}

TfrmSeleinvadd::TfrmSeleinvadd(int Tag, TfrmSeleinv* Selection, QWidget* parent)
    : ui::DetailForm(parent),
      selection_(Selection),
      party_(Tag),
      debtors_(Selection ? Selection->debtors() : true),
      remainder_(Selection ? Selection->remaining() : 0.0)
{
    setObjectName(S("frmSeleinvadd"));
    edtInvref = new QLineEdit(this);
    edtInvref->setMaxLength(20);
    edtPay = new ui::MoneyEdit(this);
    edtPay->setEditFormat(S("#0.00;-#0.00"));
    edtBal = new ui::MoneyEdit(this);
    edtBal->setEditFormat(S("#0.00;-#0.00"));
    datTrandate = new ui::DateEdit(this);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);
    auto* form = new QFormLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label(S("&Invoice #:"), edtInvref), edtInvref);
    form->addRow(label(S("Apply &Amount:"), edtPay), edtPay);
    form->addRow(label(S("Invoice A&mount:"), edtBal), edtBal);
    form->addRow(label(S("Invoice &Date:"), datTrandate), datTrandate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    // Rows without an invoice date were typed by hand before.
    if (TfrmSeleinv* sel = selection_)
        for (const OpenInvoice& i : sel->rows())
            if (i.typed || !i.trandate.isValid()) typed_ << i.invref;

    // Refuses a blank number, one the party's ledger on this side already holds, and one in
    // typed_, so the same number cannot be typed twice in one opening.
    addField(edtInvref, [this] { return CheckTypedInvoiceNumber(edtInvref->text().trimmed(), party_, debtors_, typed_); });
    // A blank amount is set to 0 first and then refused as zero; the test rounds to cents, so
    // 0.004 also counts as zero.
    addField(edtPay, [this] {
        if (edtPay->text().trimmed().isEmpty()) edtPay->setValue(0.0);
        return RoundDecimals(2, ParseAmount(edtPay->text())) == 0.0 ? S("Invoice amount cannot be zero") : QString();
    });
    // A blank invoice amount becomes 0 and is accepted; only the apply amount must be non-zero.
    addField(edtBal, [this] {
        if (edtBal->text().trimmed().isEmpty()) edtBal->setValue(0.0);
        return QString();
    });
    // A blank date falls back to the program date instead of failing the check.
    addField(datTrandate, [this] {
        if (datTrandate->isBlank()) datTrandate->setDate(ProgramDate);
        return QString();
    });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return saveInvoice(); });
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        StartNewInvoice();
        setCaption();
        edtInvref->setFocus();
    });
    setTitle(S("Add Invoices"));
    setMode(ui::FormMode::Adding);
    StartNewInvoice();
    setCaption();
    // The proposed values are not user edits, so the changed flag is reset after they are filled
    // in.
    setFieldsChanged(false);
    edtInvref->setFocus();
    resize(380, 200);
}

void TfrmSeleinvadd::setCaption() { setWindowTitle(S("Add Invoices (Count: ") + QString::number(addCount()) + S(")")); }

// Proposes the placeholder "Newinv", selected so typing replaces it, and the remainder in cents as
// the apply amount: a remainder of 100.00 after a 40.00 invoice proposes 60.00. The apply amount
// is checked at once, so a zero remainder is flagged before anything is typed.
void TfrmSeleinvadd::StartNewInvoice()
{
    edtInvref->setText(S("Newinv"));
    edtPay->setValue(RoundDecimals(2, remainder_));
    edtBal->setValue(0.0);
    datTrandate->setDate(ProgramDate);
    checkField(edtPay);
    edtInvref->selectAll();
}

// Appends the invoice to the selection's rows, ticked and marked typed, and lowers remainder_ by
// its apply amount. Returns false and saves nothing when no selection was handed over.
bool TfrmSeleinvadd::saveInvoice()
{
    TfrmSeleinv* sel = selection_;
    if (!sel) return false;
    OpenInvoice i;
    i.arprecno = party_;
    i.invref = edtInvref->text().trimmed();
    i.trandate = datTrandate->date();
    i.bal = RoundDecimals(2, ParseAmount(edtBal->text()));
    i.pay = RoundDecimals(2, ParseAmount(edtPay->text()));
    i.selected = true;
    i.typed = true;
    sel->rows().append(i);
    remainder_ = remainder_ - i.pay;
    FieldsChanged = true;
    // Recording the number here makes the number check refuse it for the next invoice in this
    // opening.
    typed_ << i.invref;
    return true;
}
