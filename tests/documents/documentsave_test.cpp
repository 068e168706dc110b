// The save of a document: numbering, header, lines and every posting in one
// transaction, the reversal of an earlier save, and the failures that must
// leave nothing behind.

#include "tests/documents/docfixture.h"

#include "documents/documentchecks.h"
#include "platform/db/textfit.h"
#include "tests/support/saveoutcomes.h"

namespace {

// Drives SaveDocument directly, with no windows. Each test builds a DocumentSaveRequest with the
// fixture's request and line helpers, which fill in the totals before the save, and then reads the
// written tables back through sql, scalar, count, sumOf, glRows and onHand. The fixture starts
// with the next invoice number at 12 and both items at 100 on hand, so a test's first invoice is
// IV00012. A test that edits a request after building it runs totals again before saving. Failure
// tests take a snapshot of counts, the next number and stock, and compare it afterwards. tax gives
// the text that glRows prints after "tax=".
QString tax(int rec)
{
    return QString::number(rec);
}

}  // namespace

class DocumentSave : public DocFixture {};

TEST_F(DocumentSave, NewInvoicePostsEveryLedgerAndDrawsTheNextFreeNumber)
{
    // Two SR lines: 2 x 50.00 + 1 x 50.00 = 150.00 gross. SR tax at 6 % is 9.00, so net is 159.00
    // with nothing to round, and these totals are already on the request before SaveDocument runs.
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001",
                                    {line(item1, 2, 50.00, SR), line(item2, 1, 50.00, SR)});
    EXPECT_DOUBLE_EQ(r.totals.gross, 150.00);
    EXPECT_DOUBLE_EQ(r.totals.net, 159.00);
    EXPECT_DOUBLE_EQ(r.totals.rounding, 0.00);
    // No number is typed, so the next invoice number is drawn, returned in res.number and written
    // back into the request's header.
    const DocumentSaveResult res = SaveDocument(r);
    ASSERT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
    EXPECT_EQ(res.number, "IV00012");
    EXPECT_EQ(res.message, "Invoice number successfully assigned");
    EXPECT_EQ(r.header.invno, "IV00012");
    // The save puts the new header's record into Settings and raises the data-changed flag.
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), res.record);
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());

    const db::Result h = sql("select invno, grossamt, taxamt, netamt, roundamt, arprecno, ctrlrecno, batchrecno "
                             "from sales where record=:r", {{"r", res.record}});
    EXPECT_EQ(h.value(0, "invno").toString(), "IV00012");
    EXPECT_DOUBLE_EQ(h.value(0, "grossamt").toDouble(), 150.00);
    EXPECT_DOUBLE_EQ(h.value(0, "taxamt").toDouble(), 9.00);
    EXPECT_DOUBLE_EQ(h.value(0, "netamt").toDouble(), 159.00);
    EXPECT_DOUBLE_EQ(h.value(0, "roundamt").toDouble(), 0.00);
    EXPECT_EQ(h.value(0, "arprecno").toInt(), debtor);
    EXPECT_EQ(h.value(0, "ctrlrecno").toInt(), DCTRL);

    // One GL row per account: sales 150.00 and output tax 9.00 are credited against the 159.00
    // debit to the debtors' control, so the entry balances.
    EXPECT_EQ(glRows("INV", res.record),
              QStringList({"SALES D=0.00 C=150.00 T=9.00 tax=" + tax(SR) + " L2=0",
                           "GST-OUT D=0.00 C=9.00 T=9.00 tax=" + tax(SR) + " L2=0",
                           "DEBTORS D=159.00 C=0.00 T=0.00 tax=0 L2=rec"}));
    // A single debtors' ledger row holds the whole net as its debit and as the amount still left,
    // with its 9.00 of tax.
    const db::Result ar = sql("select debit, taxdebit, left, invref, batchrecno from arledger where tranrecno=:r",
                              {{"r", res.record}});
    ASSERT_EQ(ar.rows.size(), 1);
    EXPECT_DOUBLE_EQ(ar.value(0, "debit").toDouble(), 159.00);
    EXPECT_DOUBLE_EQ(ar.value(0, "taxdebit").toDouble(), 9.00);
    EXPECT_DOUBLE_EQ(ar.value(0, "left").toDouble(), 159.00);
    EXPECT_EQ(ar.value(0, "batchrecno").toInt(), 3);
    // Each line gives one stock movement and one detail row. item1 drops from 100 to 98 and item2
    // from 100 to 99, by the quantities sold.
    EXPECT_EQ(scalar("select count(*) from stokmove where trantype='INV' and tranrecno=:r", {{"r", res.record}}).toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from salesdet where salerecno=:r", {{"r", res.record}}).toInt(), 2);
    EXPECT_DOUBLE_EQ(onHand(item1), 98);
    EXPECT_DOUBLE_EQ(onHand(item2), 99);
    // The save also sets the cost-refresh flag in prefer and logs one ADD entry with the invoice
    // number as its remarks.
    EXPECT_TRUE(scalar("select rfshcost from prefer").toBool());
    EXPECT_EQ(scalar("select count(*) from userlog where action='ADD' and remarks='IV00012'").toInt(), 1);

    // A number taken meanwhile is skipped.
    sql("update prefer set nextinvno=12");
    DocumentSaveRequest again = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50.00, SR)});
    const DocumentSaveResult second = SaveDocument(again);
    ASSERT_EQ(second.outcome, DocumentSaveResult::Saved);
    // With nextinvno set back to 12 while IV00012 already exists, the draw steps past it to
    // IV00013 and leaves the counter at 14, one past the number used.
    EXPECT_EQ(second.number, "IV00013");
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 14);
}

TEST_F(DocumentSave, LineDiscountsAndRoundingGetRowsOfTheirOwnWithoutNetSales)
{
    // With postnetsales off, sales is credited the amount before line discount, and the discount
    // gets a row of its own.
    sql("update prefer set postnetsales=False");
    // 3 x 3.3333 = 9.9999, which rounds to 10.00 gross. The last argument, 10, takes 1.00 off,
    // leaving 9.00; 6 % tax on that is 0.54, so the line total is 9.54.
    DocLine a = line(item1, 3, 3.3333, SR, 0, 10);
    EXPECT_DOUBLE_EQ(a.grossamt, 10.00);
    EXPECT_DOUBLE_EQ(a.cdiscamt, 1.00);
    EXPECT_DOUBLE_EQ(a.taxamt, 0.54);
    EXPECT_DOUBLE_EQ(a.total, 9.54);
    EXPECT_DOUBLE_EQ(a.xdiscamt, 1.00);
    // The totals use the discounted line: 9.00 + 10.03 = 19.03 gross, plus 0.54 tax gives 19.57.
    // That rounds to the nearest five sen as 19.55, so rounding is -0.02.
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {a, line(item2, 1, 10.03, 0)});
    EXPECT_DOUBLE_EQ(r.totals.gross, 19.03);
    EXPECT_DOUBLE_EQ(r.totals.subTotal, 19.57);
    EXPECT_DOUBLE_EQ(r.totals.rounding, -0.02);
    EXPECT_DOUBLE_EQ(r.totals.net, 19.55);
    const DocumentSaveResult res = SaveDocument(r);
    ASSERT_EQ(res.outcome, DocumentSaveResult::Saved);
    // Debits 19.55 + 1.00 + 0.02 = 20.57 equal credits 20.03 + 0.54. The -0.02 of rounding is
    // posted as a positive debit to ROUNDING.
    EXPECT_EQ(glRows("INV", res.record),
              QStringList({"SALES D=0.00 C=20.03 T=0.54 tax=" + tax(SR) + " L2=0",
                           "GST-OUT D=0.00 C=0.54 T=0.54 tax=" + tax(SR) + " L2=0",
                           "DEBTORS D=19.55 C=0.00 T=0.00 tax=0 L2=rec",
                           "DISCALLOW D=1.00 C=0.00 T=0.00 tax=0 L2=rec",
                           "ROUNDING D=0.02 C=0.00 T=0.00 tax=0 L2=rec"}));
    EXPECT_DOUBLE_EQ(sumOf("select sum(debit)-sum(credit) from gledger"), 0.0);
    EXPECT_DOUBLE_EQ(scalar("select roundamt from sales").toDouble(), -0.02);
}

TEST_F(DocumentSave, CreditorsInvoiceWithHeaderDiscountAndHeaderTax)
{
    // A creditors' invoice with the typed number A-77: 10 x 12.50 + 6 x 12.50 = 200.00 before
    // discount.
    DocumentSaveRequest r = request(DocKind::ApInvoice, "C001",
                                    {line(item1, 10, 12.50, 0, PUR), line(item2, 6, 12.50, 0, PUR)}, "A-77");
    r.header.discprct = 10;
    r.header.taxrecno = TX;
    r.header.htaxamt = 10.80;
    // Header discount and header tax are set after request built the totals, so totals runs again:
    // 10 % of 200.00 is 20.00, and 180.00 plus the typed 10.80 of tax is 190.80.
    totals(r);
    EXPECT_DOUBLE_EQ(r.totals.headerDisc, 20.00);
    EXPECT_DOUBLE_EQ(r.totals.net, 190.80);
    const DocumentSaveResult res = SaveDocument(r);
    ASSERT_EQ(res.outcome, DocumentSaveResult::Saved);
    // A typed number is kept as typed and reported as not assigned.
    EXPECT_EQ(res.number, "A-77");
    EXPECT_FALSE(res.numberAssigned);
    // Purchases 200.00 and input tax 10.80 are debited (210.80) against creditors 190.80 and
    // discount received 20.00. The header tax code marks every row except purchases.
    EXPECT_EQ(glRows("APINV", res.record),
              QStringList({"PURCHASES D=200.00 C=0.00 T=0.00 tax=0 L2=0",
                           "CREDITORS D=0.00 C=190.80 T=10.80 tax=" + tax(TX) + " L2=rec",
                           "DISCRCV D=0.00 C=20.00 T=10.80 tax=" + tax(TX) + " L2=rec",
                           "GST-IN D=10.80 C=0.00 T=10.80 tax=" + tax(TX) + " L2=rec"}));
    // Creditors' ledger amounts are stored with their sign turned, so the invoice's 190.80 and its
    // tax appear as negative debits.
    EXPECT_DOUBLE_EQ(sumOf("select debit from apledger where tranrecno=:r", {{"r", res.record}}), -190.80);
    EXPECT_DOUBLE_EQ(sumOf("select taxdebit from apledger where tranrecno=:r", {{"r", res.record}}), -10.80);
    // Buying adds stock: 100 + 10 and 100 + 6.
    EXPECT_DOUBLE_EQ(onHand(item1), 110);
    EXPECT_DOUBLE_EQ(onHand(item2), 106);
    // Only the percentage was set, so discamt stays 0, while the 20.00 worked out from it is
    // stored in cdiscamt.
    const db::Result h = sql("select discamt, discprct, cdiscamt from apinv");
    EXPECT_DOUBLE_EQ(h.value(0, "discamt").toDouble(), 0);
    EXPECT_DOUBLE_EQ(h.value(0, "cdiscamt").toDouble(), 20.00);

    // The supplier's number is typed: empty is refused by the number check.
    EXPECT_EQ(CheckDocumentNumber({DocKind::ApInvoice, "", true, false, 0}), "Field cannot be blank");
}

TEST_F(DocumentSave, CreditNoteRowsFollowTheirInvoicesAndAgreeWithTheControlRow)
{
    DocumentSaveRequest i1 = request(DocKind::SalesInvoice, "D001", {line(item1, 3, 50.00, SR)});
    ASSERT_EQ(SaveDocument(i1).outcome, DocumentSaveResult::Saved);  // IV00012, 159.00
    DocumentSaveRequest i2 = request(DocKind::SalesInvoice, "D001", {line(item2, 2, 20.00, SR)});
    ASSERT_EQ(SaveDocument(i2).outcome, DocumentSaveResult::Saved);  // IV00013, 42.40
    // Adds up what is still owed on one invoice across all its debtors' ledger rows.
    auto left = [&](const char* inv) {
        return sumOf("select sum(left) from arledger where invref=:i", {{"i", QString::fromLatin1(inv)}});
    };

    DocLine l1 = line(item1, 1, 50.00, SR, SRET);
    l1.invno = "IV00012";
    DocLine l2 = line(item2, 1, 20.00, SR, SRET);
    l2.invno = "IV00013";
    // 53.00 (50.00 + 3.00 tax) + 21.20 (20.00 + 1.20 tax) = 74.20.
    DocumentSaveRequest cn = request(DocKind::ArCreditNote, "D001", {l1, l2});
    EXPECT_DOUBLE_EQ(cn.totals.net, 74.20);
    const DocumentSaveResult res = SaveDocument(cn);
    ASSERT_EQ(res.outcome, DocumentSaveResult::Saved);
    // There is one credit-note row per invoice named, in record order, each a negative debit of
    // that invoice's share. IV00012 is left with 159.00 - 53.00 = 106.00.
    const db::Result rows =
        sql("select invref, debit from arledger where trantype='ARCN' order by record");
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.value(0, "invref").toString(), "IV00012");
    EXPECT_DOUBLE_EQ(rows.value(0, "debit").toDouble(), -53.00);
    EXPECT_EQ(rows.value(1, "invref").toString(), "IV00013");
    EXPECT_DOUBLE_EQ(rows.value(1, "debit").toDouble(), -21.20);
    EXPECT_DOUBLE_EQ(left("IV00012"), 106.00);
    // Returns and their tax are debited and the control is credited: 70.00 + 4.20 = 74.20.
    EXPECT_EQ(glRows("ARCN", res.record),
              QStringList({"SALESRET D=70.00 C=0.00 T=4.20 tax=" + tax(SR) + " L2=0",
                           "GST-OUT D=4.20 C=0.00 T=4.20 tax=" + tax(SR) + " L2=0",
                           "DEBTORS D=0.00 C=74.20 T=0.00 tax=0 L2=rec"}));
    // item1: 100 - 3 sold + 1 returned = 98.
    EXPECT_DOUBLE_EQ(onHand(item1), 98);

    // Both lines moved to IV00013: IV00012 is whole again.
    cn.adding = false;
    cn.lines[0].invno = "IV00013";
    // Saving again as a change takes back the note's earlier postings before posting anew. IV00012
    // gets its 53.00 back, the note still has two ARCN rows and two detail rows, and the returned
    // unit is not counted in twice.
    ASSERT_EQ(SaveDocument(cn).outcome, DocumentSaveResult::Saved);
    EXPECT_DOUBLE_EQ(left("IV00012"), 159.00);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='ARCN'").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from arcn2").toInt(), 2);
    EXPECT_DOUBLE_EQ(onHand(item1), 98);

    // With the GST in the header instead of the lines, the party rows still
    // add up to the control row.
    DocLine h1 = line(item1, 1, 50.00, 0, SRET);
    h1.invno = "IV00012";
    DocLine h2 = line(item2, 1, 20.00, 0, SRET);
    h2.invno = "IV00012";
    DocumentSaveRequest hn = request(DocKind::ArCreditNote, "D001", {h1, h2});
    hn.header.taxrecno = SR;
    hn.header.htaxamt = 4.20;
    // Both lines are on IV00012 with no line tax. The 4.20 is 6 % of the 70.00, set in the header
    // before totals runs again.
    totals(hn);
    const DocumentSaveResult hres = SaveDocument(hn);
    ASSERT_EQ(hres.outcome, DocumentSaveResult::Saved);
    // This note's party rows add up to -74.20, matching the control account's 74.20 credit for the
    // same note.
    EXPECT_DOUBLE_EQ(sumOf("select sum(debit) from arledger where trantype='ARCN' and tranrecno=:r", {{"r", hres.record}}),
                     -74.20);
    EXPECT_DOUBLE_EQ(sumOf("select credit from gledger where trantype='ARCN' and tranrecno=:r and glrecno=:c",
                           {{"r", hres.record}, {"c", DCTRL}}),
                     74.20);
}

TEST_F(DocumentSave, WhatEachOtherKindPosts)
{
    // Cash sale: no party row, the cash-sale account instead of the control.
    DocumentSaveRequest cash = request(DocKind::SalesInvoice, "!CASH", {line(item1, 1, 50.00, SR)});
    // Only cashSale and the cash debtor's code mark this request; the walk-in name goes into the
    // header.
    cash.cashSale = true;
    cash.header.csarpname = "Walk-in";
    const DocumentSaveResult c = SaveDocument(cash);
    ASSERT_EQ(c.outcome, DocumentSaveResult::Saved);
    EXPECT_EQ(scalar("select count(*) from arledger").toInt(), 0);
    // 50.00 + 3.00 tax is debited to the cash-sale account.
    EXPECT_DOUBLE_EQ(sumOf("select debit from gledger where glrecno=:g", {{"g", CASHS}}), 53.00);
    EXPECT_EQ(scalar("select csarpname from sales where record=:r", {{"r", c.record}}).toString(), "Walk-in");

    // Delivery order for future supply: stock only.
    DocumentSaveRequest future = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50.00, SR)});
    future.do4supp = true;
    const DocumentSaveResult f = SaveDocument(future);
    ASSERT_EQ(f.outcome, DocumentSaveResult::Saved);
    EXPECT_EQ(scalar("select count(*) from gledger where tranrecno=:r", {{"r", f.record}}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from arledger where tranrecno=:r", {{"r", f.record}}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from stokmove where tranrecno=:r", {{"r", f.record}}).toInt(), 1);

    // Consignment: "CSN" movements only.
    const int ledgerRows = count("gledger");
    DocumentSaveRequest csn = request(DocKind::Consignment, "D001", {line(item2, 4, 12.50, 0)});
    const DocumentSaveResult s = SaveDocument(csn);
    ASSERT_EQ(s.outcome, DocumentSaveResult::Saved);
    EXPECT_EQ(scalar("select count(*) from stokmove where trantype='CSN' and tranrecno=:r", {{"r", s.record}}).toInt(), 1);
    EXPECT_EQ(count("gledger"), ledgerRows);
    EXPECT_EQ(s.message, "Consignment number successfully assigned");

    // Quotation and purchase order: numbered from their keys, nothing posted.
    sql("update prefer set nextqtno=5, qtprefix='QT', qtlpad=3, nextpono=8, poprefix='PO', polpad=3");
    const int moves = count("stokmove");
    // The number is the prefix followed by the next number padded to lpad digits: QT + 005.
    DocumentSaveRequest qt = request(DocKind::Quotation, "D001", {line(item1, 1, 50.00, SR)});
    const DocumentSaveResult q = SaveDocument(qt);
    ASSERT_EQ(q.outcome, DocumentSaveResult::Saved);
    EXPECT_EQ(q.number, "QT005");
    EXPECT_EQ(q.message, "Quotation number successfully assigned");
    DocumentSaveRequest po = request(DocKind::PurchaseOrder, "C001", {line(item1, 1, 50.00, TX, PUR)});
    const DocumentSaveResult p = SaveDocument(po);
    ASSERT_EQ(p.outcome, DocumentSaveResult::Saved);
    // PO + 008, built the same way from the purchase-order keys.
    EXPECT_EQ(p.number, "PO008");
    // Neither document moves stock or posts to the GL, though the order's line is stored in
    // porder2.
    EXPECT_EQ(count("stokmove"), moves);
    EXPECT_EQ(count("gledger"), ledgerRows);
    EXPECT_EQ(scalar("select count(*) from porder2 where salerecno=:r", {{"r", p.record}}).toInt(), 1);
}

// An older company whose preferences make numbers longer than its
// documents keep: the save of a new document, under the window's refusal of
// cut texts, says which number and which preferences, not the field the
// number would have gone into; nothing is written and the number is not
// drawn. A stored document, whose number fits, still changes.
TEST_F(DocumentSave, ANumberTheDocumentCannotKeepRefusesTheSave)
{
    // Saved first, so that IV00012 exists before the inv preferences are lengthened below.
    DocumentSaveRequest stored = request(DocKind::SalesInvoice, "D001", {line(item1, 2, 50.00, SR)});
    const DocumentSaveResult first = SaveDocument(stored);
    ASSERT_EQ(first.outcome, DocumentSaveResult::Saved);

    // One kind per case: the stem of its preference columns and the wording its refusal uses.
    struct Case {
        DocKind kind;
        const char* party;
        const char* stem;
        const char* name;
    };
    const Case cases[] = {
        {DocKind::SalesInvoice, "D001", "inv", "sales invoice"},
        {DocKind::Consignment, "D001", "csn", "consignment delivery"},
        {DocKind::ArCreditNote, "D001", "cn", "debtors' credit note"},
        {DocKind::ArDebitNote, "D001", "dn", "debtors' debit note"},
        {DocKind::Quotation, "D001", "qt", "quotation"},
        {DocKind::PurchaseOrder, "C001", "po", "purchase order"},
        {DocKind::ApDebitNote, "C001", "cdn", "creditors' debit note"},
    };
    for (const Case& c : cases) {
        const QString stem = c.stem;
        const QString name = c.name;
        const DocumentKindInfo& k = KindInfo(c.kind);
        SCOPED_TRACE(c.stem);
        // 10 + 5 digits + 10 = 25 characters, over the 20 a number can hold. Setting the next
        // number to 3 makes the expected number known in advance.
        sql(QStringLiteral("update prefer set %1prefix='ABCDEFGHIJ', %1suffix='KLMNOPQRST', %1lpad=5, next%1no=3")
                .arg(stem));
        // Counts of the kind's header and line tables and of every table a save writes, plus the
        // next number and item1's stock, taken before and after the save.
        const auto state = [&] {
            QStringList rows;
            for (const char* t : {k.headerTable, k.lineTable, "stokmove", "arledger", "apledger", "gledger", "userlog"})
                rows << QString::number(count(t));
            rows << scalar("select next" + stem + "no from prefer").toString() << QString::number(onHand(item1));
            return rows;
        };
        const QStringList before = state();
        DocumentSaveRequest r = request(c.kind, c.party, {line(item1, 1, 10.00, 0)});
        DocumentSaveResult res;
        {
            // The guard lives only in this block, so it covers just the save and not the checks
            // that follow.
            const db::RefuseCutTexts whole({k.headerTable, k.lineTable});
            res = SaveDocument(r);
        }
        EXPECT_EQ(res.outcome, DocumentSaveResult::Failed);
        EXPECT_EQ(res.ending, SaveOutcome::Refused);
        EXPECT_EQ(res.message, QString("The %1 number ABCDEFGHIJ00003KLMNOPQRST has 25 characters; it can have at "
                                       "most 20. Shorten the %1 prefix or suffix, or use fewer digits, in the "
                                       "preferences.")
                                   .arg(name));
        EXPECT_EQ(state(), before);
        // The refused number is never written into the request.
        EXPECT_TRUE(r.header.invno.isEmpty());
    }

    // The inv preferences are still the long ones set in the first case. Changing the stored
    // invoice still saves, because no number is drawn and IV00012 is kept.
    DocumentSaveRequest change = stored;
    change.adding = false;
    change.lines << line(item2, 1, 20.00, SR);
    totals(change);
    const DocumentSaveResult changed = SaveDocument(change);
    ASSERT_EQ(changed.outcome, DocumentSaveResult::Saved) << changed.message.toStdString();
    EXPECT_EQ(scalar("select invno from sales where record=:r", {{"r", first.record}}).toString(), "IV00012");
}

TEST_F(DocumentSave, SavingAChangedInvoiceAgainLeavesOneSetOfRows)
{
    // Consignment links are set so their survival through the later saves can be checked.
    DocLine l = line(item1, 2, 50.00, SR);
    l.csnrecno = 41;
    l.csnsalerecno = 42;
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {l, line(item2, 1, 50.00, SR)});
    const DocumentSaveResult first = SaveDocument(r);
    ASSERT_EQ(first.outcome, DocumentSaveResult::Saved);
    const QStringList gl = glRows("INV", first.record);
    r.adding = false;
    // Two more saves as a change. The GL rows and every row count below match the first save, so
    // earlier rows are replaced, not added to.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(SaveDocument(r).outcome, DocumentSaveResult::Saved);
    EXPECT_EQ(glRows("INV", first.record), gl);
    EXPECT_EQ(count("salesdet"), 2);
    EXPECT_EQ(count("arledger"), 1);
    EXPECT_EQ(count("stokmove"), 2);
    EXPECT_EQ(count("sales"), 1);
    // 100 - 2, not reduced again by the two later saves.
    EXPECT_DOUBLE_EQ(onHand(item1), 98);
    // One CHANGE entry for each later save.
    EXPECT_EQ(scalar("select count(*) from userlog where action='CHANGE'").toInt(), 2);
    const db::Result links = sql("select csnrecno, csnsalerecno from salesdet where stkrecno=:s", {{"s", item1}});
    EXPECT_EQ(links.value(0, "csnrecno").toInt(), 41);
    EXPECT_EQ(links.value(0, "csnsalerecno").toInt(), 42);
}

TEST_F(DocumentSave, LinesAreStoredInTheOrderTypedInOrd)
{
    // ordrec values are out of typing order: item1 11, item2 1, nonStock 6.
    DocLine a = line(item1, 1, 1, 0), b = line(item2, 1, 2, 0), c = line(nonStock, 1, 3, 0);
    a.ordrec = 11;
    b.ordrec = 1;
    c.ordrec = 6;
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {a, b, c});
    const DocumentSaveResult res = SaveDocument(r);
    ASSERT_EQ(res.outcome, DocumentSaveResult::Saved);
    // Ordered by record, that is, the order the lines were written: ascending ordrec gives item2,
    // nonStock, item1.
    const db::Result rows = sql("select stkrecno from salesdet where salerecno=:r order by record", {{"r", res.record}});
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(rows.rows[0].value(0).toInt(), item2);
    EXPECT_EQ(rows.rows[1].value(0).toInt(), nonStock);
    EXPECT_EQ(rows.rows[2].value(0).toInt(), item1);
}

TEST_F(DocumentSave, AnEngineErrorAtTheLastPostingLeavesNothing)
{
    QVector<DocLine> lines;
    // Ten lines that alternate item2 (even i) and item1 (odd i), priced 10.00 to 19.00.
    for (int i = 0; i < 10; ++i) lines << line(i % 2 ? item1 : item2, 1, 10.00 + i, SR);
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", lines);
    // The trigger aborts any GL insert for the debtors' control account, and the engine's text
    // "forced" is added to the failure message.
    native(QStringLiteral("create trigger fail_control before insert on gledger when new.glrecno=%1 "
                          "begin select raise(abort, 'forced'); end")
               .arg(DCTRL));
    const QStringList tables{"sales", "salesdet", "stokmove", "arledger", "gledger", "userlog"};
    QMap<QString, int> before;
    for (const QString& t : tables) before[t] = count(t);
    const DocumentSaveResult res = SaveDocument(r);
    EXPECT_EQ(res.outcome, DocumentSaveResult::Failed);
    EXPECT_EQ(res.message, "This transaction could not be saved at this time. Please try again later.\nforced");
    // Every table is back to its count, stock is untouched and the counter is still 12, so the
    // whole transaction was rolled back.
    for (const QString& t : tables) EXPECT_EQ(count(t), before[t]) << t.toStdString();
    EXPECT_DOUBLE_EQ(onHand(item1), 100);
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 12);
    // The request keeps all its lines and gets no number, so it can be saved again as it is.
    EXPECT_TRUE(r.header.invno.isEmpty());
    EXPECT_EQ(r.lines.size(), 10);

    native("drop trigger fail_control");
    const DocumentSaveResult retry = SaveDocument(r);
    ASSERT_EQ(retry.outcome, DocumentSaveResult::Saved);
    // The number drawn in the failed attempt was not used up.
    EXPECT_EQ(retry.number, "IV00012");
}

// A new invoice and a change of a stored one (stock, party and GL postings),
// stopped by another workstation's lock, its maintenance job or an engine
// failure: each says why, nothing is half-written, only failures are logged.
TEST_F(DocumentSave, EachEndingOfASaveIsToldAndLeavesNothingWritten)
{
    // Reads the diagnostics log kept under DataDir, to count what the failures write there.
    testsupport::DiagnosticsLog log(DataDir);
    DocumentSaveRequest stored = request(DocKind::SalesInvoice, "D001", {line(item1, 2, 50.00, SR)});
    const DocumentSaveResult first = SaveDocument(stored);
    ASSERT_EQ(first.outcome, DocumentSaveResult::Saved);
    // A snapshot of every table an invoice save writes, the stored invoice's GL rows, the next
    // number and item1's stock.
    const auto state = [&] {
        QStringList rows;
        for (const char* t : {"sales", "salesdet", "stokmove", "arledger", "gledger", "userlog"})
            rows << QString::number(count(t));
        rows << glRows("INV", first.record);
        rows << scalar("select nextinvno from prefer").toString() << QString::number(onHand(item1));
        return rows;
    };
    const QStringList before = state();

    // A typed number equal to the stored invoice's is refused, and nothing is written.
    DocumentSaveRequest duplicate = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 5, SR)}, first.number);
    const DocumentSaveResult refused = SaveDocument(duplicate);
    EXPECT_EQ(refused.outcome, DocumentSaveResult::Refused);
    EXPECT_EQ(refused.message, "Duplicate invoice number found");
    EXPECT_EQ(state(), before);

    // Each stop from saveStops is held around two saves: a new invoice, and a change of the stored
    // one that adds 3 x 20.00 of item2 and is totalled again.
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        SCOPED_TRACE(c.name);
        DocumentSaveRequest add = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 10.00, SR)});
        DocumentSaveRequest change = stored;
        change.adding = false;
        change.lines << line(item2, 3, 20.00, SR);
        totals(change);
        QList<DocumentSaveResult> results;
        {
            // The stop is in force only inside this block, with gledger as its table.
            testsupport::StoppedSaves stop(c, DataDir, conn(), "gledger");
            results << SaveDocument(add) << SaveDocument(change);
        }
        // Both saves fail with the stop's own ending, and with its message after the standard
        // retry text.
        for (const DocumentSaveResult& res : results) {
            EXPECT_EQ(res.outcome, DocumentSaveResult::Failed);
            EXPECT_EQ(res.ending, c.outcome);
            EXPECT_EQ(res.message,
                      "This transaction could not be saved at this time. Please try again later.\n" + c.message);
        }
        // Neither the new invoice nor the stored one is changed, and no number was drawn.
        EXPECT_TRUE(add.header.invno.isEmpty());
        EXPECT_EQ(state(), before);
    }
    // Across all the stops, each running two saves, the log holds two entries in all. Both name
    // SaveDocument, and the text mentions the injected engine failure.
    EXPECT_EQ(log.entries(), 2);
    EXPECT_EQ(log.text().count("SaveDocument"), 2);
    EXPECT_TRUE(log.text().contains("injected engine failure"));
}

TEST_F(DocumentSave, ChecksBeforeSavingAndTypedDuplicates)
{
    struct Case {
        DocKind kind;
        const char* message;
    };
    // Every kind refuses a save with no lines, each in its own wording.
    for (const Case& c : {Case{DocKind::SalesInvoice, "Invoice transaction cannot be saved if there are no details"},
                          Case{DocKind::ApInvoice, "Invoice transaction cannot be saved if there are no details"},
                          Case{DocKind::Quotation, "Quotation transaction cannot be saved if there are no details"},
                          Case{DocKind::PurchaseOrder,
                               "Purchase order transaction cannot be saved if there are no details"},
                          Case{DocKind::ArCreditNote, "Credit note transaction cannot be saved if there are no details"},
                          Case{DocKind::ApDebitNote, "Debit note transaction cannot be saved if there are no details"},
                          Case{DocKind::Consignment,
                               "Consignment transaction cannot be saved if there are no details"}}) {
        DocumentSaveRequest r = request(c.kind, "D001", {});
        const DocumentSaveResult res = SaveDocument(r);
        EXPECT_EQ(res.outcome, DocumentSaveResult::Refused);
        EXPECT_EQ(res.message, c.message);
    }
    // None of the refused saves wrote a header.
    EXPECT_EQ(count("sales"), 0);

    // Net -0.01: refused on a creditors' invoice and an unrounded debtors'
    // invoice; five-sen rounding makes the debtors' one 0.00, which is saved.
    DocumentSaveRequest ap = request(DocKind::ApInvoice, "C001", {line(nonStock, 1, -0.01, 0, PUR)}, "N-1");
    // A single line of -0.01 makes the creditors' invoice net -0.01, which is refused.
    EXPECT_EQ(SaveDocument(ap).message, "The invoice amount cannot be negative");
    // With rounding off, -0.01 stays negative and the debtors' invoice is refused too.
    Settings[slot::RoundingOn] = false;
    DocumentSaveRequest ar = request(DocKind::SalesInvoice, "D001", {line(nonStock, 1, -0.01, 0)});
    EXPECT_EQ(SaveDocument(ar).message, "The invoice amount cannot be negative");
    // With rounding on, -0.01 rounds to 0.00 at five sen, so once totals runs again the same
    // request saves.
    Settings[slot::RoundingOn] = true;
    totals(ar);
    EXPECT_DOUBLE_EQ(ar.totals.net, 0.00);
    EXPECT_EQ(SaveDocument(ar).outcome, DocumentSaveResult::Saved);
    // The refused creditors' invoice left no header.
    EXPECT_EQ(count("apinv"), 0);

    // A typed number stored meanwhile (another workstation) is refused inside
    // the save; case does not matter.
    DocumentSaveRequest one = request(DocKind::ApInvoice, "C001", {line(item1, 1, 5, 0, PUR)}, "A-88");
    ASSERT_EQ(SaveDocument(one).outcome, DocumentSaveResult::Saved);
    // The same number in lower case.
    DocumentSaveRequest two = request(DocKind::ApInvoice, "C001", {line(item1, 1, 5, 0, PUR)}, "a-88");
    const int moves = count("stokmove");
    const DocumentSaveResult refused = SaveDocument(two);
    EXPECT_EQ(refused.outcome, DocumentSaveResult::Refused);
    EXPECT_EQ(refused.message, "Duplicate invoice number found");
    EXPECT_EQ(count("apinv"), 1);
    // Refused inside the save, with no stock moved and no second header.
    EXPECT_EQ(count("stokmove"), moves);
}

TEST_F(DocumentSave, HostileTextIsStoredAsText)
{
    // SQL-like text goes into the invoice number, the party's code and name, and the signing user.
    const QString nasty = QStringLiteral("X'; DELETE FROM SALES; --");
    const QString code = QStringLiteral("O'K;--");
    const int bad = party("ardata", code, "Quote ' Name");
    // The number is cut to 20 characters, the most a number can hold.
    DocumentSaveRequest r = request(DocKind::SalesInvoice, code, {line(item1, 1, 50.00, SR)}, nasty.left(20));
    r.signingUser = QStringLiteral("O'Brien; drop table sales --");
    const DocumentSaveResult res = SaveDocument(r);
    ASSERT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
    // Still exactly one header, so none of the text was run as SQL.
    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(scalar("select arprecno from sales").toInt(), bad);
    EXPECT_EQ(scalar("select invno from sales").toString(), nasty.left(20));
    // The signing user's text matches no user record, and 0 is stored.
    EXPECT_EQ(scalar("select siguserrecno from sales").toInt(), 0);
    // The party check finds the record of the code with the quote in it.
    EXPECT_EQ(CheckDocumentParty(DocKind::SalesInvoice, code).record, bad);
}
