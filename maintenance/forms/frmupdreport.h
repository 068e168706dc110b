#pragma once
// TfrmUpdreport: copies report templates from a source folder into a target
// folder where the target is missing or older; the unticked templates are
// remembered as the company's skip list. The copies run on the window's job
// runner; the window stays open until they have ended.

#include "maintenance/reportfiles.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ui {
class JobRunner;
class StatusBar;
struct JobResult;
}

class TfrmUpdreport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpdreport(QWidget* parent = nullptr);

    QListWidget* lstFiles;
    QLineEdit *edtSource, *edtTarget;
    QToolButton *cmdSource, *cmdTarget;
    QPushButton *cmdRetrieve, *cmdAll, *cmdNone, *cmdUpdate, *cmdCancel;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    void cmdRetrieveClick();
    void selectAll(bool Ticked);
    void cmdUpdateClick();
    // Both folder checks, marking the boxes; "&Update" follows them.
    void checkFolders();

    // Esc, Cancel and the close box do nothing while the copies run.
    void done(int Result) override;

    bool jobRunning() const;
    // Blocks until the running update has ended and the window has shown
    // its outcome (tests).
    void waitForJob();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    struct UpdateRun;
    void updateEnded(const ui::JobResult& Result);
    ui::JobRunner* runner_;
    std::shared_ptr<UpdateRun> update_;  // the running update's entries, written by it
    QVector<ReportFileEntry> entries() const;
    void showEntries(const QVector<ReportFileEntry>& Entries);
    void browse(QLineEdit* Edit);
    QString skipList_;
};
