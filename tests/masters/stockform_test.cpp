// The stock item form, offscreen.

#include "masters/forms/frmstockdet.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/edits.h"
#include "services/opentables.h"
#include "tests/masters/formsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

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

TEST_F(StockForm, ANonStockItemAtPriceZeroIsSavedAndTheNextKeepsTheTypedCodes)
{
    TfrmStockdet form(1000705);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Stock Data (Count: 1)"));
    EXPECT_EQ(form.edit("code")->text(), QStringLiteral("NEW CODE"));
    EXPECT_EQ(form.edit("ums")->text(), QStringLiteral("EA"));
    form.edit("code")->setText("!DELIVERY");
    form.edit("name")->setText("Delivery charge");
    form.edit("baseprice")->setText("0");
    form.link("Supp1")->setText("SUP");
    form.link("Salecode")->setText("500-000");
    ASSERT_TRUE(form.save());
    EXPECT_DOUBLE_EQ(scalar("select baseprice from stokdat where code='!DELIVERY'").toDouble(), 0.0);
    EXPECT_TRUE(scalar("select nonstock from stokdat where code='!DELIVERY'").toBool());
    EXPECT_EQ(scalar("select supp1recno from stokdat where code='!DELIVERY'").toInt(),
              scalar("select record from apdata where arpcode='SUP'").toInt());
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), scalar("select record from stokdat where code='!DELIVERY'").toInt());

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Stock Data (Count: 2)"));
    EXPECT_EQ(form.edit("code")->text(), QStringLiteral("NEW CODE"));
    EXPECT_EQ(form.link("Supp1")->text(), QStringLiteral("SUP"));
    EXPECT_EQ(form.link("Salecode")->text(), QStringLiteral("500-000"));
    // A stock item may not be priced at 0.
    form.edit("code")->setText("BOLT");
    form.edit("baseprice")->setText("0");
    EXPECT_FALSE(form.checkField(form.edit("baseprice")));
    EXPECT_EQ(form.edit("baseprice")->toolTip(), QStringLiteral("Value must be more than 0.00"));
}

TEST_F(StockForm, BarCodeAndTaxCodeChecks)
{
    TfrmStockdet form(1000705);
    form.show();
    EXPECT_EQ(form.edit("barcode")->maxLength(), 13);
    const QString ean = QStringLiteral("Field can only contain 12 digits (or 13, if a check digit is included)");
    for (const char* bad : {"12345678901", "12345678901A"}) {
        form.edit("barcode")->setText(bad);
        EXPECT_FALSE(form.checkField(form.edit("barcode")));
        EXPECT_EQ(form.edit("barcode")->toolTip(), ean);
    }
    form.edit("barcode")->setText("1234567890128");
    EXPECT_TRUE(form.checkField(form.edit("barcode")));
    form.link("Gstcode")->setText("ZP");
    EXPECT_FALSE(form.checkField(form.link("Gstcode")));
    EXPECT_EQ(form.link("Gstcode")->toolTip(), QStringLiteral("Tax code is not a supply type"));
    form.link("Gstcode")->setText("ZS");
    EXPECT_TRUE(form.checkField(form.link("Gstcode")));
    EXPECT_EQ(form.linkName("Gstcode")->text(), QStringLiteral("Test supply"));
}

TEST_F(StockForm, AddFromCopiesPricesAndCodesWithQuantityZeroAndABlankCode)
{
    sql("insert into stokdat (code, name, barcode, baseprice, baseprice2, qtyonhand, taxrecno, supp1recno) values "
        "('BOLT', 'Hex Bolt M8', '123456789012', 2.5, 2.2, 40, :t, :s)",
        {{"t", scalar("select record from taxcode where code='ZS'")}, {"s", scalar("select record from apdata where arpcode='SUP'")}});
    dtaQry3->qryStokdat.refresh();
    ASSERT_TRUE(dtaQry3->qryStokdat.locate("code", "BOLT"));
    TfrmStockdet form(1000707);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Stock Data From Code BOLT"));
    EXPECT_EQ(form.edit("code")->text(), QString());
    EXPECT_EQ(form.edit("barcode")->text(), QString());
    EXPECT_EQ(form.edit("baseprice2")->text(), QStringLiteral("2.20"));
    EXPECT_EQ(form.link("Gstcode")->text(), QStringLiteral("ZS"));
    EXPECT_EQ(form.link("Supp1")->text(), QStringLiteral("SUP"));
    form.grab().save("masters_stock_form.png");
    EXPECT_FALSE(form.save());  // a code is needed
    form.edit("code")->setText("BOLT10");
    ASSERT_TRUE(form.save());
    EXPECT_FALSE(form.isVisible());
    EXPECT_DOUBLE_EQ(scalar("select qtyonhand from stokdat where code='BOLT10'").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(scalar("select baseprice from stokdat where code='BOLT10'").toDouble(), 2.5);
}

}  // namespace
