/*
 * Declares the depreciation run dialog. The accessors expose its date, reset, batch, confirm and
 * status widgets, and cmdBackupClick, cmdStartClick and the two date-exit handlers are its public
 * actions. Date checks reach markField, which keeps invalid_ and the Start button's state in step
 * through updateStart.
 */
#pragma once
// TfrmCompdepn: the depreciation run over a range of months, after a typed
// "YES", with a backup offered first.

#include "platform/ui/widgets/dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class DateEdit;
}

class TfrmCompdepn : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmCompdepn(QWidget* parent = nullptr);
    ~TfrmCompdepn() override;

    ui::DateEdit* datStart() const { return datStart_; }
    ui::DateEdit* datEnd() const { return datEnd_; }
    QCheckBox* chkReset() const { return chkReset_; }
    QComboBox* cboBatch() const { return cboBatch_; }
    QLineEdit* edtConfirm() const { return edtConfirm_; }
    QPushButton* cmdBackup() const { return cmdBackup_; }
    QPushButton* cmdStart() const { return cmdStart_; }
    QLabel* status() const { return status_; }

    void cmdBackupClick();
    void cmdStartClick();
    // The checks of leaving a date field.
    void datStartExit();
    void datEndExit();

private:
    // startLeft is true when the start field was the one left; it picks the message wording and
    // the field that is flagged.
    void checkDates(bool startLeft);
    void markField(QWidget* field, const QString& message);
    void updateStart();

    ui::DateEdit* datStart_;
    ui::DateEdit* datEnd_;
    QCheckBox* chkReset_;
    QLabel* lblBatch_;
    QComboBox* cboBatch_;
    QLabel* staBatch_;
    QLineEdit* edtConfirm_;
    QPushButton* cmdBackup_;
    QPushButton* cmdStart_;
    QPushButton* cmdCancel_;
    QLabel* status_;
    QProgressBar* gauge_;
    // The widgets currently flagged by markField. Start stays disabled while this set is not
    // empty.
    QSet<QWidget*> invalid_;
};
