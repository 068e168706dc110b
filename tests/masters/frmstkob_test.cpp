// The stock opening balances windows, offscreen: the detail window's
// checks and defaults, and the list window's Save that rewrites the opening
// stock.

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "platform/ui/widgets/formhelp.h"
#include "masters/forms/frmstkob.h"
#include "masters/forms/frmstkobdet.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/masters/formsupport.h"
#include "tests/support/companyfixture.h"
#include "tests/support/figuresshown.h"
#include "tests/support/typing.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <tuple>

namespace {

class StkobWindowTest : public OpenMasterWindowFixture {
protected:
    void SetUp() override
    {
        OpenMasterWindowFixture::SetUp();
        Settings[slot::LogUser] = true;
        ProgramDate = QDate(2024, 1, 1);
        sql("insert into prefer (rfshcost, entrydate1, entrydate2) values (False, '2023-01-01', '2024-12-31')");
        sql("insert into stokdat (code, name, ums, barcode, nonstock, qtyonhand) "
            "values ('A', 'Apples', 'KG', '9555', False, 0)");
        sql("insert into stokdat (code, name, ums, nonstock, qtyonhand) values ('B', 'Bolts', 'PC', False, 0)");
        sql("insert into stokdat (code, name, ums, nonstock) values ('SVC', 'Service', 'HR', True)");
    }
    void TearDown() override
    {
        OpenMasterWindowFixture::TearDown();
    }

    double onHand(const QString& code)
    {
        return scalar("select qtyonhand from stokdat where code=:c", {{"c", code}}).toDouble();
    }
    // Adds rows through the detail window.
    void addRows(const QList<std::pair<QString, double>>& Rows)
    {
        TfrmStkobdet det(mod::AddOpeningStockBalances);
        det.show();
        for (const auto& [code, qty] : Rows) {
            det.edtCode->setText(code);
            det.edtQty->setValue(qty);
            det.edtUnitamt->setValue(2.0);
            ASSERT_TRUE(det.save()) << code.toStdString() << " " << det.edtCode->toolTip().toStdString();
        }
        det.reject();
    }
    bool saveList(TfrmStkob& form) { return form.saveClick(); }
};

TEST_F(StkobWindowTest, ANewRowOpensOnAStockItemAndOnTheOpeningDateInUse)
{
    // The seeded non-stock code comes first in the table; it cannot have an
    // opening balance, so a new row never opens on it.
    sql("delete from stokdat");
    sql("insert into stokdat (code, name, nonstock) values ('!NS', 'Non-stock', True)");
    sql("insert into stokdat (code, name, nonstock) values ('B', 'Bolts', False)");
    TfrmStkob form;
    form.show();
    {
        TfrmStkobdet det(mod::AddOpeningStockBalances);
        det.show();
        EXPECT_EQ(det.edtCode->text(), "B");
        EXPECT_EQ(det.datTrandate->date(), ProgramDate);  // nothing dated yet
        det.datTrandate->setDate(QDate(2023, 12, 31));
        ASSERT_TRUE(det.save()) << det.datTrandate->toolTip().toStdString();
        EXPECT_EQ(det.datTrandate->date(), QDate(2023, 12, 31));  // the next row keeps it
        det.reject();
    }
    // Rows saved earlier give a new window their date.
    sql("insert into stokob (stkrecno, trandate, ref, qty) values ((select record from stokdat where code='B'), "
        "'2023-06-30', 'OB', 1)");
    TfrmStkobdet det(mod::AddOpeningStockBalances);
    det.show();
    EXPECT_EQ(det.datTrandate->date(), QDate(2023, 6, 30));
    det.reject();
}

// A million apples at 1,234.56 and three bolts at 14.22: the list's
// quantities, amounts and its total of 1,234,560,042.66 show whole in a
// window of 1366 x 768.
TEST_F(StkobWindowTest, WideFiguresShowWholeAt1366x768)
{
    TfrmStkob form;
    form.resize(1366, 768);
    form.show();
    {
        TfrmStkobdet det(mod::AddOpeningStockBalances);
        det.show();
        for (const auto& [code, qty, unit] : {std::tuple{"A", 1000000.0, 1234.56}, std::tuple{"B", 3.0, 14.22}}) {
            det.edtCode->setText(code);
            ASSERT_TRUE(det.checkField(det.edtCode));
            det.edtQty->setValue(qty);
            det.edtUnitamt->setValue(unit);
            ASSERT_TRUE(det.checkField(det.edtUnitamt));
            ASSERT_TRUE(det.save()) << code << " " << det.saveNotice().toStdString();
        }
        det.reject();
    }
    ASSERT_EQ(form.grid()->footerText(5), "1,234,560,042.66");
    QApplication::processEvents();
    testsupport::saveShot(&form, "frmstkob_wide.png");
    EXPECT_EQ(testsupport::figuresNotWhole(&form), QStringList());
}

TEST_F(StkobWindowTest, DetailChecksAndDefaults)
{
    TfrmStkob form;
    form.show();
    TfrmStkobdet det(mod::AddOpeningStockBalances);
    det.show();
    EXPECT_EQ(det.windowTitle(), "Adding Opening Stock Balances (Count: 1)");
    EXPECT_EQ(det.edtCode->text(), "A");
    EXPECT_EQ(det.edtName->text(), "Apples");
    EXPECT_EQ(det.edtUms->text(), "KG");
    EXPECT_EQ(det.edtRef->text(), "New Tran");
    EXPECT_EQ(det.edtDesc->text(), "Opening Balance");
    EXPECT_EQ(det.edtQty->value(), 1.0);
    EXPECT_EQ(det.edtNetamt->value(), 1.0);

    // A barcode gives way to the item's code; a non-stock item is refused.
    det.edtCode->setText("9555");
    EXPECT_TRUE(det.checkField(det.edtCode));
    EXPECT_EQ(det.edtCode->text(), "A");
    det.edtCode->setText("SVC");
    EXPECT_FALSE(det.checkField(det.edtCode));
    EXPECT_EQ(det.edtCode->toolTip(), "Non-stock codes not allowed for opening balances");
    EXPECT_FALSE(det.cmdOK->isEnabled());
    det.edtCode->setText("B");
    EXPECT_TRUE(det.checkField(det.edtCode));

    // 2.5 at 3.333 is 8.33; quantity 0 and a negative unit amount are refused.
    det.edtQty->setValue(2.5);
    det.edtUnitamt->setValue(3.333);
    EXPECT_TRUE(det.checkField(det.edtUnitamt));
    EXPECT_EQ(det.edtNetamt->value(), 8.33);
    det.edtUnitamt->setValue(-1.0);
    EXPECT_FALSE(det.checkField(det.edtUnitamt));
    EXPECT_EQ(det.edtUnitamt->toolTip(), "Value cannot be negative");
    det.edtUnitamt->setValue(3.333);
    EXPECT_TRUE(det.checkField(det.edtUnitamt));
    det.edtQty->setValue(0.0);
    EXPECT_FALSE(det.checkField(det.edtQty));
    EXPECT_EQ(det.edtQty->toolTip(), "Value cannot be zero");
    det.edtQty->setValue(2.5);
    EXPECT_TRUE(det.checkField(det.edtQty));
    det.datTrandate->setDate(QDate(2025, 1, 1));
    EXPECT_FALSE(det.checkField(det.datTrandate));
    EXPECT_EQ(det.datTrandate->toolTip(),
              "Date is not within the preference's allowed date range of 01/01/2023 to 31/12/2024");
    // The line under the form names the box: the reason's "Date" is also the
    // end of "Expiry Date"; the window gives its own advice for a date.
    EXPECT_EQ(det.saveNotice(), "Save is unavailable: Date is not within the preference's allowed date range of "
                                "01/01/2023 to 31/12/2024 (Date). The allowed entry dates are set in Housekeeping > "
                                "Change Preferences.");
    // The allowed dates are the stored ones, whatever the preferences query
    // holds (closed here, as a window that opened it for itself leaves it).
    dtaQry3->qryPrefer.close();
    EXPECT_FALSE(det.checkField(det.datTrandate));
    EXPECT_EQ(det.datTrandate->toolTip(),
              "Date is not within the preference's allowed date range of 01/01/2023 to 31/12/2024");
    det.datTrandate->setDate(QDate(2024, 1, 1));
    EXPECT_TRUE(det.checkField(det.datTrandate));
    det.edtRef->clear();
    EXPECT_FALSE(det.checkField(det.edtRef));
    EXPECT_EQ(det.edtRef->toolTip(), "Field cannot be blank");
    det.edtRef->setText("OB1");
    ASSERT_TRUE(det.save()) << det.edtCode->toolTip().toStdString();
    EXPECT_EQ(det.windowTitle(), "Adding Opening Stock Balances (Count: 2)");
    EXPECT_EQ(det.edtCode->text(), "A");
    testsupport::saveShot(&det, "frmstkobdet.png");
    det.reject();

    db::Query& q = dtaQry3->qryStokob;
    ASSERT_EQ(q.recordCount(), 1);
    q.first();
    EXPECT_EQ(q.fieldByName("code").asString(), "B");
    EXPECT_EQ(q.fieldByName("netamt").asFloat(), 8.33);
    EXPECT_TRUE(q.fieldByName("expdate").isNull());
    EXPECT_TRUE(FieldsChanged);
    testsupport::saveShot(&form, "frmstkob.png");

    ASSERT_TRUE(saveList(form));
    EXPECT_EQ(scalar("select netamt from stokob").toDouble(), 8.33);
    EXPECT_EQ(onHand("B"), 2.5);
    EXPECT_TRUE(scalar("select rfshcost from prefer").toBool());
    EXPECT_EQ(scalar("select action from userlog").toString(), "OBSTOCK");
}

// The quantity and unit amount are checked as typed, the net amount
// following them; nothing stays marked once both are put right.
TEST_F(StkobWindowTest, QuantityAndUnitAmountAreCheckedAsTyped)
{
    TfrmStkob form;
    form.show();
    TfrmStkobdet det(mod::AddOpeningStockBalances);
    ASSERT_TRUE(testsupport::showActive(&det));
    testsupport::typeAndTab(det.edtQty, "0");
    EXPECT_EQ(det.edtQty->toolTip(), "Value cannot be zero");
    testsupport::typeAndTab(det.edtUnitamt, "-5");
    EXPECT_EQ(det.edtUnitamt->toolTip(), "Value cannot be negative");
    testsupport::typeAndTab(det.edtQty, "5");
    testsupport::typeAndTab(det.edtUnitamt, "12.50");
    EXPECT_FALSE(det.isMarked(det.edtQty));
    EXPECT_FALSE(det.isMarked(det.edtUnitamt));
    EXPECT_EQ(det.edtNetamt->text(), "62.50");
    ASSERT_TRUE(det.save());
    det.reject();
    ASSERT_EQ(dtaQry3->qryStokob.recordCount(), 1);
    dtaQry3->qryStokob.first();
    EXPECT_EQ(dtaQry3->qryStokob.fieldByName("netamt").asFloat(), 62.5);
}

// Saving an unchanged list keeps every quantity on hand, negative opening
// quantities too; changing 10 to 12 raises on hand by 2.
TEST_F(StkobWindowTest, SavesTakeBackTheOldOpeningQuantities)
{
    {
        TfrmStkob form;
        form.show();
        addRows({{"A", 10.0}, {"B", -3.0}});
        ASSERT_TRUE(saveList(form));
    }
    EXPECT_EQ(onHand("A"), 10.0);
    EXPECT_EQ(onHand("B"), -3.0);
    {
        TfrmStkob form;
        form.show();
        EXPECT_EQ(dtaQry3->qryStokob.recordCount(), 2);
        EXPECT_FALSE(FieldsChanged);
        ASSERT_TRUE(saveList(form));
    }
    EXPECT_EQ(onHand("A"), 10.0);
    EXPECT_EQ(onHand("B"), -3.0);
    {
        TfrmStkob form;
        form.show();
        ASSERT_TRUE(dtaQry3->qryStokob.locate("code", "A"));
        TfrmStkobdet det(mod::ChangeOpeningStockBalances);
        det.show();
        EXPECT_EQ(det.windowTitle(), "Changing Opening Stock Balances");
        EXPECT_EQ(det.edtQty->value(), 10.0);
        det.edtQty->setValue(12.0);
        ASSERT_TRUE(det.save());
        ASSERT_TRUE(saveList(form));
    }
    EXPECT_EQ(onHand("A"), 12.0);
    EXPECT_EQ(onHand("B"), -3.0);
    EXPECT_EQ(count("stokob"), 2);
}

TEST_F(StkobWindowTest, DeletingAndClosing)
{
    {
        TfrmStkob form;
        form.show();
        addRows({{"A", 4.0}});
        ASSERT_TRUE(saveList(form));
    }
    TfrmStkob form;
    form.show();
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(form.lines()->run(ui::LineListEditor::Operation::Delete));
    EXPECT_EQ(prompter_.messages().value(0), "Are you sure you want to delete this opening balance?");
    EXPECT_TRUE(FieldsChanged);
    // Closing with changes asks first; No keeps the window open.
    prompter_.answer(ui::Button::No);
    form.reject();
    EXPECT_EQ(prompter_.messages().value(1),
              "One or more records were updated. Are you sure you want to discard these changes?");
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(saveList(form));
    EXPECT_EQ(onHand("A"), 0.0);
    EXPECT_EQ(count("stokob"), 0);
    EXPECT_EQ(scalar("select count(*) from stokmove where ob").toInt(), 0);
}

// A failing save changes nothing, says so, and keeps the window and list.
TEST_F(StkobWindowTest, AFailedSaveKeepsEverything)
{
    TfrmStkob form;
    form.show();
    addRows({{"A", 5.0}});
    native("create trigger fail_stokob before insert on stokob begin select raise(abort, 'forced'); end");
    EXPECT_FALSE(saveList(form));
    // The window's words, and the cause on a second line.
    EXPECT_EQ(prompter_.messages().value(0).split('\n').value(0),
              "The opening balances could not be saved at this time. Please try again later.");
    EXPECT_EQ(onHand("A"), 0.0);
    EXPECT_EQ(scalar("select count(*) from stokmove").toInt(), 0);
    EXPECT_EQ(dtaQry3->qryStokob.recordCount(), 1);
    EXPECT_TRUE(form.cmdSave->isEnabled());
}

}  // namespace
