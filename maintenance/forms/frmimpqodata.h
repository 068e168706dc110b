#pragma once
// TfrmImpqodata: with Tag 5000060 the import of a company from the earlier
// edition; with any other Tag the import, check and posting of the
// general-insurance journal data.

#include <QDialog>

class ConfirmEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace ui {
class StatusBar;
}

class TfrmImpqodata : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImpqodata(int Tag, QWidget* parent = nullptr);

    bool earlierEdition() const { return earlier_; }

    QLineEdit *dirEdit, *edtFilename, *edtImpid;
    QLabel *staConame, *lblBatchDesc, *lblImpidStatus, *lblTotals, *lblSum;
    QComboBox* cboBatch;
    ConfirmEdit* edtYes;
    QTabWidget* pgcMain;
    QPlainTextEdit* memLog;
    QTableWidget* grdImpgi;
    QPushButton *cmdBackup, *cmdList, *cmdPost, *cmdOK, *cmdCancel;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    void checkFields();
    int invalidFields() const;
    void cmdOKClick();
    void cmdListClick();
    void cmdPostClick();
    void cmdBackupClick();
    void done(int Result) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void mark(QLineEdit* Edit, const QString& Reason);
    void updateButtons();
    void loadGrid();
    void logLine(const QString& Text);
    void logDone();

    bool earlier_;
    bool canPost_ = false;
    QString fallbackBatch_;
};
