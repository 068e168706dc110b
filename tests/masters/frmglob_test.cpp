// The general-ledger opening-balances windows, offscreen: the panels and the
// Save button follow the lists, and the detail window adds rows to the list.

#include "platform/ui/widgets/formhelp.h"
#include "core/modulecodes.h"
#include "masters/forms/frmglob.h"
#include "masters/forms/frmglobdet.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/masters/formsupport.h"
#include "tests/support/companyfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the GL opening-balances list window and its detail window offscreen. SetUp seeds fiscal
// month 1 of 2024, a BS bank account, a DL trade debtors account and one debtor; glRow and arRow
// write opening rows to the GL and debtor ledgers. The list window checks GL debits against
// credits and the DL account against the debtors' opening balances, and shows each result in a
// status panel. It keeps Save disabled while such a check fails, with saveNotice giving the
// reason. The detail window adds lines to dtaQry->qryGlob, which the list re-checks through
// balanceCheck and controlCheck.
class GlobWindowTest : public OpenMasterWindowFixture {
protected:
    void SetUp() override
    {
        OpenMasterWindowFixture::SetUp();
        sql("insert into prefer (fiscalmonth1, currentyear) values (1, 2024)");
        Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
        sql("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS')");
        sql("insert into glac (glcode, glname, gltype) values ('3000', 'Trade Debtors', 'DL')");
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')");
    }
    void TearDown() override
    {
        OpenMasterWindowFixture::TearDown();
    }

    // Writes one opening row, flagged ob, on the fiscal start date for the account with that code.
    void glRow(const QString& code, double debit, double credit)
    {
        sql("insert into gledger (glrecno, trandate, tranno, sdesc, debit, credit, trantype, ob) "
            "select record, '2024-01-01', '*B/F*', 'Opening Balance', :d, :c, 'GLOB', True from glac where glcode=:g",
            {{"d", debit}, {"c", credit}, {"g", code}});
    }
    // Writes one opening invoice per debtor, dated before the fiscal start; SetUp seeds only D1.
    void arRow(double debit)
    {
        sql("insert into arledger (arprecno, invref, trandate, debit, trantype, ob) "
            "select record, 'INV1', '2023-12-01', :d, 'OB', True from ardata", {{"d", debit}});
    }
};

TEST_F(GlobWindowTest, DebtorDifferenceBlocksSave)
{
    // The DL account holds 999.99 and the debtors 1000.00, so the panel shows 999.99 - 1000.00 =
    // -0.01 while the GL itself balances.
    glRow("3000", 999.99, 0);
    glRow("1000", 0, 999.99);
    arRow(1000.00);
    TfrmGlob form;
    form.show();
    testsupport::saveShot(&form, "frmglob.png");
    EXPECT_EQ(form.panelText(form.staGl), "GL DR=GL CR");
    EXPECT_EQ(form.panelText(form.staDr), "DL Diff: -0.01");
    EXPECT_EQ(form.panelColour(form.staDr), PanelColour::Yellow);
    // No CL account is seeded, so its panel says so and its button is disabled.
    EXPECT_EQ(form.panelText(form.staCr), "No CL OB");
    EXPECT_FALSE(form.cmdSave->isEnabled());
    EXPECT_TRUE(form.cmdDlob->isEnabled());
    EXPECT_FALSE(form.cmdClob->isEnabled());
    EXPECT_EQ(form.saveNotice(),
              "Save is unavailable: Debtors' opening balances do not agree with the DL control account (DL Diff: -0.01)");
}

TEST_F(GlobWindowTest, TheLineUnderTheListSaysWhySaveWaitsWithoutMovingIt)
{
    // A lone 5.00 debit leaves the GL out of balance by 5.00.
    glRow("1000", 5, 0);
    TfrmGlob form;
    form.show();
    auto* line = form.findChild<QLabel*>("lblSaveNotice");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->toolTip(), "Save is unavailable: GL debits and credits do not balance (GL DR>: 5.00)");
    // The grid's place is taken while the line shows, to prove that hiding the line keeps the
    // room.
    const QRect grid = form.grid()->geometry();
    // Balanced, the line goes and its room stays.
    sql("insert into glac (glcode, glname, gltype) values ('5000', 'Capital', 'BS')");
    glRow("5000", 0, 5);
    // Reopening the query picks up the row written by SQL before the checks are run again.
    dtaQry->qryGlob.close();
    dtaQry->qryGlob.open();
    form.balanceCheck();
    form.controlCheck("all");
    EXPECT_TRUE(form.cmdSave->isEnabled());
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(form.saveNotice(), "");
    // Pending layout events run before the grid is measured again.
    QApplication::processEvents();
    EXPECT_EQ(form.grid()->geometry(), grid);
}

// With no rows everything balances, so the date alone is under test here.
TEST_F(GlobWindowTest, OBDateAfterTheFiscalStartBlocksSave)
{
    TfrmGlob form;
    form.show();
    EXPECT_TRUE(form.cmdSave->isEnabled());
    EXPECT_EQ(form.datObdate->date(), QDate(2024, 1, 1));
    form.datObdate->setDate(QDate(2024, 1, 2));
    // Emitting editingFinished runs the date's check as leaving the box would.
    emit form.datObdate->editingFinished();
    EXPECT_FALSE(form.cmdSave->isEnabled());
    EXPECT_EQ(form.datObdate->toolTip(), "Date cannot be later than the first fiscal date");
    // The line names the field, whose reason does not.
    EXPECT_EQ(form.saveNotice(), "Save is unavailable: Date cannot be later than the first fiscal date (OB Date)");
}

TEST_F(GlobWindowTest, AddingRowsProposesTheBalancingAmountAndSaves)
{
    TfrmGlob form;
    form.show();
    {
        // AmountToApply is cleared first; the first line is then expected to propose 1.00.
        Settings[slot::AmountToApply] = 0.0;
        TfrmGlobdet det(mod::AddGLOpeningBalances);
        det.show();
        EXPECT_EQ(det.windowTitle(), "Adding GL Opening Balances (Count: 1)");
        EXPECT_EQ(det.edtAmt->value(), 1.00);
        det.edtGlcode->setText("1000");
        det.edtAmt->setValue(500.0);
        ASSERT_TRUE(det.save()) << det.edtGlcode->toolTip().toStdString();
        EXPECT_EQ(det.windowTitle(), "Adding GL Opening Balances (Count: 2)");
        // After a 500.00 debit the next line proposes -500.00, the amount that balances it.
        EXPECT_EQ(det.edtAmt->value(), -500.00);
        det.edtGlcode->setText("1000");
        EXPECT_FALSE(det.checkField(det.edtGlcode));
        EXPECT_EQ(det.edtGlcode->toolTip(), "GL code already entered");
        det.edtGlcode->setText("3000");
        ASSERT_TRUE(det.save());
        testsupport::saveShot(&det, "frmglobdet.png");
        det.setFieldsChanged(false);
        det.reject();
    }
    form.balanceCheck();
    form.controlCheck("all");
    EXPECT_EQ(form.panelText(form.staGl), "GL DR=GL CR");
    // 3000 is the DL account; its 500.00 credit against debtors of 0 gives the -500.00 difference.
    EXPECT_EQ(form.panelText(form.staDr), "DL Diff: -500.00");
    EXPECT_FALSE(form.cmdSave->isEnabled());
    // The negative amount went in as a credit.
    EXPECT_TRUE(dtaQry->qryGlob.locate("glcode", "3000"));
    EXPECT_EQ(dtaQry->qryGlob.fieldByName("credit").asFloat(), 500.0);
}

TEST_F(GlobWindowTest, AfterAnAddTheCodeFieldTakesTheFocusAndTheListIsMarkedChanged)
{
    TfrmGlob list;  // opens the list the line goes into
    // FieldsChanged is cleared so the check after the click sees only what the add set.
    FieldsChanged = false;
    Settings[slot::AmountToApply] = 0.0;
    TfrmGlobdet det(mod::AddGLOpeningBalances);
    det.show();
    det.activateWindow();
    // The window must be active before setFocus and hasFocus act as typed keys would.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&det, testsupport::kNoLimit));
    det.edtGlcode->setFocus();
    det.edtGlcode->setText("1000");
    det.edtAmt->setFocus();  // leaving the code checks it
    det.edtAmt->setValue(250.0);
    ASSERT_TRUE(det.cmdOK->isEnabled()) << det.edtGlcode->toolTip().toStdString();
    // The click goes through the OK button's own path rather than save().
    QTest::mouseClick(det.cmdOK, Qt::LeftButton);
    EXPECT_EQ(det.windowTitle(), "Adding GL Opening Balances (Count: 2)");
    EXPECT_TRUE(det.edtGlcode->hasFocus());
    EXPECT_TRUE(FieldsChanged) << "the saved line was handed to the list";
    EXPECT_FALSE(DetailFieldsChanged);
    EXPECT_EQ(Settings[slot::OpeningGLCode].toString(), "1000");
}

TEST_F(GlobWindowTest, SaveWritesAndReports)
{
    sql("insert into glac (glcode, glname, gltype) values ('5000', 'Capital', 'BS')");
    glRow("1000", 10, 0);
    glRow("5000", 0, 10);
    TfrmGlob form;
    form.show();
    ASSERT_TRUE(form.cmdSave->isEnabled());
    form.saveClick();
    EXPECT_EQ(prompter_.messages().value(0), "Opening balances saved successfully");
    // Two rows remain: the save does not add to the balanced rows already there.
    EXPECT_EQ(count("gledger"), 2);
}

}  // namespace
