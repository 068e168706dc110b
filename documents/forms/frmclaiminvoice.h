#pragma once
// The document entry form on a warranty claim invoice: opened by the claim
// invoice manager with Tag 2012010 (change) or 2012015 (display) on the row
// at which the shared `wcbill` table stands. The header fields and the
// lines are held in the form until Save, which writes them (and posts a
// numbered invoice again) in one transaction and sets Settings slot 47.
// TfrmClaimInvoiceLine enters one line of the form's list.

#include "documents/claiminvoiceentry.h"
#include "documents/documentlines.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/documentform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;

namespace ui {
class CodeEdit;
class DateEdit;
class LookupCombo;
class MoneyEdit;
class NumberEdit;
class RemarksMemo;
}  // namespace ui

class TfrmClaimInvoiceLine : public ui::DetailForm {
    Q_OBJECT
public:
    // Lines: the invoice's list in the form; Index: the line changed or shown;
    // Context: the invoice's debtor, salesman and date, which price an item.
    TfrmClaimInvoiceLine(ui::FormMode Mode, QVector<ClaimInvoiceLine>* Lines, int Index, const DocLineContext& Context,
                         QWidget* parent = nullptr);

    ui::CodeEdit* edtCode;
    QLabel* lblName;
    ui::CodeEdit* edtGlcode;
    QLabel* lblGlname;
    QLineEdit* edtMaindesc;
    QPlainTextEdit* memAdddesc;
    ui::NumberEdit* edtQty;
    ui::MoneyEdit* edtUnitp;
    ui::MoneyEdit* edtDiscamt;
    ui::MoneyEdit* edtDiscprct;
    ui::MoneyEdit* edtTotal;

private:
    bool cmdOKClick();
    void showLine(const ClaimInvoiceLine& Line);
    ClaimInvoiceLine lineFromFields() const;
    void showTotal();

    QVector<ClaimInvoiceLine>* lines_;
    int index_;
    DocLineContext context_;
    QString itemName_;  // the name of the item the code last named
    QString previousCode_;  // the code as last checked, to tell a changed one
};

class TfrmClaimInvoice : public ui::DocumentForm {
    Q_OBJECT
public:
    explicit TfrmClaimInvoice(int Tag, QWidget* parent = nullptr);

    const ClaimInvoice& invoice() const { return invoice_; }
    QVector<ClaimInvoiceLine>& lineList() { return invoice_.lines; }
    // The grid again from the list (after the list was changed in code).
    void refreshLines();
    // What a line form of this invoice is handed.
    DocLineContext lineContext() const;

    ui::CodeEdit* edtArpcode;
    QLineEdit* edtArpname;
    ui::DateEdit* datDate;
    QLineEdit* edtInvno;
    ui::LookupCombo* cboPaytype;
    QLineEdit* edtPayref;
    QLineEdit* edtOthrref;
    ui::LookupCombo* cboSprecno;
    ui::RemarksMemo* grpRemarks;
    QLabel* lblStatus;

protected:
    void saveFailed(std::exception_ptr failure) override;

private:
    void load(int Record);
    void lineOperation(ui::FormMode Mode);
    void deleteLine();
    bool saveInvoice();
    void showStatus();

    ClaimInvoice invoice_;
    // The invoice as read when the window opened it.
    ClaimInvoiceAsRead asRead_;
    QStandardItemModel* model_;
    int partyRecNo_ = 0;
    int salesmanRecNo_ = 0;
};

namespace ui {
class WindowRegistry;
}
// Puts in front of the opener registered for FormClass one that opens
// TfrmClaimInvoice for the claim-invoice Tags; other Tags go on to it.
void AddClaimInvoiceVariant(ui::WindowRegistry& Registry, const char* FormClass);
