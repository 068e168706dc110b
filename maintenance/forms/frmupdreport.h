#pragma once
// TfrmUpdreport: copies report templates from a source folder into a target
// folder where the target is missing or older; the unticked templates are
// remembered as the company's skip list. The copies run on the window's job
// runner; the window stays open until they have ended.

#include "maintenance/reportfiles.h"
#include "platform/ui/widgets/jobdialog.h"

#include <memory>

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ui {
class StatusBar;
}

class TfrmUpdreport : public ui::JobDialog {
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

protected:
    // Keeps both folders and the skip list.
    void leaving(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct UpdateRun;
    void updateEnded(const ui::JobResult& Result);
    std::shared_ptr<UpdateRun> update_;  // the running update's entries, written by it
    QVector<ReportFileEntry> entries() const;
    void showEntries(const QVector<ReportFileEntry>& Entries);
    void browse(QLineEdit* Edit);
    QString skipList_;
};
