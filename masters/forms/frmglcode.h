#pragma once
// TfrmGlcode: adds, changes or displays one account of the chart. Tag
// 2007010 adds, 2007015 changes the account of Settings slot 0, any other
// displays it. A save sets slot 47 and leaves the saved record in slot 0.

#include "masters/chart.h"
#include "platform/ui/widgets/detailform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class CodeEdit;
class SpinEdit;
}

class TfrmGlcode : public ui::DetailForm {
public:
    explicit TfrmGlcode(int Tag, QWidget* parent = nullptr);

    ui::CodeEdit* edtGlcode;
    QLineEdit* edtGlname;
    QComboBox* cboGltype;
    QComboBox* cboFincategory;
    ui::SpinEdit* spnFinorder;
    QComboBox* cboGrprecno;
    QComboBox* cboFadepnrecno;
    QLabel* lblGrpname;
    QLabel* lblDepnname;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool cmdOKClick();

private:
    void showRecord(const GlCodeData& d);
    void gather();
    void fillLinkLists();
    void categoryLeft();
    void refreshLinkLabels();
    void startNext();

    GlCodeData data_;
    QString savedCode_;
};
