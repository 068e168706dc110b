#pragma once
// The document manager's kinds and the operations it runs on one document:
// the refusals of a change, cancellation, deletion, lock and transfer, and
// the writes of cancel, remove cancellation, delete, lock and transfer. Each
// write runs in one transaction with its user-log row; a failure rolls all
// of it back and the caller shows the lock or maintenance message, or the
// operation's own message for any other failure.

#include "platform/sys/progress.h"
#include "services/consignmentholds.h"
#include "services/saveoutcome.h"

#include <QDate>
#include <QList>
#include <QString>

// The eleven lists the manager serves, by its Tag.
enum class ManagerKind { DI, Items, DC, DD, DN, QT, PO, CI, CC, CD, SA };

struct ManagerKindInfo {
    int tag;
    ManagerKind kind;
    const char* module;        // batch module word ("DI")
    const char* caption;       // window caption
    const char* table;         // header table ("sales")
    const char* lineTable;     // line table ("salesdet")
    const char* partyTable;    // "ardata", "apdata"; "stokdat" for SA
    const char* listQuery;     // list query of TdtaQry3 ("qrySales")
    const char* kindWord;      // "invoice", "credit note", ...
    const char* numberCaption; // "Invoice No."
    const char* nameCaption;   // "Debtor's Name", "Creditor's Name", "Description"
    const char* tranType;      // "INV", "ARCN", ... "STADJ"
    int addCode, changeCode, displayCode, addFromCode;  // addFromCode 0: no Add From
    int cancelCode, deleteCode, lockCode, transferCode; // 0: not offered
    int listCode, printCode;                            // printCode 0: no Print
    bool userInCharge;  // only the user in charge or an override user may act
    bool showPrinted;   // the "P" column
    bool batchless;     // QT and PO: lists every document, no batch box
};

const QList<ManagerKindInfo>& ManagerKinds();
// The kind of a manager Tag; nullptr for any other code.
const ManagerKindInfo* ManagerKindOfTag(int Tag);
// The number field: `tranno` for stock adjustments, else `invno`.
QString DocumentNumberField(const ManagerKindInfo& Kind);
// The line table's key to its header: `tranrecno` for stock adjustments,
// else `salerecno`.
QString DocumentLineKey(const ManagerKindInfo& Kind);

// A document as stored, with what the refusals read.
struct DocumentRow {
    int record = 0;  // 0: no such document
    QDate date{};
    QString number{};
    bool locked = false, cancelled = false, printed = false;
    int userrecno = 0;
    int arprecno = 0;
    int batchrecno = 0;
    QString assinvno{};  // QT, PO: the invoice made from it
    bool inuse = false;  // DN: sold or returned items exist
    bool fromcsn = false;  // DI: made from consignment sales
};
// Reads the stored row of the document (record 0 when it is gone).
DocumentRow ReadDocumentRow(const ManagerKindInfo& Kind, int Record);

// The refusals, first one wins; empty when the operation may go on. The
// printed-document rules run the access check of their right (which shows
// its own error) and refuse only when it refuses. The preferences are read
// from the preferences query. Beside the fiscal year's start, a document
// dated in a closed period (the recorded year-end closings, whatever the
// preferences say; not quotations and purchase orders) may not be changed,
// cancelled or have its cancellation removed, deleted, locked or unlocked:
// "... not allowed for transactions with dates earlier than " + the first
// day left open. A change, cancellation or deletion of a document whose
// stored lines move stock is shut also up to the latest stock consolidation
// (SourceClosedPeriodOpensOn); a lock writes no posted row and keeps to the
// GL's rule alone, as does a cancelled document, whose lines move nothing.
// A transfer moves no posted row and is not held to it.
QString ChangeRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc);
QString CancelRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc);
QString DeleteRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc);
QString LockRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc);
QString TransferRefusal(const ManagerKindInfo& Kind, const DocumentRow& Doc);

// Undoes a document's postings and zeroes it, cancelled and locked: party
// rows deleted (their invoices recomputed), stock movements and GL rows kept
// at zero with the quantity on hand given back, consignment quantities sold
// given back for an invoice made from consignment sales, lines and header
// zeroed, the link to a quotation or purchase order dropped. No transaction
// of its own; engine errors reach the caller.
void CancelDocument(const ManagerKindInfo& Kind, int Record);

// The writes of the operations, each in one transaction with its user-log
// row (Module is the manager's caption; each adds its own words). False
// when anything failed: nothing of it stays. Outcome, when given, receives
// why (another workstation's lock, a maintenance job, a failure). Cancel,
// remove cancellation, delete and lock (either way) of a document whose
// stored date lies in a closed period, as the refusals above judge it, are
// refused inside the transaction with the refusal's words (Refused),
// whatever the window judged.
bool CancelDocumentWithLog(const ManagerKindInfo& Kind, const DocumentRow& Doc, const QString& Caption,
                           SaveResult* Outcome = nullptr);
bool RemoveCancellation(const ManagerKindInfo& Kind, const DocumentRow& Doc, const QString& Caption,
                        SaveResult* Outcome = nullptr);
bool DeleteDocument(const ManagerKindInfo& Kind, const DocumentRow& Doc, const QString& Caption,
                    SaveResult* Outcome = nullptr);
bool SetDocumentLocked(const ManagerKindInfo& Kind, const DocumentRow& Doc, bool Locked, const QString& Caption,
                       SaveResult* Outcome = nullptr);
bool TransferDocument(const ManagerKindInfo& Kind, const DocumentRow& Doc, const QString& SourceBatchId,
                      const QString& TargetBatchId, const QString& Caption, SaveResult* Outcome = nullptr);

// Whether a credit or debit note line of the same party names the invoice
// (DI and CI), a consignment sale was invoiced with it (DI made from
// consignment sales), or a numbered creditors' consignment sale accounts
// its consigned goods as sold (DI, and the invoices made from items to
// invoice, which an extraction takes up as any other).
bool IsInvoiceInUse(const ManagerKindInfo& Kind, const DocumentRow& Doc);

namespace db {
class DataSet;
}

// Validates every document of the batch, in the order of the kind's list,
// through queries of its own (the shared list and party queries are left as
// they are), its parties the debtors or creditors (debtors for the kinds of
// neither side): each finding goes to `valerror` and to the document's and
// line's `valerror` field; cancelled documents and those numbered "!?" are
// passed over. Progress is told "Validating...", the
// gauge from 1 to the number of documents as each is done, then "Completed"
// with the gauge at its maximum. Returns the number of errors found. An
// engine failure reaches the caller (without "Completed"); the findings
// written before it stay unless the caller's transaction rolls them back.
int ValidateBatch(const ManagerKindInfo& Kind, int BatchRecNo, const ui::Progress& Progress = {});

// The same walk in two halves: what it reads of the shared list query is
// taken on the window's thread, and the walk runs on any thread with that
// thread's connection (a job on the job runner).
struct BatchValidation {
    const ManagerKindInfo* kind = nullptr;
    int batchRecNo = 0;
    QString databaseName;
    QString listSql;
};
BatchValidation PrepareBatchValidation(const ManagerKindInfo& Kind, int BatchRecNo);
int ValidateBatch(const BatchValidation& Walk, const ui::Progress& Progress = {});

// "Validation completed WITH n error(s)", or "Validation completed without
// errors" for none.
QString ValidationSummary(int ErrorCount);

// The transaction search: the statement over the table of a manager's Tag
// (2008005: the GL transactions), every batch, the number as `invno` with
// its date and batch ID, matching the parameter :cSearch (upper case, with
// `\` escaping); and the pattern of a typed text, in which `%` and `_`
// match themselves.
QString TransactionSearchSql(int Tag);
QString TransactionSearchPattern(const QString& Text);
