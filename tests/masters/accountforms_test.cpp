// The windows of the chart, GL codes, tax codes, GST periods and banks,
// offscreen; each is also rendered into a PNG in the build folder.

#include "core/dtaqry3.h"
#include "masters/banks.h"
#include "masters/forms/frmassetdet.h"
#include "masters/forms/frmcwbank.h"
#include "masters/forms/frmglcode.h"
#include "masters/forms/frmgltypedet.h"
#include "masters/forms/frmgstsub.h"
#include "masters/forms/frmmaingl.h"
#include "masters/forms/frmtaxdet.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/moduleaccess.h"
#include "tests/masters/accounts_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

void snapshot(QWidget& w, const char* file)
{
    w.show();
    QApplication::processEvents();
    w.grab().save(QString::fromLatin1(file));
}

}  // namespace

class AccountFormsTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        AccessDialogHook = [this](int code) { accessAsked_ << code; };
    }
    void TearDown() override
    {
        AccessDialogHook = nullptr;
        AccountsFixture::TearDown();
    }
    QList<int> accessAsked_;
};

TEST_F(AccountFormsTest, SampleOfferedOnlyWhileTheLedgerIsEmpty)
{
    {
        TfrmMaingl form(0);
        EXPECT_EQ(form.windowTitle(), "Manage General Ledger Codes");
        EXPECT_FALSE(form.cmdSample()->isHidden());
        CreateSampleChart();
        form.refreshTo(0);
        EXPECT_EQ(form.grid()->rowCount(), 116);
        snapshot(form, "frmmaingl.png");
    }
    sql("insert into gledger (glrecno) values (1)");
    TfrmMaingl form(0);
    EXPECT_TRUE(form.cmdSample()->isHidden());
}

TEST_F(AccountFormsTest, BankInUseRefusedBeforeTheAccessCheck)
{
    account("B1");
    BankData b;
    b.glcode = "B1";
    SaveBank(b, {{"000001", false, 0}});
    TfrmMaingl form(2003000);
    EXPECT_EQ(form.windowTitle(), "Manage Bank Accounts");
    EXPECT_EQ(form.cmdSample(), nullptr);
    ASSERT_EQ(form.grid()->rowCount(), 1);
    form.grid()->setCurrentRow(0);
    EXPECT_FALSE(form.run(ui::BrowseForm::Operation::Delete));
    EXPECT_EQ(prompter_.messages(),
              QStringList{"This bank account cannot be deleted currently because it is being used"});
    EXPECT_TRUE(accessAsked_.isEmpty());
    EXPECT_EQ(count("cwbank"), 1);
}

TEST_F(AccountFormsTest, GlCodeFormAddsAndMarksTheNextCodeAsDuplicate)
{
    account("DL", "DL");
    TfrmGlcode form(2007010);
    snapshot(form, "frmglcode.png");
    EXPECT_EQ(form.windowTitle(), "Adding General Ledger Codes (Count: 1)");
    form.edtGlcode->setText("10000");
    form.edtGlname->setText("Rent");
    form.cboGltype->setCurrentIndex(form.cboGltype->findData("DL"));
    EXPECT_FALSE(form.checkField(form.cboGltype));
    EXPECT_EQ(form.cboGltype->toolTip(), "Duplicate DL type found");
    EXPECT_FALSE(form.cmdOK->isEnabled());
    form.cboGltype->setCurrentIndex(form.cboGltype->findData("PL"));
    EXPECT_TRUE(form.save());
    EXPECT_GT(recordOf("10000"), 0);
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), recordOf("10000"));
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    EXPECT_EQ(form.windowTitle(), "Adding General Ledger Codes (Count: 2)");
    EXPECT_TRUE(form.isMarked(form.edtGlcode));
    EXPECT_FALSE(form.cmdOK->isEnabled());
}

TEST_F(AccountFormsTest, GlCodeFormClearsTheDepreciationLinkOffFixedAssets)
{
    const int ad = account("02000", "BS", "AD");
    GlCodeData fa;
    fa.glcode = "01000";
    fa.fincategory = "FA";
    fa.fadepnrecno = ad;
    Settings[slot::SavedRecNo] = SaveGlCode(fa);
    TfrmGlcode form(2007015);
    EXPECT_EQ(form.cboFadepnrecno->currentData().toInt(), ad);
    EXPECT_TRUE(form.cboFadepnrecno->isEnabled());
    form.cboFincategory->setCurrentIndex(form.cboFincategory->findData("CA"));
    form.checkField(form.cboFincategory);
    EXPECT_FALSE(form.cboFadepnrecno->isEnabled());
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select fadepnrecno from glac where glcode='01000'").toInt(), 0);
}

TEST_F(AccountFormsTest, TaxFormRules)
{
    account("OUTTAX");
    sql("update prefer set flatgstrate=3");
    TfrmTaxdet form(4000505);
    snapshot(form, "frmtaxdet.png");
    EXPECT_EQ(form.windowTitle(), "Adding Tax Codes (Count: 1)");
    form.cboType->setCurrentIndex(form.cboType->findData("SS"));
    EXPECT_FALSE(form.chkClaimable->isChecked());
    EXPECT_FALSE(form.chkClaimable->isEnabled());
    form.edtRate->setText("-0.5");
    EXPECT_FALSE(form.checkField(form.edtRate));
    EXPECT_EQ(form.edtRate->toolTip(), "Rate cannot be negative");
    form.chkIsflatrate->setChecked(true);
    EXPECT_DOUBLE_EQ(form.edtRate->value(), 3.0);
    EXPECT_TRUE(form.edtRate->isReadOnly());
    form.edtCode->setText("SR1");
    form.edtGlcode->setText("NOPE");
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.edtGlcode->toolTip(), "Code is not valid");
    form.edtGlcode->setText("OUTTAX");
    form.edtGst03mapexp->setText("5a");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select rate from taxcode where code='SR1'").toDouble(), 3.0);
}

TEST_F(AccountFormsTest, GstPeriodFormProposesAndRefuses)
{
    ProgramDate = QDate(2015, 5, 15);
    {
        TfrmGstsub manager(0);
        snapshot(manager, "frmgstsub.png");
    }
    TfrmGstsubdet form(4000880);
    snapshot(form, "frmgstsubdet.png");
    EXPECT_EQ(form.datTaxdate1->date(), QDate(2015, 4, 1));
    EXPECT_EQ(form.datTaxdate2->date(), QDate(2015, 6, 30));
    EXPECT_EQ(form.datSubdate->date(), QDate(2015, 7, 15));
    EXPECT_TRUE(form.save());
    EXPECT_EQ(count("gstsub"), 1);
    // The next period proposed is the same one: refused as a duplicate start.
    EXPECT_FALSE(form.checkField(form.datTaxdate1));
    EXPECT_EQ(form.datTaxdate1->toolTip(), "Duplicate date found");
    // Moving the end a month on gives an overlapping period.
    form.datTaxdate2->setDate(QDate(2015, 9, 30));
    EXPECT_TRUE(form.checkField(form.datTaxdate2));
    EXPECT_EQ(form.datTaxdate1->date(), QDate(2015, 7, 1));
    form.datTaxdate1->setDate(QDate(2015, 5, 1));
    form.checkField(form.datTaxdate1);
    form.datSubdate->setDate(QDate(2015, 9, 1));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(count("gstsub"), 1);
}

TEST_F(AccountFormsTest, BankFormWritesChequesOnlyOnSave)
{
    account("B1");
    TfrmCwbank form(2003005);
    EXPECT_EQ(form.windowTitle(), "Adding Bank Accounts For Cheque Writing (Count: 1)");
    form.edtGlcode->setText("B1");
    form.checkField(form.edtGlcode);
    form.edtChqformat->setText("BANK");
    EXPECT_FALSE(form.checkField(form.edtChqformat));
    form.edtChqformat->setText("BANK2");
    EXPECT_TRUE(form.checkField(form.edtChqformat));
    form.edtBankacno->setText("12-3456 789");
    EXPECT_TRUE(form.checkField(form.edtBankacno));
    ui::WindowHookScope hook([&form](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmAllochq") return std::nullopt;
        TfrmAllochq alloc(0, &form);
        alloc.edtStart->setText("000001");
        alloc.edtEnd->setText("000010");
        alloc.cmdAllocateClick();
        return ui::ModalOk;
    });
    Settings[slot::LogUser] = true;
    form.cmdAddClick();  // refused: nobody logged in has the right
    EXPECT_TRUE(form.cheques().isEmpty());
    CurrentUserRecNo = -1;  // the login prompt answers for the right
    AccessDialogHook = [](int) { AccessGranted = true; };
    form.cmdAddClick();
    EXPECT_EQ(form.cheques().size(), 10);
    EXPECT_EQ(count("cwchq"), 0);
    snapshot(form, "frmcwbank.png");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(count("cwchq"), 10);
    EXPECT_EQ(logRows("Add Cheques"), 1);
}

TEST_F(AccountFormsTest, GlTypeFormRefusesDuplicates)
{
    sql("delete from gltype");
    sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('1', 'Petty cash', 'PC', 'PC')");
    TfrmGltypedet form(2007305);
    snapshot(form, "frmgltypedet.png");
    EXPECT_EQ(form.windowTitle(), "Adding GL Transaction Types (Count: 1)");
    EXPECT_EQ(form.spnTypeno->value(), 2);
    form.spnTypeno->setValue(1);
    EXPECT_FALSE(form.checkField(form.spnTypeno));
    EXPECT_EQ(form.spnTypeno->toolTip(), "Duplicate number found");
    form.spnTypeno->setValue(2);
    form.edtDesc->setText("Petty cash");
    EXPECT_FALSE(form.checkField(form.edtDesc));
    EXPECT_EQ(form.edtDesc->toolTip(), "Duplicate description found");
    form.edtDesc->setText("Payments");
    form.edtShortcode->setText("PC");
    EXPECT_FALSE(form.checkField(form.edtShortcode));
    EXPECT_EQ(form.edtShortcode->toolTip(), "Duplicate code found");
    form.edtShortcode->setText("PV");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(count("gltype"), 2);
    EXPECT_EQ(form.spnTypeno->value(), 3);
}

TEST_F(AccountFormsTest, AssetFormAssignsTheCodeAndAddsACategoryNotInTheList)
{
    ProgramDate = QDate::currentDate();
    sql("update prefer set entrydate1=:a, entrydate2=:b", {{"a", QDate(2000, 1, 1)}, {"b", QDate(2099, 12, 31)}});
    ASSERT_TRUE(OpenQueries(QStringLiteral("prefer"), true));
    account("AL1", "AL");
    sql("insert into assetcat (code, name, catprefix, catnextno, catlpad) values ('MV', 'Motor', 'MV', 7, 5)");
    TfrmAssetdet form(2004110);
    snapshot(form, "frmassetdet.png");
    EXPECT_EQ(form.windowTitle(), "Adding Asset Data (Count: 1)");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select code from asset").toString(), "MV00007");
    EXPECT_TRUE(prompter_.messages().contains("Code successfully assigned"));
    EXPECT_EQ(Settings[slot::SavedAssetCode].toString(), "MV00007");

    ui::WindowHookScope hook([](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmAcatdet") return std::nullopt;
        TfrmAcatdet cat(2004010);
        EXPECT_EQ(cat.edtCode->text(), "MOTOR");
        EXPECT_EQ(cat.edtName->text(), "motor");
        cat.edtAssetcode->setText("AL1");
        cat.checkField(cat.edtAssetcode);
        return cat.save() ? ui::ModalOk : ui::ModalCancel;
    });
    prompter_.answer(ui::Button::Yes);
    form.cboCatrecno->setEditText("motor");
    form.checkField(form.cboCatrecno);
    EXPECT_EQ(scalar("select count(*) from assetcat where code='MOTOR'").toInt(), 1);
    EXPECT_EQ(form.cboCatrecno->currentData().toInt(), scalar("select record from assetcat where code='MOTOR'").toInt());
    EXPECT_EQ(logRows("Add FA Category Data"), 1);
}
