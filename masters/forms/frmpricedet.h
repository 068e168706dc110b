#pragma once
// TfrmPricedet: one row of the price table, added (Tag 1000805), changed
// (1000810) or displayed (any other Tag), starting from the price list's
// current row. Each saved row is written at once.

#include "masters/prices.h"
#include "platform/ui/widgets/detailform.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class RecordNavigator;
}

namespace db {
class DataSet;
}

namespace ui {
class CodeEdit;
class DateEdit;
class MoneyEdit;
}  // namespace ui

class TfrmPricedet : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmPricedet(int Tag, QWidget* parent = nullptr);

    // The record of the row saved last (0: none), for the list to move to.
    static inline int LastSavedRecord = 0;
    // The list the price window shows while it is open (the window's current
    // row is the one changed or displayed); the shared price query otherwise.
    static inline db::DataSet* BrowseList = nullptr;

    ui::CodeEdit *edtArpcode, *edtArpspcode, *edtCode;
    QLineEdit *edtArpname, *edtArpspname, *edtName;
    ui::MoneyEdit *edtPrice, *edtDiscamt, *edtDiscprct;
    ui::DateEdit *datStartdate, *datEnddate;
    QLabel *lblHint1, *lblHint2, *lblHint3;
    QPushButton *cmdOK, *cmdCancel;
    ui::RecordNavigator* dbNav;  // shown while displaying

    // False when the row to change is gone: the window then does not open.
    bool rowFound() const { return found_; }
    int exec() override;
    // Closing asks nothing: an unsaved row is simply dropped.
    void reject() override;

private:
    struct Codes {
        int arp = 0, sp = 0, stk = 0;
    };
    Codes readCodes();
    QString checkCode(ui::CodeEdit* Field);
    void showCodes(const PriceRow& Row);
    void showRow(const PriceRow& Row);
    void startRow(int Arp, int Stk, int Sp);
    bool saveRow();
    void loadFromList();

    PriceRow row_;
    // The row as read when the window opened it for a change.
    QVariantMap asRead_;
    bool found_ = true;
};
