// The warranty window, offscreen: limits edited in the working copy and
// written only at save, the out-of-range limit shown yellow and refused, a
// duplicate item refused with nothing written, and a change that keeps its
// own reference number.

#include "assets/forms/frmwdet.h"
#include "core/dtamod.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/shots.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every access check is granted so that add, change and delete are all offered. The debtor code
// carries a quote and the wildcards _ and %.
class WdetWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        ui::setAccessCheck([](int) { return true; });
        sql("insert into ardata (arpcode, arpname) values ('D''1_%', 'Debtor one')");
        sql("insert into stokdat (code, name, baseprice) values ('W1', 'Pump', 80.00), ('W2', 'Seal', 12.50)");
    }
    void TearDown() override
    {
        ui::setAccessCheck(nullptr);
        ClaimsFixture::TearDown();
    }
    // Fills the warranty header. Its purchase date and end date, 2024-01-01 and 2024-12-31, are
    // the range every limit's end date must fall inside.
    void fillDetails(TfrmWdet& form, const char* wno)
    {
        form.edtWno->setText(QString::fromUtf8(wno));
        form.edtArpcode->setText("D'1_%");
        form.edtStkcode->setText("W1");
        form.datPdate->setDate(QDate(2024, 1, 1));
        form.datEnddate->setDate(QDate(2024, 12, 31));
        form.edtInvoice->setText("INV1");
    }
    // Opens a new limit, fills it, and ends the edit so the limit lands in the window's working
    // copy.
    void limit(TfrmWdet& form, const char* code, const QDate& end)
    {
        form.addLimit();
        form.edtStkcode2->setText(QString::fromUtf8(code));
        form.edtUnitcost->setValue(50.00);
        form.datEnddate2->setDate(end);
        form.endLimitEdit();
    }
};

TEST_F(WdetWindowTest, LimitsAreCheckedAtSaveAndWrittenWithTheWarranty)
{
    TfrmWdet form(2010005);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Warranty Data (Count: 1)"));
    fillDetails(form, "WN'1");
    testsupport::saveShot(&form, "frmwdet-details.png");
    form.addLimit();
    // While a limit is being edited, the data group's title says so; it switches back once editing
    // ends.
    EXPECT_EQ(form.grpData->title(), QStringLiteral("Adding Data"));
    form.edtStkcode2->setText("W2");
    emit form.edtStkcode2->textEdited("W2");
    EXPECT_EQ(form.edtUnitcost->value(), 12.50);  // the item's base price
    form.datEnddate2->setDate(QDate(2025, 1, 1));
    // 2025-01-01 is one day past the warranty's end date, so the field check refuses it.
    EXPECT_FALSE(form.checkField(form.datEnddate2));
    EXPECT_EQ(form.datEnddate2->toolTip(), QStringLiteral("Ending warranty limit date must be between the purchase date "
                                                          "and ending warranty date, both inclusive"));
    form.datEnddate2->setDate(QDate(2024, 12, 31));
    form.reject();  // Esc ends the limit's editing, the window stays
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.grpData->title(), QStringLiteral("Data (Click Add Or Change To Access)"));
    // The limit entered before Esc stays in the working copy.
    ASSERT_EQ(form.limits().size(), 1);

    // A limit a day past the end, as stored by an earlier end date: refused and yellow.
    form.limits().append(form.limits()[0]);
    // The second limit is written straight into the working copy, skipping the field checks, so
    // only the save-time check can catch it.
    form.limits()[1].stkcode = QStringLiteral("W1");
    form.limits()[1].enddate = QDate(2025, 1, 1);
    EXPECT_FALSE(form.save());
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("One or more out-of-range date errors encountered in warranty limits"));
    // A refused save switches to the limits page (index 1) and flags only the offending row. No
    // warranty row is written.
    EXPECT_EQ(form.pages->currentIndex(), 1);
    EXPECT_FALSE(form.limits()[0].error);
    EXPECT_TRUE(form.limits()[1].error);  // drawn yellow
    EXPECT_EQ(count("warranty"), 0);

    // Two limits of one item: the duplicate message, nothing written.
    prompter_.clear();
    // The date is now valid and both limits name W2, so only the duplicate check fails.
    form.limits()[1].stkcode = QStringLiteral("W2");
    form.limits()[1].enddate = QDate(2024, 12, 31);
    EXPECT_FALSE(form.save());
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("One or more duplicate stock code errors encountered in warranty limits"));
    // Neither the header nor the limit rows are written, so the duplicate check runs before
    // anything reaches the database.
    EXPECT_EQ(count("warranty") + count("wperiod"), 0);

    form.limits()[1].stkcode = QStringLiteral("W1");
    // The working copy was changed directly, so the grid is redrawn from it before the screenshot.
    form.refreshLimits();
    testsupport::saveShot(&form, "frmwdet.png");
    // A successful save writes the header and both limit rows, then resets the window for the next
    // add: the count goes up, the limits are emptied and the first page is shown.
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select wno from warranty").toString(), QStringLiteral("WN'1"));
    EXPECT_EQ(count("wperiod"), 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Warranty Data (Count: 2)"));
    EXPECT_TRUE(form.limits().isEmpty());
    EXPECT_EQ(form.pages->currentIndex(), 0);
}

TEST_F(WdetWindowTest, ChangeKeepsItsNumberAndDeletesALimit)
{
    {
        TfrmWdet add(2010005);
        add.show();
        fillDetails(add, "WN1");
        limit(add, "W1", QDate(2024, 6, 30));
        ASSERT_TRUE(add.save());
        // In add mode a reference that is already stored is refused.
        fillDetails(add, "WN1");
        EXPECT_FALSE(add.checkField(add.edtWno));
        EXPECT_EQ(add.edtWno->toolTip(), QStringLiteral("Duplicate warranty reference found"));
    }
    dtaMod->tblWarranty.open();
    dtaMod->tblWarranty.first();
    TfrmWdet form(2010010);
    form.show();
    EXPECT_EQ(form.edtWno->text(), QStringLiteral("WN1"));
    // In change mode the warranty's own reference is not a duplicate. WN2 is accepted as well,
    // since no other warranty uses it.
    EXPECT_TRUE(form.checkField(form.edtWno));
    form.edtWno->setText("WN2");
    EXPECT_TRUE(form.checkField(form.edtWno));
    ASSERT_EQ(form.limits().size(), 1);
    // The Delete key in the list asks the same question; No keeps the limit.
    prompter_.answer(ui::Button::No);
    // The key press goes to the grid's view, where the delete question is raised; answering No
    // leaves the working copy unchanged.
    QTest::keyClick(form.grdLimits->view(), Qt::Key_Delete);
    EXPECT_EQ(prompter_.messages(),
              QStringList{QStringLiteral("Are you sure you want to delete this warranty limit?")});
    EXPECT_EQ(form.limits().size(), 1);
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    form.deleteLimit();
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Are you sure you want to delete this warranty limit?"));
    // After the save the new reference is stored and no limit row is left for the warranty.
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select wno from warranty").toString(), QStringLiteral("WN2"));
    EXPECT_EQ(count("wperiod"), 0);
    dtaMod->tblWarranty.close();
}

}  // namespace
