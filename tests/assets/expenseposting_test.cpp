// Posting of expense claims into the general ledger: the integrity check,
// one voucher per claim with its ledger rows, and the clearing of posted
// claims.

#include "assets/expenseposting.h"
#include "ledger/gltransactions.h"
#include "services/gltrandelete.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ExpensePostingTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        CurrentUserRecNo = 3;
        // Batches are switched off, which the first test checks through a batchrecno of 0 on the
        // voucher.
        Settings[slot::BatchesOn] = false;
        // Type '1' is the one the PV pay type posts under and type '2' the one PC posts under;
        // voucher numbers are built from the type's prefix and a counter, e.g. PV00001 for the
        // first payment voucher.
        sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('1', 'Payment', 'PV', 'PV'), "
            "('2', 'Petty cash', 'PC', 'PC')");
        // Account 1100 is the paying account every approved claim credits, and 2500 takes the GST
        // part of a taxed line.
        sql("insert into glac (glcode, glname, gltype) values ('2500', 'GST input', 'CA'), ('1100', 'STAFF CLAIMS', 'CA')");
        // The tax code points at account 2500, so a line's tax lands there rather than on the
        // expense account.
        sql("insert into taxcode (code, \"desc\", glrecno) values ('TX9', 'Input tax', :g)", {{"g", gl("2500")}});
    }
    // An approved claim paid from "1100" with one line per amount.
    int approved(const char* tranno, std::initializer_list<double> amts, const char* paytype = "PV")
    {
        // The claim's header record is returned; every later query and update keys on it.
        const int c = claimWith("E1", tranno, "6100", amts);
        sql("update exclaim set sdesc='Travel', payglrecno=:p, paytype=:t where record=:c",
            {{"p", gl("1100")}, {"t", QString::fromUtf8(paytype)}, {"c", c}});
        // Both a verifier and an approver are set; the first test shows that clearing
        // approvedrecno keeps a line out of the posting.
        sql("update exclaim2 set verifiedrecno=1, approvedrecno=2 where exrecno=:c", {{"c", c}});
        return c;
    }
    // Every run uses the same transaction date; cheque sets prnchq, which the second test shows
    // reaching the PV voucher but not the PC one.
    ExPostOutcome post(bool cheque = false)
    {
        ExPostOptions o;
        o.trandate = QDate(2024, 6, 30);
        o.prnchq = cheque;
        return PostExpenseClaims(o);
    }
    double net(const char* glcode)
    {
        // Debits count positive and credits negative, so the paying account shows the posted total
        // as a negative figure (50 claimed gives -50 on 1100).
        return scalar("select sum(debit) - sum(credit) from gledger where glrecno=:g", {{"g", gl(glcode)}}).toDouble();
    }
};

TEST_F(ExpensePostingTest, ApprovedLinesPostOneVoucherPerClaim)
{
    const int c = approved("EX0001", {50.00, 30.00});
    // Only the 50 line stays approved, so the voucher amount is 50, not 80.
    sql("update exclaim2 set approvedrecno=0 where amt=30");  // left unapproved
    const ExPostOutcome out = post();
    EXPECT_TRUE(out.success);
    EXPECT_EQ(out.message, QStringLiteral("1 claim posted successfully"));
    const db::Result t = sql("select * from gltran");
    // Two lines on the claim still make a single voucher.
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(t.value(0, "trantype").toString(), QStringLiteral("1"));
    EXPECT_EQ(t.value(0, "tranno").toString(), QStringLiteral("PV00001"));
    EXPECT_EQ(t.value(0, "addref").toString(), QStringLiteral("EX0001"));
    EXPECT_EQ(t.value(0, "payee").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(t.value(0, "amt").toDouble(), 50.00);
    EXPECT_EQ(t.value(0, "batchrecno").toInt(), 0);  // no "GT" batch
    EXPECT_FALSE(t.value(0, "prnchq").toBool());
    EXPECT_EQ(net("6100"), 50.00);
    EXPECT_EQ(net("1100"), -50.00);
    // Two ledger rows for this voucher, the expense debit and the paying-account credit, both
    // tagged with the claim number and the voucher record.
    EXPECT_EQ(scalar("select count(*) from gledger where addref='EX0001' and trantype='GLTRAN' and tranrecno=:t",
                     {{"t", t.value(0, "record")}})
                  .toInt(),
              2);
    // The claim is flagged posted and linked to its voucher; the deletion test later relies on
    // this link.
    EXPECT_TRUE(scalar("select posted from exclaim where record=:c", {{"c", c}}).toBool());
    EXPECT_EQ(scalar("select gltranrecno from exclaim where record=:c", {{"c", c}}), t.value(0, "record"));
    // The shared preferences query is read again after the run: it shows the counter moved on.
    ASSERT_TRUE(dtaQry3->qryPrefer.active());
    // After one PV voucher the counter reads 2, so the next payment voucher would be PV00002.
    EXPECT_EQ(dtaQry3->qryPrefer.fieldByName(QStringLiteral("nextpvno")).asInteger(), 2);
    // Claims already flagged posted are not picked up again.
    EXPECT_EQ(post().message, QStringLiteral("No claims available to post"));
}

TEST_F(ExpensePostingTest, PayTypeChequeOptionAndUsedVoucherNumbers)
{
    // Both counters' first numbers are already taken, so each pay type moves on to 00002.
    sql("insert into gltran (tranno, trantype) values ('PC00001', '2'), ('PV00001', '1')");
    approved("EX0001", {10.00}, "PC");
    approved("EX0002", {20.00}, "PV");
    // Sets the header description on both claims; the PV voucher's desc is then the claim number,
    // a colon and this text.
    sql("update exclaim set sdesc='Travel'");
    const ExPostOutcome out = post(true);
    EXPECT_EQ(out.message, QStringLiteral("2 claims posted successfully"));
    // amt>0 leaves out the two rows inserted at the start, which carry no amount.
    const db::Result pc = sql("select * from gltran where trantype='2' and amt>0");
    EXPECT_EQ(pc.value(0, "tranno").toString(), QStringLiteral("PC00002"));
    EXPECT_EQ(pc.value(0, "addref").toString(), QStringLiteral("EX0001"));
    // The cheque option set for this run does not show on the petty cash voucher, only on the
    // payment one below.
    EXPECT_FALSE(pc.value(0, "prnchq").toBool());
    const db::Result pv = sql("select * from gltran where trantype='1' and amt>0");
    EXPECT_EQ(pv.value(0, "tranno").toString(), QStringLiteral("PV00002"));
    EXPECT_EQ(pv.value(0, "addref").toString(), QString());
    EXPECT_EQ(pv.value(0, "desc").toString(), QStringLiteral("EX0002: Travel"));
    EXPECT_TRUE(pv.value(0, "prnchq").toBool());
}

TEST_F(ExpensePostingTest, GstLineIsStoredAndPostedAsTheTransactionFormKeepsIt)
{
    const int c = approved("EX0001", {106.00});
    // A 106 line with 6 of tax: the expense account takes 100 net, 2500 takes 6 through TX9, and
    // 1100 is credited the full 106.
    sql("update exclaim2 set taxamt=6, taxrecno=:t where exrecno=:c", {{"t", rec("taxcode", "code", "TX9")}, {"c", c}});
    ASSERT_TRUE(post().success);
    EXPECT_EQ(net("6100"), 100.00);
    EXPECT_EQ(net("2500"), 6.00);
    EXPECT_EQ(net("1100"), -106.00);
    // The whole ledger nets to zero across all three accounts.
    EXPECT_EQ(scalar("select sum(debit) - sum(credit) from gledger").toDouble(), 0.0);
    // The voucher line keeps the net amount in debit and the tax apart in taxdebit, with the tax
    // code's record.
    const db::Result line = sql("select debit, taxdebit, taxrecno, isdebit from gltran2 where glrecno=:g", {{"g", gl("6100")}});
    EXPECT_EQ(line.value(0, "debit").toDouble(), 100.00);
    EXPECT_EQ(line.value(0, "taxdebit").toDouble(), 6.00);
    EXPECT_EQ(line.value(0, "taxrecno").toInt(), rec("taxcode", "code", "TX9"));
    // The voucher's lines balance: debits with their GST equal the credit.
    EXPECT_EQ(scalar("select sum(debit + taxdebit) - sum(credit) from gltran2").toDouble(), 0.0);
}

TEST_F(ExpensePostingTest, FailingClaimsPostNothingAndCarryTheirMessages)
{
    const int header = approved("EX0001", {10.00});
    // A blank header description is one way a claim fails the integrity check.
    sql("update exclaim set sdesc='' where record=:c", {{"c", header}});
    const int lines = approved("EX0002", {10.00, 20.00, 30.00});
    // Blank description on the 10 line and, below, a negative tax on the 20 line; the 30 line is
    // valid.
    sql("update exclaim2 set \"desc\"='' where exrecno=:c and amt=10", {{"c", lines}});
    sql("update exclaim2 set taxamt=-1 where exrecno=:c and amt=20", {{"c", lines}});
    // EX0003 is valid on its own, yet it stays unposted because other claims failed.
    approved("EX0003", {5.00});
    const ExPostOutcome out = post();
    EXPECT_FALSE(out.success);
    // Three faults across two claims are counted as two errors, one per failing claim.
    EXPECT_EQ(out.message, QStringLiteral("2 errors encountered"));
    EXPECT_EQ(count("gltran") + count("gledger"), 0);
    EXPECT_EQ(scalar("select count(*) from exclaim where posted").toInt(), 0);
    EXPECT_EQ(scalar("select valerror from exclaim where record=:c", {{"c", header}}).toString(), QStringLiteral("No description in header"));
    // The second claim's header carries the tax message, while the blank-description line keeps
    // its own message in exclaim2.
    EXPECT_EQ(scalar("select valerror from exclaim where record=:c", {{"c", lines}}).toString(), QStringLiteral("Tax amount is negative"));
    EXPECT_EQ(scalar("select valerror from exclaim2 where amt=10 and exrecno=:c", {{"c", lines}}).toString(),
              QStringLiteral("Body description is blank"));
}

TEST_F(ExpensePostingTest, StatusTextsAndGaugeFollowTheRun)
{
    approved("EX0001", {50.00});
    approved("EX0002", {20.00});
    // Each report as "<step> <position>/<maximum>" under the step it moves.
    struct Sink : ui::ProgressSink {
        void step(const QString& text) override { current = text; }
        // Each position report is recorded under the step text that was set before it.
        void position(int at, int of) override { steps << QStringLiteral("%1 %2/%3").arg(current).arg(at).arg(of); }
        void logLine(const QString&) override {}
        QString current;
        QStringList steps;
    } sink;
    ExPostOptions o;
    o.trandate = QDate(2024, 6, 30);
    o.progress = sink;
    EXPECT_TRUE(PostExpenseClaims(o).success);
    // Verifying and posting each tick once per claim from 0 to 2, the preparation reports 0/100,
    // and the status update reports only its final 2/2.
    EXPECT_EQ(sink.steps, (QStringList{"Preparing Files... 0/100", "Verifying Integrity Of Expense Claims... 0/2",
                                       "Verifying Integrity Of Expense Claims... 1/2",
                                       "Verifying Integrity Of Expense Claims... 2/2", "Posting Expense Claims... 0/2",
                                       "Posting Expense Claims... 1/2", "Posting Expense Claims... 2/2",
                                       "Updating Posted Status... 2/2"}));
    // Nothing left to post: the run stops after its preparation.
    sink.steps.clear();
    EXPECT_FALSE(PostExpenseClaims(o).success);
    EXPECT_EQ(sink.steps, QStringList{"Preparing Files... 0/100"});
}

TEST_F(ExpensePostingTest, FailureAtTheThirdClaimPostsNothing)
{
    approved("EX0001", {10.00});
    approved("EX0002", {20.00});
    approved("EX0003", {30.00});
    // The trigger lets the first two voucher inserts through and aborts the third, so the failure
    // comes in the middle of the run.
    native("CREATE TRIGGER failthird BEFORE INSERT ON gltran WHEN (SELECT count(*) FROM gltran) >= 2 "
           "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    // The abort comes out of the posting as an exception, not as a failed outcome.
    EXPECT_THROW(post(), std::exception);
    // The vouchers and rows of the first two claims do not remain either, so the run is all or
    // nothing.
    EXPECT_EQ(count("gltran") + count("gltran2") + count("gledger"), 0);
    EXPECT_EQ(scalar("select count(*) from exclaim where posted or gltranrecno>0").toInt(), 0);
}

TEST_F(ExpensePostingTest, ClearingTakesPostedUnlockedClaimsUpToTheCutOff)
{
    // early and locked fall before the second cutoff, late after it; C4 is never flagged posted.
    const int early = claimWith("E1", "C1", "6100", {10.00}, QDate(2024, 3, 1));
    const int late = claimWith("E1", "C2", "6100", {10.00}, QDate(2024, 5, 1));
    const int locked = claimWith("E1", "C3", "6100", {10.00}, QDate(2024, 3, 1));
    claimWith("E1", "C4", "6100", {10.00}, QDate(2024, 3, 1));  // not posted
    sql("update exclaim set posted=True where record in (:a, :b, :c)", {{"a", early}, {"b", late}, {"c", locked}});
    sql("update exclaim set locked=True where record=:c", {{"c", locked}});
    // A cutoff earlier than every claim date clears nothing.
    EXPECT_EQ(ExClearedText(ClearExpenseClaims(QDate(2024, 2, 29), "Clear Posted Expense Claims")),
              QStringLiteral("0 expense claims cleared"));
    // Only early qualifies: late is past the cutoff, locked is locked and C4 is unposted; the text
    // uses the singular for one claim.
    EXPECT_EQ(ExClearedText(ClearExpenseClaims(QDate(2024, 4, 30), "Clear Posted Expense Claims")),
              QStringLiteral("1 expense claim cleared"));
    EXPECT_EQ(count("exclaim"), 3);
    // The cleared claim's only line goes with its header, leaving three of four lines.
    EXPECT_EQ(count("exclaim2"), 3);
    EXPECT_EQ(scalar("select count(*) from exclaim where record=:c", {{"c", early}}).toInt(), 0);
}

// A claim whose voucher is deleted or cancelled in the GL transaction
// manager no longer has its expense in the ledger: it is not posted any more,
// and the next posting takes it once, under a new voucher. A claim of
// another voucher stays posted.
TEST_F(ExpensePostingTest, AClaimWhoseVoucherIsDeletedOrCancelledIsPostedAgainOnce)
{
    // Each way pairs a trace name with the call that removes a voucher by its record.
    struct Way {
        const char* name;
        std::function<bool(int)> remove;
    };
    const std::vector<Way> ways = {
        {"deleted", [](int t) { return DeleteGLTransaction(t); }},
        {"cancelled", [](int t) { return CancelGLTran(t); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // All claim and ledger tables are emptied so each pass starts with no claims and no
        // vouchers.
        sql("delete from exclaim; delete from exclaim2; delete from gltran; delete from gltran2; delete from gledger");
        const int c = approved("EX0001", {50.00});
        const int other = approved("EX0002", {20.00});
        ASSERT_TRUE(post().success);
        const int voucher = scalar("select gltranrecno from exclaim where record=:c", {{"c", c}}).toInt();
        ASSERT_GT(voucher, 0);
        // The voucher is found through the claim's gltranrecno link and removed through the GL
        // transaction service.
        ASSERT_TRUE(w.remove(voucher));
        EXPECT_FALSE(scalar("select posted from exclaim where record=:c", {{"c", c}}).toBool());
        EXPECT_EQ(scalar("select gltranrecno from exclaim where record=:c", {{"c", c}}).toInt(), 0);
        EXPECT_TRUE(scalar("select posted from exclaim where record=:c", {{"c", other}}).toBool());
        // Only the other claim's 20 is left on 6100 once the voucher is gone.
        EXPECT_EQ(net("6100"), 20.00);
        const ExPostOutcome again = post();
        EXPECT_EQ(again.message, QStringLiteral("1 claim posted successfully"));
        // 20 from the untouched claim plus 50 posted again gives 70; the other claim is not posted
        // a second time.
        EXPECT_EQ(net("6100"), 70.00);
        EXPECT_EQ(net("1100"), -70.00);
        EXPECT_TRUE(scalar("select posted from exclaim where record=:c", {{"c", c}}).toBool());
        // The repost makes a new voucher whose record is above the removed one.
        EXPECT_GT(scalar("select gltranrecno from exclaim where record=:c", {{"c", c}}).toInt(), voucher);
    }
}

TEST_F(ExpensePostingTest, PostingDateAfterTheGstLock)
{
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    // The lock date itself is refused; the next day passes, shown by an empty message.
    EXPECT_EQ(CheckExPostDate(QDate(2024, 3, 31)), QStringLiteral("Date must be after the last GST ending tax period of 31/03/2024"));
    EXPECT_EQ(CheckExPostDate(QDate(2024, 4, 1)), QString());
}

// The posting itself refuses a date in a GST-locked period or a closed year,
// whoever calls it: no voucher, no ledger row, the claims left unposted.
TEST_F(ExpensePostingTest, APostingDatedInAShutPeriodPostsNothing)
{
    // Each case shuts the period a different way and gives the exact message the posting must
    // return.
    const struct {
        const char* what;
        std::function<void()> shut;
        const char* why;
    } cases[] = {
        {"GST lock",
         [] {
             Settings[slot::GstLockOn] = true;
             Settings[slot::GstLockDate] = QDate(2024, 6, 30);
         },
         "Date must be after the last GST ending tax period of 30/06/2024"},
        {"closed year", [this] { sql("insert into glclose (closedate, keepdata) values ('2024-06-30', True)"); },
         "Date cannot be earlier than 01/07/2024"},
    };
    const int c = approved("EX0001", {50.00});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Both shuts are undone before each case so one case's lock cannot decide the other.
        Settings[slot::GstLockOn] = false;
        sql("delete from glclose");
        k.shut();
        // The posting date equals the shut date in both cases, so both are refused.
        const ExPostOutcome out = post();
        EXPECT_FALSE(out.success);
        EXPECT_EQ(out.message, QString::fromLatin1(k.why));
        EXPECT_EQ(count("gltran"), 0);
        EXPECT_EQ(count("gledger"), 0);
        EXPECT_FALSE(scalar("select posted from exclaim where record=:c", {{"c", c}}).toBool());
    }
}

}  // namespace
