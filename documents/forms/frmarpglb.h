#pragma once
// TfrmArpglb: the invoice applications of the current line of a GL
// transaction ("Manage Invoice Applications"). The GL transaction form owns
// the list (the debtors' or creditors' application query, by FormModeText)
// and sets ApplyAmount and the read-only slot before opening it; here rows
// are added, changed and deleted, and the window closes only while the
// applications add up to the amount to apply (or when read-only).

#include "platform/ui/widgets/linelisteditor.h"

#include <QDialog>

class QProgressBar;
class QPushButton;
namespace db {
class Query;
}
namespace ui {
class StatusBar;
}

class TfrmArpglb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmArpglb(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmArpglb() override;

    ui::LineListEditor* lines() const { return lines_; }
    ui::Grid* grid() const { return lines_->grid(); }
    db::Query& list() const;
    bool debtors() const { return debtors_; }
    bool readOnly() const { return readOnly_; }

    QPushButton *cmdDeleteAll, *cmdInvoice, *cmdClose;
    ui::StatusBar* StatusBar1;
    QProgressBar* Gauge;
    int staTotals = 0;

    // Totals the list into the panel and ApplyRemaining; true when balanced.
    bool ShowApplicationTotals();
    QString totalsText() const;
    bool balanced() const { return balanced_; }

    void deleteAll();
    void invoices();
    void done(int r) override;

private:
    using Operation = ui::LineListEditor::Operation;
    void detail(int Code);
    void deleteRow();
    bool OpenPartyLists(bool Active);

    ui::LineListEditor* lines_;
    bool debtors_;
    bool readOnly_;
    bool balanced_ = false;
    bool openedParties_ = false;
};
