// The windows of the chart, GL codes, tax codes, GST periods and banks,
// offscreen; each is also rendered into a PNG in the build folder.

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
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
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/moduleaccess.h"
#include "tests/masters/accounts_support.h"
#include "tests/support/typing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeView>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Shows the widget, lets pending events lay it out, and saves a grab of it under the given name in
// the working folder.
void snapshot(QWidget& w, const char* file)
{
    w.show();
    QApplication::processEvents();
    w.grab().save(QString::fromLatin1(file));
}

}  // namespace

// Fixture for the account master forms. SetUp replaces AccessDialogHook with one that records each
// module code asked for, so tests can tell whether an access check was reached. TearDown clears it
// before the base fixture ends, so no later call reaches this fixture once it is gone.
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

// The sample button shows while gledger has no rows.
TEST_F(AccountFormsTest, SampleOfferedOnlyWhileTheLedgerIsEmpty)
{
    {
        TfrmMaingl form(0);
        EXPECT_EQ(form.windowTitle(), "Manage General Ledger Codes");
        EXPECT_FALSE(form.cmdSample()->isHidden());
        CreateSampleChart();
        // CreateSampleChart fills glac outside the form; reloading the grid then shows the 116
        // sample codes.
        form.refreshTo(0);
        EXPECT_EQ(form.grid()->rowCount(), 116);
        snapshot(form, "frmmaingl.png");
    }
    // One ledger row is enough for a newly opened form to hide the sample button.
    sql("insert into gledger (glrecno) values (1)");
    TfrmMaingl form(0);
    EXPECT_TRUE(form.cmdSample()->isHidden());
}

TEST_F(AccountFormsTest, BankInUseRefusedBeforeTheAccessCheck)
{
    account("B1");
    BankData b;
    b.glcode = "B1";
    // A bank saved with one allocated cheque number; deleting it is refused as in use.
    SaveBank(b, {{"000001", false, 0}});
    TfrmMaingl form(mod::ManageBanksForChequeWriting);
    EXPECT_EQ(form.windowTitle(), "Manage Bank Accounts");
    // The bank manager has no sample button at all.
    EXPECT_EQ(form.cmdSample(), nullptr);
    ASSERT_EQ(form.grid()->rowCount(), 1);
    form.grid()->setCurrentRow(0);
    EXPECT_FALSE(form.run(ui::BrowseForm::Operation::Delete));
    EXPECT_EQ(prompter_.messages(),
              QStringList{"This bank account cannot be deleted currently because it is being used"});
    // The refusal comes before any access check is asked for, and the cwbank row stays.
    EXPECT_TRUE(accessAsked_.isEmpty());
    EXPECT_EQ(count("cwbank"), 1);
}

TEST_F(AccountFormsTest, GlCodeFormAddsAndMarksTheNextCodeAsDuplicate)
{
    // An account already of type DL, so choosing DL again is a duplicate.
    account("DL", "DL");
    TfrmGlcode form(mod::AddGLCodes);
    snapshot(form, "frmglcode.png");
    EXPECT_EQ(form.windowTitle(), "Adding General Ledger Codes (Count: 1)");
    form.edtGlcode->setText("10000");
    form.edtGlname->setText("Rent");
    form.cboGltype->setCurrentIndex(form.cboGltype->findData("DL"));
    // The duplicate type marks the box and turns OK off.
    EXPECT_FALSE(form.checkField(form.cboGltype));
    EXPECT_EQ(form.cboGltype->toolTip(), "Duplicate DL type found");
    EXPECT_FALSE(form.cmdOK->isEnabled());
    form.cboGltype->setCurrentIndex(form.cboGltype->findData("PL"));
    // Saving stores the new record in SavedRecNo, sets DataChanged and raises the count in the
    // title.
    EXPECT_TRUE(form.save());
    EXPECT_GT(recordOf("10000"), 0);
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), recordOf("10000"));
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    EXPECT_EQ(form.windowTitle(), "Adding General Ledger Codes (Count: 2)");
    // The code 10000 still in the edit now exists, so the field is marked and OK stays off.
    EXPECT_TRUE(form.isMarked(form.edtGlcode));
    EXPECT_FALSE(form.cmdOK->isEnabled());
}

// An asset control account made in the GL code form is what a fixed-asset
// category needs: the category takes it and saves. Several may exist, one
// per category.
TEST_F(AccountFormsTest, AnAssetControlCodeFromTheGlCodeFormLetsACategorySave)
{
    {
        TfrmGlcode form(mod::AddGLCodes);
        // Two AL codes in a row are both accepted, unlike the DL type above.
        for (const char* code : {"01900", "01910"}) {
            form.edtGlcode->setText(code);
            form.edtGlname->setText("Motor Vehicles At Cost");
            const int al = form.cboGltype->findData("AL");
            ASSERT_GE(al, 0);
            EXPECT_EQ(form.cboGltype->itemText(al), "AL - Asset Control");
            form.cboGltype->setCurrentIndex(al);
            EXPECT_TRUE(form.checkField(form.cboGltype)) << code;
            form.cboFincategory->setCurrentIndex(form.cboFincategory->findData("FA"));
            snapshot(form, "frmglcode_al.png");
            EXPECT_TRUE(form.save()) << code;
        }
    }
    EXPECT_EQ(scalar("select count(*) from glac where gltype='AL'").toInt(), 2);

    TfrmAcatdet cat(mod::AddAssetCategories);
    cat.edtCode->setText("MV");
    cat.edtName->setText("Motor Vehicles");
    // Checking the asset code fills the name label from the chart.
    cat.edtAssetcode->setText("01910");
    EXPECT_TRUE(cat.checkField(cat.edtAssetcode));
    EXPECT_EQ(cat.lblAssetname->text(), "Motor Vehicles At Cost");
    EXPECT_TRUE(cat.save());
    // The category stores the chart record of the code it was given.
    EXPECT_EQ(scalar("select assetrecno from assetcat where code='MV'").toInt(), recordOf("01910"));
}

TEST_F(AccountFormsTest, GlCodeFormClearsTheDepreciationLinkOffFixedAssets)
{
    // account returns the new record, used as the depreciation link.
    const int ad = account("02000", "BS", "AD");
    GlCodeData fa;
    fa.glcode = "01000";
    fa.fincategory = "FA";
    fa.fadepnrecno = ad;
    SaveGlCode(fa);
    // A change works on the chart list's current row.
    ASSERT_TRUE(OpenQueries("glac_glacref_glacref2", true));
    ASSERT_TRUE(dtaQry3->qryGlac.locate(QStringLiteral("glcode"), QStringLiteral("01000")));
    TfrmGlcode form(mod::ChangeGLCodes);
    EXPECT_EQ(form.edtGlcode->text(), "01000");
    EXPECT_EQ(form.cboFadepnrecno->currentData().toInt(), ad);
    EXPECT_TRUE(form.cboFadepnrecno->isEnabled());
    // Switching the category to CA turns the link off; the save then writes 0.
    form.cboFincategory->setCurrentIndex(form.cboFincategory->findData("CA"));
    form.checkField(form.cboFincategory);
    EXPECT_FALSE(form.cboFadepnrecno->isEnabled());
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select fadepnrecno from glac where glcode='01000'").toInt(), 0);
}

TEST_F(AccountFormsTest, GlCodeFormCategoryListDropsDownBelowItsBox)
{
    // A list opened over its box puts the current entry under the pointer,
    // and the click that opened it picks a neighbour on release.
    TfrmGlcode form(mod::AddGLCodes);
    // Placed at the top-left so the popup has room to open below the box.
    form.move(0, 0);
    form.show();
    QApplication::processEvents();
    QComboBox* box = form.cboFincategory;
    // A middle entry: a popup opened over the box would have to start above it to put that entry
    // under the pointer.
    box->setCurrentIndex(box->count() / 2);
    box->showPopup();
    QApplication::processEvents();
    const QWidget* popup = box->view()->window();
    ASSERT_TRUE(popup->isVisible());
    // The popup's top may sit one pixel above the box's bottom edge, no more.
    EXPECT_GE(popup->geometry().top(), box->mapToGlobal(QPoint(0, box->height())).y() - 1);
    box->hidePopup();
    form.reject();
}

TEST_F(AccountFormsTest, TaxFormRules)
{
    account("OUTTAX");
    // The preferences' flat rate, which a flat-rate code takes.
    sql("update prefer set flatgstrate=3");
    TfrmTaxdet form(mod::AddTaxCodes);
    snapshot(form, "frmtaxdet.png");
    EXPECT_EQ(form.windowTitle(), "Adding Tax Codes (Count: 1)");
    // The SS type forces claimable off and disables it.
    form.cboType->setCurrentIndex(form.cboType->findData("SS"));
    EXPECT_FALSE(form.chkClaimable->isChecked());
    EXPECT_FALSE(form.chkClaimable->isEnabled());
    form.edtRate->setText("-0.5");
    EXPECT_FALSE(form.checkField(form.edtRate));
    EXPECT_EQ(form.edtRate->toolTip(), "Rate cannot be negative");
    // Ticking flat rate fills the rate from preferences and makes it read-only.
    form.chkIsflatrate->setChecked(true);
    EXPECT_DOUBLE_EQ(form.edtRate->value(), 3.0);
    EXPECT_TRUE(form.edtRate->isReadOnly());
    form.edtCode->setText("SR1");
    form.edtGlcode->setText("NOPE");
    // An unknown GL code fails the save and marks the edit.
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.edtGlcode->toolTip(), "Code is not valid");
    form.edtGlcode->setText("OUTTAX");
    form.edtGst03mapexp->setText("5a");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select rate from taxcode where code='SR1'").toDouble(), 3.0);
}

// Changing only the description of a flat-rate code keeps the rate it shows,
// though the preferences' flat rate changed since it was saved.
TEST_F(AccountFormsTest, TaxFormKeepsAFlatRateCodesStoredRate)
{
    const int gl = account("OUTTAX");
    // Saved as flat rate at 2 before the preferences' flat rate became 3.
    sql("insert into taxcode (code, \"desc\", type, rate, isflatrate, glrecno) "
        "values ('FR', 'Flat', 'PS', 2, True, :g)",
        {{"g", gl}});
    sql("update prefer set flatgstrate=3");
    ASSERT_TRUE(OpenQueries("taxcode", true));
    ASSERT_TRUE(dtaQry3->qryTaxcode.locate(QStringLiteral("code"), QStringLiteral("FR")));
    {
        TfrmTaxdet form(mod::ChangeTaxCodes);
        // The change form shows the stored 2, not the 3 from preferences, and still shows it after
        // the save.
        EXPECT_DOUBLE_EQ(form.edtRate->value(), 2.0);
        EXPECT_TRUE(form.edtRate->isReadOnly());
        form.edtDesc->setText("Flat, renamed");
        EXPECT_TRUE(form.save());
        EXPECT_DOUBLE_EQ(form.edtRate->value(), 2.0);
    }
    // Closes the list opened above.
    OpenQueries("taxcode", false);
    EXPECT_DOUBLE_EQ(scalar("select rate from taxcode where code='FR'").toDouble(), 2.0);
    EXPECT_EQ(scalar("select \"desc\" from taxcode where code='FR'").toString(), "Flat, renamed");
}

TEST_F(AccountFormsTest, GstPeriodFormProposesAndRefuses)
{
    // With the program date at 2015-05-15 the form proposes 2015-04-01 to 2015-06-30, with
    // submission on 2015-07-15.
    ProgramDate = QDate(2015, 5, 15);
    {
        TfrmGstsub manager(0);
        snapshot(manager, "frmgstsub.png");
    }
    TfrmGstsubdet form(mod::AddGSTSubmissionData);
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
    // Checking the new end moves the start to 2015-07-01, the day after the saved period ends.
    EXPECT_EQ(form.datTaxdate1->date(), QDate(2015, 7, 1));
    // A start of 1 May lies inside the saved April-to-June period, so the save below is refused.
    form.datTaxdate1->setDate(QDate(2015, 5, 1));
    form.checkField(form.datTaxdate1);
    form.datSubdate->setDate(QDate(2015, 9, 1));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(count("gstsub"), 1);
}

// The amount and dates typed are what the checks see, from the first exit.
TEST_F(AccountFormsTest, GstSubmissionChecksWhatIsTyped)
{
    ProgramDate = QDate(2015, 5, 15);
    TfrmGstsubdet form(mod::AddGSTSubmissionData);
    ASSERT_TRUE(testsupport::showActive(&form));
    // typeAndTab types the text and tabs out, so the field's exit check runs on what was typed.
    testsupport::typeAndTab(form.edtTaxamt, "0");
    EXPECT_EQ(form.edtTaxamt->toolTip(), "Value cannot be 0.00");
    testsupport::typeAndTab(form.edtTaxamt, "-150.25");
    // A negative amount is accepted.
    EXPECT_FALSE(form.isMarked(form.edtTaxamt));
    for (ui::DateEdit* date : {form.datSubdate, form.datTaxdate1}) {
        // An impossible date is marked and left as typed, not corrected.
        testsupport::typeAndTab(date, "31/02/2015");
        EXPECT_EQ(date->toolTip(), "Date is not valid");
        EXPECT_EQ(date->text(), "31/02/2015");
    }
    // The marked dates keep the save from writing.
    EXPECT_FALSE(form.save());
    EXPECT_EQ(count("gstsub"), 0);
}

TEST_F(AccountFormsTest, BankFormWritesChequesOnlyOnSave)
{
    account("B1");
    TfrmCwbank form(mod::AddBanksForChequeWriting);
    EXPECT_EQ(form.windowTitle(), "Adding Bank Accounts For Cheque Writing (Count: 1)");
    form.edtGlcode->setText("B1");
    // Checking the GL code takes B1 as the bank's account.
    form.checkField(form.edtGlcode);
    form.edtChqformat->setText("BANK");
    // BANK is refused as the cheque format while BANK2 is accepted.
    EXPECT_FALSE(form.checkField(form.edtChqformat));
    form.edtChqformat->setText("BANK2");
    EXPECT_TRUE(form.checkField(form.edtChqformat));
    form.edtBankacno->setText("12-3456 789");
    EXPECT_TRUE(form.checkField(form.edtBankacno));
    // Answers the allocation window: allocates 000001 to 000010 into this form and reports OK.
    ui::WindowHookScope hook([&form](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmAllochq") return std::nullopt;
        TfrmAllochq alloc(0, &form);
        alloc.edtStart->setText("000001");
        alloc.edtEnd->setText("000010");
        alloc.cmdAllocateClick();
        return ui::ModalOk;
    });
    // With user logging on and no user logged in, the first Add is refused.
    Settings[slot::LogUser] = true;
    form.cmdAddClick();  // refused: nobody logged in has the right
    EXPECT_TRUE(form.cheques().isEmpty());
    CurrentUserRecNo = -1;  // the login prompt answers for the right
    AccessDialogHook = [](int) { AccessGranted = true; };
    form.cmdAddClick();
    // Ten numbers are held in the form; none is written before the save.
    EXPECT_EQ(form.cheques().size(), 10);
    EXPECT_EQ(count("cwchq"), 0);
    snapshot(form, "frmcwbank.png");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(count("cwchq"), 10);
    // The save writes the ten rows and one Add Cheques log row.
    EXPECT_EQ(logRows("Add Cheques"), 1);
}

TEST_F(AccountFormsTest, GlTypeFormRefusesDuplicates)
{
    // A single type numbered 1, so the form proposes 2.
    sql("delete from gltype");
    sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('1', 'Petty cash', 'PC', 'PC')");
    TfrmGltypedet form(mod::AddGLTransactionTypes);
    snapshot(form, "frmgltypedet.png");
    EXPECT_EQ(form.windowTitle(), "Adding GL Transaction Types (Count: 1)");
    EXPECT_EQ(form.spnTypeno->value(), 2);
    // Number, description and short code are each checked against the existing type on their own.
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
    // After the save the next proposed number is 3.
    EXPECT_EQ(form.spnTypeno->value(), 3);
}

TEST_F(AccountFormsTest, AssetFormAssignsTheCodeAndAddsACategoryNotInTheList)
{
    ProgramDate = QDate::currentDate();
    // An entry window wide enough for the current date.
    sql("update prefer set entrydate1=:a, entrydate2=:b", {{"a", QDate(2000, 1, 1)}, {"b", QDate(2099, 12, 31)}});
    ASSERT_TRUE(OpenQueries(QStringLiteral("prefer"), true));
    account("AL1", "AL");
    // Category MV with prefix MV, next number 7 and padding 5, so the first code assigned is
    // MV00007.
    sql("insert into assetcat (code, name, catprefix, catnextno, catlpad) values ('MV', 'Motor', 'MV', 7, 5)");
    TfrmAssetdet form(mod::AddAssets);
    snapshot(form, "frmassetdet.png");
    EXPECT_EQ(form.windowTitle(), "Adding Asset Data (Count: 1)");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select code from asset").toString(), "MV00007");
    EXPECT_TRUE(prompter_.messages().contains("Code successfully assigned"));
    EXPECT_EQ(Settings[slot::SavedAssetCode].toString(), "MV00007");

    // Answers the category window opened for adding one: the typed text arrives upper-cased as the
    // code and as typed as the name, and it saves with AL1 as its asset code.
    ui::WindowHookScope hook([](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmAcatdet") return std::nullopt;
        TfrmAcatdet cat(mod::AddAssetCategories);
        EXPECT_EQ(cat.edtCode->text(), "MOTOR");
        EXPECT_EQ(cat.edtName->text(), "motor");
        cat.edtAssetcode->setText("AL1");
        cat.checkField(cat.edtAssetcode);
        return cat.save() ? ui::ModalOk : ui::ModalCancel;
    });
    // Yes to the question whether to add the category.
    prompter_.answer(ui::Button::Yes);
    form.cboCatrecno->setEditText("motor");
    form.checkField(form.cboCatrecno);
    EXPECT_EQ(scalar("select count(*) from assetcat where code='MOTOR'").toInt(), 1);
    // The new category becomes the box's current one, and one category log row is written.
    EXPECT_EQ(form.cboCatrecno->currentData().toInt(), scalar("select record from assetcat where code='MOTOR'").toInt());
    EXPECT_EQ(logRows("Add FA Category Data"), 1);
}

// ---------------------------------------------------------------------------
// Change and display work on the caller's current row; a display pages
// through the caller's list.

TEST_F(AccountFormsTest, GlCodeDisplayShowsTheListRowAndPagesThroughTheChart)
{
    CreateSampleChart();
    ASSERT_TRUE(OpenQueries("glac_glacref_glacref2", true));
    db::Query& list = dtaQry3->qryGlac;
    ASSERT_TRUE(list.locate(QStringLiteral("glcode"), QStringLiteral("03100")));
    Settings[slot::SavedRecNo] = recordOf("01000");  // a stale slot is not what the form shows
    // The display opens on the list's current row, 03100.
    TfrmGlcode form(mod::DisplayGLCodes);
    EXPECT_EQ(form.windowTitle(), "Displaying General Ledger Codes");
    EXPECT_EQ(form.edtGlcode->text(), "03100");
    // A display disables both groups, hides OK and names Cancel Close.
    EXPECT_FALSE(form.grpDetails->isEnabled());
    EXPECT_FALSE(form.grpFinancial->isEnabled());
    EXPECT_TRUE(form.cmdOK->isHidden());
    EXPECT_EQ(form.cmdCancel->text(), "Close");
    ASSERT_FALSE(form.dbNav->isHidden());
    snapshot(form, "frmglcode_display.png");

    // Moving on moves the caller's list with it.
    form.dbNav->cmdNext->click();
    EXPECT_EQ(form.edtGlcode->text(), "03150");
    EXPECT_EQ(list.fieldByName("glcode").asString(), "03150");  // the caller's grid follows
    form.dbNav->cmdFirst->click();
    EXPECT_EQ(form.edtGlcode->text(), "01000");
    // At the first row Prior is off; 01000 shows its depreciation link to 02000.
    EXPECT_FALSE(form.dbNav->cmdPrior->isEnabled());
    EXPECT_EQ(form.cboFadepnrecno->currentData().toInt(), recordOf("02000"));
    EXPECT_EQ(form.lblDepnname->text(), "Prov. for Amort. - Leasehold Land");
    form.dbNav->cmdLast->click();
    // The list's last row is the form's last row.
    list.last();
    EXPECT_EQ(form.edtGlcode->text(), list.fieldByName("glcode").asString());
    EXPECT_FALSE(form.dbNav->cmdNext->isEnabled());
    EXPECT_TRUE(form.dbNav->cmdFirst->isEnabled());

    // A change works on the row the list stands on, with no navigator.
    ASSERT_TRUE(list.locate(QStringLiteral("glcode"), QStringLiteral("06050")));
    // A change form opens on the list's current row and hides its navigator.
    TfrmGlcode change(mod::ChangeGLCodes);
    EXPECT_EQ(change.edtGlcode->text(), "06050");
    EXPECT_TRUE(change.dbNav->isHidden());
    EXPECT_TRUE(change.checkField(change.cboGltype));  // the only RE code keeps its type
}

TEST_F(AccountFormsTest, TaxGstAndBankDisplaysPageThroughTheirLists)
{
    // Tax codes: the list of the browser, opened by the form when it is closed.
    account("OUTTAX");
    {
        // Opens the tax code list the way the browser would have it.
        ASSERT_TRUE(OpenQueries("taxcode", true));
        db::Query& list = dtaQry3->qryTaxcode;
        ASSERT_GE(list.recordCount(), 2);
        // The second row, so Prior has somewhere to go.
        list.first();
        list.next();
        const QString second = list.fieldByName("code").asString();
        TfrmTaxdet form(mod::DisplayTaxCodes);
        EXPECT_EQ(form.edtCode->text(), second);
        EXPECT_FALSE(form.grpFields->isEnabled());
        form.dbNav->cmdPrior->click();
        list.first();
        EXPECT_EQ(form.edtCode->text(), list.fieldByName("code").asString());
        // After Prior the list stands on its first row, and a change form opens there.
        TfrmTaxdet change(mod::ChangeTaxCodes);
        EXPECT_EQ(change.edtCode->text(), list.fieldByName("code").asString());
        EXPECT_TRUE(change.dbNav->isHidden());
        // Closes the list opened above.
        OpenQueries("taxcode", false);
    }
    // GST periods: the manager's list.
    {
        GstSubmission a, b;
        a.taxdate1 = QDate(2015, 4, 1);
        a.taxdate2 = QDate(2015, 6, 30);
        a.subdate = QDate(2015, 7, 15);
        a.subtranno = "FIRST";
        b.taxdate1 = QDate(2015, 7, 1);
        b.taxdate2 = QDate(2015, 9, 30);
        b.subdate = QDate(2015, 10, 15);
        b.subtranno = "SECOND";
        SaveGstSubmission(a, 3);
        SaveGstSubmission(b, 3);
        TfrmGstsub manager(0);
        // The manager's second row, SECOND.
        manager.grid()->setCurrentRow(1);
        TfrmGstsubdet form(mod::DisplayGSTSubmissionData);
        EXPECT_EQ(form.edtSubtranno->text(), "SECOND");
        EXPECT_EQ(form.datTaxdate1->date(), QDate(2015, 7, 1));
        form.dbNav->cmdFirst->click();
        EXPECT_EQ(form.edtSubtranno->text(), "FIRST");
        // The manager's grid follows the form's move to the first row.
        EXPECT_EQ(manager.grid()->currentRow(), 0);
        manager.grid()->setCurrentRow(1);
        TfrmGstsubdet change(mod::ChangeGSTSubmissionData);
        EXPECT_EQ(change.edtSubtranno->text(), "SECOND");
        EXPECT_TRUE(change.dbNav->isHidden());
    }
    // Banks: the manager's list; each move shows the bank's cheque numbers.
    {
        account("B1");
        account("B2");
        BankData one, two;
        one.glcode = "B1";
        one.bankname = "First Bank";
        two.glcode = "B2";
        two.bankname = "Second Bank";
        // First Bank has two numbers, one with its flag set, giving a total of 2 with 1 unused.
        SaveBank(one, {{"000001", false, 0}, {"000002", true, 0}});
        SaveBank(two, {{"000009", false, 0}});
        TfrmMaingl manager(mod::ManageBanksForChequeWriting);
        ASSERT_EQ(manager.grid()->rowCount(), 2);
        manager.grid()->setCurrentRow(0);
        TfrmCwbank form(mod::DisplayBanksForChequeWriting);
        snapshot(form, "frmcwbank_display.png");
        EXPECT_EQ(form.edtBankname->text(), "First Bank");
        EXPECT_EQ(form.edtGlcode->text(), "B1");
        EXPECT_EQ(form.lblTotal->text(), "2");
        EXPECT_EQ(form.lblUnused->text(), "1");
        EXPECT_FALSE(form.grpFields->isEnabled());
        EXPECT_TRUE(form.cmdAdd->isHidden());
        // Moving on shows Second Bank with its one number and moves the manager's grid to row 1.
        form.dbNav->cmdNext->click();
        EXPECT_EQ(form.edtBankname->text(), "Second Bank");
        EXPECT_EQ(form.edtGlcode->text(), "B2");
        EXPECT_EQ(form.lblGlname->text(), "B2 name");
        EXPECT_EQ(form.lblTotal->text(), "1");
        EXPECT_EQ(manager.grid()->currentRow(), 1);
    }
}

// ---------------------------------------------------------------------------
// The cheque grid's Delete key.

TEST_F(AccountFormsTest, DeleteKeyInTheChequeGridDeletesTheCurrentNumber)
{
    account("B1");
    BankData bank;
    bank.glcode = "B1";
    // Three numbers, the second with its flag set.
    SaveBank(bank, {{"000001", false, 0}, {"000002", true, 0}, {"000003", false, 0}});
    CurrentUserRecNo = -1;  // the login prompt answers for the rights
    // Records each access check and grants it.
    AccessDialogHook = [this](int code) {
        accessAsked_ << code;
        AccessGranted = true;
    };
    TfrmMaingl manager(mod::ManageBanksForChequeWriting);
    manager.grid()->setCurrentRow(0);
    {
        TfrmCwbank form(mod::ChangeBanksForChequeWriting);
        form.show();
        ASSERT_EQ(form.cheques().size(), 3);
        // The second number, 000002.
        form.grdCheques->setCurrentRow(1);
        prompter_.answer(ui::Button::Yes);
        // Delete asks the access check for deleting allocated cheques and the confirmation, then
        // drops 000002 from the form's list only.
        QTest::keyClick(form.grdCheques->view(), Qt::Key_Delete);
        EXPECT_EQ(accessAsked_, QList<int>{mod::DeleteAllocatedCheques});
        EXPECT_EQ(prompter_.messages(), QStringList{"Are you sure you want to delete this allocated cheque number?"});
        ASSERT_EQ(form.cheques().size(), 2);
        EXPECT_EQ(form.cheques()[0].chequeno, "000001");
        EXPECT_EQ(form.cheques()[1].chequeno, "000003");
        EXPECT_EQ(form.lblTotal->text(), "2");
        // The deletion counts as a change still to save.
        EXPECT_TRUE(form.fieldsChanged());
        // No: nothing goes.
        prompter_.answer(ui::Button::No);
        QTest::keyClick(form.grdCheques->view(), Qt::Key_Delete);
        EXPECT_EQ(form.cheques().size(), 2);
        EXPECT_EQ(count("cwchq"), 3);  // written only by the save
        // Del. Range shows its fields over a locked form; Esc gives them up.
        form.cmdDelRangeClick();
        EXPECT_FALSE(form.edtRange1->isHidden());
        EXPECT_FALSE(form.grpFields->isEnabled());
        EXPECT_FALSE(form.cmdOK->isEnabled());
        snapshot(form, "frmcwbank_range.png");
        QTest::keyClick(form.edtRange1, Qt::Key_Escape);
        EXPECT_TRUE(form.edtRange1->isHidden());
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.grpFields->isEnabled());
        // The save writes the deletion: two rows left and one Delete Cheque log row.
        EXPECT_TRUE(form.save());
        EXPECT_EQ(count("cwchq"), 2);
        EXPECT_EQ(logRows("Delete Cheque"), 1);
    }
    // A display deletes nothing: its Delete button is hidden.
    prompter_.clear();
    accessAsked_.clear();
    TfrmCwbank display(mod::DisplayBanksForChequeWriting);
    display.show();
    display.grdCheques->setCurrentRow(0);
    // In a display, Delete asks nothing and removes nothing.
    QTest::keyClick(display.grdCheques->view(), Qt::Key_Delete);
    EXPECT_TRUE(prompter_.messages().isEmpty());
    EXPECT_TRUE(accessAsked_.isEmpty());
    EXPECT_EQ(display.cheques().size(), 2);
}

// ---------------------------------------------------------------------------
// F2 in the GL code fields: the typed text reaches the lookup dialog as the
// row to open on, and the code chosen there comes back.

class GlLookupTest : public AccountFormsTest {
protected:
    void SetUp() override
    {
        AccountFormsTest::SetUp();
        // F2 opens the lookup window with the given code as its tag, so the window hook below
        // answers it.
        LookupDialogHook = [](int code) { ui::OpenWindow(QStringLiteral("TfrmHelpform"), code); };
    }
    void TearDown() override
    {
        LookupDialogHook = nullptr;
        AccountFormsTest::TearDown();
    }
    // The lookup dialog's part: records what it was opened with, then
    // selects Choice (or is closed without a choice when it is empty).
    ui::WindowHook dialog(const QString& choice)
    {
        // Each lookup appends its tag and the HelpSelection it was opened with, as tag:text. An
        // empty choice leaves HelpSelection as it was and answers Cancel; otherwise HelpSelection
        // becomes the choice and the answer is OK.
        return [this, choice](const ui::WindowRequest& r) -> std::optional<int> {
            if (r.formClass != QLatin1String("TfrmHelpform")) return std::nullopt;
            opened_ << QStringLiteral("%1:%2").arg(r.tag.value_or(0)).arg(HelpSelection);
            if (choice.isEmpty()) {
                Settings[slot::DialogResult] = 2;  // closed: HelpSelection stays as it was
                return ui::ModalCancel;
            }
            HelpSelection = choice;
            Settings[slot::DialogResult] = 1;
            return ui::ModalOk;
        };
    }
    // One entry per lookup opened, in order.
    QStringList opened_;
};

// The GL code picked shows its name beside the box; however long the name,
// the form keeps its layout: no box narrows, the window keeps its size.
TEST_F(GlLookupTest, APickedCodesNameLeavesTheTaxCodeLayoutAlone)
{
    account("04150");
    // A very long name, to show that it neither widens nor narrows anything.
    sql("update glac set glname=:n where glcode='04150'",
        {{"n", QStringLiteral("Output tax payable to the Royal Malaysian Customs Department, Kuala Lumpur")}});
    account("B1");
    TfrmTaxdet form(mod::AddTaxCodes);
    form.edtGlcode->setText("B1");
    form.checkField(form.edtGlcode);
    snapshot(form, "frmtaxdet-before-pick.png");
    // Boxes whose geometry must not change once the name is shown.
    QWidget* boxes[] = {form.edtCode, form.edtGlcode, form.edtGst03mapexp, form.edtGst03maptax, form.edtDesc};
    QList<QRect> before;
    for (QWidget* b : boxes) before << b->geometry();
    const QSize size = form.size();
    {
        ui::WindowHookScope hook(dialog("04150"));
        // F2 while the hook is in scope; the scope ends before the checks.
        QTest::keyClick(form.edtGlcode, Qt::Key_F2);
    }
    QApplication::processEvents();
    snapshot(form, "frmtaxdet-after-pick.png");
    EXPECT_EQ(form.edtGlcode->text(), "04150");
    EXPECT_TRUE(form.lblGlname->text().startsWith("Output tax payable"));
    for (int i = 0; i < int(std::size(boxes)); ++i) {
        EXPECT_EQ(boxes[i]->geometry(), before[i]) << boxes[i]->objectName().toStdString();
    }
    EXPECT_EQ(form.size(), size);
    const QFontMetrics fm(form.edtGlcode->font());
    // The code box stays wide enough to show 04150 with 8 pixels to spare.
    EXPECT_GE(form.edtGlcode->width(), fm.horizontalAdvance("04150") + 8) << "the whole code shows";
}

TEST_F(GlLookupTest, F2HandsTheTypedTextToTheLookupAndTakesTheChosenCode)
{
    account("B1");
    account("B2");
    account("AL1", "AL");
    account("AL2", "AL");
    {
        TfrmCwbank form(mod::AddBanksForChequeWriting);
        form.show();
        form.edtGlcode->setText("B");
        {
            ui::WindowHookScope hook(dialog("B2"));
            QTest::keyClick(form.edtGlcode, Qt::Key_F2);
        }
        // The lookup opened with the typed B; the chosen B2 replaces it and its name shows.
        EXPECT_EQ(opened_, QStringList{"9000155:B"});
        EXPECT_EQ(form.edtGlcode->text(), "B2");
        EXPECT_EQ(form.lblGlname->text(), "B2 name");
        EXPECT_FALSE(form.isMarked(form.edtGlcode));
        // An asset control code chosen is refused.
        {
            ui::WindowHookScope hook(dialog("AL1"));
            QTest::keyClick(form.edtGlcode, Qt::Key_F2);
        }
        // AL1 comes back from the lookup but is refused.
        EXPECT_EQ(form.edtGlcode->toolTip(), "GL code cannot be an asset, debtors' or creditors' control code");
        // Closed without a choice: the text stays.
        form.edtGlcode->setText("B1");
        {
            ui::WindowHookScope hook(dialog(QString()));
            QTest::keyClick(form.edtGlcode, Qt::Key_F2);
        }
        // A cancelled lookup leaves the text as it was.
        EXPECT_EQ(form.edtGlcode->text(), "B1");
    }
    opened_.clear();
    {
        TfrmTaxdet form(mod::AddTaxCodes);
        form.show();
        form.edtGlcode->setText("OUT");
        ui::WindowHookScope hook(dialog("B1"));
        QTest::keyClick(form.edtGlcode, Qt::Key_F2);
        // The tax form hands over its typed OUT the same way.
        EXPECT_EQ(opened_, QStringList{"9000155:OUT"});
        EXPECT_EQ(form.edtGlcode->text(), "B1");
        EXPECT_EQ(form.lblGlname->text(), "B1 name");
        EXPECT_FALSE(form.isMarked(form.edtGlcode));
    }
    opened_.clear();
    {
        TfrmAcatdet form(mod::AddAssetCategories);
        form.show();
        form.edtAssetcode->setText("AL");
        {
            ui::WindowHookScope hook(dialog("AL2"));
            QTest::keyClick(form.edtAssetcode, Qt::Key_F2);
        }
        // The category form's asset code takes an AL code.
        EXPECT_EQ(opened_, QStringList{"9000155:AL"});
        EXPECT_EQ(form.edtAssetcode->text(), "AL2");
        EXPECT_EQ(form.lblAssetname->text(), "AL2 name");
        EXPECT_FALSE(form.isMarked(form.edtAssetcode));
        // The depreciation account may not be an asset control code; nothing
        // chosen is no valid code.
        {
            ui::WindowHookScope hook(dialog("AL1"));
            QTest::keyClick(form.edtDepncode, Qt::Key_F2);
        }
        // The depreciation code refuses an AL code, the asset code refuses a code that is not AL,
        // and a cancelled lookup on the empty provision code leaves it invalid.
        EXPECT_EQ(form.edtDepncode->toolTip(), "GL code cannot be an asset control code");
        {
            ui::WindowHookScope hook(dialog("B1"));
            QTest::keyClick(form.edtAssetcode, Qt::Key_F2);
        }
        EXPECT_EQ(form.edtAssetcode->toolTip(), "GL code is not an asset control code");
        {
            ui::WindowHookScope hook(dialog(QString()));
            QTest::keyClick(form.edtProvcode, Qt::Key_F2);
        }
        EXPECT_EQ(form.edtProvcode->toolTip(), "GL code is not valid");
    }
}

TEST_F(GlLookupTest, CategoryCodeNotInTheChartOpensTheLookupOnLeaving)
{
    account("AL1", "AL");
    TfrmAcatdet form(mod::AddAssetCategories);
    EXPECT_TRUE(opened_.isEmpty());  // the checks at set-up open no lookup
    // AL9 is not in the chart, so checking the field opens the lookup with it.
    form.edtAssetcode->setText("AL9");
    {
        ui::WindowHookScope hook(dialog(QString()));
        // Cancelled: the text stays and is marked invalid.
        EXPECT_FALSE(form.checkField(form.edtAssetcode));
    }
    EXPECT_EQ(opened_, QStringList{"9000155:AL9"});
    EXPECT_EQ(form.edtAssetcode->text(), "AL9");
    EXPECT_EQ(form.edtAssetcode->toolTip(), "GL code is not valid");
    {
        ui::WindowHookScope hook(dialog("AL1"));
        // A choice replaces the text and passes.
        EXPECT_TRUE(form.checkField(form.edtAssetcode));
    }
    EXPECT_EQ(form.edtAssetcode->text(), "AL1");
    EXPECT_EQ(form.lblAssetname->text(), "AL1 name");
    // Leaving the rate checks the other codes again without a lookup.
    opened_.clear();
    form.edtDepncode->setText("NOPE");
    form.edtDepnrate->setValue(10);
    {
        ui::WindowHookScope hook(dialog(QString()));
        // Checking the rate rechecks the depreciation and provision codes with no lookup: NOPE is
        // invalid and the blank provision code is refused.
        form.checkField(form.edtDepnrate);
    }
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_EQ(form.edtDepncode->toolTip(), "GL code is not valid");
    EXPECT_EQ(form.edtProvcode->toolTip(), "Blank GL code not allowed");
}

// ---------------------------------------------------------------------------
// The asset form's figures and its category box.

TEST_F(AccountFormsTest, AssetFormShowsItsFiguresAndLooksTheCategoryUpFirst)
{
    // The program date is today, inside a wide entry window.
    ProgramDate = QDate::currentDate();
    sql("update prefer set entrydate1=:a, entrydate2=:b", {{"a", QDate(2000, 1, 1)}, {"b", QDate(2099, 12, 31)}});
    ASSERT_TRUE(OpenQueries(QStringLiteral("prefer"), true));
    // Two categories; the form starts on Computers.
    sql("insert into assetcat (code, name, catprefix) values ('CE', 'Computers', 'CE')");
    sql("insert into assetcat (code, name, catprefix) values ('MV', 'Motor Vehicles', 'MV')");
    TfrmAssetdet form(mod::AddAssets);
    form.resize(760, 640);
    snapshot(form, "frmassetdet_full.png");
    EXPECT_EQ(form.lblCatname->text(), "Computers");
    EXPECT_FALSE(form.chkManual->isChecked());
    EXPECT_EQ(form.chkManual->text(), "&Manual Calculation");
    // Defaults: cost 1.00 with no additions or depreciation, so total 1.00 and NBV 1.00 - 0.00 =
    // 1.00; the costs group stays locked while Manual is off.
    EXPECT_FALSE(form.grpCosts->isEnabled());
    EXPECT_EQ(form.edtPcost->text(), "1.00");
    EXPECT_EQ(form.edtAddcost->text(), "0.00");
    EXPECT_EQ(form.edtTotalcost->text(), "1.00");
    EXPECT_EQ(form.edtTotaldepn->text(), "0.00");
    EXPECT_EQ(form.edtNbv->text(), "1.00");
    EXPECT_EQ(form.edtSold->text(), "0.00");
    EXPECT_EQ(form.edtSolddate->text(), "");
    EXPECT_EQ(form.StatusBar1->panelText(0), "");
    // The months renew the remaining months.
    form.spnNomonth->setValue(60);
    form.spnNomonthbf->setValue(12);
    form.spnNomonthcurr->setValue(5);
    // 60 months less 12 brought forward less 5 current leaves 43.
    EXPECT_EQ(form.lblRemaining->text(), "43");
    // A negative current count is marked; 0 clears the mark.
    form.spnNomonthcurr->setValue(-1);
    EXPECT_FALSE(form.checkField(form.spnNomonthcurr));
    EXPECT_EQ(form.spnNomonthcurr->toolTip(), "Value cannot be negative");
    form.spnNomonthcurr->setValue(0);
    form.checkField(form.spnNomonthcurr);

    // A category typed by its code, in any case, is taken without a question.
    for (const char* typed : {"mv", "MV", "MV - Motor Vehicles"}) {
        // Reset to Computers before each try, so a match must come from the typed text.
        form.cboCatrecno->setCurrentIndex(0);
        form.cboCatrecno->setEditText(typed);
        EXPECT_TRUE(form.checkField(form.cboCatrecno)) << typed;
        EXPECT_EQ(form.cboCatrecno->currentData().toInt(), scalar("select record from assetcat where code='MV'").toInt())
            << typed;
        EXPECT_EQ(form.lblCatname->text(), "Motor Vehicles") << typed;
    }
    // None of the three asked a question.
    EXPECT_TRUE(prompter_.messages().isEmpty());
    // An emptied box shows the category chosen before.
    form.cboCatrecno->setEditText("");
    EXPECT_TRUE(form.checkField(form.cboCatrecno));
    EXPECT_EQ(form.cboCatrecno->currentText(), "MV - Motor Vehicles");
    // Only a text no category has is offered for adding; No keeps the category.
    prompter_.answer(ui::Button::No);
    form.cboCatrecno->setEditText("boat");
    EXPECT_TRUE(form.checkField(form.cboCatrecno));
    EXPECT_EQ(prompter_.messages(), QStringList{"Asset category not found. Do you wish to add?"});
    EXPECT_EQ(form.cboCatrecno->currentText(), "MV - Motor Vehicles");

    // The description opens with its box and closes when it is left.
    form.chkDescription->setChecked(true);
    EXPECT_TRUE(form.memName->isEnabled());
    EXPECT_FALSE(form.lblTabToExit->isHidden());
    // A focus-out sent directly, as leaving by Tab would send.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(form.memName, &leave);
    EXPECT_FALSE(form.chkDescription->isChecked());
    EXPECT_TRUE(form.lblTabToExit->isHidden());
    EXPECT_FALSE(form.memName->isEnabled());

    // Saved with cost 1.00, 60 months and a code built on the MV prefix.
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select pcost from asset").toDouble(), 1.0);
    EXPECT_EQ(scalar("select nomonth from asset").toInt(), 60);
    EXPECT_EQ(scalar("select code from asset").toString(), "MV00001");
}
