// The bulk price change windows, offscreen: the confirmation, the checks,
// the results and that a failed run changes nothing.

#include "platform/ui/widgets/formhelp.h"
#include "masters/forms/frmbulkprices.h"
#include "platform/ui/widgets/edits.h"
#include "tests/support/companyfixture.h"
#include "tests/support/shots.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Drives the bulk price windows offscreen against a seeded company: the salesman change, the stock
// price change, the fast add and the fast delete. Each test sets a window's fields, runs
// checkField to mark or clear them, types the confirmation with confirm and calls runAction. It
// then reads the prompter's messages and the tables. The action button is disabled while a check
// fails or the confirmation is missing, and a run empties the confirmation again.
class BulkWindowTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // With LogUser on, runs write userlog rows: FastDeleteByOption reads their remarks and
        // AFailedRunChangesNothing expects none left.
        CurrentUserRecNo = 1;
        Settings[slot::LogUser] = true;
        ProgramDate = QDate(2024, 5, 1);
        sql("insert into sp (code, name) values ('S1', 'Sam')");
        sql("insert into sp (code, name) values ('S2', 'Sue')");
        // The NS salesman is the one FastAddWithADuplicate expects a debtor without a salesman to
        // get.
        sql("insert into sp (code, name) values ('NS', 'No Salesman')");
        sql("insert into stokdat (code, name) values ('A', 'Apples')");
        sql("insert into ardata (arpcode, arpname, arpsprecno) values ('D1', 'One', :s)", {{"s", sp("S1")}});
        // D2 has salesman record 0, so none, while D1 and ZZ1 are on S1; ZZ1 shows that a blank
        // code range reaches the last debtor.
        sql("insert into ardata (arpcode, arpname, arpsprecno) values ('D2', 'Two', 0)");
        sql("insert into ardata (arpcode, arpname, arpsprecno) values ('ZZ1', 'Last', :s)", {{"s", sp("S1")}});
    }
    int sp(const QString& code) { return scalar("select record from sp where code=:c", {{"c", code}}).toInt(); }
    int debtor(const QString& code)
    {
        return scalar("select record from ardata where arpcode=:c", {{"c", code}}).toInt();
    }
    // Writes one row per stock item with code A, so one row, from 1 May 2024 to 2999-12-31 for
    // debtor d under the given salesman.
    void price(const QString& d, const QString& salesman, double value)
    {
        sql("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price) "
            "select :a, record, :p, '2024-05-01', '2999-12-31', :v from stokdat where code='A'",
            {{"a", debtor(d)}, {"p", sp(salesman)}, {"v", value}});
    }
    // Types the confirmation in lower case; the first test expects the box to show it as YES.
    void confirm(BulkPriceForm& f)
    {
        f.edtYes->setFocus();
        QTest::keyClicks(f.edtYes, "yes");
    }
};

// Both price rows are on S1, so moving S1 to S2 should change 2.
TEST_F(BulkWindowTest, ChangeSalesmanNeedsTwoNamesAndYES)
{
    price("D1", "S1", 5.0);
    price("D2", "S1", 6.0);
    TfrmChgsp f;
    f.show();
    testsupport::saveShot(&f, "frmchgsp.png");
    EXPECT_EQ(f.windowTitle(), "Change Salesman");
    // Both lists start on the same name: refused.
    EXPECT_EQ(f.cboFrom->currentText(), f.cboTo->currentText());
    EXPECT_EQ(f.cboFrom->toolTip(), "Existing and new salesman cannot be the same");
    confirm(f);
    EXPECT_EQ(f.edtYes->text(), "YES");
    // The typed confirmation alone does not enable the action while the two names are the same.
    EXPECT_FALSE(f.cmdAction->isEnabled());

    f.cboFrom->setCurrentIndex(f.cboFrom->findText("Sam"));
    f.cboTo->setCurrentIndex(f.cboTo->findText("Sue"));
    // Checking the To list also clears the mark on the From list: the same-name rule is held by
    // both.
    EXPECT_TRUE(f.checkField(f.cboTo));
    EXPECT_FALSE(f.isMarked(f.cboFrom));
    EXPECT_TRUE(f.cmdAction->isEnabled());
    f.runAction();
    EXPECT_EQ(prompter_.messages().value(0), "2 records changed");
    EXPECT_EQ(scalar("select count(*) from price where arpsprecno=:s", {{"s", sp("S2")}}).toInt(), 2);
    // The confirmation is emptied: the next run needs it again.
    EXPECT_TRUE(f.edtYes->text().isEmpty());
    EXPECT_FALSE(f.cmdAction->isEnabled());
    EXPECT_EQ(f.statusText(), "Ready");
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
}

// No price row exists on the first run, so it reports 0 in the plural; one row later gives the
// singular.
TEST_F(BulkWindowTest, ChangeStockPriceCountsInSingularAndPlural)
{
    TfrmChgprice f;
    f.show();
    EXPECT_EQ(f.edtCode->toolTip(), "Field cannot be blank");
    EXPECT_EQ(f.edtPrice->toolTip(), "New price must be more than 0.00");
    f.edtCode->setText("A");
    EXPECT_TRUE(f.checkField(f.edtCode));
    EXPECT_EQ(f.edtName->text(), "Apples");
    f.edtPrice->setValue(9.5);
    EXPECT_TRUE(f.checkField(f.edtPrice));
    confirm(f);
    f.runAction();
    EXPECT_EQ(prompter_.messages().value(0), "0 records changed");
    price("D1", "S1", 5.0);
    // The first run emptied the confirmation, so it is typed again before the second.
    confirm(f);
    f.runAction();
    EXPECT_EQ(prompter_.messages().value(1), "1 record changed");
    EXPECT_EQ(scalar("select price from price").toDouble(), 9.5);
    testsupport::saveShot(&f, "frmchgprice.png");
}

// A blank range takes every debtor, "ZZ1" too; a debtor without salesman
// gets "NS"; the one with its row already is skipped.
TEST_F(BulkWindowTest, FastAddWithADuplicate)
{
    // D1 gets a row for every stock item, which is only A; adding A then skips D1, so 2 of the 3
    // debtors are added and the table holds 1 + 2 = 3 rows.
    sql("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price) "
        "select :a, record, :p, '2024-05-01', '2999-12-31', 1 from stokdat",
        {{"a", debtor("D1")}, {"p", sp("S1")}});
    TfrmFastadd f;
    f.show();
    testsupport::saveShot(&f, "frmfastadd.png");
    EXPECT_EQ(f.datStartdate->date(), QDate(2024, 5, 1));
    EXPECT_EQ(f.datEnddate->date(), QDate(2999, 12, 31));
    f.edtCode->setText("A");
    EXPECT_TRUE(f.checkField(f.edtCode));
    f.edtPrice->setValue(3.0);
    EXPECT_TRUE(f.checkField(f.edtPrice));
    confirm(f);
    ASSERT_TRUE(f.cmdAction->isEnabled());
    f.runAction();
    EXPECT_EQ(prompter_.messages().value(0), "2 out of 3 records added");
    EXPECT_EQ(count("price"), 3);
    EXPECT_EQ(scalar("select arpsprecno from price where arprecno=:a", {{"a", debtor("D2")}}).toInt(), sp("NS"));
    EXPECT_EQ(scalar("select count(*) from price where arprecno=:a", {{"a", debtor("ZZ1")}}).toInt(), 1);
    EXPECT_TRUE(f.edtYes->text().isEmpty());
}

// A failure on the second row of a run leaves every row as before.
TEST_F(BulkWindowTest, AFailedRunChangesNothing)
{
    // The trigger lets the run's first insert through, the table being empty, and aborts the
    // second; 0 rows afterwards shows the first insert was undone too.
    native("create trigger fail_second before insert on price "
           "when (select count(*) from price) >= 1 begin select raise(abort, 'forced'); end");
    TfrmFastadd f;
    f.show();
    f.edtCode->setText("A");
    f.checkField(f.edtCode);
    f.edtPrice->setValue(3.0);
    f.checkField(f.edtPrice);
    confirm(f);
    f.runAction();
    EXPECT_EQ(count("price"), 0);
    EXPECT_EQ(count("userlog"), 0);
    EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
    EXPECT_TRUE(f.edtYes->text().isEmpty());
    EXPECT_EQ(f.statusText(), "Ready");
}

// D1 and D2 start on 1 May and ZZ1 on 1 June, so a 1 May to 1 May range takes two rows and leaves
// ZZ1's.
TEST_F(BulkWindowTest, FastDeleteByOption)
{
    price("D1", "S1", 5.0);
    price("D2", "S1", 5.0);
    sql("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price) "
        "select :a, record, 0, '2024-06-01', '2999-12-31', 1 from stokdat", {{"a", debtor("ZZ1")}});
    TfrmFastdele f;
    f.show();
    testsupport::saveShot(&f, "frmfastdele.png");
    // Both debtor codes start blank, so the button starts disabled.
    EXPECT_EQ(f.edtArpcode1->toolTip(), "Code cannot be blank");
    confirm(f);
    EXPECT_FALSE(f.cmdAction->isEnabled());
    f.edtArpcode1->setText("NOPE");
    EXPECT_FALSE(f.checkField(f.edtArpcode1));
    EXPECT_EQ(f.edtArpcode1->toolTip(), "Code is not valid");

    // By start dates, both equal: exactly the rows of that date.
    f.choose(FastDeleteBy::StartDates);
    // Choosing by dates disables the debtor codes and drops their marks, so the bad code no longer
    // blocks the run.
    EXPECT_FALSE(f.grpDebtors->isEnabled());
    EXPECT_TRUE(f.grpDates->isEnabled());
    EXPECT_FALSE(f.isMarked(f.edtArpcode1));
    f.datDate1->setDate(QDate(2024, 6, 2));
    // A 2 June start fails against the ending date the window holds.
    EXPECT_FALSE(f.checkField(f.datDate1));
    EXPECT_EQ(f.datDate1->toolTip(), "Starting date must be earlier than or equal the ending date");
    f.datDate1->setDate(QDate(2024, 5, 1));
    f.datDate2->setDate(QDate(2024, 5, 1));
    EXPECT_TRUE(f.checkField(f.datDate2));
    // Checking the ending date clears the starting date's mark: the pair is judged together.
    EXPECT_FALSE(f.isMarked(f.datDate1));
    ASSERT_TRUE(f.cmdAction->isEnabled());
    f.runAction();
    EXPECT_EQ(prompter_.messages().value(0), "2 records deleted");
    EXPECT_EQ(count("price"), 1);
    EXPECT_EQ(scalar("select remarks from userlog").toString(), "Dates: 01/05/2024 To 01/05/2024");
    EXPECT_FALSE(f.cmdAction->isEnabled());
}

}  // namespace
