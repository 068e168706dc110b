/*
 * Carries out the document manager's actions on a stored document: reading its row, judging
 * whether a change, cancellation, deletion, lock or transfer is refused, and performing each
 * action in one transaction. ManagerKinds is the table of the eleven managed kinds, and every
 * other routine reads from it. A caller reads a DocumentRow, asks the matching refusal routine for
 * a message (empty means allowed), then calls the action. Each action checks again inside its
 * transaction whether the row still exists, and most also check the closed-period and held-invoice
 * rules, since the row or the closings may have moved since. Batch validation and the transaction
 * search's statement and pattern complete the file.
 */
#include "documents/documentoperations.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "documents/documentchecks.h"
#include "documents/stockadjustments.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/arap_posting.h"
#include "services/batchrules.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"
#include "services/stockcosting.h"
#include "services/stockposting.h"
#include "services/validation.h"

#include <exception>

namespace {

// Module access codes. A user with access to one of them may still change, delete or cancel a
// printed document when the preference does not allow changes after printing.
constexpr int ChangeAfterPrintCode = 5000075;
constexpr int DeleteAfterPrintCode = 5000080;
constexpr int CancelAfterPrintCode = 5000085;

struct Prefs {
    QDate entry1, entry2;
    bool changeAfterPrint = false;
};

// Reads the first row of prefer on every call, so each refusal sees the current preferences. An
// empty table leaves the defaults: no entry dates, and changes after printing not allowed.
Prefs prefs()
{
    Prefs p;
    const db::Result r = cdata::select(QStringLiteral("select entrydate1, entrydate2, chgafterprint from prefer"));
    if (r.rows.isEmpty()) return p;
    p.entry1 = r.rows.first().value(0).toDate();
    p.entry2 = r.rows.first().value(1).toDate();
    p.changeAfterPrint = r.rows.first().value(2).toBool();
    return p;
}

// Quotations and purchase orders post nothing, so the fiscal-year and closed-period tests below
// let them pass.
bool isQuoteOrOrder(const ManagerKindInfo& Kind) { return Kind.kind == ManagerKind::QT || Kind.kind == ManagerKind::PO; }
// A debtors' invoice: those of the invoice manager and those made from items
// to invoice.
bool isDebtorsInvoice(const ManagerKindInfo& Kind)
{
    return Kind.kind == ManagerKind::DI || Kind.kind == ManagerKind::Items;
}

// "This invoice number is currently in use by another module and cannot be
// deleted" (Verb "deleted" / "cancelled").
QString inUseRefusal(const ManagerKindInfo& Kind, const char* Verb)
{
    return QStringLiteral("This ") + QLatin1String(Kind.kindWord) +
           QStringLiteral(" number is currently in use by another module and cannot be ") + QLatin1String(Verb);
}

// Judged again inside the write's transaction, where no extraction and
// numbering can slip in after the window's check: a debtors' invoice a
// numbered creditors' consignment sale holds is neither deleted nor
// cancelled.
QString heldInvoiceRefusal(const ManagerKindInfo& Kind, int Record, const char* Verb)
{
    // An empty result means no refusal. This covers both a kind that is not a debtors' invoice and
    // an invoice no creditors' consignment sale holds.
    if (!isDebtorsInvoice(Kind) || CreditorConsignmentSaleOfInvoice(Record).isEmpty()) return QString();
    return inUseRefusal(Kind, Verb);
}

bool gstLocked(const QDate& Date)
{
    // Locked when the lock is on and the date is on or before the lock date. E.g. with lock date
    // 31 March, 31 March is locked and 1 April is open.
    return Settings[slot::GstLockOn].toBool() && !(Date > Settings[slot::GstLockDate].toDate());
}

bool beforeFiscalYear(const ManagerKindInfo& Kind, const QDate& Date)
{
    // Refused only when previous-year updates are not allowed and the date is strictly before the
    // fiscal year start; the start day itself passes.
    return !isQuoteOrOrder(Kind) && !Settings[slot::AllowPrevYearUpdate].toBool() &&
           Date < Settings[slot::FiscalYearStart].toDate();
}

QString fiscalStartText() { return DateToStr(Settings[slot::FiscalYearStart].toDate()); }

// The first day the recorded closings leave open to Step on the document,
// when its date lies before it; empty otherwise. A closed year stays closed
// whatever the fiscal year or the entry dates of the preferences say. A
// step that writes the document's stock rows again (a change, a
// cancellation, a deletion) of a document that moves stock is shut also up
// to the latest stock consolidation, whose movements took its own in; a
// lock writes no posted row and keeps to the GL's own rule. Quotations and
// purchase orders post nothing and are not held to it.
QString closedPeriodOpensOn(const ManagerKindInfo& Kind, int Record, const QDate& Date, ClosedPeriodStep Step)
{
    // An invalid date has no period to judge, so it is never refused here. A lock is judged on the
    // date alone. Every other step is judged on the document's stored rows, found by transaction
    // type and record.
    if (isQuoteOrOrder(Kind) || !Date.isValid()) return QString();
    const ClosedYear closed = ReadClosedYear();
    if (Step == ClosedPeriodStep::Lock) return ClosedPeriodOpensOn(Date, closed);
    return StoredSourceClosedPeriodOpensOn(QString::fromLatin1(Kind.tranType), Record, Date, closed);
}

QString kindWord(const ManagerKindInfo& Kind) { return QString::fromLatin1(Kind.kindWord); }
QString table(const ManagerKindInfo& Kind) { return QString::fromLatin1(Kind.table); }

// Inside an operation's transaction: the refusal of Step when the
// document's stored date lies in a closed period. The window's
// refusal was judged before the transaction, on a row another workstation
// may have moved since, and on closings another workstation may have
// recorded since.
QString closedPeriodRefusal(const ManagerKindInfo& Kind, int Record, ClosedPeriodStep Step)
{
    if (isQuoteOrOrder(Kind)) return QString();
    const QDate stored = cdata::scalar(QStringLiteral("select date from ") + table(Kind) +
                                           QStringLiteral(" where record=:nRecord"),
                                       {{QStringLiteral("nRecord"), Record}})
                             .toDate();
    // Empty opensOn means the stored date is open, and no refusal is given.
    const QString opensOn = closedPeriodOpensOn(Kind, Record, stored, Step);
    return opensOn.isEmpty() ? QString() : ClosedPeriodRefusal(Step, opensOn);
}

bool inCharge(const ManagerKindInfo& Kind, const DocumentRow& Doc)
{
    // When the kind has no userInCharge rule, anyone may act. Otherwise only the document's user,
    // or a user with override status, may act.
    return !Kind.userInCharge || IsCurrentUserOrOverride(Doc.userrecno);
}

// Both ends are inclusive: a date equal to entry1 or to entry2 lies inside the range.
bool outsideEntryDates(const Prefs& P, const QDate& Date) { return !(P.entry1 <= Date && Date <= P.entry2); }


// Only the column names of the result are used. Callers build their SET lists from them, so a
// statement names only the columns the kind's table has.
QStringList columnsOf(const QString& Table)
{
    // The table's own name from the kinds table, never user text.
    return cdata::select(QStringLiteral("select * from ") + Table + QStringLiteral(" where record=-1")).columns;
}


// Runs Work in one transaction; false, with nothing kept, when it fails (a
// failure's cause goes to the diagnostics log under Routine). Outcome, when
// given, receives what became of it.
template <typename Work>
bool inTransaction(const QString& Routine, SaveResult* Outcome, Work work)
{
    // Outcome receives the same result whose saved() is returned, so a caller that passes it can
    // learn more than the boolean.
    const SaveResult r = RunSave(Routine, work);
    if (Outcome) *Outcome = r;
    return r.saved();
}

// Gives back what the document's postings did: party rows (Delete: gone,
// else gone too, as a cancellation removes them), stock movements and GL
// rows (removed with Delete, else kept at zero). An invoice made from
// consignment sales also gives its delivery lines back the quantities it
// sold and its sales back to the invoice generation; the goods stay where
// they went, with the consignee.
void reversePostings(const ManagerKindInfo& Kind, int Record, bool Delete, bool FromConsignment)
{
    // Stock adjustments have their own reversal and nothing more. For every other kind the party
    // rows go first, then the stock movements, then the GL rows. Consignment deliveries (DN) skip
    // the party and GL steps.
    const QString tranType = QString::fromLatin1(Kind.tranType);
    if (Kind.kind == ManagerKind::SA) {
        ReverseStockAdjustmentMovements(Record, Delete);
        return;
    }
    if (Kind.kind != ManagerKind::DN) ReverseArApLedgerEntries({tranType, Record, QVariant(), true});
    // The setting is read during the stock reversal below and is cleared again right after it, so
    // it holds only while this document's movements are reversed.
    Settings[slot::ReverseConsignmentSales] = FromConsignment;
    if (FromConsignment) {
        const QVariantMap invoice{{QStringLiteral("nRecord"), Record}};
        // The deliveries the invoice's lines and its sales draw on.
        const db::Result deliveries = cdata::select(
            QStringLiteral("select csnrecno from salesdet where salerecno=:nRecord and csnrecno>0 union "
                           "select a.csnrecno from csnsale2 a join csnsale b on (a.salerecno=b.record) "
                           "where b.invrecno=:nRecord and a.csnrecno>0"),
            invoice);
        // The sale no longer names the invoice, so the invoice generation
        // takes it up again: the generation locked it only to mark it
        // invoiced. Its delivery lines get back what it booked as sold
        // (whatever the invoice's lines came to say since), as the
        // rebuild books it.
        cdata::execute(QStringLiteral("update csnsale set invno='', invrecno=0, locked=False where invrecno=:nRecord"),
                       invoice);
        // The union drops duplicate csnrecno values, so each delivery is recounted once, after its
        // sales have been released.
        for (const db::Row& d : deliveries.rows) UpdateConsignmentQuantities(d.value(0).toInt());
    }
    ReverseStockMovements(tranType, Record, Delete);
    Settings[slot::ReverseConsignmentSales] = false;
    if (Kind.kind != ManagerKind::DN) ReverseGLEntries(tranType, Record, Delete);
}

}  // namespace

// Built once on the first call. Each row's values must follow ManagerKindInfo's member order. The
// Items row has its own manager tag but shares DI's module, tables, list and entry codes. SA takes
// its entry codes from the stockadj constants.
const QList<ManagerKindInfo>& ManagerKinds()
{
    static const QList<ManagerKindInfo> kinds = {
        {1000900, ManagerKind::DI, "DI", "Manage Debtors' Invoices", "sales", "salesdet", "ardata", "qrySales", "invoice",
         "Invoice No.", "Debtor's Name", "INV", 1000905, 1000910, 1000915, 1000907, 1000920, 1000925, 1000930, 1000933,
         1000975, 1000945, true, true, false},
        {1002145, ManagerKind::Items, "DI", "Manage Debtors' Invoices Created From Items To Invoice", "sales", "salesdet",
         "ardata", "qrySales", "invoice", "Invoice No.", "Debtor's Name", "INV", 1000905, 1000910, 1000915, 0, 0,
         1000925, 0, 2001033, 0, 0, false, false, false},
        {1003000, ManagerKind::DC, "DC", "Manage Debtors' Credit Notes", "arcn", "arcn2", "ardata", "qryArcn",
         "credit note", "Credit Note No.", "Debtor's Name", "ARCN", 1003005, 1003010, 1003015, 0, 1003020, 1003025,
         1003030, 1003033, 1003035, 1003040, true, true, false},
        {1004000, ManagerKind::DD, "DD", "Manage Debtors' Debit Notes", "ardn", "ardn2", "ardata", "qryArdn", "debit note",
         "Debit Note No.", "Debtor's Name", "ARDN", 1004005, 1004010, 1004015, 0, 1004020, 1004025, 1004030, 1004033,
         1004035, 1004040, true, true, false},
        {1002200, ManagerKind::DN, "DN", "Manage Debtors' Consignment Deliveries", "consign", "consign2", "ardata",
         "qryConsign", "consignment", "CSN No.", "Debtor's Name", "CSN", 1002205, 1002215, 1002220, 1002210, 1002225,
         1002230, 1002235, 1002240, 1002245, 1002250, true, true, false},
        {1002000, ManagerKind::QT, "QT", "Manage Quotations", "quote", "quote2", "ardata", "qryQuote", "quotation",
         "Quotation No.", "Debtor's Name", "", 1002005, 1002010, 1002015, 1002007, 1002017, 1002020, 1002025, 0,
         1002030, 1002035, true, true, true},
        {2002000, ManagerKind::PO, "PO", "Manage Purchase Orders", "porder", "porder2", "apdata", "qryPorder",
         "purchase order", "P/Order No.", "Creditor's Name", "", 2002005, 2002010, 2002015, 2002007, 2002017, 2002020,
         2002025, 0, 2002030, 2002035, true, true, true},
        {2001000, ManagerKind::CI, "CI", "Manage Creditors' Invoices", "apinv", "apinv2", "apdata", "qryApinv", "invoice",
         "Invoice No.", "Creditor's Name", "APINV", 2001005, 2001010, 2001015, 0, 2001020, 2001025, 2001030, 2001033,
         2001035, 0, false, false, false},
        {2002300, ManagerKind::CC, "CC", "Manage Creditors' Credit Notes", "apcn", "apcn2", "apdata", "qryApcn",
         "credit note", "Credit Note No.", "Creditor's Name", "APCN", 2002305, 2002310, 2002315, 0, 2002320, 2002325,
         2002330, 2002333, 2002335, 0, false, false, false},
        {2002200, ManagerKind::CD, "CD", "Manage Creditors' Debit Notes", "apdn", "apdn2", "apdata", "qryApdn",
         "debit note", "Debit Note No.", "Creditor's Name", "APDN", 2002205, 2002210, 2002215, 0, 2002220, 2002225,
         2002230, 2002233, 2002235, 2002240, false, true, false},
        {1001800, ManagerKind::SA, "SA", "Manage Stock Adjustments", "stokadj", "stokadj2", "stokdat", "qryStokadj",
         "stock adjustment", "Tran. No.", "Description", "STADJ", stockadj::AddCode, stockadj::ChangeCode,
         stockadj::DisplayCode, 0, 1001820, 1001825, 1001830, 2001033, 1001835, 0, false, false, false},
    };
    return kinds;
}

// A linear scan on the manager's own tag; nullptr for any other code. The pointer stays valid
// because the list is a function-local static.
const ManagerKindInfo* ManagerKindOfTag(int Tag)
{
    for (const ManagerKindInfo& k : ManagerKinds()) {
        if (k.tag == Tag) return &k;
    }
    return nullptr;
}

// Stock adjustments keep their number in tranno and link lines by tranrecno. Every other kind uses
// invno and salerecno.
QString DocumentNumberField(const ManagerKindInfo& Kind)
{
    return Kind.kind == ManagerKind::SA ? QStringLiteral("tranno") : QStringLiteral("invno");
}

QString DocumentLineKey(const ManagerKindInfo& Kind)
{
    return Kind.kind == ManagerKind::SA ? QStringLiteral("tranrecno") : QStringLiteral("salerecno");
}

// When the record is not found, the row is returned default-constructed. For quotations and
// purchase orders, assinvno is the number of the lowest-record invoice that names the document
// (sales.qtrecno for a quotation, apinv.porecno for a purchase order), and empty when none does.
DocumentRow ReadDocumentRow(const ManagerKindInfo& Kind, int Record)
{
    DocumentRow d;
    const db::Result r = cdata::select(QStringLiteral("select * from ") + table(Kind) + QStringLiteral(" where record=:nRecord"),
                                       {{QStringLiteral("nRecord"), Record}});
    if (r.rows.isEmpty()) return d;
    auto v = [&r](const char* name) { return r.value(0, QLatin1String(name)); };
    d.record = v("record").toInt();
    d.date = v("date").toDate();
    d.number = v(Kind.kind == ManagerKind::SA ? "tranno" : "invno").toString();
    d.locked = v("locked").toBool();
    d.cancelled = v("cancelled").toBool();
    d.printed = v("printed").toBool();
    d.userrecno = v("userrecno").toInt();
    d.arprecno = v("arprecno").toInt();
    d.batchrecno = v("batchrecno").toInt();
    d.inuse = v("inuse").toBool();
    d.fromcsn = v("fromcsn").toBool();
    if (isQuoteOrOrder(Kind)) {
        const bool qt = Kind.kind == ManagerKind::QT;
        d.assinvno = cdata::scalar(QStringLiteral("select invno from ") +
                                       (qt ? QStringLiteral("sales where qtrecno") : QStringLiteral("apinv where porecno")) +
                                       QStringLiteral("=:nRecord order by record top 1"),
                                   {{QStringLiteral("nRecord"), Record}})
                         .toString();
    }
    return d;
}

// The tests run in a fixed order and the first refusal wins, so a locked document reports the lock
// even when it is also cancelled or printed. Entry dates apply to every kind, while the
// fiscal-year and closed-period tests apply only to kinds that post. A printed document is refused
// only when neither the preference nor module access allows the change. The Items manager skips
// the user-in-charge test.
QString ChangeRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc)
{
    const QString word = kindWord(Kind);
    const Prefs p = prefs();
    if (Doc.locked) return QStringLiteral("Changes not allowed for LOCKED ") + word + QStringLiteral(" transactions");
    if (Doc.cancelled) return QStringLiteral("Changes not allowed for CANCELLED ") + word + QStringLiteral(" transactions");
    if (isQuoteOrOrder(Kind) && !Doc.assinvno.trimmed().isEmpty())
        return QStringLiteral("Changes are not allowed as this ") + word + QStringLiteral(" is linked to invoice ") +
               Doc.assinvno;
    if (outsideEntryDates(p, Doc.date))
        return QStringLiteral("Changes not allowed for ") + word +
               QStringLiteral(" transactions outside the allowed date range of ") + DateToStr(p.entry1) +
               QStringLiteral(" to ") + DateToStr(p.entry2);
    if (beforeFiscalYear(Kind, Doc.date))
        return QStringLiteral("Changes not allowed for transactions with dates earlier than ") + fiscalStartText();
    // The first open day goes into the refusal text, so the user sees from which date the document
    // could be changed.
    if (const QString opensOn = closedPeriodOpensOn(Kind, Doc.record, Doc.date, ClosedPeriodStep::Change);
        !opensOn.isEmpty())
        return ClosedPeriodRefusal(ClosedPeriodStep::Change, opensOn);
    if (Doc.printed && !p.changeAfterPrint && !CheckModuleAccess(ChangeAfterPrintCode))
        return QStringLiteral("Changes not allowed for ") + word + QStringLiteral(" transactions after they have been printed");
    if (Kind.kind != ManagerKind::Items && !inCharge(Kind, Doc))
        return QStringLiteral("You are not authorised to change this transaction if you are not the user-in-charge or have "
                              "override status");
    if (gstLocked(Doc.date)) return QStringLiteral("Changes not allowed for GST locked transactions");
    // The inuse flag on a delivery means items have been sold or returned from it, and those later
    // documents rely on its lines.
    if (Kind.kind == ManagerKind::DN && Doc.inuse)
        return QStringLiteral("Changes not allowed for consignment deliveries with sold or returned items");
    return QString();
}

// Unlike ChangeRefusal, there is no entry-date or linked-invoice test. The held-invoice test runs
// only when cancelling, not when removing a cancellation (Doc.cancelled already true).
QString CancelRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc)
{
    const QString word = kindWord(Kind);
    if (Doc.locked)
        return QStringLiteral("Cancellation status changes not allowed for LOCKED ") + word + QStringLiteral(" transactions");
    if (Doc.printed && !prefs().changeAfterPrint && !CheckModuleAccess(CancelAfterPrintCode))
        return QStringLiteral("Cancellation status changes not allowed for ") + word +
               QStringLiteral(" transactions after they have been printed");
    if (!inCharge(Kind, Doc))
        return QStringLiteral("You are not authorised to change the cancellation status of this transaction if you are "
                              "not the user-in-charge or have override status");
    if (gstLocked(Doc.date)) return QStringLiteral("Cancellation status changes not allowed for GST locked transactions");
    if (beforeFiscalYear(Kind, Doc.date))
        return QStringLiteral("Cancellation status changes not allowed for transactions with dates earlier than ") +
               fiscalStartText();
    if (const QString opensOn = closedPeriodOpensOn(Kind, Doc.record, Doc.date, ClosedPeriodStep::Cancel);
        !opensOn.isEmpty())
        return ClosedPeriodRefusal(ClosedPeriodStep::Cancel, opensOn);
    if (Kind.kind == ManagerKind::DN && Doc.inuse)
        return QStringLiteral("Cancellations not allowed for consignment deliveries with sold or returned items");
    // A numbered creditors' consignment sale accounts the invoice's consigned
    // goods to their creditor as sold: cancelled under it, the goods would
    // be back in stock and still sold on the receipt.
    if (!Doc.cancelled) return heldInvoiceRefusal(Kind, Doc.record, "cancelled");
    return QString();
}

// True when anything still refers to the invoice. For debtors' invoices of either manager, that is
// a creditors' consignment sale. For DI and CI only, it is a line of one of the party's credit or
// debit notes naming this invoice number. For a DI invoice made from consignment, it is a
// consignment sale carrying its record.
bool IsInvoiceInUse(const ManagerKindInfo& Kind, const DocumentRow& Doc)
{
    // An invoice made from items to invoice is taken up by an extraction of
    // creditors' consignment sales as any other, numbered or not.
    if (isDebtorsInvoice(Kind) && !CreditorConsignmentSaleOfInvoice(Doc.record).isEmpty()) return true;
    if (Kind.kind != ManagerKind::DI && Kind.kind != ManagerKind::CI) return false;
    const QString side = Kind.kind == ManagerKind::DI ? QStringLiteral("ar") : QStringLiteral("ap");
    const QVariantMap params{{QStringLiteral("cInvno"), Doc.number}, {QStringLiteral("nArprecno"), Doc.arprecno}};
    // The note tables are named from the side. E.g. for DI, "ar" gives arcn and ardn, whose lines
    // in arcn2 and ardn2 are matched on invno, limited to headers of the same arprecno.
    for (const QString& note : {side + QStringLiteral("cn"), side + QStringLiteral("dn")}) {
        const db::Result r = cdata::select(QStringLiteral("select record from ") + note +
                                               QStringLiteral("2 where invno=:cInvno and salerecno in (select record from ") +
                                               note + QStringLiteral(" where arprecno=:nArprecno)"),
                                           params);
        if (!r.rows.isEmpty()) return true;
    }
    if (Kind.kind == ManagerKind::DI && Doc.fromcsn) {
        const db::Result r = cdata::select(QStringLiteral("select record from csnsale where invrecno=:nRecord"),
                                           {{QStringLiteral("nRecord"), Doc.record}});
        if (!r.rows.isEmpty()) return true;
    }
    return false;
}

// Uses the same first-wins order. In addition, a quotation or order linked to an invoice is
// refused, and so is an invoice still referred to. Cancellation is not tested, so a cancelled
// document passes these tests.
QString DeleteRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc)
{
    const QString word = kindWord(Kind);
    const Prefs p = prefs();
    if (Doc.locked) return QStringLiteral("Deletions not allowed for LOCKED ") + word + QStringLiteral(" transactions");
    if (outsideEntryDates(p, Doc.date))
        return QStringLiteral("Deletions not allowed for ") + word + QStringLiteral(" transactions outside the allowed date range");
    if (beforeFiscalYear(Kind, Doc.date))
        return QStringLiteral("Deletions not allowed for transactions with dates earlier than ") + fiscalStartText();
    if (const QString opensOn = closedPeriodOpensOn(Kind, Doc.record, Doc.date, ClosedPeriodStep::Delete);
        !opensOn.isEmpty())
        return ClosedPeriodRefusal(ClosedPeriodStep::Delete, opensOn);
    if (Doc.printed && !p.changeAfterPrint && !CheckModuleAccess(DeleteAfterPrintCode))
        return QStringLiteral("Deletions not allowed for ") + word + QStringLiteral(" transactions after they have been printed");
    if (isQuoteOrOrder(Kind) && !Doc.assinvno.trimmed().isEmpty())
        return QStringLiteral("This ") + word + QStringLiteral(" number is linked to invoice ") + Doc.assinvno +
               QStringLiteral(" and cannot be deleted");
    if (IsInvoiceInUse(Kind, Doc))
        return inUseRefusal(Kind, "deleted");
    if (!inCharge(Kind, Doc))
        return QStringLiteral("You are not authorised to delete this transaction if you are not the user-in-charge or have "
                              "override status");
    if (gstLocked(Doc.date)) return QStringLiteral("Deletions not allowed for GST locked transactions");
    if (Kind.kind == ManagerKind::DN && Doc.inuse)
        return QStringLiteral("Deletions not allowed for consignment deliveries with sold or returned items");
    return QString();
}

// A lock does not test the locked flag, printing or entry dates. Its closed-period test uses
// ClosedPeriodStep::Lock, which judges the date alone.
QString LockRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc)
{
    if (!inCharge(Kind, Doc))
        return QStringLiteral("You are not authorised to change the lock status of this transaction if you are not the "
                              "user-in-charge or have override status");
    if (gstLocked(Doc.date)) return QStringLiteral("Lock status changes not allowed for GST locked transactions");
    if (beforeFiscalYear(Kind, Doc.date))
        return QStringLiteral("Lock status changes not allowed for transactions with dates earlier than ") + fiscalStartText();
    if (const QString opensOn = closedPeriodOpensOn(Kind, Doc.record, Doc.date, ClosedPeriodStep::Lock);
        !opensOn.isEmpty())
        return ClosedPeriodRefusal(ClosedPeriodStep::Lock, opensOn);
    return QString();
}

// Only the document's lock or the GST lock refuses a transfer. Dates, printing and the user in
// charge are not tested.
QString TransferRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc)
{
    if (Doc.locked) return QStringLiteral("Transfers not allowed for LOCKED ") + kindWord(Kind) + QStringLiteral(" transactions");
    if (gstLocked(Doc.date)) return QStringLiteral("Transfers not allowed for GST locked transactions");
    return QString();
}

// Zeroes a document in place: postings are reversed with Delete false, then the line and header
// amounts are set to zero. It writes without opening a transaction, as CancelDocumentWithLog calls
// it inside one.
void CancelDocument(const ManagerKindInfo& Kind, int Record)
{
    const QVariantMap key{{QStringLiteral("nRecord"), Record}};
    // Stock adjustment lines keep their rows but carry no quantity or amount. The header is
    // cancelled, locked and marked not printed.
    if (Kind.kind == ManagerKind::SA) {
        reversePostings(Kind, Record, false, false);
        cdata::execute(QStringLiteral("update stokadj2 set qty=0.00, unitamt=0.00, netamt=0.00 where tranrecno=:nRecord "), key);
        cdata::execute(QStringLiteral("update stokadj set amt=0.00, cancelled=True, locked=True, printed=False where "
                                      "record=:nRecord"),
                       key);
        return;
    }
    // fromcsn is read from the stored row, and only for DI. An invoice of the Items manager is
    // cancelled without giving anything back to consignment.
    const bool fromConsignment =
        Kind.kind == ManagerKind::DI &&
        cdata::scalar(QStringLiteral("select fromcsn from sales where record=:nRecord"), key).toBool();
    reversePostings(Kind, Record, false, fromConsignment);

    const QString lines = QString::fromLatin1(Kind.lineTable);
    QStringList lineSets;
    // Only the amount columns the line table has go into the SET list. When it has none, no line
    // update runs.
    const QStringList lineColumns = columnsOf(lines);
    for (const char* f : {"qty", "unitp", "grossamt", "discamt", "discprct", "cdiscamt", "taxamt", "total"}) {
        if (lineColumns.contains(QLatin1String(f), Qt::CaseInsensitive)) lineSets << QLatin1String(f) + QStringLiteral("=0.00");
    }
    if (!lineSets.isEmpty())
        cdata::execute(QStringLiteral("update ") + lines + QStringLiteral(" set ") + lineSets.join(QStringLiteral(", ")) +
                           QStringLiteral(" where salerecno=:nRecord "),
                       key);

    // The header: amounts zero, no tax code, not printed, the link to the
    // quotation or purchase order dropped, cancelled and locked. Only the
    // columns the kind's table has.
    const QStringList headerColumns = columnsOf(table(Kind));
    QStringList sets;
    // Adds a column only when the header table has it, compared without case, so one list of names
    // serves every kind's table.
    auto set = [&](const char* f, const char* value) {
        if (headerColumns.contains(QLatin1String(f), Qt::CaseInsensitive))
            sets << QLatin1String(f) + QStringLiteral("=") + QLatin1String(value);
    };
    for (const char* f : {"grossamt", "discamt", "discprct", "cdiscamt", "taxamt", "htaxamt", "netamt"}) set(f, "0.00");
    set("taxrecno", "0");
    // Only DI and DN clear roundamt and the quotation link. CI clears its purchase-order link.
    if (Kind.kind == ManagerKind::DI || Kind.kind == ManagerKind::DN) {
        set("roundamt", "0.00");
        set("qtrecno", "0");
    }
    if (Kind.kind == ManagerKind::CI) set("porecno", "0");
    for (const char* f : {"invprinted", "doprinted", "printed"}) set(f, "False");
    set("cancelled", "True");
    set("locked", "True");
    cdata::execute(QStringLiteral("update ") + table(Kind) + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" where record=:nRecord"),
                   key);
}

bool CancelDocumentWithLog(const ManagerKindInfo& Kind, const DocumentRow& Doc, const QString& Caption, SaveResult* Outcome)
{
    // Each check comes before anything is logged or written: the row must still exist, its stored
    // date must be open, and no consignment sale may hold the invoice.
    return inTransaction(QStringLiteral("CancelDocumentWithLog"), Outcome, [&] {
        cdata::requireRow(table(Kind), Doc.record);
        if (QString shut = closedPeriodRefusal(Kind, Doc.record, ClosedPeriodStep::Cancel); !shut.isEmpty()) return shut;
        if (QString held = heldInvoiceRefusal(Kind, Doc.record, "cancelled"); !held.isEmpty()) return held;
        WriteUserLog(Caption + QStringLiteral(": Cancel Transaction"), QStringLiteral("CANCEL"), Doc.number);
        // Quotations and purchase orders have no postings or amounts to undo, so only their flags
        // change.
        if (isQuoteOrOrder(Kind)) {
            cdata::execute(QStringLiteral("update ") + table(Kind) + QStringLiteral(" set cancelled=True, locked=True where record=:nRecord"),
                           {{QStringLiteral("nRecord"), Doc.record}});
            return QString();
        }
        CancelDocument(Kind, Doc.record);
        // A stock adjustment's movements have changed, so stock costs are marked stale.
        if (Kind.kind == ManagerKind::SA) MarkStockCostsStale();
        return QString();
    });
}

// Only the cancelled flag is cleared. The zeroed amounts and the lock stay, and nothing is posted
// again.
bool RemoveCancellation(const ManagerKindInfo& Kind, const DocumentRow& Doc, const QString& Caption, SaveResult* Outcome)
{
    return inTransaction(QStringLiteral("RemoveCancellation"), Outcome, [&] {
        cdata::requireRow(table(Kind), Doc.record);
        // A cancelled document's status may no more change in a closed
        // period than its figures.
        if (QString shut = closedPeriodRefusal(Kind, Doc.record, ClosedPeriodStep::Cancel); !shut.isEmpty()) return shut;
        cdata::execute(QStringLiteral("update ") + table(Kind) + QStringLiteral(" set cancelled=False where record=:nRecord"),
                       {{QStringLiteral("nRecord"), Doc.record}});
        WriteUserLog(Caption + QStringLiteral(": Remove Cancellation"), QStringLiteral("UNCANCEL"), Doc.number);
        return QString();
    });
}

bool DeleteDocument(const ManagerKindInfo& Kind, const DocumentRow& Doc, const QString& Caption, SaveResult* Outcome)
{
    return inTransaction(QStringLiteral("DeleteDocument"), Outcome, [&] {
        cdata::requireRow(table(Kind), Doc.record);
        if (QString shut = closedPeriodRefusal(Kind, Doc.record, ClosedPeriodStep::Delete); !shut.isEmpty()) return shut;
        if (QString held = heldInvoiceRefusal(Kind, Doc.record, "deleted"); !held.isEmpty()) return held;
        const QVariantMap key{{QStringLiteral("nTranrecno"), Doc.record}};
        // Postings are reversed with Delete true, so movements and GL rows are removed.
        // Quotations, orders and Items-manager invoices skip the reversal. The consignment
        // give-back follows the caller's Doc.fromcsn, not the stored row.
        if (!isQuoteOrOrder(Kind) && Kind.kind != ManagerKind::Items) reversePostings(Kind, Doc.record, true, Doc.fromcsn && Kind.kind == ManagerKind::DI);
        // Lines go first, keyed by the kind's line link, and the header goes after the log entry.
        cdata::execute(QStringLiteral("delete from ") + QString::fromLatin1(Kind.lineTable) + QStringLiteral(" where ") +
                           DocumentLineKey(Kind) + QStringLiteral("=:nTranrecno; "),
                       key);
        WriteUserLog(Caption + QStringLiteral(": Delete Transaction"), QStringLiteral("DELETE"), Doc.number);
        cdata::execute(QStringLiteral("delete from ") + table(Kind) + QStringLiteral(" where record=:nTranrecno"), key);
        if (Kind.kind == ManagerKind::SA) MarkStockCostsStale();
        return QString();
    });
}

bool SetDocumentLocked(const ManagerKindInfo& Kind, const DocumentRow& Doc, bool Locked, const QString& Caption, SaveResult* Outcome)
{
    return inTransaction(QStringLiteral("SetDocumentLocked"), Outcome, [&] {
        // A document deleted meanwhile is refused, not logged as locked.
        cdata::requireRow(table(Kind), Doc.record);
        if (QString shut = closedPeriodRefusal(Kind, Doc.record, ClosedPeriodStep::Lock); !shut.isEmpty()) return shut;
        // A lock only sets the flag and leaves postings alone, which is why the closed-period
        // check uses the Lock step.
        cdata::update(table(Kind), Doc.record, {{QStringLiteral("locked"), Locked}});
        const QString word = Locked ? QStringLiteral("Lock") : QStringLiteral("Unlock");
        WriteUserLog(Caption + QStringLiteral(": ") + word + QStringLiteral(" Transaction"), Locked ? QStringLiteral("LOCK") : QStringLiteral("UNLOCK"),
                     Doc.number);
        return QString();
    });
}

bool TransferDocument(const ManagerKindInfo& Kind, const DocumentRow& Doc, const QString& SourceBatchId,
                      const QString& TargetBatchId, const QString& Caption, SaveResult* Outcome)
{
    return inTransaction(QStringLiteral("TransferDocument"), Outcome, [&] {
        // The target batch is looked up by ID within the kind's module. SourceBatchId is used only
        // in the log text.
        const BatchInfo target = FindBatch(QString::fromLatin1(Kind.module), TargetBatchId);
        // The db::Error thrown here ends the work as a failure before anything is logged or moved.
        if (target.record <= 0) throw db::Error(db::ErrEngine, QStringLiteral("Target batch ID not found"));
        WriteUserLog(Caption + QStringLiteral(": Transfer Transaction"), QStringLiteral("TRANSFER"),
                     Doc.number + QStringLiteral(": From ") + SourceBatchId + QStringLiteral(" To ") + TargetBatchId);
        // Only the header moves: its lines and postings keep their batch.
        cdata::update(table(Kind), Doc.record, {{QStringLiteral("batchrecno"), target.record}});
    });
}

namespace {

// Any manager kind not listed here, DI and Items among them, validates as a sales invoice.
DocumentKind validationKind(ManagerKind Kind)
{
    switch (Kind) {
    case ManagerKind::DN: return DocumentKind::Consignment;
    case ManagerKind::DC: return DocumentKind::ArCreditNote;
    case ManagerKind::DD: return DocumentKind::ArDebitNote;
    case ManagerKind::CI: return DocumentKind::ApInvoice;
    case ManagerKind::CC: return DocumentKind::ApCreditNote;
    case ManagerKind::CD: return DocumentKind::ApDebitNote;
    case ManagerKind::SA: return DocumentKind::StockAdjustment;
    default: return DocumentKind::SalesInvoice;
    }
}

}  // namespace

// Copies only the database name and the statement text. The returned walk keeps a pointer to Kind,
// which ManagerKinds' static list keeps alive. Throws db::Error when dtaQry3 is missing or lacks
// the kind's list query.
BatchValidation PrepareBatchValidation(const ManagerKindInfo& Kind, int BatchRecNo)
{
    // The statement of the kind's list, run by a query of this walk alone:
    // whoever stands on the shared list query keeps its text, parameters
    // and row.
    const db::Query* shared = dtaQry3 ? dtaQry3->FindQuery(QString::fromLatin1(Kind.listQuery)) : nullptr;
    if (!shared) throw db::Error(db::ErrEngine, QStringLiteral("No list query for ") + QString::fromLatin1(Kind.caption));
    return BatchValidation{&Kind, BatchRecNo, shared->databaseName(), shared->sqlText()};
}

int ValidateBatch(const BatchValidation& Walk, const ui::Progress& Progress)
{
    const ManagerKindInfo& Kind = *Walk.kind;
    db::Query documents(Walk.databaseName, Walk.listSql);
    // Both batch bounds get the same record, so the list holds only that batch's documents.
    for (const char* n : {"nBatchrecno1", "nBatchrecno2"})
        if (db::Param* p = documents.findParam(QLatin1String(n))) p->setAsInteger(Walk.batchRecNo);
    Progress.step(QStringLiteral("Validating..."));
    documents.open();
    const int count = documents.recordCount();
    // The parties are looked up in a list of the walk's own, never in a
    // shared one that a window may have filtered.
    db::Query parties(Walk.databaseName, QLatin1String(Kind.partyTable) == QLatin1String("apdata")
                                             ? QStringLiteral("select record from apdata")
                                             : QStringLiteral("select record from ardata"));
    parties.open();
    int errors = 0;
    int done = 0;
    // Progress advances once per document, against the count taken when the list opened.
    for (documents.first(); !documents.eof(); documents.next()) {
        // ValidateDocument receives the running error count and the walk's own party list for each
        // document.
        ValidateDocument(parties, documents, errors, QString::fromLatin1(Kind.kindWord), validationKind(Kind.kind));
        Progress.position(++done, count);
    }
    documents.close();
    Progress.step(QStringLiteral("Completed"));
    // The bar ends full even for an empty batch, as 0 of 0.
    Progress.position(count, count);
    return errors;
}

int ValidateBatch(const ManagerKindInfo& Kind, int BatchRecNo, const ui::Progress& Progress)
{
    return ValidateBatch(PrepareBatchValidation(Kind, BatchRecNo), Progress);
}

// E.g. 0 gives the text without errors, 1 gives "WITH 1 error", and 3 gives "WITH 3 errors". A
// negative count reads as none.
QString ValidationSummary(int ErrorCount)
{
    if (ErrorCount <= 0) return QStringLiteral("Validation completed without errors");
    return QStringLiteral("Validation completed WITH ") + QString::number(ErrorCount) + QStringLiteral(" error") +
           (ErrorCount == 1 ? QString() : QStringLiteral("s"));
}

// The GL transaction tag and the stock adjustment tag search tranno in their own tables, returned
// under the name invno. Each other listed tag maps to its header table. Any tag not listed
// searches apdn, 2002200 among them.
QString TransactionSearchSql(int Tag)
{
    if (Tag == 2008005)
        return QStringLiteral("select a.record, a.tranno as invno, a.trandate as date, b.batchid from gltran a left join "
                              "batch b on (a.batchrecno=b.record) where upper(a.tranno) like :cSearch escape '\\' "
                              "order by a.tranno");
    if (Tag == 1001800)
        return QStringLiteral("select a.record, a.tranno as invno, a.date, b.batchid from stokadj a left join batch b on "
                              "(a.batchrecno=b.record) where upper(a.tranno) like :cSearch escape '\\' order by a.tranno");
    QString table = QStringLiteral("apdn");
    switch (Tag) {
    case 1000900: table = QStringLiteral("sales"); break;
    case 1002200: table = QStringLiteral("consign"); break;
    case 1003000: table = QStringLiteral("arcn"); break;
    case 1004000: table = QStringLiteral("ardn"); break;
    case 2001000: table = QStringLiteral("apinv"); break;
    case 2002300: table = QStringLiteral("apcn"); break;
    default: break;
    }
    return QStringLiteral("select a.record, a.invno, a.date, b.batchid from ") + table +
           QStringLiteral(" a left join batch b on (a.batchrecno=b.record) where upper(a.invno) like :cSearch escape '\\' "
                          "order by a.invno");
}

// Upper-cased to match upper() in the statement. The backslash is doubled first, so the escapes
// added for % and _ are not doubled again, and those two then match literally. The result is
// wrapped in % for a contains search. E.g. "a_1" becomes "%A\_1%", and empty text gives "%%",
// which matches every number.
QString TransactionSearchPattern(const QString& Text)
{
    QString t = Text.toUpper();
    t.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    t.replace(QLatin1String("%"), QLatin1String("\\%"));
    t.replace(QLatin1String("_"), QLatin1String("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}
