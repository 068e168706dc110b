#pragma once
// Clearing of invoice data: the debtors' invoices dated within a range, then
// every invoice line whose header is gone (also lines orphaned earlier). The
// ledger rows and stock movements the invoices posted stay. Both deletions
// are one transaction. While a numbered creditors' consignment sale holds an
// invoice of the range, or an invoice of the range sold creditors'
// consignment goods not yet accounted (Extract would take it up, or an
// unnumbered extraction names it), nothing is cleared.

#include <QDate>
#include <QString>

struct ClearSalesOutcome {
    bool ok = false;
    // Nothing cleared: a numbered creditors' consignment sale holds an
    // invoice of the range, or one's consigned goods are not yet accounted
    // (error names them).
    bool refused = false;
    int count = 0;  // invoices deleted
    QString error;
    QString notDurable;  // ok: the note of a commit not yet safe on the disk
};

ClearSalesOutcome ClearInvoiceData(const QDate& From, const QDate& To);

// n + " invoice record" + ("s" unless n is 1) + " cleared successfully".
QString ClearedInvoicesMessage(int Count);
