/*
 * Copies a recurring GL batch's transactions into a target batch on a chosen date.
 * CheckMergeSource gates merge mode first. MergeRecurringBatch then reads the source headers
 * outside the transaction, and inside one transaction gives each copied header a fresh number and
 * copies its lines, GL rows, arpgl applications and party-ledger rows. The global CurrentUserRecNo
 * is switched to the batch owner while lines are written and is restored afterwards.
 * MergeSuccessMessage builds the text from the MergeResult counts.
 */
#include "ledger/batchmerge.h"

#include "core/globals.h"
#include "core/gltypes.h"
#include "ledger/gltransactions.h"
#include "ledger/gltransactions_p.h"
#include "platform/db/database.h"
#include "services/arap_posting.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"
#include "services/numbering.h"
#include "services/postingplan.h"

#include <exception>

#define S QStringLiteral

MergeRefusal CheckMergeSource(const BatchInfo& Source)
{
    MergeRefusal r;
    // A locked batch is named "locked" even if it is recurring; an unlocked non-recurring one is
    // named "normal". Only the empty-batch refusal below is flagged as an error; the others are
    // warnings.
    if (!Source.recurring || Source.locked) {
        r.message = S("A ") + (Source.locked ? S("locked") : S("normal")) +
                    S(" batch cannot be used for merging recurring into other transactions");
        return r;
    }
    // The in-charge user of the batch, or anyone with override, may merge it.
    if (Source.userrecno != CurrentUserRecNo && !CurrentUserOverride) {
        r.message = S("Only the user in-charge of this batch or a user with override permission can merge this batch");
        return r;
    }
    if (cdata::scalar(S("select count(record) as record from gltran where batchrecno=:nBatchrecno"),
                      {{S("nBatchrecno"), Source.record}})
            .toInt() < 1) {
        r.message = S("There are no records in this batch");
        r.error = true;
    }
    return r;
}

namespace {

// gltranrecno2 keeps the source line's record, so the applications of that source line can be
// matched to it during the copy.
GLTranLine lineOf(const db::Result& rows, int i)
{
    GLTranLine l;
    l.gltranrecno2 = rows.value(i, S("record")).toInt();
    l.glrecno = rows.value(i, S("glrecno")).toInt();
    l.desc = rows.value(i, S("desc")).toString();
    l.debit = rows.value(i, S("debit")).toDouble();
    l.credit = rows.value(i, S("credit")).toDouble();
    // The tax code, GST amounts and flags go with the line, so that the copy
    // posts the GST row and balances as the original does.
    l.taxrecno = rows.value(i, S("taxrecno")).toInt();
    l.taxdebit = rows.value(i, S("taxdebit")).toDouble();
    l.taxcredit = rows.value(i, S("taxcredit")).toDouble();
    for (const QString& f : GSTFlagNames()) l.flags.insert(f, rows.value(i, f).toBool());
    l.isdebit = rows.value(i, S("isdebit")).toBool();
    return l;
}

}  // namespace

MergeResult MergeRecurringBatch(const BatchInfo& Source, const BatchInfo& Target, const QDate& MergeDate,
                                const ui::Progress& Progress)
{
    MergeResult result;
    Progress.step(S("Selecting..."));
    const db::Result sources =
        cdata::select(S("select * from gltran where batchrecno=:nBatchrecno order by record"),
                      {{S("nBatchrecno"), Source.record}});
    // An empty source returns before any transaction is opened, with noRecords set and ok false.
    if (sources.rows.isEmpty()) {
        result.noRecords = true;
        return result;
    }
    try {
        db::Transaction tx(cdata::database());
        // The copies post on the merge date: never into a closed year or a
        // GST-locked period; judged inside the transaction that writes them.
        if (const QString why = CheckGeneratedDocumentDate(MergeDate); !why.isEmpty()) {
            result.outcome = SaveResult{SaveOutcome::Refused, why};
            return result;
        }
        // The closed year is read once and used when planning the party rows of every copied line.
        const ClosedYear closed = ReadClosedYear();
        WriteUserLog(S("Merge Batch"), S("MERGE"), Source.batchid + S(", ") + Source.description);
        // Every copied header and its rows are stamped with the source batch's owner, not the user
        // running the merge.
        const int owner = Source.userrecno;
        const int count = static_cast<int>(sources.rows.size());
        Progress.position(0, count);
        Progress.step(S("Merging..."));
        for (int s = 0; s < count; ++s) {
            Progress.position(s + 1, count);
            const int sourceRecord = sources.value(s, S("record")).toInt();
            const QVariantMap bySource = {{S("nGltranrecno"), sourceRecord}};
            const db::Result lines =
                cdata::select(S("select * from gltran2 where gltranrecno=:nGltranrecno order by record"), bySource);
            // A transaction with no lines is skipped before a number is drawn, so it uses no
            // number and does not count toward merged.
            if (lines.rows.isEmpty()) continue;
            // All applications of the source transaction are loaded once; the line loop below
            // picks out those of each line.
            const db::Result apps = cdata::select(
                S("select * from arpgl where gltranrecno=:nGltranrecno order by gltranrecno, gltranrecno2, record"),
                bySource);

            GLTranHeader h;
            h.trantype = sources.value(s, S("trantype")).toString();
            QString src;
            // The document source of the transaction type chooses which number sequence the copy
            // draws from.
            GetSourceDocOfGLType(h.trantype, src);
            // Every number tried is used up.
            do {
                // NextDocumentNumber is called again until CheckGLTranNumber accepts the number as
                // new (record 0). Each rejected number is still consumed.
                NextDocumentNumber(src, h.tranno);
            } while (!CheckGLTranNumber(h.tranno, 0, true).isEmpty());
            ++result.merged;
            h.trandate = MergeDate;
            h.addref = sources.value(s, S("addref")).toString();
            h.payee = sources.value(s, S("payee")).toString();
            h.desc = sources.value(s, S("desc")).toString();
            h.entrytype = sources.value(s, S("entrytype")).toString();
            h.batchrecno = Target.record;
            // The header's amount is copied as stored, and valerror is stored empty.
            h.record = static_cast<int>(cdata::insert(S("gltran"), {{S("trantype"), h.trantype},
                                                                     {S("trandate"), h.trandate},
                                                                     {S("tranno"), h.tranno},
                                                                     {S("addref"), h.addref},
                                                                     {S("payee"), h.payee},
                                                                     {S("desc"), h.desc},
                                                                     {S("amt"), sources.value(s, S("amt"))},
                                                                     {S("userrecno"), owner},
                                                                     {S("entrytype"), h.entrytype},
                                                                     {S("valerror"), QString()},
                                                                     {S("batchrecno"), h.batchrecno}}));
            // The stored form of the new header is what PlanGLTranApplications needs to derive the
            // party rows for each line.
            const StoredGLTranHeader stored = StoredHeaderOf(h, h.record, owner);
            // The rows are the owner's, as the header is.
            const int user = CurrentUserRecNo;
            CurrentUserRecNo = owner;
            // The destructor restores the user when this iteration ends, including when an insert
            // throws, so the global never stays switched to the owner.
            struct Restore {
                int user;
                ~Restore() { CurrentUserRecNo = user; }
            } restore{user};
            for (int i = 0; i < lines.rows.size(); ++i) {
                const GLTranLine l = lineOf(lines, i);
                // The line is inserted first, and its GL rows (the GST row included) are posted
                // from it, so that newLine exists before any application points to it.
                const int newLine = InsertGLTranLine(h.record, l, false);
                PostGLTranLineRows(h, h.record, newLine, l);
                for (int a = 0; a < apps.rows.size(); ++a) {
                    // An application belongs to this line when its gltranrecno2 equals the source
                    // line's record kept by lineOf.
                    if (apps.value(a, S("gltranrecno2")).toInt() != l.gltranrecno2) continue;
                    result.caution = true;
                    const bool isDebtor = apps.value(a, S("debtor")).toBool();
                    cdata::insert(S("arpgl"), {{S("gltranrecno"), h.record},
                                               {S("gltranrecno2"), newLine},
                                               {S("arprecno"), apps.value(a, S("arprecno"))},
                                               {S("invref"), apps.value(a, S("invref"))},
                                               {S("invdate"), apps.value(a, S("invdate"))},
                                               {S("invamt"), apps.value(a, S("invamt"))},
                                               {S("amt"), apps.value(a, S("amt"))},
                                               {S("debtor"), isDebtor}});
                }
                // The party rows come from the applications just stored, as
                // the ledger rebuild writes them again.
                for (const ArApLedgerEntry& e : PlanGLTranApplications(stored, newLine, closed)) PostArApLedgerEntry(e);
            }
        }
        // The gauge is filled before the commit, so "Completed" is shown even though the commit
        // can still fail.
        Progress.position(count, count);
        Progress.step(S("Completed"));
        // CommitSave's returned note is passed on as the outcome's message on success.
        result.outcome.message = CommitSave(tx);
        result.ok = true;
    } catch (...) {
        // Any exception discards the partial counts: the result is reset, so merged is 0, caution
        // is false, ok is false, and only the outcome is kept.
        const SaveResult failed = SaveResultOf(std::current_exception(), S("MergeRecurringBatch"));
        result = MergeResult{};
        result.outcome = failed;
    }
    return result;
}

QString MergeSuccessMessage(const MergeResult& Result)
{
    // The plural follows the count: 1 gives "1 transaction merged successfully" and 3 gives "3
    // transactions merged successfully".
    QString text = QString::number(Result.merged) + S(" transaction") + (Result.merged == 1 ? QString() : S("s")) +
                   S(" merged successfully");
    if (Result.caution) {
        text += S("\nCAUTION: Debtor/Creditor related transactions merged. Please review transactions to make changes "
                  "to relevant fields.");
    }
    return text;
}
