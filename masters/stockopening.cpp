#include "masters/stockopening.h"

#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "services/companydata.h"
#include "masters/openinglists.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"
#include "services/stockcosting.h"
#include "services/stockposting.h"

#include <exception>

double StockOpeningNetAmount(double Qty, double UnitAmt) { return RoundDecimals(2, UnitAmt * Qty); }

StockItemCheck CheckOpeningStockCode(const QString& Code)
{
    StockItemCheck out;
    out.code = Code;
    if (Code.trimmed().isEmpty()) {
        out.error = QStringLiteral("Blank code not allowed");
        return out;
    }
    db::Result r =
        cdata::select(QStringLiteral("select record, code, name, ums, nonstock from stokdat where code=:cCode"),
                      {{QStringLiteral("cCode"), Code}});
    if (r.rows.isEmpty())
        r = cdata::select(
            QStringLiteral("select record, code, name, ums, nonstock from stokdat where barcode=:cBarcode"),
            {{QStringLiteral("cBarcode"), Code}});
    if (r.rows.isEmpty()) {
        out.error = QStringLiteral("Code is not valid");
        return out;
    }
    const db::Row& row = r.rows.first();
    out.found = true;
    out.record = row.value(0).toInt();
    out.code = row.value(1).toString();
    out.name = row.value(2).toString();
    out.ums = row.value(3).toString();
    if (row.value(4).toBool()) out.error = QStringLiteral("Non-stock codes not allowed for opening balances");
    return out;
}

namespace {

QVariant expiry(const QVariant& Value)
{
    const QDate d = Value.toDate();
    return d.isValid() && d >= QDate(1900, 1, 1) ? QVariant(d) : QVariant();
}

}  // namespace

bool SaveStockOpeningBalances(db::DataSet& List, const ui::Progress& Progress, QString* Error)
{
    try {
        db::Transaction tr(cdata::database());
        Progress.step(QStringLiteral("Removing previous..."));
        // A receipt is taken out again; an opening issue (stored unsigned)
        // is put back.
        const db::Result old = cdata::select(QStringLiteral("select stkrecno, isin, qty from stokmove where ob "));
        for (const db::Row& row : old.rows)
            AdjustQtyOnHand(row.value(0).toInt(), !row.value(1).toBool(), row.value(2).toDouble());
        cdata::execute(QStringLiteral("delete from stokmove where ob; delete from stokob; "));

        Progress.step(QStringLiteral("Saving changes..."));
        const int total = List.active() ? List.recordCount() : 0;
        int done = 0;
        openinglist::forEachRow(List, [&](const openinglist::FieldReader& Value) {
            const QVariant exp = expiry(Value(QStringLiteral("expdate")));
            PostStockMovement(PlanOpeningStock({.stkrecno = Value(QStringLiteral("stkrecno")).toInt(),
                                                .trandate = Value(QStringLiteral("trandate")).toDate(),
                                                .expdate = exp.toDate(),
                                                .ref = Value(QStringLiteral("ref")).toString(),
                                                .desc = Value(QStringLiteral("desc")).toString(),
                                                .qty = Value(QStringLiteral("qty")).toDouble(),
                                                .unitamt = Value(QStringLiteral("unitamt")).toDouble(),
                                                .netamt = Value(QStringLiteral("netamt")).toDouble()}));
            cdata::execute(
                QStringLiteral("insert into stokob (stkrecno, trandate, ref, \"desc\", qty, unitamt, netamt, expdate) "
                               "values (:nStkrecno, :dTrandate, :cRef, :cDesc, :nQty, :nUnitamt, :nNetamt, :dExpdate) "),
                {{QStringLiteral("nStkrecno"), Value(QStringLiteral("stkrecno"))},
                 {QStringLiteral("dTrandate"), Value(QStringLiteral("trandate"))},
                 {QStringLiteral("cRef"), Value(QStringLiteral("ref"))},
                 {QStringLiteral("cDesc"), Value(QStringLiteral("desc"))},
                 {QStringLiteral("nQty"), Value(QStringLiteral("qty"))},
                 {QStringLiteral("nUnitamt"), Value(QStringLiteral("unitamt"))},
                 {QStringLiteral("nNetamt"), Value(QStringLiteral("netamt"))},
                 {QStringLiteral("dExpdate"), exp}});
            Progress.position(++done, total);
        });
        WriteUserLog(QStringLiteral("Manage Opening Stock Balances"), QStringLiteral("OBSTOCK"), QString());
        MarkStockCostsStale();
        CommitSave(tr);
        return true;
    } catch (const db::Error& e) {
        if (Error) *Error = e.message();
    } catch (const std::exception& e) {
        if (Error) *Error = QString::fromLocal8Bit(e.what());
    }
    return false;
}
