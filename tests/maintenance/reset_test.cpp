/*
 * Tests the reset window: starting it requires a six-digit confirmation number, a backup and at
 * least one ticked area. A run empties the ledgers and codes, keeps stock codes with nothing on
 * hand, and puts default rows back while the job runs in the background. A failed run leaves the
 * data as it was. SetUp seeds a user, an account, a ledger row, a closing, stock and an area. It
 * also answers every modal window with ModalOk, and the backup window sets BackupThisRun.
 */
#include "maintenance/forms/confirmedit.h"
#include "maintenance/forms/frmreset.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/postingplan.h"
#include "tests/support/companyfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

class ResetTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        OpenTables("all", true);
        OpenTables("all", false);
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', '_3000005_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        sql("insert into glac (glcode, glname, gltype) values ('9000', 'Mine', 'IN')");
        sql("insert into gledger (glrecno, debit) values (1, 10)");
        sql("insert into glclose (closedate, keepdata) values ('2023-12-31', False)");
        sql("insert into stokdat (code, name, qtyonhand) values ('ITEM', 'Item', 5)");
        sql("insert into stokmove (stkrecno, qty) values (1, 5)");
        sql("insert into area (code, name) values ('ZZ', 'Zone')");
        // The backup window is the only request with a side effect. Setting BackupThisRun is what
        // lets cmdBackupClick count as a backup taken.
        ui::setWindowHook([](const ui::WindowRequest& r) -> std::optional<int> {
            if (r.formClass == "TfrmBackup") Settings[slot::BackupThisRun] = true;
            return ui::ModalOk;
        });
    }
    void TearDown() override
    {
        // Cleared so later tests see no hooked windows.
        ui::setWindowHook(nullptr);
        CompanyFixture::TearDown();
    }
};

TEST_F(ResetTest, StartNeedsOptionBackupAndTheWholeNumber)
{
    TfrmReset f;
    EXPECT_EQ(f.number().size(), 6);
    EXPECT_TRUE(f.lblConfirm->text().contains(f.number()));
    EXPECT_FALSE(Settings[slot::DataChanged].toBool());
    f.edtNumber->setText(f.number());
    EXPECT_FALSE(f.cmdStart->isEnabled()) << "no backup yet";
    f.cmdBackupClick();
    EXPECT_TRUE(f.cmdStart->isEnabled());
    // With all four code areas unticked, chkMisc is unticked and disabled, and Start stays off.
    // Ticking AR enables misc again without ticking it.
    for (QCheckBox* c : {f.chkGlcode, f.chkArcode, f.chkApcode, f.chkStkcode}) c->setChecked(false);
    EXPECT_FALSE(f.chkMisc->isChecked());
    EXPECT_FALSE(f.chkMisc->isEnabled());
    EXPECT_FALSE(f.cmdStart->isEnabled()) << "nothing ticked";
    f.chkArcode->setChecked(true);
    EXPECT_TRUE(f.chkMisc->isEnabled());
    EXPECT_FALSE(f.chkMisc->isChecked());
    EXPECT_TRUE(f.cmdStart->isEnabled());
    // The number without its leading zero, or any other number, does not match.
    QString shorter = QString::number(f.number().toInt());
    if (shorter == f.number()) shorter.chop(1);
    f.edtNumber->setText(shorter);
    EXPECT_FALSE(f.cmdStart->isEnabled());
}

TEST_F(ResetTest, ResetEmptiesTheTablesAndPutsTheDefaultsBack)
{
    // A cursor the main thread holds open on a table whose default rows
    // the reset puts back: open again afterwards.
    dtaMod->tblBatch.open();
    TfrmReset f;
    f.chkStkcode->setChecked(false);
    f.cmdBackupClick();
    f.edtNumber->setText(f.number());
    // The job keeps running after this call returns: reject() records Rejected but does not stop
    // it, and waitForJob() ends with Accepted.
    f.cmdStartClick();
    // The reset runs on: the window refuses to close meanwhile.
    EXPECT_TRUE(f.jobRunning());
    f.reject();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_TRUE(f.jobRunning());
    f.waitForJob();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(prompter_.messages().last(), "The reset process has completed successfully and VELTA Ledgro+ will now close");
    for (QCheckBox* c : {f.chkDoneGl, f.chkDoneAr, f.chkDoneAp, f.chkDoneStock, f.chkDoneMisc}) EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    EXPECT_EQ(count("gledger"), 0);
    // The closings of the books reset go too: no new entry counts as closed.
    const ClosedYear closed = ReadClosedYear();
    EXPECT_FALSE(closed.broughtForwardUpTo.isValid());
    EXPECT_FALSE(closed.keptUpTo.isValid());
    EXPECT_EQ(count("stokmove"), 0);
    EXPECT_EQ(scalar("select count(*) from glac where glcode='9000'").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from area where code='ZZ'").toInt(), 0);
    // Stock codes kept, with nothing on hand.
    EXPECT_EQ(scalar("select qtyonhand from stokdat where code='ITEM'").toDouble(), 0.0);
    // The default rows are back.
    EXPECT_EQ(count("prefer"), 1);
    EXPECT_GT(count("batch"), 0);
    EXPECT_TRUE(dtaMod->tblBatch.active());
    EXPECT_GT(count("mnpsmain"), 0);
    EXPECT_EQ(scalar("select count(*) from mnpsmain where name='ADMIN'").toInt(), 0);
}

TEST_F(ResetTest, AFailureChangesNothing)
{
    // Deleting any stock movement aborts, so the reset fails part-way. The counts taken before are
    // expected unchanged, and the confirmation number is cleared.
    native("CREATE TRIGGER fail_stock BEFORE DELETE ON stokmove BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const int glac = count("glac"), prefer = count("prefer");
    TfrmReset f;
    f.cmdBackupClick();
    f.edtNumber->setText(f.number());
    f.cmdStartClick();
    f.waitForJob();
    EXPECT_EQ(prompter_.messages().last(), "The reset process could not be carried out at this time. Please try again later.");
    EXPECT_FALSE(Settings[slot::DataChanged].toBool());
    EXPECT_EQ(count("glac"), glac);
    EXPECT_EQ(count("gledger"), 1);
    EXPECT_EQ(count("prefer"), prefer);
    EXPECT_EQ(count("stokmove"), 1);
    EXPECT_FALSE(f.chkDoneGl->isChecked());
    EXPECT_TRUE(f.edtNumber->text().isEmpty());
}
