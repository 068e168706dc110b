/*
 * Tests the cheque logic without windows: payee, amount, date, account and number texts, loading
 * the cheque list, totals and carry-over between banks, and WriteCheques. WriteCheques goes
 * through ticked rows, gives each the next unused number, asks a choice callback standing in for
 * the cheque window, then prints and records the cheque. The fixture seeds one MBB bank with
 * 000100 already used and 000101 and 000102 free, plus a 1000 opening balance. A print callback
 * collects each printed row's addref, and the tests read back gltran, gledger, cwlog, cwchq and
 * userlog.
 */
#include "ledger/cheques.h"
#include "tests/support/companyfixture.h"
#include "tests/support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

TEST(ChequeTexts, LinesDatesAndNumbers)
{
    // At width 10, "Perniagaan Sri Maju" (19 characters) breaks at the space. The leading space
    // stays on the second line, and each line carries one "**".
    EXPECT_EQ(ChequePayeeLines("Perniagaan Sri Maju", 10), std::make_pair(QString("** Perniagaan"), QString(" Sri Maju **")));
    // A payee within the width goes whole into the second line. "Ali Bakar1" shows exactly 10
    // still counts as fitting.
    EXPECT_EQ(ChequePayeeLines("Ali Bakar", 10), std::make_pair(QString(), QString("** Ali Bakar **")));
    EXPECT_EQ(ChequePayeeLines("Ali Bakar1", 10), std::make_pair(QString(), QString("** Ali Bakar1 **")));
    EXPECT_EQ(ChequeWordLines("One Hundred Only", 70), std::make_pair(QString("** One Hundred Only **"), QString()));
    // Words are cut after the width with no regard for word ends. "** " plus six characters is "**
    // One Hu".
    EXPECT_EQ(ChequeWordLines("One Hundred Only", 6), std::make_pair(QString("** One Hu"), QString("ndred Only **")));
    EXPECT_EQ(ChequeDateDigits(QDate(2024, 3, 15)), "1 5 0 3 2 4");
    // Dashes and spaces are dropped from "12-3456 789". The nine digits are padded with leading
    // zeros to fifteen and spaced.
    EXPECT_EQ(ChequeAccountDigits("12-3456 789"), "0 0 0 0 0 0 1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(ChequeNumberDigits("000101"), "0 0 0 1 0 1");
}

class Cheques : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ProgramDate = QDate(2024, 3, 20);
        Settings[slot::LogUser] = true;
        sql("insert into mnpsmain (name, realname, override) values ('ADMIN', 'Admin', False)");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        sql("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS'), ('6000', 'Rent', 'PL'), "
            "('3100', 'Creditors', 'CL')");
        bankGl = gl("1000");
        sql("insert into cwbank (bankname, bankacno, chqprefix, chqformat, payee1width, word1width, glrecno) values "
            "('Maybank', '12-3456 789', 'MBB', 'BANK', 10, 70, :g)",
            {{"g", bankGl}});
        // 000100 is already used, so each run starts on 000101 and has two numbers to give.
        sql("insert into cwchq (cwbankrecno, chequeno, used) values ((select record from cwbank), '000100', True), "
            "((select record from cwbank), '000101', False), ((select record from cwbank), '000102', False)");
        sql("insert into batch (batchid, batchno, module, description, allowedusers) values ('B1', 0, 'GT', 'B', '_')");
        bank = FindChequeBank("1000");
        // Payments made here post no ledger rows, so the bank balance stays 1000 until cheques are
        // written.
        sql("insert into gledger (glrecno, trandate, debit, credit, trantype) values (:g, '2024-01-01', 1000, 0, "
            "'GLOB')",
            {{"g", bankGl}});
    }

    int gl(const QString& code) { return scalar("select record from glac where glcode=:c", {{"c", code}}).toInt(); }

    int payment(const QString& no, double amount, const QString& payee = "Payee")
    {
        sql("insert into gltran (trantype, trandate, tranno, payee, desc, prnchq, addref, batchrecno) values ('3', "
            "'2024-03-10', :n, :p, 'Payment', True, '', (select record from batch))",
            {{"n", no}, {"p", payee}});
        const int record = scalar("select max(record) from gltran").toInt();
        sql("insert into gltran2 (gltranrecno, glrecno, debit, credit) values (:t, :r, :a, 0), (:t, :b, 0, :a)",
            {{"t", record}, {"r", gl("3100")}, {"b", bankGl}, {"a", amount}});
        return record;
    }

    // Loads the bank's list, ticks every row and prepares them. Any progress sink given sees the
    // preparation steps.
    QList<ChequeRow> ticked(const ui::Progress& progress = {})
    {
        QList<ChequeRow> rows = LoadChequeList(bankGl);
        for (ChequeRow& r : rows) r.printchq = true;
        PrepareChequeRows(rows, bank, false, {}, progress);
        return rows;
    }

    // Sink, when given, stands for the cheque window: it writes each cheque
    // itself while it is up and reports there.
    ChequeRunResult write(QList<ChequeRow>& rows, QList<ChequeChoice> choices = {}, ui::ProgressSink* sink = nullptr)
    {
        return WriteCheques(
            rows, bank, "1000", "000101",
            [&](const ChequeRow&, const QString& number, const ChequeWriter& writer) {
                offered << number;
                const ChequeChoice choice = choices.isEmpty() ? ChequeChoice::Write : choices.takeFirst();
                if (sink && choice == ChequeChoice::Write && !writer(sink)) return ChequeChoice::Cancel;
                return choice;
            },
            [&](const ChequeRow& r) {
                // The row's addref is read at print time and is already the number being written.
                printed << r.addref;
                return ChequePrint::Printed;
            });
    }

    ChequeBank bank;
    int bankGl = 0;
    // offered holds each number put to the choice callback, and printed the addref of each printed
    // row.
    QStringList offered, printed;
};

TEST_F(Cheques, ThreeRowsOnTwoNumbersWriteTwoChequesThenWarn)
{
    const int p1 = payment("PV1", 100);
    const int p2 = payment("PV2", 200);
    // Three payments but only two free numbers.
    payment("PV3", 300);
    QList<ChequeRow> rows = ticked();
    ASSERT_EQ(rows.size(), 3);
    const ChequeRunResult r = write(rows);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.warning, "There are no more unused cheque numbers available to write cheques for");
    EXPECT_EQ(printed, QStringList({"MBB 000101", "MBB 000102"}));
    EXPECT_EQ(scalar("select addref from gltran where record=:r", {{"r", p1}}).toString(), "MBB 000101");
    EXPECT_EQ(scalar("select addref from gltran where record=:r", {{"r", p2}}).toString(), "MBB 000102");
    // Each written payment's ledger rows carry its number at once, as the
    // rebuild writes them.
    QStringList posted;
    // Written payments get GLTRAN ledger rows carrying their cheque numbers, even though none were
    // posted before.
    for (const db::Row& g :
         sql("select tranrecno, glrecno, debit, credit, addref from gledger where trantype='GLTRAN' order by record").rows)
        posted << QString("%1|%2|%3|%4|%5").arg(g[0].toInt()).arg(g[1].toInt()).arg(g[2].toDouble()).arg(g[3].toDouble()).arg(g[4].toString());
    EXPECT_EQ(posted,
              QStringList({QString("%1|%2|100|0|MBB 000101").arg(p1).arg(gl("3100")),
                           QString("%1|%2|0|100|MBB 000101").arg(p1).arg(bankGl),
                           QString("%1|%2|200|0|MBB 000102").arg(p2).arg(gl("3100")),
                           QString("%1|%2|0|200|MBB 000102").arg(p2).arg(bankGl)}));
    EXPECT_EQ(count("cwlog"), 2);
    EXPECT_EQ(scalar("select count(*) from cwchq a join cwlog b on a.cwlogrecno=b.record where a.used and "
                     "b.chqno='MBB ' || a.chequeno")
                  .toInt(),
              2);
    EXPECT_EQ(scalar("select remarks from userlog where action='PRNCHQ' order by record top 1").toString(),
              "1000: Cheque No. MBB 000101, PRN");
    // The two written payments drop out of the list, leaving PV3.
    EXPECT_EQ(LoadChequeList(bankGl).size(), 1);  // written rows leave the list
}

TEST_F(Cheques, ASkipOffersTheSameNumberAndTheScreenWritesOnlyItsLog)
{
    payment("PV1", 100);
    payment("PV2", 200);
    QList<ChequeRow> rows = ticked();
    // Skipping the first payment leaves 000101 free for the second.
    const ChequeRunResult r = write(rows, {ChequeChoice::Skip, ChequeChoice::Write});
    EXPECT_EQ(offered, QStringList({"000101", "000101"}));
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(rows.at(1).addref, "MBB 000101");

    sql("delete from userlog");
    // A screen run logs only its userlog row with the next number. cwlog stays at the one written
    // cheque.
    LogScreenCheques("1000", "000102");
    EXPECT_EQ(scalar("select remarks from userlog where action='PRNCHQ'").toString(), "1000: Next Chq No. 000102, SCR");
    EXPECT_EQ(count("cwlog"), 1);
}

TEST_F(Cheques, TheRunReportsItsStepsAndTheWindowWritesWhileItIsUp)
{
    payment("PV1", 100);
    payment("PV2", 200);
    payment("PV3", 300);
    testsupport::RecordingSink progress;
    QList<ChequeRow> rows = ticked(progress);
    // Preparation reports "Processing..." and then one count per row, from 0/3 to 3/3.
    EXPECT_EQ(progress.seen, (QStringList{"Processing...", "0/3", "1/3", "2/3", "3/3"}));

    // The window writes the first, skips the second and writes the third on
    // the number the skip left; each cheque is written before it closes.
    progress.seen.clear();
    int logged = 0;
    QList<int> logsWhenPrinted;
    const ChequeRunResult r = WriteCheques(
        rows, bank, "1000", "000101",
        [&](const ChequeRow& row, const QString&, const ChequeWriter& writer) {
            if (row.tranno == "PV2") return ChequeChoice::Skip;
            const bool ok = writer(progress);
            logged = count("cwlog");
            return ok ? ChequeChoice::Write : ChequeChoice::Cancel;
        },
        [&](const ChequeRow&) {
            logsWhenPrinted << count("cwlog");
            return ChequePrint::Printed;
        });
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(logged, 2);
    // Each cheque prints before its log row exists: none at the first print, one at the second.
    EXPECT_EQ(logsWhenPrinted, (QList<int>{0, 1}));
    const QStringList oneCheque{"Writing Cheque...", "Waiting To Write Cheque..."};
    // Each written cheque reports these two steps, and the skip reports none.
    EXPECT_EQ(progress.seen, oneCheque + oneCheque);
    // PV3 takes 000102, the number after the one PV1 used. The skip took none.
    EXPECT_EQ(rows.at(2).addref, "MBB 000102");
}

TEST_F(Cheques, AFailureWritesNothingForThatCheque)
{
    const int p1 = payment("PV1", 100);
    QList<ChequeRow> rows = ticked();
    // The trigger makes every cwlog insert fail, forcing the write to fail partway.
    native("create trigger fail_log before insert on cwlog begin select raise(abort, 'forced failure'); end;");
    ChequeRunResult r = write(rows);
    native("drop trigger fail_log");
    EXPECT_EQ(r.written, 0);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(scalar("select addref from gltran where record=:r", {{"r", p1}}).toString(), "");
    // Only 000100, used before the test, counts as used. 000101 stays free.
    EXPECT_EQ(scalar("select count(*) from cwchq where used").toInt(), 1);
    EXPECT_TRUE(rows.first().addref.isEmpty());

    // A failed print writes nothing either; a print the user cancelled
    // writes nothing, is printed once, and is no error.
    for (const ChequePrint how : {ChequePrint::Failed, ChequePrint::Cancelled}) {
        int prints = 0;
        r = WriteCheques(
            rows, bank, "1000", "000101",
            [](const ChequeRow&, const QString&, const ChequeWriter&) { return ChequeChoice::Write; },
            [&](const ChequeRow&) {
                ++prints;
                return how;
            });
        EXPECT_EQ(r.error.isEmpty(), how == ChequePrint::Cancelled);
        EXPECT_EQ(r.cancelled, how == ChequePrint::Cancelled);
        EXPECT_EQ(r.written, 0);
        EXPECT_EQ(prints, 1);
        EXPECT_EQ(count("cwlog"), 0);
        EXPECT_EQ(scalar("select count(*) from cwchq where used").toInt(), 1);
        EXPECT_TRUE(rows.first().addref.isEmpty());
    }
}

TEST_F(Cheques, ListTotalsAndCarryOver)
{
    // A payment applied to two invoices is listed once; a blank payee takes
    // the party of its first application.
    const int p = payment("PV1", 500, "");
    sql("insert into apdata (arpcode, arpname) values ('C1', 'Supplier One')");
    for (const char* inv : {"I1", "I2"})
        sql("insert into arpgl (gltranrecno, arprecno, invref, amt, debtor) values (:t, (select record from apdata), "
            ":i, 250, False)",
            {{"t", p}, {"i", QString::fromLatin1(inv)}});
    QList<ChequeRow> rows = LoadChequeList(bankGl);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().payee, "Supplier One");

    rows.first().printchq = true;
    ChequeRow manual = AppendManualCheque(bank.record);
    manual.credit = 300;
    rows << manual;
    // Balance 1000 minus the 300 manual row gives a difference of 700. The ticked payment adds
    // nothing to toPay.
    const ChequeTotals t = RecalcChequeTotals(rows, ChequeBankBalance(bankGl));
    EXPECT_EQ(t.countText(), "2/2");
    EXPECT_DOUBLE_EQ(t.toPay, 300.0);
    EXPECT_DOUBLE_EQ(t.difference, 700.0);
    EXPECT_FALSE(t.shortfall);

    // Carry-over to bank 99 keeps the tick on the reloaded payment and moves the manual row to
    // bank 99.
    const QList<ChequeRow> carried = CarryOverCheques(rows, LoadChequeList(bankGl), 99);
    ASSERT_EQ(carried.size(), 2);
    EXPECT_TRUE(carried.at(0).printchq);
    EXPECT_EQ(carried.at(1).cwbankrecno, 99);
    QString error;
    // A code with no cheque bank gives record -1 and fills the error text.
    EXPECT_EQ(FindChequeBank("6000", &error).record, -1);
    EXPECT_EQ(error, "Bank account is not valid for cheque printing");
    // Format BANK gives "chqBANK.rtm".
    EXPECT_EQ(ChequeTemplateName(bank), "chqBANK.rtm");
}

}  // namespace
