#include "ledger/batches.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "services/companydata.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"

#include <exception>

#define S QStringLiteral

QString BatchRowStyle(bool Locked, bool Hidden)
{
    if (Locked && Hidden) return S("BlackOnOrange");
    if (Locked) return S("YellowOnBlack");
    if (Hidden) return S("BlackOnRed");
    return {};
}

namespace {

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
    if (BatchId.trimmed().isEmpty()) return S("Code cannot be blank");
    if (duplicateId(Module, BatchId, OwnRecord, Adding)) return S("Duplicate batch ID found");
    return {};
}

bool IsBatchInUse(const BatchInfo& Batch)
{
    return IsRecordInUse(Batch.record, S("batch") + Batch.module.toLower());
}

BatchSaveResult SaveBatch(BatchInfo& Batch, bool Adding, const QString& LogModule)
{
    try {
        db::Transaction tx(cdata::database());
        if (duplicateId(Batch.module, Batch.batchid, Batch.record, Adding)) return BatchSaveResult::Duplicate;
        WriteUserLog(LogModule, Adding ? S("ADD") : S("CHANGE"), Batch.batchid + S(", ") + Batch.description);
        const QVariantMap values = {{S("cBatchid"), Batch.batchid},
                                    {S("nBatchno"), Adding ? 0 : Batch.batchno},
                                    {S("cModule"), Batch.module},
                                    {S("nUserrecno"), Batch.userrecno},
                                    {S("dStartdate"), Batch.startdate},
                                    {S("dEnddate"), Batch.enddate},
                                    {S("lLocked"), Batch.locked},
                                    {S("cDescription"), Batch.description},
                                    {S("lRecurring"), Batch.recurring},
                                    {S("cAllowedusers"), Batch.allowedusers},
                                    {S("nRecord"), Batch.record}};
        if (Adding) {
            cdata::execute(S("insert into batch (batchid, batchno, module, userrecno, startdate, enddate, locked, "
                             "description, recurring, allowedusers) values (:cBatchid, :nBatchno, :cModule, "
                             ":nUserrecno, :dStartdate, :dEnddate, :lLocked, :cDescription, :lRecurring, "
                             ":cAllowedusers)"),
                           values);
            Batch.batchno = 0;
            Batch.record = cdata::scalar(S("select record from batch where batchid=:cBatchid and module=:cModule"),
                                         values)
                               .toInt();
        } else {
            const qint64 n = cdata::execute(
                S("update batch set batchid=:cBatchid, batchno=:nBatchno, module=:cModule, userrecno=:nUserrecno, "
                  "startdate=:dStartdate, enddate=:dEnddate, locked=:lLocked, description=:cDescription, "
                  "recurring=:lRecurring, allowedusers=:cAllowedusers where record=:nRecord"),
                values);
            // A batch deleted meanwhile on another workstation is not added back.
            if (n != 1) throw db::Error(db::ErrRecordChanged, S("That record has been deleted or its ID changed"));
        }
        tx.commit();
        return BatchSaveResult::Saved;
    } catch (const std::exception&) {
        return BatchSaveResult::Failed;
    }
}

bool DeleteBatch(const BatchInfo& Batch)
{
    try {
        db::Transaction tx(cdata::database());
        WriteUserLog(S("Delete Batch"), S("DELETE"), Batch.batchid + S(", ") + Batch.description);
        cdata::execute(S("delete from batch where record=:nRecord"), {{S("nRecord"), Batch.record}});
        tx.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ToggleBatchFlag(const BatchInfo& Batch, BatchFlag Flag, bool From)
{
    const bool lock = Flag == BatchFlag::Locked;
    const QString word = lock ? S("LOCK") : S("HIDE");
    const QString name = lock ? S("Lock") : S("Hide");
    try {
        db::Transaction tx(cdata::database());
        cdata::execute(lock ? S("update batch set locked=:lValue where record=:nRecord")
                            : S("update batch set hide=:lValue where record=:nRecord"),
                       {{S("lValue"), !From}, {S("nRecord"), Batch.record}});
        WriteUserLog((From ? S("Un") + name.toLower() : name) + S(" Batch"), (From ? S("UN") : QString()) + word,
                     Batch.batchid + S(", ") + Batch.description);
        tx.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
