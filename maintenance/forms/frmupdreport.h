#pragma once
// TfrmUpdreport: copies report templates from a source folder into a target
// folder where the target is missing or older; the unticked templates are
// remembered as the company's skip list.

#include "maintenance/reportfiles.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ui {
class StatusBar;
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

    void done(int Result) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QVector<ReportFileEntry> entries() const;
    void showEntries(const QVector<ReportFileEntry>& Entries);
    void browse(QLineEdit* Edit);
    QString skipList_;
};
