#pragma once
// TfrmBackup: the backup of the company folder into a ZIP archive (Tag
// 3000005) or its restore from one (Tag 3000010).

#include <QDialog>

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

class TfrmBackup : public QDialog {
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
    void cmdStartClick();
    void cmdBrowseClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void updateStart();
    QString statusText() const;
    void setStatus(const QString& Text);

    bool restore_;
    bool browsed_ = false;
    QString folder_;
};
