/*
 * Writes the batch manager's changes to `batch` rows. Each save, delete or flag flip runs inside
 * RunSave together with its user-log row, and hands back the SaveResult through the optional
 * Outcome pointer. The ID check is shared: CheckBatchId runs it for the form, and SaveBatch runs
 * it again inside its own transaction. SaveBatch edits a copy and hands it back to the caller only
 * when the save went through. BatchRowStyle is a pure mapping that the grid uses for each row.
 */
#include "ledger/batches.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "services/companydata.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

#define S QStringLiteral

// The combined case is tested first, so a batch that is both locked and hidden gets orange rather
// than yellow or red.
QString BatchRowStyle(bool Locked, bool Hidden)
{
    if (Locked && Hidden) return S("BlackOnOrange");
    if (Locked) return S("YellowOnBlack");
    if (Hidden) return S("BlackOnRed");
    return {};
}

namespace {

// Adding refuses any existing row with the ID in the module. Changing refuses unless the only
// match is the batch's own record. For example, while changing record 12: matches {12} pass, but
// {12, 15} and {15} are both duplicates.
bool duplicateId(const QString& Module, const QString& BatchId, int OwnRecord, bool Adding)
{
    const db::Result rows =
        cdata::select(S("select record from batch where batchid=:cBatchid and module=:cModule and record>0 "),
                      {{S("cBatchid"), BatchId}, {S("cModule"), Module}});
    if (rows.rows.isEmpty()) return false;
    if (Adding) return true;
    return !(rows.rows.size() == 1 && rows.rows.first().value(0).toInt() == OwnRecord);
}

}  // namespace

QString CheckBatchId(const QString& Module, const QString& BatchId, int OwnRecord, bool Adding)
{
    // Blankness is judged on the trimmed ID, but the duplicate lookup compares the ID exactly as
    // given.
    if (BatchId.trimmed().isEmpty()) return S("Code cannot be blank");
    if (duplicateId(Module, BatchId, OwnRecord, Adding)) return S("Duplicate batch ID found");
    return {};
}

bool IsBatchInUse(const BatchInfo& Batch)
{
    // The in-use table name is built from the module, so module "GL" gives "batchgl".
    return IsRecordInUse(Batch.record, S("batch") + Batch.module.toLower());
}

BatchSaveResult SaveBatch(BatchInfo& Batch, bool Adding, const QString& LogModule, SaveResult* Outcome,
                          const QVariantMap& AsRead)
{
    // All work is done on a copy, so Batch keeps its old record and batchno if the save is refused
    // or fails.
    BatchInfo b = Batch;
    const SaveResult r = RunSave(S("SaveBatch"), [&]() -> QString {
        // A non-empty return refuses the save and writes nothing. This re-test is what stops two
        // workstations from both storing one ID between the form check and the write.
        if (duplicateId(b.module, b.batchid, b.record, Adding)) return S("Duplicate batch ID found");
        WriteUserLog(LogModule, Adding ? S("ADD") : S("CHANGE"), b.batchid + S(", ") + b.description);
        // One parameter map serves the insert, the read-back and the full update. On an add,
        // batchno is forced to 0 here and again in the copy below.
        const QVariantMap values = {{S("cBatchid"), b.batchid},
                                    {S("nBatchno"), Adding ? 0 : b.batchno},
                                    {S("cModule"), b.module},
                                    {S("nUserrecno"), b.userrecno},
                                    {S("dStartdate"), b.startdate},
                                    {S("dEnddate"), b.enddate},
                                    {S("lLocked"), b.locked},
                                    {S("cDescription"), b.description},
                                    {S("lRecurring"), b.recurring},
                                    {S("cAllowedusers"), b.allowedusers},
                                    {S("nRecord"), b.record}};
        if (Adding) {
            cdata::execute(S("insert into batch (batchid, batchno, module, userrecno, startdate, enddate, locked, "
                             "description, recurring, allowedusers) values (:cBatchid, :nBatchno, :cModule, "
                             ":nUserrecno, :dStartdate, :dEnddate, :lLocked, :cDescription, :lRecurring, "
                             ":cAllowedusers)"),
                           values);
            b.batchno = 0;
            // The new record is found again by ID and module, which relies on the duplicate test
            // just made inside this transaction.
            b.record =
                cdata::scalar(S("select record from batch where batchid=:cBatchid and module=:cModule"), values).toInt();
        } else if (!AsRead.isEmpty()) {
            // Only the fields that differ from AsRead are written, held against the values the
            // window read.
            cdata::updateChanged(S("batch"), b.record, AsRead,
                                 {{S("batchid"), b.batchid},
                                  {S("batchno"), b.batchno},
                                  {S("module"), b.module},
                                  {S("userrecno"), b.userrecno},
                                  {S("startdate"), b.startdate},
                                  {S("enddate"), b.enddate},
                                  {S("locked"), b.locked},
                                  {S("description"), b.description},
                                  {S("recurring"), b.recurring},
                                  {S("allowedusers"), b.allowedusers}});
        } else {
            // n is the count of rows updated; 0 means the record no longer exists.
            const qint64 n = cdata::execute(
                S("update batch set batchid=:cBatchid, batchno=:nBatchno, module=:cModule, userrecno=:nUserrecno, "
                  "startdate=:dStartdate, enddate=:dEnddate, locked=:lLocked, description=:cDescription, "
                  "recurring=:lRecurring, allowedusers=:cAllowedusers where record=:nRecord"),
                values);
            // A batch deleted meanwhile on another workstation is not added back.
            if (n != 1) throw db::Error(db::ErrRecordChanged, S("That record has been deleted or its ID changed"));
        }
        return {};
    });
    // Outcome is filled on every path, so the caller can tell a refusal from an engine failure.
    if (Outcome) *Outcome = r;
    // A refused save is reported as Duplicate and a failure as Failed. Batch is overwritten only
    // after a real save.
    if (r.outcome == SaveOutcome::Refused) return BatchSaveResult::Duplicate;
    if (!r.saved()) return BatchSaveResult::Failed;
    Batch = b;
    return BatchSaveResult::Saved;
}

bool DeleteBatch(const BatchInfo& Batch, SaveResult* Outcome)
{
    // The log row is written before the delete; both are inside one RunSave, so they commit or
    // roll back together.
    const SaveResult r = RunSave(S("DeleteBatch"), [&] {
        WriteUserLog(S("Delete Batch"), S("DELETE"), Batch.batchid + S(", ") + Batch.description);
        cdata::execute(S("delete from batch where record=:nRecord"), {{S("nRecord"), Batch.record}});
    });
    if (Outcome) *Outcome = r;
    return r.saved();
}

// The new value is !From, the flag as displayed and not as re-read. The log name follows From:
// Lock with From true gives "Unlock Batch"/"UNLOCK", and Hide with From false gives "Hide
// Batch"/"HIDE".
bool ToggleBatchFlag(const BatchInfo& Batch, BatchFlag Flag, bool From, SaveResult* Outcome)
{
    const bool lock = Flag == BatchFlag::Locked;
    const QString word = lock ? S("LOCK") : S("HIDE");
    const QString name = lock ? S("Lock") : S("Hide");
    const SaveResult r = RunSave(S("ToggleBatchFlag"), [&] {
        cdata::execute(lock ? S("update batch set locked=:lValue where record=:nRecord")
                            : S("update batch set hide=:lValue where record=:nRecord"),
                       {{S("lValue"), !From}, {S("nRecord"), Batch.record}});
        WriteUserLog((From ? S("Un") + name.toLower() : name) + S(" Batch"), (From ? S("UN") : QString()) + word,
                     Batch.batchid + S(", ") + Batch.description);
    });
    if (Outcome) *Outcome = r;
    return r.saved();
}
