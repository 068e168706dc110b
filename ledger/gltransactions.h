#pragma once
// GL transactions (`gltran` with its lines `gltran2`): the rules of a line's
// side and totals, the save of a transaction with its general-ledger rows,
// invoice applications, party-ledger rows and asset-ledger rows in one
// transaction, and the manager's operations on a stored transaction (delete,
// cancel, uncancel, lock, transfer) with the refusals that come before them.
//
// Every write routine runs in one transaction on "MyData" (joining the
// caller's when one is open) and reports failure by its result, with
// nothing written; refusals are texts for the caller to show.

#include "platform/sys/progress.h"
#include "services/gltrandelete.h"
#include "services/invoiceapplicationrequest.h"
#include "services/saveoutcome.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QStringList>

#include <functional>

// The eleven GST adjustment flags of a line, in the order of `gltran2`.
const QStringList& GSTFlagNames();

// One line, as the entry form's list holds it.
struct GLTranLine {
    // The stored line's record, or a negative temporary number for a new
    // line (invoice applications name their line by it).
    int gltranrecno2 = 0;
    int glrecno = 0;
    QString desc;
    double debit = 0.0;
    double credit = 0.0;
    int taxrecno = 0;
    double taxdebit = 0.0;  // the line's GST, whatever its side
    double taxcredit = 0.0;
    int farecno = 0;        // asset bought or disposed of by the line
    int fatrnrecno = 0;     // its asset transaction type (`atrntype`)
    QMap<QString, bool> flags;  // GST adjustment flags by name; missing = False
    bool isdebit = false;       // side of a GST-only line
    bool pvcprint = false;      // printed on the payment voucher
    int exclaim2recno = 0;      // the expense-claim line an expense payment's line pays
};

struct GLTranHeader {
    int record = 0;  // 0 while adding
    QString trantype = QStringLiteral("1");
    QDate trandate;
    QString tranno;
    QString addref;
    QString payee;
    QString desc;
    QString entrytype = QStringLiteral("N");
    int batchno = 1;
    int batchrecno = 0;
    bool prnchq = false;
    QString impgid;
    bool compdepn = false;
    int defglrecno = 0;
};

// A line is a debit line when its debit is above 0; a credit line when its
// debit or credit is otherwise not 0; a GST-only line takes its `isdebit`.
bool IsDebitLine(const GLTranLine& Line);

// The short description of a line's ledger rows: the line's first 50
// characters with each CR LF made "; ", trimmed, a final ";" dropped; the
// header's description when the line's is blank.
QString LineShortDesc(const QString& LineDesc, const QString& HeaderDesc);

struct GLTranTotals {
    double debit = 0.0;   // debits + GST of debit lines, rounded
    double credit = 0.0;  // credits + GST of credit lines, rounded
    double difference = 0.0;
    bool taxConflict = false;  // one GL account with two tax codes
};
GLTranTotals RecalcTransactionTotals(const QList<GLTranLine>& Lines);

// The most lines a transaction holds.
constexpr int MaxGLTranLines = 200;

// The lines of a transaction and, for a GL transaction, its invoice
// applications (each naming its line by the line's record).
struct GLTranBody {
    QList<GLTranLine> lines;
    QList<GLApplication> debtorApps;
    QList<GLApplication> creditorApps;
};
// The lines and applications as stored, as a window shows them.
GLTranBody LoadGLTranBody(bool Expense, int Record);

// What the save needs beyond the rows: the mode and the words of its
// user-log row.
struct GLTranSave {
    GLTranHeader header;
    QList<GLTranLine> lines;
    QList<GLApplication> debtorApps;
    QList<GLApplication> creditorApps;
    bool adding = true;
    // "GL Transactions", "Asset Transactions" (the user-log module is
    // "Add " or "Change " + this).
    QString logSubject = QStringLiteral("GL Transactions");
    // An expense-claim payment: `expay` and `expay2` in place of `gltran` and
    // `gltran2`, GL rows of type "EXPAY" written only while the payment has
    // a number, no invoice applications.
    bool expense = false;
    // A change is held against the transaction as the window read it: the
    // header row (field name to value), GLTranLinesAsRead and the lines and
    // applications the window showed. Only the header fields that differ
    // from it are written. Where another workstation changed the lines or
    // applications meanwhile, a save that left them as read keeps the stored
    // ones (its lines and applications become those); one that changed them
    // too is refused. Empty: every field written.
    QVariantMap headerAsRead;
    QString linesAsRead;
    GLTranBody bodyAsRead;
};

// The checks before the save's transaction, in order; the first refusal is
// returned as its messages (one, or two for the voucher's double tick: the
// warning, then the error) with the kind of box for each, and nothing is
// written. May tick the first credit line of a payment voucher. Progress is
// told "Verifying..." and the number of lines checked after each line; a
// refusal fills the gauge and ends with the step "Error".
struct GLTranRefusal {
    QStringList warnings;
    QString error;
    bool refused() const { return !warnings.isEmpty() || !error.isEmpty(); }
};
GLTranRefusal VerifyGLTransaction(GLTranSave& Save, const ui::Progress& Progress = {});

struct GLTranSaveResult {
    bool ok = false;
    bool numberAssigned = false;
    int record = 0;
    QString tranno;
    double amt = 0.0;
    // Why it did not save (a lock, the folder under maintenance, a failure);
    // Saved when ok.
    SaveResult outcome{SaveOutcome::Failed, {}};
};
// The save in one transaction: a blank number in add mode is drawn (for the
// type's source document, until neither `gltran` nor `expay` holds it);
// the header is written; a change first reverses everything the transaction
// posted (GL, party and asset-ledger rows, lines, applications); each line is
// written with its GL row and, when it carries GST, a second row on the tax
// code's account (both rows carry the line's tax fields); the applications of
// control-account lines with their party-ledger rows and the recomputation
// of the invoices; the asset-ledger rows of lines with an asset; `amt`; the
// user-log row. Any engine error rolls all of it back (the number too).
// Progress is told each step ("Saving data...", "Removing previous data...",
// "Saving current data..." with the lines saved, the applications' steps).
// Refused before anything is written or numbered, whatever the preferences'
// fiscal year and entry dates say: a date in a closed period (the reason
// CheckClosedPeriod gives, as the window says it), or a change of one stored
// in a closed period ("Changes not allowed for transactions with dates
// earlier than " + the first day after it); an expense payment without a
// number posts nothing and is not judged.
GLTranSaveResult SaveGLTransaction(GLTranSave& Save, const ui::Progress& Progress = {});

// A transaction number already stored: in `gltran` (by another record than
// Own) or, for a number that is not blank, in `expay`. The message of the
// number field; empty when the number is free. Adding: any row is a
// duplicate; changing: a single row that is Own is not.
QString CheckGLTranNumber(const QString& TranNo, int Own, bool Adding);

// ---- the manager's operations on a stored transaction

// The listed row's status as the refusals read it.
struct GLTranStatus {
    int record = 0;
    QString tranno;
    QDate trandate;
    bool locked = false;
    bool cancelled = false;
    bool printed = false;
    int batchrecno = 0;
};
GLTranStatus ReadGLTranStatus(int Record);

enum class GLTranOperation { Change, Delete, Cancel, Lock, Transfer };
// The first refusal of the operation, in the manager's order (empty when
// allowed). The access checks are the caller's: Delete and Cancel check
// before these refusals, Lock and Transfer after. Beside the fiscal-year
// rule, a transaction dated in a closed period (CheckClosedPeriod) is
// refused Change, Delete, Cancel (either way) and Lock (either way), worded
// as the fiscal-year refusals with the first day after the closed period;
// Transfer moves no ledger row and is not.
QString GLTranRefusalOf(GLTranOperation Operation, const GLTranStatus& Status);

// Cancel: postings and line amounts zeroed, `amt` 0.00, cancelled and
// locked, the invoices it paid open again, its asset-ledger rows removed
// (recomputing the assets it touched); uncancel: only the flag goes
// (the transaction stays locked with its zeros). False when nothing was
// written; Outcome, when given, tells why (the same for the three below).
// Cancel, uncancel and the lock refuse, inside their transaction, one dated
// in a closed period, as GLTranRefusalOf does.
bool CancelGLTran(int Record, SaveResult* Outcome = nullptr);
bool UncancelGLTran(int Record, SaveResult* Outcome = nullptr);
// Flips `locked` (From = the flag as listed). False on an engine error.
bool ToggleGLTranLock(int Record, bool From, SaveResult* Outcome = nullptr);
// Moves the header alone into the target batch; its ledger rows keep their
// batch. The log remarks: number + ": From " + source ID + " To " + target.
bool TransferGLTran(int Record, int TargetBatchRecNo, const QString& SourceBatchId, const QString& TargetBatchId,
                    SaveResult* Outcome = nullptr);

// The assets whose ledger the transaction's rows touch.
QSet<int> AssetsOfGLTran(int Record);
// The transaction's lines (and a GL transaction's invoice applications) as
// stored, as one text to compare: what a change is held against.
QString GLTranLinesAsRead(bool Expense, int Record);
// Recomputes each asset's totals from its ledger.
void RecalcAssets(const QSet<int>& Assets);
