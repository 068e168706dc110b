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
    Settings[slot::ModeWord] = "BEFORE";
    {
        TfrmAsstranb f;
        EXPECT_EQ(Settings[slot::ModeWord].toString(), "ASSTRAN");
        EXPECT_FALSE(f.cmdChange()->isEnabled());
        f.cboType()->setCurrentText("DEPN");
        f.edtAsset()->setText("A1");
        f.edtAssetExit();
        f.cmdExtractClick();
        ASSERT_EQ(f.grid()->rowCount(), 2);
        EXPECT_EQ(f.grid()->item(0, 2)->text(), "JV00001");

        QStringList opened;
        int positioned = 0;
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

}  // namespace
