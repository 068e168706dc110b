#pragma once
// TfrmDrilldown: the posted rows of a GL code, debtor, creditor or stock
// item with their balance, and the source document of a row opened in its
// own form for display or change.

#include "maintenance/drilldown.h"
#include "platform/ui/widgets/dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace ui {
class DateEdit;
class RecordNavigator;
}  // namespace ui

class TfrmDrilldown : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmDrilldown(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmDrilldown() override;

    QRadioButton *rbGL, *rbDL, *rbCL, *rbSL;
    ui::DateEdit *datDate1, *datDate2;
    QLineEdit* edtGlcode;
    QLabel *staGlname, *lblBalCaption, *lblBal, *lblOb, *lblRecs, *lblDebit, *lblCredit;
    ui::RecordNavigator* dbNav;
    QTableWidget* grdRows;
    QPushButton *cmdChange, *cmdDisplay, *cmdClose;

    DrillLedger ledger() const { return ledger_; }
    void setLedger(DrillLedger Ledger);
    // Leaving the code box with its text.
    void edtGlcodeExit();
    void lookupCode();
    void loadRows();
    void openRow(bool Change);
    int currentRow() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void setColumns();
    void showCode(int Index);
    void rowChanged();
    void clearRows();
    void showSums(double Debit, double Credit);
    void alignSums();

    DrillLedger ledger_ = DrillLedger::GL;
    QVector<DrillCode> codes_;
    int codeIndex_ = -1;
    db::Result rows_;
    QString remembered_;
    QDate fiscalStart_;
    QString codeListSql_;  // the code-list query's own text, put back at close
};
