#include "services/stockcosting.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/decimal.h"
#include "platform/db/table.h"
#include "services/companydata.h"

#include <array>

namespace {

using Method = StockCostMethod;

Method currentMethod() { return CurrentStockCostMethod(); }

double R(double x)
{
    return RoundDecimals(2, x);
}

double quotient(double value, double divisor)
{
    return divisor == 0.0 ? 0.0 : value / divisor;
}

// The ten layers of one item, read from and written back to its row.
struct Layers {
    std::array<double, 11> lot{};   // 1-based
    std::array<double, 11> cost{};  // 1-based
    double stdcost = 0;
    double avgcost = 0;
};

QString lotName(int i)
{
    return QStringLiteral("lot%1").arg(i);
}
QString costName(int i)
{
    return QStringLiteral("cost%1").arg(i);
}

// The item a StockCostingRun holds.
struct HeldItem {
    int stkRecNo = 0;
    bool loaded = false;
    bool found = false;
    bool dirty = false;
    Layers layers;
};

thread_local HeldItem* held = nullptr;

void writeHeld(HeldItem& h)
{
    if (!h.loaded || !h.found || !h.dirty) return;
    QVariantMap p{{QStringLiteral("nRecord"), h.stkRecNo}};
    QStringList sets;
    for (int i = 1; i <= 10; ++i) {
        sets << lotName(i) + QStringLiteral("=:nLot%1").arg(i) << costName(i) + QStringLiteral("=:nCost%1").arg(i);
        p.insert(QStringLiteral("nLot%1").arg(i), h.layers.lot[i]);
        p.insert(QStringLiteral("nCost%1").arg(i), h.layers.cost[i]);
    }
    cdata::execute(QStringLiteral("update stokdat set ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" where record=:nRecord"),
                   p);
    h.dirty = false;
}

void loadHeld(HeldItem& h, int stkRecNo)
{
    writeHeld(h);
    h = HeldItem();
    h.stkRecNo = stkRecNo;
    h.loaded = true;
    QStringList fields;
    for (int i = 1; i <= 10; ++i) fields << lotName(i) << costName(i);
    const db::Result r = cdata::select(QStringLiteral("select ") + fields.join(QStringLiteral(", ")) +
                                           QStringLiteral(", stdcost, avgcost from stokdat where record=:nRecord"),
                                       {{QStringLiteral("nRecord"), stkRecNo}});
    if (r.rows.isEmpty()) return;
    h.found = true;
    const db::Row& row = r.rows.first();
    for (int i = 1; i <= 10; ++i) {
        h.layers.lot[i] = row.value(2 * (i - 1)).toDouble();
        h.layers.cost[i] = row.value(2 * (i - 1) + 1).toDouble();
    }
    h.layers.stdcost = row.value(20).toDouble();
    h.layers.avgcost = row.value(21).toDouble();
}

// Runs Work on the item's row of tblStokdat: the layers are read, changed by
// Work and posted when Work returns true. The previous index is put back.
// Returns false when the item does not exist. Within a StockCostingRun the
// layers are the run's, kept as the table stores them.
template <typename Work>
bool withItem(int stkRecNo, Work work)
{
    if (held) {
        if (!held->loaded || held->stkRecNo != stkRecNo) loadHeld(*held, stkRecNo);
        if (!held->found) return false;
        Layers& l = held->layers;
        const Layers before = l;
        if (work(l)) {
            for (int i = 1; i <= 10; ++i) {
                if (l.lot[i] != before.lot[i]) {
                    l.lot[i] = db::bcdRound(l.lot[i], 4);
                    held->dirty = true;
                }
                if (l.cost[i] != before.cost[i]) {
                    l.cost[i] = db::bcdRound(l.cost[i], 4);
                    held->dirty = true;
                }
            }
        } else {
            l = before;
        }
        return true;
    }
    if (!dtaMod) throw db::Error(db::ErrEngine, QStringLiteral("The table module has not been created"));
    db::Table& t = dtaMod->tblStokdat;
    if (!t.active()) t.open();
    const QString previous = t.indexName();
    const bool switchIndex = previous != QLatin1String("record");
    if (switchIndex) t.setIndexName(QStringLiteral("record"));
    bool found = false;
    try {
        if (t.findKey({stkRecNo})) {
            found = true;
            // The layers are read from the row as edit() reads it afresh from
            // the table, never from what the cursor showed before: after a
            // rolled-back save the cursor may still show that save's values,
            // and costing on them would write a lost update.
            t.edit();
            Layers l;
            for (int i = 1; i <= 10; ++i) {
                l.lot[i] = t.fieldByName(lotName(i)).asFloat();
                l.cost[i] = t.fieldByName(costName(i)).asFloat();
            }
            l.stdcost = t.fieldByName(QStringLiteral("stdcost")).asFloat();
            l.avgcost = t.fieldByName(QStringLiteral("avgcost")).asFloat();
            const Layers before = l;
            if (work(l)) {
                for (int i = 1; i <= 10; ++i) {
                    if (l.lot[i] != before.lot[i]) t.fieldByName(lotName(i)).setAsFloat(l.lot[i]);
                    if (l.cost[i] != before.cost[i]) t.fieldByName(costName(i)).setAsFloat(l.cost[i]);
                }
                t.post();
            } else {
                t.cancel();
            }
        }
    } catch (...) {
        if (t.state() == db::DataSetState::Edit) t.cancel();
        if (switchIndex) t.setIndexName(previous);
        throw;
    }
    if (switchIndex) t.setIndexName(previous);
    return found;
}

// The order in which issues take the layers.
std::array<int, 10> issueOrder(Method m)
{
    if (m == Method::Lifo) return {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

// The layer an issue drives below zero once the layers are exhausted.
int fallbackLayer(Method m)
{
    return m == Method::Fifo ? 10 : 1;
}

}  // namespace

StockCostingRun::StockCostingRun()
{
    if (held) throw db::Error(db::ErrEngine, QStringLiteral("A stock costing run is already going on this thread"));
    held = new HeldItem();
}

StockCostingRun::~StockCostingRun()
{
    delete held;
    held = nullptr;
}

void StockCostingRun::writeBack()
{
    writeHeld(*held);
}

double CostStockReceipt(int StkRecNo, double Qty, double UnitCost)
{
    const Method method = currentMethod();
    double result = 0;
    const bool found = withItem(StkRecNo, [&](Layers& l) {
        if (method == Method::Average || method == Method::Standard) {
            const double old = l.lot[1];
            const double now = old + Qty;
            if (now > 0) {
                l.cost[1] = old > 0 ? R(quotient(l.cost[1] * old + Qty * UnitCost, now)) : UnitCost;
            } else {
                l.cost[1] = UnitCost;
            }
            l.lot[1] = now;
            result = method == Method::Average ? l.cost[1] : l.stdcost;
            return true;
        }
        // The first empty layer of 1 to 9 takes the receipt.
        int target = 0;
        for (int i = 1; i <= 9; ++i) {
            if (l.lot[i] == 0) {
                target = i;
                break;
            }
        }
        if (target == 0) {
            // All occupied: merged into layer 10 at the weighted cost. An
            // empty layer 10 weighs to the receipt's own cost, rounded as
            // every merge is (0.7 at 4.62 is R(3.23 / 0.7) = 4.61). A layer
            // 10 that an issue has driven below zero holds no goods to
            // weigh: its shortfall was costed when it was issued, so the
            // receipt's cost is the layer's cost. Weighing a negative
            // quantity instead divides by whatever little the receipt
            // leaves, and the cost grows without bound with each repeat.
            const double old = l.lot[10];
            l.lot[10] += Qty;
            if (old >= 0) {
                const double value = R(l.cost[10] * old) + R(Qty * UnitCost);
                l.cost[10] = R(quotient(value, l.lot[10]));
            } else {
                l.cost[10] = UnitCost;
            }
            result = l.cost[10];
            return true;
        }
        l.lot[target] = Qty;
        l.cost[target] = UnitCost;
        // The cost to carry forward: that of the first occupied layer in the
        // order issues take them (layers with no cost passed over), the
        // receipt's own when it is the first.
        result = 0;
        for (int i : issueOrder(method)) {
            if (i == target) {
                result = UnitCost;
                break;
            }
            if (l.lot[i] == 0) continue;
            if (l.cost[i] != 0) {
                result = l.cost[i];
                break;
            }
        }
        return true;
    });
    return found ? result : 0.0;
}

double CostStockIssue(int StkRecNo, double Qty)
{
    if (Qty <= 0) return 0.0;
    const Method method = currentMethod();
    double result = 0;
    const bool found = withItem(StkRecNo, [&](Layers& l) {
        double value = 0, taken = 0, rest = Qty;
        result = 0;
        if (method == Method::Fifo || method == Method::Lifo) {
            for (int i : issueOrder(method)) {
                if (l.lot[i] <= 0) continue;
                if (l.lot[i] >= rest) {
                    l.lot[i] -= rest;
                    if (value > 0) {
                        value += R(rest * l.cost[i]);
                        taken += rest;
                    } else {
                        // The whole issue came from this layer at one cost.
                        result = l.cost[i];
                    }
                    rest = 0;
                    break;
                }
                value += R(l.lot[i] * l.cost[i]);
                taken += l.lot[i];
                rest -= l.lot[i];
                l.lot[i] = 0;
            }
            if (value > 0) result = R(quotient(value, taken));
        }
        if (rest > 0) {
            // The layers are exhausted (or the method keeps one layer): the
            // fallback layer goes negative.
            const int fallback = fallbackLayer(method);
            l.lot[fallback] -= rest;
            result = value > 0 ? R(quotient(value, taken + rest)) : l.cost[fallback];
        }
        if (method == Method::Standard) result = l.stdcost;
        if (result == 0) result = l.avgcost;
        return true;
    });
    return found ? result : 0.0;
}

double CostStockReturn(int StkRecNo, double Qty)
{
    if (Qty <= 0) return 0.0;
    const Method method = currentMethod();
    double result = 0;
    const bool found = withItem(StkRecNo, [&](Layers& l) {
        bool placed = false;
        if (method == Method::Fifo || method == Method::Lifo) {
            for (int i = 10; i >= 1; --i) {
                if (l.cost[i] > 0) {
                    l.lot[i] += Qty;
                    result = l.cost[i];
                    placed = true;
                    break;
                }
            }
        }
        if (!placed) {
            l.lot[1] += Qty;
            result = l.cost[1];
        }
        if (method == Method::Standard) result = l.stdcost;
        return true;
    });
    return found ? result : 0.0;
}

OpeningCost CostStockOpening(int StkRecNo, double SignedQty, double UnitAmt, double Value)
{
    if (SignedQty == 0) return {};
    const Method method = currentMethod();
    const bool oneAverage = method == Method::Average || method == Method::Standard;
    if (SignedQty > 0) return {CostStockReceipt(StkRecNo, SignedQty, oneAverage ? UnitAmt : Value / SignedQty), true};
    // Below zero with nothing in the layers to issue from: the layer issues
    // fall back on (layer 10 under FIFO, else layer 1) is left short at the
    // opening's unit amount, the cost the stock was short at, so that what
    // is issued or received later costs what it would have cost without the
    // consolidation.
    double result = 0;
    bool set = false;
    const bool found = withItem(StkRecNo, [&](Layers& l) {
        for (int i = 1; i <= 10; ++i) {
            if (l.lot[i] > 0) return false;
        }
        const int shortLayer = fallbackLayer(method);
        l.lot[shortLayer] += SignedQty;
        l.cost[shortLayer] = UnitAmt;
        result = method == Method::Standard ? l.stdcost : l.cost[shortLayer];
        set = true;
        return true;
    });
    if (!found) return {};
    if (set) return {result, true};
    return {CostStockIssue(StkRecNo, -SignedQty), false};
}

double StockIssueCostNow(int StkRecNo)
{
    const Method method = currentMethod();
    double result = 0;
    const bool found = withItem(StkRecNo, [&](Layers& l) {
        if (method == Method::Standard) {
            result = l.stdcost;
            return false;
        }
        if (method == Method::Fifo || method == Method::Lifo) {
            for (int i : issueOrder(method)) {
                if (l.lot[i] > 0) {
                    result = l.cost[i];
                    break;
                }
            }
        }
        if (result == 0) result = l.cost[fallbackLayer(method)];
        if (result == 0) result = l.avgcost;
        return false;
    });
    return found ? result : 0.0;
}

StockCostMethod CurrentStockCostMethod()
{
    const QString m = Settings[slot::StockCostMethod].toString().trimmed().toUpper();
    if (m == QLatin1String("LIFO")) return StockCostMethod::Lifo;
    if (m == QLatin1String("MA")) return StockCostMethod::Average;
    if (m == QLatin1String("SC")) return StockCostMethod::Standard;
    return StockCostMethod::Fifo;
}

void MarkStockCostsStale()
{
    cdata::execute(QStringLiteral("update prefer set rfshcost=True"));
}
