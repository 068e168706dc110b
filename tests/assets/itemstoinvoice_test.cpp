// Items to invoice: one invoice per debtor in the temporary batch with the
// consolidation of like items, a second Create replacing the unnumbered
// invoices, Remove under the GST lock, and the transaction around Create.

#include "assets/itemstoinvoice.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

namespace {

class ItemsToInvoiceTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        // Items are invoiced under user record 4.
        CurrentUserRecNo = 4;
        sql("insert into ardata (arpcode, arpname) values ('D1', 'One'), ('D2', 'Two')");
        sql("insert into stokdat (code, name) values ('S1', 'Service')");
    }
    // Adds an uninvoiced item with the reference R'1%, which holds a quote and a percent sign, and
    // a total of gross minus cash discount. By default the item is consolidated, has quantity 1
    // and unit price 0, and is dated 2024-05-01.
    void item(const char* debtor, double gross, double cdisc = 0, bool consol = true, double qty = 1, double unitp = 0,
              const QDate& date = QDate(2024, 5, 1))
    {
        sql("insert into item2inv (arprecno, date, ref, glrecno, stkrecno, maindesc, qty, unitp, grossamt, cdiscamt, "
            "total, consol) values (:a, :d, 'R''1%', :g, :s, 'Work', :q, :u, :gr, :c, :t, :k)",
            {{"a", rec("ardata", "arpcode", QString::fromUtf8(debtor))}, {"d", date}, {"g", gl("6100")},
             {"s", rec("stokdat", "code", QStringLiteral("S1"))}, {"q", qty}, {"u", unitp}, {"gr", gross}, {"c", cdisc},
             {"t", gross - cdisc}, {"k", consol}});
    }
};

TEST_F(ItemsToInvoiceTest, LikeConsolidatedItemsMakeOneLine)
{
    // The three consolidated items total 90 (100 less a 10 discount), 50 and 30, which is 170. The
    // fourth item is not consolidated: 4 at 10.
    item("D1", 100.00, 10.00);
    item("D1", 50.00);
    item("D1", 30.00);
    item("D1", 40.00, 0, false, 4, 10.00);
    EXPECT_TRUE(HasItemsToInvoice());
    const int n = CreateInvoicesFromItems();
    EXPECT_EQ(InvoicesCreatedText(n), QStringLiteral("1 invoice created successfully"));
    const db::Result lines = sql("select * from salesdet order by record");
    ASSERT_EQ(lines.rows.size(), 2);
    // The non-consolidated item sorts first (consol False before True).
    EXPECT_EQ(lines.value(0, "qty").toDouble(), 4.0);
    EXPECT_EQ(lines.value(0, "unitp").toDouble(), 10.00);
    EXPECT_EQ(lines.value(1, "qty").toDouble(), 1.0);
    // The consolidated items merge into one line of quantity 1 whose unit price and gross are
    // their summed totals, 90+50+30 = 170.
    EXPECT_EQ(lines.value(1, "unitp").toDouble(), 170.00);
    EXPECT_EQ(lines.value(1, "grossamt").toDouble(), 170.00);
    const db::Result inv = sql("select * from sales");
    EXPECT_EQ(inv.value(0, "invno").toString(), QStringLiteral("!?"));
    // The invoice nets 170 from the merged line plus 40 from the separate one, 210. Its number
    // stays '!?' until one is assigned.
    EXPECT_EQ(inv.value(0, "netamt").toDouble(), 210.00);
    EXPECT_EQ(scalar("select batchid from batch where record=:b", {{"b", inv.value(0, "batchrecno")}}).toString(),
              QStringLiteral("!!TEMP"));
    EXPECT_EQ(scalar("select description from batch where batchid='!!TEMP'").toString(),
              QStringLiteral("Temporary batch for created invoices"));
    EXPECT_EQ(scalar("select count(*) from item2inv where not invoiced").toInt(), 0);
    EXPECT_FALSE(HasItemsToInvoice());
}

TEST_F(ItemsToInvoiceTest, SecondCreateReplacesTheUnnumberedInvoices)
{
    item("D1", 10.00);
    item("D2", 20.00);
    EXPECT_EQ(InvoicesCreatedText(CreateInvoicesFromItems()), QStringLiteral("2 invoices created successfully"));
    // Giving D1's invoice a real number keeps it out of what the next Create replaces.
    sql("update sales set invno='IV00001' where arprecno=:a", {{"a", rec("ardata", "arpcode", QStringLiteral("D1"))}});
    CreateInvoicesFromItems();
    // The numbered invoice stays, two unnumbered invoices result, and the temporary batch is
    // reused rather than added again.
    EXPECT_EQ(count("sales"), 3);
    EXPECT_EQ(scalar("select count(*) from sales where invno='!?'").toInt(), 2);
    EXPECT_EQ(count("batch"), 1);
    EXPECT_TRUE(HasCreatedInvoices());
}

TEST_F(ItemsToInvoiceTest, RemoveUnderTheGstLockResetsOnlyLaterItems)
{
    // The two items fall on the GST lock date set below and on the day after it.
    item("D1", 10.00, 0, true, 1, 0, QDate(2024, 3, 31));
    item("D1", 20.00, 0, true, 1, 0, QDate(2024, 4, 1));
    CreateInvoicesFromItems();
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    // Changes and deletions are refused on the lock date itself, so the lock is inclusive. The day
    // after gets an empty refusal.
    EXPECT_EQ(ItemChangeRefusal(QDate(2024, 3, 31)), QStringLiteral("Changes not allowed for GST locked transactions"));
    EXPECT_EQ(ItemDeleteRefusal(QDate(2024, 3, 31)), QStringLiteral("Deletions not allowed for GST locked transactions"));
    EXPECT_EQ(ItemDeleteRefusal(QDate(2024, 4, 1)), QString());
    // Remove deletes every created invoice and line. Only the item dated after the lock goes back
    // to uninvoiced; the locked item stays flagged as invoiced.
    RemoveCreatedInvoices();
    EXPECT_EQ(count("sales") + count("salesdet"), 0);
    EXPECT_FALSE(HasCreatedInvoices());
    EXPECT_TRUE(scalar("select invoiced from item2inv where date='2024-03-31'").toBool());
    EXPECT_FALSE(scalar("select invoiced from item2inv where date='2024-04-01'").toBool());
    Settings[slot::GstLockOn] = false;
    const int first = scalar("select min(record) from item2inv").toInt();
    // With the lock off, deleting an item logs a userlog entry whose remarks hold the item's
    // reference.
    DeleteItemToInvoice(first);
    EXPECT_EQ(scalar("select count(*) from userlog where module='Delete Item To Invoice' and remarks='R''1%'").toInt(), 1);
}

TEST_F(ItemsToInvoiceTest, FailedCreateChangesNothing)
{
    item("D1", 10.00);
    item("D2", 20.00);
    CreateInvoicesFromItems();
    // The items are marked uninvoiced again so that another Create has work to do.
    sql("update item2inv set invoiced=False");
    // The trigger aborts any salesdet insert while a line already exists, so this Create fails
    // partway. The checks then find the first run's two invoices, their lines and the items' flags
    // exactly as before.
    native("CREATE TRIGGER failline BEFORE INSERT ON salesdet WHEN (SELECT count(*) FROM salesdet) >= 1 "
           "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    EXPECT_THROW(CreateInvoicesFromItems(), std::exception);
    EXPECT_EQ(count("sales"), 2);
    EXPECT_EQ(count("salesdet"), 2);
    EXPECT_EQ(scalar("select count(*) from item2inv where invoiced").toInt(), 0);
}

}  // namespace
