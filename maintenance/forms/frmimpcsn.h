#pragma once
// TfrmImpcsn: invoices marked as consignment deliveries ("C") or sales ("S")
// become the debtors' consignment data.

#include "maintenance/importcsn.h"

#include <QDialog>

#include <memory>

class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace ui {
class JobRunner;
class StatusBar;
struct JobResult;
}

class TfrmImpcsn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImpcsn(int Tag = 0, QWidget* parent = nullptr);

    QTableWidget* grdGrid;
    QSpinBox* spnNextcsnsno;
    QPushButton *cmdImport, *cmdCancel;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    void cmdImportClick();
    QVector<CsnMark> marks() const;
    // Refused while the import runs.
    void done(int Result) override;

    bool jobRunning() const;
    // Until the running import has ended and its messages are shown (tests).
    void waitForJob();

private:
    void jobFinished(const ui::JobResult& Result);

    QVector<CsnMark> rows_;
    ui::JobRunner* runner_ = nullptr;
    std::shared_ptr<CsnImportOutcome> outcome_;
    QString before_;  // the status text before the import
};
