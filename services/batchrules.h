#pragma once
// The rules every manager applies to batches (`batch`): which batches a
// manager offers, who may open one, what a locked batch disables, the
// current batch kept in Settings, and the checks of a target batch for a
// transfer or a merge. The GL transaction manager, the batch manager and the
// document manager all go through these, so that they agree.
//
// The current batch lives in Settings:
//   slot::BatchId (25)          batch ID (text)
//   slot::BatchRecNo (26)       batch record; NoBatchChosen (-999) while none is chosen
//   slot::BatchDescription (27) description (text)
//   slot::BatchLocked (28)      locked, as the text "True" or "False"
//   slot::BatchDateFrom (29)    first allowed date (QDate)
//   slot::BatchDateTo (30)      last allowed date (QDate)
// slot::ModeWord (36) holds the module word and slot::BatchesOn (45) batch
// processing.
//
// Reads go through the front door (cdata) with bound values; engine errors
// reach the caller.

#include <QDate>
#include <QList>
#include <QString>

// Slot 26 while no batch is chosen; no document or transaction has it.
constexpr int NoBatchChosen = -999;

// The nine module words, in the order the batch manager offers them.
struct BatchModule {
    QString word;           // "GT", "DI", ...
    QString caption;        // "GT - General Ledger Transactions", ...
    QString documentTable;  // the table whose `batchrecno` refers to the module's batches
    int listCode = 0;       // module code of the batch's transaction list
};
const QList<BatchModule>& BatchModules();
// The document table of a module word ("gltran" for "GT"); empty when unknown.
QString BatchDocumentTable(const QString& Module);
// The list code of a module word; the stock adjustments' code for any word
// not listed.
int BatchListCode(const QString& Module);

// One `batch` row. record 0 = no such batch.
struct BatchInfo {
    int record = 0;
    QString batchid;
    int batchno = 0;
    QString module;
    int userrecno = 0;
    QDate startdate;
    QDate enddate;
    bool locked = false;
    QString description;
    bool recurring = false;
    QString allowedusers;
    bool hide = false;
};

// The batch with that record (record 0 when there is none).
BatchInfo ReadBatch(int Record);
// The batch of the module with that ID, compared exactly (record 0 when none).
BatchInfo FindBatch(const QString& Module, const QString& BatchId);

// A batch ID beginning "!!": a batch the program made for its own use.
bool IsReservedBatchId(const QString& BatchId);
// The batches a manager offers for selection: those of the module that are
// neither reserved ("!!") nor hidden, in batch-ID order.
QList<BatchInfo> SelectableBatches(const QString& Module);
// The batch a module works with while batch processing is off: its first
// batch in batch-ID order. Reserved "!!" batches are passed over, so that
// ordinary work never lands in a batch the program keeps for itself.
// record 0 when the module has none.
BatchInfo FirstBatchOfModule(const QString& Module);

// Batch processing (Settings slot 45).
bool BatchProcessingOn();

// "_" + record + "_" occurs in the allowed-users text.
bool IsAllowedUser(const QString& AllowedUsers, int UserRecNo);
// The allowed-users text of the records given: "_" followed by each record
// and "_"; a lone "_" for none.
QString AllowedUsersText(const QList<int>& UserRecNos);
// The current user may open the batch: its user in charge, a user with
// override (IsCurrentUserOrOverride), or one of its allowed users.
bool MayOpenBatch(const BatchInfo& Batch);
// The warning a manager shows when MayOpenBatch refuses.
QString BatchAccessRefusedMessage();

// Whether a batch's lock disables a manager's Add (Add From), Change,
// Cancel, Delete, Lock and Transfer: only while batch processing is on.
bool BatchLockDisablesButtons(bool BatchLocked);
// The same for the current batch (Settings slot 28).
bool CurrentBatchLockDisablesButtons();

// Puts the batch into Settings slots 25 to 30 (slot 28 as "True"/"False").
void SetCurrentBatch(const BatchInfo& Batch);
// Slot 26 := NoBatchChosen; the other slots keep what they hold.
void ClearCurrentBatch();
// Slot 26 > 0.
bool IsBatchChosen();
int CurrentBatchRecNo();
bool CurrentBatchLocked();

// While batch processing is on, a date outside the current batch's range
// (slots 29 and 30) fails with "Date is not within the batch's date range of "
// + start + " to " + end (dd/mm/yyyy). Msg is empty on success.
bool ValidateBatchDate(QString& Msg, const QDate& Date);

// What a user can do about a refused entry date, for the line under a form
// that says why Save is unavailable: a date outside the batch's range, one
// before the fiscal year's start (a closed year), one outside the allowed
// entry dates. Empty for other reasons.
QString EntryDateAdvice(const QString& Reason);
// The same for the date of an opening balance, which has no lines to leave
// out: a date a stock bring-forward shut is to be dated later.
QString OpeningBalanceDateAdvice(const QString& Reason);

// The check of a target batch ID (transfer to another batch, merge of a
// recurring batch), first failure wins: blank "Batch ID cannot be blank";
// the source batch's own ID "The target batch ID cannot be the same as the
// source batch ID"; no batch of Module with that ID "Target batch ID not
// found"; a locked one "Target batch ID is locked". On success Msg is empty
// and Target the batch found.
bool CheckTargetBatch(const QString& Module, const QString& SourceBatchId, const QString& TargetId, QString& Msg,
                      BatchInfo* Target = nullptr);
