#pragma once
// TfrmBankrec: ticks off the rows of one bank account that the bank's
// statement shows, and prints the reconciliation statement.

#include "ledger/bankrec.h"
#include "platform/ui/widgets/dialog.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QLabel;
class QProgressBar;
class QTableWidget;

namespace ui {
class DateEdit;
}

class TfrmBankrec : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmBankrec(QWidget* parent = nullptr);
    ~TfrmBankrec() override;

    QLineEdit* edtBankcode() const { return edtBankcode_; }
    ui::DateEdit* datDate1() const { return datDate1_; }
    ui::DateEdit* datDate2() const { return datDate2_; }
    QRadioButton* status(int Index) const { return status_[Index]; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QLabel* statusText() const { return statusText_; }
    QProgressBar* gauge() const { return gauge_; }
    const QList<BankRecRow>& rows() const { return rows_; }
    bool changed() const { return changed_; }

    void edtBankcodeExit();
    void cmdOKClick();
    void cmdTranClick();
    void cmdClearClick();
    void cmdClearallClick();
    void cmdUnClearAllClick();
    void cmdPrintClick();
    // The check box of a row (and Space in the Cleared column).
    void tickRow(int Row);
    // A clearing date typed into a row; text that is no date becomes the
    // program date.
    void setClearDate(int Row, const QString& Text);

protected:
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool saveFlags();
    void showRows();
    void showRow(int Row);
    void setActionsEnabled(bool Enabled);

    QLineEdit* edtBankcode_;
    ui::DateEdit* datDate1_;
    ui::DateEdit* datDate2_;
    QRadioButton* status_[3];
    QTableWidget* grid_;
    QPushButton* cmdOK_;
    QPushButton* cmdTran_;
    QPushButton* cmdClear_;
    QPushButton* cmdUnClearAll_;
    QPushButton* cmdClearall_;
    QPushButton* cmdPrint_;
    QPushButton* cmdCancel_;
    QLabel* statusText_;
    QProgressBar* gauge_;
    QList<BankRecRow> rows_;
    QString glname_;
    bool changed_ = false;
    bool tranAccess_ = false;
    bool closed_ = false;
    bool filling_ = false;
};
