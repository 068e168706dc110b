#pragma once
// TfrmRctdet2: one line of a stock adjustment added (Tag 1001840), changed
// (1001845) or displayed (1001850). It works on the adjustment's in-memory
// line list only; the adjustment's own Save writes the lines.

#include "platform/ui/widgets/linedetailform.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class CodeEdit;
class DateEdit;
class NumberEdit;
class RecordNavigator;
}  // namespace ui

class TfrmRctdet2 : public ui::LineDetailForm {
    Q_OBJECT
public:
    // Lines: the adjustment's line list, which its entry form hands over;
    // opened by name, the module's line list.
    explicit TfrmRctdet2(int Tag, QWidget* parent = nullptr);
    TfrmRctdet2(int Tag, db::DataSet& Lines, QWidget* parent = nullptr);

    ui::CodeEdit* edtInvno;
    QLineEdit *edtInvdate, *edtUms;
    QGroupBox* grpAdjtype;
    QRadioButton *rdbIsincqty, *rdbIsdecqty, *rdbIswriteoff;
    ui::NumberEdit *edtInvamt, *edtDiscamt, *edtPaid;
    ui::DateEdit* datExpdate;
    QLabel *lblDiscamt, *lblPaid, *lblExpdate;
    ui::RecordNavigator* dbNav;
    QPushButton *cmdOK, *cmdCancel;

    int stkrecno() const { return stkrecno_; }

protected:
    void startLine() override;
    void showLine() override;
    bool storeLine() override;
    void writeFields(db::DataSet& Line) override;
    QWidget* firstField() const override;
    void lineStored() override;
    void done(int result) override;

private:
    db::DataSet& lineList() const { return *lines(); }
    QString checkCode();
    void lookup();
    void showItem(int Record);
    void ApplyAdjustmentType(bool ClearAmounts);
    void recomputeTotal();

    int stkrecno_ = 0;
    bool stored_ = false;  // a line was saved: the next starts with an empty code
};
