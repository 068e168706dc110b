/*
 * Checks bad-debt GST relief rows: how they are picked up from the debtor ledger, the amount
 * checks, and how they are saved and deleted. The fixture creates an ADMIN user, debtor D1 and
 * invoice INV-100 of 1060 with 60 tax, with ledger rows for the invoice and a 300 payment.
 * picked() builds a row for that invoice and applies the pickup result to it. Save and delete
 * results are read through SaveResult outcomes and messages, and the userlog and bdebts tables are
 * checked afterwards.
 */
#include "ledger/gstbaddebts.h"
#include "tests/support/companyfixture.h"
#include "tests/support/saveoutcomes.h"

#include <gtest/gtest.h>

namespace {

class BadDebts : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // With the program date on 15/08/2017, the invoice of 10/01/2017 is 7 months old.
        ProgramDate = QDate(2017, 8, 15);
        Settings[slot::LogUser] = true;
        sql("insert into mnpsmain (name, realname, override) values ('ADMIN', 'Admin', False)");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')");
        debtor = scalar("select record from ardata where arpcode='D1'").toInt();
        sql("insert into sales (arprecno, invno, date, netamt, taxamt, htaxamt) values (:a, 'INV-100', "
            "'2017-01-10', 1060, 60, 0)",
            {{"a", debtor}});
        ledger("2017-01-10", 1060, "INV", scalar("select max(record) from sales").toInt());
        // The negative GLTRAN row stands for a payment of 300 against INV-100.
        ledger("2017-02-01", -300, "GLTRAN", 9);
    }

    // Positive amounts are debits that raise the invoice, negative ones are payments; invref and
    // ref both hold the invoice number, and left starts at 0.
    void ledger(const QString& date, double debit, const QString& type, int source, const QString& inv = "INV-100")
    {
        sql("insert into arledger (arprecno, trandate, invref, ref, debit, \"left\", trantype, tranrecno) values (:a, "
            ":d, :i, :i, :v, 0, :t, :s)",
            {{"a", debtor}, {"d", date}, {"i", inv}, {"v", debit}, {"t", type}, {"s", source}});
    }

    BadDebt picked(bool keep = false)
    {
        BadDebt row;
        row.arprecno = debtor;
        row.invref = "INV-100";
        // The preset claim shows that applying without keep replaces it with the GST paid (60), as
        // PickupAndTheMaximumClaimable checks.
        row.gstclaimed = 12.34;
        ApplyBadDebtInvoice(row, PickUpBadDebtInvoice(debtor, "INV-100"), keep);
        return row;
    }

    int debtor = 0;
};

TEST_F(BadDebts, PickupAndTheMaximumClaimable)
{
    BadDebt row = picked();
    EXPECT_EQ(row.invdate, QDate(2017, 1, 10));
    EXPECT_DOUBLE_EQ(row.invamt, 1060.0);
    EXPECT_DOUBLE_EQ(row.invpaid, 300.0);
    EXPECT_DOUBLE_EQ(row.gstpaid, 60.0);
    // 1060 invoiced less 300 paid leaves 760 outstanding.
    EXPECT_DOUBLE_EQ(row.invbal, 760.0);
    EXPECT_EQ(row.invage, 7);
    // The GST share of the outstanding balance: 760 × 60 / 1060 = 43.018..., rounded to 43.02.
    EXPECT_DOUBLE_EQ(MaxGstClaimable(row), 43.02);
    EXPECT_DOUBLE_EQ(row.gstclaimed, 60.0);
    EXPECT_EQ(BadDebtAmountError(row, BadDebtAmount::GstClaimed),
              "GST claimed cannot be more than the GST paid for the outstanding amount");
    row.gstclaimed = 43.02;
    EXPECT_EQ(BadDebtAmountError(row, BadDebtAmount::GstClaimed), "");

    // A debit note adds its amount and its tax.
    sql("insert into ardn (arprecno, invno, date, netamt, taxamt, htaxamt) values (:a, 'DN-1', '2017-03-01', 106, 6, "
        "0)",
        {{"a", debtor}});
    // The debit note's 106 and its tax of 6 are added to the invoice: 1166 and 66.
    ledger("2017-03-01", 106, "ARDN", scalar("select max(record) from ardn").toInt());
    row = picked();
    EXPECT_DOUBLE_EQ(row.invamt, 1166.0);
    EXPECT_DOUBLE_EQ(row.gstpaid, 66.0);

    // A positive row of another source makes the number invalid.
    ledger("2016-12-31", 50, "OB", 0);
    // A positive row that comes neither from an invoice nor from a debit note voids the pickup.
    // The reported date is that row's date, the earliest of the invoice number.
    EXPECT_EQ(PickUpBadDebtInvoice(debtor, "INV-100").error, "Transaction is not an invoice or debit note");
    EXPECT_EQ(PickUpBadDebtInvoice(debtor, "INV-100").invdate, QDate(2016, 12, 31));

    // Payments only: nothing to claim.
    ledger("2017-04-01", -10, "GLTRAN", 3, "INV-200");
    BadDebt paymentsOnly;
    paymentsOnly.gstpaid = 6;
    // INV-200 has only a payment, so nothing is invoiced and the GST preset on the row cannot be
    // claimed.
    ApplyBadDebtInvoice(paymentsOnly, PickUpBadDebtInvoice(debtor, "INV-200"), false);
    EXPECT_DOUBLE_EQ(paymentsOnly.invamt, 0.0);
    EXPECT_DOUBLE_EQ(MaxGstClaimable(paymentsOnly), 0.0);
}

TEST_F(BadDebts, AmountChecks)
{
    const struct {
        BadDebtAmount field;
        double BadDebt::*member;
        double value;
        bool claim;
        const char* message;
    } cases[] = {
        {BadDebtAmount::InvAmt, &BadDebt::invamt, 0, true, "Amount must be more than 0.00"},
        {BadDebtAmount::InvPaid, &BadDebt::invpaid, -1, true, "Amount cannot be negative"},
        {BadDebtAmount::GstPaid, &BadDebt::gstpaid, 1060, true, "GST paid cannot be more than the invoice amount"},
        {BadDebtAmount::GstPaid, &BadDebt::gstpaid, 1059.99, true, ""},
        {BadDebtAmount::InvPaid, &BadDebt::invpaid, 1060.01, true,
         "Payment received cannot be more than the invoice amount"},
        {BadDebtAmount::InvBal, &BadDebt::invbal, 760.01, true,
         "Outstanding amount cannot be more than the invoice amount less payment received amount"},
        {BadDebtAmount::GstClaimed, &BadDebt::gstclaimed, 60.01, true, "GST claimed cannot be more than the GST paid"},
        {BadDebtAmount::GstClaimed, &BadDebt::gstclaimed, 60.01, false,
         "GST recovered cannot be more than the GST paid"},
        {BadDebtAmount::GstClaimed, &BadDebt::gstclaimed, 60, false, ""},
        {BadDebtAmount::InvBal, &BadDebt::invbal, 0, true, ""},
    };
    // Each case starts from a fresh pickup with a valid claim of 43.02, so only the one member it
    // sets can cause the message.
    for (const auto& c : cases) {
        BadDebt row = picked();
        row.claim = c.claim;
        row.gstclaimed = 43.02;
        // Sets the member named by the case's pointer to the value under test.
        row.*c.member = c.value;
        EXPECT_EQ(BadDebtAmountError(row, c.field), c.message) << c.value;
    }
    // A claim against a zero balance gets its own message, whereas the same zero balance passes
    // the InvBal check in the table.
    BadDebt none = picked();
    none.invbal = 0;
    none.gstclaimed = 10;
    EXPECT_EQ(BadDebtAmountError(none, BadDebtAmount::GstClaimed), "GST cannot be claimed if there is no outstanding amount");
}

TEST_F(BadDebts, SaveRefusesASecondRowOfOneInvoiceAndKeepsTheClaimOnChange)
{
    BadDebt row = picked();
    row.gstclaimed = 43.02;
    row.taxperiodclaim1 = QDate(2017, 8, 1);
    // A new row is saved under the given log text and debtor code; the save fills in its record
    // number.
    ASSERT_TRUE(SaveBadDebt(row, true, "Adding Bad Debts (Count: 1)", "D1").saved());
    EXPECT_GT(row.record, 0);
    // With no record to exclude, a new row of the same debtor and invoice counts as a duplicate;
    // the stored row does not clash with itself.
    EXPECT_TRUE(BadDebtDuplicate(debtor, "INV-100", 0, true));
    EXPECT_FALSE(BadDebtDuplicate(debtor, "INV-100", row.record, false));
    BadDebt again = picked();
    const SaveResult duplicate = SaveBadDebt(again, true, "Adding Bad Debts (Count: 2)", "D1");
    // The refused save leaves the second row unsaved, and only one bdebts row exists.
    EXPECT_EQ(duplicate.outcome, SaveOutcome::Refused);
    EXPECT_EQ(duplicate.message, "Duplicate invoice number for debtor code found");
    EXPECT_EQ(again.record, 0);
    EXPECT_EQ(count("bdebts"), 1);
    // Dates the row never set are stored as nulls.
    EXPECT_TRUE(scalar("select rcvdate from bdebts").isNull());
    EXPECT_TRUE(scalar("select taxperiodpaid1 from bdebts").isNull());

    // Opened for change, the stored claim stays.
    BadDebt stored = row;
    // With keep set, the pickup refreshes the invoice figures but leaves the stored claim of
    // 43.02.
    ApplyBadDebtInvoice(stored, PickUpBadDebtInvoice(debtor, "INV-100"), true);
    EXPECT_DOUBLE_EQ(stored.gstclaimed, 43.02);
    ASSERT_TRUE(SaveBadDebt(stored, false, "Changing Bad Debts", "D1").saved());
    EXPECT_DOUBLE_EQ(scalar("select gstclaimed from bdebts").toDouble(), 43.02);
    // The add and the change each logged one entry with remarks of debtor code and invoice number;
    // the refused duplicate logged none.
    EXPECT_EQ(scalar("select count(*) from userlog where remarks='D1, INV-100'").toInt(), 2);

    // A delete that does not go through says why: another workstation's
    // lock, or the engine's words for a failure.
    {
        // Another connection holds the write lock for the rest of this block.
        testsupport::HeldWriteLock other(DataDir, conn());
        const SaveResult locked = DeleteBadDebt(row.record, "D1", "INV-100");
        EXPECT_EQ(locked.outcome, SaveOutcome::Locked);
        EXPECT_EQ(locked.message,
                  "The table you are trying to access is currently locked. Please retry at a later time.");
    }
    // The trigger makes every userlog insert fail with the engine's message, so the delete's log
    // entry cannot be written.
    native("create trigger fail_log before insert on userlog begin select raise(abort, 'forced failure'); end;");
    const SaveResult failed = DeleteBadDebt(row.record, "D1", "INV-100");
    EXPECT_EQ(failed.outcome, SaveOutcome::Failed);
    EXPECT_EQ(failed.message, "forced failure");
    native("drop trigger fail_log");
    // The delete that failed on its log entry leaves the row in place.
    EXPECT_EQ(count("bdebts"), 1);
    EXPECT_TRUE(DeleteBadDebt(row.record, "D1", "INV-100").saved());
    EXPECT_EQ(count("bdebts"), 0);
}

}  // namespace
