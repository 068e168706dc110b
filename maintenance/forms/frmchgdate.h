#pragma once
// TfrmChgdate: the program date, changed from the menu (Tag 0, "&Change") or
// chosen at start (Tag 1, "&Select").

#include "platform/ui/widgets/dialog.h"

class QPushButton;
class QToolButton;

namespace ui {
class DateEdit;
}

class TfrmChgdate : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmChgdate(int Tag, QWidget* parent = nullptr);

    ui::DateEdit *edtCurrent, *edtNew;
    QToolButton* cmdCalendar;
    QPushButton *cmdChange, *cmdCancel;

    // The check of the new date, on every change and on leaving it.
    void checkNewDate();
    void cmdChangeClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int invalid_ = 0;
};
