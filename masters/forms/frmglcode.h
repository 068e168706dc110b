#pragma once
// TfrmGlcode: adds, changes or displays one account of the chart. Tag
// 2007010 adds, 2007015 changes, any other displays; a change or display
// works on the current row of the chart list (qryGlac), which the form
// opens itself when its caller has not, and a display pages through that
// list with the record navigator. A save sets slot::DataChanged and leaves the saved
// record in slot::SavedRecNo.

#include "masters/chart.h"

#include <QStringList>
#include "platform/ui/widgets/detailform.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class CodeEdit;
class SpinEdit;
}

namespace ui {
class RecordNavigator;
}

class TfrmGlcode : public ui::DetailForm {
public:
    explicit TfrmGlcode(int Tag, QWidget* parent = nullptr);
    ~TfrmGlcode() override;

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
    QGroupBox* grpDetails;
    QGroupBox* grpFinancial;
    ui::RecordNavigator* dbNav;

    bool cmdOKClick();

private:
    void showRecord(const GlCodeData& d);
    void gather();
    void fillLinkLists();
    void categoryLeft();
    void refreshLinkLabels();
    void startNext();

    void showCurrentRow();

    GlCodeData data_;
    // The account's row as read when the window opened it for a change.
    QVariantMap asRead_;
    QString savedCode_;
    QStringList openedQueries_;
};
