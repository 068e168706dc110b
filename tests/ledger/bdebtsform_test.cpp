/*
 * Tests the bad-debt detail form and its browser offscreen against one debtor, D1. D1's invoice
 * INV-100 for 1,060.00 carries 60.00 GST and has 300.00 paid against it, leaving 760.00. The
 * detail form is opened with a tag that sets its mode. A field is filled by setting its text and
 * then calling the form's matching exit handler, and results are read from edits, tooltips, labels
 * and the bdebts table. Window and lookup hooks record what the forms open or ask for, and they
 * are cleared again before their records are checked.
 */
#include "ledger/forms/frmbdebts.h"
#include "platform/ui/lookup.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "tests/support/companyfixture.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

class BdebtsForm : public CompanyFixture {
protected:
    // The program date of 15/08/2017 is what the invoice age is measured to.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ProgramDate = QDate(2017, 8, 15);
        Settings[slot::LogUser] = true;
        // User ADMIN, logged in below, holds exactly the four listed codes, including each tag the
        // detail form is opened with.
        sql("insert into mnpsmain (name, realname, override, modules) values ('ADMIN', 'Admin', False, "
            "'_4000705_4000710_4000715_4000720_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        // A single prefer row, so preference reads see only these values.
        sql("delete from prefer");
        sql("insert into prefer (gstretnmonth, gstrate) values (3, 6)");
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')");
        const int debtor = scalar("select record from ardata where arpcode='D1'").toInt();
        sql("insert into sales (arprecno, invno, date, netamt, taxamt, htaxamt) values (:a, 'INV-100', '2017-01-10', "
            "1060, 60, 0)",
            {{"a", debtor}});
        // The invoice row has 760 left. A GLTRAN row for the same invoice carries -300, and 1060 -
        // 300 = 760.
        sql("insert into arledger (arprecno, trandate, invref, ref, debit, \"left\", trantype, tranrecno) values (:a, "
            "'2017-01-10', 'INV-100', 'INV-100', 1060, 760, 'INV', (select max(record) from sales)), (:a, "
            "'2017-02-01', 'INV-100', 'RT1', -300, 0, 'GLTRAN', 9)",
            {{"a", debtor}});
    }

    // setText does not emit editingFinished, so each field's exit handler is run explicitly after
    // the text is set.
    static void type(QLineEdit* e, const QString& text, const std::function<void()>& exit)
    {
        e->setText(text);
        exit();
    }
};

TEST_F(BdebtsForm, AClaimPicksUpTheInvoiceAndKeepsItsAmountOnChange)
{
    TfrmBdebtsdet f(4000705);
    EXPECT_EQ(f.windowTitle(), "Adding Bad Debts (Count: 1)");
    EXPECT_EQ(f.edit("invref")->text(), "*Change Me*");
    type(f.edit("arpcode"), "D1", [&] { f.edtArpcodeExit(); });
    type(f.edit("invref"), "INV-100", [&] { f.edtInvrefExit(); });
    EXPECT_EQ(f.edit("invamt")->text(), "1,060.00");
    EXPECT_EQ(f.edit("invpaid")->text(), "300.00");
    EXPECT_EQ(f.edit("gstpaid")->text(), "60.00");
    EXPECT_EQ(f.edit("invbal")->text(), "760.00");
    // Seven whole months separate 10/01/2017 from the program date of 15/08/2017.
    EXPECT_EQ(f.edit("invage")->text(), "7");
    // Agrees with the GST share of the outstanding balance: 760 × 60 / 1060 = 43.018, shown as
    // 43.02.
    EXPECT_EQ(f.maxClaimable()->text(), "43.02");
    // 60.00 is more than the 43.02 allowed, so the amount is flagged and OK is disabled.
    type(f.edit("gstclaimed"), "60", [&] { f.amountExit("gstclaimed"); });
    EXPECT_EQ(f.edit("gstclaimed")->toolTip(), "GST claimed cannot be more than the GST paid for the outstanding amount");
    EXPECT_FALSE(f.cmdOK()->isEnabled());
    type(f.edit("gstclaimed"), "43.02", [&] { f.amountExit("gstclaimed"); });
    EXPECT_TRUE(f.cmdOK()->isEnabled());
    f.show();
    testsupport::saveShot(&f, "bdebtsdet.png");
    // OK saves and keeps the form open for the next add, raising the count to 2.
    f.cmdOKClick();
    EXPECT_EQ(f.windowTitle(), "Adding Bad Debts (Count: 2)");
    const int record = scalar("select record from bdebts").toInt();
    EXPECT_DOUBLE_EQ(scalar("select gstclaimed from bdebts").toDouble(), 43.02);

    // The same debtor and invoice again is refused.
    type(f.edit("invref"), "INV-100", [&] { f.edtInvrefExit(); });
    // The invoice ref is refused because this debtor already has a claim against that invoice.
    EXPECT_EQ(f.edit("invref")->toolTip(), "Duplicate invoice number for debtor code found");

    // Change mode loads the record named by SavedRecNo.
    Settings[slot::SavedRecNo] = record;
    TfrmBdebtsdet change(4000710);
    EXPECT_EQ(change.edit("gstclaimed")->text(), "43.02");
    EXPECT_EQ(change.edit("invref")->toolTip(), "");
    // After the click the label reads "GST Re&covered:", the received date takes the program date
    // and the balance shows 0.00.
    change.chkClaim()->click();
    EXPECT_EQ(change.lblGstclaimed()->text(), "GST Re&covered:");
    EXPECT_EQ(change.date("rcvdate")->date(), ProgramDate);
    EXPECT_EQ(change.edit("invbal")->text(), "0.00");
}

TEST_F(BdebtsForm, TheBrowserOpensTheDetailAndDeletes)
{
    // Saved through the library call, without the form, so the browser starts with one row.
    BadDebt b = NewBadDebt();
    b.arprecno = scalar("select record from ardata").toInt();
    b.invref = "INV-100";
    ASSERT_TRUE(SaveBadDebt(b, true, "Adding Bad Debts (Count: 1)", "D1").saved());
    TfrmBdebts m;
    ASSERT_EQ(m.grid()->rowCount(), 1);
    EXPECT_EQ(m.grid()->item(0, 2)->text(), "INV-100");
    QStringList opened;
    // Records the class, the tag and SavedRecNo at the moment each form is requested, then
    // cancels.
    ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
        opened << r.formClass + ":" + QString::number(r.tag.value_or(0)) + ":" + Settings[slot::SavedRecNo].toString();
        return ui::ModalCancel;
    });
    // Change sets SavedRecNo to the row's record, while add resets it to 0.
    m.cmdChangeClick();
    m.cmdAddClick();
    ui::setWindowHook(nullptr);
    EXPECT_EQ(opened, QStringList({"TfrmBdebtsdet:4000710:" + QString::number(b.record), "TfrmBdebtsdet:4000705:0"}));
    // Yes answers the delete confirmation, whose text is checked below.
    prompter_.answer(ui::Button::Yes);
    m.cmdDeleteClick();
    EXPECT_EQ(prompter_.messages(), QStringList({"Are you sure you want to DELETE this record?"}));
    EXPECT_EQ(count("bdebts"), 0);
    EXPECT_EQ(m.grid()->rowCount(), 0);
}

}  // namespace

namespace {

// F2 in the debtor, invoice and tax code fields opens each one's lookup; the
// invoice lookup lists the chosen debtor's invoices, and a code chosen is
// checked and picked up as if typed.
TEST_F(BdebtsForm, F2LooksUpTheDebtorItsInvoicesAndTheTaxCode)
{
    QList<std::pair<int, int>> asked;  // lookup code, party record at the time
    // Records each lookup code together with the party record at the time it runs, which shows the
    // invoice lookup runs for the debtor already chosen.
    ui::setLookupRunner([&](int code, const QString&) {
        asked << std::pair{code, Settings[slot::PartyRecNo].toInt()};
        // An empty answer makes the choice false, so the tax code lookup chooses nothing.
        const QHash<int, QString> answers = {{9800000, "D1"}, {9000275, "INV-100"}, {9000255, ""}};
        return ui::LookupChoice{!answers.value(code).isEmpty(), answers.value(code)};
    });
    TfrmBdebtsdet f(4000705);
    const int debtor = scalar("select record from ardata where arpcode='D1'").toInt();
    const QString taxcode = f.edit("taxcode")->text();
    // F2 goes to the fields in this order, so the debtor is chosen before the invoice lookup runs.
    for (const char* field : {"arpcode", "invref", "taxcode"}) {
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(f.edit(QString::fromLatin1(field)), &f2);
    }
    ui::setLookupRunner(nullptr);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].first, 9800000);
    EXPECT_EQ(asked[1], (std::pair{9000275, debtor}));
    EXPECT_EQ(asked[2].first, 9000255);
    EXPECT_EQ(f.edit("arpcode")->text(), "D1");
    EXPECT_EQ(f.edit("invref")->text(), "INV-100");
    EXPECT_EQ(f.edit("invamt")->text(), "1,060.00");
    EXPECT_EQ(f.maxClaimable()->text(), "43.02");
    EXPECT_EQ(f.edit("taxcode")->text(), taxcode);  // nothing chosen: the code stays
}

}  // namespace

namespace {

// The display pages over the browser's rows in its order (invoice date, then
// number), and each row reached shows in its own layout; change and add show
// no navigator.
TEST_F(BdebtsForm, TheDisplayPagesOverTheBrowsersRows)
{
    const int debtor = scalar("select record from ardata").toInt();
    // Saved out of browser order. The browser sorts INV-100 (10 Jan) first, then INV-200 and
    // INV-300, which share 1 March and are ordered by number.
    const std::tuple<const char*, QDate, bool, double> rows[] = {{"INV-300", QDate(2017, 3, 1), false, 5.0},
                                                                  {"INV-100", QDate(2017, 1, 10), true, 43.02},
                                                                  {"INV-200", QDate(2017, 3, 1), true, 12.5}};
    QList<int> records;
    for (const auto& [invref, date, claim, gst] : rows) {
        BadDebt b = NewBadDebt();
        b.arprecno = debtor;
        b.invref = invref;
        b.invdate = date;
        b.claim = claim;
        b.gstclaimed = gst;
        ASSERT_TRUE(SaveBadDebt(b, true, "Adding Bad Debts (Count: 1)", "D1").saved());
        records << b.record;
    }
    // Opens the display on INV-200, the middle row.
    Settings[slot::SavedRecNo] = records[2];  // INV-200: the middle row
    TfrmBdebtsdet f(4000715);
    f.show();
    ASSERT_TRUE(f.navigator()->isVisible());
    EXPECT_EQ(f.edit("invref")->text(), "INV-200");
    f.navigator()->move(ui::RecordNavigator::Move::Next);
    EXPECT_EQ(f.edit("invref")->text(), "INV-300");
    // INV-300 is not a claim, so its label reads Recovered.
    EXPECT_FALSE(f.chkClaim()->isChecked());
    EXPECT_EQ(f.lblGstclaimed()->text(), "GST Re&covered:");
    EXPECT_EQ(f.edit("gstclaimed")->text(), "5.00");
    EXPECT_FALSE(f.navigator()->cmdNext->isEnabled());
    f.navigator()->move(ui::RecordNavigator::Move::First);
    EXPECT_EQ(f.edit("invref")->text(), "INV-100");
    EXPECT_EQ(f.lblGstclaimed()->text(), "GST &Claimed:");
    EXPECT_EQ(f.edit("gstclaimed")->text(), "43.02");
    EXPECT_FALSE(f.navigator()->cmdPrior->isEnabled());
    // Moving with the navigator leaves SavedRecNo on the row it reached.
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), records[1]);
    EXPECT_EQ(count("bdebts"), 3);
    testsupport::saveShot(&f, "bdebtsdet_display.png");

    // The navigator is hidden for add and change tags.
    for (int tag : {4000705, 4000710}) {
        TfrmBdebtsdet d(tag);
        d.show();
        EXPECT_FALSE(d.navigator()->isVisible()) << tag;
    }
}

}  // namespace
