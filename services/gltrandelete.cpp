/*
 * Deletes one GL transaction and everything it posted, as a single save run through RunSave. The
 * lambda refuses a transaction dated in a closed period and writes the user-log row first. It then
 * collects the assets the transaction's asset-ledger rows name, reverses and deletes its GL rows
 * and lines, removes its party-ledger and asset-ledger rows, its orphaned assets and the header,
 * and frees the claims it posted. Last it recalculates the totals of the assets it touched. When
 * the save fails, the cached asset table is refreshed so it matches the rolled-back database.
 */
#include "services/gltrandelete.h"

#include "core/dtamod.h"
#include "core/literal.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "services/asset_ledger.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"

#include <QSet>

namespace {

// The asset table's cached rows after a rollback: they may hold totals that
// were never committed.
void refreshAssets()
{
    // Errors are swallowed here because this runs after the save has already failed, and the
    // caller only reports that failure.
    try {
        if (dtaMod && dtaMod->tblAsset.active()) dtaMod->tblAsset.refresh();
    } catch (...) {
    }
}

}  // namespace

void ReleaseClaimsPostedBy(int Record)
{
    // A claim that was never posted carries gltranrecno 0, so a record of 0 or below would match
    // every unposted claim; the guard leaves them alone.
    if (Record <= 0) return;
    cdata::execute(S("update exclaim set posted=False, gltranrecno=0 where gltranrecno=:nRecord"),
                   {{S("nRecord"), Record}});
}

bool DeleteGLTransaction(int Record, const QString& LogModule, const QString& LogAction,
                         const std::optional<QString>& Remarks, SaveResult* Outcome)
{
    const QVariantMap byRecord = {{S("nRecord"), Record}};
    // An empty string from the lambda means done. The refusal text from ClosedPeriodRefusal ends
    // the save without writing anything, and an engine error thrown inside it rolls the whole save
    // back.
    const SaveResult outcome = RunSave(S("DeleteGLTransaction"), [&]() -> QString {
        // Deleted by another workstation since the list showed it: refused
        // as a row gone, with nothing logged.
        cdata::requireRow(S("gltran"), Record);
        // Its rows may not leave a closed period, whatever the preferences say.
        const QString closedFrom = ClosedPeriodOpensOn(
            cdata::scalar(S("select trandate from gltran where record=:nRecord"), byRecord).toDate());
        if (!closedFrom.isEmpty())
            return ClosedPeriodRefusal(ClosedPeriodStep::Delete, closedFrom);
        const QString remarks =
            Remarks ? *Remarks
                    : cdata::scalar(S("select tranno from gltran where record=:nRecord"), byRecord).toString();
        WriteUserLog(LogModule, LogAction, remarks);
        // The asset records are read before the aledger rows are deleted below, because afterwards
        // no row is left that names them.
        QSet<int> assets;
        for (const db::Row& r : cdata::select(S("select farecno from aledger where trantype='GLTRAN' and "
                                                "tranrecno=:nRecord and farecno>0"),
                                              byRecord)
                                    .rows)
            assets.insert(r.value(0).toInt());
        // With Delete true this removes the GL rows and the lines of the "GLTRAN" source and
        // reopens the invoices its applications paid.
        ReverseGLEntries(S("GLTRAN"), Record, true);
        cdata::execute(S("delete from arpgl where gltranrecno=:nRecord; delete from arledger where tranrecno=:nRecord "
                         "and trantype='GLTRAN'; delete from apledger where tranrecno=:nRecord and "
                         "trantype='GLTRAN'; delete from aledger where tranrecno=:nRecord and trantype='GLTRAN'; "),
                       byRecord);
        // An asset the transaction created goes with it once nothing else in
        // the asset ledger refers to it.
        cdata::execute(S("delete from asset where trantype='GLTRAN' and tranrecno=:nRecord and not exists (select 1 "
                         "from aledger b where b.farecno=asset.record)"),
                       byRecord);
        // The header goes after its dependants. The orphan-asset delete just above already ran
        // after the aledger delete, so its not-exists test sees only the asset-ledger rows of
        // other transactions.
        cdata::execute(S("delete from gltran where record=:nRecord"), byRecord);
        // The claims lose their voucher in the same save, so a rollback keeps them posted.
        ReleaseClaimsPostedBy(Record);

        if (!assets.isEmpty()) {
            db::Query transactions(S("MyData"), S("select b.code, a.trandate, a.debit from aledger a left join "
                                                  "atrntype b on (a.fatrnrecno=b.record) where a.farecno=:nFarecno "
                                                  "and not a.ob "));
            // The asset and category tables are opened only when closed and put back in the state
            // they were found in. The refresh makes the cached rows reflect the deletes above.
            db::Table& asset = dtaMod->tblAsset;
            const bool wasOpen = asset.active();
            const bool catOpen = dtaMod->tblAssetcat.active();
            if (!catOpen) dtaMod->tblAssetcat.open();
            if (!wasOpen) asset.open();
            asset.refresh();
            for (int a : assets) {
                // An asset deleted above as an orphan is not found by locate and is skipped.
                if (asset.locate(S("record"), a)) RecalcAssetTotals(transactions, asset);
            }
            if (!wasOpen) asset.close();
            if (!catOpen) dtaMod->tblAssetcat.close();
        }
        return QString();
    });
    // The asset table may hold totals from RecalcAssetTotals that were rolled back, so it is
    // reread.
    if (!outcome.saved()) refreshAssets();
    if (Outcome) *Outcome = outcome;
    return outcome.saved();
}
