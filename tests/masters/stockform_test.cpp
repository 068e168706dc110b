// The stock item form, offscreen.

#include "masters/forms/frmstockdet.h"
#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/edits.h"
#include "platform/db/dataset.h"
#include "services/opentables.h"
#include "services/moduleaccess.h"
#include "tests/masters/formsupport.h"
#include "tests/support/nolimit.h"
#include "tests/support/typing.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// SetUp turns GST on and sets the barcode type to EAN13. It seeds a supply-type (SR) tax code ZS,
// a purchase-type (TX) code ZP, a supplier SUP and a sales GL account. It then calls OpenQueries
// for stokdat_stokcat before any test builds a form.
class StockForm : public MasterFormFixture {
protected:
    void SetUp() override
    {
        MasterFormFixture::SetUp();
        Settings[slot::GstOn] = true;
        Settings[slot::BarcodeType] = "EAN13";
        sql("insert into taxcode (type, code, desc) values ('SR', 'ZS', 'Test supply'), ('TX', 'ZP', "
            "'Test purchase')");
        sql("insert into apdata (arpcode, arpname) values ('SUP', 'Supplier Sdn Bhd')");
        sql("insert into glac (glcode, glname) values ('500-000', 'Sales')");
        OpenQueries("stokdat_stokcat", true);
    }
};

// After a save in AddStockData mode the form stays open for the next item. The title counter goes
// from 1 to 2 and the code resets to NEW CODE, while the supplier and sales GL codes keep what was
// typed.
TEST_F(StockForm, ANonStockItemAtPriceZeroIsSavedAndTheNextKeepsTheTypedCodes)
{
    TfrmStockdet form(mod::AddStockData);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Stock Data (Count: 1)"));
    EXPECT_EQ(form.edit("code")->text(), QStringLiteral("NEW CODE"));
    EXPECT_EQ(form.edit("ums")->text(), QStringLiteral("EA"));
    form.edit("code")->setText("!DELIVERY");
    form.edit("name")->setText("Delivery charge");
    form.edit("baseprice")->setText("0");
    form.link("Supp1")->setText("SUP");
    form.link("Salecode")->setText("500-000");
    // The supplier code typed into Supp1 is saved as the apdata record number in supp1recno, not
    // as the text.
    ASSERT_TRUE(form.save());
    EXPECT_DOUBLE_EQ(scalar("select baseprice from stokdat where code='!DELIVERY'").toDouble(), 0.0);
    EXPECT_TRUE(scalar("select nonstock from stokdat where code='!DELIVERY'").toBool());
    EXPECT_EQ(scalar("select supp1recno from stokdat where code='!DELIVERY'").toInt(),
              scalar("select record from apdata where arpcode='SUP'").toInt());
    // The SavedRecNo slot holds the record number of the stokdat row just written.
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), scalar("select record from stokdat where code='!DELIVERY'").toInt());

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Stock Data (Count: 2)"));
    EXPECT_EQ(form.edit("code")->text(), QStringLiteral("NEW CODE"));
    EXPECT_EQ(form.link("Supp1")->text(), QStringLiteral("SUP"));
    EXPECT_EQ(form.link("Salecode")->text(), QStringLiteral("500-000"));
    // A stock item may not be priced at 0.
    form.edit("code")->setText("BOLT");
    form.edit("baseprice")->setText("0");
    // checkField reports the failure by returning false and puts the reason in the field's
    // tooltip.
    EXPECT_FALSE(form.checkField(form.edit("baseprice")));
    EXPECT_EQ(form.edit("baseprice")->toolTip(), QStringLiteral("Value must be more than 0.00"));
}

TEST_F(StockForm, BarCodeAndTaxCodeChecks)
{
    TfrmStockdet form(mod::AddStockData);
    form.show();
    EXPECT_EQ(form.edit("barcode")->maxLength(), 13);
    const QString ean = QStringLiteral("Field can only contain 12 digits (or 13, if a check digit is included)");
    // Both an 11-digit value and a 12-character value containing a letter fail, with the same
    // message.
    for (const char* bad : {"12345678901", "12345678901A"}) {
        form.edit("barcode")->setText(bad);
        EXPECT_FALSE(form.checkField(form.edit("barcode")));
        EXPECT_EQ(form.edit("barcode")->toolTip(), ean);
    }
    form.edit("barcode")->setText("1234567890128");
    EXPECT_TRUE(form.checkField(form.edit("barcode")));
    // ZP exists but is a purchase (TX) code, so it is refused for Gstcode. The supply code ZS
    // passes and fills the name label from taxcode.desc.
    form.link("Gstcode")->setText("ZP");
    EXPECT_FALSE(form.checkField(form.link("Gstcode")));
    EXPECT_EQ(form.link("Gstcode")->toolTip(), QStringLiteral("Tax code is not a supply type"));
    form.link("Gstcode")->setText("ZS");
    EXPECT_TRUE(form.checkField(form.link("Gstcode")));
    EXPECT_EQ(form.linkName("Gstcode")->text(), QStringLiteral("Test supply"));
}

// A tax code picked in the lookup dialog is the code without the blank its
// column pads it with, checked and saved like the code typed.
TEST_F(StockForm, ATaxCodePickedInTheLookupIsTheCode)
{
    // The hook stands in for the lookup dialog. Only for lookup 9000255 opened with HelpFilter S
    // does it return ZS with a trailing blank, as the lookup column pads it.
    LookupDialogHook = [](int code) {
        if (code == 9000255 && HelpFilter == QLatin1String("S")) HelpSelection = QStringLiteral("ZS ");
    };
    TfrmStockdet form(mod::AddStockData);
    ASSERT_TRUE(testsupport::showActive(&form));
    QLineEdit* tax = form.link("Gstcode");
    tax->setFocus();
    // F2 on the focused tax field opens the lookup. The field must then hold ZS without the blank.
    QTest::keyClick(tax, Qt::Key_F2);
    // The hook is a global, so it is cleared at once to keep it from reaching later lookups or
    // tests.
    LookupDialogHook = nullptr;
    EXPECT_EQ(tax->text(), QStringLiteral("ZS"));
    // Tabbing out runs the field's exit check, which must leave no mark. Any tooltip reason is
    // printed on failure.
    QTest::keyClick(tax, Qt::Key_Tab);
    EXPECT_FALSE(form.isMarked(tax)) << tax->toolTip().toStdString();
    EXPECT_EQ(form.linkName("Gstcode")->text(), QStringLiteral("Test supply"));
    tax->setText("ZS ");  // typed with a blank after it
    EXPECT_TRUE(form.checkField(tax));
    form.edit("code")->setText("NUT");
    form.edit("name")->setText("Hex nut");
    form.edit("baseprice")->setText("2");
    ASSERT_TRUE(form.save());
    // The saved taxrecno must be the ZS record, whether the code came from the lookup or was typed
    // with a trailing blank.
    EXPECT_EQ(scalar("select taxrecno from stokdat where code='NUT'").toInt(),
              scalar("select record from taxcode where code='ZS'").toInt());
}

TEST_F(StockForm, AddFromCopiesPricesAndCodesWithQuantityZeroAndABlankCode)
{
    // BOLT is seeded with two prices, a quantity on hand of 40, and tax and supplier record
    // numbers bound by name. The refresh and locate then make it the current row that
    // AddFromStockData copies.
    sql("insert into stokdat (code, name, barcode, baseprice, baseprice2, qtyonhand, taxrecno, supp1recno) values "
        "('BOLT', 'Hex Bolt M8', '123456789012', 2.5, 2.2, 40, :t, :s)",
        {{"t", scalar("select record from taxcode where code='ZS'")}, {"s", scalar("select record from apdata where arpcode='SUP'")}});
    dtaQry3->qryStokdat.refresh();
    ASSERT_TRUE(dtaQry3->qryStokdat.locate("code", "BOLT"));
    TfrmStockdet form(mod::AddFromStockData);
    form.show();
    // Copying blanks the code and barcode. It shows baseprice2 2.2 as 2.20 and turns the tax and
    // supplier record numbers back into their codes.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Stock Data From Code BOLT"));
    EXPECT_EQ(form.edit("code")->text(), QString());
    EXPECT_EQ(form.edit("barcode")->text(), QString());
    EXPECT_EQ(form.edit("baseprice2")->text(), QStringLiteral("2.20"));
    EXPECT_EQ(form.link("Gstcode")->text(), QStringLiteral("ZS"));
    EXPECT_EQ(form.link("Supp1")->text(), QStringLiteral("SUP"));
    // Writes a screenshot of the offscreen form to masters_stock_form.png in the working
    // directory.
    form.grab().save("masters_stock_form.png");
    // The blank code left by the copy must be filled before a save succeeds.
    EXPECT_FALSE(form.save());  // a code is needed
    form.edit("code")->setText("BOLT10");
    ASSERT_TRUE(form.save());
    // In AddFromStockData mode a successful save closes the form.
    EXPECT_FALSE(form.isVisible());
    // The copy takes the price, 2.5, but not the stock level: qtyonhand is 0, not BOLT's 40.
    EXPECT_DOUBLE_EQ(scalar("select qtyonhand from stokdat where code='BOLT10'").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(scalar("select baseprice from stokdat where code='BOLT10'").toDouble(), 2.5);
}

TEST_F(StockForm, ANumberFieldCountsAsChangedOnlyWhenItsAmountChanges)
{
    TfrmStockdet form(mod::AddStockData);
    form.show();
    QLineEdit* price = form.edit("baseprice");
    ASSERT_EQ(price->text(), QStringLiteral("1.00"));
    // The helper selects the whole text and types over it. An empty string becomes a Backspace,
    // which leaves the field empty.
    auto retype = [](QLineEdit* e, const char* text) {
        e->selectAll();
        if (*text) QTest::keyClicks(e, text);
        else QTest::keyClick(e, Qt::Key_Backspace);
    };
    // The cases run in order on one form, so each expectation covers every edit made so far. Only
    // the final 1.5 differs in amount from baseprice's 1.00; the other entries only reformat an
    // amount, as this test expects.
    const struct {
        const char* field;
        const char* typed;
        bool changed;
    } cases[] = {{"baseprice", "1", false}, {"baseprice", "1.000", false}, {"reorder", "0", false},
                 {"msrp", "1.0", false},  {"stdcost", "", false},        {"baseprice", "1.5", true}};
    for (const auto& c : cases) {
        retype(form.edit(c.field), c.typed);
        EXPECT_EQ(form.fieldsChanged(), c.changed) << c.field << " " << c.typed;
    }
    // Each keystroke counts: on the way to "1.5" nothing changed until the 5.
    // Once changed, putting the amount back does not clear the change.
    retype(price, "1.00");
    EXPECT_TRUE(form.fieldsChanged());

    // Another field's change is kept when a number is only reformatted.
    TfrmStockdet other(mod::AddStockData);
    other.show();
    retype(other.edit("name"), "Bolt");
    retype(other.edit("baseprice"), "1");
    EXPECT_TRUE(other.fieldsChanged());
}

TEST_F(StockForm, TheCategoryIsTypedAndLookedUp)
{
    sql("delete from stokcat");
    // Anchors is inserted after Bolts but has the lowest code, so the empty-text case below
    // depends on ordering by code, not by insertion.
    sql("insert into stokcat (code, name) values ('B', 'Bolts'), ('A', 'Anchors'), ('C', 'Cutters')");
    dtaQry3->qryStokcat.refresh();
    TfrmStockdet form(mod::AddStockData);
    form.show();
    ui::LookupCombo* cat = form.cboCategory();
    ASSERT_TRUE(cat->isEditable());
    const QVariant anchors = scalar("select record from stokcat where code='A'");
    const QVariant cutters = scalar("select record from stokcat where code='C'");
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"cutters", "Cutters"},   // a name in the list, in any case
                 {"Spanners", "Cutters"},  // not in the list: not taken
                 {"", "Anchors"}};         // empty: the first category by code
    // checkField accepts every case by correcting the text instead of failing. Unknown text falls
    // back to the previous pick (Cutters), and empty text picks the first category by code.
    for (const auto& c : cases) {
        cat->setEditText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(form.checkField(cat)) << c.typed;
        EXPECT_EQ(cat->currentText(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // After the empty case the combo's key is the Anchors record.
    EXPECT_EQ(cat->keyValue().toInt(), anchors.toInt());
    cat->setEditText("Cutters");
    form.edit("code")->setText("SNIP");
    form.edit("name")->setText("Snips");
    ASSERT_TRUE(form.save());
    // The category typed as text is saved as the stokcat record number in catrecno.
    EXPECT_EQ(scalar("select catrecno from stokdat where code='SNIP'").toInt(), cutters.toInt());
}

TEST_F(StockForm, PricesShowSeparatorsKeepTheirDecimalsAndTheFullNameSaysHowToLeave)
{
    // The price 1234.5678 has more decimals than the field shows, which tests that passing through
    // the field does not round the stored amount.
    sql("insert into stokdat (code, name, baseprice, baseprice1) values ('PUMP', 'Pump', 1234.5678, 2)");
    dtaQry3->qryStokdat.refresh();
    ASSERT_TRUE(dtaQry3->qryStokdat.locate("code", "PUMP"));
    TfrmStockdet form(mod::ChangeStockData);
    form.show();
    form.activateWindow();
    // The window has to be active before the focus changes below take effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kNoLimit));
    QLineEdit* price = form.edit("baseprice");
    // Without focus the price shows a thousands separator and two decimals. With focus it drops
    // the separator, and leaving the field restores it.
    EXPECT_EQ(price->text(), QStringLiteral("1,234.57"));
    price->setFocus();
    EXPECT_EQ(price->text(), QStringLiteral("1234.57"));
    form.edit("baseprice1")->setFocus();
    EXPECT_EQ(price->text(), QStringLiteral("1,234.57"));
    // Entering and leaving the price field only reformats it, so nothing counts as changed.
    EXPECT_FALSE(form.fieldsChanged());
    // Passing through leaves the stored amount whole.
    form.edit("name")->setText("Water pump");
    ASSERT_TRUE(form.save());
    // Only the name changed, so the save keeps the full 1234.5678 rather than the 1234.57 shown.
    EXPECT_DOUBLE_EQ(scalar("select baseprice from stokdat where code='PUMP'").toDouble(), 1234.5678);

    TfrmStockdet adding(mod::AddStockData);
    adding.show();
    adding.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&adding, testsupport::kNoLimit));
    EXPECT_FALSE(adding.lblTabToExit()->isVisible());
    // Ticking the full-description box moves focus to the memo and shows the Tab To Exit hint.
    adding.chkFulldesc()->click();
    EXPECT_TRUE(adding.memFulldesc()->hasFocus());
    EXPECT_TRUE(adding.lblTabToExit()->isVisible());
    EXPECT_EQ(adding.lblTabToExit()->text(), QStringLiteral("(Tab To Exit)"));
    adding.memFulldesc()->clear();
    adding.edit("name")->setText("");
    // Leaving the memo empty, with the name also empty, hides the hint, unticks the box and fills
    // the memo with Some Name.
    adding.edit("barcode")->setFocus();  // left empty: takes the name, or "Some Name"
    EXPECT_FALSE(adding.lblTabToExit()->isVisible());
    EXPECT_FALSE(adding.chkFulldesc()->isChecked());
    EXPECT_EQ(adding.memFulldesc()->toPlainText(), QStringLiteral("Some Name"));
    // Entering the purchases GL code clears its mark.
    adding.link("Purcode")->setText("NOPE");
    // NOPE fails the GL check and marks the field. Focusing the field again removes that mark.
    EXPECT_FALSE(adding.checkField(adding.link("Purcode")));
    adding.link("Purcode")->setFocus();
    EXPECT_FALSE(adding.isMarked(adding.link("Purcode")));
}

}  // namespace
