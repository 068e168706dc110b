// The debtors' and creditors' opening invoices windows, offscreen: the
// control panel follows the list, new rows take their defaults and the
// party and date of the row saved before, and rows of one party and invoice
// become one invoice when the opening balances are saved.

#include "core/dtaqry.h"
#include "core/modulecodes.h"
#include "platform/ui/widgets/formhelp.h"
#include "masters/forms/frmarpob.h"
#include "masters/forms/frmarpobdet.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "masters/forms/frmglob.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/masters/formsupport.h"
#include "tests/support/companyfixture.h"
#include "tests/support/typing.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class ArpobWindowTest : public OpenMasterWindowFixture {
protected:
    void SetUp() override
    {
        OpenMasterWindowFixture::SetUp();
        Settings[slot::GstOn] = true;
        ProgramDate = QDate(2024, 3, 15);
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')");
        sql("insert into ardata (arpcode, arpname) values ('D2', 'Debtor Two')");
        sql("insert into apdata (arpcode, arpname) values ('C1', 'Creditor One')");
        for (db::Query* q : {&dtaQry->qryArob, &dtaQry->qryApob}) {
            q->close();
            q->open();
        }
    }
    void TearDown() override
    {
        for (db::Query* q : {&dtaQry->qryGlob, &dtaQry->qryArob, &dtaQry->qryApob}) q->close();
        OpenMasterWindowFixture::TearDown();
    }

    // Adds one row through the detail window.
    void addRow(int Tag, const QString& Code, const QString& Invoice, double Amount)
    {
        TfrmArpobdet det(Tag);
        det.show();
        det.edtArpcode->setText(Code);
        det.edtInvref->setText(Invoice);
        det.edtDebit->setValue(Amount);
        ASSERT_TRUE(det.save()) << det.edtArpcode->toolTip().toStdString();
        det.reject();
    }
};

TEST_F(ArpobWindowTest, ControlPanelFollowsTheList)
{
    Settings[slot::OpeningAmount] = 5000.0;
    addRow(mod::AddDebtorsOpeningBalances, "D1", "INV1", 3000.0);
    addRow(mod::AddDebtorsOpeningBalances, "D2", "INV2", 2000.0);
    TfrmArpob form(mod::ManageDebtorsOpeningBalances);
    form.show();
    testsupport::saveShot(&form, "frmarpob.png");
    EXPECT_EQ(form.windowTitle(), "Manage Debtors' Opening Balances (5,000.00)");
    EXPECT_EQ(form.controlText(), "Control=Total");
    EXPECT_EQ(form.controlColour(), PanelColour::Lime);
    EXPECT_EQ(form.grid()->footerText(3), "5,000.00");

    FieldsChanged = false;
    ASSERT_TRUE(form.list().locate("invref", "INV2"));
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(form.lines()->run(ui::LineListEditor::Operation::Delete));
    EXPECT_EQ(prompter_.messages().value(0), "Are you sure you want to delete this opening balance transaction?");
    EXPECT_EQ(form.controlText(), "2,000.00");
    EXPECT_EQ(form.controlColour(), PanelColour::Yellow);
    EXPECT_TRUE(FieldsChanged);
    EXPECT_TRUE(DetailFieldsChanged);
}

// A creditors' control account with a credit opening balance matches a
// creditor's invoice entered as a negative amount; without GST the tax
// column is neither shown nor asked.
TEST_F(ArpobWindowTest, CreditorsWithoutGST)
{
    Settings[slot::GstOn] = false;
    Settings[slot::OpeningAmount] = -800.0;
    {
        TfrmArpobdet det(mod::AddCreditorsOpeningBalances);
        det.show();
        testsupport::saveShot(&det, "frmarpobdet_creditor.png");
        EXPECT_EQ(det.windowTitle(), "Adding Creditor's Opening Balances (Count: 1)");
        EXPECT_EQ(det.edtArpcode->text(), "C1");
        EXPECT_EQ(det.edtDebit->value(), -1.00);
        EXPECT_EQ(det.lblDebit->text(), "&Amount:");
        EXPECT_FALSE(det.edtTaxdebit->isVisible());
        det.edtDebit->setValue(-800.0);
        ASSERT_TRUE(det.save());
        det.reject();
    }
    TfrmArpob form(mod::ManageCreditorsOpeningBalances);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Manage Creditors' Opening Balances (-800.00)");
    EXPECT_EQ(form.controlText(), "Control=Total");
    EXPECT_TRUE(form.grid()->view()->isColumnHidden(4));
    EXPECT_EQ(dtaQry->qryApob.fieldByName("taxdebit").asFloat(), 0.0);
}

TEST_F(ArpobWindowTest, AddingRowsOneAfterAnother)
{
    TfrmArpobdet det(mod::AddDebtorsOpeningBalances);
    det.show();
    EXPECT_EQ(det.windowTitle(), "Adding Debtor's Opening Balances (Count: 1)");
    EXPECT_EQ(det.edtArpcode->text(), "D1");
    EXPECT_EQ(det.edtInvref->text(), "New Invoice");
    EXPECT_EQ(det.edtDebit->value(), 1.00);
    // No rows and no fiscal year: the program date.
    EXPECT_EQ(det.datTrandate->date(), QDate(2024, 3, 15));

    // Field checks.
    det.edtDebit->setValue(0.0);
    EXPECT_FALSE(det.checkField(det.edtDebit));
    EXPECT_EQ(det.edtDebit->toolTip(), "Value cannot be 0.00");
    EXPECT_FALSE(det.cmdOK->isEnabled());
    det.edtInvref->clear();
    EXPECT_FALSE(det.checkField(det.edtInvref));
    EXPECT_EQ(det.edtInvref->toolTip(), "Invoice number cannot be blank");
    det.edtArpcode->clear();
    EXPECT_FALSE(det.checkField(det.edtArpcode));
    EXPECT_EQ(det.edtArpname->text(), "Blank code not allowed");
    // An unknown code opens the lookup; closed without a choice, it stays.
    std::optional<int> looked;
    ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
        looked = r.tag;
        return 0;
    });
    det.edtArpcode->setText("NOPE");
    EXPECT_FALSE(det.checkField(det.edtArpcode));
    ui::setWindowHook({});
    EXPECT_EQ(det.edtArpname->text(), "Code is not valid");
    EXPECT_EQ(det.edtArpcode->text(), "NOPE");

    // A credit item (negative) of the second debtor, dated otherwise.
    det.edtArpcode->setText("D2");
    det.edtInvref->setText("CN1");
    det.edtDebit->setValue(-50.0);
    det.datTrandate->setDate(QDate(2023, 12, 1));
    ASSERT_TRUE(det.save()) << det.edtArpcode->toolTip().toStdString();
    // The next row starts with that party and date.
    EXPECT_EQ(det.windowTitle(), "Adding Debtor's Opening Balances (Count: 2)");
    EXPECT_EQ(det.edtArpcode->text(), "D2");
    EXPECT_EQ(det.edtArpname->text(), "Debtor Two");
    EXPECT_EQ(det.datTrandate->date(), QDate(2023, 12, 1));
    EXPECT_EQ(det.edtInvref->text(), "New Invoice");
    EXPECT_EQ(det.edtDebit->value(), 1.00);
    testsupport::saveShot(&det, "frmarpobdet.png");
    det.reject();

    db::Query& q = dtaQry->qryArob;
    ASSERT_EQ(q.recordCount(), 1);
    q.first();
    EXPECT_EQ(q.fieldByName("arpcode").asString(), "D2");
    EXPECT_EQ(q.fieldByName("debit").asFloat(), -50.0);
    EXPECT_TRUE(q.fieldByName("lNew").asBoolean());
}

// A date that does not exist is marked and never saved as a blank date;
// only a date left blank takes the program date.
TEST_F(ArpobWindowTest, ANewRowIsDatedAsTheOpeningBalancesNotToday)
{
    // The first row: the first day of the fiscal year, the opening date.
    sql("delete from prefer");
    sql("insert into prefer (fiscalmonth1, currentyear) values (7, 2023)");
    {
        TfrmArpobdet det(mod::AddDebtorsOpeningBalances);
        det.show();
        EXPECT_EQ(det.datTrandate->date(), QDate(2023, 7, 1));
        det.datTrandate->setDate(QDate(2023, 6, 20));
        det.edtInvref->setText("OB-1");
        ASSERT_TRUE(det.save());
        det.reject();
    }
    // A later opening of the window: the latest date the rows carry.
    TfrmArpobdet det(mod::AddDebtorsOpeningBalances);
    det.show();
    EXPECT_EQ(det.datTrandate->date(), QDate(2023, 6, 20));
    det.setFieldsChanged(false);
    det.reject();
}

TEST_F(ArpobWindowTest, AnImpossibleDateIsNeverSaved)
{
    TfrmArpobdet det(mod::AddDebtorsOpeningBalances);
    ASSERT_TRUE(testsupport::showActive(&det));
    testsupport::typeAndTab(det.datTrandate, "31/02/2026");
    EXPECT_EQ(det.datTrandate->toolTip(), "Date is not valid");
    EXPECT_EQ(det.datTrandate->text(), "31/02/2026");
    EXPECT_FALSE(det.save());
    EXPECT_EQ(dtaQry->qryArob.recordCount(), 0);
    testsupport::typeAndTab(det.datTrandate, "");
    EXPECT_EQ(det.datTrandate->date(), QDate(2024, 3, 15));
    ASSERT_TRUE(det.save());
    det.reject();
    db::Query& q = dtaQry->qryArob;
    ASSERT_EQ(q.recordCount(), 1);
    q.first();
    EXPECT_EQ(q.fieldByName("trandate").asDate(), QDate(2024, 3, 15));
}

TEST_F(ArpobWindowTest, ChangingAndDisplayingARow)
{
    addRow(mod::AddDebtorsOpeningBalances, "D1", "INV1", 100.0);
    addRow(mod::AddDebtorsOpeningBalances, "D2", "INV2", 200.0);
    dtaQry->qryArob.first();
    {
        TfrmArpobdet det(mod::ChangeDebtorsOpeningBalances);
        det.show();
        EXPECT_EQ(det.windowTitle(), "Changing Debtor's Opening Balances");
        EXPECT_EQ(det.edtInvref->text(), "INV1");
        det.edtDebit->setValue(150.0);
        ASSERT_TRUE(det.save());
    }
    EXPECT_EQ(dtaQry->qryArob.recordCount(), 2);
    ASSERT_TRUE(dtaQry->qryArob.locate("invref", "INV1"));
    EXPECT_EQ(dtaQry->qryArob.fieldByName("debit").asFloat(), 150.0);

    dtaQry->qryArob.first();
    TfrmArpobdet det(mod::DisplayDebtorsOpeningBalances);
    det.show();
    EXPECT_EQ(det.windowTitle(), "Displaying Debtor's Opening Balances");
    EXPECT_FALSE(det.cmdOK->isVisible());
    EXPECT_EQ(det.cmdCancel->text(), "Close");
    EXPECT_TRUE(det.dbNav->cmdNext->isVisible());
    QTest::mouseClick(det.dbNav->cmdLast, Qt::LeftButton);
    EXPECT_EQ(det.edtInvref->text(), "INV2");
    EXPECT_EQ(det.edtArpname->text(), "Debtor Two");
}

// Two rows of one party and invoice are both kept in the list and are one
// invoice, with their sum open, once the opening balances are saved.
TEST_F(ArpobWindowTest, RowsOfOneInvoiceBecomeOneInvoiceOnSave)
{
    sql("insert into prefer (fiscalmonth1, currentyear) values (1, 2024)");
    Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
    sql("insert into glac (glcode, glname, gltype) values ('3000', 'Trade Debtors', 'DL')");
    sql("insert into glac (glcode, glname, gltype) values ('5000', 'Capital', 'BS')");
    sql("insert into gledger (glrecno, trandate, debit, credit, trantype, ob) "
        "select record, '2024-01-01', 5000, 0, 'GLOB', True from glac where glcode='3000'");
    sql("insert into gledger (glrecno, trandate, debit, credit, trantype, ob) "
        "select record, '2024-01-01', 0, 5000, 'GLOB', True from glac where glcode='5000'");
    TfrmGlob glob;
    glob.show();
    // DLOB opens the debtors' list with the control account's amount.
    ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmArpob") return std::nullopt;
        EXPECT_EQ(r.tag.value_or(0), mod::ManageDebtorsOpeningBalances);
        EXPECT_EQ(Settings[slot::OpeningAmount].toDouble(), 5000.0);
        addRow(mod::AddDebtorsOpeningBalances, "D1", "INV1", 3000.0);
        addRow(mod::AddDebtorsOpeningBalances, "D1", "INV1", 2000.0);
        TfrmArpob form(mod::ManageDebtorsOpeningBalances);
        form.show();
        EXPECT_EQ(form.controlText(), "Control=Total");
        return 0;
    });
    QTest::mouseClick(glob.cmdDlob, Qt::LeftButton);
    ui::setWindowHook({});
    EXPECT_EQ(glob.panelText(glob.staDr), "DL OB=GL Ctrl");
    ASSERT_TRUE(glob.cmdSave->isEnabled());
    glob.saveClick();
    EXPECT_EQ(scalar("select count(*) from arledger where invref='INV1' and ob").toInt(), 2);
    EXPECT_EQ(scalar("select sum(\"left\") from arledger where invref='INV1'").toDouble(), 5000.0);
}

}  // namespace
