#pragma once
// TfrmExbrow: the expense limits grouped by employee (module 2020000).
// TfrmExlimitdet: one expense limit (Tag 2020005 add, 2020010 change,
// 2020015 display) with its used and remaining amounts. The list's
// "Da&te/Amt." button (module 2020023) opens TfrmExdate.

#include "assets/expenselimits.h"
#include "platform/ui/widgets/browseform.h"
#include "platform/ui/widgets/detailform.h"

#include <memory>

class QLabel;
class QPushButton;
namespace db {
class Query;
}
namespace ui {
class CodeEdit;
class DateEdit;
class MoneyEdit;
}

class TfrmExlimitdet : public ui::DetailForm {
public:
    TfrmExlimitdet(int Tag, int Record = 0, QWidget* parent = nullptr);

    ui::CodeEdit* edtEmpcode;
    QLabel* lblEmpname;
    ui::CodeEdit* edtGlcode;
    QLabel* lblGlname;
    ui::DateEdit* datStartdate;
    ui::DateEdit* datEnddate;
    ui::MoneyEdit* edtAmt;
    QLabel* staUsed;
    QLabel* staBal;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Shows the used and remaining amounts; the remaining one yellow when negative.
    void showAmounts();
    bool cmdOKClick();

private:
    ExLimitData data_;
    // The limit's row as read when the window opened it (empty while adding).
    QVariantMap asRead_;
};

class TfrmExbrow : public ui::BrowseForm {
public:
    explicit TfrmExbrow(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmExbrow() override;

    // "Da&te/Amt.": the global change of dates and amounts (TfrmExdate).
    QPushButton* cmdDates;

private:
    void datesClick();
    void open(int Code);
    std::unique_ptr<db::Query> query_;
};
