// Posting the invoices made from items to invoice: numbering past numbers in
// use, balanced GL rows, the debtor billed what the control account says,
// the batch move and the item clean-up, all or nothing.

#include "tests/documents/docfixture.h"

#include "documents/itemsposting.h"
#include "services/batchrules.h"
#include "tests/support/recordingsink.h"
#include "tests/support/saveoutcomes.h"

namespace {

// Each test posts from a hidden '!!TEMP' DI batch into the visible batch '1', with one recurring
// and one non-recurring item2inv row, both marked invoiced.
class ItemsPosting : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        sql("insert into batch (batchid, module, hide) values ('!!TEMP', 'DI', True), ('1', 'DI', False)");
        temp = FindBatch("DI", "!!TEMP").record;
        target = FindBatch("DI", "1").record;
        // The same :d binding serves both rows.
        sql("insert into item2inv (arprecno, recurring, invoiced) values (:d, True, True), (:d, False, True)", {{"d", debtor}});
    }

    // A "!?" invoice of one line (Qty x Price at 6 % unless Tax is given).
    int invoice(const QDate& date, double qty, double price, double lineTax, double htax = 0, double cdisc = 0)
    {
        // Line total = qty x price + line tax, for example 2 x 50.00 + 6.00 = 106.00; the header
        // net is total - cdisc + htax.
        const double total = qty * price + lineTax;
        sql("insert into sales (invno, arprecno, date, othrref, ctrlrecno, cdiscamt, htaxamt, taxrecno, taxamt, netamt, batchrecno) "
            "values ('!?', :d, :dt, 'REF', :c, :cd, :ht, :tr, :t, :n, :b)",
            {{"d", debtor}, {"dt", date}, {"c", DCTRL}, {"cd", cdisc}, {"ht", htax}, {"tr", htax > 0 ? SR : 0},
             {"t", lineTax}, {"n", total - cdisc + htax}, {"b", temp}});
        // The sale just inserted is taken as the highest record.
        const int rec = scalar("select max(record) from sales").toInt();
        sql("insert into salesdet (salerecno, glrecno, stkrecno, qty, unitp, taxrecno, taxamt, total) "
            "values (:s, :g, :i, :q, :p, :t, :ta, :to)",
            {{"s", rec}, {"g", S}, {"i", item1}, {"q", qty}, {"p", price}, {"t", SR}, {"ta", lineTax}, {"to", total}});
        return rec;
    }
    double glBalance(int rec)
    {
        // Debits minus credits over the invoice's INV GL rows; 0 means the posting is balanced.
        return sumOf("select sum(debit)-sum(credit) from gledger where trantype='INV' and tranrecno=:r", {{"r", rec}});
    }

    int temp = 0, target = 0;
};

TEST_F(ItemsPosting, InvoicesAreNumberedPostedAndMoved)
{
    // Two '!?' invoices waiting in the temp batch for numbers.
    const int first = invoice(QDate(2024, 5, 1), 2, 50.00, 6.00);
    const int second = invoice(QDate(2024, 5, 2), 1, 20.00, 1.20);
    // IV00013 names a cash sale, which has no debtors' ledger row.
    sql("insert into sales (invno, cashsale, date, batchrecno) values ('IV00013', True, '2024-04-30', :b)", {{"b", target}});

    testsupport::RecordingSink progress;
    // The module text passed in is also written, with a suffix, to the user log.
    const ItemsPostingResult r =
        PostItemsToInvoice(temp, target, "Manage Debtors' Invoices Created From Items To Invoice", progress);
    ASSERT_TRUE(r.posted) << r.error.toStdString();
    EXPECT_EQ(r.invoices, 2);
    // Posting counts up per invoice, then comes the update phase, and the final count is repeated
    // after "Completed".
    EXPECT_EQ(progress.seen, (QStringList{"Posting...", "1/2", "2/2", "Updating...", "Completed", "2/2"}));
    EXPECT_EQ(ItemsPostedMessage(r.invoices), "2 invoices posted successfully");
    EXPECT_EQ(ItemsPostedMessage(1), "1 invoice posted successfully");
    // The first invoice gets IV00012; IV00013 is taken by the cash sale, so the second invoice
    // gets IV00014.
    EXPECT_EQ(scalar("select invno from sales where record=:r", {{"r", first}}).toString(), "IV00012");
    EXPECT_EQ(scalar("select invno from sales where record=:r", {{"r", second}}).toString(), "IV00014");
    // Three sales rows are in the target batch: the two posted invoices and the cash sale.
    EXPECT_EQ(scalar("select count(*) from sales where batchrecno=:b", {{"b", target}}).toInt(), 3);
    // Every GL, stock and debtors' ledger row written by the posting ends up in the target batch.
    for (const char* t : {"gledger", "stokmove", "arledger"}) {
        EXPECT_EQ(scalar(QString("select count(*) from %1 where batchrecno<>:b").arg(t), {{"b", target}}).toInt(), 0) << t;
    }
    EXPECT_DOUBLE_EQ(glBalance(first), 0);
    // The debtor is billed 2 x 50.00 + 6.00 = 106.00.
    EXPECT_DOUBLE_EQ(sumOf("select debit from arledger where tranrecno=:r", {{"r", first}}), 106.00);
    // item1 starts at 100 on hand, and 2 + 1 units are invoiced: 100 - 3 = 97.
    EXPECT_DOUBLE_EQ(onHand(item1), 97);
    // Recurring items stay, no longer invoiced; the others go.
    EXPECT_EQ(count("item2inv"), 1);
    EXPECT_FALSE(scalar("select invoiced from item2inv").toBool());
    // The newest user-log row is POST, with ": Post Items To Invoice" added to the module text
    // that was passed.
    EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(), "POST");
    EXPECT_EQ(scalar("select module from userlog order by record desc top 1").toString(),
              "Manage Debtors' Invoices Created From Items To Invoice: Post Items To Invoice");
}

TEST_F(ItemsPosting, NegativeTaxAndHeaderTaxKeepTheLedgersInStep)
{
    // A line of 30.00 with -1.00 tax: the test expects a 1.00 debit on G and a balanced GL.
    const int negative = invoice(QDate(2024, 5, 1), 1, 30.00, -1.00);
    // 100.00 of lines, 6.00 of header tax and a 10.00 cash discount: the control account is
    // debited 100.00 - 10.00 + 6.00 = 96.00.
    const int headerTax = invoice(QDate(2024, 5, 2), 1, 100.00, 0.00, 6.00, 10.00);
    const ItemsPostingResult r = PostItemsToInvoice(temp, target, "m");
    ASSERT_TRUE(r.posted) << r.error.toStdString();
    EXPECT_DOUBLE_EQ(glBalance(negative), 0);
    EXPECT_DOUBLE_EQ(sumOf("select debit from gledger where tranrecno=:r and glrecno=:g", {{"r", negative}, {"g", G}}), 1.00);
    EXPECT_DOUBLE_EQ(glBalance(headerTax), 0);
    const double control =
        sumOf("select debit from gledger where tranrecno=:r and glrecno=:g", {{"r", headerTax}, {"g", DCTRL}});
    EXPECT_DOUBLE_EQ(control, 96.00);
    // The debtors' ledger must bill exactly what the control account was debited.
    EXPECT_DOUBLE_EQ(sumOf("select debit from arledger where tranrecno=:r", {{"r", headerTax}}), control);
    EXPECT_DOUBLE_EQ(sumOf("select debit from gledger where tranrecno=:r and glrecno=:g", {{"r", headerTax}, {"g", DISCA}}), 10.00);
}

TEST_F(ItemsPosting, AHeaderThatDisagreesWithItsLinesPostsTheLines)
{
    // An imported or damaged header: 120.00 and no tax against lines of
    // 100.00 + 6.00 tax.
    const int damaged = invoice(QDate(2024, 5, 1), 2, 50.00, 6.00);
    // The header is made to disagree with its lines; the posting follows the lines (106.00) and
    // rewrites the header's net and tax to match them.
    sql("update sales set netamt=120, taxamt=0 where record=:r", {{"r", damaged}});
    ASSERT_TRUE(PostItemsToInvoice(temp, target, "m").posted);
    EXPECT_DOUBLE_EQ(glBalance(damaged), 0);
    EXPECT_DOUBLE_EQ(sumOf("select debit from gledger where tranrecno=:r and glrecno=:g", {{"r", damaged}, {"g", DCTRL}}),
                     106.00);
    EXPECT_DOUBLE_EQ(sumOf("select debit from arledger where tranrecno=:r", {{"r", damaged}}), 106.00);
    EXPECT_DOUBLE_EQ(sumOf("select netamt from sales where record=:r", {{"r", damaged}}), 106.00);
    EXPECT_DOUBLE_EQ(sumOf("select taxamt from sales where record=:r", {{"r", damaged}}), 6.00);
}

TEST_F(ItemsPosting, AFailureLeavesEverything)
{
    invoice(QDate(2024, 5, 1), 2, 50.00, 6.00);
    invoice(QDate(2024, 5, 2), 1, 20.00, 1.20);
    // The trigger lets the first arledger insert through and aborts the second, so the failure
    // happens after the first invoice is partly written.
    native("CREATE TRIGGER failar BEFORE INSERT ON arledger WHEN (SELECT count(*) FROM arledger) > 0 "
           "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    const int counter = scalar("select nextinvno from prefer").toInt();
    testsupport::RecordingSink progress;
    const ItemsPostingResult r = PostItemsToInvoice(temp, target, "m", progress);
    EXPECT_FALSE(r.posted);
    EXPECT_FALSE(progress.seen.contains("Completed"));
    // The invoice counter, the '!?' numbers, the ledgers, item2inv and the stock are all expected
    // back as they were.
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), counter);
    EXPECT_EQ(scalar("select count(*) from sales where invno='!?' and batchrecno=:b", {{"b", temp}}).toInt(), 2);
    for (const char* t : {"gledger", "stokmove", "arledger", "userlog"}) EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(count("item2inv"), 2);
    EXPECT_DOUBLE_EQ(onHand(item1), 100);
}

// An invoice dated in a GST-locked period or a closed year would be numbered
// and posted there: the posting is refused naming it, and nothing is written.
TEST_F(ItemsPosting, AnInvoiceDatedInAShutPeriodRefusesThePosting)
{
    invoice(QDate(2024, 5, 1), 2, 50.00, 6.00);
    invoice(QDate(2024, 5, 2), 1, 20.00, 1.20);
    const int counter = scalar("select nextinvno from prefer").toInt();
    const QString debtorName = scalar("select arpname from ardata where record=:d", {{"d", debtor}}).toString();
    Settings[slot::GstLockOn] = true;
    // The lock date equals the first invoice's date, so only that invoice is refused; the message
    // names its debtor and its dd/MM/yyyy date.
    Settings[slot::GstLockDate] = QDate(2024, 5, 1);
    SaveResult outcome;
    // No progress sink is passed; &outcome receives the refusal.
    const ItemsPostingResult r = PostItemsToInvoice(temp, target, "m", {}, &outcome);
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(outcome.outcome, SaveOutcome::Refused);
    EXPECT_EQ(outcome.message, "Nothing was posted. These invoices are dated where nothing may be posted:\n" + debtorName +
                                   ", 01/05/2024: Date must be after the last GST ending tax period of 01/05/2024");
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), counter);
    EXPECT_EQ(scalar("select count(*) from sales where invno='!?' and batchrecno=:b", {{"b", temp}}).toInt(), 2);
    for (const char* t : {"gledger", "stokmove", "arledger", "userlog"}) EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(count("item2inv"), 2);
    // Once the lock is lifted both post.
    Settings[slot::GstLockOn] = false;
    EXPECT_TRUE(PostItemsToInvoice(temp, target, "m").posted);
}

TEST_F(ItemsPosting, APostingStoppedFromOutsideSaysWhyAndLeavesEverything)
{
    invoice(QDate(2024, 5, 1), 2, 50.00, 6.00);
    const int counter = scalar("select nextinvno from prefer").toInt();
    // Each save stop is one way a write can be stopped from outside; StoppedSaves applies it, only
    // for its scope, to writes into userlog.
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        SCOPED_TRACE(c.name);
        SaveResult outcome;
        ItemsPostingResult r;
        {
            // The user-log row is the last write: a failure there undoes it all.
            testsupport::StoppedSaves stop(c, DataDir, conn(), "userlog");
            r = PostItemsToInvoice(temp, target, "m", {}, &outcome);
        }
        EXPECT_FALSE(r.posted);
        EXPECT_EQ(outcome.outcome, c.outcome);
        EXPECT_TRUE(outcome.message.contains(c.message)) << outcome.message.toStdString();
        // The result's error carries the same text as the outcome message.
        EXPECT_EQ(r.error, outcome.message);
        EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), counter);
        // Only one invoice was added in this test, so one '!?' row must still be waiting after
        // each stop.
        EXPECT_EQ(scalar("select count(*) from sales where invno='!?' and batchrecno=:b", {{"b", temp}}).toInt(), 1);
        for (const char* t : {"gledger", "stokmove", "arledger", "userlog"}) EXPECT_EQ(count(t), 0) << t;
        EXPECT_EQ(count("item2inv"), 2);
        EXPECT_DOUBLE_EQ(onHand(item1), 100);
    }
}

}  // namespace
