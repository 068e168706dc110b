#pragma once
// TfrmImpcsn: invoices marked as consignment deliveries ("C") or sales ("S")
// become the debtors' consignment data.

#include "maintenance/importcsn.h"

#include <QDialog>

class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace ui {
class StatusBar;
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
    void done(int Result) override;

private:
    QVector<CsnMark> rows_;
};
