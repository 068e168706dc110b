#pragma once
// TfrmArpglb: the invoice applications of the current line of a GL
// transaction ("Manage Invoice Applications"). The GL transaction form hands
// it a request (side, read-only, the line, its amount and the side's
// applications); the window keeps them in a list of its own, where rows are
// added, changed and deleted, closes only while the line's applications add
// up to the amount to apply (or when read-only), and writes the list back
// into the request as it closes.

#include "documents/invoiceapplications.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "services/invoiceapplicationrequest.h"

class QProgressBar;
class QPushButton;
namespace ui {
class StatusBar;
}

class TfrmArpglb : public ui::Dialog {
    Q_OBJECT
public:
    // Opened by name: an empty list of the debtors' side, nothing to apply.
    explicit TfrmArpglb(int Tag = 0, QWidget* parent = nullptr);
    TfrmArpglb(InvoiceApplicationRequest& Request, QWidget* parent = nullptr);

    ui::LineListEditor* lines() const { return lines_; }
    ui::Grid* grid() const { return lines_->grid(); }
    db::Query& list() { return list_; }
    bool debtors() const { return request_.debtors; }
    bool readOnly() const { return request_.readOnly; }
    // What the windows opened over the list are handed.
    ApplicationScope scope() const { return {request_.debtors, request_.line, remaining_, request_.party}; }

    QPushButton *cmdDeleteAll, *cmdInvoice, *cmdClose;
    ui::StatusBar* StatusBar1;
    QProgressBar* Gauge;
    int staTotals = 0;

    // Totals the line's applications into the panel and the amount still to
    // apply; true when balanced.
    bool ShowApplicationTotals();
    QString totalsText() const;
    bool balanced() const { return balanced_; }

    void deleteAll();
    void invoices();
    void done(int r) override;

    // Opens (Active) the shared debtor and creditor lists that are closed,
    // and closes (not Active) only those it opened. The window itself reads
    // neither: the party a new application starts with is handed to it.
    void OpenPartyLists(bool Active);

private:
    using Operation = ui::LineListEditor::Operation;
    void detail(int Code);
    void deleteRow();
    void fillList();
    void writeBack();

    InvoiceApplicationRequest own_;
    InvoiceApplicationRequest& request_;
    db::Query list_;
    ui::LineListEditor* lines_;
    double remaining_ = 0.0;
    bool balanced_ = false;
    bool openedDebtors_ = false;
    bool openedCreditors_ = false;
};
