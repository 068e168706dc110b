#pragma once
// TfrmRemind ("Reminders"): one reminder. Tag 2009205 adds (one after
// another), 2009210 changes and 2009215 displays the reminder of Settings
// slot::SavedRecNo; display mode steps through the user's reminders.

#include "app/remindersedit.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/recordnavigator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DateEdit;
class MoneyEdit;
class SpinEdit;
}  // namespace ui

class TfrmRemind : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmRemind(int Tag, QWidget* Parent = nullptr);

    QComboBox* cboGroup = nullptr;
    QLineEdit* edtDesc = nullptr;
    ui::DateEdit* datExpdate = nullptr;
    ui::SpinEdit* spnGrace = nullptr;
    ui::SpinEdit* spnDays2exp = nullptr;
    ui::MoneyEdit* edtAmt = nullptr;
    QCheckBox* chkRetain = nullptr;
    QCheckBox* chk2edit = nullptr;
    QPlainTextEdit* memLongdesc = nullptr;
    QLabel* lblTabNote = nullptr;
    QListWidget* chkIncludedusers = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdNone = nullptr;
    QLabel* dbtCreatedby = nullptr;
    ui::RecordNavigator* dbNav = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    int record() const { return data_.record; }
    // Ticks every other user (All) or none.
    void setAllUsers(bool Tick);
    // Display mode: moves to the reminder Step rows away in the user's list.
    void showLine(int Line);

private:
    void loadCategories();
    void showReminder(const ReminderData& Data);
    QString checkCategory();
    bool saveReminder();

    int tag_;
    ReminderData data_;
    // The reminder's row as read when the window opened it for a change.
    QVariantMap asRead_;
    QList<int> userRecords_;
    QList<int> navRecords_;
};
