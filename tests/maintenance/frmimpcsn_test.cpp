/*
 * Checks the consignment import window against two sales rows inserted out of date order and one
 * existing consign row. The grid lists the sales by date, its mark column clears "x" and
 * upper-cases "s", and marks and the next number are kept for the next window even when the import
 * is refused for want of a consignment batch. Once a DN batch exists, the confirmed import runs as
 * a job, replaces the consign rows with the marked sale, stores the number and closes the window.
 */
#include "maintenance/forms/frmimpcsn.h"
#include "platform/ui/prompter.h"
#include "tests/support/companyfixture.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

class FrmImpcsnTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("insert into prefer (coname, nextcsnsaleno) values ('Test Co', 0)");
        sql("insert into sales (date, invno, netamt) values ('2024-01-02', 'I2', 20)");
        sql("insert into sales (date, invno, netamt) values ('2024-01-01', 'I1', 1234.5)");
        sql("insert into consign (invno) values ('OLD')");
    }
};

TEST_F(FrmImpcsnTest, MarksAreCheckedAndKeptAndTheBatchIsRequired)
{
    {
        TfrmImpcsn f;
        // A stored next number of 0 shows as 1.
        EXPECT_EQ(f.spnNextcsnsno->value(), 1);
        ASSERT_EQ(f.grdGrid->rowCount(), 2);
        EXPECT_EQ(f.grdGrid->item(0, 1)->text(), "I1");
        EXPECT_EQ(f.grdGrid->item(0, 3)->text(), "1,234.50");
        f.grdGrid->item(0, 4)->setText("x");
        EXPECT_EQ(f.grdGrid->item(0, 4)->text(), "");
        f.grdGrid->item(1, 4)->setText("s");
        EXPECT_EQ(f.grdGrid->item(1, 4)->text(), "S");
        f.spnNextcsnsno->setValue(12);
        f.cmdImportClick();
        // The refusal still saves the spin box value to prefer while leaving consign untouched.
        EXPECT_EQ(prompter_.messages(), QStringList({"You must create a batch number for consignments first"}));
        EXPECT_EQ(scalar("select nextcsnsaleno from prefer").toInt(), 12);
        EXPECT_EQ(count("consign"), 1);
        f.reject();
    }
    TfrmImpcsn g;
    EXPECT_EQ(g.spnNextcsnsno->value(), 12);
    EXPECT_EQ(g.grdGrid->item(0, 4)->text(), "");
    EXPECT_EQ(g.grdGrid->item(1, 4)->text(), "S");
}

TEST_F(FrmImpcsnTest, TheImportRunsOnItsWorkerAndTheWindowWaitsForIt)
{
    sql("insert into batch (batchid, module) values ('DN1', 'DN')");
    TfrmImpcsn f;
    f.show();
    f.grdGrid->item(0, 4)->setText("C");
    f.spnNextcsnsno->setValue(5);
    // The queued Yes answers the confirmation asked before the import, which is why two messages
    // appear.
    prompter_.answer(ui::Button::Yes);
    f.cmdImportClick();
    EXPECT_TRUE(f.jobRunning());
    f.reject();
    EXPECT_TRUE(f.isVisible()) << "closed while its import ran";
    f.waitForJob();
    EXPECT_FALSE(f.jobRunning());
    ASSERT_EQ(prompter_.messages().size(), 2);
    EXPECT_EQ(prompter_.messages().last(), "1 record added");
    EXPECT_EQ(scalar("select count(*) from consign where invno='I1'").toInt(), 1);
    // The existing row is gone, so the import replaces the table's contents rather than appending
    // to them.
    EXPECT_EQ(scalar("select count(*) from consign where invno='OLD'").toInt(), 0);
    EXPECT_EQ(scalar("select nextcsnsaleno from prefer").toInt(), 5);
    EXPECT_FALSE(f.isVisible()) << "the window closes after its import";
}
