/*
 * Decides whether a claim invoice (wcbill) or expense payment (expay) may be changed, deleted,
 * cancelled or have its lock toggled, and words the refusals and confirmations. ReadClaimDoc
 * supplies the header fields the refusal functions test. Each refusal runs its own simple checks
 * in a fixed order (locked, cancelled, entry window, printed), then ends with the closed-period
 * test, so the first rule that fails names the refusal. The entry window and the print rule come
 * from the prefer row, which is read again on each call. ToggleClaimDocLock repeats the
 * closed-period test inside its transaction before it writes.
 */
#include "assets/claimdocuments.h"

#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/claiminvoiceposting.h"
#include "services/companydata.h"
#include "services/postingplan.h"

namespace {
QString word(ClaimDocKind Kind) { return Kind == ClaimDocKind::Invoice ? S("invoice") : S("payment"); }
QString plural(ClaimDocKind Kind) { return word(Kind) + S("s"); }
// The header table for each kind. ReadClaimDoc and ToggleClaimDocLock splice it into their SQL,
// and it can only be one of these two fixed names.
QString table(ClaimDocKind Kind) { return Kind == ClaimDocKind::Invoice ? S("wcbill") : S("expay"); }

struct Prefer {
    QDate from, to;
    bool chgafterprint = false;
};
// Reads row 0 of prefer: the entry window (entrydate1 to entrydate2) and whether printed documents
// may still change. Because it is read on every refusal, a changed preference applies at once.
Prefer prefer()
{
    const db::Result q = cdata::select(S("select entrydate1, entrydate2, chgafterprint from prefer"));
    return {q.value(0, S("entrydate1")).toDate(), q.value(0, S("entrydate2")).toDate(),
            q.value(0, S("chgafterprint")).toBool()};
}
bool outside(const ClaimDocState& Doc, const Prefer& p)
{
    // An invalid (blank) date counts as outside, so an undated document fails the window test.
    // Both bounds are inclusive: a date equal to from or to passes.
    return !Doc.date.isValid() || Doc.date < p.from || Doc.date > p.to;
}
// Why the posted document's date is shut to Operation: the closed period
// and, for a change, deletion or cancellation of a claim invoice whose lines
// move stock, the stock consolidation's too, whose movements took the
// invoice's own in. A lock writes no posted row, and a payment moves no
// stock: the GL's own rule.
QString closedPeriodOf(ClaimDocKind Kind, ClaimDocOperation Operation, const ClaimDocState& Doc)
{
    // With no valid date there is no closed-period reason to give.
    if (!Doc.date.isValid()) return QString();
    const ClosedYear closed = ReadClosedYear();
    // Only a claim invoice that is changed, deleted or cancelled on a date the stock consolidation
    // covers is checked against its own stock moves. Payments, locks and unconsolidated dates take
    // the GL's plain closed-period test.
    if (Kind != ClaimDocKind::Invoice || Operation == ClaimDocOperation::Lock || !closed.stockConsolidatedOn(Doc.date))
        return CheckClosedPeriod(Doc.date, closed);
    return CheckSourceClosedPeriod(Doc.date, ClaimInvoiceStockMoves(Doc.record), closed);
}
// A numbered document is posted: deleting or cancelling it takes its rows
// out of the ledgers on its date, which a closed year, a consolidated stock
// ledger or a GST-locked period refuses as it refuses a posting. Empty when
// it may.
QString shutPeriod(ClaimDocKind Kind, ClaimDocOperation Operation, const ClaimDocState& Doc)
{
    // An unnumbered document was never posted, so no period can shut its deletion or cancellation.
    if (Doc.number.trimmed().isEmpty()) return QString();
    const QString why = CheckGeneratedDocumentDate(Doc.date);
    // The generated-document check (closed year, GST lock) runs first. The stock-aware
    // closed-period test is asked only when that check passes.
    return why.isEmpty() ? closedPeriodOf(Kind, Operation, Doc) : why;
}
}  // namespace

QString ClaimDocClosedPeriodRefusal(ClaimDocKind Kind, ClaimDocOperation Operation, const ClaimDocState& Doc)
{
    // Unnumbered documents were never posted, so no closed period applies to them.
    if (Doc.number.trimmed().isEmpty()) return QString();
    const QString why = closedPeriodOf(Kind, Operation, Doc);
    if (why.isEmpty()) return QString();
    switch (Operation) {
    // A change names the kind in the plural, e.g. "Changes not allowed for invoices: " + reason.
    // The other operations say "invoice data".
    case ClaimDocOperation::Change: return S("Changes not allowed for ") + plural(Kind) + S(": ") + why;
    case ClaimDocOperation::Delete: return S("Deletions not allowed for ") + word(Kind) + S(" data: ") + why;
    case ClaimDocOperation::Cancel: return S("Cancellations not allowed for ") + word(Kind) + S(" data: ") + why;
    case ClaimDocOperation::Lock: return S("Lock status changes not allowed for ") + word(Kind) + S(" data: ") + why;
    }
    return QString();
}

ClaimDocState ReadClaimDoc(ClaimDocKind Kind, int Record)
{
    const bool invoice = Kind == ClaimDocKind::Invoice;
    const db::Result q = cdata::select(
        S("select * from ") + table(Kind) + S(" where record=:nRecord"), {{S("nRecord"), Record}});
    ClaimDocState d;
    // With no row the default state comes back: record 0, a blank number and every flag false.
    if (q.rows.isEmpty()) return d;
    d.record = Record;
    // The two tables name their number and date columns differently: invno/date in wcbill,
    // tranno/trandate in expay.
    d.number = q.value(0, invoice ? S("invno") : S("tranno")).toString();
    d.date = q.value(0, invoice ? S("date") : S("trandate")).toDate();
    d.locked = q.value(0, S("locked")).toBool();
    d.cancelled = q.value(0, S("cancelled")).toBool();
    d.printed = q.value(0, S("printed")).toBool();
    return d;
}

QString ClaimDocChangeRefusal(ClaimDocKind Kind, const ClaimDocState& Doc)
{
    // The first failing test gives the message: locked, cancelled, outside the entry window,
    // printed while chgafterprint is off, then the closed period.
    if (Doc.locked) return S("Changes not allowed for LOCKED ") + plural(Kind);
    if (Doc.cancelled) return S("Changes not allowed for CANCELLED ") + plural(Kind);
    const Prefer p = prefer();
    if (outside(Doc, p))
        return S("Changes not allowed for ") + plural(Kind) + S(" outside the allowed date range of ") +
               DateToStr(p.from) + S(" to ") + DateToStr(p.to);
    if (Doc.printed && !p.chgafterprint) return S("Changes not allowed for ") + plural(Kind) + S(" after it has been printed");
    return ClaimDocClosedPeriodRefusal(Kind, ClaimDocOperation::Change, Doc);
}

QString ClaimDocDeleteRefusal(ClaimDocKind Kind, const ClaimDocState& Doc)
{
    // Unlike a change, a cancelled document may still be deleted. The period test here is
    // shutPeriod, so a GST-locked date refuses a deletion as well as a closed period does.
    if (Doc.locked) return S("Deletions not allowed for locked ") + word(Kind) + S(" data");
    const Prefer p = prefer();
    if (outside(Doc, p)) return S("Deletions not allowed for ") + word(Kind) + S(" data outside the allowed date range");
    if (Doc.printed && !p.chgafterprint)
        return S("Deletions not allowed for ") + word(Kind) + S(" data after it has been printed");
    if (const QString why = shutPeriod(Kind, ClaimDocOperation::Delete, Doc); !why.isEmpty())
        return S("Deletions not allowed for ") + word(Kind) + S(" data: ") + why;
    return QString();
}

QString ClaimDocCancelRefusal(ClaimDocKind Kind, const ClaimDocState& Doc)
{
    if (Doc.locked) return S("Cancellations not allowed for locked ") + word(Kind) + S(" data");
    // A document with no number cannot be cancelled at all, although shutPeriod by itself would
    // let it through.
    if (Doc.number.trimmed().isEmpty()) return S("Cancellations not allowed for unassigned ") + word(Kind) + S(" data");
    // Removing the cancelled status posts nothing, which a GST-locked period
    // allows; cancelling zeroes the rows. A closed period takes neither.
    if (const QString why = shutPeriod(Kind, ClaimDocOperation::Cancel, Doc); !why.isEmpty() && !Doc.cancelled)
        return S("Cancellations not allowed for ") + word(Kind) + S(" data: ") + why;
    // Removing the cancelled status still has to pass the closed-period test, e.g. a cancelled
    // invoice dated in a closed year gets "Cancellations not allowed for invoice data: " + reason.
    return ClaimDocClosedPeriodRefusal(Kind, ClaimDocOperation::Cancel, Doc);
}

QString ClaimDocLockRefusal(ClaimDocKind Kind, const ClaimDocState& Doc)
{
    // A lock ignores the entry window and the printed state. Only a missing number or a closed
    // period refuses it.
    if (Doc.number.trimmed().isEmpty()) return S("Unassigned ") + word(Kind) + S(" data cannot be locked");
    return ClaimDocClosedPeriodRefusal(Kind, ClaimDocOperation::Lock, Doc);
}

QString ClaimDocDeleteQuestion(ClaimDocKind Kind)
{
    return S("Are you sure you want to DELETE this ") + word(Kind) + S("?");
}

QString ClaimDocCancelQuestion(ClaimDocKind Kind, const ClaimDocState& Doc)
{
    // The same Cancel action works both ways: on a cancelled document it asks to remove that
    // status.
    if (Doc.cancelled)
        return S("This ") + word(Kind) + S(" data is currently CANCELLED. Are you sure you want to REMOVE the cancelled status?");
    return S("Are you sure you want to CANCEL this ") + word(Kind) + S("?");
}

QString ClaimDocLockQuestion(ClaimDocKind Kind, const ClaimDocState& Doc)
{
    return S("This ") + word(Kind) + S(" data is currently ") + (Doc.locked ? S("LOCKED") : S("UNLOCKED")) +
           S(". Are you sure you want to change the status to ") + (Doc.locked ? S("UNLOCKED") : S("LOCKED")) + S("?");
}

QString ToggleClaimDocLock(ClaimDocKind Kind, int Record)
{
    db::Transaction tx(cdata::database());
    cdata::requireRow(table(Kind), Record);
    // The refusal is computed again inside the transaction from the row as stored now, so a period
    // closed after the manager showed the document is still honoured. Returning here skips
    // CommitSave.
    if (const QString why = ClaimDocClosedPeriodRefusal(Kind, ClaimDocOperation::Lock, ReadClaimDoc(Kind, Record));
        !why.isEmpty())
        return why;
    // The database flips the stored value itself, so the update inverts whatever locked holds at
    // that moment, not the state read above.
    cdata::execute(S("update ") + table(Kind) + S(" set locked=not locked where record=:nRecord"), {{S("nRecord"), Record}});
    CommitSave(tx);
    return QString();
}
