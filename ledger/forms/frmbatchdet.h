#pragma once
// TfrmBatchdet: adds, adds from a copy, changes or displays one batch of the
// batch manager's list (the shared batch list qryBatch, positioned by the
// manager). Tag: add, add from the current batch, change, display.

#include "ledger/batches.h"
#include "platform/ui/widgets/detailform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ui {
class CodeEdit;
class DateEdit;
class RecordNavigator;
}  // namespace ui

class TfrmBatchdet : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmBatchdet(int Tag, QWidget* parent = nullptr);
    ~TfrmBatchdet() override;

    ui::CodeEdit* edtBatchid;
    QLineEdit* edtDescription;
    ui::DateEdit* datStartdate;
    ui::DateEdit* datEnddate;
    QCheckBox* chkLocked;
    QCheckBox* chkRecurring;
    QComboBox* cboOwner;
    QListWidget* lstAllowedusers;
    QRadioButton* radAllusers;
    QRadioButton* radOwneronly;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    ui::RecordNavigator* navigator;

    // The allowed-users text the ticks and the owner give.
    QString allowedUsersText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool cmdOKClick();
    void startNext();
    void showBatch(const BatchInfo& Batch);
    void fillAllowedUsers(const QString& AllowedUsers);
    void radAllusersClick();
    void radOwneronlyClick();
    BatchInfo newRow() const;
    QString checkDate(bool start);

    int tag_;
    bool adding_ = false;
    bool openedPrefer_ = false;
    BatchInfo row_;
    // The batch's row as read when the window opened it for a change.
    QVariantMap asRead_;
    BatchInfo source_;
    QString module_;
};
