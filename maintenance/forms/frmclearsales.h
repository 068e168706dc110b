#pragma once
// TfrmClearsales: deletes the debtors' invoices of a range of dates and the
// lines left without a header.

#include "platform/ui/widgets/dialog.h"

class ConfirmEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class DateEdit;
class StatusBar;
}  // namespace ui

class TfrmClearsales : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmClearsales(int Tag = 0, QWidget* parent = nullptr);

    ui::DateEdit *edtDate1, *edtDate2;
    ConfirmEdit* edtYes;
    QPushButton *cmdBackup, *cmdStart, *cmdClose;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    // The checks after a change of one of the dates.
    void checkDates(ui::DateEdit* Changed);
    void cmdBackupClick();
    void cmdStartClick();
    int invalidFields() const;

private:
    void updateStart();
    void mark(ui::DateEdit* Field, const QString& Reason);
};
