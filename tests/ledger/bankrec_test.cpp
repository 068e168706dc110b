/*
 * Tests bank reconciliation against a company whose bank account 1000 holds an opening balance,
 * six January postings and one February payment, some cleared with a clear date and one without.
 * The fixture fixes the program date, names the statement's scratch table and logs a user in
 * before posting. The tests cover extraction by status, the statement with its outstanding items,
 * the tick and untick rules, and saves that write only changed rows and write nothing when an
 * update fails or maintenance is under way. They also cover the close, which remembers the code
 * and dates and writes the user log.
 */
#include "ledger/bankrec.h"
#include "tests/support/companyfixture.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

class BankRec : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ProgramDate = QDate(2017, 2, 15);
        Settings[slot::LogUser] = true;
        // Names the scratch table that the statement fills, read back below as nc0b01.
        Settings[slot::ScratchName1 + 1] = "nc0b01.dat";
        sql("insert into mnpsmain (name, realname, override) values ('ADMIN', 'Admin', False)");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        // A second account coded as lowercase bank checks that the lookup matches the code
        // exactly.
        sql("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS'), ('bank', 'Other', 'BS')");
        bank = FindBankAccount("1000");
        // Only the opening row carries the ob flag; all rows post against the same bank account.
        row({2016, 12, 31}, "OB", 5000, 0, true, {2016, 12, 31}, true);
        row({2017, 1, 3}, "RT0001", 1200, 0, true, {2017, 1, 5});
        row({2017, 1, 10}, "PV0001", 0, 300, true, {2017, 1, 31});
        row({2017, 1, 20}, "PV0002", 0, 450, true, {2017, 2, 2});
        row({2017, 1, 25}, "RT0002", 800, 0, false, {});
        // Cleared but with no clear date; the statement does not count it as outstanding.
        row({2017, 1, 28}, "PV0003", 0, 75.50, true, {});
        row({2017, 1, 30}, "JV0001", 0, 0, false, {});
        row({2017, 2, 5}, "PV0004", 0, 100, false, {});
    }

    void row(const QDate& d, const QString& no, double debit, double credit, bool cleared, const QDate& on,
             bool ob = false)
    {
        sql("insert into gledger (glrecno, trandate, tranno, sdesc, debit, credit, cleared, cleardate, trantype, "
            "tranrecno, ob) values (:g, :d, :n, :n, :dr, :cr, :c, :cd, 'GLTRAN', 1, :ob)",
            {{"g", bank}, {"d", d}, {"n", no}, {"dr", debit}, {"cr", credit}, {"c", cleared}, {"cd", on}, {"ob", ob}});
    }

    QList<BankRecRow> january(BankRecStatus status = BankRecStatus::All)
    {
        return ExtractBankRec(bank, {2017, 1, 1}, {2017, 1, 31}, status);
    }

    // Flattens the statement items into tranno, two-decimal amount, group letter and a last
    // marker, e.g. "PV0002 -450.00 A".
    static std::string items(const BankRecStatement& s)
    {
        QStringList out;
        for (const BankRecItem& i : s.items)
            out << i.tranno + " " + QString::number(i.amt, 'f', 2) + " " + i.grpbreak + (i.lastrec ? " last" : "");
        return out.join(", ").toStdString();
    }

    // Dereferences the search result without a check, so the tranno must be among the rows.
    BankRecRow& find(QList<BankRecRow>& rows, const QString& no)
    {
        return *std::find_if(rows.begin(), rows.end(), [&](const BankRecRow& r) { return r.tranno == no; });
    }

    int bank = 0;
};

TEST_F(BankRec, ExtractionByStatusAndTheExactCode)
{
    EXPECT_GT(bank, 0);
    // 0 means not found: the match is case-sensitive and does not trim spaces.
    EXPECT_NE(FindBankAccount("bank"), bank);
    EXPECT_EQ(FindBankAccount("BANK"), 0);
    EXPECT_EQ(FindBankAccount("1000 "), 0);
    // Six January postings; the opening row is dated December and PV0004 February, so both fall
    // outside.
    EXPECT_EQ(january().size(), 6);
    EXPECT_EQ(january(BankRecStatus::Cleared).size(), 4);
    EXPECT_EQ(january(BankRecStatus::Uncleared).size(), 2);
    // The first row is RT0001, whose amount is its debit of 1200.
    EXPECT_DOUBLE_EQ(january().first().amt, 1200.0);

    // Watched, the extraction moves the gauge per row; so does the save.
    testsupport::RecordingSink progress;
    QList<BankRecRow> rows = ExtractBankRec(bank, {2017, 1, 1}, {2017, 1, 31}, BankRecStatus::Uncleared, progress);
    // One step per extracted row, counting from 0 up to the two uncleared rows.
    EXPECT_EQ(progress.seen, (QStringList{"0/2", "1/2", "2/2"}));
    progress.seen.clear();
    TickBankRecRow(rows.first());
    ASSERT_TRUE(SaveBankRec(rows, progress).saved());
    // The save counts over both rows, not only the ticked one.
    EXPECT_EQ(progress.seen, (QStringList{"Saving...", "0/2", "1/2", "2/2"}));
}

TEST_F(BankRec, StatementBalanceAndUnclearedItems)
{
    BankRecStatement s = BankRecStatementData(bank, {2017, 1, 31});
    // Book balance to 31 Jan: 5000 + 1200 - 300 - 450 + 800 - 75.50 + 0 = 6174.50.
    EXPECT_DOUBLE_EQ(s.bookBalance, 6174.50);
    EXPECT_EQ(s.itemCount, 3);
    // PV0002 is listed because it cleared on 2 Feb, after the statement date; RT0002 and JV0001
    // are still unticked.
    EXPECT_EQ(items(s), "PV0002 -450.00 A, RT0002 800.00 B, JV0001 0.00 B last");
    double uncleared = 0;
    for (const BankRecItem& i : s.items) uncleared += i.amt;
    // The bank balance is the book balance less the outstanding items: 6174.50 - 350 = 5824.50.
    EXPECT_DOUBLE_EQ(s.bookBalance - uncleared, 5824.50);
    EXPECT_DOUBLE_EQ(s.bankBalance, 5824.50);
    // The report prints the scratch table's rows as they stand.
    EXPECT_EQ(scalar("select group_concat(tranno || ' ' || grpbreak || ' ' || lastrec, ', ') from (select * from "
                     "nc0b01 order by rowid)")
                  .toString(),
              "PV0002 A 0, RT0002 B 0, JV0001 B 1");

    QList<BankRecRow> rows = january();
    // Clearing all leaves PV0002 dated 2 Feb, so it alone stays outstanding at 31 Jan.
    ClearAllBankRec(rows);
    ASSERT_TRUE(SaveBankRec(rows).saved());
    s = BankRecStatementData(bank, {2017, 1, 31});
    EXPECT_EQ(items(s), "PV0002 -450.00 A last");
    EXPECT_DOUBLE_EQ(s.bookBalance, 6174.50);

    sql("update gledger set cleared=True, cleardate='2017-02-05' where tranno in ('PV0004', 'PV0002')");
    s = BankRecStatementData(bank, {2017, 2, 10});
    EXPECT_EQ(s.itemCount, 0);
    // With nothing outstanding, the statement still writes one placeholder row dated on the
    // program date.
    EXPECT_EQ(items(s), "NoTran 0.00 A last");
    EXPECT_EQ(s.items.first().trandate, ProgramDate);
    EXPECT_EQ(count("nc0b01"), 1);
}

TEST_F(BankRec, TickingRules)
{
    QList<BankRecRow> rows = january();
    BankRecRow& pv1 = find(rows, "PV0001");
    ToggleBankRecRow(pv1);  // the date stays
    EXPECT_FALSE(pv1.cleared);
    EXPECT_EQ(pv1.cleardate, QDate(2017, 1, 31));
    TickBankRecRow(pv1);  // ticking keeps it
    EXPECT_TRUE(pv1.cleared);
    EXPECT_EQ(pv1.cleardate, QDate(2017, 1, 31));
    TickBankRecRow(pv1);  // unticking empties it
    EXPECT_FALSE(pv1.cleared);
    EXPECT_FALSE(pv1.cleardate.isValid());
    ClearAllBankRec(rows);
    EXPECT_EQ(find(rows, "RT0001").cleardate, QDate(2017, 1, 5));
    UnclearAllBankRec(rows);
    EXPECT_FALSE(find(rows, "RT0001").cleared);
    EXPECT_FALSE(find(rows, "RT0001").cleardate.isValid());
    ASSERT_TRUE(SaveBankRec(rows).saved());
    EXPECT_EQ(scalar("select count(*) from gledger where cleared or cleardate is not null").toInt(), 1);  // opening
}

TEST_F(BankRec, TheSaveWritesOnlyChangedRowsAndAllOrNothing)
{
    QList<BankRecRow> rows = january();
    // Another workstation ticks JV0001 after this one extracted.
    sql("update gledger set cleared=True where tranno='JV0001'");
    TickBankRecRow(find(rows, "RT0002"));
    ASSERT_TRUE(SaveBankRec(rows).saved());
    EXPECT_TRUE(scalar("select cleared from gledger where tranno='RT0002'").toBool());
    EXPECT_TRUE(scalar("select cleared from gledger where tranno='JV0001'").toBool());

    UnclearAllBankRec(rows);
    // The trigger makes the PV0003 update fail partway through the save.
    native("create trigger fail_pv3 before update on gledger when old.tranno='PV0003' begin select raise(abort, "
           "'forced failure'); end;");
    const SaveResult failed = SaveBankRec(rows);
    EXPECT_EQ(failed.outcome, SaveOutcome::Failed);
    EXPECT_EQ(failed.message, "forced failure");
    native("drop trigger fail_pv3");
    {
        testsupport::ForeignMaintenanceMark rebuild(DataDir);
        const SaveResult refused = SaveBankRec(rows);
        EXPECT_EQ(refused.outcome, SaveOutcome::Maintenance);
        EXPECT_EQ(refused.message, testsupport::ForeignMaintenanceMark::refusal());
    }
    // All six January rows are still cleared: neither the failed save nor the refused one wrote
    // any part of the untick.
    EXPECT_EQ(scalar("select count(*) from gledger where cleared and trandate>='2017-01-01'").toInt(), 6);
    EXPECT_TRUE(find(rows, "RT0001").changed());  // still to be saved
}

TEST_F(BankRec, TheCloseRemembersAndLogsChanges)
{
    // Leaves prefer with one row that has no remembered reconciliation values.
    sql("delete from prefer");
    sql("insert into prefer (coname) values ('X')");
    CloseBankRec("Prepare Bank Reconciliation Statement For Bank", "1000", {2017, 1, 1}, {2017, 1, 31}, false);
    // With the log flag false, the close writes no userlog entry.
    EXPECT_EQ(count("userlog where action='BANKREC'"), 0);
    CloseBankRec("Prepare Bank Reconciliation Statement For Bank", "1000", {2017, 1, 1}, {2017, 1, 31}, true);
    EXPECT_EQ(scalar("select remarks from userlog where action='BANKREC'").toString(),
              "1000, Dates: 01/01/2017 To 31/01/2017");
    // The logged close stored the account code and the end date in prefer.
    const db::Result p = sql("select defcode4recon, defdate1recon, defdate2recon from prefer");
    EXPECT_EQ(p.rows.first().value(0).toString(), "1000");
    EXPECT_EQ(p.rows.first().value(2).toDate(), QDate(2017, 1, 31));
}

}  // namespace
