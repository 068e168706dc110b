#pragma once
// TfrmStkobdet: one row of the stock opening list, added (Tag 1001905),
// changed (1001910) or displayed (any other Tag).

#include "masters/stockopening.h"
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
    double netAmount() const;
    void computeNet();

    int stkrecno_ = 0;
    // The row as it was opened for a change or shown (none while adding).
    std::optional<StockOpeningFigures> opened_;
    QDate lastDate_;  // the date of the row last written, for the next one
};
