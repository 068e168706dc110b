#pragma once
// TfrmArpob: the debtors' (Tag 1009010) or creditors' (Tag 2001110) opening
// invoices of the opening-balances window's in-memory list, against the
// control account's opening amount. Nothing is written to a table here: the
// general-ledger opening balances' Save writes the list.

#include "masters/glopening.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/linelisteditor.h"

namespace db {
class Query;
}
namespace ui {
class StatusBar;
}
class QProgressBar;
class QPushButton;

class TfrmArpob : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmArpob(int Tag, QWidget* parent = nullptr);

    // The list of lines with its operations.
    ui::LineListEditor* lines() const { return lines_; }
    ui::Grid* grid() const { return lines_->grid(); }

    bool debtors() const { return debtors_; }
    db::Query& list() const;

    // The control amount against the list total.
    void controlCheck();
    QString controlText() const;
    PanelColour controlColour() const { return colour_; }

    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;
    int staControl = 1;

private:
    using Operation = ui::LineListEditor::Operation;
    ui::LineListEditor* lines_;
    QPushButton* cmdCancel_;
    void detail(int Code);
    void deleteRow();
    void gridMenu(const QPoint& At);

    bool debtors_;
    double difference_ = 0.0;
    PanelColour colour_ = PanelColour::Lime;
};
