#include "maintenance/stockrefresh.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/utils.h"
#include "maintenance/maintenancejob.h"
#include "platform/db/cursor.h"
#include "platform/ui/jobrunner.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/stockcosting.h"

#include <QDate>

namespace {

const QDate kNoDate(1900, 1, 1);

// The costing routines write the layers through tblStokdat. A cursor opened
// on another thread holds that thread's connection, whose writes would fall
// outside the job's transaction: the job opens it afresh on its own thread
// and closes it when done, whatever happens.
class StockTableOnThisThread {
public:
    StockTableOnThisThread()
    {
        if (!dtaMod) throw db::Error(db::ErrEngine, QStringLiteral("The table module has not been created"));
        db::Table& t = dtaMod->tblStokdat;
        if (t.active()) t.close();
        t.setIndexName(QStringLiteral("record"));
        t.open();
    }
    ~StockTableOnThisThread() { dtaMod->tblStokdat.close(); }
    StockTableOnThisThread(const StockTableOnThisThread&) = delete;
    StockTableOnThisThread& operator=(const StockTableOnThisThread&) = delete;
};

// The item's figures once its run of movements has been replayed.
struct ItemTotals {
    double Q = 0, V = 0, A = 0, L = 0;
    QDate D = kNoDate;
};

void writeItem(int stkrecno, const ItemTotals& t, bool rebuild)
{
    auto figure = [rebuild](double x) { return rebuild ? x : RoundScaled(2, x); };
    QVariantMap p{{QStringLiteral("nRecord"), stkrecno},
                  {QStringLiteral("nLastcost"), t.L},
                  {QStringLiteral("nQty"), figure(t.Q)},
                  {QStringLiteral("nAvg"), t.A},
                  {QStringLiteral("nCurr"), figure(t.V)}};
    QString set = QStringLiteral("lastcost=:nLastcost, qtyonhand=:nQty, avgcost=:nAvg, currcost=:nCurr");
    if (t.D > kNoDate) {
        set += QStringLiteral(", lastdate=:dLastdate");
        p.insert(QStringLiteral("dLastdate"), t.D);
    }
    cdata::execute(QStringLiteral("update stokdat set ") + set + QStringLiteral(" where record=:nRecord"), p);
}

// A movement whose unit amount and amount stand as written (a receipt, an
// opening movement) takes only the average cost at its place.
void writeMoveAverage(qint64 record, double avgunitcost)
{
    cdata::execute(QStringLiteral("update stokmove set avgunitcost=:nAvg where record=:nRecord"),
                   {{QStringLiteral("nAvg"), avgunitcost}, {QStringLiteral("nRecord"), record}});
}

void writeMoveCost(qint64 record, double unitamt, double netamt, double avgunitcost)
{
    cdata::execute(QStringLiteral("update stokmove set unitamt=:nUnitamt, netamt=:nNetamt, avgunitcost=:nAvg where record=:nRecord"),
                   {{QStringLiteral("nUnitamt"), unitamt},
                    {QStringLiteral("nNetamt"), netamt},
                    {QStringLiteral("nAvg"), avgunitcost},
                    {QStringLiteral("nRecord"), record}});
}

}  // namespace

bool IsReplayConsignmentCode(const QString& TranType, bool Rebuild)
{
    const QString code = TranType.trimmed();
    if (code.isEmpty()) return false;
    const QString list = Rebuild ? QStringLiteral("_CSN_CSNS_CSNR_CSNCRCT_CSNCS_CSNCR_")
                                 : QStringLiteral("_CSN_CSNS_CSNR_CSNCRCT_CSNCSALE_CSNCRETN_");
    return list.contains(code);
}

void ReplayStockCosts(ui::JobReport& Report, const StockReplayOptions& Options)
{
    const bool rebuild = Options.Rebuild;
    const bool changedOnly = !rebuild && !Options.AllItems;
    Settings[slot::StockCostMethod] = cdata::scalar(QStringLiteral("select stkcostmethod from prefer")).toString();
    StockTableOnThisThread stockTable;
    // The movements come item by item: each item's layers are read and
    // written once.
    StockCostingRun costing;

    Report.status(QStringLiteral("Resetting Costs..."));
    cdata::execute(QStringLiteral(
                       "update stokdat set lot1=0.00, lot2=0.00, lot3=0.00, lot4=0.00, lot5=0.00, lot6=0.00, lot7=0.00, "
                       "lot8=0.00, lot9=0.00, lot10=0.00, cost1=0.00, cost2=0.00, cost3=0.00, cost4=0.00, cost5=0.00, "
                       "cost6=0.00, cost7=0.00, cost8=0.00, cost9=0.00, cost10=0.00, qtyonhand=0.00, avgcost=0.00, "
                       "currcost=0.00, lastdate=null, lastcost=0.00 ") +
                   (changedOnly ? QStringLiteral("where rfshcost") : QString()));

    Report.status(QStringLiteral("Selecting Stock Movement Records..."));
    const QString items = rebuild ? QStringLiteral("select record from stokdat where not nonstock or left(code,1)<>'!'")
                                  : QStringLiteral("select record from stokdat where not nonstock ") +
                                        (changedOnly ? QStringLiteral("and rfshcost") : QString());
    {
        const int total = static_cast<int>(cdata::scalar(QStringLiteral("select count(*) from stokmove where stkrecno in (") +
                                                         items + QStringLiteral(")"))
                                               .toLongLong());
        Report.gauge(ui::GaugeCommand::Max, total);
        int done = 0;
        int item = 0;
        bool inItem = false;
        QString code;
        int n = 0;
        ItemTotals t;
        // The item's stock at the end of ValueUpTo, as the replay values it.
        StockAtDate atDate;
        // The items a block at a time and the movements one item at a time:
        // what is held is one item's movements, never the stock ledger or a
        // share of it that grows with it. Movements of one day and kind
        // keep the order they were written in.
        qint64 after = 0;
        for (;;) {
            const db::Result block = cdata::select(
                QStringLiteral("select record from stokdat where record>:nAfter and record in (") + items +
                    QStringLiteral(") order by record top 200"),
                {{QStringLiteral("nAfter"), after}});
            if (block.rows.isEmpty()) break;
            after = block.rows.last().value(0).toLongLong();
            for (const db::Row& blockRow : block.rows) {
                db::Cursor moves(cdata::database(),
                                 QStringLiteral("select record, stkrecno, trandate, trantype, qty, unitamt, isin, isreceipt, "
                                                "netamt, ob from stokmove where stkrecno=:nItem "
                                                "order by trandate, ob desc, isreceipt desc, isin desc, record "),
                                 {{QStringLiteral("nItem"), blockRow.value(0)}});
                while (moves.next()) {
                    const int stkrecno = moves.value(1).toInt();
                    if (!inItem || stkrecno != item) {
                        if (inItem) {
                            writeItem(item, t, rebuild);
                            if (Options.AtDate) Options.AtDate->insert(item, atDate);
                        }
                        inItem = true;
                        atDate = StockAtDate();
                        item = stkrecno;
                        code = cdata::scalar(QStringLiteral("select code from stokdat where record=:nRecord"),
                                             {{QStringLiteral("nRecord"), item}})
                                   .toString();
                        t = ItemTotals();
                        n = 0;
                    }
                    Report.gauge(ui::GaugeCommand::Progress, ++done);
                    ++n;
                    Report.status(QStringLiteral("Processing Stock Code ") + code + QStringLiteral("...") + QString::number(n));
                    const qint64 record = moves.value(0).toLongLong();
                    const QDate trandate = moves.value(2).toDate();
                    const QString trantype = moves.value(3).toString();
                    const double qty = moves.value(4).toDouble();
                    const double unitamt = moves.value(5).toDouble();
                    const bool isin = moves.value(6).toBool();
                    const bool isreceipt = moves.value(7).toBool();
                    const double netamt = moves.value(8).toDouble();
                    const bool opening = moves.value(9).toBool();
                    // A movement of no quantity (what a cancelled document
                    // leaves, and the rebuild does not post) neither costs
                    // nor dates the item.
                    if (qty == 0) continue;
                    if (IsReplayConsignmentCode(trantype, rebuild)) {
                        // No value; the quantity moves by the direction of the row,
                        // as the posting routines moved it.
                        t.Q += isin ? qty : -qty;
                        if (!rebuild) writeMoveCost(record, 0.0, 0.0, 0.0);
                        continue;
                    }
                    double c = 0;
                    double w = 0;
                    if (opening) {
                        // Stock brought forward, below zero too: its
                        // quantity into the layers at the cost it came
                        // forward at, its value as it came.
                        if (isin && isreceipt) {
                            if (trandate.isValid() && trandate > t.D) t.D = trandate;
                            t.L = unitamt;
                        }
                        const double signedQty = isin ? qty : -qty;
                        const OpeningCost cost = CostStockOpening(stkrecno, signedQty, unitamt, IfThenFloat(isin, netamt, -netamt));
                        if (cost.carried) t.A = cost.cost;
                        t.Q += signedQty;
                        writeMoveAverage(record, t.A);
                        w = netamt;
                    } else if (isin && isreceipt) {
                        // A receipt costs what it cost: its net amount, the
                        // line's discount taken off and its tax left out, not
                        // the unit price before the discount. The last cost
                        // is that net amount a unit too.
                        if (trandate.isValid() && trandate > t.D) t.D = trandate;
                        c = netamt / qty;
                        t.L = c;
                        t.A = CostStockReceipt(stkrecno, qty, c);
                        t.Q += qty;
                        writeMoveAverage(record, t.A);
                        w = RoundDecimals(2, netamt);
                    } else {
                        if (isin) {
                            c = CostStockReturn(stkrecno, qty);
                            t.Q += qty;
                        } else {
                            c = CostStockIssue(stkrecno, qty);
                            t.Q -= qty;
                        }
                        w = RoundDecimals(2, qty * c);
                        writeMoveCost(record, c, w, t.A);
                    }
                    t.V += IfThenFloat(isin, w, -w);
                    if (Options.AtDate && trandate.isValid() && trandate <= Options.ValueUpTo) {
                        atDate.value += IfThenFloat(isin, w, -w);
                        atDate.average = t.A;
                        atDate.issueCost = StockIssueCostNow(stkrecno);
                    }
                }
            }
        }
        if (inItem) {
            writeItem(item, t, rebuild);
            if (Options.AtDate) Options.AtDate->insert(item, atDate);
        }
        costing.writeBack();
    }

    // The adjustment lines take the unit cost of their movement. Every
    // adjustment kind's movement qualifies (the codes all begin "STADJ").
    Report.status(QStringLiteral("Updating Stock Adjustment Unit Costs..."));
    const QString adjItems = rebuild ? QStringLiteral("select record from stokdat where not nonstock or left(code,1)<>'!'")
                                     : QStringLiteral("select record from stokdat where not nonstock");
    {
        db::Cursor adj(cdata::database(),
                       QStringLiteral("select tranrecno, stkrecno, qty, unitamt, netamt from stokmove "
                                      "where left(trantype,5)='STADJ' and unitamt>0.00 and stkrecno in (") +
                           adjItems + QStringLiteral(") "));
        int done = 0;
        while (adj.next()) {
            Report.gauge(ui::GaugeCommand::Progress, ++done);
            cdata::execute(QStringLiteral("update stokadj2 set unitamt=:nUnitamt, netamt=:nNetamt "
                                          "where tranrecno=:nTranrecno and stkrecno=:nStkrecno and qty=:nQty"),
                           {{QStringLiteral("nUnitamt"), adj.value(3)},
                            {QStringLiteral("nNetamt"), adj.value(4)},
                            {QStringLiteral("nTranrecno"), adj.value(0)},
                            {QStringLiteral("nStkrecno"), adj.value(1)},
                            {QStringLiteral("nQty"), adj.value(2)}});
        }
    }
    Report.gauge(ui::GaugeCommand::Done);
    if (!Options.ClearStaleFlags) return;
    cdata::execute(QStringLiteral("update prefer set rfshcost=False"));
    if (!rebuild) {
        Report.status(QStringLiteral("Updating Stock Refresh Flags..."));
        cdata::execute(QStringLiteral("update stokdat set rfshcost=False where rfshcost "));
    }
}

void RefreshStockCostsJob(ui::JobReport& Report, bool AllStocks, bool WriteLog)
{
    // Other workstations' saves are refused at once while the costs are
    // rewritten, whoever started the job.
    const auto mark = MarkCompanyFolder(QStringLiteral("The stock cost refresh"));
    StockReplayOptions o;
    o.AllItems = AllStocks;
    ReplayStockCosts(Report, o);
    if (WriteLog) WriteUserLog(QStringLiteral("Refresh Stock Costs"), QStringLiteral("RFSHSTOCK"), QString());
    Report.finish(QStringLiteral("Stock Costs Refreshed Successfully"));
}
