#pragma once
// TfrmTaxdet: adds (Tag 4000505), changes (4000510) or displays (4000515)
// one tax code; changes and displays work on the current row of the tax
// code list (qryTaxcode), which the form opens itself when its caller has
// not; a display pages through that list with the record navigator.

#include "masters/taxcodes.h"
#include "platform/ui/widgets/detailform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class CodeEdit;
class NumberEdit;
}

namespace ui {
class RecordNavigator;
}

class TfrmTaxdet : public ui::DetailForm {
public:
    explicit TfrmTaxdet(int Tag, QWidget* parent = nullptr);
    ~TfrmTaxdet() override;

    QComboBox* cboType;
    ui::CodeEdit* edtCode;
    QLineEdit* edtDesc;
    QCheckBox* chkClaimable;
    QCheckBox* chkIsflatrate;
    ui::NumberEdit* edtRate;
    QLabel* lblRate;
    ui::CodeEdit* edtGlcode;
    QLabel* lblGlname;
    QLineEdit* edtGst03mapexp;
    QLineEdit* edtGst03maptax;
    QCheckBox* chkShowinhelp;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QWidget* grpFields;
    ui::RecordNavigator* dbNav;

    bool cmdOKClick();
    void applyTypeRule();
    void applyFlatRate(bool setRate);

private:
    void showRecord();
    void startNext();
    TaxCodeData data_;
    // The code's row as read when the window opened it for a change.
    QVariantMap asRead_;
    bool openedQuery_ = false;
};
