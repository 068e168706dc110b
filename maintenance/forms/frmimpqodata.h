#pragma once
// TfrmImpqodata: with Tag 5000060 the import of a company from the earlier
// edition; with any other Tag the import, check and posting of the
// general-insurance journal data. Either import, and the posting, run on the
// window's job runner, in their own transactions; the window stays open
// until they have ended.

#include "platform/ui/widgets/jobdialog.h"

#include <memory>

class ConfirmEdit;
struct EarlierImportOutcome;
struct GiImportOutcome;
struct GiPostOutcome;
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

class TfrmImpqodata : public ui::JobDialog {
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

protected:
    // Keeps the folder (earlier edition) or the file name.
    void leaving(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void mark(QLineEdit* Edit, const QString& Reason);
    void updateButtons();
    void loadGrid();
    void logDone();
    void jobEnded(const ui::JobResult& Result);
    void earlierImportEnded(const ui::JobResult& Result);
    void giImportEnded(const ui::JobResult& Result);
    void postEnded(const ui::JobResult& Result);

    bool earlier_;
    std::shared_ptr<EarlierImportOutcome> import_;  // the running import's outcome, written by it
    std::shared_ptr<GiImportOutcome> gi_;            // the same for the general-insurance import
    std::shared_ptr<GiPostOutcome> post_;            // and for its posting
    bool canPost_ = false;
    QString fallbackBatch_;
};
