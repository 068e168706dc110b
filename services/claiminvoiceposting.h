#pragma once
// The ledger rows of a numbered warranty claim invoice (`wcbill`, `wcbill2`,
// transaction type "WCINV"): written when Assign numbers it, taken away and
// written again when the invoice is changed, taken away when it is deleted.

#include "services/stockposting.h"

#include <QVector>

// Posts the invoice's rows, its posting plan (services/postingplan.h), which
// the ledger rebuild posts again; the header records the posting user.
void PostClaimInvoice(int Record);

// Deletes the invoice's stock movements (giving the quantities back), GL
// rows and debtors' ledger rows, and with them its lines (`wcbill2`).
void RemoveClaimInvoicePostings(int Record);

// The stock movements the stored invoice posts, before any closing drops
// one: what a change, cancellation or deletion of it would take back. None
// for an unnumbered or cancelled invoice.
QVector<StockMovement> ClaimInvoiceStockMoves(int Record);
