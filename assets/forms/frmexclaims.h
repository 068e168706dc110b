#pragma once
// TfrmExcdet: one expense claim with its lines (Tag 2021005 add, 2021010
// change, 2021015 display; a change or display works on the current row of
// the shared expense claims table). TfrmExcdet2: one line of the claim's
// working list (Tag 2021050 add, 2021055 change, 2021060 display).

#include "assets/expenseclaims.h"
#include "platform/ui/widgets/detailform.h"

#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
namespace ui {
class CodeEdit;
class DateEdit;
class Grid;
class MoneyEdit;
}

class TfrmExcdet2 : public ui::DetailForm {
public:
    // Lines: the claim's working list; Index: the line changed or shown.
    TfrmExcdet2(int Tag, int EmpRecNo, QVector<ExClaimLine>* Lines, int Index, QWidget* parent = nullptr);

    ui::DateEdit* datTrandate;
    ui::CodeEdit* edtGlcode;
    QLabel* lblGlname;
    QLineEdit* memDesc;
    QCheckBox* chkDesc;  // "C&hange Desc." opens the description for typing
    QLabel* lblDeschint;
    QLabel* lblAmt;
    ui::MoneyEdit* edtAmt;
    QLabel* lblTaxamt;
    ui::MoneyEdit* edtTaxamt;
    QLabel* lblTaxcode;
    ui::CodeEdit* edtTaxcode;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool cmdOKClick();

private:
    void showLine(const ExClaimLine& Line);
    int glRecord() const;
    int emp_;
    QVector<ExClaimLine>* lines_;
    int index_;
    double previous_ = 0.0;
};

class TfrmExcdet : public ui::DetailForm {
public:
    explicit TfrmExcdet(int Tag, QWidget* parent = nullptr);

    ui::CodeEdit* edtEmpcode;
    QLabel* lblEmpname;
    QLineEdit* edtTranno;
    QLabel* lblAutoassign;
    ui::DateEdit* datTrandate;
    QLineEdit* edtSdesc;
    QCheckBox* chkLocked;
    ui::CodeEdit* edtPayglcode;
    QLabel* lblPayname;
    QComboBox* cboPaytype;
    QCheckBox* chkPosted;
    QPlainTextEdit* memRemarks;
    QCheckBox* chkRemarks;  // "Change &Remarks" opens the remarks for typing
    QLabel* lblRemarkshint;
    ui::Grid* grdLines;
    QPushButton* cmdAdd;
    QPushButton* cmdChange;
    QPushButton* cmdDisplay;
    QPushButton* cmdDelete;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The working list of lines.
    QVector<ExClaimLine>& lines() { return data_.lines; }
    void refreshLines();
    // Opens the line form in the mode of the code (after its access check).
    void lineOperation(int Code);
    void deleteLine();
    bool cmdOKClick();

private:
    void load(int Record);
    void showNames();
    int employeeRecord() const;
    ExClaimData data_;
    // The claim as read when the window opened it (empty while adding).
    ExClaimAsRead asRead_;
    QStandardItemModel* model_;
};
