/*
 * Drives the asset transaction browser window over journals from a March–April 2024 depreciation
 * run on the fixture's two assets. A test sets the type and asset code, calls the exit handler
 * itself, extracts into the grid, then presses Change or Delete. A window hook stands in for the
 * journal window that Change opens, and the prompter collects messages and gives answers. The
 * second test adds a year closing and checks that the window and the delete routine both refuse.
 */
#include "assets/assettransactions.h"
#include "assets/depreciation.h"
#include "assets/forms/frmasstranb.h"
#include "core/dtaqry3.h"
#include "platform/ui/registry.h"
#include "tests/assets/assetfixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

class AsstranbForm : public AssetFixture {
protected:
    void SetUp() override
    {
        AssetFixture::SetUp();
        sql("update mnpsmain set modules='_2004305_2004310_2004315_2004320_'");
        asset("A1", QDate(2024, 3, 15), 12000, 0, category, true);
        asset("A2", QDate(2022, 1, 1), 6000, 0, category);
        DepreciationRun run;
        run.startDate = QDate(2024, 3, 1);
        run.endDate = QDate(2024, 4, 30);
        run.batchId = "DEP";
        ASSERT_TRUE(RunDepreciation(run).ok);
    }
};

TEST_F(AsstranbForm, ExtractChangeDeleteAndTheModeWordPutBack)
{
    // The window sets the mode word to ASSTRAN while open and restores the earlier value when
    // destroyed; the inner block and the check after it prove both.
    Settings[slot::ModeWord] = "BEFORE";
    {
        TfrmAsstranb f;
        EXPECT_EQ(Settings[slot::ModeWord].toString(), "ASSTRAN");
        EXPECT_FALSE(f.cmdChange()->isEnabled());
        f.cboType()->setCurrentText("DEPN");
        f.edtAsset()->setText("A1");
        // setText does not run the exit handling, so the test calls it to validate the code before
        // extracting.
        f.edtAssetExit();
        f.cmdExtractClick();
        ASSERT_EQ(f.grid()->rowCount(), 2);
        EXPECT_EQ(f.grid()->item(0, 2)->text(), "JV00001");

        QStringList opened;
        int positioned = 0;
        // The hook records the form class and tag asked for, and reads which gltran record the
        // shared query is on at that moment, which proves Change positions it on the selected
        // journal before opening; ModalCancel returns without changes.
        ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
            opened << r.formClass + ":" + QString::number(r.tag.value_or(0));
            positioned = dtaQry3->qryGltran.fieldByName("record").asInteger();
            return ui::ModalCancel;
        });
        f.grid()->selectRow(1);
        f.cmdChangeClick();
        ui::setWindowHook(nullptr);
        EXPECT_EQ(opened, QStringList({"TfrmGltrand:2008015"}));
        EXPECT_EQ(positioned, scalar("select record from gltran where tranno='JV00002'").toInt());
        EXPECT_EQ(Settings[slot::BatchId].toString(), "DEP");

        // A locked journal is refused Change with a message; extracting again lets the grid see
        // the lock.
        sql("update gltran set locked=True where tranno='JV00001'");
        f.cmdExtractClick();
        f.grid()->selectRow(0);
        f.cmdChangeClick();
        EXPECT_EQ(prompter_.messages(), QStringList({"Changes not allowed for LOCKED transactions"}));

        prompter_.clear();
        prompter_.answer(ui::Button::Yes);
        f.grid()->selectRow(1);
        f.cmdDeleteClick();
        EXPECT_EQ(prompter_.messages(), QStringList({"Are you sure you want to DELETE this transaction?"}));
        // Row 1 is JV00002, A1's second month; after the delete one row is left and A1's
        // depreciation falls from 400 to 200.
        EXPECT_EQ(f.grid()->rowCount(), 1);
        EXPECT_DOUBLE_EQ(scalar("select dpncurr from asset where code='A1'").toDouble(), 200.0);
        EXPECT_EQ(scalar("select remarks from userlog where action='DELEASSTRAN'").toString(), "DEPN, A1");

        f.edtAsset()->setText("NONE");
        f.edtAssetExit();
        EXPECT_EQ(f.edtAsset()->toolTip(), "Code is not valid");
        EXPECT_FALSE(f.cmdChange()->isEnabled());
        f.reject();
    }
    EXPECT_EQ(Settings[slot::ModeWord].toString(), "BEFORE");
}

// A closing kept on 30/04/2024 with changes to earlier years off: the
// depreciation journals of March and April are refused Change and Delete,
// by the window and by the delete routine behind it, though the entry dates
// take them.
TEST_F(AsstranbForm, TransactionsOfAClosedPeriodAreRefusedChangeAndDelete)
{
    // A closing on 30/04/2024 with changes to earlier years off makes 01/05/2024 the first open
    // date, as the messages below say.
    sql("insert into glclose (closedate, keepdata) values ('2024-04-30', True)");
    Settings[slot::AllowPrevYearUpdate] = false;
    const auto ledger = [&] {
        QStringList out;
        for (const db::Row& r : sql("select tranrecno, debit, credit from gledger order by record").rows)
            out << r.value(0).toString() + "|" + r.value(1).toString() + "|" + r.value(2).toString();
        return out;
    };
    const QStringList rows = ledger();
    const int journals = count("gltran");
    TfrmAsstranb f;
    f.cboType()->setCurrentText("DEPN");
    f.edtAsset()->setText("A1");
    f.edtAssetExit();
    f.cmdExtractClick();
    ASSERT_EQ(f.grid()->rowCount(), 2);
    bool opened = false;
    ui::setWindowHook([&](const ui::WindowRequest&) -> std::optional<int> {
        opened = true;
        return ui::ModalCancel;
    });
    f.grid()->selectRow(1);
    f.cmdChangeClick();
    // Delete is refused before any confirmation, so only the two refusals reach the prompter.
    f.cmdDeleteClick();
    ui::setWindowHook(nullptr);
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompter_.messages(),
              QStringList({"Changes not allowed for transactions with dates earlier than 01/05/2024",
                           "Deletions not allowed for transactions with dates earlier than 01/05/2024"}));
    SaveResult outcome;
    // The routine refuses on its own, reporting Refused with the same message the window shows.
    EXPECT_FALSE(DeleteAssetTransaction(scalar("select max(record) from gltran").toInt(), "DEPN, A1", &outcome));
    EXPECT_EQ(outcome.outcome, SaveOutcome::Refused);
    EXPECT_EQ(outcome.message, "Deletions not allowed for transactions with dates earlier than 01/05/2024");
    EXPECT_EQ(count("gltran"), journals);
    EXPECT_EQ(ledger(), rows);
    f.reject();
}

}  // namespace
