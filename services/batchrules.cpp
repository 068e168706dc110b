/*
 * Reads `batch` rows through cdata with bound values and turns each one into a BatchInfo, and
 * keeps the chosen batch in Settings slots so that every manager sees the same one. A fixed module
 * table maps each module word to its document table and list code. The lock and date checks read
 * the current batch back from Settings, so they answer for whatever SetCurrentBatch last stored.
 * The advice functions match the wording of a refusal message to choose what the user is told to
 * do, so they depend on that wording staying as it is.
 */
#include "services/batchrules.h"

#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"

namespace {

// The list codes of the document modules, named after their catalogue rows.
constexpr int PrintSummarySalesList = 1000975;
constexpr int PrintDebtorsCreditNoteList = 1003035;
constexpr int PrintDebtorsDebitNoteList = 1004035;
constexpr int ListCreditorsInvoiceList = 2001035;
constexpr int PrintCreditorsCreditNoteList = 2002335;
constexpr int PrintCreditorsDebitNoteList = 2002235;
constexpr int ListStockAdjustments = 1001835;

// The trailing space lets a "where ..." clause be appended directly, and the column names are the
// ones batchOf reads by name.
const QString kBatchColumns = QStringLiteral(
    "select record, batchid, batchno, module, userrecno, startdate, enddate, locked, description, recurring, "
    "allowedusers, hide from batch ");

BatchInfo batchOf(const db::Result& rows, int row)
{
    BatchInfo b;
    b.record = rows.value(row, QStringLiteral("record")).toInt();
    b.batchid = rows.value(row, QStringLiteral("batchid")).toString();
    b.batchno = rows.value(row, QStringLiteral("batchno")).toInt();
    b.module = rows.value(row, QStringLiteral("module")).toString();
    b.userrecno = rows.value(row, QStringLiteral("userrecno")).toInt();
    b.startdate = rows.value(row, QStringLiteral("startdate")).toDate();
    b.enddate = rows.value(row, QStringLiteral("enddate")).toDate();
    b.locked = rows.value(row, QStringLiteral("locked")).toBool();
    b.description = rows.value(row, QStringLiteral("description")).toString();
    b.recurring = rows.value(row, QStringLiteral("recurring")).toBool();
    b.allowedusers = rows.value(row, QStringLiteral("allowedusers")).toString();
    b.hide = rows.value(row, QStringLiteral("hide")).toBool();
    return b;
}

// Only the first row is used; when the select yields none, a default BatchInfo with record 0
// stands for "no such batch", which callers test with record <= 0.
BatchInfo firstOf(const QString& sql, const QVariantMap& params)
{
    const db::Result rows = cdata::select(sql, params);
    return rows.rows.size() > 0 ? batchOf(rows, 0) : BatchInfo{};
}

}  // namespace

const QList<BatchModule>& BatchModules()
{
    // Built once on the first call; the list order is the order the batch manager offers. A
    // listCode of 0 (DN) means the module has no transaction list.
    static const QList<BatchModule> modules = {
        {"GT", "GT - General Ledger Transactions", "gltran", mod::ListGLTransactions},
        {"DI", "DI - Debtors' Invoices", "sales", PrintSummarySalesList},
        {"DC", "DC - Debtors' Credit Notes", "arcn", PrintDebtorsCreditNoteList},
        {"DD", "DD - Debtors' Debit Notes", "ardn", PrintDebtorsDebitNoteList},
        {"DN", "DN - Debtors' Consignment", "consign", 0},
        {"CI", "CI - Creditors' Invoices", "apinv", ListCreditorsInvoiceList},
        {"CC", "CC - Creditors' Credit Notes", "apcn", PrintCreditorsCreditNoteList},
        {"CD", "CD - Creditors' Debit Notes", "apdn", PrintCreditorsDebitNoteList},
        {"SA", "SA - Stock Adjustments", "stokadj", ListStockAdjustments},
    };
    return modules;
}

QString BatchDocumentTable(const QString& Module)
{
    // A linear search with an exact, case-sensitive compare of the word, so "gt" finds nothing and
    // returns an empty table name.
    for (const BatchModule& m : BatchModules()) {
        if (m.word == Module) return m.documentTable;
    }
    return {};
}

int BatchListCode(const QString& Module)
{
    // DN has no list (its List button is hidden); any word not listed lists
    // as the stock adjustments do.
    for (const BatchModule& m : BatchModules()) {
        if (m.word == Module && m.listCode != 0) return m.listCode;
    }
    return ListStockAdjustments;
}

BatchInfo ReadBatch(int Record)
{
    // No filter on reserved or hidden batches: any record can be read back.
    return firstOf(kBatchColumns + QStringLiteral("where record=:nRecord"), {{QStringLiteral("nRecord"), Record}});
}

BatchInfo FindBatch(const QString& Module, const QString& BatchId)
{
    // "order by record" makes the lowest record win when a module holds two batches with the same
    // ID.
    return firstOf(kBatchColumns + QStringLiteral("where module=:cModule and batchid=:cBatchid order by record"),
                   {{QStringLiteral("cModule"), Module}, {QStringLiteral("cBatchid"), BatchId}});
}

bool IsReservedBatchId(const QString& BatchId)
{
    // The SQL filters below apply the same rule with left(batchid,2)<>'!!'.
    return BatchId.startsWith(QLatin1String("!!"));
}

QList<BatchInfo> SelectableBatches(const QString& Module)
{
    const db::Result rows = cdata::select(
        kBatchColumns + QStringLiteral("where module=:cModule and left(batchid,2)<>'!!' and not hide order by batchid"),
        {{QStringLiteral("cModule"), Module}});
    QList<BatchInfo> list;
    for (int i = 0; i < rows.rows.size(); ++i) list << batchOf(rows, i);
    return list;
}

BatchInfo FirstBatchOfModule(const QString& Module)
{
    // Unlike SelectableBatches, hidden batches are not passed over here; record breaks ties
    // between equal batch IDs.
    return firstOf(kBatchColumns + QStringLiteral("where module=:cModule and left(batchid,2)<>'!!' "
                                                  "order by batchid, record"),
                   {{QStringLiteral("cModule"), Module}});
}

bool BatchProcessingOn()
{
    return Settings[slot::BatchesOn].toBool();
}

bool IsAllowedUser(const QString& AllowedUsers, int UserRecNo)
{
    // The underscores delimit the numbers: in "_3_12_" user 12 matches "_12_", while user 2 looks
    // for "_2_" and does not match inside "12".
    return AllowedUsers.contains(QLatin1Char('_') + QString::number(UserRecNo) + QLatin1Char('_'));
}

QString AllowedUsersText(const QList<int>& UserRecNos)
{
    // For {3, 12} this builds "_3_12_"; for an empty list it gives "_", which holds no "_n_"
    // pattern, so IsAllowedUser is false for every user.
    QString text = QStringLiteral("_");
    for (int r : UserRecNos) text += QString::number(r) + QLatin1Char('_');
    return text;
}

bool MayOpenBatch(const BatchInfo& Batch)
{
    // A batch that was not found (record 0 from a failed read) is refused before any user is
    // checked.
    if (Batch.record <= 0) return false;
    return IsCurrentUserOrOverride(Batch.userrecno) || IsAllowedUser(Batch.allowedusers, CurrentUserRecNo);
}

QString BatchAccessRefusedMessage()
{
    return QStringLiteral("This batch can only be accessed by authorised users or a user with override status");
}

bool BatchLockDisablesButtons(bool BatchLocked)
{
    // With batch processing off, even a locked batch disables nothing.
    return BatchProcessingOn() && BatchLocked;
}

bool CurrentBatchLockDisablesButtons()
{
    return BatchLockDisablesButtons(CurrentBatchLocked());
}

void SetCurrentBatch(const BatchInfo& Batch)
{
    Settings[slot::BatchId] = Batch.batchid;
    Settings[slot::BatchRecNo] = Batch.record;
    Settings[slot::BatchDescription] = Batch.description;
    // Stored as text, which CurrentBatchLocked compares case-insensitively against "True".
    Settings[slot::BatchLocked] = Batch.locked ? QStringLiteral("True") : QStringLiteral("False");
    Settings[slot::BatchDateFrom] = Batch.startdate;
    Settings[slot::BatchDateTo] = Batch.enddate;
}

void ClearCurrentBatch()
{
    // Only the record slot is reset. IsBatchChosen is then false because -999 is not above 0,
    // while the ID, dates and lock keep their old values.
    Settings[slot::BatchRecNo] = NoBatchChosen;
}

bool IsBatchChosen()
{
    return CurrentBatchRecNo() > 0;
}

int CurrentBatchRecNo()
{
    return Settings[slot::BatchRecNo].toInt();
}

bool CurrentBatchLocked()
{
    // Slot 28 holds "True"/"False" once a batch is chosen, a Boolean before.
    const QVariant& v = Settings[slot::BatchLocked];
    if (v.typeId() == QMetaType::QString) return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

bool ValidateBatchDate(QString& Msg, const QDate& Date)
{
    Msg.clear();
    // With batch processing off, every date passes and Msg stays empty.
    if (!BatchProcessingOn()) return true;
    const QDate from = Settings[slot::BatchDateFrom].toDate();
    const QDate to = Settings[slot::BatchDateTo].toDate();
    // Both bounds are inclusive, so the batch's first and last days pass; an invalid date always
    // fails.
    if (Date.isValid() && Date >= from && Date <= to) return true;
    Msg = QStringLiteral("Date is not within the batch's date range of ") + DateToStr(from) + QStringLiteral(" to ") +
          DateToStr(to);
    return false;
}

namespace {

// What the date being refused belongs to, for the words of its advice.
enum class DatedEntry { Document, OpeningBalance };

QString entryDateAdvice(const QString& Reason, DatedEntry Entry)
{
    // This matches the text ValidateBatchDate builds, so the two wordings must change together.
    if (Reason.contains(QLatin1String("not within the batch's date range"))) {
        return QStringLiteral("Choose a batch whose dates hold the date in the manager's batch box, or add one or "
                              "change its dates in Housekeeping > Manage Batches.");
    }
    if (Reason.startsWith(QLatin1String("Date cannot be earlier than "))) {
        // Shut by a stock bring-forward alone, the year is not closed: only
        // what moves stock is kept out of it.
        const QDate opens = QDate::fromString(Reason.mid(28, 10), QStringLiteral("dd/MM/yyyy"));
        if (opens.isValid()) {
            const ClosedYear closed = ReadClosedYear();
            // The last shut day is the day before the opening date. The stock advice is given only
            // when the stock bring-forward ends exactly on that day and ClosedPeriodOpenDay
            // returns no valid date for it; otherwise the closed-year advice below applies.
            const QDate day = opens.addDays(-1);
            if (closed.stockConsolidatedUpTo == day && !ClosedPeriodOpenDay(day, closed).isValid()) {
                const QString why = QStringLiteral("Stock movements up to that day were brought forward into opening "
                                                   "balances (SLedger > Bring Forward Ledger): ");
                // An opening balance is nothing but stock: there is nothing
                // in it to leave out.
                return why + (Entry == DatedEntry::OpeningBalance
                                  ? QStringLiteral("date the opening balance later.")
                                  : QStringLiteral("date it later, or leave out the lines that move stock."));
            }
        }
        // This is also what is returned when the date in the reason cannot be parsed.
        return QStringLiteral("Earlier dates belong to a closed fiscal year: type a date of the current one; "
                              "Housekeeping > Change Program Date sets the date new entries start with.");
    }
    if (Reason.startsWith(QLatin1String("Date is not within the preference's allowed date range"))) {
        return QStringLiteral("The allowed entry dates are set in Housekeeping > Change Preferences.");
    }
    // Empty for any other reason, so a caller can show nothing.
    return QString();
}

}  // namespace

// The two entry points differ only in the advice for a date shut by a stock bring-forward.
QString EntryDateAdvice(const QString& Reason) { return entryDateAdvice(Reason, DatedEntry::Document); }

QString OpeningBalanceDateAdvice(const QString& Reason) { return entryDateAdvice(Reason, DatedEntry::OpeningBalance); }

bool CheckTargetBatch(const QString& Module, const QString& SourceBatchId, const QString& TargetId, QString& Msg,
                      BatchInfo* Target)
{
    Msg.clear();
    // Reset first, so on every failure Target holds record 0.
    if (Target) *Target = BatchInfo{};
    // A blank or whitespace-only ID fails here, but the untrimmed ID is the one compared and
    // looked up below.
    if (TargetId.trimmed().isEmpty()) {
        Msg = QStringLiteral("Batch ID cannot be blank");
        return false;
    }
    // An exact, case-sensitive compare, matching FindBatch's exact lookup.
    if (TargetId == SourceBatchId) {
        Msg = QStringLiteral("The target batch ID cannot be the same as the source batch ID");
        return false;
    }
    const BatchInfo found = FindBatch(Module, TargetId);
    if (found.record <= 0) {
        Msg = QStringLiteral("Target batch ID not found");
        return false;
    }
    if (found.locked) {
        Msg = QStringLiteral("Target batch ID is locked");
        return false;
    }
    if (Target) *Target = found;
    return true;
}
