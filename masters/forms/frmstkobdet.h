#pragma once
// TfrmStkobdet: one row of the stock opening list, added (Tag 1001905),
// changed (1001910) or displayed (any other Tag).

#include "platform/ui/widgets/linedetailform.h"

#include <QDate>

class QLineEdit;
class QPushButton;
namespace ui {
class RecordNavigator;
}

namespace ui {
class CodeEdit;
class DateEdit;
class NumberEdit;
}  // namespace ui

class TfrmStkobdet : public ui::LineDetailForm {
    Q_OBJECT
public:
    explicit TfrmStkobdet(int Tag, QWidget* parent = nullptr);

    ui::CodeEdit* edtCode;
    QLineEdit *edtName, *edtUms, *edtRef, *edtDesc;
    ui::DateEdit *datTrandate, *datExpdate;
    ui::NumberEdit *edtQty, *edtUnitamt, *edtNetamt;
    QPushButton *cmdOK, *cmdCancel;
    ui::RecordNavigator* dbNav;  // shown while displaying

    int stkrecno() const { return stkrecno_; }

    // Closing asks nothing: an unsaved row is simply dropped.
    void reject() override;

protected:
    void startLine() override;
    // Shows the list's current row, the one a change writes back.
    void showLine() override;
    void writeFields(db::DataSet& Line) override;
    QWidget* firstField() const override;

private:
    QString checkCode();
    void lookup();
    void showItem(int Record);
    // The net amount the row is to carry: quantity times unit amount, to
    // the cent, unless both are still those the row was opened with.
    double netAmount() const;
    void computeNet();

    int stkrecno_ = 0;
    // The row as it was opened for a change or shown (none while adding). A
    // row whose quantity and unit amount the user left as they were keeps
    // its stored amount: a brought-forward row carries its value at the
    // date, which its unit amount, rounded to the cent, does not give back.
    struct Opened {
        bool held = false;
        double qty = 0, unitamt = 0, netamt = 0;
    } opened_;
    QDate lastDate_;  // the date of the row last written, for the next one
};
