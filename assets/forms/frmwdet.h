#pragma once
// TfrmWdet: one warranty with its limits (Tag 2010005 add, 2010010 change,
// any other display); a change or display works on the current row of the
// shared warranties table. The limits are edited in a working copy that is
// written only when the warranty is saved.

#include "assets/warranties.h"
#include "platform/ui/widgets/detailform.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
namespace ui {
class CodeEdit;
class DateEdit;
class Grid;
class MoneyEdit;
class NumberEdit;
}

class TfrmWdet : public ui::DetailForm {
public:
    explicit TfrmWdet(int Tag, QWidget* parent = nullptr);

    QTabWidget* pages;
    QLineEdit* edtWno;
    ui::CodeEdit* edtArpcode;
    QLabel* lblArpname;
    ui::CodeEdit* edtStkcode;
    QLabel* lblStkname;
    ui::DateEdit* datPdate;
    ui::DateEdit* datEnddate;
    QLineEdit* edtInvoice;
    QLineEdit* edtAddref;
    ui::MoneyEdit* edtPcost;
    QLineEdit* edtDealer;
    QLineEdit* edtLocation;
    QLineEdit* edtSerialno;
    QCheckBox* chkLocked;

    QLabel* lblWno;
    ui::Grid* grdLimits;
    QPushButton* cmdAdd;
    QPushButton* cmdChange;
    QPushButton* cmdDelete;
    QGroupBox* grpData;
    ui::CodeEdit* edtStkcode2;
    QLabel* lblStkname2;
    QLabel* lblUom2;
    ui::NumberEdit* edtMaxqty;
    ui::MoneyEdit* edtUnitcost;
    ui::DateEdit* datEnddate2;
    QPlainTextEdit* memRemarks;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    QVector<WarrantyLimit>& limits() { return data_.limits; }
    void refreshLimits();
    void addLimit();
    void changeLimit();
    // Keeps the edited limit when no field is marked, else drops its changes.
    void endLimitEdit();
    void deleteLimit();
    bool editingLimit() const { return editing_ >= 0; }
    bool cmdOKClick();
    // Esc while a limit is edited ends the editing instead of closing.
    void reject() override;

private:
    void load(int Record);
    void showLimit(const WarrantyLimit& Limit);
    void setLimitFieldsEnabled(bool On);
    WarrantyData data_;
    // The warranty as read when the window opened it (empty while adding).
    WarrantyAsRead asRead_;
    QStandardItemModel* model_;
    int editing_ = -1;
};
