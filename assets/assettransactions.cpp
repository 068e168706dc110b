#include "assets/assettransactions.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "services/asset_ledger.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"

#include <QSet>

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

}  // namespace

QStringList AssetTransactionTypeNames()
{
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
        type = t.isValid() ? t.toInt() : -1;
    }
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

bool DeleteAssetTransaction(int Record, const QString& Remarks)
{
    try {
        db::Transaction tx(cdata::database());
        const QVariantMap byRecord = {{S("nRecord"), Record}};
        WriteUserLog(S("Delete Asset Transaction"), S("DELEASSTRAN"), Remarks);
        QSet<int> assets;
        for (const db::Row& r :
             cdata::select(S("select farecno from aledger where trantype='GLTRAN' and tranrecno=:nRecord and "
                             "farecno>0"),
                           byRecord)
                 .rows)
            assets.insert(r.value(0).toInt());
        ReverseGLEntries(S("GLTRAN"), Record, true);
        cdata::execute(S("delete from arpgl where gltranrecno=:nRecord; delete from arledger where tranrecno=:nRecord "
                         "and trantype='GLTRAN'; delete from apledger where tranrecno=:nRecord and "
                         "trantype='GLTRAN'; delete from aledger where tranrecno=:nRecord and trantype='GLTRAN'; "),
                       byRecord);
        // An asset the transaction created goes with it once nothing else
        // in the asset ledger refers to it.
        cdata::execute(S("delete from asset where trantype='GLTRAN' and tranrecno=:nRecord and record not in (select "
                         "farecno from aledger)"),
                       byRecord);
        cdata::execute(S("delete from gltran where record=:nRecord"), byRecord);

        db::Query transactions(S("MyData"), S("select b.code, a.trandate, a.debit from aledger a left join atrntype b "
                                              "on (a.fatrnrecno=b.record) where a.farecno=:nFarecno and "
                                              "a.trantype='GLTRAN' "));
        db::Table& asset = dtaMod->tblAsset;
        const bool wasOpen = asset.active();
        if (!wasOpen) asset.open();
        asset.refresh();
        for (int a : assets) {
            if (asset.locate(S("record"), a)) RecalcAssetTotals(transactions, asset);
        }
        if (!wasOpen) asset.close();
        tx.commit();
        return true;
    } catch (const std::exception&) {
        try {
            if (dtaMod && dtaMod->tblAsset.active()) dtaMod->tblAsset.refresh();
        } catch (...) {
        }
        return false;
    }
}
