// The warranty claim window, offscreen: the expiry and lock of the warranty,
// the unit-cost proposals, bill by time, the drawn claim number, and a claim
// already invoiced shown with its internal invoice number.

#include "assets/forms/frmwcdet.h"
#include "assets/warranties.h"
#include "core/dtamod.h"
#include "platform/ui/widgets/edits.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/shots.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class WcdetWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor one')");
        // The second item's code holds a quote plus the LIKE wildcards _ and %, so the item lookup
        // below finds it only if the code is matched literally.
        sql("insert into stokdat (code, name, baseprice) values ('W1', 'Pump', 80.00), ('W''2_%', 'Seal', 12.50)");
        sql("update prefer set wcprefix='WC', wclpad=3, nextwcno=1");
        // One warranty, WN1 on item W1, runs from 2024-01-01 to 2024-12-31. It has a single limit
        // on W1 of at most 2 units at unit cost 50, ending on the same day. SaveWarranty writes it
        // before any test opens the window.
        WarrantyData w;
        w.wno = QStringLiteral("WN1");
        w.arpcode = QStringLiteral("D1");
        w.stkcode = QStringLiteral("W1");
        w.pdate = QDate(2024, 1, 1);
        w.enddate = QDate(2024, 12, 31);
        WarrantyLimit l;
        l.stkcode = QStringLiteral("W1");
        l.maxqty = 2;
        l.unitcost = 50.00;
        l.enddate = QDate(2024, 12, 31);
        w.limits = {l};
        SaveWarranty(w);
    }
};

TEST_F(WcdetWindowTest, AddChecksProposesAndDrawsTheNumber)
{
    // A claim WC001 is already stored. That is why the title below counts 1, and why the save
    // draws WC002 although the next number in prefer is 1.
    sql("insert into wclaims (tranno) values ('WC001')");
    TfrmWcdet form(2011005);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Warranty Claims (Count: 1)"));
    form.edtWno->setText("WN1");
    // The warranty's end date itself is still accepted, so the expiry check is inclusive. The next
    // day, 2025-01-01, is refused and the tooltip names the end date.
    form.datTrandate->setDate(QDate(2024, 12, 31));
    EXPECT_TRUE(form.checkField(form.edtWno));
    form.datTrandate->setDate(QDate(2025, 1, 1));
    EXPECT_FALSE(form.checkField(form.edtWno));
    EXPECT_EQ(form.edtWno->toolTip(), QStringLiteral("Warranty has already expired on 31/12/2024"));
    form.datTrandate->setDate(QDate(2024, 5, 1));
    EXPECT_TRUE(form.checkField(form.edtWno));

    // Typing an item proposes its base price; in add mode the limit wins.
    form.edtStkcode->setText("W'2_%");
    // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to run the
    // proposal as typing would.
    emit form.edtStkcode->textEdited(form.edtStkcode->text());
    EXPECT_TRUE(form.checkField(form.edtStkcode));
    // The warranty has no limit on this item, so its base price of 12.50 is proposed.
    EXPECT_EQ(form.edtUnitcost->value(), 12.50);
    EXPECT_EQ(form.lblStkname->text(), QStringLiteral("Seal"));
    form.edtStkcode->setText("W1");
    emit form.edtStkcode->textEdited(form.edtStkcode->text());
    EXPECT_TRUE(form.checkField(form.edtStkcode));
    // W1's base price is 80, but its warranty limit of 50 is proposed instead.
    EXPECT_EQ(form.edtUnitcost->value(), 50.00);

    // Bill by time: 09:00 to 10:30 is 90 minutes; equal times leave 0, refused.
    form.chkBillbytime->click();
    // Ticking bill by time enables the start and end date-times that the quantity is worked out
    // from.
    EXPECT_TRUE(form.datStartdate->isEnabled());
    form.datStartdate->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    form.datEnddate->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 30)));
    EXPECT_TRUE(form.checkField(form.datEnddate));
    EXPECT_EQ(form.edtQty->value(), 90.00);
    // The total is the 90-minute quantity times the unit cost of 50, shown with grouping and two
    // decimals.
    EXPECT_EQ(form.lblTotalcost->text(), QStringLiteral("4,500.00"));
    form.datEnddate->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    // The result is not checked here; what matters is the zero quantity and the mark on it.
    form.checkField(form.datEnddate);
    EXPECT_EQ(form.edtQty->value(), 0.0);
    EXPECT_TRUE(form.isMarked(form.edtQty));
    EXPECT_EQ(form.edtQty->toolTip(), QStringLiteral("Value must be more than 0.00"));
    // 09:00 to 09:30 gives 30 minutes, which clears the mark. At unit cost 50 that makes the total
    // of 1500 checked after the save.
    form.datEnddate->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
    EXPECT_TRUE(form.checkField(form.datEnddate));
    EXPECT_FALSE(form.isMarked(form.edtQty));

    form.memDesc->setPlainText("Pump replaced");
    EXPECT_TRUE(form.recheckFields());
    testsupport::saveShot(&form, "frmwcdet.png");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Claims number successfully auto-assigned"));
    // record>1 picks the row the save added, since WC001 was inserted first.
    EXPECT_EQ(scalar("select tranno from wclaims where record>1").toString(), QStringLiteral("WC002"));
    EXPECT_EQ(scalar("select totalcost from wclaims where tranno='WC002'").toDouble(), 1500.00);
    EXPECT_EQ(scalar("select billbytime from wclaims where tranno='WC002'").toBool(), true);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Warranty Claims (Count: 2)"));

    // The next claim, against a warranty locked meanwhile, is refused.
    sql("update warranty set locked=True");
    // The warranty is locked after the save, so a transaction date well inside its term is still
    // refused, now for the lock.
    form.datTrandate->setDate(QDate(2024, 6, 1));
    form.edtWno->setText("WN1");
    EXPECT_FALSE(form.checkField(form.edtWno));
    EXPECT_EQ(form.edtWno->toolTip(), QStringLiteral("Warranty has already been locked"));
}

TEST_F(WcdetWindowTest, InvoicedClaimShowsItsInvoiceAndKeepsExternalFieldsShut)
{
    // The internal invoice IV00007 is linked to the claim through invrecno. The claim number WC'1
    // carries a quote, so it must come back unchanged.
    sql("insert into wcbill (invno) values ('IV00007')");
    sql("insert into wclaims (tranno, wrecno, stkrecno, trandate, \"desc\", qty, unitcost, totalcost, tobill, invrecno) "
        "values ('WC''1', (select record from warranty), (select record from stokdat where code='W1'), '2024-05-01', "
        "'Repair', 1, 30, 30, True, (select record from wcbill))");
    // The change-mode window takes its claim from the data module's tables. They are opened and
    // put on their first row before the window is built, and closed at the end so later tests find
    // them closed.
    dtaMod->tblWarranty.open();
    dtaMod->tblWclaims.open();
    dtaMod->tblWclaims.first();
    TfrmWcdet form(2011010);
    form.show();
    EXPECT_EQ(form.edtTranno->text(), QStringLiteral("WC'1"));
    EXPECT_EQ(form.edtWno->text(), QStringLiteral("WN1"));
    EXPECT_EQ(form.lblInvno->text(), QStringLiteral("IV00007"));
    // For a claim that is already invoiced, the external invoice number cannot be edited. No
    // auto-assign notice shows, because the claim already has its number.
    EXPECT_FALSE(form.edtExtinvno->isEnabled());
    EXPECT_FALSE(form.lblAutoassign->isVisible());
    // Change mode proposes only the base price, never the limit.
    form.edtStkcode->setText("W1");
    emit form.edtStkcode->textEdited(form.edtStkcode->text());
    form.checkField(form.edtStkcode);
    EXPECT_EQ(form.edtUnitcost->value(), 80.00);
    form.edtUnitcost->setValue(35.00);
    EXPECT_TRUE(form.save());
    // The save changes the existing row in place: the total follows the new unit cost times
    // quantity 1, and there is still one claim.
    EXPECT_EQ(scalar("select totalcost from wclaims where tranno='WC''1'").toDouble(), 35.00);
    EXPECT_EQ(count("wclaims"), 1);
    dtaMod->tblWclaims.close();
    dtaMod->tblWarranty.close();
}

}  // namespace
