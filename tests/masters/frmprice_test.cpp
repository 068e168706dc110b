// The price table windows, offscreen: the detail window's checks, saving,
// a change on a row another workstation removed, and deleting from the list.

#include "core/dtaqry.h"
#include "core/modulecodes.h"
#include "platform/ui/widgets/formhelp.h"
#include "masters/forms/frmpricebrow.h"
#include "masters/forms/frmpricedet.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/masters/formsupport.h"
#include "tests/support/companyfixture.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the price table's list window and detail window offscreen. SetUp turns user logging on,
// sets the program date to 1 May 2024 and seeds salesman S1, stock items A and B and debtors D1
// and D2; price writes rows through SQL. The detail window takes its codes from the list's current
// row, so each test shows the list first, and for a change moves the list's dataset onto the row
// before opening the detail. The detail refuses a debtor+stock+salesman combination another row
// holds; saving and changing are checked in the table, and adding and deleting in userlog.
class PriceWindowTest : public OpenMasterWindowFixture {
protected:
    void SetUp() override
    {
        OpenMasterWindowFixture::SetUp();
        Settings[slot::LogUser] = true;
        ProgramDate = QDate(2024, 5, 1);
        sql("insert into sp (code, name) values ('S1', 'Sam')");
        sql("insert into stokdat (code, name) values ('A', 'Apples')");
        sql("insert into stokdat (code, name) values ('B', 'Bolts')");
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')");
        sql("insert into ardata (arpcode, arpname) values ('D2', 'Debtor Two')");
    }
    void TearDown() override
    {
        OpenMasterWindowFixture::TearDown();
    }
    // Looks up a record number by code; the table and field names are formatted into the SQL, so
    // callers pass fixed names.
    int rec(const QString& table, const QString& field, const QString& code)
    {
        return scalar(QString("select record from %1 where %2=:c").arg(table, field), {{"c", code}}).toInt();
    }
    // Writes one price row under S1, ending 2999-12-31, with both discounts 0; the start defaults
    // to 1 Jan 2024.
    void price(const QString& debtor, const QString& stock, double value, const QString& start = "2024-01-01")
    {
        sql("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price, discamt, discprct) "
            "values (:a, :s, :p, :d, '2999-12-31', :v, 0, 0)",
            {{"a", rec("ardata", "arpcode", debtor)}, {"s", rec("stokdat", "code", stock)},
             {"p", rec("sp", "code", "S1")}, {"d", start}, {"v", value}});
    }
};

TEST_F(PriceWindowTest, AddingChecksAndSaves)
{
    price("D1", "A", 5.0, "2023-01-01");
    TfrmPricebrow form;
    form.show();
    TfrmPricedet det(mod::AddPriceTableData);
    det.show();
    // The new row starts with the listed row's codes, so it is a duplicate
    // whatever its dates.
    EXPECT_EQ(det.windowTitle(), "Adding Debtor/Stock Price Data (Count: 1)");
    EXPECT_EQ(det.edtArpcode->text(), "D1");
    EXPECT_EQ(det.edtArpspname->text(), "Sam");
    EXPECT_EQ(det.datStartdate->date(), QDate(2024, 5, 1));
    EXPECT_EQ(det.datEnddate->date(), QDate(2999, 12, 31));
    EXPECT_EQ(det.edtArpcode->toolTip(), "Duplicate debtor+stock+salesman code combination found");
    EXPECT_FALSE(det.cmdOK->isEnabled());

    // Changing the stock code to B clears the duplicate mark left on the debtor code.
    det.edtCode->setText("B");
    EXPECT_TRUE(det.checkField(det.edtCode));
    EXPECT_FALSE(det.isMarked(det.edtArpcode));
    EXPECT_EQ(det.edtName->text(), "Bolts");
    det.edtCode->setText("ZZZ");
    EXPECT_FALSE(det.checkField(det.edtCode));
    EXPECT_EQ(det.edtCode->toolTip(), "Code is not valid");
    // An unknown code also fills the name with Unknown Code.
    EXPECT_EQ(det.edtName->text(), "Unknown Code");
    det.edtCode->setText("B");
    EXPECT_TRUE(det.checkField(det.edtCode));

    // One kind of discount.
    det.edtDiscamt->setValue(2.0);
    EXPECT_TRUE(det.checkField(det.edtDiscamt));
    det.edtDiscprct->setValue(5.0);
    EXPECT_TRUE(det.checkField(det.edtDiscprct));
    // Entering a percentage empties the amount, so only one discount is kept.
    EXPECT_EQ(det.edtDiscamt->value(), 0.0);
    det.edtPrice->setValue(0.0);
    EXPECT_FALSE(det.checkField(det.edtPrice));
    EXPECT_EQ(det.edtPrice->toolTip(), "Value must be more than 0.00");
    det.edtPrice->setValue(7.5);
    EXPECT_TRUE(det.checkField(det.edtPrice));
    det.datStartdate->setDate(QDate(2024, 2, 1));
    // An end of 31 Jan before a start of 1 Feb is refused.
    det.datEnddate->setDate(QDate(2024, 1, 31));
    EXPECT_FALSE(det.checkField(det.datEnddate));
    EXPECT_EQ(det.datEnddate->toolTip(), "Ending date must be later than or equal the starting date");
    det.datEnddate->setDate(QDate(2024, 12, 31));
    EXPECT_TRUE(det.checkField(det.datEnddate));
    testsupport::saveShot(&det, "frmpricedet.png");

    ASSERT_TRUE(det.save()) << det.edtCode->toolTip().toStdString();
    EXPECT_EQ(det.windowTitle(), "Adding Debtor/Stock Price Data (Count: 2)");
    // The next row starts with the saved codes and is a duplicate again.
    EXPECT_EQ(det.edtCode->text(), "B");
    EXPECT_EQ(det.edtArpcode->toolTip(), "Duplicate debtor+stock+salesman code combination found");
    det.reject();

    // Only B's row is read: the list's D1/A row was written by SQL.
    const db::Result r = sql("select price, discamt, discprct, startdate, enddate from price where stkrecno=:s",
                             {{"s", rec("stokdat", "code", "B")}});
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].value(0).toDouble(), 7.5);
    EXPECT_EQ(r.rows[0].value(1).toDouble(), 0.0);
    EXPECT_EQ(r.rows[0].value(2).toDouble(), 5.0);
    EXPECT_EQ(r.rows[0].value(3).toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(scalar("select action from userlog").toString(), "ADD");
    // The log remark names the debtor, salesman and stock codes in that order.
    EXPECT_EQ(scalar("select remarks from userlog").toString(), "D1, S1, B");
}

TEST_F(PriceWindowTest, ChangingKeepsItsOwnCombination)
{
    price("D1", "A", 5.0);
    price("D1", "B", 6.0);
    TfrmPricebrow form;
    form.show();
    // The detail window takes the list's current row, so the list is moved onto A first.
    ASSERT_TRUE(form.dataSet()->locate("code", "A"));
    TfrmPricedet det(mod::ChangePriceTableData);
    det.show();
    EXPECT_EQ(det.windowTitle(), "Changing Debtor/Stock Price Data");
    // The row's own combination does not count as a duplicate of itself.
    EXPECT_TRUE(det.checkField(det.edtArpcode));
    det.edtCode->setText("B");
    // B is held by D1's other row, so that combination is refused.
    EXPECT_FALSE(det.checkField(det.edtCode));
    EXPECT_EQ(det.edtCode->toolTip(), "Duplicate debtor+stock+salesman code combination found");
    det.edtCode->setText("A");
    EXPECT_TRUE(det.checkField(det.edtCode));
    det.edtPrice->setValue(9.0);
    ASSERT_TRUE(det.save());
    EXPECT_EQ(scalar("select price from price where stkrecno=:s", {{"s", rec("stokdat", "code", "A")}}).toDouble(), 9.0);
    // Still two rows: the change updated A's row in place.
    EXPECT_EQ(count("price"), 2);
}

// Another workstation removed the row: opening Change says so and writes
// nothing.
TEST_F(PriceWindowTest, ChangeOnARemovedRowWritesNothing)
{
    price("D1", "A", 5.0);
    TfrmPricebrow form;
    form.show();
    // The row goes behind the open list's back, as another workstation would remove it.
    sql("delete from price");
    TfrmPricedet det(mod::ChangePriceTableData);
    EXPECT_FALSE(det.rowFound());
    // exec closes at once as Rejected, after the message, with no write and no log.
    EXPECT_EQ(det.exec(), QDialog::Rejected);
    EXPECT_EQ(prompter_.messages().value(0), "This record no longer exists. It may have been deleted by another user.");
    EXPECT_EQ(count("price"), 0);
    EXPECT_EQ(count("userlog"), 0);
}

TEST_F(PriceWindowTest, DeletingTheLastRowMovesToTheNewLastRow)
{
    price("D1", "A", 5.0);
    price("D1", "B", 6.0);
    price("D2", "A", 7.0);
    TfrmPricebrow form;
    form.show();
    testsupport::saveShot(&form, "frmpricebrow.png");
    EXPECT_EQ(form.grid()->rowCount(), 3);
    db::DataSet& list = *form.dataSet();
    list.last();
    const int before = list.fieldByName("record").asInteger();
    // Steps back to read the record that should become current, then returns to the last row so
    // the delete acts on it.
    const int newLast = [&] {
        list.prior();
        const int r = list.fieldByName("record").asInteger();
        list.last();
        return r;
    }();
    // The Yes answer is queued before run so its confirmation prompt is accepted.
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(form.run(ui::BrowseForm::Operation::Delete));
    EXPECT_EQ(prompter_.messages().value(0), "Are you sure you want to delete this debtor/stock price data?");
    EXPECT_EQ(count("price"), 2);
    EXPECT_EQ(scalar("select count(*) from price where record=:r", {{"r", before}}).toInt(), 0);
    // After deleting the last row the list stands on the row that was before it.
    EXPECT_EQ(list.fieldByName("record").asInteger(), newLast);
    EXPECT_EQ(scalar("select module from userlog").toString(), "Delete Debtor/Stock Price Data");
}

}  // namespace
