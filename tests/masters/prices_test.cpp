// The price table rules and the bulk price changes.

#include "masters/bulkprices.h"
#include "masters/prices.h"
#include "tests/support/companyfixture.h"

#include <QDate>

namespace {

// Covers the price table, which holds one row per debtor, stock item and salesman, through the
// single-row calls and the bulk runs. The helpers turn codes into record numbers and build a
// PriceRow priced 9.5 that ends on DefaultPriceEndDate. dump renders the whole table as text, so
// the state after a failed bulk run can be compared with the state before it. SetUp gives debtor
// D2 salesman 0 and adds an NS row, and the userlog is checked after the changes.
class PricesTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        CurrentUserRecNo = 1;
        Settings[slot::LogUser] = true;
        sql("insert into sp (code, name) values ('S1', 'Sam')");
        sql("insert into sp (code, name) values ('NS', 'No Salesman')");
        sql("insert into stokdat (code, name) values ('A', 'Apples')");
        sql("insert into stokdat (code, name) values ('B', 'Bolts')");
        sql("insert into ardata (arpcode, arpname, arpsprecno) values ('D1', 'One', :s)", {{"s", sp("S1")}});
        sql("insert into ardata (arpcode, arpname, arpsprecno) values ('D2', 'Two', 0)");
        sql("insert into ardata (arpcode, arpname, arpsprecno) values ('ZZ1', 'Last', :s)", {{"s", sp("S1")}});
    }

    int sp(const QString& c) { return scalar("select record from sp where code=:c", {{"c", c}}).toInt(); }
    int stk(const QString& c) { return scalar("select record from stokdat where code=:c", {{"c", c}}).toInt(); }
    int ar(const QString& c) { return scalar("select record from ardata where arpcode=:c", {{"c", c}}).toInt(); }

    PriceRow row(const QString& d, const QString& s, const QString& salesman, const QDate& start)
    {
        PriceRow r;
        r.arprecno = ar(d);
        r.stkrecno = stk(s);
        r.arpsprecno = sp(salesman);
        r.startdate = start;
        r.enddate = DefaultPriceEndDate();
        r.price = 9.5;
        return r;
    }

    QString dump()
    {
        QString out;
        for (const db::Row& r : sql("select * from price order by record").rows) {
            QStringList c;
            for (const QVariant& v : r) c << v.toString();
            out += c.join("|") + "\n";
        }
        return out;
    }
};

TEST_F(PricesTest, OneRowPerDebtorStockAndSalesmanWhateverTheDates)
{
    PriceRow first = row("D1", "A", "S1", QDate(2024, 1, 1));
    // The last argument is the userlog remark. The save fills first.record with the new row's
    // record.
    ASSERT_TRUE(SavePriceRow(first, "Adding Debtor/Stock Price Data", "D1, S1, A"));
    ASSERT_GT(first.record, 0);

    EXPECT_EQ(CheckPriceCombination(ar("D1"), stk("A"), sp("S1"), 0), "Duplicate debtor+stock+salesman code combination found");
    // Only the start date differs, and that does not make the row distinct, so the save fails with
    // the duplicate message and nothing is added.
    PriceRow later = row("D1", "A", "S1", QDate(2025, 6, 1));
    QString error;
    EXPECT_FALSE(SavePriceRow(later, "Adding Debtor/Stock Price Data", "", &error));
    EXPECT_EQ(error, "Duplicate debtor+stock+salesman code combination found");
    EXPECT_EQ(count("price"), 1);

    // A row keeps its own combination; moving it onto another row's fails.
    EXPECT_EQ(CheckPriceCombination(ar("D1"), stk("A"), sp("S1"), first.record), "");
    PriceRow second = row("D1", "B", "S1", QDate(2024, 1, 1));
    ASSERT_TRUE(SavePriceRow(second, "Adding Debtor/Stock Price Data", ""));
    // Checked against the second row's record, D1+A+S1 belongs to another row, so it counts as a
    // duplicate.
    EXPECT_EQ(CheckPriceCombination(ar("D1"), stk("A"), sp("S1"), second.record),
              "Duplicate debtor+stock+salesman code combination found");
    EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(), "ADD");
}

TEST_F(PricesTest, AmountAndDateChecks)
{
    // A price must be strictly above 0, while a discount of 0 is allowed.
    EXPECT_EQ(CheckPriceAmount(0.0), "Value must be more than 0.00");
    EXPECT_EQ(CheckPriceAmount(0.01), "");
    EXPECT_EQ(CheckDiscount(-1), "Value must be more than or equal 0.00");
    EXPECT_EQ(CheckDiscount(0), "");
    const QDate feb(2024, 2, 1), jan(2024, 1, 31);
    // The third argument chooses which date gets the message: true names the start date, false the
    // end date. Equal dates pass.
    EXPECT_EQ(CheckPriceDates(feb, jan, true), "Starting date must be earlier than or equal the ending date");
    EXPECT_EQ(CheckPriceDates(feb, jan, false), "Ending date must be later than or equal the starting date");
    EXPECT_EQ(CheckPriceDates(QDate(), jan, true), "Date cannot be blank");
    EXPECT_EQ(CheckPriceDates(jan, jan, false), "");
}

TEST_F(PricesTest, ARowAnotherWorkstationDeletedIsNeitherFoundNorWrittenAgain)
{
    PriceRow r = row("D1", "A", "S1", QDate(2024, 1, 1));
    ASSERT_TRUE(SavePriceRow(r, "Adding Debtor/Stock Price Data", ""));
    // After the row is removed behind the saved PriceRow's back, finding, changing and deleting it
    // all fail rather than inserting it again.
    sql("delete from price");
    EXPECT_FALSE(FindPriceRow(ar("D1"), stk("A"), sp("S1")).has_value());
    QString error;
    EXPECT_FALSE(SavePriceRow(r, "Changing Debtor/Stock Price Data", "", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(DeletePriceRow(r.record, &error));
    EXPECT_EQ(count("price"), 0);
}

TEST_F(PricesTest, DeletingLogsTheCodes)
{
    PriceRow r = row("D1", "A", "S1", QDate(2024, 1, 1));
    ASSERT_TRUE(SavePriceRow(r, "Adding Debtor/Stock Price Data", ""));
    ASSERT_TRUE(DeletePriceRow(r.record));
    EXPECT_EQ(count("price"), 0);
    // The delete logs the debtor, salesman and stock codes read from the row, even though the add
    // was given an empty remark.
    EXPECT_EQ(scalar("select remarks from userlog order by record desc top 1").toString(), "D1, S1, A");
}

TEST_F(PricesTest, CountTexts)
{
    EXPECT_EQ(RecordCountText(0, "changed"), "0 records changed");
    EXPECT_EQ(RecordCountText(1, "changed"), "1 record changed");
    EXPECT_EQ(RecordCountText(2, "deleted"), "2 records deleted");
    // FastAddText gives the number added out of the number selected, in the singular only when the
    // total is 1.
    EXPECT_EQ(FastAddText(2, 3), "2 out of 3 records added");
    EXPECT_EQ(FastAddText(1, 1), "1 out of 1 record added");
}

TEST_F(PricesTest, FastAddSkipsDuplicatesAndGivesNSToDebtorsWithoutSalesman)
{
    PriceRow existing = row("D1", "A", "S1", QDate(2024, 3, 1));
    ASSERT_TRUE(SavePriceRow(existing, "Adding Debtor/Stock Price Data", ""));
    // Blank debtor codes select every debtor, which is logged as '!! To zz'. D1 already has an A
    // row, so 3 debtors are selected and 2 rows are added.
    const BulkRunResult r = FastAddPrices("", "", stk("A"), "A", 4.0, QDate(2024, 3, 1), DefaultPriceEndDate());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.selected, 3);  // "ZZ1" too, whatever order puts it beside "zz"
    EXPECT_EQ(r.count, 2);
    // D2 has arpsprecno 0, so its new row gets the NS record instead.
    EXPECT_EQ(scalar("select arpsprecno from price where arprecno=:a", {{"a", ar("D2")}}).toInt(), sp("NS"));
    EXPECT_EQ(scalar("select count(*) from price where arprecno=:a", {{"a", ar("ZZ1")}}).toInt(), 1);
    EXPECT_EQ(scalar("select remarks from userlog order by record desc top 1").toString(), "!! To zz, A");

    // Giving D2 as both ends of the range selects that debtor alone.
    const BulkRunResult ranged = FastAddPrices("D2", "D2", stk("B"), "B", 4.0, QDate(2024, 3, 1), DefaultPriceEndDate());
    EXPECT_EQ(ranged.selected, 1);
    EXPECT_EQ(ranged.count, 1);
}

TEST_F(PricesTest, AFailedRunLeavesEveryRowAsBefore)
{
    PriceRow existing = row("D1", "B", "S1", QDate(2024, 1, 1));
    ASSERT_TRUE(SavePriceRow(existing, "Adding Debtor/Stock Price Data", ""));
    // The table dump and the log count are taken before the trigger exists, to compare with the
    // state after the failed run.
    const QString before = dump();
    const int logs = count("userlog");
    // The second debtor's row fails.
    native(QString("create trigger failprice before insert on price when new.arprecno=%1 "
                   "begin select raise(abort, 'forced'); end;").arg(ar("D2")));
    // The run fails on D2's insert. Afterwards the table and the userlog match the earlier state,
    // so no row from the run survives.
    const BulkRunResult r = FastAddPrices("", "", stk("A"), "A", 4.0, QDate(2024, 3, 1), DefaultPriceEndDate());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("forced"));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(count("userlog"), logs);
}

TEST_F(PricesTest, ChangesAndDeletions)
{
    for (const char* d : {"D1", "D2"}) {
        PriceRow r = row(d, "A", "S1", QDate(2024, 1, 1));
        ASSERT_TRUE(SavePriceRow(r, "Adding Debtor/Stock Price Data", ""));
    }
    PriceRow other = row("D1", "B", "NS", QDate(2024, 2, 1));
    ASSERT_TRUE(SavePriceRow(other, "Adding Debtor/Stock Price Data", ""));

    // Changing stock A's price updates its two rows and leaves the stock B row alone.
    EXPECT_EQ(ChangeStockPrice(stk("A"), 7.25, "A", "7.25").count, 2);
    EXPECT_EQ(scalar("select count(*) from price where price=7.25").toInt(), 2);
    // Moving S1's two rows to NS, together with the existing NS row, leaves three rows on NS.
    EXPECT_EQ(ChangePriceSalesman(sp("S1"), sp("NS"), "Sam", "No Salesman").count, 2);
    EXPECT_EQ(scalar("select count(*) from price where arpsprecno=:s", {{"s", sp("NS")}}).toInt(), 3);
    EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(), "CHANGESP");

    // Deleting by start date 1 Feb 2024 removes only the B row. The remark shows the dates as
    // dd/MM/yyyy.
    const BulkRunResult byDate = FastDeletePrices(FastDeleteBy::StartDates, "", "", QDate(2024, 2, 1), QDate(2024, 2, 1));
    EXPECT_EQ(byDate.count, 1);
    EXPECT_EQ(scalar("select remarks from userlog order by record desc top 1").toString(), "Dates: 01/02/2024 To 01/02/2024");
    // The debtor range D2 to D2 removes one row, and the stock range A to B removes the last one,
    // leaving the table empty.
    EXPECT_EQ(FastDeletePrices(FastDeleteBy::Debtors, "D2", "D2", {}, {}).count, 1);
    EXPECT_EQ(FastDeletePrices(FastDeleteBy::Stocks, "A", "B", {}, {}).count, 1);
    EXPECT_EQ(count("price"), 0);
}

}  // namespace
