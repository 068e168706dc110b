// A warranty claim invoice changed and shown in the document entry form:
// the save rewrites the lines and, for a numbered invoice, takes its
// ledger rows away and posts the saved rows again in the same transaction;
// a display changes nothing; a failure leaves the invoice and its postings
// as they were.

#include "core/dtamod.h"
#include "core/modulecodes.h"
#include "documents/claiminvoiceentry.h"
#include "documents/forms/frmclaiminvoice.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/remarksmemo.h"
#include "services/claiminvoiceposting.h"
#include "tests/documents/docfixture.h"
#include "tests/support/figuresshown.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Passed as the caption to every save here; the log rows are expected to carry it as their module,
// and the form opened with tag 2012010 is expected to show it as its window title.
const QString Module = QStringLiteral("Changing Warranty Claim Invoices");

// Each test starts from one numbered claim invoice, IV00007, posted against a single warranty
// claim row, on top of the data the document fixture provides.
class ClaimInvoiceEntryTest : public DocFixture {
protected:
    // Record of the IV00007 header made in SetUp, which most tests change, display or compare
    // against.
    int invoice = 0;
    // Record of the wclaims row that each line made here points at through wcrecno; the save is
    // expected to keep that link.
    int claimRecord = 0;

    void SetUp() override
    {
        DocFixture::SetUp();
        // The doubled quote is SQL escaping, so the stored claim number holds one apostrophe,
        // matching the "Claim # WC'1" text in the line descriptions.
        sql("insert into wclaims (tranno, totalcost) values ('WC''1', 250)");
        // The newest record is taken right after the insert; this relies on records growing with
        // each insert.
        claimRecord = scalar("select max(record) from wclaims").toInt();
        // No cash discount, and a number given, so claimInvoice posts it and it starts with ledger
        // rows and a stock movement of 2.
        invoice = claimInvoice("IV00007", 0.0);
    }
    void TearDown() override
    {
        // standOn may have opened this table; it is closed while the data module still exists,
        // before the base teardown runs.
        if (dtaMod) dtaMod->tblWcbill.close();
        DocFixture::TearDown();
    }

    // A claim invoice of one line, 2 x ITEM1 at 125.00, credited to SALES;
    // numbered invoices are posted as Assign posts them.
    int claimInvoice(const char* number, double cdisc)
    {
        // invnoassigned follows the number given: "IV00007" stores 1, "" stores 0. Gross and net
        // are both 250 for the single 2 x 125 line, so any cash discount lives on the header only.
        sql("insert into wcbill (arprecno, date, invno, invnoassigned, payrecno, sprecno, ctrlrecno, grossamt, "
            "cdiscamt, netamt) values (:a, :d, :n, :as, :p, :s, :c, 250, :cd, 250)",
            {{"a", debtor},
             {"d", QDate(2024, 4, 2)},
             {"n", QString::fromLatin1(number)},
             {"as", QString::fromLatin1(number).isEmpty() ? 0 : 1},
             {"p", cashPay},
             {"s", salesman},
             {"c", DCTRL},
             {"cd", cdisc}});
        // The header's record, needed to tie the line to it through salerecno.
        const int rec = scalar("select max(record) from wcbill").toInt();
        // The description holds a CR LF pair, which later tests expect to come back unchanged
        // after a round trip through the line form.
        sql("insert into wcbill2 (salerecno, glrecno, stkrecno, maindesc, adddesc, qty, unitp, grossamt, total, "
            "wcrecno) "
            "values (:r, :g, :i, 'ITEM1 name', :add, 2, 125, 250, 250, :w)",
            {{"r", rec},
             {"g", S},
             {"i", item1},
             {"add", QStringLiteral("Warranty # W1, Claim # WC'1\r\nPump")},
             {"w", claimRecord}});
        // Only a numbered invoice gets ledger rows; an empty number leaves the invoice unposted,
        // which the unnumbered-invoice test relies on.
        if (!QString::fromLatin1(number).isEmpty()) PostClaimInvoice(rec);
        return rec;
    }

    // Every ledger row of the invoice: "glcode D C" for the GL, "AR D", "STK qty".
    QStringList postings(int record)
    {
        QStringList out;
        // The left join keeps a GL row even when its account is missing from glac; it then shows
        // with an empty code rather than vanishing from the comparison.
        const db::Result g =
            sql("select b.glcode, a.debit, a.credit from gledger a left join glac b on "
                "(a.glrecno=b.record) where a.trantype='WCINV' and a.tranrecno=:r order by a.record",
                {{"r", record}});
        // Amounts are written with two decimals, so a debit of 375 reads "375.00" and compares as
        // text against the expected lists.
        for (const db::Row& row : g.rows)
            out << QStringLiteral("%1 %2 %3")
                       .arg(row.value(0).toString())
                       .arg(row.value(1).toDouble(), 0, 'f', 2)
                       .arg(row.value(2).toDouble(), 0, 'f', 2);
        const db::Result a =
            sql("select debit from arledger where trantype='WCINV' and tranrecno=:r order by record", {{"r", record}});
        for (const db::Row& row : a.rows) out << QStringLiteral("AR %1").arg(row.value(0).toDouble(), 0, 'f', 2);
        const db::Result m =
            sql("select qty from stokmove where trantype='WCINV' and tranrecno=:r order by record", {{"r", record}});
        for (const db::Row& row : m.rows) out << QStringLiteral("STK %1").arg(row.value(0).toDouble(), 0, 'f', 2);
        // GL rows come first, then AR, then stock, each in record order, so the expected lists
        // must follow that order.
        return out;
    }

    // Forms built after this read their invoice from the table's current row, so the table is
    // opened on first use, refreshed to see rows inserted through sql() since, and moved onto the
    // record. A failed locate ends only this helper, not the calling test.
    void standOn(int record)
    {
        if (!dtaMod->tblWcbill.active()) dtaMod->tblWcbill.open();
        dtaMod->tblWcbill.refresh();
        ASSERT_TRUE(dtaMod->tblWcbill.locate(QStringLiteral("record"), record));
    }
};

TEST_F(ClaimInvoiceEntryTest, SavingANumberedInvoicePostsItAgainFromTheSavedRows)
{
    // With and without a cash discount: the control account and the party row
    // take the net less the discount, the discount its own account.
    struct Case {
        // Cash discount written on the header before the invoice is posted again.
        double cdisc;
        // The ledger rows expected after the line's quantity is raised from 2 to 3.
        QStringList expected;
    };
    // Worked for the second case: 3 x 125 = 375 credited to sales; the debtor is debited 375 - 10
    // = 365 and the discount account 10, so debits and credits both total 375.
    const Case cases[] = {
        {0.0, {"SALES 0.00 375.00", "DEBTORS 375.00 0.00", "AR 375.00", "STK 3.00"}},
        {10.0, {"SALES 0.00 375.00", "DEBTORS 365.00 0.00", "DISCALLOW 10.00 0.00", "AR 365.00", "STK 3.00"}},
    };
    // With user logging on, each save writes a log row; the two cases give the two rows checked
    // after the loop.
    Settings[slot::LogUser] = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cdisc);
        // Each case begins from the invoice as it would stand freshly posted with its own
        // discount: header discount set, old postings taken away, the line rewritten, stock reset,
        // then posted again.
        sql("update wcbill set cdiscamt=:c where record=:r", {{"c", c.cdisc}, {"r", invoice}});
        RemoveClaimInvoicePostings(invoice);
        sql("delete from wcbill2");
        sql("insert into wcbill2 (salerecno, glrecno, stkrecno, maindesc, qty, unitp, grossamt, total, wcrecno) "
            "values (:r, :g, :i, 'ITEM1 name', 2, 125, 250, 250, :w)",
            {{"r", invoice}, {"g", S}, {"i", item1}, {"w", claimRecord}});
        // Starting from 100 on hand, the post of 2 leaves 98, which the next check confirms before
        // the save.
        sql("update stokdat set qtyonhand=100 where record=:r", {{"r", item1}});
        PostClaimInvoice(invoice);
        EXPECT_EQ(onHand(item1), 98.0);

        ClaimInvoice inv = LoadClaimInvoice(invoice);
        ASSERT_EQ(inv.lines.size(), 1);
        EXPECT_EQ(inv.invno, QStringLiteral("IV00007"));
        // Only the quantity changes; 3 x 125 gives the 375 that the header and line totals are
        // checked against.
        inv.lines[0].qty = 3;
        // Percent, apostrophe and underscore carry meaning in SQL text and LIKE patterns; the
        // reference must come back unchanged.
        inv.othrref = QStringLiteral("50% O'Brien_1");
        SaveClaimInvoice(inv, Module);

        // The save removed the 2-unit postings and posted the saved 3-unit line in their place, so
        // only one set of rows remains.
        EXPECT_EQ(postings(invoice), c.expected);
        EXPECT_EQ(onHand(item1), 97.0);  // the first movement given back, the new one taken
        const db::Result h =
            sql("select grossamt, netamt, cdiscamt, invno, othrref from wcbill where record=:r", {{"r", invoice}});
        EXPECT_EQ(h.value(0, "grossamt").toDouble(), 375.0);
        EXPECT_EQ(h.value(0, "netamt").toDouble(), 375.0);
        // The save keeps the header's cash discount as it was; only gross and net follow the
        // lines.
        EXPECT_EQ(h.value(0, "cdiscamt").toDouble(), c.cdisc);
        EXPECT_EQ(h.value(0, "invno").toString(), QStringLiteral("IV00007"));
        EXPECT_EQ(h.value(0, "othrref").toString(), QStringLiteral("50% O'Brien_1"));
        const db::Result l =
            sql("select qty, grossamt, total, wcrecno from wcbill2 where salerecno=:r", {{"r", invoice}});
        // Still one line: the save rewrote the lines instead of adding the changed one beside the
        // old.
        ASSERT_EQ(l.rows.size(), 1);
        EXPECT_EQ(l.value(0, "total").toDouble(), 375.0);
        EXPECT_EQ(l.value(0, "wcrecno").toInt(), claimRecord);
        // Every row stands once: the postings agree with the invoice.
        EXPECT_EQ(sumOf("select sum(debit) - sum(credit) from gledger where trantype='WCINV'"), 0.0);
    }
    // Each save logged once, as a changed invoice under the form's caption.
    const db::Result log = sql("select module, action, remarks from userlog order by record");
    // Exactly two rows, one per case's save, so the direct posting and removal calls in the loop
    // log nothing.
    ASSERT_EQ(log.rows.size(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(log.value(r, "module").toString(), Module);
        EXPECT_EQ(log.value(r, "action").toString(), QStringLiteral("CHANGE"));
        EXPECT_EQ(log.value(r, "remarks").toString(), QStringLiteral("IV00007"));
    }
}

TEST_F(ClaimInvoiceEntryTest, AnUnnumberedInvoiceIsSavedWithoutPostings)
{
    // An empty number makes an unnumbered invoice, never posted by claimInvoice.
    const int open = claimInvoice("", 0.0);
    ClaimInvoice inv = LoadClaimInvoice(open);
    // The new line is copied from the stored one, so account, descriptions and claim link carry
    // over; only item, quantity, price and discount differ.
    ClaimInvoiceLine extra = inv.lines[0];
    // A record that matches no stored line, so the save has to insert it as a new row.
    extra.record = -999;
    extra.stkrecno = item2;
    extra.qty = 1;
    extra.unitp = 40;
    // 10 % of 1 x 40 is 4, stored as the new line's cash discount and taken off the header gross.
    extra.discprct = 10;
    inv.lines.append(extra);
    SaveClaimInvoice(inv, Module);
    EXPECT_TRUE(postings(open).isEmpty());
    // No stock movement is taken for an unposted invoice, so ITEM2's quantity stays where the
    // fixture left it.
    EXPECT_EQ(onHand(item2), 100.0);
    EXPECT_EQ(sumOf("select grossamt from wcbill where record=:r", {{"r", open}}), 286.0);  // 250 + 40 - 4
    EXPECT_EQ(sumOf("select cdiscamt from wcbill2 where stkrecno=:i", {{"i", item2}}), 4.0);
    // The numbered invoice beside it is left alone.
    EXPECT_EQ(postings(invoice), (QStringList{"SALES 0.00 250.00", "DEBTORS 250.00 0.00", "AR 250.00", "STK 2.00"}));
}

TEST_F(ClaimInvoiceEntryTest, AFailedSaveLeavesInvoiceLinesAndPostingsAsTheyWere)
{
    // Taken before the failing save so the rollback can be compared row for row.
    const QStringList before = postings(invoice);
    Settings[slot::LogUser] = true;
    // Every WCINV insert into gledger now aborts, so the save fails only after the old postings
    // have been removed and the lines rewritten inside its transaction; everything must come back
    // on rollback.
    native(
        "CREATE TRIGGER failgl BEFORE INSERT ON gledger WHEN NEW.trantype='WCINV' "
        "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    ClaimInvoice inv = LoadClaimInvoice(invoice);
    inv.lines[0].qty = 5;
    // The failure reaches the caller as an exception rather than a result to inspect.
    EXPECT_THROW(SaveClaimInvoice(inv, Module), std::exception);
    EXPECT_EQ(postings(invoice), before);
    // Still 98: the giving-back of the first movement was rolled back together with the rest.
    EXPECT_EQ(onHand(item1), 98.0);
    // Quantity still 2, not the 5 that was attempted.
    EXPECT_EQ(sumOf("select qty from wcbill2 where salerecno=:r", {{"r", invoice}}), 2.0);
    EXPECT_EQ(sumOf("select netamt from wcbill where record=:r", {{"r", invoice}}), 250.0);
    EXPECT_EQ(count("userlog"), 0);  // the log row went with the save

    // A deleted invoice is not brought back by a save.
    sql("delete from wcbill2");
    sql("delete from wcbill");
    EXPECT_THROW(SaveClaimInvoice(inv, Module), std::exception);
    EXPECT_EQ(count("wcbill2"), 0);
}

TEST_F(ClaimInvoiceEntryTest, HeaderChecks)
{
    struct Case {
        const char* code;
        QString message;
    };
    // A blank code, an unknown code and a known one; a known party gives an empty message.
    const Case parties[] = {{"", "Field cannot be blank"}, {"NOPE", "Code is not valid"}, {"D001", ""}};
    for (const Case& c : parties)
        EXPECT_EQ(CheckClaimInvoiceParty(QString::fromLatin1(c.code)).message, c.message) << c.code;
    EXPECT_EQ(CheckClaimInvoiceParty("NOPE").name, QStringLiteral("Unknown Code"));
    // No batch dates apply; the entry dates and the GST lock do.
    Settings[slot::BatchesOn] = true;
    Settings[slot::BatchDateFrom] = QDate(2024, 5, 1);
    Settings[slot::BatchDateTo] = QDate(2024, 5, 31);
    EXPECT_EQ(CheckClaimInvoiceDate(QDate(2024, 12, 31)), QString());
    // A day past the range's end, 31/12/2024, is refused with the range named in the message.
    EXPECT_EQ(CheckClaimInvoiceDate(QDate(2025, 1, 1)),
              QStringLiteral("Date is not within the preference's allowed date range of 01/01/2023 to 31/12/2024"));
    // The GST lock date itself is refused, since the date must be after the last tax period's end.
    EXPECT_EQ(CheckClaimInvoiceDate(QDate(2024, 3, 31)),
              QStringLiteral("Date must be after the last GST ending tax period of 31/03/2024"));
    EXPECT_EQ(CheckClaimInvoiceItem("ITEM1").record, item1);
    EXPECT_EQ(CheckClaimInvoiceItem("NOPE").message, QStringLiteral("Code is not valid"));
    // Control accounts are refused as line accounts even though the code exists.
    EXPECT_EQ(CheckClaimInvoiceGlCode("DEBTORS"),
              QStringLiteral("Debtors'/creditors' control codes cannot be used here"));
}

TEST_F(ClaimInvoiceEntryTest, ChangeInTheFormThroughTheRegistry)
{
    standOn(invoice);
    // Cleared first so the check after the save shows that the save set it.
    Settings[slot::DataChanged] = false;
    TfrmClaimInvoice form(2012010);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Changing Warranty Claim Invoices"));
    EXPECT_EQ(form.edtArpcode->text(), QStringLiteral("D001"));
    EXPECT_EQ(form.edtArpname->text(), QStringLiteral("Kedai Runcit Ah Seng"));
    EXPECT_EQ(form.edtInvno->text(), QStringLiteral("IV00007"));
    // The invoice number is read-only while the form changes an existing invoice.
    EXPECT_TRUE(form.edtInvno->isReadOnly());
    EXPECT_EQ(form.cboPaytype->currentText(), QStringLiteral("Cash"));
    EXPECT_EQ(form.cboSprecno->currentText(), QStringLiteral("Ali bin Abu"));
    EXPECT_EQ(form.total(0)->value(), 250.0);
    EXPECT_TRUE(form.saveButton()->isEnabled());

    // A line changed through the line form.
    {
        TfrmClaimInvoiceLine line(ui::FormMode::Changing, &form.lineList(), 0, form.lineContext(), &form);
        line.show();
        EXPECT_EQ(line.edtCode->text(), QStringLiteral("ITEM1"));
        // The memo shows a plain line feed where the stored text has CR LF.
        EXPECT_EQ(line.memAdddesc->toPlainText(), QStringLiteral("Warranty # W1, Claim # WC'1\nPump"));
        // A zero quantity fails the field check and puts the reason in the field's tool tip.
        line.edtQty->setValue(0);
        EXPECT_FALSE(line.checkField(line.edtQty));
        EXPECT_EQ(line.edtQty->toolTip(), QStringLiteral("Value must be more than 0"));
        line.edtQty->setValue(4);
        // 4 x 125 = 500, less the 20 discount, gives the 480 total checked next.
        line.edtDiscamt->setValue(20);
        EXPECT_TRUE(line.checkField(line.edtQty));
        EXPECT_TRUE(line.checkField(line.edtDiscamt));
        EXPECT_EQ(line.edtTotal->value(), 480.0);
        EXPECT_TRUE(line.save());
    }
    // The saved line reaches the grid and the totals only after this refresh.
    form.refreshLines();
    EXPECT_EQ(form.total(0)->value(), 480.0);
    // The grid footer shows the line totals' sum in column 5 as formatted text.
    EXPECT_EQ(form.lines()->grid()->footerText(5), QStringLiteral("480.00"));
    form.resize(760, 520);
    testsupport::saveShot(&form, "frmclaiminvoice.png");

    // A date outside the allowed range keeps Save disabled.
    form.datDate->setDate(QDate(2025, 1, 1));
    EXPECT_FALSE(form.checkField(form.datDate));
    EXPECT_FALSE(form.saveButton()->isEnabled());
    form.datDate->setDate(QDate(2024, 4, 3));
    EXPECT_TRUE(form.checkField(form.datDate));
    // The save posts again from the saved 4-unit line at 480.
    EXPECT_TRUE(form.save());
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    EXPECT_EQ(postings(invoice), (QStringList{"SALES 0.00 480.00", "DEBTORS 480.00 0.00", "AR 480.00", "STK 4.00"}));
    EXPECT_EQ(scalar("select date from wcbill where record=:r", {{"r", invoice}}).toDate(), QDate(2024, 4, 3));
    // Ledger rows take the header's new date, so posting happens after the date change is saved.
    EXPECT_EQ(scalar("select trandate from gledger where trantype='WCINV' order by record").toDate(),
              QDate(2024, 4, 3));
    // 98 after the fixture's post; 2 given back and 4 taken gives 96.
    EXPECT_EQ(onHand(item1), 96.0);
    // The description keeps its CR LF break through the line form.
    EXPECT_EQ(scalar("select adddesc from wcbill2").toString(), QStringLiteral("Warranty # W1, Claim # WC'1\r\nPump"));
}

// The claim invoice's line changed to 1 @ 8.99 and one of 1,000,000 @
// 1,234.56 added through the line form: their quantities, prices, discounts
// and totals show whole in the grid at the window's own size and maximized
// at 1366 x 768, and the footer sums the totals (the grid has them as the
// text it shows, "1,234,560,000.00").
TEST_F(ClaimInvoiceEntryTest, TheLinesFiguresShowWithoutScrolling)
{
    standOn(invoice);
    TfrmClaimInvoice form(2012010);
    form.show();
    const struct {
        ui::FormMode mode;
        int line;
        double qty, unitp;
    } lines[] = {{ui::FormMode::Changing, 0, 1, 8.99}, {ui::FormMode::Adding, -1, 1000000, 1234.56}};
    for (const auto& l : lines) {
        TfrmClaimInvoiceLine line(l.mode, &form.lineList(), l.line, form.lineContext(), &form);
        line.show();
        // Code and account are set and checked for both lines, so the added line has an item and
        // an account like the stored one.
        line.edtCode->setText(QStringLiteral("ITEM1"));
        ASSERT_TRUE(line.checkField(line.edtCode));
        line.edtGlcode->setText(QStringLiteral("SALES"));
        ASSERT_TRUE(line.checkField(line.edtGlcode));
        line.edtQty->setValue(l.qty);
        line.edtUnitp->setValue(l.unitp);
        ASSERT_TRUE(line.checkField(line.edtQty));
        ASSERT_TRUE(line.checkField(line.edtUnitp));
        ASSERT_TRUE(line.save());
    }
    form.refreshLines();
    // 1,000,000 x 1,234.56 = 1,234,560,000.00, plus 8.99 from the changed line.
    EXPECT_EQ(form.lines()->grid()->footerText(5), QStringLiteral("1,234,560,008.99"));
    // Each clipped column is named in the joined text; empty text means every figure fits at both
    // sizes.
    EXPECT_EQ(testsupport::figureColumnsCutAtBothSizes(&form).join("; ").toStdString(), "");
    testsupport::saveShot(&form, "frmclaiminvoice_1366.png");
    // The lines were never saved; the form is marked unchanged before it goes out of scope at the
    // end of the test.
    form.setFieldsChanged(false);
}

TEST_F(ClaimInvoiceEntryTest, AnAddedLineTakesTheDebtorsPriceAndAChangedLineKeepsItsOwn)
{
    // A price of 11 with a discount of 1 for this debtor, ITEM2 and salesman, valid from 1 to 30
    // April 2024.
    sql("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price, discamt, discprct) values "
        "(:a, :i, :s, :d1, :d2, 11, 1, 0)",
        {{"a", debtor}, {"i", item2}, {"s", salesman}, {"d1", QDate(2024, 4, 1)}, {"d2", QDate(2024, 4, 30)}});
    standOn(invoice);
    TfrmClaimInvoice form(2012010);
    form.show();

    // Adding: the price table row whose dates hold the invoice's date, else
    // the item's base price.
    struct Case {
        QDate date;
        const char* code;
        double unitp, discamt;
    };
    // 2 April falls inside the price row's dates: 2 x 11 - 1 = 21. ITEM1 has no row and takes its
    // base 50.00. 2 May falls outside, so ITEM2 takes its base 12.50.
    const Case cases[] = {
        {QDate(2024, 4, 2), "ITEM2", 11.00, 1.00},
        {QDate(2024, 4, 2), "ITEM1", 50.00, 0.00},
        {QDate(2024, 5, 2), "ITEM2", 12.50, 0.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The date is set and checked on the header first, so the line form's price lookup sees
        // it.
        form.datDate->setDate(c.date);
        ASSERT_TRUE(form.checkField(form.datDate));
        TfrmClaimInvoiceLine line(ui::FormMode::Adding, &form.lineList(), -1, form.lineContext(), &form);
        line.show();
        // The quantity is set before the code, so the total worked out when the code is checked
        // already uses 2.
        line.edtQty->setValue(2);
        line.edtCode->setText(QString::fromLatin1(c.code));
        EXPECT_TRUE(line.checkField(line.edtCode));
        EXPECT_EQ(line.edtUnitp->value(), c.unitp);
        EXPECT_EQ(line.edtDiscamt->value(), c.discamt);
        EXPECT_EQ(line.edtTotal->value(), 2 * c.unitp - c.discamt);
    }

    // Changing: a new code on a stored line keeps the line's price.
    form.datDate->setDate(QDate(2024, 4, 2));
    ASSERT_TRUE(form.checkField(form.datDate));
    TfrmClaimInvoiceLine line(ui::FormMode::Changing, &form.lineList(), 0, form.lineContext(), &form);
    line.show();
    // A new code on a stored line does not look up a price; the 125 unit price stays and 2 x 125
    // gives the 250 total checked below.
    line.edtCode->setText(QStringLiteral("ITEM2"));
    EXPECT_TRUE(line.checkField(line.edtCode));
    EXPECT_EQ(line.edtUnitp->value(), 125.00);
    EXPECT_EQ(line.edtDiscamt->value(), 0.00);
    EXPECT_TRUE(line.save());
    EXPECT_EQ(form.lineList()[0].stkrecno, item2);
    EXPECT_EQ(form.lineList()[0].total, 250.00);
}

TEST_F(ClaimInvoiceEntryTest, AnUnknownPaymentTypeOrSalesmanIsAddedThroughItsCodeForm)
{
    struct Case {
        bool payment;
        ui::Button reply;
        const char* opened;  // the window the registry was asked for; "" none
        bool taken;          // the new row added and selected
    };
    const Case cases[] = {
        {true, ui::Button::Yes, "TfrmAreadet:1000305", true},
        {false, ui::Button::Yes, "TfrmSpdet:1000105", true},
        {true, ui::Button::No, "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        // A new name for each case, counting up from 1, with an apostrophe, a percent sign and an
        // underscore.
        const QString typed = QStringLiteral("O'Brien 50%_") + QString::number(++n);
        QStringList opened;
        int module = 0;
        // Every access check passes, so the offer to add is not refused for rights.
        ui::setAccessCheck([](int) { return true; });
        // Stands in for opening the code form: records the window and tag asked for, checks the
        // opened-from-form flag, keeps the module in force, then inserts the new row under the
        // name the code form was given and returns Ok.
        ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
            opened << r.formClass + ":" + QString::number(r.tag.value_or(0));
            EXPECT_TRUE(OpenedFromForm);
            module = CodeTableModule;
            sql(c.payment ? "insert into paytype (code, name) values (:c, :n)"
                          : "insert into sp (code, name) values (:c, :n)",
                {{"c", QStringLiteral("N%1").arg(n)}, {"n", NotInListValue}});
            return ui::ModalOk;
        });
        standOn(invoice);
        TfrmClaimInvoice form(2012010);
        form.show();
        ui::LookupCombo* combo = c.payment ? form.cboPaytype : form.cboSprecno;
        prompter_.clear();
        prompter_.answer(c.reply);
        // Emitted as the combo would emit it for typed text it does not hold.
        emit combo->notInList(typed);
        // Both hooks are cleared before the checks, so the next case and later tests start without
        // them.
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        EXPECT_EQ(prompter_.messages().value(0), c.payment ? QStringLiteral("Payment type not found. Do you wish to add?")
                                                           : QStringLiteral("Salesman not found. Do you wish to add?"));
        EXPECT_EQ(opened.join(","), QString::fromLatin1(c.opened));
        // The flag is set only while the code form is open and cleared again once it returns.
        EXPECT_FALSE(OpenedFromForm);
        if (c.payment && c.reply == ui::Button::Yes) {
            EXPECT_EQ(module, mod::ManagePaymentTypes);
        }
        EXPECT_EQ(combo->currentText() == typed, c.taken);
        // When the user answers No, nothing is added and nothing is left to save.
        if (!c.taken) continue;
        const int added = scalar(c.payment ? "select record from paytype where name=:n" : "select record from sp where name=:n",
                                 {{"n", typed}})
                              .toInt();
        // The combo's key is the new row's record, which the save then stores on the header.
        EXPECT_EQ(combo->keyValue().toInt(), added);
        EXPECT_TRUE(form.save());
        EXPECT_EQ(scalar(c.payment ? "select payrecno from wcbill where record=:r" : "select sprecno from wcbill where record=:r",
                         {{"r", invoice}})
                      .toInt(),
                  added);
    }
}

TEST_F(ClaimInvoiceEntryTest, TheClaimTagsOpenTheVariantAndOtherTagsTheDocumentForm)
{
    standOn(invoice);
    ui::WindowRegistry registry;
    // The base form stays registered under its class name and reports 7 when opened.
    registry.add(QStringLiteral("TfrmSalesdet"), [](const ui::WindowRequest&) { return 7; });
    AddClaimInvoiceVariant(registry, "TfrmSalesdet");
    // A tag outside the claim invoice tags reaches the base form, which returns 7.
    EXPECT_EQ(registry.open({QStringLiteral("TfrmSalesdet"), 1000910, QString()}), 7);
    QString opened;
    // Runs inside the modal loop the next open starts: records the dialog's class and title, then
    // rejects it so that open can return.
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" ") + w->windowTitle();
            w->reject();
        }
    });
    EXPECT_EQ(registry.open({QStringLiteral("TfrmSalesdet"), 2012015, QString()}), ui::ModalCancel);
    EXPECT_EQ(opened, QStringLiteral("TfrmClaimInvoice Displaying Warranty Claim Invoices"));
}

TEST_F(ClaimInvoiceEntryTest, DisplayIsReadOnlyAndMovesThroughTheInvoices)
{
    const int second = claimInvoice("IV00009", 0.0);
    // The second invoice is locked so its status label shows once the navigator reaches it.
    sql("update wcbill set locked=True where record=:r", {{"r", second}});
    standOn(invoice);
    Settings[slot::DataChanged] = false;
    TfrmClaimInvoice form(2012015);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Displaying Warranty Claim Invoices"));
    // In display mode Save is hidden, fields are read-only and lines cannot be added; the
    // navigator is shown instead.
    EXPECT_FALSE(form.saveButton()->isVisible());
    EXPECT_TRUE(form.datDate->isReadOnly());
    EXPECT_FALSE(form.lines()->button(ui::LineListEditor::Operation::Add)->isVisible());
    EXPECT_TRUE(form.navigator()->isVisible());
    EXPECT_EQ(form.edtInvno->text(), QStringLiteral("IV00007"));
    // The label is hidden for the unlocked first invoice and shown for the locked one.
    EXPECT_FALSE(form.lblStatus->isVisible());
    form.navigator()->move(ui::RecordNavigator::Move::Next);
    EXPECT_EQ(form.edtInvno->text(), QStringLiteral("IV00009"));
    EXPECT_TRUE(form.lblStatus->isVisible());
    EXPECT_TRUE(form.lblStatus->text().startsWith(QStringLiteral(" Status: Lck")));
    testsupport::saveShot(&form, "frmclaiminvoice_display.png");
    form.reject();
    // Browsing and closing without saving leaves the data-changed flag false and the postings
    // untouched.
    EXPECT_FALSE(Settings[slot::DataChanged].toBool());
    EXPECT_EQ(postings(invoice), (QStringList{"SALES 0.00 250.00", "DEBTORS 250.00 0.00", "AR 250.00", "STK 2.00"}));
}

}  // namespace
