#pragma once
// TfrmPaymap: the payroll mapping list (module 2007100). TfrmPaymapdet: one
// mapping of an employee to an income/deduction code with its processing
// dates (Tag 2007105 add, 2007110 change, 2007115 display). TfrmPaymapdet2:
// one processing-date range of the mapping's working list.

#include "assets/payrollmap.h"
#include "platform/ui/widgets/browseform.h"
#include "platform/ui/widgets/detailform.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
namespace db {
class Query;
}
namespace ui {
class CodeEdit;
class DateEdit;
class Grid;
class MoneyEdit;
class SpinEdit;
}

class TfrmPaymapdet2 : public ui::DetailForm {
public:
    TfrmPaymapdet2(int Tag, QVector<PaymapDate>* Dates, int Index, QWidget* parent = nullptr);

    ui::DateEdit* datStartdate;
    ui::SpinEdit* spnNomonth;
    ui::MoneyEdit* edtUnitamt;
    ui::MoneyEdit* edtLastunitamt;
    QLabel* lblTotal;
    QLabel* lblEnddate;
    ui::CodeEdit* edtBasedon;
    QCheckBox* chkDaily;
    QCheckBox* chkHourly;
    QCheckBox* chkForever;
    QCheckBox* chkComputeonly;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void recompute();
    bool cmdOKClick();

private:
    void showRange(const PaymapDate& Range);
    QVector<PaymapDate>* dates_;
    int index_;
};

class TfrmPaymapdet : public ui::DetailForm {
public:
    // Record: the mapping changed or shown (0 while adding).
    TfrmPaymapdet(int Tag, int Record = 0, QWidget* parent = nullptr);

    ui::CodeEdit* edtEmpcode;
    QLabel* lblEmpname;
    ui::CodeEdit* edtIdcode;
    QLabel* lblIdname;
    QLabel* lblUnit;
    ui::Grid* grdDates;
    QPushButton* cmdAdd;
    QPushButton* cmdChange;
    QPushButton* cmdDisplay;
    QPushButton* cmdDelete;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    QVector<PaymapDate>& dates() { return data_.dates; }
    void refreshDates();
    void dateOperation(int Code);
    void deleteDate();
    bool cmdOKClick();

private:
    void load(int Record);
    PaymapData data_;
    // The mapping as read when the window opened it (empty while adding).
    PaymapAsRead asRead_;
    QStandardItemModel* model_;
};

class TfrmPaymap : public ui::BrowseForm {
public:
    explicit TfrmPaymap(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmPaymap() override;

private:
    void open(int Code);
    std::unique_ptr<db::Query> query_;
};
