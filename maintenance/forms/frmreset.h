#pragma once
// TfrmReset: empties the company's tables for a fresh start, after a backup
// made from this window and the drawn number typed. The reset runs on the
// window's job runner, in its own transaction; the window stays open until
// it has ended.

#include "maintenance/reset.h"
#include "platform/ui/widgets/jobdialog.h"

#include <memory>

class ConfirmEdit;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {
class StatusBar;
}

class TfrmReset : public ui::JobDialog {
    Q_OBJECT
public:
    explicit TfrmReset(QWidget* parent = nullptr);

    QCheckBox *chkGlcode, *chkArcode, *chkApcode, *chkStkcode, *chkMisc;
    QCheckBox *chkDoneGl, *chkDoneAr, *chkDoneAp, *chkDoneStock, *chkDoneMisc;
    QLabel* lblConfirm;
    ConfirmEdit* edtNumber;
    QPushButton *cmdBackup, *cmdStart, *cmdCancel;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    const QString& number() const { return number_; }
    void cmdBackupClick();
    // Starts the reset; it goes on after the call returns.
    void cmdStartClick();
    void updateStart();

private:
    struct Run;
    ResetOptions options() const;
    void jobEnded(const ui::JobResult& Result);
    QString number_;
    std::shared_ptr<Run> run_;
};
