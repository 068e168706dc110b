#pragma once
// What a document or a GL transaction posts, worked out in one place: the
// save writes the plan, and the ledger rebuild writes the same plan again
// from the stored rows, so that a rebuild of intact books changes no row.
//
// A plan is built from the rows as they are stored (header and lines, read
// back after the save has written them), never from a form's values: the
// rebuild has nothing else to go by, and the save must give what it gives.

#include "services/arap_posting.h"
#include "services/gl_posting.h"
#include "services/stockposting.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

// The rows one source posts, in the order they are written.
struct PostingPlan {
    QVector<ArApLedgerEntry> party;
    QVector<StockMovement> stock;
    QVector<GLEntry> gl;
};

// The year-end closings, as the postings after them must respect them. Each
// closing is recorded with its date and its way (table `glclose`); which
// years are closed and how is read from there, never from opening rows a user
// can change.
//
// A year closed by bringing its balances forward lives on in the closing's
// opening rows: nothing dated on or before such a closing is posted again,
// on a save or a rebuild. A year closed keeping its data keeps its
// profit-and-loss rows on the retained-earnings account: a row dated on or
// before such a closing that would go to a profit-and-loss account goes there
// instead. Every closing holds for the years up to its date, so the latest
// closing of each way decides (a later bring-forward closing takes in the
// years an earlier keep-data closing kept).
//
// A stock consolidation (the stock bring-forward, and the closing that
// brings forward) lives on in its opening movements: no stock movement dated
// on or before it posts again, but for the consignment movements it leaves
// standing. The stock bring-forward is recorded apart (table `stkclose`): it
// shuts the stock ledger alone, never a GL or party period.
struct ClosedYear {
    QDate broughtForwardUpTo{};  // the latest bring-forward closing; invalid when none
    QDate keptUpTo{};            // the latest keep-data closing; invalid when none
    // The latest stock consolidation: the later of the latest stock
    // bring-forward and the latest bring-forward closing; invalid when none.
    QDate stockConsolidatedUpTo{};
    int retainedEarnings = 0;    // the first RE account
    QSet<int> profitAndLoss{};   // the accounts of type PL

    // A source dated Date was brought forward by a closing: nothing of it
    // posts again.
    bool broughtForwardOn(const QDate& Date) const
    {
        return broughtForwardUpTo.isValid() && Date.isValid() && Date <= broughtForwardUpTo;
    }
    // A row dated Date belongs to a year closed keeping its data.
    bool keptOn(const QDate& Date) const { return keptUpTo.isValid() && Date.isValid() && Date <= keptUpTo; }
    // A stock movement dated Date was taken in by a stock consolidation.
    bool stockConsolidatedOn(const QDate& Date) const
    {
        return stockConsolidatedUpTo.isValid() && Date.isValid() && Date <= stockConsolidatedUpTo;
    }
};
ClosedYear ReadClosedYear();
// Records a year-end closing (inside the closing's transaction).
void RecordYearEndClosing(const QDate& CloseDate, bool KeepData);
// Records a stock bring-forward (inside its job's transaction).
void RecordStockConsolidation(const QDate& CloseDate);
// The consignment movements no stock consolidation takes in: every movement
// that moves a quantity without value, of either side (deliveries, returns,
// receipts, and the return of the consigned goods an invoice made from
// consignment sales posts before its own issue). The cost layers never held
// these quantities, so a consolidation that values what the layers hold
// leaves them standing together: a delivery and the movement that offsets it
// stay side by side, and the opening holds what the layers held.
bool IsUnconsolidatedConsignmentCode(const QString& TranType);
// The same codes as an SQL list for "trantype in (...)".
QString UnconsolidatedConsignmentCodesSql();
// Drops from Moves what a stock consolidation took in.
void ApplyStockConsolidation(QVector<StockMovement>& Moves, const ClosedYear& Closed);
// Drops the rows a bring-forward closing carries, and re-points the
// profit-and-loss rows of a kept closed year to RE, as the closings left them.
void ApplyClosedYear(QVector<GLEntry>& Rows, const ClosedYear& Closed);
// The same for a whole plan: its GL and party rows dated on or before a
// bring-forward closing are dropped, and its stock movements dated on or
// before a stock consolidation, but for the consignment movements the
// consolidation leaves standing (ApplyStockConsolidation).
void ApplyClosedYear(PostingPlan& Plan, const ClosedYear& Closed);

// Why nothing dated Date may be written, changed, cancelled or restored:
// "Date cannot be earlier than " + the day after the books are closed to,
// judged by the closings recorded in the books, never by the fiscal year or
// the entry dates the preferences hold (a user can move those). A year
// brought forward is shut; a year kept is shut while changes to earlier
// years are off. Empty when the date is open (or not a date).
QString CheckClosedPeriod(const QDate& Date, const ClosedYear& Closed);
QString CheckClosedPeriod(const QDate& Date);
// The day CheckClosedPeriod names for Date (the first after the books are
// closed to, "dd/mm/yyyy"), for the refusals worded "... with dates earlier
// than " + it; empty when Date is open.
QString ClosedPeriodOpensOn(const QDate& Date, const ClosedYear& Closed);
// The managers' refusal of a step on a document or GL transaction dated in
// a closed period, in the words of their fiscal-year refusals: "Changes not
// allowed for transactions with dates earlier than " + OpensOn, and so on.
enum class ClosedPeriodStep { Change, Cancel, Delete, Lock };
QString ClosedPeriodRefusal(ClosedPeriodStep Step, const QString& OpensOn);
QString ClosedPeriodOpensOn(const QDate& Date);
// The same day as a date: invalid when Date is open (or not a date).
QDate ClosedPeriodOpenDay(const QDate& Date, const ClosedYear& Closed);
QDate ClosedPeriodOpenDay(const QDate& Date);

// The same three for a source that moves stock (a document with a stock
// line, a stock adjustment, an opening stock row): shut by the closings as
// above and, beyond them, up to the latest stock consolidation, whose
// movements no road may add to, change or take back. "Date cannot be
// earlier than " + the day after, and so on, in the same words.
QString CheckStockClosedPeriod(const QDate& Date, const ClosedYear& Closed);
QString CheckStockClosedPeriod(const QDate& Date);
QString StockClosedPeriodOpensOn(const QDate& Date, const ClosedYear& Closed);
QString StockClosedPeriodOpensOn(const QDate& Date);
QDate StockClosedPeriodOpenDay(const QDate& Date, const ClosedYear& Closed);
QDate StockClosedPeriodOpenDay(const QDate& Date);

// True when Move would be written to the stock ledger and a consolidation
// would take it in: its item is a stock item (found, not non-stock, its
// code not beginning "!"), its quantity is not 0, and it is not one of the
// consignment movements a consolidation leaves standing.
bool IsConsolidatedKindOfMove(const StockMovement& Move);
// The refusal of a source dated Date whose stock movements are Moves (as
// its plan gives them before any closing drops one): CheckStockClosedPeriod
// when one of them moves stock (IsConsolidatedKindOfMove), CheckClosedPeriod
// otherwise, so that a source that moves no stock keeps to the GL's own
// rule alone. The same for the day it names.
QString CheckSourceClosedPeriod(const QDate& Date, const QVector<StockMovement>& Moves, const ClosedYear& Closed);
QString SourceClosedPeriodOpensOn(const QDate& Date, const QVector<StockMovement>& Moves, const ClosedYear& Closed);
// The stock movements a stored source posted, before any closing drops
// one: what a change, cancellation or deletion of it would take back. A
// stock adjustment ("STADJ") by PlanStockAdjustment, a document ("INV",
// "ARCN", ...) by DocumentStockMoves; none for a type that moves no stock or
// a source that is gone. A cancelled source's lines hold no quantity and
// move nothing.
QVector<StockMovement> StoredSourceStockMoves(const QString& TranType, int Record);
// The first day the closings leave open to a change, cancellation or
// deletion of that stored source dated Date: SourceClosedPeriodOpensOn of
// its stored movements, which are read only where a stock consolidation
// shuts the date. Empty when Date is open.
QString StoredSourceClosedPeriodOpensOn(const QString& TranType, int Record, const QDate& Date, const ClosedYear& Closed);

// Why a document a job generates may not be dated Date, as the entry
// windows refuse such a date: "Date must be after the last GST ending tax
// period of " + the lock date while the GST lock covers it; "Date cannot be
// earlier than " + the day after the last year-end closing for a date in
// the closed year, unless that year kept its data and changes to earlier
// years are allowed (nothing dated in a year brought forward posts again).
// Empty when the date may be posted.
QString CheckGeneratedDocumentDate(const QDate& Date);

// The preference fields and tax accounts a document's plan needs; read once
// by a rebuild for all documents, once per save otherwise.
struct DocumentPostingContext {
    bool postnetsales = false;
    int defdiscrcv = 0;
    int defdiscallowed = 0;
    int defroundingadj = 0;
    int defcashsale = 0;
    int defcashpur = 0;
    QHash<int, int> taxAccount{};  // tax code record -> its GL account
    int userrecno = 0;           // the user the GL rows carry when the document names none
    ClosedYear closed{};
};
DocumentPostingContext ReadDocumentPostingContext();

struct StoredDocLine {
    int record = 0;
    int stkrecno = 0;
    int glrecno = 0;
    int taxrecno = 0;
    double qty = 0;
    double unitp = 0;
    double discamt = 0;
    double cdiscamt = 0;
    double taxamt = 0;
    double total = 0;
    QDate expdate{};
    QString invno{};    // notes: the invoice the line credits or debits
    QString do4supp{};  // a line delivered earlier: it moves no stock
    QString csnSaleNo{};  // an invoice made from consignment sales: the number of the line's sale
};

// A stored document: the fields of its header its postings use. A field the
// header table does not have reads as 0 or empty.
struct StoredDocument {
    QString trantype{};  // "INV", "ARCN", "ARDN", "APINV", "APCN", "APDN", "CSN", "CSNR", ...
    int record = 0;
    QString number{};
    QDate date{};
    int arprecno = 0;
    QString partyName{};
    QString othrref{};
    int ctrlrecno = 0;
    double discamt = 0;
    double cdiscamt = 0;
    double netamt = 0;
    double taxamt = 0;
    double htaxamt = 0;
    int taxrecno = 0;
    double roundamt = 0;
    int batchrecno = 0;
    bool cashsale = false;
    bool do4supp = false;  // "D/O For Future Supply"
    bool fromcsn = false;  // an invoice made from consignment sales
    int userrecno = 0;     // the user who saved it
    QVector<StoredDocLine> lines;
};

// Reads the document of that type and record with its lines (in the order
// of their records, which is the order the save wrote them in). The party's
// name comes from `ardata` or `apdata`. An empty trantype when the header is
// not found.
StoredDocument ReadStoredDocument(const QString& TranType, int Record);

// The rows the document posts: the party ledger (an invoice's one row unless
// a cash sale or a delivery order for future supply; a note's row per
// line), one stock movement per line that moves stock (not a consignment
// return's or receipt's line of no quantity), and the GL rows (none
// for a consignment kind or a delivery order for future supply). A document
// numbered "!?" (items still to be invoiced) posts nothing yet. An invoice
// made from consignment sales first takes each line's consigned goods back
// (a "CSNS" movement under the sale's number) before its own movement sends
// them out.
PostingPlan PlanDocumentPosting(const StoredDocument& Document, const DocumentPostingContext& Context);
// The stock movements the document's plan gives before any closing drops
// one: what its save or a change of it would add, change or take back.
QVector<StockMovement> DocumentStockMoves(const StoredDocument& Document, const DocumentPostingContext& Context);

// A GL transaction's header and one stored line, as the line's rows need them.
struct StoredGLTranHeader {
    int record = 0;
    QDate trandate{};
    QString tranno{};
    QString addref{};
    QString desc{};
    int userrecno = 0;
    int batchrecno = 0;
};
struct StoredGLTranLine {
    int record = 0;
    int glrecno = 0;
    QString desc{};
    double debit = 0;
    double credit = 0;
    double taxdebit = 0;
    double taxcredit = 0;
    int taxrecno = 0;
    bool isdebit = false;
};

// The short text of a GL row: the line's text cut to 50 characters with its
// line breaks as "; " (the header's text when the line has none), trimmed,
// without a final ";".
QString GLTranShortText(const QString& LineDesc, const QString& HeaderDesc);

// The GL rows of one GL-transaction line: its amounts on its account (when
// it has any amount), and its GST on the tax code's account (TaxAccount, 0 when the
// code has none) on the line's side; both keyed to the line's record. The
// rows of a kept closed year go as ApplyClosedYear puts them.
QVector<GLEntry> PlanGLTranLine(const StoredGLTranHeader& Header, const StoredGLTranLine& Line, int TaxAccount,
                                const ClosedYear& Closed);

// The party rows of the invoice applications (`arpgl`) on one line of a GL
// transaction, in the order of their records: each on its party's ledger
// (debtors' or creditors'), dated, numbered and referenced as the
// transaction, with the application's amount. None for an application whose
// party is gone, nor for a transaction a bring-forward closing carried.
QVector<ArApLedgerEntry> PlanGLTranApplications(const StoredGLTranHeader& Header, int LineRecord,
                                                const ClosedYear& Closed);

// The GL rows of a stored GL transaction (Table "gltran", type "GLTRAN") or
// expense-claim payment ("expay", type "EXPAY"), line by line in the order
// of their records: none for a cancelled one or one without a number. An
// expense payment's lines carry no tax. The invoice applications of a GL
// transaction are not part of it.
QVector<GLEntry> PlanStoredGLTransaction(const QString& Table, int Record, const DocumentPostingContext& Context);

// Writes a stored GL transaction's GL rows again from its plan, as the
// rebuild writes them, after a change of its header that its rows carry (a
// cheque written: the cheque number in `addref`). A row the bank
// reconciliation cleared keeps its mark when it comes back alike. The
// party rows of its invoice applications and its asset-ledger rows, which
// are not part of the plan, take the header's reference as the rebuild and
// the save give it them.
void RepostGLTransaction(int Record);

// A numbered warranty-claim invoice (`wcbill`, `wcbill2`, type "WCINV"): the
// debtor's row and the control account take `netamt` - `cdiscamt`, the
// discount goes to the discount-allowed account, each line credits its GL
// code and moves its stock out. Nothing for a cancelled or unnumbered one.
PostingPlan PlanClaimInvoice(int Record, const DocumentPostingContext& Context);

// The stock movements of a stored stock adjustment (`stokadj`, `stokadj2`),
// one per line in the order of their records, its type by the first of the
// line's flags that is set (`isbycust` "STADJCUST", `istosupp` "STADJSUPP",
// `isissue` "STADJISSUE", `isincqty` "STADJINCQTY", `isdecqty`
// "STADJDECQTY", none of them "STADJWOFF"); only an increase carries its unit
// price and amount. None for a cancelled adjustment, nor for one a
// stock consolidation took in.
QVector<StockMovement> PlanStockAdjustment(int Record, const ClosedYear& Closed);

// One row of the opening stock (`stokob`), its quantity and amount signed
// (an opening issue is negative).
struct StoredOpeningStock {
    int stkrecno = 0;
    QDate trandate{};
    QDate expdate{};
    QString ref{};
    QString desc{};
    double qty = 0;
    double unitamt = 0;
    double netamt = 0;
};
// Its movement: "STOB", an opening row of no party and no source document,
// written alike by the opening-stock window, the bring-forward closing and
// the rebuild.
StockMovement PlanOpeningStock(const StoredOpeningStock& Row);
// The movements of every stored opening stock row, in record order: what the
// opening-stock save and the rebuild post.
QVector<StockMovement> PlanStoredOpeningStock();

// Writes the plan's rows with the posting routines (party rows, then stock,
// then GL).
void WritePostingPlan(const PostingPlan& Plan);

