#pragma once
// TfrmGlobdet: one GL opening row of the window's in-memory list, added,
// changed or displayed. Tag 2007110 adds, 2007115 changes, any other value
// displays.

#include "platform/ui/widgets/detailform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class CodeEdit;
class MoneyEdit;
}  // namespace ui

class TfrmGlobdet : public ui::DetailForm {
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

private:
    QString checkCode();
    void lookup();
    bool saveRow();
    void newRow();
    void showRow();
    void leaveMemo();

    int glrecno_ = 0;
    QString gltype_;
    int editedPosition_ = -1;  // the row being changed or displayed
    double difference_ = 0.0;  // the list's debit excess, for the next default amount
};
