#pragma once
// TfrmImpubs: GL codes, debtors, creditors and stock items imported from the
// code files of the UBS accounting program.

#include "platform/ui/widgets/jobdialog.h"

class ConfirmEdit;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace ui {
class StatusBar;
}

class TfrmImpubs : public ui::JobDialog {
    Q_OBJECT
public:
    explicit TfrmImpubs(int Tag = 0, QWidget* parent = nullptr);

    QRadioButton *rbSage, *rbOne;
    QLineEdit *dirEdit, *edtGlname, *edtDrname, *edtCrname, *edtStname;
    QPlainTextEdit* memStatus;
    ConfirmEdit* edtYes;
    QPushButton *cmdBackup, *cmdOK, *cmdCancel;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    // The checks of every box, as on leaving them.
    void checkFields();
    int invalidFields() const;
    void cmdOKClick();
    void cmdBackupClick();

protected:
    // Keeps the folder and file names when they pass their checks.
    void leaving(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void checkField(QLineEdit* Edit);
    void updateStart();
    void jobFinished();
};
