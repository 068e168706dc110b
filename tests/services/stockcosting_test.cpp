// Stock costing: the worked cases of each method, and sequences of receipts,
// issues and returns checked against a reference model of the layer rules.

#include "services/stockcosting.h"
#include "tests/support/companyfixture.h"

#include "core/dtamod.h"
#include "core/utils.h"
#include "platform/db/table.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>

namespace {

// The layer rules written out step by step, on plain numbers, as the check
// of the routines that work on the stock table.
struct Model {
    QString method;
    std::array<double, 11> lot{}, cost{};
    double stdcost = 0, avgcost = 0;

    static double r2(double x) { return RoundDecimals(2, x); }
    static double div(double a, double b) { return b == 0 ? 0 : a / b; }
    bool layered() const { return method == "FIFO" || method == "LIFO"; }

    double receipt(double qty, double unit)
    {
        if (!layered()) {
            const double old = lot[1], now = old + qty;
            if (now > 0) {
                cost[1] = old > 0 ? r2(div(cost[1] * old + qty * unit, now)) : unit;
            } else {
                cost[1] = unit;
            }
            lot[1] = now;
            return method == "MA" ? cost[1] : stdcost;
        }
        for (int i = 1; i <= 9; ++i) {
            if (lot[i] != 0) continue;
            lot[i] = qty;
            cost[i] = unit;
            // The cost the next issue takes first.
            if (method == "FIFO") {
                for (int j = 1; j < i; ++j)
                    if (cost[j] != 0) return cost[j];
                return unit;
            }
            for (int j = 10; j > i; --j)
                if (lot[j] != 0 && cost[j] != 0) return cost[j];
            return unit;
        }
        const double old = lot[10];
        lot[10] += qty;
        cost[10] = old >= 0 ? r2(div(r2(cost[10] * old) + r2(qty * unit), lot[10])) : unit;
        return cost[10];
    }

    double issue(double qty)
    {
        if (qty <= 0) return 0;
        double value = 0, taken = 0, result = 0, rest = qty;
        if (layered()) {
            for (int n = 0; n < 10 && rest > 0; ++n) {
                const int i = method == "FIFO" ? 1 + n : 10 - n;
                if (lot[i] <= 0) continue;
                const double take = std::min(lot[i], rest);
                if (take == rest && value <= 0) {
                    result = cost[i];
                } else {
                    value += r2(take * cost[i]);
                    taken += take;
                }
                lot[i] -= take;
                rest -= take;
            }
            if (value > 0) result = r2(div(value, taken));
        }
        if (rest > 0) {
            const int f = method == "FIFO" ? 10 : 1;
            lot[f] -= rest;
            result = value > 0 ? r2(div(value, taken + rest)) : cost[f];
        }
        if (method == "SC") result = stdcost;
        return result == 0 ? avgcost : result;
    }

    double giveBack(double qty)
    {
        if (qty <= 0) return 0;
        double result = 0;
        int into = 1;
        if (layered()) {
            for (int i = 10; i >= 1; --i) {
                if (cost[i] > 0) {
                    into = i;
                    break;
                }
            }
        }
        lot[into] += qty;
        result = cost[into];
        return method == "SC" ? stdcost : result;
    }
};

class StockCostingTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("insert into stokdat (code, name, stdcost, avgcost) values ('W1', 'Widget', 1.75, 1.10)");
        item = scalar("select record from stokdat where code='W1'").toInt();
        dtaMod->tblStokdat.open();
    }

    void use(const char* method) { Settings[slot::StockCostMethod] = QString::fromLatin1(method); }

    double lot(int i) { return scalar(QStringLiteral("select lot%1 from stokdat where record=%2").arg(i).arg(item)).toDouble(); }
    double cost(int i)
    {
        return scalar(QStringLiteral("select cost%1 from stokdat where record=%2").arg(i).arg(item)).toDouble();
    }

    QStringList layersNow()
    {
        QStringList out;
        for (int i = 1; i <= 10; ++i) out << QString::number(lot(i)) + "@" + QString::number(cost(i));
        return out;
    }

    void resetLayers()
    {
        QStringList sets;
        for (int i = 1; i <= 10; ++i) sets << QStringLiteral("lot%1=0, cost%1=0").arg(i);
        sql(QStringLiteral("update stokdat set ") + sets.join(", ") + QStringLiteral(" where record=%1").arg(item));
    }

    int item = 0;
};

TEST_F(StockCostingTest, FifoWorkedCases)
{
    use("FIFO");
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 10, 2.00), 2.00);
    EXPECT_DOUBLE_EQ(lot(1), 10);
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 5, 3.00), 2.00);  // the oldest layer's cost
    EXPECT_DOUBLE_EQ(lot(2), 5);
    EXPECT_DOUBLE_EQ(cost(2), 3.00);
    // 12 from (10 at 2.00, 5 at 3.00): R((20.00 + 6.00) / 12).
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 12), 2.17);
    EXPECT_DOUBLE_EQ(lot(1), 0);
    EXPECT_DOUBLE_EQ(lot(2), 3);

    resetLayers();
    CostStockReceipt(item, 10, 2.00);
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 4), 2.00);
    EXPECT_DOUBLE_EQ(lot(1), 6);
    // An issue of 0 returns 0 and changes nothing.
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 0), 0);
    EXPECT_DOUBLE_EQ(lot(1), 6);
    // More than the layers hold drives the fallback layer (10) negative.
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 9), RoundDecimals(2, 12.00 / 9));
    EXPECT_DOUBLE_EQ(lot(1), 0);
    EXPECT_DOUBLE_EQ(lot(10), -3);
}

TEST_F(StockCostingTest, FifoMergesTheTenthAndEleventhReceiptsIntoLayerTen)
{
    use("FIFO");
    for (int i = 1; i <= 9; ++i) CostStockReceipt(item, 1, i);
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 2, 10.00), 10.00);
    EXPECT_DOUBLE_EQ(lot(10), 2);
    EXPECT_DOUBLE_EQ(cost(10), 10.00);
    // R(R(10.00 x 2) + R(4 x 13.00)) / 6 = 72 / 6.
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 4, 13.00), 12.00);
    EXPECT_DOUBLE_EQ(lot(10), 6);
    EXPECT_DOUBLE_EQ(cost(10), 12.00);
}

// The tenth receipt lands in an empty layer 10 and is weighed like any
// merge: its value rounded to cents, divided by its quantity, rounded.
TEST_F(StockCostingTest, TheTenthReceiptIsWeighedIntoAnEmptyLayerTen)
{
    use("FIFO");
    struct Case {
        double qty, unit, cost10;
    };
    for (const Case& c : {Case{0.7, 4.62, 4.61},  // R(R(3.234) / 0.7) = R(3.23 / 0.7)
                          Case{3.75, 3.4066, 3.41}, Case{2, 10.00, 10.00}}) {
        resetLayers();
        for (int i = 1; i <= 9; ++i) CostStockReceipt(item, 1, 1.00);
        EXPECT_DOUBLE_EQ(CostStockReceipt(item, c.qty, c.unit), c.cost10) << c.qty << " at " << c.unit;
        EXPECT_DOUBLE_EQ(lot(10), c.qty);
        EXPECT_DOUBLE_EQ(cost(10), c.cost10);
    }
}

TEST_F(StockCostingTest, FifoReceiptIntoANegativeLayerTenTakesItsOwnCost)
{
    use("FIFO");
    for (int i = 1; i <= 9; ++i) CostStockReceipt(item, 1, 5.00);
    CostStockReceipt(item, 1, 5.00);  // layer 10: 1 at 5.00
    // 100 issued from 10 held: layer 10 goes to -90.
    CostStockIssue(item, 100);
    ASSERT_DOUBLE_EQ(lot(10), -90);
    for (int i = 1; i <= 9; ++i) CostStockReceipt(item, 1, 5.00);
    // 91 at 6.00 into -90: the shortfall was costed when it was issued; the
    // one left costs what the receipt cost, not R((-450.00 + 546.00) / 1).
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 91, 6.00), 6.00);
    EXPECT_DOUBLE_EQ(lot(10), 1);
    EXPECT_DOUBLE_EQ(cost(10), 6.00);
    // Still short after the receipt: the layer keeps the receipt's cost.
    CostStockIssue(item, 30);  // layers 1 to 10 hold 10: layer 10 goes to -20
    for (int i = 1; i <= 9; ++i) CostStockReceipt(item, 1, 5.00);
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 5, 7.00), 7.00);
    EXPECT_DOUBLE_EQ(lot(10), -15);
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 19, 7.00), 7.00);
    ASSERT_DOUBLE_EQ(lot(10), 4);
    // A layer 10 above 0 is weighed: R(R(7.00 x 4) + R(4 x 9.00)) / 8.
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 4, 9.00), 8.00);

    // An item kept short round after round while its receipt cost rises: the
    // layer's cost stays the receipt's (weighing the negative layer doubled
    // its distance from the receipt's cost each round, past the engine's
    // amount range).
    resetLayers();
    db::Transaction run(conn());  // one write for the whole sequence
    for (int i = 1; i <= 10; ++i) CostStockReceipt(item, 1, 5.00);
    for (int n = 0; n < 60; ++n) {
        const double unit = 5.00 + n * 0.01;
        CostStockIssue(item, 12);  // 10 held: layer 10 goes to -2
        for (int i = 1; i <= 9; ++i) CostStockReceipt(item, 1, unit);
        ASSERT_DOUBLE_EQ(CostStockReceipt(item, 3, unit), unit) << "round " << n;
        ASSERT_DOUBLE_EQ(lot(10), 1);
    }
    run.commit();
}

TEST_F(StockCostingTest, MovingAverageAndStandardCost)
{
    use("MA");
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 10, 2.00), 2.00);
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 10, 3.00), 2.50);
    EXPECT_DOUBLE_EQ(lot(1), 20);
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 5), 2.50);
    EXPECT_DOUBLE_EQ(lot(1), 15);
    EXPECT_DOUBLE_EQ(lot(2), 0);

    resetLayers();
    use("SC");
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 10, 2.00), 1.75);
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 4), 1.75);
    EXPECT_DOUBLE_EQ(CostStockReturn(item, 1), 1.75);
    EXPECT_DOUBLE_EQ(lot(1), 7);
    EXPECT_DOUBLE_EQ(cost(1), 2.00);
}

// An opening balance: above zero a receipt at its cost; below zero an
// issue, but where the layers hold nothing the layer issues fall back on is
// left short at the opening's unit amount, the cost the stock was short at,
// as the movements that left the stock short would have left it.
TEST_F(StockCostingTest, OpeningBalancesOfEitherSign)
{
    struct Case {
        const char* method;
        double before;  // layer 1 at 4.00 before the opening
        double qty, unit, value;
        double lot1, cost1, lot10, cost10;
        OpeningCost result;
    };
    const Case cases[] = {
        // One average kept: at the unit amount, the average carried.
        {"MA", 0, 20, 3.17, 63.30, 20, 3.17, 0, 0, {3.17, true}},
        {"MA", 0, -1, 25.00, 25.00, -1, 25.00, 0, 0, {25.00, true}},
        {"MA", -2, -1, 25.00, 25.00, -3, 25.00, 0, 0, {25.00, true}},
        // Stock on hand: issued at its own average, which stays.
        {"MA", 5, -1, 25.00, 25.00, 4, 4.00, 0, 0, {4.00, false}},
        {"SC", 0, -1, -15.00, 15.00, -1, -15.00, 0, 0, {1.75, true}},
        // Otherwise above zero at the value over the quantity, exact.
        {"FIFO", 0, 24, 10.92, 262.00, 24, 262.00 / 24, 0, 0, {262.00 / 24, true}},
        {"FIFO", 0, 2, -1.00, -2.00, 2, -1.00, 0, 0, {-1.00, true}},
        // Short with layers that hold nothing: the fallback layer (10 under
        // FIFO, 1 under LIFO) short at the cost it was short at.
        {"FIFO", 0, -1, 25.00, 25.00, 0, 0, -1, 25.00, {25.00, true}},
        {"LIFO", 0, -1, 25.00, 25.00, -1, 25.00, 0, 0, {25.00, true}},
        {"LIFO", -2, -1, 25.00, 25.00, -3, 25.00, 0, 0, {25.00, true}},
        // Stock on hand: issued from it.
        {"FIFO", 5, -1, 25.00, 25.00, 4, 4.00, 0, 0, {4.00, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.before) + " " + std::to_string(c.qty));
        resetLayers();
        use(c.method);
        if (c.before != 0) sql("update stokdat set lot1=:l, cost1=4.00 where record=:r", {{"l", c.before}, {"r", item}});
        const OpeningCost r = CostStockOpening(item, c.qty, c.unit, c.value);
        EXPECT_NEAR(r.cost, c.result.cost, 0.00005);
        EXPECT_EQ(r.carried, c.result.carried);
        EXPECT_DOUBLE_EQ(lot(1), c.lot1);
        EXPECT_NEAR(cost(1), c.cost1, 0.00005);
        EXPECT_DOUBLE_EQ(lot(10), c.lot10);
        EXPECT_NEAR(cost(10), c.cost10, 0.00005);
    }
}

// What the next issue would cost, the layers left as they are.
TEST_F(StockCostingTest, TheNextIssuesCostLeavesTheLayers)
{
    struct Case {
        const char* method;
        const char* layers;  // "update stokdat set ..."
        double cost;
    };
    const Case cases[] = {
        // The first layer issues take that holds stock.
        {"FIFO", "lot1=0, cost1=7.00, lot2=2, cost2=4.00, lot3=1, cost3=5.00", 4.00},
        {"LIFO", "lot1=0, cost1=7.00, lot2=2, cost2=4.00, lot3=1, cost3=5.00", 5.00},
        // None: the layer they fall back on, short.
        {"FIFO", "lot1=0, cost1=7.00, lot10=-2, cost10=3.00", 3.00},
        {"LIFO", "lot1=-2, cost1=3.00, lot2=0, cost2=7.00", 3.00},
        {"MA", "lot1=-2, cost1=3.00", 3.00},
        // No cost there either: the average cost, as an issue takes it.
        {"FIFO", "lot10=-2, cost10=0, avgcost=1.25", 1.25},
        {"SC", "lot1=2, cost1=3.00", 1.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.layers);
        resetLayers();
        use(c.method);
        sql(QStringLiteral("update stokdat set %1 where record=:r").arg(QLatin1String(c.layers)), {{"r", item}});
        const QStringList before = layersNow();
        EXPECT_NEAR(StockIssueCostNow(item), c.cost, 0.00005);
        EXPECT_EQ(layersNow(), before);
    }
}

TEST_F(StockCostingTest, LifoMirrorsFifo)
{
    use("LIFO");
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 10, 2.00), 2.00);
    // The newest layer is what the next issue takes.
    EXPECT_DOUBLE_EQ(CostStockReceipt(item, 5, 3.00), 3.00);
    // 12 from (10 at 2.00, 5 at 3.00), newest first: R((15.00 + 14.00) / 12).
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 12), 2.42);
    EXPECT_DOUBLE_EQ(lot(2), 0);
    EXPECT_DOUBLE_EQ(lot(1), 3);
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 2), 2.00);
    // Exhausted: the fallback layer is layer 1.
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 4), RoundDecimals(2, 2.00 / 4));
    EXPECT_DOUBLE_EQ(lot(1), -3);
    // Returns go into the newest layer with a cost.
    EXPECT_DOUBLE_EQ(CostStockReturn(item, 2), 3.00);
    EXPECT_DOUBLE_EQ(lot(2), 2);
}

TEST_F(StockCostingTest, CostingAfterARolledBackSaveStartsFromTheStoredLayers)
{
    use("FIFO");
    CostStockReceipt(item, 30, 2.00);
    try {
        db::Transaction save(conn());
        CostStockIssue(item, 10);
        // The save looks at the item through the stock cursor and then fails.
        ASSERT_TRUE(dtaMod->tblStokdat.locate("record", item));
        EXPECT_DOUBLE_EQ(dtaMod->tblStokdat.fieldByName("lot1").asFloat(), 20);
        throw std::runtime_error("the save failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_DOUBLE_EQ(lot(1), 30);
    // The next issue takes 5 from the 30 the table holds, not from the 20
    // the rolled-back save had left in the cursor.
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 5), 2.00);
    EXPECT_DOUBLE_EQ(lot(1), 25);
}

TEST_F(StockCostingTest, UnknownItemsAreLeftAloneAndTheIndexIsPutBack)
{
    use("FIFO");
    dtaMod->tblStokdat.setIndexName("code");
    EXPECT_DOUBLE_EQ(CostStockReceipt(9999, 5, 2), 0);
    EXPECT_DOUBLE_EQ(CostStockIssue(9999, 5), 0);
    EXPECT_DOUBLE_EQ(CostStockReturn(9999, 5), 0);
    CostStockReceipt(item, 5, 2);
    EXPECT_EQ(dtaMod->tblStokdat.indexName(), QStringLiteral("code"));
    // An issue with nothing costed falls back on avgcost.
    resetLayers();
    EXPECT_DOUBLE_EQ(CostStockIssue(item, 1), 1.10);
}

TEST_F(StockCostingTest, SequencesAgreeWithTheModel)
{
    QRandomGenerator rng(20240515);
    for (const char* method : {"FIFO", "LIFO", "MA", "SC"}) {
        for (int run = 0; run < 4; ++run) {
            use(method);
            resetLayers();
            Model m;
            m.method = QString::fromLatin1(method);
            m.stdcost = 1.75;
            m.avgcost = 1.10;
            for (int step = 0; step < 30; ++step) {
                SCOPED_TRACE(QStringLiteral("%1 run %2 step %3").arg(method).arg(run).arg(step).toStdString());
                const int kind = rng.bounded(10);
                // Quantities in quarters, costs in cents: the layers hold them exactly.
                const double qty = rng.bounded(1, 60) / 4.0;
                const double unit = rng.bounded(50, 2000) / 100.0;
                if (kind < 5) {
                    ASSERT_DOUBLE_EQ(CostStockReceipt(item, qty, unit), m.receipt(qty, unit));
                } else if (kind < 9) {
                    ASSERT_DOUBLE_EQ(CostStockIssue(item, qty), m.issue(qty));
                } else {
                    ASSERT_DOUBLE_EQ(CostStockReturn(item, qty), m.giveBack(qty));
                }
                const db::Result row = sql(QStringLiteral("select * from stokdat where record=%1").arg(item));
                for (int i = 1; i <= 10; ++i) {
                    const double l = row.value(0, QStringLiteral("lot%1").arg(i)).toDouble();
                    const double c = row.value(0, QStringLiteral("cost%1").arg(i)).toDouble();
                    ASSERT_NEAR(l, m.lot[i], 1e-9) << "lot" << i;
                    ASSERT_NEAR(c, RoundDecimals(4, m.cost[i]), 1e-9) << "cost" << i;
                    m.cost[i] = c;  // the table keeps four decimals
                }
            }
        }
    }
}

TEST_F(StockCostingTest, ARunLeavesTheLayersThatCostingOneByOneLeaves)
{
    sql("insert into stokdat (code, name, stdcost, avgcost) values ('W2', 'Other', 1.75, 1.10)");
    const int other = scalar("select record from stokdat where code='W2'").toInt();
    use("FIFO");
    QRandomGenerator rng(20240601);
    std::array<Model, 2> m;
    for (Model& x : m) {
        x.method = QStringLiteral("FIFO");
        x.stdcost = 1.75;
        x.avgcost = 1.10;
    }
    auto layersOf = [&](int record) {
        const db::Result row = sql(QStringLiteral("select * from stokdat where record=%1").arg(record));
        std::array<double, 21> v{};
        for (int i = 1; i <= 10; ++i) {
            v[i] = row.value(0, QStringLiteral("lot%1").arg(i)).toDouble();
            v[10 + i] = row.value(0, QStringLiteral("cost%1").arg(i)).toDouble();
        }
        return v;
    };
    {
        StockCostingRun run;
        // Runs of each item in turn, as a replay walks them, with an item
        // coming back once: the layers it left are read again.
        const int order[] = {item, item, other, other, other, item, other};
        for (int n = 0; n < 7; ++n) {
            const int record = order[n];
            Model& x = m[record == item ? 0 : 1];
            for (int step = 0; step < 12; ++step) {
                SCOPED_TRACE(QStringLiteral("run %1 step %2").arg(n).arg(step).toStdString());
                const double qty = rng.bounded(1, 60) / 3.0;  // thirds: four decimals kept
                const double unit = rng.bounded(50, 2000) / 100.0;
                const int kind = rng.bounded(10);
                double expected = 0, got = 0;
                if (kind < 5) {
                    got = CostStockReceipt(record, qty, unit);
                    expected = x.receipt(qty, unit);
                } else if (kind < 9) {
                    got = CostStockIssue(record, qty);
                    expected = x.issue(qty);
                } else {
                    got = CostStockReturn(record, qty);
                    expected = x.giveBack(qty);
                }
                ASSERT_NEAR(got, expected, 1e-9);
                // The table keeps four decimals: so does the model.
                for (int i = 1; i <= 10; ++i) {
                    x.lot[i] = RoundDecimals(4, x.lot[i]);
                    x.cost[i] = RoundDecimals(4, x.cost[i]);
                }
            }
        }
        run.writeBack();
    }
    for (int k = 0; k < 2; ++k) {
        const std::array<double, 21> v = layersOf(k == 0 ? item : other);
        for (int i = 1; i <= 10; ++i) {
            EXPECT_NEAR(v[i], m[k].lot[i], 1e-9) << "item " << k << " lot" << i;
            EXPECT_NEAR(v[10 + i], m[k].cost[i], 1e-9) << "item " << k << " cost" << i;
        }
    }
}

TEST_F(StockCostingTest, MarkingCostsStale)
{
    if (count("prefer") == 0) sql("insert into prefer (coname) values ('Test')");
    sql("update prefer set rfshcost=False");
    ASSERT_FALSE(scalar("select rfshcost from prefer").toBool());
    MarkStockCostsStale();
    EXPECT_TRUE(scalar("select rfshcost from prefer").toBool());
}

}  // namespace
