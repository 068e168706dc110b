#pragma once
// "Validate/Rebuild Ledgers": validates every ledger, or rebuilds them from
// the documents first (maintenance/rebuild.h). Tag 9999999 starts the
// rebuild by itself and Tag 9999998 the validation, each closing the window
// at the end; Tag 5000053 is "Prepare Ledgers For Next Fiscal Year", the
// rebuild with last year's balances from the date given.

#include "platform/ui/widgets/jobwindow.h"

#include <QDate>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace ui {
class DateEdit;
}

class TfrmRebuild : public ui::JobWindow {
    Q_OBJECT
public:
    explicit TfrmRebuild(int Tag = 0, QWidget* parent = nullptr);

    QPlainTextEdit* memMsg;
    QGroupBox *grpOption, *grpCriteria;
    QRadioButton *rdbValidate, *rdbRebuildval;
    QLabel *lblWarning, *lblWarning2, *lblDate;
    ui::DateEdit* datDate;
    QPushButton *cmdError, *cmdOK, *cmdCancel;
    QTimer* Timer1;

    int tag() const { return tag_; }
    QDate defaultDate() const { return defaultDate_; }
    // "&Start": the job on the worker, once an RE account exists.
    void cmdOKClick();
    // "&Error List": the validation error list.
    void cmdErrorClick();

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void jobBusy(bool On) override;
    void jobEnded(const ui::JobResult& Result) override;

private:
    void firstShow();
    void updateErrorList();
    int tag_;
    bool shown_ = false;
    bool rebuilding_ = false;
    QDate defaultDate_;
};
