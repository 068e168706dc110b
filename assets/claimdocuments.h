#pragma once
// The refusals the manager of claim invoices and expense payments shows
// before it changes, deletes, cancels or locks a document.

#include <QDate>
#include <QString>

enum class ClaimDocKind { Invoice, Payment };

// The fields of a document header the refusals look at.
struct ClaimDocState {
    int record = 0;
    QString number;  // `invno` / `tranno`
    QDate date;      // `date` / `trandate`
    bool locked = false;
    bool cancelled = false;
    bool printed = false;
};

// Reads the header of a claim invoice (`wcbill`) or expense payment (`expay`).
ClaimDocState ReadClaimDoc(ClaimDocKind Kind, int Record);

// Each gives the warning that refuses the operation, or "". Deleting or
// cancelling a numbered (posted) document dated in a closed year or a
// GST-locked period is refused with the reason CheckGeneratedDocumentDate
// gives, after the kind's own words; changing it, removing its cancelled
// status or changing its lock is refused in a closed period
// (ClaimDocClosedPeriodRefusal).
QString ClaimDocChangeRefusal(ClaimDocKind Kind, const ClaimDocState& Doc);
QString ClaimDocDeleteRefusal(ClaimDocKind Kind, const ClaimDocState& Doc);
QString ClaimDocCancelRefusal(ClaimDocKind Kind, const ClaimDocState& Doc);
QString ClaimDocLockRefusal(ClaimDocKind Kind, const ClaimDocState& Doc);

// The refusal of an operation on a numbered (posted) document dated in a
// closed period, whatever the preferences' fiscal year and entry dates say
// (a change, deletion or cancellation of a claim invoice whose lines move
// stock is shut also up to the latest stock consolidation, as
// CheckSourceClosedPeriod shuts it; a lock, or a payment, keeps to the GL's
// rule): the kind's words + ": " + the reason given ("Changes not
// allowed for payments: ", "Deletions not allowed for payment data: ",
// "Cancellations not allowed for payment data: " either way, "Lock status
// changes not allowed for payment data: " either way). "" when the
// document has no number or its date is open. The routines behind the
// manager's buttons repeat it inside their transaction.
enum class ClaimDocOperation { Change, Delete, Cancel, Lock };
QString ClaimDocClosedPeriodRefusal(ClaimDocKind Kind, ClaimDocOperation Operation, const ClaimDocState& Doc);

// The confirmations.
QString ClaimDocDeleteQuestion(ClaimDocKind Kind);
QString ClaimDocCancelQuestion(ClaimDocKind Kind, const ClaimDocState& Doc);
QString ClaimDocLockQuestion(ClaimDocKind Kind, const ClaimDocState& Doc);

// Inverts `locked` of the document. Returns the closed-period refusal
// (nothing written), else "".
QString ToggleClaimDocLock(ClaimDocKind Kind, int Record);
