// Validate/Rebuild Ledgers headless: the ledgers posted again from the
// documents, a second run changing nothing, a failure at any stage changing
// nothing, and the summary texts.

#include "tests/maintenance/rebuildfixture.h"

#include <gtest/gtest.h>

namespace {

// Each test here begins with every document of the fixture added and the ledgers still unposted.
class RebuildTest : public RebuildFixture {
protected:
    void SetUp() override
    {
        RebuildFixture::SetUp();
        addDocuments();
    }
    // One debtors' ledger row per string, sorted so the comparison does not depend on row order.
    // "left" is quoted in the SQL.
    QStringList arRows()
    {
        QStringList out;
        for (const db::Row& r : sql("select trantype, invref, debit, taxdebit, \"left\" from arledger").rows) {
            out << QString("%1 %2 %3 %4 %5").arg(r[0].toString(), r[1].toString()).arg(r[2].toDouble(), 0, 'f', 2)
                       .arg(r[3].toDouble(), 0, 'f', 2).arg(r[4].toDouble(), 0, 'f', 2);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Stock movements reduced to type, quantity and direction, then sorted.
    QStringList moves()
    {
        QStringList out;
        for (const db::Row& r : sql("select trantype, qty, isin from stokmove").rows) {
            out << QString("%1 %2 %3").arg(r[0].toString()).arg(r[1].toDouble()).arg(r[2].toBool() ? "in" : "out");
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(RebuildTest, PostsEveryLedgerFromTheDocuments)
{
    ui::SyncJobRunner runner;
    // The caller's runner is passed in so its log hand-overs can be read after the run.
    const ui::JobResult r = rebuild(true, &runner);
    ASSERT_EQ(r.end, ui::JobEnd::Committed) << r.message.toStdString();

    // Two lines on one account make one row; postnetsales off: each line's
    // amount holds its own discount and the discount account gets 8.00; the
    // cash sale credits its account against the cash-sale account. The tax
    // row carries its tax in the tax debit, signed, as the save writes it.
    EXPECT_EQ(glRows("INV"), (QStringList{"CASH 50.00 0.00 0.00", "DISC 8.00 0.00 0.00", "DRCTRL 20.00 0.00 0.00",
                                          "DRCTRL 212.00 0.00 0.00", "GST 0.00 12.00 12.00", "SALES 0.00 20.00 0.00",
                                          "SALES 0.00 208.00 12.00", "SALES2 0.00 50.00 0.00"}));
    EXPECT_EQ(glRows("ARCN"), (QStringList{"DISCRCV 0.00 3.00 0.00", "DRCTRL 0.00 27.00 0.00", "SALES 30.00 0.00 0.00"}));
    EXPECT_EQ(glRows("APINV"), (QStringList{"CRCTRL 0.00 50.00 0.00", "PURCH 50.00 0.00 0.00"}));
    // The tax of a line with neither debit nor credit goes to the side its
    // isdebit flag names.
    EXPECT_EQ(glRows("GLTRAN"), (QStringList{"BANK 0.00 108.00 0.00", "BANK 300.00 0.00 0.00", "DRCTRL 0.00 300.00 0.00",
                                             "EXP 100.00 0.00 6.00", "GST 2.00 0.00 2.00", "GST 6.00 0.00 6.00"}));
    // The line's desc was stored with a CRLF between its parts; the GL row's sdesc holds "; "
    // there instead.
    EXPECT_EQ(scalar("select sdesc from gledger where tranrecno2=:l and trantype='GLTRAN'", {{"l", bankLine}}).toString(),
              "From X; by cheque");
    // Opening and external rows are kept.
    EXPECT_EQ(glRows("GLOB"), (QStringList{"BANK 1000.00 0.00 0.00", "CAPITAL 0.00 1000.00 0.00"}));
    EXPECT_EQ(glRows("XPAY").size(), 1);

    // No debtor row for the cash sale; the first of the credit note's rows
    // carries the discount; open amounts recomputed per invoice.
    EXPECT_EQ(arRows(), (QStringList{"ARCN INV001 -10.00 0.00 0.00", "ARCN INV001 -10.00 0.00 0.00",
                                     "ARCN INV001 -7.00 0.00 0.00", "GLTRAN INV001 -200.00 0.00 0.00",
                                     "GLTRAN INV002 -100.00 0.00 -100.00", "INV INV001 212.00 12.00 -15.00",
                                     "INV INV004 20.00 0.00 20.00"}));
    EXPECT_EQ(sql("select debit, \"left\" from apledger").rows, (QVector<db::Row>{{-50.0, -50.0}}));

    // The invoice from consignment sales moves CSNS in, then INV out; the
    // uninvoiced sale adds nothing to the delivery's quantity sold.
    EXPECT_EQ(moves(), (QStringList{"APINV 10 in", "CSN 3 out", "CSNS 1 in", "INV 1 out", "INV 4 out", "STADJINCQTY 2 in",
                                    "STADJISSUE 1 out", "STADJWOFF 1 out", "STOB 1 out", "STOB 5 in"}));
    // On hand for S1: 5 - 1 + 10 - 4 - 1 - 3 + 1 + 2 - 1 - 1 = 7.
    EXPECT_DOUBLE_EQ(scalar("select qtyonhand from stokdat where record=:s", {{"s", s1}}).toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(scalar("select qtysold from consign2").toDouble(), 1.0);

    const QStringList logs = runner.handOvers("log");
    EXPECT_EQ(logs.value(0), "Removing transaction data from debtors' ledger...");
    EXPECT_TRUE(logs.contains("Rebuilding GL transactions..."));
    EXPECT_TRUE(logs.last().startsWith("Process started at "));
    EXPECT_EQ(scalar("select count(*) from userlog where action='REBUILDVAL'").toInt(), 1);

    // A second run gives the same ledgers; so does one after damage.
    const QStringList once = ledgers();
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(ledgers(), once);
    sql("delete from gledger where trantype='ARCN' and glrecno=:g", {{"g", gl["SALES"]}});
    sql("update arledger set \"left\"=0 where trantype='INV'");
    sql("update stokdat set qtyonhand=0");
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(ledgers(), once);
}

TEST_F(RebuildTest, ValidationAloneChangesNoPostedRow)
{
    ASSERT_TRUE(rebuild().committed());
    const QStringList posted = ledgers();
    ui::SyncJobRunner runner;
    // Passing false runs validation alone. Its log must lack the removal step, and it must write a
    // VALIDATE user-log row instead of REBUILDVAL.
    ASSERT_TRUE(rebuild(false, &runner).committed());
    EXPECT_EQ(ledgers(), posted);
    EXPECT_FALSE(runner.handOvers("log").contains("Removing transaction data from debtors' ledger..."));
    EXPECT_EQ(scalar("select count(*) from userlog where action='VALIDATE'").toInt(), 1);
}

TEST_F(RebuildTest, FailureAtAnyStageChangesNothing)
{
    ASSERT_TRUE(rebuild().committed());
    sql("update stokdat set qtyonhand=99");
    sql("delete from gledger where trantype='APINV'");
    const QStringList tables{"gledger", "arledger", "apledger", "stokmove", "stokdat", "consign2", "glac", "valerror",
                             "userlog", "gltran", "gltran2", "sales", "salesdet", "prefer"};
    const QStringList before = dump(tables);
    // The counter lives in a plain table so that each trigger can read and increment it across the
    // statements of one run.
    native("create table failcount (n integer)");
    native("insert into failcount values (0)");
    const struct {
        const char* where;
        const char* trigger;
    } cases[] = {
        {"removal", "before delete on arledger"},
        {"GL transactions", "after insert on gledger"},
        {"documents, middle", "after insert on stokmove"},
        {"stock replay", "before update on stokmove"},
        {"validation", "after insert on valerror"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        native("update failcount set n=0");
        // The trigger aborts on its second firing, so the failure comes after the stage has
        // already written something. A whole-job rollback is therefore needed for the tables to
        // match the dump.
        native(QString("create trigger failjob %1 begin update failcount set n=n+1; "
                       "select raise(abort, 'disk full') where (select n from failcount)=2; end")
                   .arg(c.trigger));
        prompter_.clear();
        const ui::JobResult r = rebuild();
        // The trigger is dropped before the checks, so the dump that follows reads the tables
        // without firing it.
        native("drop trigger failjob");
        EXPECT_EQ(r.end, ui::JobEnd::Failed);
        EXPECT_TRUE(r.message.contains("disk full")) << r.message.toStdString();
        EXPECT_EQ(dump(tables), before);
        // The running flag must be cleared even when the job fails; otherwise a later rebuild
        // would find it still set.
        EXPECT_FALSE(Settings[slot::RebuildRunning].toBool());
    }
}

TEST_F(RebuildTest, LockHeldElsewhereChangesNothing)
{
    const QStringList tables{"gledger", "arledger", "stokmove", "userlog"};
    const QStringList before = dump(tables);
    db::Database other{QString(), DataDir};
    other.setPrivate(true);
    // A second, private connection opens a transaction and writes to stokdat, which holds a lock
    // for the whole rebuild. It commits only after the rebuild has returned Locked.
    db::Transaction hold(other);
    db::runSql(other, "update stokdat set qtyonhand=qtyonhand");
    const ui::JobResult r = rebuild();
    EXPECT_EQ(r.end, ui::JobEnd::Locked);
    EXPECT_EQ(prompter_.messages(), QStringList{"The table you are trying to access is currently locked. Please retry at a later time."});
    hold.commit();
    EXPECT_EQ(dump(tables), before);
}

TEST(RebuildSummary, TextsOverDurations)
{
    const QDateTime s(QDate(2024, 1, 1), QTime(8, 0));
    const struct {
        int minutes;
        bool rebuilt;
        bool errors;
        const char* text;
    } cases[] = {
        {0, true, false, "Rebuild and validation processes completed without errors in less than 1 minute."},
        {1, false, false, "Validation process completed without errors in 1 minute."},
        {3, false, true,
         "Validation process completed WITH errors in 3 minutes.\r\nRebuild advised (or transaction change followed by "
         "rebuild if rebuild alone does not work)."},
        {60, true, true, "Rebuild and validation processes completed WITH errors in 1 hour ."},
        {65, true, false, "Rebuild and validation processes completed without errors in 1 hour  5 minutes."},
        {125, false, false, "Validation process completed without errors in 2 hours  5 minutes."},
    };
    for (const auto& c : cases) {
        // Thirty extra seconds are added to each case. The expected texts count whole minutes
        // only, so 65 minutes 30 seconds reads "1 hour  5 minutes".
        EXPECT_EQ(RebuildSummaryText(c.rebuilt, c.errors, s, s.addSecs(c.minutes * 60 + 30)), c.text) << c.minutes;
    }
    EXPECT_EQ(RebuildDurationText(s, s), "less than 1 minute");
    EXPECT_EQ(ValidationAmount(1234.0), "1,234.00");
    EXPECT_EQ(ValidationAmount(-34.005), "-34.01");
}

}  // namespace
