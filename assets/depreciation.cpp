/*
 * Computes monthly depreciation for every asset over a run's start-to-end months, all in one
 * transaction. First it refuses a closed or GST-locked date. It then removes the computed
 * asset-ledger rows and journals being replaced, and rebuilds each asset's totals from its ledger.
 * Next, for each asset still depreciable, it posts one journal per month charged. Each journal has
 * two GL lines, debiting the category's depreciation account and crediting its provision account,
 * and comes with a negative asset-ledger row, all dated at the end date. Figures are kept in whole
 * cents while charging, and are written back to the asset table by record before the user log and
 * commit.
 */
#include "assets/depreciation.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/gltypes.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "services/asset_ledger.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"

#include <cmath>
#include <functional>

namespace {

// Converts to whole cents with rounding to nearest, so repeated monthly charges add without
// floating drift. For example, 10.006 becomes 1001.
qint64 cents(double value) { return std::llround(value * 100.0); }

// Numbers months consecutively across years. December of year Y is 12Y+12 and January of Y+1 is
// 12Y+13, one apart, so differences count months.
int monthIndex(const QDate& d) { return d.year() * 12 + d.month(); }

struct Category {
    // depnrecno is the account debited on side 0 of each journal, and dprovrecno the account
    // credited on side 1.
    int depnrecno = 0;
    int dprovrecno = 0;
};

// Removes the computed journals dated From to To with everything they
// posted, and any asset row one of them created.
void removeComputedJournals(const QDate& From, const QDate& To)
{
    const QVariantMap dates = {{S("dDate1"), From}, {S("dDate2"), To}};
    const db::Result journals =
        cdata::select(S("select record from gltran where compdepn and trandate between :dDate1 and :dDate2 "), dates);
    // For each computed journal in range, its GL entries are reversed and the rows in other tables
    // that reference it by tranrecno are deleted. The journal headers themselves are deleted
    // afterwards, in one statement.
    for (const db::Row& row : journals.rows) {
        const int record = row.value(0).toInt();
        ReverseGLEntries(S("GLTRAN"), record, true);
        cdata::execute(S("delete from arpgl where gltranrecno=:nRecord; delete from arledger where tranrecno=:nRecord "
                         "and trantype='GLTRAN'; delete from apledger where tranrecno=:nRecord and "
                         "trantype='GLTRAN'; delete from aledger where tranrecno=:nRecord and trantype='GLTRAN'; "
                         "delete from asset where tranrecno=:nRecord and trantype='GLTRAN'; "),
                       {{S("nRecord"), record}});
    }
    cdata::execute(S("delete from gltran where compdepn and trandate between :dDate1 and :dDate2 "), dates);
}

}  // namespace

QString DepreciationDescription(const QDate& EndDate)
{
    // This text is used as the description of every journal, GL line and asset-ledger row of one
    // run. Its first 50 characters become the ledger's short description.
    return S("Depreciation charged for month ended ") + EndDate.toString(S("dd/MM/yyyy"));
}

QString DepreciationCompletedText(int Processed)
{
    // The noun is plural except for exactly one asset. 1 gives "1 asset processed." and 0 gives "0
    // assets processed.".
    return S("Computation completed. ") + QString::number(Processed) + S(" asset") +
           (Processed == 1 ? QString() : S("s")) + S(" processed.");
}

bool ComputedDepreciationExists(const QDate& Date)
{
    // Only computed journals dated exactly on Date count, not those on earlier dates of a range.
    return cdata::scalar(S("select count(*) from gltran where compdepn and trandate=:dDate2"), {{S("dDate2"), Date}})
               .toInt() > 0;
}

DepreciationResult RunDepreciation(const DepreciationRun& Run, const ui::Progress& Progress)
{
    DepreciationResult result;
    const QDate S0 = Run.startDate;
    const QDate E = Run.endDate;
    const QString description = DepreciationDescription(E);
    // The run removes the computed journals from its first date (the start
    // date when resetting, else the end date) and posts its journals at the
    // end date: none of that in a closed year or a GST-locked period.
    if (const QString why = CheckGeneratedDocumentDate(Run.reset ? S0 : E); !why.isEmpty()) {
        result.outcome = SaveResult{SaveOutcome::Refused, why};
        result.error = why;
        return result;
    }
    try {
        // Checked before the transaction, because after commit or failure the table module's asset
        // table is refreshed.
        if (!dtaMod) throw db::Error(db::ErrEngine, S("The table module has not been created"));
        db::Transaction tx(cdata::database());

        // The computed rows being replaced: the run's end date alone, or
        // every date of the range. Rows outside it stay, in the asset ledger
        // as in the general ledger.
        const QDate from = Run.reset ? S0 : E;
        Progress.step(S("Removing Previous Transactions..."));
        cdata::execute(S("delete from aledger where compdepn and compdepndate between :dDate1 and :dDate2 and "
                         "fatrnrecno in (select record from atrntype where code='DEPN'); "),
                       {{S("dDate1"), from}, {S("dDate2"), E}});
        // A reset zeroes every asset's current-period month count and depreciation, so the months
        // from the start date are charged again from nothing.
        if (Run.reset) cdata::execute(S("update asset set nomonthcurr=0, dpncurr=0.00"));

        // Counts the months inclusively. A start in March and an end in May of the same year give
        // 5-3+1 = 3. An end before the start gives 0 or less, and no month is charged.
        const int months = monthIndex(E) - monthIndex(S0) + 1;
        const QVariant depnType = cdata::scalar(S("select record from atrntype where code='DEPN'"));
        // The DEPN type record is -1 when the DEPN type is missing. The batch record stays 0 when
        // no batch id is given or none matches.
        const int depnTypeRecord = depnType.isValid() ? depnType.toInt() : -1;
        const QString jvType = cdata::scalar(S("select typeno from gltype where srcdoc='JV' ")).toString();
        int batchRecord = 0;
        if (!Run.batchId.isEmpty()) {
            const QVariant b = cdata::scalar(S("select record from batch where module='GT' and batchid=:cBatchid"),
                                             {{S("cBatchid"), Run.batchId}});
            if (b.isValid()) batchRecord = b.toInt();
        }

        removeComputedJournals(from, E);
        const ClosedYear closed = ReadClosedYear();

        // The assets are worked on in a copy of their rows and written back
        // by record: the table module's asset table would read its row list
        // again after each of the run's writes.
        db::Query asset(S("MyData"), S("select * from asset order by record"));
        asset.open();

        // The figures rebuilt from the asset ledger, so removed months no
        // longer count.
        db::Query transactions(S("MyData"), S("select b.code, a.trandate, a.debit from aledger a left join atrntype b "
                                              "on (a.fatrnrecno=b.record) where a.farecno=:nFarecno and "
                                              "a.trantype='GLTRAN' "));
        const int assetCount = asset.recordCount();
        // One pass over the assets, telling Progress which one it is on.
        auto eachAsset = [&](const std::function<void()>& work) {
            int done = 0;
            Progress.position(0, assetCount);
            for (asset.first(); !asset.eof(); asset.next()) {
                Progress.step(S("Processing Asset ") + asset.fieldByName(S("code")).asString() + S("..."));
                work();
                Progress.position(++done, assetCount);
            }
        };
        Progress.step(S("Updating additional asset costs and disposal/scrap amounts..."));
        // This first pass must finish before charging starts, because the charging pass reads
        // pcost, addcost and the other totals it rebuilds.
        eachAsset([&] { RecalcAssetTotals(transactions, asset); });

        QString srcDoc;
        // srcDoc is the source document of the JV type, and NextDocumentNumber numbers each
        // journal from it.
        GetSourceDocOfGLType(jvType, srcDoc);
        eachAsset([&] {
            const int record = asset.fieldByName(S("record")).asInteger();
            const QDate bought = asset.fieldByName(S("pdate")).asDate();
            const qint64 total = cents(asset.fieldByName(S("pcost")).asFloat()) +
                                 cents(asset.fieldByName(S("addcost")).asFloat());
            const qint64 broughtForward = cents(asset.fieldByName(S("dpnbf")).asFloat());
            qint64 current = cents(asset.fieldByName(S("dpncurr")).asFloat());
            const bool disposed = asset.fieldByName(S("disposed")).asBoolean();
            const QDate soldDate = asset.fieldByName(S("solddate")).asDate();
            // An asset is skipped if it was bought after the end date, has no positive cost, was
            // disposed with a sale date on or before the end date, or has 1.00 or less left to
            // depreciate. For example, a total of 100000 cents, with 60000 brought forward and
            // 39900 current, leaves 100 and is skipped.
            if (bought > E || total <= 0 || (disposed && soldDate.isValid() && soldDate <= E) ||
                total - broughtForward - current <= 100)
                return;
            const db::Result cat =
                cdata::select(S("select depnrecno, dprovrecno from assetcat where record=:nRecord"),
                              {{S("nRecord"), asset.fieldByName(S("catrecno")).asInteger()}});
            // Without its category the asset has no accounts to charge.
            if (cat.rows.isEmpty()) return;
            const Category c{cat.rows.first().value(0).toInt(), cat.rows.first().value(1).toInt()};

            // The monthly charge is computed on the asset's own copied row and then read back as
            // dpnmonth. The asset counts as processed even when no month ends up charged.
            asset.edit();
            ComputeMonthlyDepreciation(asset);
            asset.post();
            const qint64 monthly = cents(asset.fieldByName(S("dpnmonth")).asFloat());
            ++result.processed;

            const int noMonth = asset.fieldByName(S("nomonth")).asInteger();
            const int noMonthBf = asset.fieldByName(S("nomonthbf")).asInteger();
            int noMonthCurr = asset.fieldByName(S("nomonthcurr")).asInteger();
            QDate month = S0;
            // Going from day 15 forward 20 days always lands in the next month, whatever day S0
            // falls on. Some month's 31st moves to its 15th, then to the 4th of the following
            // month.
            for (int i = 0; i < months; ++i, month = QDate(month.year(), month.month(), 15).addDays(20)) {
                // Months before the purchase month are passed over, but they still use up one of
                // the months of the range.
                if (bought.isValid() && monthIndex(month) - monthIndex(bought) < 0) continue;
                const qint64 remaining = total - broughtForward - current;
                // Charging stops once the asset's planned month count is reached. When no count is
                // set, it stops once no more than 1.00 remains.
                if ((noMonth != 0 && noMonthBf + noMonthCurr >= noMonth) || (noMonth == 0 && remaining <= 100)) break;
                // A full monthly charge is taken unless it would leave less than 1.00, in which
                // case the charge leaves exactly 1.00. For example, 25000 remaining against a
                // monthly charge of 24950 gives 24900, leaving 100.
                const qint64 charge = (monthly <= remaining && remaining - monthly >= 100) ? monthly : remaining - 100;
                const double amount = static_cast<double>(charge) / 100.0;
                current += charge;
                ++noMonthCurr;

                QString tranno;
                NextDocumentNumber(srcDoc, tranno);
                // Each month charged gets its own numbered journal, dated at the run's end date
                // rather than at that month. It is flagged compdepn so that removeComputedJournals
                // finds it next time.
                const int journal = static_cast<int>(cdata::insert(
                    S("gltran"), {{S("trantype"), jvType},
                                  {S("trandate"), E},
                                  {S("tranno"), tranno},
                                  {S("desc"), description},
                                  {S("amt"), amount},
                                  {S("userrecno"), CurrentUserRecNo},
                                  {S("entrytype"), S("N")},
                                  {S("batchrecno"), batchRecord},
                                  {S("compdepn"), true}}));
                const StoredGLTranHeader header{.record = journal,
                                                .trandate = E,
                                                .tranno = tranno,
                                                .desc = description,
                                                .userrecno = CurrentUserRecNo,
                                                .batchrecno = batchRecord};
                // Side 0 debits the depreciation account and side 1 credits the provision account
                // with the same amount. Each stored line is planned against the closed year and
                // posted to the GL at once.
                for (int side = 0; side < 2; ++side) {
                    const int account = side == 0 ? c.depnrecno : c.dprovrecno;
                    const int line = static_cast<int>(cdata::insert(
                        S("gltran2"), {{S("gltranrecno"), journal},
                                       {S("glrecno"), account},
                                       {S("desc"), description},
                                       {S("debit"), side == 0 ? amount : 0.0},
                                       {S("credit"), side == 0 ? 0.0 : amount},
                                       {S("farecno"), record},
                                       {S("fatrnrecno"), depnTypeRecord}}));
                    // The journal's rows as the ledger rebuild posts them again.
                    const StoredGLTranLine stored{.record = line,
                                                  .glrecno = account,
                                                  .desc = description,
                                                  .debit = side == 0 ? amount : 0.0,
                                                  .credit = side == 0 ? 0.0 : amount};
                    for (const GLEntry& g : PlanGLTranLine(header, stored, 0, closed)) PostGLEntry(g);
                }
                // The charge goes into the asset ledger as a negative debit.
                cdata::insert(S("aledger"), {{S("farecno"), record},
                                             {S("trandate"), E},
                                             {S("tranno"), tranno},
                                             {S("addref"), QString()},
                                             {S("desc"), description},
                                             {S("sdesc"), description.left(50)},
                                             {S("debit"), -amount},
                                             {S("trantype"), S("GLTRAN")},
                                             {S("tranrecno"), journal},
                                             {S("fatrnrecno"), depnTypeRecord},
                                             {S("userrecno"), CurrentUserRecNo},
                                             {S("ob"), false},
                                             {S("compdepn"), true},
                                             {S("compdepndate"), E}});
                ++result.journals;
            }
            // The new current depreciation and month count are stored in the copied row. The
            // charging loop reads them only once per asset, so they are written after it.
            asset.edit();
            asset.fieldByName(S("dpncurr")).setAsFloat(static_cast<double>(current) / 100.0);
            asset.fieldByName(S("nomonthcurr")).setAsInteger(noMonthCurr);
            asset.post();
        });

        // Every asset row is written back, charged or not, including the totals rebuilt by the
        // first pass. An invalid sale date is stored as NULL.
        for (asset.first(); !asset.eof(); asset.next()) {
            QVariantMap v{{S("nRecord"), asset.fieldByName(S("record")).asInteger()}};
            for (const char* f : {"pcost", "addcost", "dpnbf", "dpncurr", "sold", "dpnmonth", "dpnlast"})
                v.insert(S(f), asset.fieldByName(S(f)).asFloat());
            v.insert(S("nomonthcurr"), asset.fieldByName(S("nomonthcurr")).asInteger());
            v.insert(S("disposed"), asset.fieldByName(S("disposed")).asBoolean());
            const QDate sold = asset.fieldByName(S("solddate")).asDate();
            v.insert(S("solddate"), sold.isValid() ? QVariant(sold) : QVariant());
            cdata::execute(S("update asset set pcost=:pcost, addcost=:addcost, dpnbf=:dpnbf, dpncurr=:dpncurr, "
                             "nomonthcurr=:nomonthcurr, disposed=:disposed, sold=:sold, solddate=:solddate, "
                             "dpnmonth=:dpnmonth, dpnlast=:dpnlast where record=:nRecord"),
                           v);
        }

        WriteUserLog(Run.logModule, S("COMPDEPN"), DateToStr(S0) + S(", ") + DateToStr(E));
        // The save message that CommitSave returns becomes the outcome's message. ok is set only
        // after the commit succeeds.
        result.outcome = SaveResult{SaveOutcome::Saved, CommitSave(tx)};
        result.ok = true;
        // Refreshed after the commit so the table module's asset table shows the new depreciation
        // figures.
        if (dtaMod->tblAsset.active()) dtaMod->tblAsset.refresh();
    } catch (...) {
        // Any failure discards the counts gathered so far, so a failed run reports zero assets
        // processed and zero journals.
        result = DepreciationResult{};
        result.outcome = SaveResultOf(std::current_exception(), S("RunDepreciation"));
        result.error = result.outcome.message;
        // The asset table's rows were read inside the rolled-back work.
        try {
            if (dtaMod && dtaMod->tblAsset.active()) dtaMod->tblAsset.refresh();
        } catch (...) {
        }
    }
    return result;
}
