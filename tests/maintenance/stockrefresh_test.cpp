// The stock cost refresh: the replay of the movements through the costing
// routines, the items it covers, the stale flags, and a failed run that
// changes nothing.

#include "maintenance/rebuild.h"
#include "maintenance/stockrefresh.h"
#include "tests/maintenance/maintfixture.h"

#include "services/stockcosting.h"

#include <gtest/gtest.h>

namespace {

class StockRefreshTest : public MaintFixture {
protected:
    void SetUp() override
    {
        MaintFixture::SetUp();
        Settings[slot::LogUser] = true;
        // FIFO makes the expected figures follow first-in-first-out cost layers, and the prefer
        // flag set here is the one the refresh is expected to clear.
        sql("update prefer set stkcostmethod='FIFO', rfshcost=True");
        a = addItem("A100", false, true, 55);
        b = addItem("B200", false, false, 99);
        c = addItem("C300", false, true, 12);
        n = addItem("N400", true, true, 7);
        // Entered out of order: on one day the receipt is costed first.
        issue1 = addMove(a, QDate(2024, 3, 1), "INV", 4, 0, false, false);
        addMove(a, QDate(2024, 3, 1), "APINV", 10, 5.00, true, true);
        addMove(a, QDate(2024, 3, 2), "APINV", 10, 7.00, true, true);
        issue2 = addMove(a, QDate(2024, 3, 3), "INV", 8, 0, false, false);
        csns = addMove(a, QDate(2024, 3, 4), "CSNS", 2, 3.00, true, false);
        adj = addMove(a, QDate(2024, 3, 5), "STADJISSUE", 1, 0, false, false, 77);
        ret = addMove(a, QDate(2024, 3, 6), "ARCN", 1, 0, true, false);
        addMove(b, QDate(2024, 3, 1), "APINV", 3, 2.00, true, true);
        nonstockMove = addMove(n, QDate(2024, 3, 1), "APINV", 5, 1.00, true, true);
        // The adjustment line shares tranrecno 77 with the adj movement and starts at zero cost,
        // so any cost it shows afterwards was written by the replay.
        db::insertRow(conn(), "stokadj2", {{"tranrecno", 77}, {"stkrecno", a}, {"qty", 1.0}, {"unitamt", 0.0}, {"netamt", 0.0}});
    }

    // Formats one stokdat row as a single comparable string; a null lastdate formats as empty,
    // which is why the expected strings show two spaces there.
    QString item(int record)
    {
        const db::Result r = sql("select qtyonhand, avgcost, currcost, lastcost, lastdate, lot1, lot2, rfshcost from stokdat "
                                 "where record=:n",
                                 {{"n", record}});
        const db::Row& v = r.rows.at(0);
        return QString("%1 %2 %3 %4 %5 %6 %7 %8")
            .arg(v[0].toDouble(), 0, 'f', 2)
            .arg(v[1].toDouble(), 0, 'f', 2)
            .arg(v[2].toDouble(), 0, 'f', 2)
            .arg(v[3].toDouble(), 0, 'f', 2)
            .arg(v[4].toDate().toString("dd/MM/yyyy"))
            .arg(v[5].toDouble())
            .arg(v[6].toDouble())
            .arg(v[7].toBool() ? "stale" : "fresh");
    }
    // Uses four decimals for unit and average costs and two for the net amount, so the expected
    // strings must use the same precision.
    QString move(int record)
    {
        const db::Result r = sql("select unitamt, netamt, avgunitcost from stokmove where record=:n", {{"n", record}});
        const db::Row& v = r.rows.at(0);
        return QString("%1 %2 %3").arg(v[0].toDouble(), 0, 'f', 4).arg(v[1].toDouble(), 0, 'f', 2).arg(v[2].toDouble(), 0, 'f', 4);
    }
    int userLogRows() { return scalar("select count(*) from userlog where action='RFSHSTOCK'").toInt(); }

    // These hold record numbers of the rows added in SetUp and are zero until it runs.
    int a = 0, b = 0, c = 0, n = 0, issue1 = 0, issue2 = 0, csns = 0, adj = 0, ret = 0, nonstockMove = 0;
};

TEST_F(StockRefreshTest, ReplaysMovementsInOrderThroughTheCostLayers)
{
    ui::SyncJobRunner runner;
    const ui::JobResult r = runner.run(options, [](ui::JobReport& rep) { RefreshStockCostsJob(rep, false, true); });
    ASSERT_EQ(r.end, ui::JobEnd::Committed) << r.message.toStdString();
    EXPECT_EQ(r.finishText, "Stock Costs Refreshed Successfully");

    // FIFO: 10 at 5.00 and 10 at 7.00 in; 4 out at 5.00, 8 out at 6 x 5.00 +
    // 2 x 7.00, 1 out at 7.00, 1 back at 7.00; the consignment sale adds 2.
    EXPECT_EQ(item(a), "10.00 5.00 56.00 7.00 02/03/2024 0 8 fresh");
    EXPECT_EQ(move(issue1), "5.0000 20.00 5.0000");
    // Issue2 draws the remaining 6 units at 5.00 and then 2 units at 7.00: (30 + 14) / 8 = 5.50 a
    // unit and 44.00 net.
    EXPECT_EQ(move(issue2), "5.5000 44.00 5.0000");
    EXPECT_EQ(move(adj), "7.0000 7.00 5.0000");
    EXPECT_EQ(move(ret), "7.0000 7.00 5.0000");
    EXPECT_EQ(move(csns), "0.0000 0.00 0.0000");
    // The adjustment line takes its movement's cost.
    EXPECT_EQ(sql("select unitamt, netamt from stokadj2 where tranrecno=77").rows.at(0),
              (db::Row{7.0, 7.0}));
    // An item without movements ends at zero with no last date; a non-stock
    // item is reset and never replayed.
    EXPECT_EQ(item(c), "0.00 0.00 0.00 0.00  0 0 fresh");
    EXPECT_EQ(item(n), "0.00 0.00 0.00 0.00  0 0 fresh");
    // The non-stock item's movement keeps its stored figures because the replay does not rewrite
    // it.
    EXPECT_EQ(move(nonstockMove), "1.0000 5.00 9.9900");
    EXPECT_FALSE(scalar("select rfshcost from prefer").toBool());
    EXPECT_EQ(userLogRows(), 1);

    // A100 has seven movements, so its progress counter runs from 1 up to 7.
    const QStringList status = runner.handOvers("status");
    EXPECT_EQ(status.mid(0, 3), (QStringList{"Resetting Costs...", "Selecting Stock Movement Records...",
                                             "Processing Stock Code A100...1"}));
    EXPECT_TRUE(status.contains("Processing Stock Code A100...7"));
    EXPECT_EQ(status.last(), "Updating Stock Refresh Flags...");

    // The consignment sale's quantity counts as the posting counted it: the
    // validation's stock check finds nothing.
    sql("update stokdat set qtyonhand=0 where record<>:a", {{"a", a}});
    sql("delete from stokmove where stkrecno<>:a", {{"a", a}});
    ui::SyncJobRunner check;
    ASSERT_TRUE(check.run(options, [](ui::JobReport& rep) {
        RebuildRun run{rep, RebuildOptions{}};
        CheckLedgerBalances(run);
    }).committed());
    EXPECT_EQ(scalar("select count(*) from valerror where errmsg like 'The stock movement quantity%'").toInt(), 0);
}

TEST_F(StockRefreshTest, ChangedStocksOnlyLeavesUnflaggedItemsAndClearsEveryFlag)
{
    // With all set to false, only flagged items are replayed; with log set to false, no RFSHSTOCK
    // row is written.
    const struct {
        bool all;
        bool log;
        const char* b;
        int logRows;
    } cases[] = {
        {false, true, "99.00 1.50 1.50 0.00 01/01/2020 99 0 fresh", 1},
        {true, false, "3.00 2.00 6.00 2.00 01/03/2024 3 0 fresh", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.all);
        // Every item except B200 is flagged on each pass, so B200 changes only when all is true
        // and otherwise keeps its SetUp figures.
        sql("update stokdat set rfshcost=True where record<>:b", {{"b", b}});
        sql("delete from userlog");
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, [&](ui::JobReport& rep) { RefreshStockCostsJob(rep, k.all, k.log); }).committed());
        EXPECT_EQ(item(b), k.b);
        EXPECT_EQ(item(a).left(5), "10.00");
        // In both cases the run leaves no item flagged, including items it did not replay.
        EXPECT_EQ(scalar("select count(*) from stokdat where rfshcost").toInt(), 0);
        EXPECT_EQ(userLogRows(), k.logRows);
    }
}

// The item's figures do not depend on which job replayed last: a cancelled
// adjustment's zeroed receipt costs and dates nothing, and the average is
// stored to the same precision by both.
TEST_F(StockRefreshTest, TheRefreshAndTheRebuildLeaveTheSameFigures)
{
    const int d = addItem("D500");
    addMove(d, QDate(2024, 3, 1), "APINV", 2, 7.00, true, true);
    addMove(d, QDate(2024, 3, 2), "APINV", 1, 7.10, true, true);
    // A zero-quantity receipt dated after the others must not become the last cost or last date:
    // the expected figures are 7.10 on 02/03/2024, with 2 + 1 = 3 on hand.
    addMove(d, QDate(2024, 3, 9), "STADJINCQTY", 0, 0, true, true, 88);  // cancelled
    const QString figures = "select avgcost, lastcost, lastdate, qtyonhand from stokdat where record=:d";
    const QVariantMap item{{"d", d}};
    QList<db::Row> seen;
    // The same data is replayed first by the refresh and then by the rebuild, and the resulting
    // rows are compared field by field.
    for (const bool rebuild : {false, true}) {
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, [rebuild](ui::JobReport& rep) {
            StockReplayOptions o;
            o.Rebuild = rebuild;
            ReplayStockCosts(rep, o);
        }).committed());
        seen << sql(figures, item).rows.at(0);
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0][1].toDouble(), 7.10);
    EXPECT_EQ(seen[0][2].toDate(), QDate(2024, 3, 2));
    EXPECT_EQ(seen[0][3].toDouble(), 3.0);
}

TEST_F(StockRefreshTest, FailedRefreshChangesNothing)
{
    const QStringList tables{"stokdat", "stokmove", "stokadj2", "prefer", "userlog"};
    // The snapshot is taken before the trigger exists, so the final comparison covers every table
    // the refresh writes.
    const QStringList before = dump(tables);
    // The write that fails comes late: after most movements were rewritten.
    native(QString("create trigger failrefresh before update on stokmove when old.record=%1 "
                   "begin select raise(abort, 'disk full'); end")
               .arg(ret));
    ui::SyncJobRunner runner;
    const ui::JobResult r = runner.run(options, [](ui::JobReport& rep) { RefreshStockCostsJob(rep, true, true); });
    // The trigger is dropped before the checks so that nothing later runs into it.
    native("drop trigger failrefresh");
    EXPECT_EQ(r.end, ui::JobEnd::Failed);
    EXPECT_TRUE(r.message.contains("disk full"));
    EXPECT_EQ(dump(tables), before);
    // The failure is reported to the user once, in the same words as the job's message.
    EXPECT_EQ(prompter_.messages(), QStringList{r.message});
}

}  // namespace
