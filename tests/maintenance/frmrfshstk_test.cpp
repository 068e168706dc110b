// The "Refresh Stock Costs" window, offscreen: the confirmation, the run on
// the worker, the auto-start Tag, and the end of a failed run.

#include "maintenance/forms/frmrfshstk.h"
#include "tests/maintenance/maintfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Before each test: user logging on, the StockCostsRefreshed slot off, and item A100 with 55 on
// hand. Two moves follow, 10 in on 2024-03-01 and 4 out the next day. A refresh brings qtyonhand
// to 10 minus 4, so 6, while an unchanged 55 shows it did not run.
class RfshstkWindowTest : public MaintFixture {
protected:
    void SetUp() override
    {
        MaintFixture::SetUp();
        Settings[slot::LogUser] = true;
        Settings[slot::StockCostsRefreshed] = false;
        item = addItem("A100", false, true, 55);
        receipt = addMove(item, QDate(2024, 3, 1), "APINV", 10, 5.00, true, true);
        addMove(item, QDate(2024, 3, 2), "INV", 4, 0, false, false);
    }
    double qtyonhand() { return scalar("select qtyonhand from stokdat where record=:n", {{"n", item}}).toDouble(); }
    int logRows() { return scalar("select count(*) from userlog where action='RFSHSTOCK'").toInt(); }
    // Record numbers of the item and of its receipt move; the failure test aims its trigger at the
    // receipt.
    int item = 0, receipt = 0;
};

TEST_F(RfshstkWindowTest, RunsAfterYesAndClosesItself)
{
    TfrmRfshstk f;
    f.show();
    testsupport::saveShot(&f, "frmrfshstk.png");
    EXPECT_EQ(f.windowTitle(), "Refresh Stock Costs");
    EXPECT_TRUE(f.rdbChanged->isChecked());
    EXPECT_EQ(f.statusText(), "Ready");
    EXPECT_FALSE(f.cmdOK->isEnabled());
    // Keys arrive one by one: after ye, cmdOK is still disabled, and the last s enables it. The
    // lower-case keys come out as YES.
    f.edtYes->setFocus();
    QTest::keyClicks(f.edtYes, "ye");
    EXPECT_FALSE(f.cmdOK->isEnabled());
    QTest::keyClicks(f.edtYes, "s");
    EXPECT_EQ(f.edtYes->text(), "YES");
    ASSERT_TRUE(f.cmdOK->isEnabled());

    // The click disables the window and shows Preparing... until the worker ends. On success the
    // slot is set, one RFSHSTOCK row is logged, YES is cleared and the dialog closes as accepted.
    QTest::mouseClick(f.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(f.isEnabled());
    EXPECT_EQ(f.statusText(), "Preparing...");
    f.waitForJob();
    EXPECT_EQ(prompter_.messages(), QStringList{"Stock Costs Refreshed Successfully"});
    EXPECT_DOUBLE_EQ(qtyonhand(), 6.0);
    EXPECT_TRUE(Settings[slot::StockCostsRefreshed].toBool());
    EXPECT_EQ(logRows(), 1);
    EXPECT_EQ(f.statusText(), "Ready");
    EXPECT_TRUE(f.edtYes->text().isEmpty());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(RfshstkWindowTest, AutoStartTagRefreshesAllStocksWithoutLogOrSlot)
{
    // With every rfshcost flag off, a qtyonhand of 6 afterwards can only come from the all-stocks
    // choice.
    sql("update stokdat set rfshcost=False");
    // The tag skips the confirmation: edtYes is hidden and the job starts by itself after show().
    TfrmRfshstk f(9999999);
    f.show();
    EXPECT_EQ(f.statusText(), "Please Wait...");
    EXPECT_FALSE(f.edtYes->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.jobRunning() || !f.isVisible(); }, testsupport::kHangLimit));
    f.waitForJob();
    EXPECT_TRUE(f.rdbAll->isChecked());
    EXPECT_EQ(prompter_.messages(), QStringList{"Stock Costs Refreshed Successfully"});
    // All stocks: the unflagged item is refreshed too.
    EXPECT_DOUBLE_EQ(qtyonhand(), 6.0);
    // The tagged run leaves the StockCostsRefreshed slot and userlog untouched.
    EXPECT_FALSE(Settings[slot::StockCostsRefreshed].toBool());
    EXPECT_EQ(logRows(), 0);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(RfshstkWindowTest, FailedRunLeavesTheFlagsAndWritesNoLog)
{
    // The trigger aborts any update of the receipt move, so the refresh fails partway. Afterwards
    // qtyonhand is still 55 and the item's rfshcost flag is still set.
    native(QString("create trigger failrefresh before update on stokmove when old.record=%1 "
                   "begin select raise(abort, 'disk full'); end")
               .arg(receipt));
    TfrmRfshstk f;
    f.show();
    f.edtYes->setText("YES");
    f.cmdOKClick();
    f.waitForJob();
    native("drop trigger failrefresh");
    ASSERT_EQ(prompter_.records().size(), 1);
    EXPECT_EQ(prompter_.records()[0].message.kind, ui::MessageKind::Error);
    EXPECT_TRUE(prompter_.records()[0].message.text.contains("disk full"));
    EXPECT_FALSE(Settings[slot::StockCostsRefreshed].toBool());
    EXPECT_EQ(logRows(), 0);
    EXPECT_DOUBLE_EQ(qtyonhand(), 55.0);
    EXPECT_TRUE(scalar("select rfshcost from stokdat where record=:n", {{"n", item}}).toBool());
    EXPECT_EQ(f.statusText(), "Ready");
    EXPECT_TRUE(f.isEnabled());
    // The window stays open and usable after the error, with Cancel enabled.
    EXPECT_TRUE(f.cmdCancel->isEnabled());
}

}  // namespace
