/*
 * Lists the GL transactions that carry asset lines for a browse: the type names for its filter,
 * the transactions matching a type and an asset, the batch of a chosen transaction, and the
 * delete, which DeleteGLTransaction does. A transaction qualifies through a subquery on gltran2
 * lines whose farecno and fatrnrecno are both positive.
 */
#include "assets/assettransactions.h"

#include "core/globals.h"
#include "core/literal.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/gltrandelete.h"

QStringList AssetTransactionTypeNames()
{
    // "!ALL" heads the list so the filter can offer every type; ExtractAssetTransactions treats
    // that text as no type filter.
    QStringList names{S("!ALL")};
    for (const db::Row& r : cdata::select(S("select name from atrntype where code<>'OB' order by name")).rows)
        names << r.value(0).toString();
    return names;
}

QList<AssetTransaction> ExtractAssetTransactions(const QString& TypeName, int AssetRecord)
{
    int type = 0;
    if (TypeName != S("!ALL")) {
        const QVariant t = cdata::scalar(S("select record from atrntype where name=:cName"), {{S("cName"), TypeName}});
        // An unknown type name becomes -1, not 0: no line has a positive fatrnrecno equal to -1,
        // so the list comes back empty instead of showing every type.
        type = t.isValid() ? t.toInt() : -1;
    }
    // A parameter of 0 disables its test ("0 for any"); the IN subquery lists a transaction once
    // even when several of its lines match, and the left join keeps transactions whose trantype
    // has no gltype row, giving an empty description.
    const db::Result r = cdata::select(
        S("select a.record, a.trandate, b.srcdoc as trantypedesc, a.tranno, a.addref, a.desc, a.amt, a.locked, "
          "a.cancelled, a.printed, a.valerror, a.batchrecno from gltran a left join gltype b on (a.trantype=b.typeno) "
          "where a.record in (select gltranrecno from gltran2 where farecno>0 and fatrnrecno>0 and (:nFarecno=0 or "
          "farecno=:nFarecno) and (:nType=0 or fatrnrecno=:nType)) order by a.trandate, a.record"),
        {{S("nFarecno"), AssetRecord}, {S("nType"), type}});
    QList<AssetTransaction> list;
    for (const db::Row& row : r.rows) {
        AssetTransaction t;
        t.record = row.value(0).toInt();
        t.trandate = row.value(1).toDate();
        t.trantypedesc = row.value(2).toString();
        t.tranno = row.value(3).toString();
        t.addref = row.value(4).toString();
        t.desc = row.value(5).toString();
        t.amt = row.value(6).toDouble();
        t.locked = row.value(7).toBool();
        t.cancelled = row.value(8).toBool();
        t.printed = row.value(9).toBool();
        t.valerror = row.value(10).toString();
        t.batchrecno = row.value(11).toInt();
        list << t;
    }
    return list;
}

AssetTranBatch AssetTransactionBatch(int BatchRecord)
{
    AssetTranBatch b;
    const db::Result r = cdata::select(
        S("select record, batchid, description, locked, startdate, enddate from batch where record=:nRecord"),
        {{S("nRecord"), BatchRecord}});
    // A missing batch gets a placeholder with ProgramDate as both dates, record 0 and locked
    // false, so the caller can still fill its batch slots.
    if (r.rows.isEmpty()) {
        b.batchid = S("UNKNOWN");
        b.description = S("Unknown batch record");
        b.startdate = ProgramDate;
        b.enddate = ProgramDate;
        return b;
    }
    const db::Row& row = r.rows.first();
    b.record = row.value(0).toInt();
    b.batchid = row.value(1).toString();
    b.description = row.value(2).toString();
    b.locked = row.value(3).toBool();
    b.startdate = row.value(4).toDate();
    b.enddate = row.value(5).toDate();
    return b;
}

bool DeleteAssetTransaction(int Record, const QString& Remarks, SaveResult* Outcome)
{
    // The fixed texts are the user-log description and code of the delete.
    return DeleteGLTransaction(Record, S("Delete Asset Transaction"), S("DELEASSTRAN"), Remarks, Outcome);
}
