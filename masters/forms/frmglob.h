#pragma once
// TfrmGlob: the general-ledger opening balances with, behind DLOB and CLOB,
// the debtors' and creditors' opening invoices. The three lists are edited
// in memory and written by one Save.

#include "masters/glopening.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/linelisteditor.h"

class QProgressBar;
class QPushButton;

namespace ui {
class DateEdit;
class SaveNoticeLine;
class StatusBar;
}  // namespace ui

class TfrmGlob : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmGlob(QWidget* parent = nullptr);

    // The list of lines with its operations.
    ui::LineListEditor* lines() const { return lines_; }
    ui::Grid* grid() const { return lines_->grid(); }
    ~TfrmGlob() override;

    ui::DateEdit* datObdate;
    QPushButton *cmdDlob, *cmdClob, *cmdSave;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;
    int staGl = 1, staDr = 2, staCr = 3;

    // The checks the window runs after every change of a list.
    void balanceCheck();
    void controlCheck(const QString& Which);  // "all", "dr" or "cr"
    void updateButtons();
    // Why Save is unavailable (the line under the list); empty while it is
    // available.
    QString saveNotice() const;
    bool obDateValid() const { return obDateError_.isEmpty(); }
    QString panelText(int Panel) const;
    PanelColour panelColour(int Panel) const { return colours_.value(Panel); }

    // Save (the Save button).
    void saveClick();

    void reject() override;

private:
    using Operation = ui::LineListEditor::Operation;
    ui::LineListEditor* lines_;
    QPushButton* cmdCancel_;
    ui::SaveNoticeLine* notice_ = nullptr;
    void detail(int Code);
    void deleteRow();
    void partyList(int Code);
    void checkObDate();
    void setPanel(int Panel, const PanelStatus& Status);

    // Why the operation of the module code may not run on the current row:
    // it lies in a period the recorded closings shut. Empty when it may.
    QString closedPeriodRefusal(int Code) const;

    OpeningBalancesAsRead asRead_;  // the lists as read when the window opened
    OpeningDateRule dateRule_;
    QString obDateError_;
    QHash<int, PanelColour> colours_;
};
