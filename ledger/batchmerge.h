#pragma once
// The merge of a recurring GL batch into another GL batch: every
// transaction of the source that has lines is copied, under a new number and
// the merge date, with its lines, its GL rows (the GST row included), its
// invoice applications and their party-ledger rows, in one transaction.
// The source batch is never changed.

#include "platform/sys/progress.h"
#include "services/batchrules.h"
#include "services/saveoutcome.h"

#include <QDate>
#include <QString>

// The checks before merge mode, in order: the refusal to show (empty when
// the batch may be merged) and whether it is an error box (else a warning).
struct MergeRefusal {
    QString message;
    bool error = false;
};
MergeRefusal CheckMergeSource(const BatchInfo& Source);

struct MergeResult {
    bool ok = false;
    bool noRecords = false;  // the source held no transaction: nothing was written
    int merged = 0;          // transactions copied (those without lines are skipped)
    bool caution = false;    // a copied transaction had invoice applications
    SaveResult outcome;      // why a merge did not go through
};
// Runs the merge. A merge date refused by CheckGeneratedDocumentDate (a
// closed year, a GST-locked period) writes nothing: ok is false and the
// outcome is Refused with the reason. On an engine error, a lock or maintenance everything is
// rolled back (numbers and the user-log row included), ok is false and the
// outcome says why. Progress is told
// "Selecting...", then "Merging..." with the gauge per source transaction,
// and "Completed" with the gauge full.
MergeResult MergeRecurringBatch(const BatchInfo& Source, const BatchInfo& Target, const QDate& MergeDate,
                                const ui::Progress& Progress = {});

// The information text after a merge.
QString MergeSuccessMessage(const MergeResult& Result);
