#pragma once
// TfrmBackup: the backup of the company folder into a ZIP archive (Tag
// 3000005) or its restore from one (Tag 3000010). The backup or restore
// runs on the window's job runner, outside its transaction (the routines
// keep their own files and transactions); the window stays open until it
// has ended.

#include "platform/ui/widgets/jobdialog.h"

#include <memory>

class ConfirmEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ui {
class StatusBar;
}

class TfrmBackup : public ui::JobDialog {
    Q_OBJECT
public:
    explicit TfrmBackup(int Tag, QWidget* parent = nullptr);
    ~TfrmBackup() override;

    bool isRestore() const { return restore_; }

    QPlainTextEdit* mmoNote;
    QListWidget* lstStatus;
    QLineEdit *edtDir, *edtFile;
    QToolButton* cmdBrowse;
    QLabel *lblWarning, *lblYes;
    ConfirmEdit* edtYes;
    QPushButton *cmdStart, *cmdCancel;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    // Leaving the file name: its rules; false (warning shown, focus back)
    // when the name does not pass.
    bool edtFileExit();
    // Starts the backup or restore; it goes on after the call returns.
    void cmdStartClick();
    void cmdBrowseClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct Run;
    void jobEnded(const ui::JobResult& Result);
    void updateStart();
    QString statusText() const;
    void setStatus(const QString& Text);

    bool restore_;
    bool browsed_ = false;
    QString folder_;
    std::shared_ptr<Run> run_;  // the running job's outcome, written by it
};
