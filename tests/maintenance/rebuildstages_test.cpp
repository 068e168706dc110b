// The rebuild's stages one by one: what the removal keeps, orphaned batches,
// cleared flags, last year's balances, and the validation's findings.

#include "tests/maintenance/rebuildfixture.h"

#include <gtest/gtest.h>

namespace {

// Every test here starts from the fixture's documents, seeded by addDocuments after
// RebuildFixture::SetUp. rows() turns each result row into its cells' toString() joined by single
// spaces, so a row ('GLOB', 0, 1000) becomes "GLOB 0 1000".
class RebuildStagesTest : public RebuildFixture {
protected:
    void SetUp() override
    {
        RebuildFixture::SetUp();
        addDocuments();
    }
    QStringList rows(const QString& Sql)
    {
        QStringList out;
        for (const db::Row& r : sql(Sql).rows) {
            QStringList cells;
            for (const QVariant& v : r) cells << v.toString();
            out << cells.join(' ');
        }
        // Sorting makes expectations independent of the order the query returns rows in; duplicate
        // rows are kept. An empty cell still adds its separator, which is why expectations such as
        // "BANK 0 108 false " end in a space.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The list's rows, and the messages of GL transaction lines.
    QStringList findings()
    {
        // GL transaction line messages are prefixed 'LINE' so they match as "LINE <message>". A
        // finding with an empty ref leaves two spaces, as in "MISC  ...".
        return rows("select trantype, ref, errmsg from valerror") +
               rows("select 'LINE', valerror from gltran2 where valerror<>''");
    }
};

// Only RemovePostedData runs here, inside a RebuildRun, so the later stages cannot add rows to the
// expectations. The seeded rows differ from one another in one way each: account kept or missing,
// opening flag set or not, and kind of transaction.
TEST_F(RebuildStagesTest, RemovalKeepsOpeningExternalAndOwnPostings)
{
    // A record number that no seeded account has. OB1 and OB2 differ only in it, and the
    // expectation keeps OB1 alone.
    const int gone = 999;
    row("arledger", {{"arprecno", x}, {"trantype", "OB"}, {"invref", "OB1"}, {"debit", 5.0}, {"ob", true}});
    row("arledger", {{"arprecno", gone}, {"trantype", "OB"}, {"invref", "OB2"}, {"debit", 6.0}, {"ob", true}});
    row("arledger", {{"arprecno", x}, {"trantype", "WCINV"}, {"invref", "WC1"}, {"debit", 7.0}});
    row("arledger", {{"arprecno", x}, {"trantype", "INV"}, {"invref", "OLD"}, {"debit", 8.0}});
    row("apledger", {{"arprecno", y}, {"trantype", "OB"}, {"invref", "OB3"}, {"debit", -9.0}, {"ob", true}});
    row("gledger", {{"glrecno", gl["DRCTRL"]}, {"trantype", "AROB"}, {"ob", true}, {"debit", 5.0}});
    row("gledger", {{"glrecno", gone}, {"trantype", "GLOB"}, {"ob", true}, {"debit", 5.0}});
    row("gledger", {{"glrecno", gl["EXP"]}, {"trantype", "EXPAY"}, {"debit", 11.0}});
    row("gledger", {{"glrecno", gl["SALES"]}, {"trantype", "WCINV"}, {"credit", 12.0}});
    row("gledger", {{"glrecno", gl["SALES"]}, {"trantype", "INV"}, {"credit", 13.0}});
    addMove(s1, QDate(2024, 2, 2), "STRCT", 4, 3.0, true, true);
    addMove(s1, QDate(2024, 2, 3), "WCINV", 1, 0, false, false);
    addMove(s1, QDate(2024, 2, 4), "APINV", 50, 1.0, true, true);
    // An on-hand figure that matches no sum of the movements. The final check expects 4, the
    // quantity of the kept STRCT movement, so the removal must recompute it rather than leave it.
    sql("update stokdat set qtyonhand=53");

    ui::SyncJobRunner runner;
    RebuildOptions o;
    o.ScratchTable = "nc0001.dat";
    ASSERT_TRUE(runner.run(options, [o](ui::JobReport& r) {
        RebuildRun run{r, o};
        RemovePostedData(run);
    }).committed());
    // Claim invoices and expense payments are posted again like every kind.
    EXPECT_EQ(rows("select trantype, invref from arledger"), (QStringList{"OB OB1"}));
    EXPECT_EQ(rows("select trantype, invref from apledger"), QStringList{"OB OB3"});
    EXPECT_EQ(rows("select trantype, debit, credit from gledger"),
              (QStringList{"GLOB 0 1000", "GLOB 1000 0", "XPAY 0 0"}));
    EXPECT_EQ(rows("select trantype from stokmove"), (QStringList{"STRCT"}));
    // What the kept movements moved stays on hand.
    EXPECT_DOUBLE_EQ(scalar("select qtyonhand from stokdat where record=:s", {{"s", s1}}).toDouble(), 4.0);
}

// A sale pointing at a missing batch goes to its module's first batch. A stock adjustment whose
// module has no batch left keeps its dangling number and is listed instead.
TEST_F(RebuildStagesTest, OrphansMoveToTheFirstBatchOfTheirModuleOrAreReported)
{
    // A second DI batch exists so the expectation batch["DI"] shows the first batch is chosen, not
    // merely the only one.
    const int second = row("batch", {{"module", "DI"}, {"batchid", "DI2"}});
    (void)second;
    sql("update sales set batchrecno=999 where invno='INV001'");
    sql("update stokadj set batchrecno=999");
    // With every SA batch deleted the stock adjustment has nowhere to move.
    sql("delete from batch where module='SA'");
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(scalar("select batchrecno from sales where invno='INV001'").toInt(), batch["DI"]);
    EXPECT_EQ(scalar("select batchrecno from stokadj").toInt(), 999);
    EXPECT_TRUE(findings().contains("STOKADJ SA001 Orphaned transaction found"));
}

// The first rebuild produces the ledger rows. They are then marked cleared by hand, and the second
// rebuild must put each flag and date back on the same line. The other line of each pair (BANK
// credit 108, GST debit 6) stays uncleared.
TEST_F(RebuildStagesTest, ClearedFlagsComeBackOnTheirOwnLines)
{
    ASSERT_TRUE(rebuild().committed());
    sql("update gledger set cleared=True, cleardate='2024-07-31' where tranrecno2=:l and glrecno=:g", {{"l", bankLine}, {"g", gl["BANK"]}});
    sql("update gledger set cleared=True where trantype='GLTRAN' and glrecno=:g and debit=2", {{"g", gl["GST"]}});
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(rows("select a.glcode, g.debit, g.credit, g.cleared, g.cleardate from gledger g join glac a on a.record=g.glrecno "
                   "where g.trantype='GLTRAN' and (a.glcode='BANK' or a.glcode='GST')"),
              (QStringList{"BANK 0 108 false ", "BANK 300 0 true 2024-07-31", "GST 2 0 true ", "GST 6 0 false "}));
}

TEST_F(RebuildStagesTest, NextFiscalYearComputesLastYearFromTheLedger)
{
    // Last-year figures the ledger does not support. After a good run ROUND shows all zeros,
    // because the balances are recomputed.
    sql("update glac set glast=77, glast0=70, glast5=7 where glcode='ROUND'");
    auto run = [&] {
        RebuildOptions o;
        o.NextFiscalYear = true;
        o.FirstDateOfNextYear = QDate(2025, 4, 1);
        ui::SyncJobRunner runner;
        return runner.run(options, [o](ui::JobReport& r) { RebuildLedgersJob(r, o); });
    };
    const QString balances = "select glcode, glast, glast0, glast1, glast4, glast5 from glac where glcode in ('BANK', 'CAPITAL', 'ROUND')";
    // Any insert into valerror now aborts, so the job fails part-way. The checks that follow show
    // the year and the ROUND balances untouched.
    native("create trigger failyear after insert on valerror begin select raise(abort, 'disk full'); end");
    EXPECT_EQ(run().end, ui::JobEnd::Failed);
    native("drop trigger failyear");
    EXPECT_EQ(rows("select fiscalmonth1, currentyear from prefer"), QStringList{"1 2024"});
    // rows() sorts, so last() is the ROUND row after BANK and CAPITAL.
    EXPECT_EQ(rows(balances).last(), "ROUND 77 70 0 0 7");

    ASSERT_TRUE(run().committed());
    // Before 01/04/2024 the opening rows; within the year July's receipt
    // (April is month 1, July month 4).
    const QStringList expected{"BANK 1192 1000 0 192 0", "CAPITAL -1000 -1000 0 0 0", "ROUND 0 0 0 0 0"};
    EXPECT_EQ(rows(balances), expected);
    EXPECT_EQ(rows("select fiscalmonth1, currentyear from prefer"), QStringList{"4 2025"});
    // A second run with the same options gives the same balances, because they come from the
    // ledger and are not shifted from the previous year's figures.
    ASSERT_TRUE(run().committed());
    EXPECT_EQ(rows(balances), expected);
}

// Each seeded fault in a company of its own.
class ValidationFindingTest : public RebuildStagesTest, public ::testing::WithParamInterface<int> {
protected:
    // fault labels the trace, and seed alters the company before the rebuild. finding is the exact
    // string findings() must contain, and logLine is checked only when non-empty.
    struct Case {
        const char* fault;
        std::function<void()> seed;
        QString finding;
        QString logLine;  // empty: none expected
    };
    // Built fresh on each call, with seeds capturing this so they act on the current test's
    // company. The order matters: GetParam() indexes this list.
    std::vector<Case> cases()
    {
        return {

        {"duplicate number",
         [this] {
             // A cancelled transaction that reuses GT001 still counts as a duplicate of the
             // number.
             row("gltran", {{"trandate", QDate(2024, 7, 1)}, {"tranno", "GT001"}, {"desc", "Old"}, {"cancelled", true},
                              {"batchrecno", batch["GT"]}});
         },
         "GLTRAN GT001 Duplicate transaction number found", ""},
        {"applications short of the line",
         [this] {
             const int h = row("gltran", {{"trandate", QDate(2024, 7, 2)}, {"tranno", "GT002"}, {"desc", "Receipt"},
                                            {"amt", 100.0}, {"batchrecno", batch["GT"]}});
             row("gltran2", {{"gltranrecno", h}, {"glrecno", gl["BANK"]}, {"debit", 100.0}});
             const int l = row("gltran2", {{"gltranrecno", h}, {"glrecno", gl["DRCTRL"]}, {"credit", 100.0}});
             // An application of -90 against a line of 100 leaves the line short, which is
             // reported as a body-section error on GT002.
             row("arpgl", {{"gltranrecno", h}, {"gltranrecno2", l}, {"arprecno", x}, {"invref", "INV004"}, {"amt", -90.0}, {"debtor", true}});
         },
         "GLTRAN GT002 Errors found in body section", ""},
        {"date outside the batch",
         [this] {
             // Ending GT's batch on 30 June puts GT001 outside the batch's dates.
             sql("update batch set startdate='2024-01-01', enddate='2024-06-30' where module='GT'");
         },
         "GLTRAN GT001 Date is not within the allowed batch dates", ""},
        {"negative debit",
         [this] {
             const int h = row("gltran", {{"trandate", QDate(2024, 7, 3)}, {"tranno", "GT003"}, {"desc", "Fix"},
                                            {"batchrecno", batch["GT"]}});
             row("gltran2", {{"gltranrecno", h}, {"glrecno", gl["BANK"]}, {"debit", -5.0}});
         },
         "GLTRAN GT003 Errors found in body section", ""},
        {"tax without a tax code",
         [this] {
             // GST is turned on so the tax-code check applies to the line whose tax is 6 but whose
             // tax code is now cleared.
             Settings[slot::GstOn] = true;
             sql("update gltran2 set taxrecno=0 where taxdebit=6");
         },
         "LINE Tax code is blank while GST amount is not zero", ""},
        {"stock code \"!\" without the non-stock flag",
         [this] { addItem("!FREIGHT"); },
         "MISC  1 stock code with \"!\" code prefix and non-stock flag mismatches",
         "<ERROR> 1 stock code with \"!\" code prefix and non-stock flag mismatches."},
        {"unbalanced general ledger",
         [this] {
             // An extra 34 debit dated inside the year unbalances the ledger: 1,812.00 - 1,778.00
             // = 34.00, as the message states.
             row("gledger", {{"glrecno", gl["EXP"]}, {"trandate", QDate(2024, 3, 2)}, {"debit", 34.0}, {"trantype", "XADJ"}});
         },
         "MISC  The DEBIT field is 1,812.00 while the CREDIT field is 1,778.00. Difference is 34.00.",
         "<ERROR> The DEBIT field is 1,812.00 while the CREDIT field is 1,778.00. Difference is 34.00."},
        {"opening stock of a non-stock item",
         [this] {
             const int n = addItem("N1", true);
             row("stokob", {{"stkrecno", n}, {"trandate", QDate(2024, 1, 1)}, {"ref", "OB3"}, {"qty", 2.0}});
         },
         // The list keeps the first 100 characters of a message.
         "MISC  " + QString("There is a difference in the opening balance transaction count (-1). Stock movement is 2 while table is 3.").left(100),
         "<ERROR> There is a difference in the opening balance transaction count (-1). Stock movement is 2 while table is 3."},
        };
    }
};

TEST_P(ValidationFindingTest, IsRecordedAndLogged)
{
    // at() throws if the parameter range outgrows the list.
    const Case c = cases().at(static_cast<size_t>(GetParam()));
    SCOPED_TRACE(c.fault);
    c.seed();
    ui::SyncJobRunner runner;
    ASSERT_TRUE(rebuild(true, &runner).committed());
    EXPECT_TRUE(findings().contains(c.finding)) << findings().join("\n").toStdString();
    if (!c.logLine.isEmpty()) {
        // Only the misc-level findings in the list are also expected as "<ERROR>" log lines.
        EXPECT_TRUE(runner.handOvers("log").contains(c.logLine));
    }
    // The first finish hand-over must report that validation ended with errors.
    EXPECT_TRUE(runner.handOvers("finish").value(0).contains("WITH errors"));
}

// Range(0, 8) yields 0 to 7, one value per case; adding a case means raising the bound.
INSTANTIATE_TEST_SUITE_P(SeededFaults, ValidationFindingTest, ::testing::Range(0, 8));

TEST_F(RebuildStagesTest, LedgerCheckReportsOpenAmountsNotRecomputed)
{
    Settings[slot::GstOn] = false;
    ASSERT_TRUE(rebuild().committed());
    // Zeroing the open amount of INV001 after a full rebuild. The second rebuild's ledger check
    // then reports DEBIT -95.00 against LEFT -80.00, a difference of -95 - (-80) = -15.00.
    sql("update arledger set \"left\"=0 where invref='INV001'");
    ui::SyncJobRunner runner;
    ASSERT_TRUE(rebuild(false, &runner).committed());
    const QString m = "DLgr: The DEBIT field is -95.00 while the LEFT field is -80.00. Difference is -15.00.";
    EXPECT_TRUE(findings().contains("MISC  " + m));
    EXPECT_TRUE(runner.handOvers("log").contains("<ERROR> " + m));
}

class EmptyLedgersTest : public RebuildFixture {};

// A company with no documents: no rows in the findings table, and the exact clean finish message.
TEST_F(EmptyLedgersTest, GiveNoFinding)
{
    Settings[slot::GstOn] = false;
    ui::SyncJobRunner runner;
    ASSERT_TRUE(rebuild(false, &runner).committed());
    EXPECT_EQ(count("valerror"), 0);
    EXPECT_EQ(runner.handOvers("finish"), QStringList{"Validation process completed without errors in less than 1 minute."});
}

}  // namespace
