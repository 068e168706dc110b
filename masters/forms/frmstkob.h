#pragma once
// TfrmStkob: the stock opening balances, edited in memory in the working
// list and written whole by Save (the old opening movements taken back, the
// list posted again) in one transaction.

#include "platform/ui/widgets/browseform.h"

class QProgressBar;
class QPushButton;

namespace ui {
class StatusBar;
}

class TfrmStkob : public ui::BrowseForm {
    Q_OBJECT
public:
    explicit TfrmStkob(QWidget* parent = nullptr);
    ~TfrmStkob() override;

    QPushButton* cmdSave;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    // Save (the Save button): true when the list was written.
    bool saveClick();
    void reject() override;

private:
    void detail(int Code);
    void deleteRow();
};
