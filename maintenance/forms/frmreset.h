#pragma once
// TfrmReset: empties the company's tables for a fresh start, after a backup
// made from this window and the drawn number typed.

#include "maintenance/reset.h"

#include <QDialog>

class ConfirmEdit;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {
class StatusBar;
}

class TfrmReset : public QDialog {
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
    void cmdStartClick();
    void updateStart();

private:
    ResetOptions options() const;
    QString number_;
};
