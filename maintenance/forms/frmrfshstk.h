#pragma once
// "Refresh Stock Costs": recomputes every item's costs from its movements
// (the refresh job of maintenance/stockrefresh.h) after "YES" is typed. Tag
// 9999999 (after a stock bring-forward) starts by itself with all stocks.
// The window closes itself when the job ends.

#include "platform/ui/widgets/jobwindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TfrmRfshstk : public ui::JobWindow {
    Q_OBJECT
public:
    explicit TfrmRfshstk(int Tag = 0, QWidget* parent = nullptr);

    QPlainTextEdit* memMsg;
    QLabel* lblWarning;
    QRadioButton *rdbChanged, *rdbAll;
    QLabel* lblYes;
    QLineEdit* edtYes;
    QPushButton *cmdOK, *cmdCancel;
    QTimer* Timer1;

    int tag() const { return tag_; }
    // "&Start": the job on the worker.
    void cmdOKClick();

protected:
    void jobEnded(const ui::JobResult& Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int tag_;
};
