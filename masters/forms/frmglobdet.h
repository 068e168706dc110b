#pragma once
// TfrmGlobdet: one GL opening row of the window's in-memory list, added,
// changed or displayed. Tag 2007110 adds, 2007115 changes, any other value
// displays.

#include "platform/ui/widgets/linedetailform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class CodeEdit;
class MoneyEdit;
}  // namespace ui

class TfrmGlobdet : public ui::LineDetailForm {
    Q_OBJECT
public:
    explicit TfrmGlobdet(int Tag, QWidget* parent = nullptr);

    ui::CodeEdit* edtGlcode;
    QLineEdit *edtGlname, *edtTranno, *edtAddref, *edtSdesc;
    QCheckBox* chkChange;
    QLabel* lblTab;
    QPlainTextEdit* memDesc;
    ui::MoneyEdit* edtAmt;
    QPushButton *cmdOK, *cmdCancel;

protected:
    void startLine() override;
    void showLine() override;
    void writeFields(db::DataSet& Line) override;
    QWidget* firstField() const override;
    void lineStored() override;

private:
    QString checkCode();
    void lookup();
    void leaveMemo();

    int glrecno_ = 0;
    QString gltype_;
    double difference_ = 0.0;  // the list's debit excess, for the next default amount
};
