#pragma once
// TfrmWcdet: one warranty claim (Tag 2011005 add, 2011010 change, any other
// display); a change or display works on the current row of the shared
// warranty claims table.

#include "assets/warranties.h"
#include "platform/ui/widgets/detailform.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class CodeEdit;
class DateEdit;
class MoneyEdit;
class NumberEdit;
}

class TfrmWcdet : public ui::DetailForm {
public:
    explicit TfrmWcdet(int Tag, QWidget* parent = nullptr);

    QLineEdit* edtTranno;
    QLabel* lblAutoassign;
    ui::CodeEdit* edtWno;
    ui::DateEdit* datTrandate;
    ui::CodeEdit* edtStkcode;
    QLabel* lblStkname;
    QLabel* lblUom;
    QPlainTextEdit* memDesc;
    QCheckBox* chkBillbytime;
    QDateTimeEdit* datStartdate;
    QDateTimeEdit* datEnddate;
    QLabel* lblMinutes;
    ui::NumberEdit* edtQty;
    ui::MoneyEdit* edtUnitcost;
    QLabel* lblTotalcost;
    QCheckBox* chkLocked;
    QCheckBox* chkTobill;
    QLabel* lblInvno;
    QLineEdit* edtExtinvno;
    ui::DateEdit* datExtinvdate;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Sets the times when blank, enables them and recomputes the quantity.
    void chkBillbytimeClick();
    // Enables the external invoice fields; a cleared box empties them.
    void chkTobillClick();
    // In add mode, the warranty's limit for the item as unit cost.
    void proposeLimitCost();
    void showTotal();
    bool cmdOKClick();

private:
    void load(int Record);
    WarrantyClaimData data_;
    // The claim's row as read when the window opened it (empty while adding).
    QVariantMap asRead_;
    bool timesSet_ = false;
};
