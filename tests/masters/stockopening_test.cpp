// The stock opening balances: the item check and the save that takes back
// the old opening movements and posts the list again.

#include "masters/stockopening.h"
#include "tests/support/companyfixture.h"

#include <QDate>

namespace {

// SetUp sets user record 1 with user logging on and adds a prefer row with rfshcost false. It
// seeds stock items A (barcode 9555), B, and the non-stock SVC, then reads the opening-balance
// rows.
class StockOpeningTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        CurrentUserRecNo = 1;
        Settings[slot::LogUser] = true;
        sql("insert into prefer (rfshcost) values (False)");
        sql("insert into stokdat (code, name, ums, barcode, nonstock) values ('A', 'Apples', 'KG', '9555', False)");
        sql("insert into stokdat (code, name, ums, nonstock) values ('B', 'Bolts', 'PC', False)");
        sql("insert into stokdat (code, name, ums, nonstock) values ('SVC', 'Service', 'HR', True)");
        open();
    }

    // open reloads qryStokob and keeps ReadStockOpeningBalances' result in asRead. Each save
    // receives that snapshot, so open must be called again before each round of edits.
    void open()
    {
        dtaQry3->qryStokob.close();
        dtaQry3->qryStokob.open();
        asRead = ReadStockOpeningBalances(dtaQry3->qryStokob);
    }
    cdata::ChildRows asRead;

    int item(const QString& code) { return scalar("select record from stokdat where code=:c", {{"c", code}}).toInt(); }
    double onHand(const QString& code)
    {
        return scalar("select qtyonhand from stokdat where code=:c", {{"c", code}}).toDouble();
    }

    // Each new row has a fixed date and reference. Its netamt is worked out by
    // StockOpeningNetAmount, as the form would do, and an expiry date is set only when a valid
    // date is given.
    void add(const QString& code, double qty, double unit, const QDate& expiry = QDate())
    {
        db::Query& q = dtaQry3->qryStokob;
        q.append();
        q.fieldByName("stkrecno").setAsInteger(item(code));
        q.fieldByName("code").setAsString(code);
        q.fieldByName("trandate").setAsDate(QDate(2024, 1, 1));
        q.fieldByName("ref").setAsString("New Tran");
        q.fieldByName("desc").setAsString("Opening Balance");
        q.fieldByName("qty").setAsFloat(qty);
        q.fieldByName("unitamt").setAsFloat(unit);
        q.fieldByName("netamt").setAsFloat(StockOpeningNetAmount(qty, unit));
        if (expiry.isValid()) q.fieldByName("expdate").setAsDate(expiry);
        q.post();
    }

    void setQty(const QString& code, double qty)
    {
        db::Query& q = dtaQry3->qryStokob;
        // An ASSERT in a void helper ends only the helper, so the calling test goes on after a
        // missing code.
        ASSERT_TRUE(q.locate("code", code));
        q.edit();
        q.fieldByName("qty").setAsFloat(qty);
        q.post();
    }

    bool save()
    {
        // The helper expects no message on success. Tests expecting a failure call
        // SaveStockOpeningBalances directly.
        const SaveResult r = SaveStockOpeningBalances(dtaQry3->qryStokob, asRead);
        EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
        return r.saved();
    }
};

TEST_F(StockOpeningTest, ItemCheck)
{
    EXPECT_EQ(CheckOpeningStockCode("").error, "Blank code not allowed");
    EXPECT_EQ(CheckOpeningStockCode("ZZZ").error, "Code is not valid");
    EXPECT_EQ(CheckOpeningStockCode("SVC").error, "Non-stock codes not allowed for opening balances");
    // A barcode is accepted in place of the code and resolves to item A with its unit of measure
    // and record.
    const StockItemCheck byBarcode = CheckOpeningStockCode("9555");
    EXPECT_EQ(byBarcode.error, "");
    EXPECT_EQ(byBarcode.code, "A");
    EXPECT_EQ(byBarcode.ums, "KG");
    EXPECT_EQ(byBarcode.record, item("A"));
}

TEST_F(StockOpeningTest, NetAmountIsRoundedToCents)
{
    // 2.5 × 3.333 = 8.3325, which gives 8.33. -3 × 1.005 = -3.015, which gives -3.02, so a half
    // rounds away from zero.
    EXPECT_EQ(StockOpeningNetAmount(2.5, 3.333), 8.33);
    EXPECT_EQ(StockOpeningNetAmount(-3, 1.005), -3.02);
}

// An edited row keeps its stored amount while its quantity and unit amount
// are those it was opened with; a negative unit amount passes only as it
// came.
TEST_F(StockOpeningTest, AnEditedRowKeepsItsAmountAndItsOwnNegativeUnitAmount)
{
    // The forward row was opened at 24 × 10.92 with a stored 262.00, not 262.08. That amount is
    // kept only while both figures are unchanged; 25 gives 273.00 and 10.90 gives 261.60. The
    // below row's -25.00 passes as opened, but -24.00 is refused. A new row (nullopt) always
    // multiplies, and any negative unit amount is refused.
    const StockOpeningFigures forward{24, 10.92, 262.00}, below{-1, -25.00, 25.00};
    struct Case {
        std::optional<StockOpeningFigures> opened;
        double qty, unitamt, netamt;
        const char* unitCheck;
    } cases[] = {
        {forward, 24, 10.92, 262.00, ""},
        {forward, 25, 10.92, 273.00, ""},
        {forward, 24, 10.90, 261.60, ""},
        {below, -1, -25.00, 25.00, ""},
        {below, -1, -24.00, 24.00, "Value cannot be negative"},
        {std::nullopt, 24, 10.92, 262.08, ""},
        {std::nullopt, 1, -1.00, -1.00, "Value cannot be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.qty) + " at " + std::to_string(c.unitamt));
        EXPECT_DOUBLE_EQ(EditedStockOpeningNetAmount(c.qty, c.unitamt, c.opened), c.netamt);
        EXPECT_EQ(CheckStockOpeningUnitAmount(c.unitamt, c.opened), c.unitCheck);
    }
}

TEST_F(StockOpeningTest, SavingTakesBackTheOldQuantitiesAndPostsTheNew)
{
    // Quantity on hand starts at 0, so after the first save it equals the opening quantities,
    // including B's negative -3.
    add("A", 10, 2);
    add("B", -3, 1.5);
    ASSERT_TRUE(save());
    EXPECT_EQ(onHand("A"), 10.0);
    EXPECT_EQ(onHand("B"), -3.0);
    EXPECT_EQ(count("stokob"), 2);
    // A save sets rfshcost in prefer.
    EXPECT_TRUE(scalar("select rfshcost from prefer").toBool());

    // An unchanged list keeps every quantity, the negative one too.
    sql("update prefer set rfshcost=False");
    open();
    ASSERT_TRUE(save());
    EXPECT_EQ(onHand("A"), 10.0);
    EXPECT_EQ(onHand("B"), -3.0);
    // Saving the unchanged list must replace the old opening movements, leaving two rather than
    // adding two more, and keep each quantity as it was.
    EXPECT_EQ(count("stokmove"), 2);
    EXPECT_TRUE(scalar("select rfshcost from prefer").toBool());

    // 10 changed to 12 raises the quantity by 2.
    open();
    setQty("A", 12);
    ASSERT_TRUE(save());
    EXPECT_EQ(onHand("A"), 12.0);
    EXPECT_EQ(onHand("B"), -3.0);

    // Deleting every row takes the old quantities out.
    open();
    while (!dtaQry3->qryStokob.isEmpty()) dtaQry3->qryStokob.deleteRecord();
    ASSERT_TRUE(save());
    EXPECT_EQ(onHand("A"), 0.0);
    EXPECT_EQ(onHand("B"), 0.0);
    EXPECT_EQ(count("stokmove") + count("stokob"), 0);
    // After every row is deleted the quantities go back to 0, both tables are empty, and the
    // newest userlog entry is OBSTOCK.
    EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(), "OBSTOCK");
}

TEST_F(StockOpeningTest, RowsAreWrittenWholeAndExpiryMayBeEmpty)
{
    add("A", 2.5, 3.333);
    add("B", 1, 1, QDate(2025, 6, 30));
    ASSERT_TRUE(save());
    // The column indices below follow this select list: 1 is trantype, 2 is ob, 4 is netamt, 5 is
    // expdate and 6 is tranrecno.
    const db::Result m = sql("select stkrecno, trantype, ob, qty, netamt, expdate, tranrecno from stokmove order by record");
    ASSERT_EQ(m.rows.size(), 2);
    EXPECT_EQ(m.rows[0].value(1).toString(), "STOB");
    EXPECT_TRUE(m.rows[0].value(2).toBool());
    EXPECT_EQ(m.rows[0].value(4).toDouble(), 8.33);
    EXPECT_FALSE(m.rows[0].value(5).toDate().isValid());
    EXPECT_EQ(m.rows[1].value(5).toDate(), QDate(2025, 6, 30));
    // An opening movement is written with tranrecno -1.
    EXPECT_EQ(m.rows[0].value(6).toInt(), -1);
    EXPECT_FALSE(scalar("select expdate from stokob where stkrecno=:s", {{"s", item("A")}}).toDate().isValid());
    EXPECT_EQ(scalar("select netamt from stokob where stkrecno=:s", {{"s", item("A")}}).toDouble(), 8.33);
}

TEST_F(StockOpeningTest, AFailureLeavesEveryTableAsItWas)
{
    add("A", 10, 2);
    ASSERT_TRUE(save());
    open();
    setQty("A", 12);
    add("B", 4, 1);
    // The trigger aborts any stokob insert with qty 4, which hits only the new B row, after the
    // save has started.
    native("create trigger failob before insert on stokob when new.qty=4 begin select raise(abort, 'forced'); end;");
    EXPECT_FALSE(SaveStockOpeningBalances(dtaQry3->qryStokob, asRead).saved());
    // The failed save must undo everything. A stays at 10, B at 0, stokob keeps the old qty 10 row
    // and stokmove keeps its one movement.
    EXPECT_EQ(onHand("A"), 10.0);
    EXPECT_EQ(onHand("B"), 0.0);
    EXPECT_EQ(scalar("select qty from stokob").toDouble(), 10.0);
    EXPECT_EQ(count("stokmove"), 1);
}

}  // namespace
