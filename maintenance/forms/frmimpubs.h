#pragma once
// TfrmImpubs: GL codes, debtors, creditors and stock items imported from the
// code files of the UBS accounting program.

#include <QDialog>

class ConfirmEdit;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace ui {
class JobRunner;
class StatusBar;
}

class TfrmImpubs : public QDialog {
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
    // Refused while the import runs.
    void done(int Result) override;

    bool jobRunning() const;
    // Until the running import has ended and its messages are shown (tests).
    void waitForJob();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void checkField(QLineEdit* Edit);
    void updateStart();
    void jobFinished();

    ui::JobRunner* runner_ = nullptr;
};
