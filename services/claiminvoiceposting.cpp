/*
 * Posts, removes and previews the ledger rows of a warranty claim invoice, all under transaction
 * type "WCINV". Posting writes the whole plan that PlanClaimInvoice builds from the stored posting
 * context. The preview builds that plan with the closed year set and keeps only its stock
 * movements.
 */
#include "services/claiminvoiceposting.h"

#include "core/globals.h"
#include "core/literal.h"
#include "services/arap_posting.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/postingplan.h"
#include "services/stockposting.h"

void PostClaimInvoice(int Record)
{
    // The rows carry the user who posted them, on this save and on every
    // rebuild after it.
    cdata::execute(S("update wcbill set userrecno=:nUser where record=:nRecord"),
                   {{S("nUser"), CurrentUserRecNo}, {S("nRecord"), Record}});
    DocumentPostingContext context = ReadDocumentPostingContext();
    // The plan's rows carry the same user that the header was just stamped with.
    context.userrecno = CurrentUserRecNo;
    WritePostingPlan(PlanClaimInvoice(Record, context));
}

void RemoveClaimInvoicePostings(int Record)
{
    ReverseStockMovements(S("WCINV"), Record, true);
    ReverseGLEntries(S("WCINV"), Record, true);
    ReverseArApLedgerEntries({S("WCINV"), Record, Record, true});
}

QVector<StockMovement> ClaimInvoiceStockMoves(int Record)
{
    DocumentPostingContext context = ReadDocumentPostingContext();
    context.closed = ClosedYear();
    return PlanClaimInvoice(Record, context).stock;
}
