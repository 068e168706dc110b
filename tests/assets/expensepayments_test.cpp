// Expense claim payments: generation with and without the limit check, the
// payment of a posted claim, Assign, Delete, Cancel and the manager's
// refusals.

#include "assets/claimdocuments.h"
#include "assets/claiminvoices.h"
#include "assets/expensepayments.h"
#include "assets/expenseposting.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the payment tests. SetUp adds the user, the settings and the GL rows that
// generation, posting and Assign read.
class ExpensePaymentTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        CurrentUserRecNo = 3;
        Settings[slot::BatchesOn] = false;
        // Generation is called with "2 - Cheque Payment", and the payment stores type 2.
        sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('1', 'Petty cash', 'PC', 'PC'), "
            "('2', 'Payment', 'PV', 'PV')");
        // 1100 is used as the pay code of the claim posted in PayingAPostedClaimClearsItsPayCode.
        sql("insert into glac (glcode, glname, gltype) values ('1100', 'STAFF CLAIMS', 'CA')");
    }
    // An approved claim line of the employee on the code.
    int approvedLine(const char* empCode, const char* tranno, const char* glCode, double amt,
                     const QDate& date = QDate(2024, 3, 1))
    {
        const int c = claimWith(empCode, tranno, glCode, {amt}, date);
        // Both the verified and the approved marks are set, so generation takes the line.
        sql("update exclaim2 set verifiedrecno=1, approvedrecno=1 where exrecno=:c", {{"c", c}});
        // claimWith returns the claim's record. The newest line record is the single line just
        // added.
        return scalar("select max(record) from exclaim2").toInt();
    }
    // Limit turns the limit check on. Clear first removes unnumbered payments from earlier runs,
    // which frees their lines.
    GenerationOutcome generate(bool limit, bool clear = false)
    {
        ExPayGeneration g;
        g.limit = limit;
        g.clear = clear;
        g.trantype = QStringLiteral("2 - Cheque Payment");
        g.paydate = QDate(2024, 6, 30);
        g.glcode = QStringLiteral("1000");
        return GenerateExpensePayments(g);
    }
    double paidOn(int line)
    {
        return scalar("select debit from expay2 where exclaim2recno=:l", {{"l", line}}).toDouble();
    }
    double net(const char* glcode)
    {
        // Debits minus credits on the code. Coalesce gives 0 when the code has no rows.
        return scalar("select coalesce(sum(debit) - sum(credit), 0) from gledger where glrecno=:g", {{"g", gl(glcode)}})
            .toDouble();
    }
};

TEST_F(ExpensePaymentTest, LimitCheckPaysUpToTheLimit)
{
    // The earlier 60.00 is already paid and counts against the 100.00 limit, leaving 40.00. C1's
    // 50.00 is paid 40.00 with 10.00 rejected. C2's 20.00 finds nothing left, and C3's code has no
    // limit row.
    limit("E1", "6100", 100.00);
    const int earlier = approvedLine("E1", "C0", "6100", 60.00);
    sql("update exclaim2 set epvrecno=99 where record=:r", {{"r", earlier}});  // paid before
    const int half = approvedLine("E1", "C1", "6100", 50.00);
    const int over = approvedLine("E1", "C2", "6100", 20.00);
    const int noLimit = approvedLine("E1", "C3", "6200", 5.00);
    const GenerationOutcome out = generate(true);
    EXPECT_EQ(paidOn(half), 40.00);
    EXPECT_EQ(scalar("select count(*) from expay2 where exclaim2recno in (:a, :b)", {{"a", over}, {"b", noLimit}}).toInt(), 0);
    EXPECT_TRUE(out.log.contains("Claim # C1, Expense: Travel, Date: 01/03/2024, Amt.: 50.00 partially accepted. "
                                 "(Excess claim of 10.00 rejected)"));
    EXPECT_TRUE(out.log.contains("Claim # C2, Expense: Travel, Date: 01/03/2024, Amt.: 20.00 rejected due to exceeding "
                                 "limit of 100.00."));
    EXPECT_TRUE(out.log.contains("Claim # C3, Expense: Meals, Date: 01/03/2024, Amt.: 5.00 rejected due to out-of-date claim."));
    // A rejected line stays unpaid, so a later run can take it up.
    EXPECT_EQ(scalar("select epvrecno from exclaim2 where record=:r", {{"r", over}}).toInt(), 0);
}

TEST_F(ExpensePaymentTest, OutOfDateLineTakesNoneOfTheLimit)
{
    // The January line is outside the limit's February start. It is rejected and uses none of the
    // 100.00, so the March 30.00 is paid in full.
    limit("E1", "6100", 100.00, QDate(2024, 2, 1), QDate(2024, 12, 31));
    approvedLine("E1", "C1", "6100", 80.00, QDate(2024, 1, 15));
    const int inDate = approvedLine("E1", "C2", "6100", 30.00, QDate(2024, 3, 1));
    generate(true);
    EXPECT_EQ(paidOn(inDate), 30.00);
    // One payment is a debit row for the line and a credit row for the bank.
    EXPECT_EQ(count("expay2"), 2);
}

TEST_F(ExpensePaymentTest, WithoutLimitsEveryApprovedUnpaidLineIsPaidOnePaymentPerEmployee)
{
    const int a1 = approvedLine("E1", "C1", "6100", 500.00);
    const int a2 = approvedLine("E1", "C2", "6200", 25.50);
    const int b1 = approvedLine("E2", "C1", "6100", 10.00);
    // Neither the unapproved line nor the approved line of a locked claim is paid, which leaves
    // one payment per employee.
    claimWith("E2", "C9", "6100", {7.00});  // not approved
    const int locked = claimWith("E2", "C8", "6100", {8.00});
    sql("update exclaim2 set approvedrecno=1 where exrecno=:c", {{"c", locked}});
    sql("update exclaim set locked=True where record=:c", {{"c", locked}});
    const GenerationOutcome out = generate(false);
    EXPECT_EQ(out.message, QStringLiteral("Generation process completed. 2 payments created. (If payments are not being "
                                          "generated, check that claims have been approved)"));
    const db::Result pays = sql("select * from expay order by record");
    ASSERT_EQ(pays.rows.size(), 2);
    EXPECT_EQ(pays.value(0, "payee").toString(), QStringLiteral("Ann"));
    // E1's two lines make one payment: 500.00 + 25.50 = 525.50.
    EXPECT_EQ(pays.value(0, "amt").toDouble(), 525.50);
    EXPECT_EQ(pays.value(0, "trantype").toString(), QStringLiteral("2"));
    // Payments stay unnumbered until AssignExpensePayments.
    EXPECT_EQ(pays.value(0, "tranno").toString(), QString());
    EXPECT_EQ(pays.value(0, "desc").toString(), QStringLiteral("Expense Claims Payment"));
    const int p1 = pays.value(0, "record").toInt();
    const db::Result credit = sql("select * from expay2 where gltranrecno=:p and credit>0", {{"p", p1}});
    EXPECT_EQ(credit.value(0, "desc").toString(), QStringLiteral("Payment for expense claims"));
    EXPECT_EQ(credit.value(0, "credit").toDouble(), 525.50);
    // The single credit row per payment goes to the pay code given to the generation.
    EXPECT_EQ(credit.value(0, "glrecno").toInt(), gl("1000"));
    for (int line : {a1, a2})
        EXPECT_EQ(scalar("select epvrecno from exclaim2 where record=:r", {{"r", line}}).toInt(), p1);
    EXPECT_EQ(scalar("select epvrecno from exclaim2 where record=:r", {{"r", b1}}).toInt(), pays.value(1, "record").toInt());
    // A second run finds nothing left; with clear the unnumbered payments go
    // and their lines are paid again.
    EXPECT_EQ(generate(false).created, 0);
    // Clear deletes the two unnumbered payments and pays their three lines again. That gives 2
    // headers and 3 debits + 2 credits = 5 line rows.
    EXPECT_EQ(generate(false, true).created, 2);
    EXPECT_EQ(count("expay"), 2);
    EXPECT_EQ(count("expay2"), 5);
}

// Payments and claim invoices are dated by the run: a date the entry
// windows refuse writes nothing and frees no claim.
TEST_F(ExpensePaymentTest, GenerationRefusesADateInALockedPeriodOrAClosedYear)
{
    const int line = approvedLine("E1", "C1", "6100", 50.00);
    // An unnumbered invoice from an earlier run, which a clearing run would remove if it went
    // ahead.
    sql("insert into wcbill (arprecno, \"date\", invno) values (1, '2024-01-05', '')");
    const struct {
        const char* why;
        QDate date;
        QDate closedUpTo;
        bool earlierYears;
        QString message;
    } cases[] = {
        {"GST locked", QDate(2024, 3, 31), {}, false, "Date must be after the last GST ending tax period of 31/03/2024"},
        {"closed year", QDate(2024, 4, 30), QDate(2024, 4, 30), false, "Date cannot be earlier than 01/05/2024"},
    };
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Settings[slot::AllowPrevYearUpdate] = c.earlierYears;
        // The closing is reset each pass, so the first case tests the GST lock alone.
        sql("delete from glclose");
        if (c.closedUpTo.isValid())
            sql("insert into glclose (closedate, keepdata) values (:d, True)", {{"d", c.closedUpTo}});
        ExPayGeneration pay;
        // Clear is on to show that a refused run removes nothing, not even unnumbered payments.
        pay.clear = true;
        pay.trantype = QStringLiteral("2 - Cheque Payment");
        pay.paydate = c.date;
        pay.glcode = QStringLiteral("1000");
        GenerationOutcome out = GenerateExpensePayments(pay);
        EXPECT_TRUE(out.refused);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(count("expay"), 0);
        // The line is still unpaid after the refusal.
        EXPECT_EQ(scalar("select coalesce(epvrecno, 0) from exclaim2 where record=:l", {{"l", line}}).toInt(), 0);
        WcInvoiceGeneration bill;
        bill.clear = true;
        bill.enddate = bill.invdate = c.date;
        bill.glcode = QStringLiteral("1000");
        out = GenerateClaimInvoices(bill);
        EXPECT_TRUE(out.refused);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(count("wcbill"), 1);  // the earlier run's invoice is not cleared either
    }
    // Past the lock, outside the closed year: the payment is made.
    sql("delete from glclose");
    // 30/06 is after the lock, which is still on, and no closing is left.
    ExPayGeneration pay;
    pay.trantype = QStringLiteral("2 - Cheque Payment");
    pay.paydate = QDate(2024, 6, 30);
    pay.glcode = QStringLiteral("1000");
    const GenerationOutcome out = GenerateExpensePayments(pay);
    EXPECT_FALSE(out.refused);
    EXPECT_EQ(out.created, 1);
}

TEST_F(ExpensePaymentTest, PayingAPostedClaimClearsItsPayCode)
{
    const int line = approvedLine("E1", "EX0001", "6100", 120.00);
    // The claim gets pay code 1100 before posting, so the posting leaves the claim's amount on
    // 1100.
    sql("update exclaim set payglrecno=:p, sdesc='Trip', paytype='PV'", {{"p", gl("1100")}});
    ExPostOptions o;
    o.trandate = QDate(2024, 6, 1);
    ASSERT_TRUE(PostExpenseClaims(o).success);
    generate(false);
    EXPECT_EQ(AssignExpensePayments().message, QStringLiteral("1 expense claim payment number assigned successfully"));
    EXPECT_EQ(scalar("select count(*) from expay2 where exclaim2recno=:l", {{"l", line}}).toInt(), 1);
    // 6100 keeps only the posting's 120.00, and 1100 nets to 0. So the payment debits the pay code
    // 1100, not 6100 a second time, while the bank 1000 takes the credit.
    EXPECT_EQ(net("6100"), 120.00);
    EXPECT_EQ(net("1100"), 0.00);
    EXPECT_EQ(net("1000"), -120.00);
}

TEST_F(ExpensePaymentTest, AssignNumbersPastUsedNumbersAndPostsTheLines)
{
    EXPECT_EQ(AssignExpensePayments().message, QStringLiteral("No unassigned expense claim payments available"));
    approvedLine("E1", "C1", "6100", 40.00);
    // E1's line is left without a description, so the ledger row has to use the payment's own.
    sql("update exclaim2 set \"desc\"=''");
    approvedLine("E2", "C2", "6100", 15.00);
    generate(false);
    // PV00001 is taken in the GL transactions and PV00002 by an already numbered payment, so
    // numbering starts at PV00003.
    sql("insert into gltran (tranno) values ('PV00001')");
    sql("insert into expay (tranno, trannoassigned) values ('PV00002', True)");
    const AssignOutcome out = AssignExpensePayments();
    EXPECT_EQ(out.message, QStringLiteral("2 expense claim payment numbers assigned successfully"));
    EXPECT_EQ(scalar("select tranno from expay where payee='Ann'").toString(), QStringLiteral("PV00003"));
    EXPECT_EQ(scalar("select tranno from expay where payee='Bob'").toString(), QStringLiteral("PV00004"));
    // The next number in the preferences moves past the last one given, PV00004.
    EXPECT_EQ(scalar("select nextpvno from prefer").toInt(), 5);
    // Each numbered payment posts its debit and credit rows under its number with type EXPAY.
    const db::Result rows = sql("select * from gledger where trantype='EXPAY' and tranno='PV00003' order by record");
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.value(0, "desc").toString(), QStringLiteral("Expense Claims Payment"));  // the line's was blank
    EXPECT_EQ(rows.value(0, "debit").toDouble(), 40.00);
    EXPECT_EQ(rows.value(1, "credit").toDouble(), 40.00);
    EXPECT_EQ(rows.value(0, "userrecno").toInt(), 3);
}

TEST_F(ExpensePaymentTest, FailureAtTheSecondPaymentKeepsTheFirstWhole)
{
    approvedLine("E1", "C1", "6100", 40.00);
    approvedLine("E2", "C2", "6100", 15.00);
    generate(false);
    // The ledger insert for the second number, PV00002, is aborted.
    native("CREATE TRIGGER failsecond BEFORE INSERT ON gledger WHEN NEW.tranno='PV00002' "
           "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    EXPECT_THROW(AssignExpensePayments(), std::exception);
    // The first payment keeps its number and both ledger rows. The second has no number, no
    // assigned flag and no rows, so each payment is numbered and posted on its own.
    EXPECT_EQ(scalar("select tranno from expay where payee='Ann'").toString(), QStringLiteral("PV00001"));
    EXPECT_EQ(scalar("select count(*) from gledger where tranno='PV00001'").toInt(), 2);
    EXPECT_EQ(scalar("select tranno from expay where payee='Bob'").toString(), QString());
    EXPECT_FALSE(scalar("select trannoassigned from expay where payee='Bob'").toBool());
    EXPECT_EQ(scalar("select count(*) from gledger where tranrecno=(select record from expay where payee='Bob')").toInt(), 0);
}

TEST_F(ExpensePaymentTest, ValidationErrorsStopAssign)
{
    approvedLine("E1", "C1", "6100", 40.00);
    generate(false);
    // The header now differs from the 40.00 in its lines.
    sql("update expay set amt=41");
    const AssignOutcome out = AssignExpensePayments();
    // One error stops the run, and no payment gets a number.
    EXPECT_EQ(out.message, QStringLiteral("Validation completed WITH 1 error"));
    EXPECT_EQ(scalar("select valerror from expay").toString(), QStringLiteral("Header and detail amounts do not match"));
    EXPECT_EQ(scalar("select tranno from expay").toString(), QString());
}

TEST_F(ExpensePaymentTest, UnassignedPaymentsGetTheChecksOfAGLTransactionButTheNumberChecks)
{
    // Each case spoils the generated payment of 40.00 (debit 6100, credit the
    // bank); the blank number is never a finding.
    struct Case {
        const char* spoil;
        const char* header;
        const char* firstLine;
        int errors;
    };
    // Header and line findings each count one error. For the wrong GL code the finding sits on the
    // credit row, so the first (debit) row stays blank.
    const Case cases[] = {
        {"", "", "", 0},
        {"update expay set trandate=null", "Date is blank", "", 1},  // lines left unchecked
        {"update expay set \"desc\"=''", "Description is blank", "", 1},
        {"update expay2 set credit=5 where debit>0", "One or more errors in details encountered",
         "Both debit and credit fields contain amounts", 2},
        {"update expay2 set glrecno=-1 where credit>0", "Errors found in body section", "", 2},
        {"update expay2 set credit=39 where credit>0", "Debits and credits do not match", "", 1},
    };
    approvedLine("E1", "C1", "6100", 40.00);
    generate(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoil);
        // Without a commit the transaction is rolled back at the end of each pass, so every case
        // starts from the generated payment.
        db::Transaction tx(cdata::database());  // left without a commit
        // The first case spoils nothing.
        if (*c.spoil) sql(QString::fromLatin1(c.spoil));
        EXPECT_EQ(ValidateUnassignedPayments(), c.errors);
        EXPECT_EQ(scalar("select valerror from expay").toString(), QString::fromLatin1(c.header));
        EXPECT_EQ(scalar("select valerror from expay2 order by record").toString(), QString::fromLatin1(c.firstLine));
    }  // each case rolled back
}

TEST_F(ExpensePaymentTest, CancelDeleteAndTheirRefusals)
{
    const int line = approvedLine("E1", "C1", "6100", 40.00);
    generate(false);
    const int pay = scalar("select record from expay").toInt();
    const ClaimDocKind k = ClaimDocKind::Payment;
    // An unnumbered payment can be neither cancelled nor locked.
    EXPECT_EQ(ClaimDocCancelRefusal(k, ReadClaimDoc(k, pay)),
              QStringLiteral("Cancellations not allowed for unassigned payment data"));
    EXPECT_EQ(ClaimDocLockRefusal(k, ReadClaimDoc(k, pay)), QStringLiteral("Unassigned payment data cannot be locked"));
    AssignExpensePayments();
    EXPECT_EQ(ClaimDocCancelRefusal(k, ReadClaimDoc(k, pay)), QString());
    EXPECT_EQ(ClaimDocCancelQuestion(k, ReadClaimDoc(k, pay)), QStringLiteral("Are you sure you want to CANCEL this payment?"));
    // Cancelling zeroes the payment, its lines and its ledger rows. It also marks the payment
    // cancelled and locked, and gives the claim line -1, which lets the line be paid again.
    CancelExpensePayment(pay);
    const ClaimDocState cancelled = ReadClaimDoc(k, pay);
    EXPECT_TRUE(cancelled.cancelled && cancelled.locked);
    EXPECT_EQ(scalar("select amt from expay").toDouble(), 0.0);
    EXPECT_EQ(scalar("select sum(abs(debit)) + sum(abs(credit)) from gledger").toDouble(), 0.0);
    EXPECT_EQ(scalar("select sum(debit) + sum(credit) from expay2").toDouble(), 0.0);
    EXPECT_EQ(scalar("select epvrecno from exclaim2 where record=:r", {{"r", line}}).toInt(), -1);
    EXPECT_EQ(ClaimDocChangeRefusal(k, cancelled), QStringLiteral("Changes not allowed for LOCKED payments"));
    EXPECT_EQ(ClaimDocCancelRefusal(k, cancelled), QStringLiteral("Cancellations not allowed for locked payment data"));
    // Unlocking is needed first, since a locked payment refuses cancellation.
    ToggleClaimDocLock(k, pay);
    EXPECT_EQ(ClaimDocCancelQuestion(k, ReadClaimDoc(k, pay)),
              QStringLiteral("This payment data is currently CANCELLED. Are you sure you want to REMOVE the cancelled status?"));
    // A second cancel removes the cancelled status but leaves the amount at 0.
    CancelExpensePayment(pay);
    EXPECT_FALSE(ReadClaimDoc(k, pay).cancelled);
    EXPECT_EQ(scalar("select amt from expay").toDouble(), 0.0);

    // The freed line is taken by the new payment.
    generate(false);  // the freed line is paid again
    const int again = scalar("select max(record) from expay").toInt();
    EXPECT_EQ(scalar("select epvrecno from exclaim2 where record=:r", {{"r", line}}).toInt(), again);
    // Deleting removes the payment's lines and frees the claim line with -1 again.
    DeleteExpensePayment(again);
    EXPECT_EQ(scalar("select count(*) from expay2 where gltranrecno=:p", {{"p", again}}).toInt(), 0);
    EXPECT_EQ(scalar("select epvrecno from exclaim2 where record=:r", {{"r", line}}).toInt(), -1);
}

TEST_F(ExpensePaymentTest, ChangeAndDeleteRefusalsFollowTheDatesAndPrinting)
{
    ClaimDocState d;
    d.number = QStringLiteral("PV1");
    // The allowed range runs from 01/01/2024 to 31/12/2024, so the last day passes and the next
    // day does not.
    d.date = QDate(2024, 12, 31);
    const ClaimDocKind k = ClaimDocKind::Invoice;
    EXPECT_EQ(ClaimDocChangeRefusal(k, d), QString());
    d.date = QDate(2025, 1, 1);
    EXPECT_EQ(ClaimDocChangeRefusal(k, d),
              QStringLiteral("Changes not allowed for invoices outside the allowed date range of 01/01/2024 to 31/12/2024"));
    EXPECT_EQ(ClaimDocDeleteRefusal(k, d), QStringLiteral("Deletions not allowed for invoice data outside the allowed date range"));
    d.date = QDate(2024, 6, 1);
    // A printed document refuses change and delete until chgafterprint is set in the preferences.
    d.printed = true;
    EXPECT_EQ(ClaimDocChangeRefusal(k, d), QStringLiteral("Changes not allowed for invoices after it has been printed"));
    EXPECT_EQ(ClaimDocDeleteRefusal(k, d), QStringLiteral("Deletions not allowed for invoice data after it has been printed"));
    sql("update prefer set chgafterprint=True");
    EXPECT_EQ(ClaimDocChangeRefusal(k, d), QString());
    // A cancelled document refuses changes even with chgafterprint on.
    d.cancelled = true;
    EXPECT_EQ(ClaimDocChangeRefusal(k, d), QStringLiteral("Changes not allowed for CANCELLED invoices"));
    EXPECT_EQ(ClaimDocLockQuestion(k, d),
              QStringLiteral("This invoice data is currently UNLOCKED. Are you sure you want to change the status to LOCKED?"));
}

// A numbered document is posted: deleting or cancelling it would take its
// rows out of a GST-locked period or a closed year. An unnumbered one posts
// nothing and may go; removing the cancelled status posts nothing either,
// which a GST lock allows (a closed year does not).
TEST_F(ExpensePaymentTest, DeleteAndCancelRefuseAPostedDocumentOfAShutPeriod)
{
    ClaimDocState d;
    d.number = QStringLiteral("PV1");
    d.date = QDate(2024, 6, 1);
    const ClaimDocKind k = ClaimDocKind::Payment;
    // A lock date of 30/06 covers the payment of 01/06.
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 6, 30);
    const QString locked = QStringLiteral("Date must be after the last GST ending tax period of 30/06/2024");
    EXPECT_EQ(ClaimDocDeleteRefusal(k, d), QStringLiteral("Deletions not allowed for payment data: ") + locked);
    EXPECT_EQ(ClaimDocCancelRefusal(k, d), QStringLiteral("Cancellations not allowed for payment data: ") + locked);
    d.cancelled = true;
    // Removing the cancelled status posts nothing, so the GST lock allows it.
    EXPECT_EQ(ClaimDocCancelRefusal(k, d), QString());
    Settings[slot::GstLockOn] = false;
    // A closing on 30/06 refuses the cancel even with the GST lock off.
    sql("insert into glclose (closedate, keepdata) values ('2024-06-30', True)");
    d.cancelled = false;
    EXPECT_EQ(ClaimDocCancelRefusal(k, d),
              QStringLiteral("Cancellations not allowed for payment data: Date cannot be earlier than 01/07/2024"));
    // An unnumbered document posts nothing, so it may be deleted inside the closed period.
    d.number.clear();
    EXPECT_EQ(ClaimDocDeleteRefusal(k, d), QString());
}

TEST_F(ExpensePaymentTest, GlCreditCodeChecks)
{
    // The second argument only changes the message wording, as the two refusals show. 1500 is
    // refused here, though it passes as a claim pay code.
    EXPECT_EQ(CheckGenerationGlCode("", false), QStringLiteral("Field cannot be blank"));
    EXPECT_EQ(CheckGenerationGlCode("9", false), QStringLiteral("GL code is not valid"));
    EXPECT_EQ(CheckGenerationGlCode("3000", false), QStringLiteral("GL code cannot be of DL, CL or AL type"));
    EXPECT_EQ(CheckGenerationGlCode("1500", true), QStringLiteral("GL code cannot be of type DL, CL or AL"));
    EXPECT_EQ(CheckGenerationGlCode("1000", false), QString());
}

// A payment posted on 30/06/2024, then a closing kept on that day with
// changes to earlier years off: the routines behind the manager's buttons
// refuse it inside their transaction, and its rows stay.
TEST_F(ExpensePaymentTest, ThePaymentRoutinesRefuseAPaymentOfAClosedPeriod)
{
    // The payment is numbered and posted, dated 30/06 by the generation.
    approvedLine("E1", "C1", "6100", 40.00);
    generate(false);
    AssignExpensePayments();
    const int pay = scalar("select record from expay").toInt();
    const ClaimDocKind k = ClaimDocKind::Payment;
    sql("insert into glclose (closedate, keepdata) values ('2024-06-30', True)");
    Settings[slot::AllowPrevYearUpdate] = false;
    // Ledger total taken before the refused calls, to compare after them.
    const double rows = scalar("select sum(debit) + sum(credit) from gledger").toDouble();
    ASSERT_GT(rows, 0.0);
    const QString why = "Date cannot be earlier than 01/07/2024";
    // Each routine returns the refusal text instead of throwing, and changes nothing.
    EXPECT_EQ(ClaimDocChangeRefusal(k, ReadClaimDoc(k, pay)), "Changes not allowed for payments: " + why);
    EXPECT_EQ(DeleteExpensePayment(pay), "Deletions not allowed for payment data: " + why);
    EXPECT_EQ(CancelExpensePayment(pay), "Cancellations not allowed for payment data: " + why);
    EXPECT_EQ(ToggleClaimDocLock(k, pay), "Lock status changes not allowed for payment data: " + why);
    const ClaimDocState after = ReadClaimDoc(k, pay);
    EXPECT_FALSE(after.cancelled || after.locked);
    // The ledger rows and the two payment lines are unchanged.
    EXPECT_EQ(scalar("select sum(debit) + sum(credit) from gledger").toDouble(), rows);
    EXPECT_EQ(count("expay2"), 2);
}

}  // namespace
