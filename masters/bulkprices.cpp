/*
 * Runs bulk changes to the price table and builds the result texts the form shows. Each public
 * change passes its statements to runWhole as a lambda. runWhole opens a transaction, lets the
 * lambda fill a BulkRunResult and write its user-log row, then commits. A db::Error or
 * std::exception leaves the run uncommitted and comes back as an error text instead of a throw.
 */
#include "masters/bulkprices.h"

#include "platform/db/commitsave.h"
#include "services/companydata.h"
#include "platform/db/error.h"
#include "services/moduleaccess.h"

#include <exception>
#include <functional>

// 1 with "changed" gives "1 record changed"; 3 with "deleted" gives "3 records deleted".
QString RecordCountText(int Count, const QString& Verb)
{
    return QString::number(Count) + QStringLiteral(" record") + (Count == 1 ? QString() : QStringLiteral("s")) +
           QLatin1Char(' ') + Verb;
}

// The plural follows Selected, not Added: 2 of 3 gives "2 out of 3 records added", and 0 of 1
// gives "0 out of 1 record added".
QString FastAddText(int Added, int Selected)
{
    return QString::number(Added) + QStringLiteral(" out of ") + QString::number(Selected) + QStringLiteral(" record") +
           (Selected == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" added");
}

namespace {

// On a failure the result is reset to its defaults, so counts filled before the throw are dropped;
// ok stays false and only the message is set. db::Error is caught first so its own message() is
// reported. Other exception types pass through to the caller.
BulkRunResult runWhole(const std::function<void(BulkRunResult&)>& Work)
{
    BulkRunResult out;
    try {
        db::Transaction tr(cdata::database());
        Work(out);
        out.notDurable = CommitSave(tr);
        out.ok = true;
    } catch (const db::Error& e) {
        out = {};
        out.error = e.message();
    } catch (const std::exception& e) {
        out = {};
        out.error = QString::fromLocal8Bit(e.what());
    }
    return out;
}

}  // namespace

// Moves every price row of salesman OldSp, whatever its item or debtor. count is what execute
// returns for the update, and the log remarks read "From, To".
BulkRunResult ChangePriceSalesman(int OldSp, int NewSp, const QString& FromName, const QString& ToName)
{
    return runWhole([&](BulkRunResult& r) {
        r.count = static_cast<int>(
            cdata::execute(QStringLiteral("update price set arpsprecno=:nNewsp where arpsprecno=:nOldsp "),
                           {{QStringLiteral("nNewsp"), NewSp}, {QStringLiteral("nOldsp"), OldSp}}));
        WriteUserLog(QStringLiteral("Change Salesman"), QStringLiteral("CHANGESP"), FromName + QStringLiteral(", ") + ToName);
    });
}

// Sets one price on every row of the item, across all debtors, salesmen and dates. The log remarks
// pair the stock code with PriceText as given, not with Price.
BulkRunResult ChangeStockPrice(int StkRecNo, double Price, const QString& StockCode, const QString& PriceText)
{
    return runWhole([&](BulkRunResult& r) {
        r.count = static_cast<int>(
            cdata::execute(QStringLiteral("update price set price=:nPrice where stkrecno=:nStkrecno "),
                           {{QStringLiteral("nPrice"), Price}, {QStringLiteral("nStkrecno"), StkRecNo}}));
        WriteUserLog(QStringLiteral("Change Price"), QStringLiteral("CHANGEPRICE"), StockCode + QStringLiteral(", ") + PriceText);
    });
}

BulkRunResult FastAddPrices(const QString& Low, const QString& High, int StkRecNo, const QString& StockCode,
                            double Price, const QDate& Start, const QDate& End)
{
    return runWhole([&](BulkRunResult& r) {
        // Debtors without a salesman take the "NS" record. If no such row exists, the scalar reads
        // as 0 and that becomes their salesman.
        const int ns = cdata::scalar(QStringLiteral("select record from sp where code='NS'")).toInt();
        // A blank end of the range leaves that side open, so that no code is
        // left out whatever characters it holds.
        QString where;
        QVariantMap params{{QStringLiteral("nNs"), ns}};
        if (!Low.trimmed().isEmpty()) {
            where += QStringLiteral(" and arpcode>=:cArpcode1");
            params.insert(QStringLiteral("cArpcode1"), Low);
        }
        if (!High.trimmed().isEmpty()) {
            where += QStringLiteral(" and arpcode<=:cArpcode2");
            params.insert(QStringLiteral("cArpcode2"), High);
        }
        // The columns are read by position below: 0 is the debtor's record and 1 its salesman
        // after the "NS" substitution. Only debtors with a positive record are chosen.
        const db::Result debtors = cdata::select(
            QStringLiteral("select record, if(arpsprecno is null or arpsprecno<=0, :nNs, arpsprecno) as arpsprecno "
                           "from ardata where record>0") +
                where + QStringLiteral(" order by arpcode"),
            params);
        // selected counts every chosen debtor, including those skipped below, so FastAddText can
        // report added out of selected.
        r.selected = static_cast<int>(debtors.rows.size());
        for (const db::Row& d : debtors.rows) {
            const QVariantMap row{{QStringLiteral("nArprecno"), d.value(0).toInt()},
                                  {QStringLiteral("nStkrecno"), StkRecNo},
                                  {QStringLiteral("nArpsprecno"), d.value(1).toInt()},
                                  {QStringLiteral("dStartdate"), Start},
                                  {QStringLiteral("dEnddate"), End},
                                  {QStringLiteral("nPrice"), Price}};
            // Any row with the same debtor, item, salesman and start date blocks the insert,
            // whatever its end date or price. A rerun with a new price therefore adds nothing for
            // those debtors.
            const bool exists =
                cdata::scalar(
                    QStringLiteral("select count(*) from price where arprecno=:nArprecno and "
                                   "stkrecno=:nStkrecno and arpsprecno=:nArpsprecno and startdate=:dStartdate"),
                    row)
                    .toInt() > 0;
            if (exists) continue;
            cdata::execute(
                QStringLiteral("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price) "
                               "values (:nArprecno, :nStkrecno, :nArpsprecno, :dStartdate, :dEnddate, :nPrice)"),
                row);
            ++r.count;
        }
        // Blank ends are logged as "!!" and "zz": Low "A" with a blank High gives "A To zz, "
        // followed by the stock code.
        WriteUserLog(QStringLiteral("Fast Addition"), QStringLiteral("FASTADD"),
                     (Low.trimmed().isEmpty() ? QStringLiteral("!!") : Low) + QStringLiteral(" To ") +
                         (High.trimmed().isEmpty() ? QStringLiteral("zz") : High) + QStringLiteral(", ") + StockCode);
    });
}

BulkRunResult FastDeletePrices(FastDeleteBy By, const QString& Code1, const QString& Code2, const QDate& Date1,
                               const QDate& Date2)
{
    return runWhole([&](BulkRunResult& r) {
        QString remarks;
        qint64 n = 0;
        // "between" includes both ends, so a Code1 above Code2, or a Date1 after Date2, deletes
        // nothing. The debtor and stock cases match rows through the code tables, so a price whose
        // debtor or item has no row there is not touched. Dates are logged as day/month/year.
        switch (By) {
        case FastDeleteBy::Debtors:
            n = cdata::execute(QStringLiteral("delete from price where arprecno in (select record from ardata where "
                                              "arpcode between :cCode1 and :cCode2) "),
                               {{QStringLiteral("cCode1"), Code1}, {QStringLiteral("cCode2"), Code2}});
            remarks = QStringLiteral("Debtor: ") + Code1 + QStringLiteral(" To ") + Code2;
            break;
        case FastDeleteBy::Stocks:
            n = cdata::execute(QStringLiteral("delete from price where stkrecno in (select record from stokdat where "
                                              "code between :cCode1 and :cCode2) "),
                               {{QStringLiteral("cCode1"), Code1}, {QStringLiteral("cCode2"), Code2}});
            remarks = QStringLiteral("Stock: ") + Code1 + QStringLiteral(" To ") + Code2;
            break;
        case FastDeleteBy::StartDates:
            n = cdata::execute(QStringLiteral("delete from price where startdate between :dDate1 and :dDate2 "),
                               {{QStringLiteral("dDate1"), Date1}, {QStringLiteral("dDate2"), Date2}});
            remarks = QStringLiteral("Dates: ") + Date1.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" To ") +
                      Date2.toString(QStringLiteral("dd/MM/yyyy"));
            break;
        }
        r.count = static_cast<int>(n);
        WriteUserLog(QStringLiteral("Fast Deletion"), QStringLiteral("FASTDELETE"), remarks);
    });
}
