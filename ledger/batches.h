#pragma once
// The batch manager's writes: save, delete, lock and hide of `batch` rows,
// each with its user-log row in one transaction, and the colour a batch row
// is drawn in. The rules that the managers apply to a chosen batch are in
// services/batchrules.h.

#include "services/batchrules.h"
#include "services/saveoutcome.h"

#include <QString>
#include <QVariantMap>

// The grid style of a batch row: locked yellow ("YellowOnBlack"), hidden red
// ("BlackOnRed"), both orange ("BlackOnOrange"); empty for the normal style.
QString BatchRowStyle(bool Locked, bool Hidden);

// The batch ID check of the batch form: "Code cannot be blank" for a blank
// ID; "Duplicate batch ID found" when the module holds the ID already (while
// changing, a row other than the batch itself). Empty when it passes.
QString CheckBatchId(const QString& Module, const QString& BatchId, int OwnRecord, bool Adding);

// The batch is referred to by a document or transaction of its module.
bool IsBatchInUse(const BatchInfo& Batch);

enum class BatchSaveResult { Saved, Duplicate, Failed };

// Saves the batch form's row in one transaction: the user-log row (module
// LogModule, action "ADD" or "CHANGE", remarks batch ID + ", " +
// description), then the insert (batchno 0) or the update of `batchid`,
// `batchno`, `module`, `userrecno`, `startdate`, `enddate`, `locked`,
// `description`, `recurring` and `allowedusers`; `hide` is never written.
// The duplicate batch-ID test is repeated inside the transaction, so that two
// workstations cannot both store one ID. On Saved, Batch.record is the
// saved row's record. Duplicate and Failed write nothing (Batch is left as
// it was); Outcome, when given, tells why (a lock, the folder under
// maintenance, the engine's failure).
// A change with AsRead (the batch's row as the window read it) writes only
// the fields that differ from it, held against it: another workstation's
// change to the same field, or the batch deleted meanwhile, fails with
// Outcome Changed.
BatchSaveResult SaveBatch(BatchInfo& Batch, bool Adding, const QString& LogModule, SaveResult* Outcome = nullptr,
                          const QVariantMap& AsRead = {});

// Deletes the batch with its user-log row ("Delete Batch", "DELETE") in one
// transaction; false (nothing written) on an engine error, Outcome telling
// why. The in-use test is the caller's, made before.
bool DeleteBatch(const BatchInfo& Batch, SaveResult* Outcome = nullptr);

enum class BatchFlag { Locked, Hidden };
// Flips `locked` or `hide` of the batch as stored with its user-log row
// ("Lock Batch"/"Unlock Batch", "Hide Batch"/"Unhide Batch") in one
// transaction; From is the flag as displayed. False on an engine error,
// Outcome telling why.
bool ToggleBatchFlag(const BatchInfo& Batch, BatchFlag Flag, bool From, SaveResult* Outcome = nullptr);
