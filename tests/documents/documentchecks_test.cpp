// The header and line checks, the line calculation, the totals and the
// price lookup.

#include "tests/documents/docfixture.h"

#include "core/utils.h"
#include "documents/documentcalc.h"
#include "documents/documentchecks.h"
#include "documents/documentkinds.h"
#include "platform/db/schema.h"

// Adds nothing to DocFixture; every test here starts from that company.
class DocumentChecks : public DocFixture {};

TEST_F(DocumentChecks, HeaderFields)
{
    DocumentSaveRequest stored = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50, SR)});
    // With no number given the save takes IV00012. Its record lets the edit cases below check a
    // number against the document that already holds it.
    const int own = SaveDocument(stored).record;  // IV00012
    struct NumberCase {
        NumberCheckInput in;
        const char* message;
    };
    // A blank number passes only in the first case, not with a record given or for an AP credit
    // note. "!?" is refused unless the fourth field is true, and then any other number gets the
    // "must be !? only" message. Lower-case iv00012 still clashes with the stored IV00012. The
    // same number passes against its own record, and it passes for an AR credit note.
    const NumberCase numbers[] = {
        {{DocKind::SalesInvoice, "", true, false, 0}, ""},
        {{DocKind::SalesInvoice, "", false, false, own}, "Field cannot be blank"},
        {{DocKind::ApCreditNote, "", true, false, 0}, "Field cannot be blank"},
        {{DocKind::SalesInvoice, "!?", true, false, 0}, "Invoice number cannot be !?"},
        {{DocKind::PurchaseOrder, "!?", true, false, 0}, "Purchase Order number cannot be !?"},
        {{DocKind::SalesInvoice, "IV1", true, true, 0}, "Invoice number must be !? only"},
        {{DocKind::SalesInvoice, "!?", true, true, 0}, ""},
        {{DocKind::SalesInvoice, "iv00012", true, false, 0}, "Duplicate invoice number found"},
        {{DocKind::SalesInvoice, "IV00012", false, false, own}, ""},
        {{DocKind::ArCreditNote, "IV00012", true, false, 0}, ""},
    };
    // Each failure streams its number so that the failing case is named.
    for (const NumberCase& c : numbers)
        EXPECT_EQ(CheckDocumentNumber(c.in), QString::fromLatin1(c.message)) << c.in.number.toStdString();

    // A creditor's code is refused for a sales invoice but gives the creditor's record for an AP
    // invoice, so the code is looked up only among the parties of the kind's side.
    EXPECT_EQ(CheckDocumentParty(DocKind::SalesInvoice, "").message, "Field cannot be blank");
    EXPECT_EQ(CheckDocumentParty(DocKind::SalesInvoice, "NOPE").message, "Code is not valid");
    EXPECT_EQ(CheckDocumentParty(DocKind::SalesInvoice, "C001").message, "Code is not valid");
    EXPECT_EQ(CheckDocumentParty(DocKind::ApInvoice, "C001").record, creditor);

    struct DateCase {
        QDate date;
        bool lockOn;
        const char* message;
    };
    // Trace of the order of checks: 31/12/2022 gets the range message even with the lock on, so
    // the range check comes first. 15/06/2023 gets the lock message with the lock on and the
    // fiscal-year message with it off, so the lock check comes before the year check.
    const DateCase dates[] = {
        {QDate(2022, 12, 31), true,
         "Date is not within the preference's allowed date range of 01/01/2023 to 31/12/2024"},
        {QDate(2024, 3, 31), true, "Date must be after the last GST ending tax period of 31/03/2024"},
        {QDate(2024, 4, 1), true, ""},
        {QDate(2023, 6, 15), true, "Date must be after the last GST ending tax period of 31/03/2024"},
        {QDate(2023, 6, 15), false, "Date cannot be earlier than 01/01/2024"},
        {QDate(2023, 1, 1), false, "Date cannot be earlier than 01/01/2024"},
    };
    // Each case sets the lock itself, and the last one leaves it off for the checks below.
    for (const DateCase& c : dates) {
        Settings[slot::GstLockOn] = c.lockOn;
        EXPECT_EQ(CheckDocumentDate(DocKind::SalesInvoice, c.date, false), QString::fromLatin1(c.message))
            << c.date.toString().toStdString();
    }
    // With the lock still off from the loop and previous-year updates allowed, the 2023 date now
    // passes for an invoice as well as a quotation.
    Settings[slot::AllowPrevYearUpdate] = true;
    EXPECT_EQ(CheckDocumentDate(DocKind::SalesInvoice, QDate(2023, 6, 15), false), "");
    EXPECT_EQ(CheckDocumentDate(DocKind::Quotation, QDate(2023, 6, 15), false), "");
    // With batches on, a sales invoice dated 01/05 falls outside 01/04 to 30/04 and is refused,
    // while the last day passes. A purchase order skips the batch range, and so does any call with
    // the last argument true.
    Settings[slot::BatchesOn] = true;
    Settings[slot::BatchDateFrom] = QDate(2024, 4, 1);
    Settings[slot::BatchDateTo] = QDate(2024, 4, 30);
    EXPECT_EQ(CheckDocumentDate(DocKind::SalesInvoice, QDate(2024, 5, 1), false),
              "Date is not within the batch's date range of 01/04/2024 to 30/04/2024");
    EXPECT_EQ(CheckDocumentDate(DocKind::SalesInvoice, QDate(2024, 4, 30), false), "");
    EXPECT_EQ(CheckDocumentDate(DocKind::PurchaseOrder, QDate(2024, 5, 1), false), "");
    EXPECT_EQ(CheckDocumentDate(DocKind::SalesInvoice, QDate(2024, 5, 1), true), "");

    // A selection of only a space counts as blank; -0.01 is already negative, while 0 passes.
    EXPECT_EQ(CheckSelection(" "), "Selection cannot be blank");
    EXPECT_EQ(CheckSelection("Cheque"), "");
    EXPECT_EQ(CheckNotNegative(-0.01), "Value cannot be negative");
    EXPECT_EQ(CheckNotNegative(0), "");
}

TEST_F(DocumentChecks, QuotationAndPurchaseOrderLinks)
{
    DocumentSaveRequest q = request(DocKind::Quotation, "D001", {line(item1, 1, 50, SR)}, "Q-1");
    const int quote = SaveDocument(q).record;
    DocumentSaveRequest po = request(DocKind::PurchaseOrder, "C001", {line(item1, 1, 50, TX, PUR)}, "P-1");
    SaveDocument(po);
    // Default LinkOptions switch linking off, so a blank number passes. With all four options on,
    // a blank or unknown quotation or purchase order number is refused.
    const LinkOptions off;
    EXPECT_EQ(CheckDocumentLink(true, "", off, 0).message, "");
    const LinkOptions on{true, true, true, true};
    EXPECT_EQ(CheckDocumentLink(true, "", on, 0).message, "Quotation number cannot be blank");
    EXPECT_EQ(CheckDocumentLink(true, "Q-9", on, 0).message, "Quotation number is not valid");
    EXPECT_EQ(CheckDocumentLink(true, "Q-1", on, 0).record, quote);
    EXPECT_EQ(CheckDocumentLink(false, "", on, 0).message, "Purchase order number cannot be blank");
    EXPECT_EQ(CheckDocumentLink(false, "P-9", on, 0).message, "Purchase order number is not valid");

    DocumentSaveRequest inv = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50, SR)});
    inv.linkNumber = "Q-1";
    const int invoice = SaveDocument(inv).record;
    // Only one sales row exists at this point, so the unfiltered select reads this invoice's link,
    // which is the quotation's record.
    EXPECT_EQ(scalar("select qtrecno from sales").toInt(), quote);
    // Once linked, the quotation is refused for any other invoice but passes for the invoice
    // holding it, whose record is the last argument. With only the first option on, even the taken
    // quotation passes.
    EXPECT_EQ(CheckDocumentLink(true, "Q-1", on, 0).message, "This quotation number is already in use by another invoice");
    EXPECT_EQ(CheckDocumentLink(true, "Q-1", on, invoice).message, "");
    EXPECT_EQ(CheckDocumentLink(true, "Q-1", {true, false, false, false}, 0).message, "");

    // Linking an AP invoice to P-1 makes that purchase order taken in the same way.
    DocumentSaveRequest ap = request(DocKind::ApInvoice, "C001", {line(item1, 1, 5, 0, PUR)}, "S-1");
    ap.linkNumber = "P-1";
    SaveDocument(ap);
    EXPECT_EQ(CheckDocumentLink(false, "P-1", on, 0).message,
              "This purchase order number is already in use by another invoice");
}

TEST_F(DocumentChecks, PartySideEffects)
{
    // For the ordinary debtor with both flags on, the effects carry the debtor's salesman and area
    // 7 from the fixture and an attention line built from contact, phone and fax, and they clear
    // the cash fields.
    PartyEffects e = PartyCheckEffects(DocKind::SalesInvoice, "D001", debtor, true, true);
    EXPECT_FALSE(e.cashDebtor);
    EXPECT_TRUE(e.setSalesman);
    EXPECT_EQ(e.sprecno, salesman);
    EXPECT_EQ(e.arearecno, 7);
    EXPECT_TRUE(e.clearCashFields);
    EXPECT_EQ(e.attention, "Ah Seng (Tel: 03-1234, Fax: 03-5678)");
    EXPECT_EQ(e.partyName, "Kedai Runcit Ah Seng");

    // For the cash debtor the effects carry the cash payment type and keep the cash fields; with
    // both flags false the payment type stays 0.
    e = PartyCheckEffects(DocKind::SalesInvoice, "!CASH", cashDebtor, true, true);
    EXPECT_TRUE(e.cashDebtor);
    EXPECT_EQ(e.cashPayRecNo, cashPay);
    EXPECT_FALSE(e.clearCashFields);
    EXPECT_EQ(PartyCheckEffects(DocKind::SalesInvoice, "!CASH", cashDebtor, false, false).cashPayRecNo, 0);

    // No attention is set for an AP invoice, nor for a debtor when the flags are off; an unknown
    // code with record 0 gives "Unknown Code" as the name.
    EXPECT_FALSE(PartyCheckEffects(DocKind::ApInvoice, "C001", creditor, true, true).setAttention);
    EXPECT_FALSE(PartyCheckEffects(DocKind::SalesInvoice, "D001", debtor, false, false).setAttention);
    EXPECT_EQ(PartyCheckEffects(DocKind::SalesInvoice, "XX", 0, true, true).partyName, "Unknown Code");

    struct Att {
        const char *cp, *tel, *hp, *fax, *expected;
    };
    // Without a contact the text is empty whatever else is given. The Tel slot takes the phone,
    // and the hand phone only when the phone is blank: 1 wins over 012. The fax follows after a
    // comma.
    for (const Att& a : {Att{"", "1", "", "2", ""}, Att{"Ali", "", "", "", "Ali"},
                         Att{"Ali", "", "012", "", "Ali (Tel: 012)"}, Att{"Ali", "", "", "9", "Ali (Fax: 9)"},
                         Att{"Ali", "1", "012", "9", "Ali (Tel: 1, Fax: 9)"}})
        EXPECT_EQ(AttentionText(a.cp, a.tel, a.hp, a.fax), QString::fromLatin1(a.expected));
    // The number is bracketed only when it is not empty.
    EXPECT_EQ(CashDebtorAttention("Tan", "012-3"), "Tan (012-3)");
    EXPECT_EQ(CashDebtorAttention("Tan", ""), "Tan");
}

TEST_F(DocumentChecks, TotalsDiscountAndRounding)
{
    DocHeader h;
    // A 10 % header discount on 33.33 is 3.333, kept as 3.33, which leaves 30.00 taxable.
    h.discprct = 10;
    DocLine l = line(item1, 1, 33.33, 0);
    DocTotals t = RecalcTotals({l}, h, {false, false});
    EXPECT_DOUBLE_EQ(t.headerDisc, 3.33);
    EXPECT_DOUBLE_EQ(t.taxable, 30.00);
    h.discprct = 0;
    // Rounding to five sen: 10.02 goes down to 10.00 with rounding -0.02, and 10.03 goes up to
    // 10.05 with +0.02.
    for (auto [price, rounding, net] : {std::tuple{10.02, -0.02, 10.00}, std::tuple{10.03, 0.02, 10.05}}) {
        t = RecalcTotals({line(item1, 1, price, 0)}, h, {true, false});
        EXPECT_DOUBLE_EQ(t.rounding, rounding);
        EXPECT_DOUBLE_EQ(t.net, net);
    }
    // Lines without a stock item stay out; the footer counts every line.
    DocLine none = line(item1, 1, 99, 0);
    none.stkrecno = 0;
    // Only the first line counts: gross 10.00 and 6 % tax of 0.60, while the 99.00 line with no
    // item adds nothing, yet the count is 2.
    t = RecalcTotals({line(item1, 1, 10, SR), none}, h, {false, false});
    EXPECT_DOUBLE_EQ(t.gross, 10.00);
    EXPECT_DOUBLE_EQ(t.lineTax, 0.60);
    EXPECT_EQ(t.lineCount, 2);
    // Displaying shows the stored rounding.
    h.roundamt = 0.03;
    EXPECT_DOUBLE_EQ(RecalcTotals({line(item1, 1, 10.02, 0)}, h, {true, true}).net, 10.05);
}

TEST_F(DocumentChecks, LineCalculation)
{
    // Gross 2 x 10 = 20. The 1.50 amount is taken over 10 %, leaving 18.50; 6 % tax on that is
    // 1.11, and the total is 18.50 + 1.11 = 19.61.
    DocLine l;
    l.qty = 2;
    l.unitp = 10;
    l.discamt = 1.5;
    l.discprct = 10;  // the amount wins
    RecalcLine(l, true, 6);
    EXPECT_DOUBLE_EQ(l.cdiscamt, 1.50);
    EXPECT_DOUBLE_EQ(l.taxamt, 1.11);
    EXPECT_DOUBLE_EQ(l.total, 19.61);
    EXPECT_DOUBLE_EQ(l.xdiscamt, 1.50);
    // Manual calculation keeps the typed gross and GST.
    l = {};
    // The typed gross of 100 stands instead of 3 x 1, and the typed 5.55 stands instead of a
    // worked 6 %, giving 105.55.
    l.mancalc = true;
    l.qty = 3;
    l.unitp = 1;
    l.grossamt = 100;
    l.taxamt = 5.55;
    RecalcLine(l, true, 6);
    EXPECT_DOUBLE_EQ(l.grossamt, 100);
    EXPECT_DOUBLE_EQ(l.total, 105.55);
    // GST off: no tax on the line.
    l = {};
    l.qty = 1;
    l.unitp = 10;
    l.taxrecno = SR;
    // With GST off, the tax code itself is cleared to 0, not only the amount.
    RecalcLine(l, false, 6);
    EXPECT_EQ(l.taxrecno, 0);
    EXPECT_DOUBLE_EQ(l.taxamt, 0);
    EXPECT_DOUBLE_EQ(l.total, 10);
    // ParseAmount drops the thousands comma and returns 0 for text it cannot read.
    EXPECT_DOUBLE_EQ(ParseAmount("1,234.5"), 1234.50);
    EXPECT_DOUBLE_EQ(ParseAmount("abc"), 0);
}

TEST(LineAmounts, SyncAmountFieldsTakesWhatDiffers)
{
    // Each case starts from a line of 3 x 3.3333 at 10 %. Texts that differ only in format, such
    // as 3.0000 or 10.00, change nothing. A differing value replaces its field and the call
    // returns true. An unreadable percent becomes 0 while the typed amount 2 is taken.
    struct Case {
        LineAmountTexts typed;
        bool changed;
        double qty, unitp, discprct, discamt;
    } cases[] = {
        {{"3", "3.3333", "10", "0"}, false, 3, 3.3333, 10, 0},        // as the line holds them
        {{"3.0000", "3.3333", "10.00", "0.00"}, false, 3, 3.3333, 10, 0},
        {{"4", "3.3333", "10", "0"}, true, 4, 3.3333, 10, 0},          // a quantity not yet left
        {{"3", "1,234.5", "10", "0"}, true, 3, 1234.5, 10, 0},
        {{"3", "3.3333", "abc", "2"}, true, 3, 3.3333, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.qty.toStdString() + " " + c.typed.unitp.toStdString());
        DocLine l;
        l.qty = 3;
        l.unitp = 3.3333;
        l.discprct = 10;
        RecalcLine(l, true, 6);
        // The total is kept from before the sync; SyncAmountFields only copies values, so it must
        // not change.
        const double total = l.total;
        EXPECT_EQ(SyncAmountFields(l, c.typed), c.changed);
        EXPECT_DOUBLE_EQ(l.qty, c.qty);
        EXPECT_DOUBLE_EQ(l.unitp, c.unitp);
        EXPECT_DOUBLE_EQ(l.discprct, c.discprct);
        EXPECT_DOUBLE_EQ(l.discamt, c.discamt);
        EXPECT_DOUBLE_EQ(l.total, total) << "the caller works the line out again";
    }
}

TEST_F(DocumentChecks, LineFields)
{
    sql("update stokdat set barcode='9555' where record=:r", {{"r", item2}});
    // The barcode finds ITEM2 and flags the find as made through the barcode. The text with a
    // quote and an or-clause finds nothing, because it is matched whole as one value.
    StockFind f = FindStockItem("9555");
    EXPECT_TRUE(f.byBarcode);
    EXPECT_EQ(f.code, "ITEM2");
    EXPECT_EQ(f.record, item2);
    EXPECT_EQ(FindStockItem("9555' or '1'='1").record, 0);
    EXPECT_TRUE(FindStockItem("!NS").nonstock);
    EXPECT_EQ(CheckLineStockCode(DocKind::SalesInvoice, "", {}, false), "Field cannot be blank");
    EXPECT_EQ(CheckLineStockCode(DocKind::SalesInvoice, "ZZ", FindStockItem("ZZ"), false), "Code is not valid");
    // Once ITEM1 is flagged as a creditors' consignment item, it is refused only when the last
    // argument is true.
    sql("update stokdat set iscsnc=True where record=:r", {{"r", item1}});
    EXPECT_EQ(CheckLineStockCode(DocKind::SalesInvoice, "ITEM1", FindStockItem("ITEM1"), true),
              "Stock codes designated for creditors' consignments cannot be entered in invoices generated from "
              "debtors' consignment sales");
    EXPECT_EQ(CheckLineStockCode(DocKind::SalesInvoice, "ITEM1", FindStockItem("ITEM1"), false), "");
    // A delivery's lines by position: a new line against all, a changed one
    // against the others.
    EXPECT_EQ(CheckConsignmentDuplicate({item2, item1}, item1, -1), "Duplicate stock code found");
    EXPECT_EQ(CheckConsignmentDuplicate({item2, item1}, item1, 1), "");
    EXPECT_EQ(CheckConsignmentDuplicate({item2, item1}, item1, 0), "Duplicate stock code found");
    // Checks the whole list at once: item1 appearing twice fails.
    EXPECT_EQ(CheckConsignmentLinesOnce({item1, item2}), "");
    EXPECT_EQ(CheckConsignmentLinesOnce({item1, item2, item1}), "Duplicate stock code found");

    // The quantity must be above zero: 0 fails, and 0.0001 passes.
    EXPECT_EQ(CheckQuantity(0), "Value must be more than 0");
    EXPECT_EQ(CheckQuantity(0.0001), "");
    struct Price {
        std::optional<DocKind> kind;
        bool nonstock;
        const char* message;
    };
    // A negative price passes only for a nonstock item on a sales invoice or a purchase order; an
    // AR credit note, or no kind at all, refuses it even for nonstock.
    for (const Price& p : {Price{DocKind::SalesInvoice, false, "Value must be more than or equal 0"},
                           Price{DocKind::SalesInvoice, true, ""}, Price{DocKind::PurchaseOrder, true, ""},
                           Price{DocKind::ArCreditNote, true, "Value must be more than or equal 0"},
                           Price{std::nullopt, true, "Value must be more than or equal 0"}})
        EXPECT_EQ(CheckUnitPrice(p.kind, p.nonstock, -1), QString::fromLatin1(p.message));
    EXPECT_EQ(CheckLineDiscount(-1), "Value must be more than or equal 0");

    // The third argument true lets the -1, 10 case through, which fails without it; a non-zero
    // last argument gives the header-section message.
    EXPECT_EQ(CheckLineGst(0, 0, false, true, 0), "");
    EXPECT_EQ(CheckLineGst(1, 0, false, false, 0), "GST cannot be entered when the gross amount is zero");
    EXPECT_EQ(CheckLineGst(-1, 10, false, false, 0), "GST cannot be entered when the gross amount is zero");
    EXPECT_EQ(CheckLineGst(-1, 10, true, false, 0), "");
    EXPECT_EQ(CheckLineGst(1, 10, false, true, 0), "GST amount cannot be entered if the tax code is blank");
    EXPECT_EQ(CheckLineGst(1, 10, false, false, 2),
              "GST amount cannot be entered in the detail section as it is present in the header section");

    // A blank code passes. 'S' allows only supply codes and 'P' only purchase codes, so TX fails
    // for 'S' and SR fails for 'P'. A code given in the header refuses a line code unless the last
    // flag is true.
    EXPECT_EQ(CheckLineTaxCode("", 'S', 0, false).message, "");
    EXPECT_EQ(CheckLineTaxCode("NOPE", 'S', 0, false).message, "Code is not valid");
    EXPECT_EQ(CheckLineTaxCode("TX", 'S', 0, false).message, "You are only allowed to enter supply tax codes");
    EXPECT_EQ(CheckLineTaxCode("SR", 'P', 0, false).message, "You are only allowed to enter purchase tax codes");
    EXPECT_EQ(CheckLineTaxCode("SR", 'S', SR, false).message,
              "The detail section cannot have a tax code if the tax code is already in the header");
    EXPECT_EQ(CheckLineTaxCode("SR", 'S', SR, true).message, "");
    const TaxCodeCheck sr = CheckLineTaxCode("SR", 'S', 0, false);
    EXPECT_EQ(sr.record, SR);
    EXPECT_DOUBLE_EQ(sr.rate, 6);
    // Pointing SR at a GL record that does not exist makes the check fail on the tax code's
    // account.
    sql("update taxcode set glrecno=99999 where record=:r", {{"r", SR}});
    EXPECT_EQ(CheckLineTaxCode("SR", 'S', 0, false).message,
              "GL code associated with tax code (in tax code table) is not valid");

    EXPECT_EQ(CheckLineGlCode("").message, "Field cannot be blank");
    EXPECT_EQ(CheckLineGlCode("NOPE").message, "Code is not valid");
    // Both control accounts made by the fixture are refused as line accounts.
    EXPECT_EQ(CheckLineGlCode("DEBTORS").message, "Debtors'/creditors' control codes cannot be used here");
    EXPECT_EQ(CheckLineGlCode("CREDITORS").message, "Debtors'/creditors' control codes cannot be used here");
    EXPECT_EQ(CheckLineGlCode("SALES").record, S);

    // A price lookup needs both flags; an AP invoice never looks one up, while no kind at all
    // does. The tax-code refresh runs for an AP invoice but not for a purchase order.
    EXPECT_TRUE(LineLooksUpPrice(DocKind::SalesInvoice, true, true));
    EXPECT_FALSE(LineLooksUpPrice(DocKind::SalesInvoice, false, true));
    EXPECT_FALSE(LineLooksUpPrice(DocKind::SalesInvoice, true, false));
    EXPECT_FALSE(LineLooksUpPrice(DocKind::ApInvoice, true, true));
    EXPECT_TRUE(LineRefreshesTaxCode(DocKind::ApInvoice, true, true));
    EXPECT_FALSE(LineRefreshesTaxCode(DocKind::PurchaseOrder, true, true));
    EXPECT_TRUE(LineLooksUpPrice(std::nullopt, true, true));
}

TEST_F(DocumentChecks, PriceLookup)
{
    // Two dated rows for the debtor, ITEM1 and the salesman: 41.00 with 1.00 off through
    // 31/03/2024, and 42.00 at 5 % from 01/04 to 30/06/2024.
    sql("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price, discamt, discprct) values "
        "(:d, :i, :s, :a1, :b1, 41.00, 1.00, 0), (:d, :i, :s, :a2, :b2, 42.00, 0, 5)",
        {{"d", debtor}, {"i", item1}, {"s", salesman}, {"a1", QDate(2024, 1, 1)}, {"b1", QDate(2024, 3, 31)},
         {"a2", QDate(2024, 4, 1)}, {"b2", QDate(2024, 6, 30)}});
    struct Case {
        int level, salesman;
        QDate date;
        double price, disc, prct;
    };
    // Level 2 returns ITEM1's second price, 50 - 5 = 45.00. Without the salesman, or dated after
    // June, no row applies and the base 50.00 comes back.
    const Case cases[] = {
        {2, salesman, QDate(2024, 4, 2), 45.00, 0, 0},  // a price level never reads the table
        {0, 0, QDate(2024, 4, 2), 50.00, 0, 0},
        {0, salesman, QDate(2024, 2, 1), 41.00, 1.00, 0},
        {0, salesman, QDate(2024, 4, 2), 42.00, 0, 5},
        {0, salesman, QDate(2024, 8, 1), 50.00, 0, 0},
    };
    for (const Case& c : cases) {
        // The debtor's price level is set before each lookup because it decides whether the table
        // is read.
        sql("update ardata set arppriceno=:l where record=:r", {{"l", c.level}, {"r", debtor}});
        const LinePrice p = LookupPrice(debtor, "ITEM1", c.salesman, c.date);
        EXPECT_DOUBLE_EQ(p.unitp, c.price) << c.level << " " << c.date.toString().toStdString();
        EXPECT_DOUBLE_EQ(p.discamt, c.disc);
        EXPECT_DOUBLE_EQ(p.discprct, c.prct);
    }
    // An unknown debtor or an unknown item gives 0, not the base price.
    EXPECT_DOUBLE_EQ(LookupPrice(99999, "ITEM1", salesman, QDate(2024, 4, 2)).unitp, 0);
    EXPECT_DOUBLE_EQ(LookupPrice(debtor, "NOPE", salesman, QDate(2024, 4, 2)).unitp, 0);
}

// Every header table has the case-insensitive number index the number check
// looks numbers up through.
TEST_F(DocumentChecks, EveryHeaderHasTheCaseInsensitiveNumberIndex)
{
    for (const DocumentKindInfo& k : DocumentKinds()) {
        const QString table = QString::fromLatin1(k.headerTable);
        SCOPED_TRACE(table.toStdString());
        bool indexed = false;
        // An index counts only when it is case-insensitive and covers invno alone.
        for (const db::IndexDef& i : db::readTableDef(conn(), table).indexes)
            indexed = indexed || (i.caseInsensitive && i.fields == QStringList{QStringLiteral("invno")});
        EXPECT_TRUE(indexed);
    }
    // Whatever the case typed, the stored number is found.
    DocumentSaveRequest po = request(DocKind::PurchaseOrder, "C001", {line(item1, 1, 5, 0, PUR)}, QStringLiteral("Po-Abc"));
    SaveDocument(po);
    // The mixed-case stored number is found under any casing, while a number one letter different
    // is not.
    EXPECT_TRUE(DocumentNumberTaken(DocKind::PurchaseOrder, QStringLiteral("pO-aBC"), 0));
    EXPECT_FALSE(DocumentNumberTaken(DocKind::PurchaseOrder, QStringLiteral("PO-ABD"), 0));
}
