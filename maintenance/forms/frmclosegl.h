#pragma once
// "Perform Year-End Closing" (Tag 0), "Bring Forward Stock Ledger" (Tag
// 1001960) and "Remove Cheque Writing History Log" (Tag 2003065): one window
// for the three jobs of maintenance/yearend.h. Each starts only after "YES"
// is typed and a backup was made from this window; the closing also needs a
// valid closing date and the data validated. Settings slot 1 is 1 after a
// committed job; the window closes when its job ends.

#include "platform/ui/widgets/jobwindow.h"
#include "maintenance/yearend.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DateEdit;
}

class TfrmClosegl : public ui::JobWindow {
    Q_OBJECT
public:
    explicit TfrmClosegl(int Tag = 0, QWidget* parent = nullptr);

    QPlainTextEdit* memMsg;
    QGroupBox* grpCriteria;
    QLabel *lblDate, *lblFiscal, *lblKeepNote, *lblValidatedNote, *lblYes;
    ui::DateEdit* datDate;
    QCheckBox *chkRemovegl, *chkKeep, *chkRemovear, *chkRemoveap, *chkRemovestk, *chkValidated;
    QLineEdit* edtYes;
    QPushButton *cmdBackup, *cmdOK, *cmdCancel;

    int tag() const { return tag_; }
    const FiscalYear& fiscalYear() const { return fiscal_; }
    bool dateInvalid() const { return dateInvalid_; }
    void checkDate();
    void updateStart();
    void cmdBackupClick();
    void cmdOKClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void jobEnded(const ui::JobResult& Result) override;

private:
    QString caption() const;
    int tag_;
    FiscalYear fiscal_;
    QDate startDate_;
    bool dateInvalid_ = false;
};
