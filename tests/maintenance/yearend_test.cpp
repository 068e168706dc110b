// Year-end closing on a worked company: the condensing way and the keep way,
// each followed by the rebuild the main window runs; the checks before the
// start; the stock bring-forward and the removal of the cheque history.

#include "maintenance/yearend.h"
#include "tests/maintenance/rebuildfixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a company for 2024: opening balances BANK 1000 and CAPITAL 1000, a purchase PI001 of 10
// units at 5.00, a sale INV001 of 4 units for 500, a receipt of 300 against INV001, expenses of
// 200 paid from BANK, a delivery CSN001 of 2 units, and a 2025 sale INV002 of 1 unit for 100. The
// 2024 profit is 500 - 50 - 200 = 250, and stock on hand after all of it is 10 - 4 - 2 - 1 = 3.
class YearEndTest : public RebuildFixture {
protected:
    void SetUp() override
    {
        RebuildFixture::SetUp();
        // GST off, so the documents post no tax lines and the balances stay as traced.
        Settings[slot::GstOn] = false;
        // Fiscal year January to December 2024.
        for (const auto& [code, d, c] : {std::tuple<const char*, double, double>{"BANK", 1000.0, 0.0}, {"CAPITAL", 0.0, 1000.0}}) {
            row("gledger", {{"glrecno", gl[code]}, {"trandate", QDate(2024, 1, 1)}, {"debit", d}, {"credit", c},
                            {"trantype", "GLOB"}, {"ob", true}, {"tranno", "OB"}});
        }
        const int pi = row("apinv", {{"arprecno", y}, {"date", QDate(2024, 2, 1)}, {"invno", "PI001"}, {"ctrlrecno", gl["CRCTRL"]},
                                     {"netamt", 50.0}, {"batchrecno", batch["CI"]}});
        row("apinv2", {{"salerecno", pi}, {"stkrecno", s1}, {"glrecno", gl["PURCH"]}, {"qty", 10.0}, {"unitp", 5.0}, {"total", 50.0}});
        inv1 = row("sales", {{"arprecno", x}, {"date", QDate(2024, 6, 10)}, {"invno", "INV001"}, {"ctrlrecno", gl["DRCTRL"]},
                                       {"netamt", 500.0}, {"batchrecno", batch["DI"]}});
        row("salesdet", {{"salerecno", inv1}, {"stkrecno", s1}, {"glrecno", gl["SALES"]}, {"qty", 4.0}, {"unitp", 125.0}, {"total", 500.0}});
        const int rc = row("gltran", {{"trandate", QDate(2024, 7, 15)}, {"tranno", "RC001"}, {"desc", "Receipt"}, {"amt", 300.0},
                                      {"batchrecno", batch["GT"]}});
        row("gltran2", {{"gltranrecno", rc}, {"glrecno", gl["BANK"]}, {"debit", 300.0}});
        const int l = row("gltran2", {{"gltranrecno", rc}, {"glrecno", gl["DRCTRL"]}, {"credit", 300.0}});
        row("arpgl", {{"gltranrecno", rc}, {"gltranrecno2", l}, {"arprecno", x}, {"invref", "INV001"}, {"amt", -300.0}, {"debtor", true}});
        const int ex = row("gltran", {{"trandate", QDate(2024, 8, 20)}, {"tranno", "PV001"}, {"desc", "Expenses"}, {"amt", 200.0},
                                      {"batchrecno", batch["GT"]}});
        row("gltran2", {{"gltranrecno", ex}, {"glrecno", gl["EXP"]}, {"debit", 200.0}});
        row("gltran2", {{"gltranrecno", ex}, {"glrecno", gl["BANK"]}, {"credit", 200.0}});
        csn = row("consign", {{"arprecno", x}, {"date", QDate(2024, 9, 1)}, {"invno", "CSN001"}, {"batchrecno", batch["DN"]}});
        row("consign2", {{"salerecno", csn}, {"stkrecno", s1}, {"qty", 2.0}});
        const int inv2 = row("sales", {{"arprecno", x}, {"date", QDate(2025, 1, 5)}, {"invno", "INV002"}, {"ctrlrecno", gl["DRCTRL"]},
                                       {"netamt", 100.0}, {"batchrecno", batch["DI"]}});
        row("salesdet", {{"salerecno", inv2}, {"stkrecno", s1}, {"glrecno", gl["SALES"]}, {"qty", 1.0}, {"unitp", 100.0}, {"total", 100.0}});
        // Posted and costed, as the company stands before its closing.
        ASSERT_TRUE(rebuild().committed());
        re = gl["RE"];
    }

    // Runs the year-end closing synchronously on the fixture's RE account; More can set further
    // options before the lambda captures its copy of o. The result's committed() or end tells
    // whether the closing took effect.
    ui::JobResult close(bool keep, const QDate& date = QDate(2024, 12, 31), std::function<void(YearEndOptions&)> more = {})
    {
        YearEndOptions o;
        o.CloseDate = date;
        o.KeepClosedData = keep;
        o.RERecNo = re;
        if (more) more(o);
        ui::SyncJobRunner runner;
        return runner.run(options, [o](ui::JobReport& r) { YearEndClosingJob(r, o); });
    }

    // Balances at the end of 2025 as the statements show them: balance-sheet
    // accounts from the beginning, the profit-and-loss accounts for 2025,
    // the retained earnings with the profit of the years closed.
    QStringList trialBalance()
    {
        // Debit minus credit of every profit-and-loss row up to the end of 2024: the profit the
        // closing folds into retained earnings, -250.00 here before the closing.
        const QString closedPL =
            "(select coalesce(sum(debit-credit),0) from gledger g join glac a on a.record=g.glrecno where a.gltype='PL' and "
            "g.trandate<='2024-12-31')";
        QStringList out;
        // Balance-sheet accounts from the start, profit-and-loss accounts from 2025 only.
        for (const db::Row& r :
             sql("select a.glcode, a.gltype, sum(g.debit-g.credit) from gledger g join glac a on a.record=g.glrecno where "
                 "g.trandate<='2025-12-31' and (a.gltype<>'PL' or g.trandate>='2025-01-01') group by a.glcode, a.gltype")
                 .rows) {
            double v = r[2].toDouble();
            // Adds the closed years' profit to the RE line, so the snapshot is the same whether
            // that profit still sits on the 2024 PL rows or has been moved onto RE.
            if (r[1].toString() == "RE") v += scalar("select " + closedPL).toDouble();
            // Balances that round to zero are dropped, so an account netting to 0 on one side and
            // missing on the other is no difference.
            if (RoundDecimals(2, v) != 0) out << QString("%1 %2").arg(r[0].toString()).arg(v, 0, 'f', 2);
        }
        // With no RE ledger rows the query gives no RE line, so the closed profit becomes its own
        // line when it is not zero.
        if (!out.filter("RE ").size()) {
            const double v = scalar("select " + closedPL).toDouble();
            if (RoundDecimals(2, v) != 0) out << QString("RE %1").arg(v, 0, 'f', 2);
        }
        // Sorted so two snapshots compare whatever order the query returned.
        std::sort(out.begin(), out.end());
        return out;
    }
    QStringList rows(const QString& Sql, const QVariantMap& p = {})
    {
        QStringList out;
        for (const db::Row& r : sql(Sql, p).rows) {
            QStringList cells;
            // Doubles print with two decimals and everything else by toString, so a null comes out
            // empty; the sorted rows compare against literal lists.
            for (const QVariant& v : r) cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            out << cells.join(' ');
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    double onHand() { return scalar("select qtyonhand from stokdat where record=:s", {{"s", s1}}).toDouble(); }
    int re = 0;
};

TEST_F(YearEndTest, CondensingWayBringsEveryBalanceForward)
{
    const QStringList tb = trialBalance();
    // 10 bought, 4 sold, 2 delivered, 1 sold in 2025.
    EXPECT_DOUBLE_EQ(onHand(), 3.0);
    // The cost refresh has costed INV001's issue at 5.00 a unit.
    EXPECT_DOUBLE_EQ(scalar("select netamt from stokmove where trantype='INV' and ref='INV001'").toDouble(), 20.0);

    // The condensing way.
    ASSERT_TRUE(close(false).committed());
    // Each balance is carried to 2025-01-01: BANK 1000 + 300 - 200 = 1100, DRCTRL 500 - 300 = 200,
    // CRCTRL the 50 owed, and RE takes the 2024 profit of 250 as a credit.
    EXPECT_EQ(rows("select a.glcode, g.debit, g.credit, g.trandate, g.tranno, g.\"desc\", g.ob from gledger g join glac a on "
                   "a.record=g.glrecno where g.tranno='*BFOB*'"),
              (QStringList{"BANK 1100.00 0.00 2025-01-01 *BFOB* Opening Balance true",
                           "CAPITAL 0.00 1000.00 2025-01-01 *BFOB* Opening Balance true",
                           "CRCTRL 0.00 50.00 2025-01-01 *BFOB* Opening Balance true",
                           "DRCTRL 200.00 0.00 2025-01-01 *BFOB* Opening Balance true",
                           "RE 0.00 250.00 2025-01-01 *BFOB* Opening Balance true"}));
    // Every opening row points at the first one written.
    EXPECT_EQ(scalar("select count(distinct tranrecno) from gledger where tranno='*BFOB*'").toInt(), 1);
    EXPECT_EQ(scalar("select min(record) from gledger where tranno='*BFOB*'"),
              scalar("select min(tranrecno) from gledger where tranno='*BFOB*'"));
    // The 200 the debtor still owes becomes one brought-forward row.
    EXPECT_EQ(rows("select invref, debit, \"left\", trantype from arledger where trantype='OB'"),
              QStringList{"B/Forward 200.00 200.00 OB"});
    // The creditor's 50 is carried as a negative debit.
    EXPECT_EQ(rows("select invref, debit, \"left\", trantype from apledger"), QStringList{"B/Forward -50.00 -50.00 OB"});
    // The delivery's movement is left for the rebuild to post again.
    EXPECT_EQ(rows("select trantype, qty, unitamt, netamt, trandate, ref from stokmove where trandate<='2025-01-01'"),
              (QStringList{"CSN 2.00 0.00 0.00 2024-09-01 CSN001", "STOB 6.00 5.00 30.00 2025-01-01 *B/F*"}));
    // Only the sale dated after the closing date stays.
    EXPECT_EQ(rows("select invno from sales"), QStringList{"INV002"});
    // Every journal was dated in 2024, so none is left.
    EXPECT_EQ(count("gltran"), 0);
    // The current year moves on, the closing date is stored, and the entry window becomes
    // 2025-01-01 to 2026-12-31.
    EXPECT_EQ(rows("select currentyear, lastclosedate, entrydate1, entrydate2 from prefer"),
              QStringList{"2025 2024-12-31 2025-01-01 2026-12-31"});
    EXPECT_EQ(rows("select action, remarks from userlog where action in ('CLOSEGL', 'BFSTOCK')"),
              (QStringList{"BFSTOCK 31/12/2024", "CLOSEGL 31/12/2024"}));

    // The main window's rebuild after the closing gives back the figures.
    ASSERT_TRUE(rebuild().committed());
    // The rebuild reposts from the opening rows and the 2025 sale and arrives at the trial balance
    // taken before the closing.
    EXPECT_EQ(trialBalance(), tb);
    EXPECT_DOUBLE_EQ(onHand(), 3.0);
}

TEST_F(YearEndTest, KeepWayMovesProfitAndLossOntoRetainedEarnings)
{
    const QStringList tb = trialBalance();
    // Tables the keep way must leave as they are.
    const QStringList tables{"sales", "salesdet", "arledger", "apledger", "stokmove", "stokob", "gltran"};
    const QStringList kept = dump(tables);
    ASSERT_TRUE(close(true).committed());
    // The 2024 PL balances are moved onto RE: RE carries -250.00, and only the 2025 sale's -100.00
    // stays on SALES.
    EXPECT_EQ(rows("select a.glcode, sum(g.debit-g.credit) from gledger g join glac a on a.record=g.glrecno where "
                   "a.gltype in ('PL','RE') group by a.glcode"),
              (QStringList{"RE -250.00", "SALES -100.00"}));
    EXPECT_EQ(dump(tables), kept);
    // The year moves on, while entrydate1 comes back empty after the keep way.
    EXPECT_EQ(rows("select currentyear, entrydate1 from prefer"), QStringList{"2025 "});
    EXPECT_EQ(trialBalance(), tb);
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(trialBalance(), tb);
}

TEST_F(YearEndTest, StartChecks)
{
    // Month 1 of 2024 gives a fiscal year from January to December.
    const FiscalYear f = FiscalYearOf(1, 2024);
    EXPECT_EQ(f.End, QDate(2024, 12, 31));
    // A closing date must come after the year's first day and no later than its last: 2024-01-01
    // and 2025-01-01 are refused.
    for (const auto& [d, ok] : {std::pair{QDate(2024, 1, 1), false}, {QDate(2024, 1, 2), true}, {QDate(2024, 12, 31), true},
                                {QDate(2025, 1, 1), false}}) {
        EXPECT_EQ(ValidClosingDate(d, f), ok) << d.toString().toStdString();
    }
    QString warning;
    // With one RE account its record comes back and the warning stays empty.
    EXPECT_EQ(SingleRetainedEarningsAccount(warning), re);
    EXPECT_TRUE(warning.isEmpty());
    row("glac", {{"glcode", "RE2"}, {"gltype", "RE"}});
    // A second RE account gives 0 and the warning that only one may exist; with none left it gives
    // 0 and the other warning.
    EXPECT_EQ(SingleRetainedEarningsAccount(warning), 0);
    EXPECT_EQ(warning, "There can only be one RE account type in the GL codes table");
    sql("delete from glac where gltype='RE'");
    EXPECT_EQ(SingleRetainedEarningsAccount(warning), 0);
    EXPECT_EQ(warning, "There must be one RE account type in the GL codes table");
}

TEST_F(YearEndTest, UnusedCodesAndEdgeItems)
{
    const int unusedGL = row("glac", {{"glcode", "UNUSED"}, {"gltype", "PL"}});
    // Referenced by the rounding-adjustment preference, UNUSED survives the removal though it has
    // no ledger rows; GONE has neither and goes.
    sql("update prefer set defroundingadj=:g", {{"g", unusedGL}});
    row("glac", {{"glcode", "GONE"}, {"gltype", "BS"}});
    row("ardata", {{"arpcode", "Z"}, {"arpname", "Zero"}});
    row("ardata", {{"arpcode", "!CASH"}, {"arpname", "Cash"}});
    // A party whose rows sum to 0 still gets a row; items netting to 0 and
    // below 0 get none and an issue.
    const int w = row("ardata", {{"arpcode", "W"}, {"arpname", "Even"}});
    row("arledger", {{"arprecno", w}, {"trandate", QDate(2024, 3, 1)}, {"invref", "I1"}, {"debit", 10.0}, {"trantype", "OB"}});
    row("arledger", {{"arprecno", w}, {"trandate", QDate(2024, 3, 2)}, {"invref", "I1"}, {"debit", -10.0}, {"trantype", "OB"}});
    // ZERO buys 2 and sells 2, netting to nothing; NEG sells 3 with nothing bought; UNMOVED has no
    // movements; !SERVICE is added with true as its second argument.
    const int zero = addItem("ZERO");
    addMove(zero, QDate(2024, 3, 1), "APINV", 2, 3.0, true, true);
    addMove(zero, QDate(2024, 3, 2), "INV", 2, 0, false, false);
    const int neg = addItem("NEG");
    addMove(neg, QDate(2024, 3, 2), "INV", 3, 4.0, false, false);
    addItem("UNMOVED");
    addItem("!SERVICE", true);
    // The RE account has no rows and no balance: it stays all the same.
    ASSERT_TRUE(close(false, QDate(2024, 12, 31), [](YearEndOptions& o) {
                    o.RemoveUnusedGL = o.RemoveUnusedDebtors = o.RemoveUnusedCreditors = o.RemoveUnusedStock = true;
                }).committed());
    const QStringList codes = rows("select glcode from glac");
    EXPECT_TRUE(codes.contains("UNUSED"));
    EXPECT_TRUE(codes.contains("RE"));
    EXPECT_FALSE(codes.contains("GONE"));
    // Z, with no rows, is removed; W stays though its rows net to 0; X is the fixture's debtor.
    EXPECT_EQ(rows("select arpcode from ardata"), (QStringList{"!CASH", "W", "X"}));
    // W's two OB rows condense into one row of 0.00.
    EXPECT_EQ(rows("select debit from arledger where arprecno=:w", {{"w", w}}), QStringList{"0.00"});
    // Sold with nothing bought, it has no cost to bring forward: what it
    // sold for is no part of the stock's value.
    EXPECT_EQ(rows("select qty, isin, isissue, netamt from stokmove where stkrecno=:n", {{"n", neg}}),
              QStringList{"3.00 false true 0.00"});
    // ZERO nets to 0 and gets no brought-forward movement.
    EXPECT_EQ(count("stokmove where stkrecno=" + QString::number(zero)), 0);
    EXPECT_FALSE(rows("select code from stokdat").contains("UNMOVED"));
    EXPECT_TRUE(rows("select code from stokdat").contains("!SERVICE"));
    // The opening stock table holds the opening movements, signed.
    EXPECT_EQ(rows("select qty from stokob where stkrecno=:n", {{"n", neg}}), QStringList{"-3.00"});
}

TEST_F(YearEndTest, FailedClosingChangesNothing)
{
    // Every table the closing writes, plus the ones it reads back.
    const QStringList tables{"gledger", "arledger", "apledger", "stokmove", "stokob", "sales", "gltran", "prefer", "glac", "userlog"};
    const QStringList before = dump(tables);
    // Each trigger aborts inserts into one table partway through the closing.
    for (const char* trigger : {"after insert on gledger", "after insert on arledger", "after insert on stokmove"}) {
        SCOPED_TRACE(trigger);
        native(QString("create trigger failclose %1 begin select raise(abort, 'disk full'); end").arg(trigger));
        // The job ends Failed and every dump must match, so no part of the closing's writes
        // remains.
        EXPECT_EQ(close(false).end, ui::JobEnd::Failed);
        // Dropped before the next trigger of the same name is created.
        native("drop trigger failclose");
        EXPECT_EQ(dump(tables), before);
    }
}

TEST_F(YearEndTest, BringForwardAndChequeLog)
{
    const QStringList untouched{"gledger", "arledger", "apledger", "prefer"};
    const QStringList before = dump(untouched);
    // The stock bring-forward run on its own.
    ui::SyncJobRunner runner;
    ASSERT_TRUE(runner.run(options, [](ui::JobReport& r) {
        StockBringForwardJob(r, QDate(2024, 12, 31), "Bring Forward Stock Ledger");
    }).committed());
    // It leaves the ledgers and preferences as they were.
    EXPECT_EQ(dump(untouched), before);
    // The 2024 movements condense to one STOB of 6 (10 bought, 4 sold), with the delivery's
    // movement kept.
    EXPECT_EQ(rows("select trantype, qty from stokmove where trandate<='2025-01-01'"),
              (QStringList{"CSN 2.00", "STOB 6.00"}));

    // Each case pairs how many log rows fall on the cutoff date with the finishing text: singular
    // for 1, plural for 12, and the none-found text for 0.
    const struct {
        int rows;
        const char* text;
    } cases[] = {{1, "1 record removed successfully"}, {12, "12 records removed successfully"},
                 {0, "No records found within criteria requested"}};
    for (const auto& c : cases) {
        sql("delete from cwlog");
        // Rows alternate between bank records 0 and 1, so the removal is not tied to one bank.
        for (int i = 0; i < c.rows; ++i) row("cwlog", {{"chqdate", QDate(2024, 12, 31)}, {"cwbankrecno", i % 2}});
        // One row dated after the cutoff must survive every case.
        row("cwlog", {{"chqdate", QDate(2025, 1, 1)}});
        ui::SyncJobRunner cw;
        const ui::JobResult r = cw.run(options, [](ui::JobReport& rep) {
            RemoveChequeLogJob(rep, QDate(2024, 12, 31), "Remove Cheque Writing History Log");
        });
        EXPECT_EQ(r.finishText, c.text);
        EXPECT_EQ(count("cwlog"), 1);
    }
}

}  // namespace
