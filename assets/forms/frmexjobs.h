#pragma once
// TfrmExpost: posts the verified and approved expense claims (Tag 0) or
// clears posted claims up to a cut-off date (Tag 2021047).
// TfrmExdate: changes the dates and/or amount of every expense limit, or of
// every limit of one expense code.

#include "assets/expenseposting.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/jobwindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace ui {
class CodeEdit;
class DateEdit;
class MoneyEdit;
}

// The run goes on the job runner: the window stays responsive, disabled,
// with the run's steps in its status bar and gauge.
class TfrmExpost : public ui::JobWindow {
public:
    explicit TfrmExpost(int Tag, QWidget* parent = nullptr);

    QLabel* lblNote;
    QComboBox* cboBatch;
    QLabel* lblBatchdesc;
    ui::DateEdit* datTrandate;
    QCheckBox* chkPrnchq;
    QLineEdit* edtYes;
    QPushButton* cmdBackup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool clearing() const { return clearing_; }
    // The date's check; "" when it passes.
    QString dateProblem() const;
    void cmdOKClick();

protected:
    void jobEnded(const ui::JobResult& Result) override;

private:
    void updateStart();
    bool clearing_;
    // The last posting's outcome, written by its job.
    std::shared_ptr<ExPostOutcome> posting_;
};

class TfrmExdate : public ui::Dialog {
public:
    explicit TfrmExdate(int Tag = 0, QWidget* parent = nullptr);

    ui::CodeEdit* edtGlcode;
    QLabel* lblGlname;
    ui::DateEdit* datDate1;
    ui::DateEdit* datDate2;
    ui::MoneyEdit* edtAmt;
    QRadioButton* optDates;
    QRadioButton* optAmount;
    QRadioButton* optBoth;
    QLineEdit* edtYes;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblStatus;

    // The first failing field's message; "" when all pass.
    QString problem() const;
    void cmdOKClick();

private:
    void updateStart();
};
