/*
 * Keeps the opening stock rows of `stokob` and their opening movements in `stokmove` in step.
 * listRows turns the window's working list into rows with normalised expiry dates, both for the
 * snapshot taken on open and for the save. Inside one RunSave, the save compares the list with
 * that snapshot and refuses any step touching a period the stock ledger is shut to. It then takes
 * back the old opening movements of open periods, writes the list's changes, and posts the
 * movements planned from `stokob` as it then stands. The figure helpers let a row left unchanged
 * keep its stored net amount.
 */
#include "masters/stockopening.h"

#include "core/utils.h"
#include "services/companydata.h"
#include "masters/glopening.h"
#include "masters/openinglists.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"
#include "services/stockcosting.h"
#include "services/stockposting.h"

#include <exception>

// For example, 4 × 2.3333 = 9.3332 gives 9.33.
double StockOpeningNetAmount(double Qty, double UnitAmt) { return RoundDecimals(2, UnitAmt * Qty); }

double EditedStockOpeningNetAmount(double Qty, double UnitAmt, const std::optional<StockOpeningFigures>& Opened)
{
    // Both figures must equal the opened ones exactly. If a row opened with qty 10, unit 1.2345
    // and stored net 12.34, it keeps 12.34; changing qty to 11 gives 13.58.
    if (Opened && Qty == Opened->qty && UnitAmt == Opened->unitamt) return Opened->netamt;
    return StockOpeningNetAmount(Qty, UnitAmt);
}

QString CheckStockOpeningUnitAmount(double UnitAmt, const std::optional<StockOpeningFigures>& Opened)
{
    // A negative value passes only when it equals the opened unit amount; a new row typed with -1
    // is refused.
    if (UnitAmt < 0.0 && !(Opened && UnitAmt == Opened->unitamt)) return QStringLiteral("Value cannot be negative");
    return QString();
}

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
    // Only when no item has this code is it tried as a barcode; the first row found is used.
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
    // Replaces the typed text with the item's code, so a barcode entry ends up holding the code.
    out.code = row.value(1).toString();
    out.name = row.value(2).toString();
    out.ums = row.value(3).toString();
    // found and record stay set here, so callers must test error, not just found.
    if (row.value(4).toBool()) out.error = QStringLiteral("Non-stock codes not allowed for opening balances");
    return out;
}

namespace {

// The fields compared and written; the column list of the insert below mirrors them.
const QStringList kFields = {QStringLiteral("stkrecno"), QStringLiteral("trandate"), QStringLiteral("ref"),
                             QStringLiteral("desc"),     QStringLiteral("qty"),      QStringLiteral("unitamt"),
                             QStringLiteral("netamt"),   QStringLiteral("expdate")};

// An expiry date before 01/01/1900 is stored empty.
QVariant expiry(const QVariant& Value)
{
    const QDate d = Value.toDate();
    // An invalid date or one before 1900 becomes null; for example, 31/12/1899 is stored empty.
    return d.isValid() && d >= QDate(1900, 1, 1) ? QVariant(d) : QVariant();
}

cdata::ChildRows listRows(db::DataSet& List)
{
    cdata::ChildRows rows = openinglist::rows(List, kFields);
    // Applied both to the snapshot and to the rows saved, so both sides compare the same form.
    for (QVariantMap& row : rows) row.insert(QStringLiteral("expdate"), expiry(row.value(QStringLiteral("expdate"))));
    return rows;
}

QString withRow(const QString& Why, const QVariantMap& Row)
{
    // The item's code is looked up by stkrecno, giving for example "(item A1, ref. OB1)"; the code
    // is empty when the item no longer exists.
    const QString code = cdata::scalar(QStringLiteral("select code from stokdat where record=:nRecord"),
                                       {{QStringLiteral("nRecord"), Row.value(QStringLiteral("stkrecno"))}})
                             .toString();
    return Why + QStringLiteral(" (item ") + code + QStringLiteral(", ref. ") + Row.value(QStringLiteral("ref")).toString() +
           QLatin1Char(')');
}

// No opening stock dated in a period the stock ledger is shut to is added,
// changed or removed: judged inside the save's transaction on the rows as
// stored.
QString judgeRows(const cdata::ListChanges& Changes, const ClosedYear& Closed)
{
    // The stored dates, keyed by record, so changed and removed rows are judged by their date in
    // stokob now, not by the date this window read.
    QHash<qint64, QDate> stored;
    for (const db::Row& r : cdata::select(QStringLiteral("select record, trandate from stokob")).rows)
        stored.insert(r.value(0).toLongLong(), r.value(1).toDate());
    const auto storedDate = [&stored](const QVariantMap& Row) {
        return stored.value(Row.value(QStringLiteral("record")).toLongLong());
    };
    for (const cdata::ListChange& c : Changes.changed) {
        // A changed row is checked twice, on its stored date and on its new date, so it can be
        // moved neither out of nor into a shut period.
        if (const QString why = StockOpeningRowRefusal(ClosedPeriodStep::Change, storedDate(c.asRead), Closed); !why.isEmpty())
            return withRow(why, c.asRead);
        if (const QString why = CheckStockClosedPeriod(c.now.value(QStringLiteral("trandate")).toDate(), Closed); !why.isEmpty())
            return withRow(why, c.now);
    }
    for (const QVariantMap& r : Changes.removed) {
        if (const QString why = StockOpeningRowRefusal(ClosedPeriodStep::Delete, storedDate(r), Closed); !why.isEmpty())
            return withRow(why, r);
    }
    for (const QVariantMap& r : Changes.added) {
        if (const QString why = CheckStockClosedPeriod(r.value(QStringLiteral("trandate")).toDate(), Closed); !why.isEmpty())
            return withRow(why, r);
    }
    // The first refusal found is returned; rows added are checked only on their new date.
    return QString();
}

}  // namespace

QString StockOpeningRowRefusal(ClosedPeriodStep Step, const QDate& Date, const ClosedYear& Closed)
{
    const QString opens = StockClosedPeriodOpensOn(Date, Closed);
    // Empty when StockClosedPeriodOpensOn finds no opening day for the date.
    return opens.isEmpty() ? QString() : ClosedPeriodRefusal(Step, opens);
}

QString StockOpeningRowRefusal(ClosedPeriodStep Step, const QDate& Date)
{
    // A row not yet stored has no valid date and passes without reading the closed year.
    return Date.isValid() ? StockOpeningRowRefusal(Step, Date, ReadClosedYear()) : QString();
}

cdata::ChildRows ReadStockOpeningBalances(db::DataSet& List) { return listRows(List); }

SaveResult SaveStockOpeningBalances(db::DataSet& List, const cdata::ChildRows& AsRead, const ui::Progress& Progress)
{
    return RunSave(QStringLiteral("SaveStockOpeningBalances"), [&]() -> QString {
        // Read once, so judging, removing and posting all see the same closings.
        const ClosedYear closed = ReadClosedYear();
        const cdata::ChildRows rows = listRows(List);
        // Judged before anything is written.
        if (const QString why = judgeRows(cdata::listChanges(QStringLiteral("stokob"), kFields, AsRead, rows), closed);
            !why.isEmpty())
            return why;
        Progress.step(QStringLiteral("Removing previous..."));
        // A receipt is taken out again; an opening issue (stored unsigned)
        // is put back. The movements of a shut period stay as they are:
        // their rows cannot have changed. Those of a period a stock
        // consolidation took in are gone into its opening movements (dated
        // the day after, and taken back and posted again here as every
        // other).
        const db::Result old = cdata::select(QStringLiteral("select record, stkrecno, isin, qty, trandate from stokmove where ob "));
        for (const db::Row& row : old.rows) {
            // A valid open day means the movement lies in a shut period; such movements stay, and
            // the plan below drops them, so they are neither taken back nor posted twice.
            if (StockClosedPeriodOpenDay(row.value(4).toDate(), closed).isValid()) continue;
            // isin is inverted, so the adjustment runs opposite to the movement's original
            // direction.
            AdjustQtyOnHand(row.value(1).toInt(), !row.value(2).toBool(), row.value(3).toDouble());
            cdata::execute(QStringLiteral("delete from stokmove where record=:nRecord"), {{QStringLiteral("nRecord"), row.value(0)}});
        }

        Progress.step(QStringLiteral("Saving changes..."));
        // An item's opening added on another workstation meanwhile refuses
        // an opening of the same item added here.
        for (const db::FieldValues& row : cdata::writeListRows(QStringLiteral("stokob"), kFields, AsRead, rows,
                                                               {{QStringLiteral("valerror"), QString()}},
                                                               {{QStringLiteral("stkrecno")}, QString()})) {
            const auto value = [&row](const char* Field) { return openinglist::valueOf(row, Field); };
            // "desc" is quoted because DESC is an SQL keyword.
            cdata::execute(
                QStringLiteral("insert into stokob (stkrecno, trandate, ref, \"desc\", qty, unitamt, netamt, expdate) "
                               "values (:nStkrecno, :dTrandate, :cRef, :cDesc, :nQty, :nUnitamt, :nNetamt, :dExpdate) "),
                {{QStringLiteral("nStkrecno"), value("stkrecno")},
                 {QStringLiteral("dTrandate"), value("trandate")},
                 {QStringLiteral("cRef"), value("ref")},
                 {QStringLiteral("cDesc"), value("desc")},
                 {QStringLiteral("nQty"), value("qty")},
                 {QStringLiteral("nUnitamt"), value("unitamt")},
                 {QStringLiteral("nNetamt"), value("netamt")},
                 {QStringLiteral("dExpdate"), value("expdate")}});
        }
        // The opening movements are those of the rows as they now stand,
        // this window's and any another workstation saved.
        QVector<StockMovement> plan = PlanStoredOpeningStock();
        // Drops movements dated in a shut period, matching the removal step above.
        plan.removeIf([&closed](const StockMovement& m) { return StockClosedPeriodOpenDay(m.trandate, closed).isValid(); });
        int done = 0;
        for (const StockMovement& m : plan) {
            PostStockMovement(m);
            // The progress counts against the plan after the shut-period movements are removed.
            Progress.position(++done, int(plan.size()));
        }
        WriteUserLog(QStringLiteral("Manage Opening Stock Balances"), QStringLiteral("OBSTOCK"), QString());
        // The costs are only marked stale here, not recomputed inside the save.
        MarkStockCostsStale();
        return QString();
    });
}
