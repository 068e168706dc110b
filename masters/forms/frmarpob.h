#pragma once
// TfrmArpob: the debtors' (Tag 1009010) or creditors' (Tag 2001110) opening
// invoices of the opening-balances window's in-memory list, against the
// control account's opening amount. Nothing is written to a table here: the
// general-ledger opening balances' Save writes the list.

#include "masters/glopening.h"
#include "platform/ui/widgets/browseform.h"

namespace db {
class Query;
}
namespace ui {
class StatusBar;
}
class QProgressBar;

class TfrmArpob : public ui::BrowseForm {
    Q_OBJECT
public:
    explicit TfrmArpob(int Tag, QWidget* parent = nullptr);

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
    void detail(int Code);
    void deleteRow();
    void gridMenu(const QPoint& At);

    bool debtors_;
    double difference_ = 0.0;
    PanelColour colour_ = PanelColour::Lime;
};
