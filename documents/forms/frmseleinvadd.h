#pragma once
// TfrmSeleinvadd: invoices typed by hand into the open-invoice selection
// ("Add Invoices"), Tag = the party's record. Each save adds a ticked row
// and starts the next, proposing what is still to apply.

#include "platform/ui/widgets/detailform.h"

#include <QStringList>

class QLineEdit;
class QPushButton;
namespace ui {
class DateEdit;
class MoneyEdit;
}  // namespace ui

class TfrmSeleinv;

class TfrmSeleinvadd : public ui::DetailForm {
    Q_OBJECT
public:
    // Tag: the party. Selection: the open-invoice selection the invoices go
    // into (its window hands itself over); opened by name, none.
    explicit TfrmSeleinvadd(int Tag, QWidget* parent = nullptr);
    TfrmSeleinvadd(int Tag, TfrmSeleinv* Selection, QWidget* parent = nullptr);

    QLineEdit* edtInvref;
    ui::MoneyEdit *edtPay, *edtBal;
    ui::DateEdit* datTrandate;
    QPushButton *cmdOK, *cmdCancel;
    double remainder() const { return remainder_; }

private:
    void StartNewInvoice();
    bool saveInvoice();
    void setCaption();
    TfrmSeleinv* selection_;
    int party_;
    bool debtors_;
    double remainder_;
    QStringList typed_;
};
