// The stock code search window, offscreen.

#include "masters/forms/frmsrchbcode.h"
#include "platform/db/query.h"
#include "tests/masters/formsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// SetUp clears the remembered search kind so each test starts with no choice made. It seeds the
// hidden B2 and the names 50% off, a_b and axb for the wildcard checks.
class StockSearch : public MasterFormFixture {
protected:
    void SetUp() override
    {
        MasterFormFixture::SetUp();
        TfrmSrchbcode::forgetSearchKind();
        sql("insert into stokdat (code, name, hide) values ('B1', 'Hex Bolt M8', 0), ('B2', 'bolt cutter', 1), "
            "('N1', 'Nut', 0), ('P1', '50% off', 0), ('U1', 'a_b', 0), ('U2', 'axb', 0)");
    }
};

// Option 3 (name) is the default. bolt matches Hex Bolt and the hidden bolt cutter in either case,
// and choosing the first row stores B1 in BarcodeStockCode and accepts the dialog.
TEST_F(StockSearch, ByNameFindsBothCasesAndHiddenItems)
{
    TfrmSrchbcode form;
    form.show();
    EXPECT_TRUE(form.option(3)->isChecked());
    form.edtSearch()->setText("bolt");
    form.cmdSearchClick();
    EXPECT_EQ(form.lblCount()->text(), QStringLiteral("2 records found"));
    EXPECT_TRUE(form.cmdSelect()->isEnabled());
    form.query()->first();
    form.cmdSelectClick();
    EXPECT_EQ(Settings[slot::BarcodeStockCode].toString(), QStringLiteral("B1"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(StockSearch, WildcardsMatchLiterallyAndNoResultLeavesSelectInert)
{
    TfrmSrchbcode form;
    form.show();
    form.option(3)->click();
    // _ finds only a_b and not axb, and % finds only P1, so both are matched as plain characters.
    form.edtSearch()->setText("_");
    form.cmdSearchClick();
    EXPECT_EQ(form.lblCount()->text(), QStringLiteral("1 record found"));
    form.edtSearch()->setText("%");
    form.cmdSearchClick();
    EXPECT_EQ(form.query()->fieldByName("code").asString(), QStringLiteral("P1"));
    // Text with a quote and SQL finds nothing and removes no rows.
    form.edtSearch()->setText("'; delete from stokdat; --");
    form.cmdSearchClick();
    EXPECT_EQ(form.lblCount()->text(), QStringLiteral("0 records found"));
    // A count of zero is shown in red and Select is disabled. Calling cmdSelectClick anyway stores
    // nothing and leaves the form open.
    EXPECT_EQ(form.lblCount()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(form.cmdSelect()->isEnabled());
    form.cmdSelectClick();
    EXPECT_TRUE(Settings[slot::BarcodeStockCode].toString().isEmpty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_GE(count("stokdat"), 6);
}

TEST_F(StockSearch, TheKindOfSearchIsRememberedAndTheQueryGetsItsTextBack)
{
    // The search query's SQL text is saved first so the test can check that the form restores it
    // once destroyed.
    const QString before = dtaQry->qrySrchbcode.sqlText();
    {
        TfrmSrchbcode form;
        form.show();
        form.option(2)->click();
        // Clicking option 2 writes 2 to the BarcodeSearchBy slot, and a new form opens with that
        // option ticked.
        EXPECT_EQ(Settings[slot::BarcodeSearchBy].toInt(), 2);
        form.edtSearch()->setText("");
        form.cmdSearchClick();  // an empty text lists every item
        EXPECT_EQ(form.query()->recordCount(), count("stokdat"));
    }
    EXPECT_EQ(dtaQry->qrySrchbcode.sqlText(), before);
    TfrmSrchbcode again;
    EXPECT_TRUE(again.option(2)->isChecked());
}

TEST_F(StockSearch, TheFirstSearchOfARunIsByName)
{
    // The slot starts at 1, yet name (option 3) is ticked: until a kind is chosen the form ignores
    // the slot. After option 1 is clicked, searchKindChosen is true and the slot decides.
    ASSERT_EQ(Settings[slot::BarcodeSearchBy].toInt(), 1);  // the program's starting value
    {
        TfrmSrchbcode form;
        EXPECT_TRUE(form.option(3)->isChecked());
        EXPECT_EQ(form.option(3)->text(), QStringLiteral("&Name"));
    }
    {
        TfrmSrchbcode form;
        form.show();
        form.option(1)->click();  // chosen: from now on the slot decides
    }
    EXPECT_TRUE(TfrmSrchbcode::searchKindChosen());
    TfrmSrchbcode again;
    EXPECT_TRUE(again.option(1)->isChecked());
}

}  // namespace
