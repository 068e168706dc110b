#pragma once
// TfrmImpcsn: invoices marked as consignment deliveries ("C") or sales ("S")
// become the debtors' consignment data.

#include "maintenance/importcsn.h"
#include "platform/ui/widgets/jobdialog.h"

#include <memory>

class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace ui {
class StatusBar;
}

class TfrmImpcsn : public ui::JobDialog {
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

protected:
    // Saves the consignment marks as they stand.
    void leaving(int Result) override;

private:
    void jobFinished(const ui::JobResult& Result);

    QVector<CsnMark> rows_;
    std::shared_ptr<CsnImportOutcome> outcome_;
    QString before_;  // the status text before the import
};
