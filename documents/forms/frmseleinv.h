#pragma once
// TfrmSeleinv: the open invoices of one party ("Select Unpaid Invoices For
// ..."), Tag = the party's record. Invoices are ticked with an amount to
// pay, all at once, or by Auto Apply over the line's remainder; Save
// appends an application per ticked invoice to the list of TfrmArpglb,
// which hands its list and scope over.
// The selection lives in two in-memory scratch tables dropped at close.

#include "documents/invoiceapplications.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
namespace ui {
class Grid;
class StatusBar;
}  // namespace ui

class TfrmSeleinv : public ui::Dialog {
    Q_OBJECT
public:
    // Opened by name: an empty list of the debtors' side, nothing to apply.
    explicit TfrmSeleinv(int Tag, QWidget* parent = nullptr);
    TfrmSeleinv(int Tag, db::DataSet& List, const ApplicationScope& Scope, QWidget* parent = nullptr);
    ~TfrmSeleinv() override;

    QVector<OpenInvoice>& rows() { return rows_; }
    int party() const { return party_; }
    bool debtors() const { return debtors_; }
    double remaining() const { return scope_.ApplyRemaining; }
    double selectedTotal() const { return selected_; }

    ui::Grid* grdInvoice;
    QLabel *lblUnapplied, *lblSelected;
    QPushButton *cmdSelectAll, *cmdAdd, *cmdAuto, *cmdOK, *cmdCancel;
    ui::StatusBar* StatusBar1;
    QProgressBar* Gauge;

    void tick(int Row, bool Tick);
    void typeAmount(int Row, const QString& Text);
    void SelectAllInvoices(bool Select);
    void addInvoices();
    void autoApply();
    bool save();
    void reject() override;
    // After rows were added from outside (the typed-invoice dialog).
    void SumSelected();

private:
    void refill();
    void showTotals();
    QStandardItemModel* model_;
    QVector<OpenInvoice> rows_;
    SelectionTables tables_;
    db::Query own_;
    db::DataSet& list_;
    ApplicationScope scope_;
    int party_;
    QString partyName_;
    bool debtors_;
    double selected_ = 0.0;
    bool changed_ = false;
    bool selectAll_ = true;
    bool saving_ = false;
};
