#pragma once
// TfrmStkob: the stock opening balances, edited in memory in the working
// list and written whole by Save (the old opening movements taken back, the
// list posted again) in one transaction.

#include "platform/ui/widgets/dialog.h"
#include "services/childrows.h"
#include "platform/ui/widgets/linelisteditor.h"

class QProgressBar;
class QPushButton;

namespace ui {
class StatusBar;
}

class TfrmStkob : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmStkob(QWidget* parent = nullptr);

    // The list of lines with its operations.
    ui::LineListEditor* lines() const { return lines_; }
    ui::Grid* grid() const { return lines_->grid(); }
    ~TfrmStkob() override;

    QPushButton* cmdSave;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    // Save (the Save button): true when the list was written.
    bool saveClick();
    void reject() override;

private:
    using Operation = ui::LineListEditor::Operation;
    ui::LineListEditor* lines_;
    QPushButton* cmdCancel_;
    void detail(int Code);
    void deleteRow();
    cdata::ChildRows asRead_;  // the list as read when the window opened
};
