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
// gives, after the kind's own words.
QString ClaimDocChangeRefusal(ClaimDocKind Kind, const ClaimDocState& Doc);
QString ClaimDocDeleteRefusal(ClaimDocKind Kind, const ClaimDocState& Doc);
QString ClaimDocCancelRefusal(ClaimDocKind Kind, const ClaimDocState& Doc);
QString ClaimDocLockRefusal(ClaimDocKind Kind, const ClaimDocState& Doc);

// The confirmations.
QString ClaimDocDeleteQuestion(ClaimDocKind Kind);
QString ClaimDocCancelQuestion(ClaimDocKind Kind, const ClaimDocState& Doc);
QString ClaimDocLockQuestion(ClaimDocKind Kind, const ClaimDocState& Doc);

// Inverts `locked` of the document.
void ToggleClaimDocLock(ClaimDocKind Kind, int Record);
