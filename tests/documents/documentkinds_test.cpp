// The table of document kinds: every kind's codes, tables, lists, keys and
// words, and the look-up of a module code.

#include "documents/documentkinds.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// One expected entry per document kind, with the fields in the same order as the checks in
// TableHoldsEveryKind. An addFrom of zero means the kind has no add-from code, which is the case
// for all three notes on each side and for ApInvoice.
struct Row {
    DocKind kind;
    int add, addFrom, change, display;
    int lineAdd, lineChange, lineDisplay, lineDelete;
    const char *header, *lines, *invRef, *party, *partyList, *headerList;
    const char *label, *key, *tranType;
    char tax;
    const char *word, *doc, *caption, *saved, *lineCaption, *taxDialog;
    PartySide side;
    PartyPosting partyPosting;
    bool stock, gl;
};

// These are nine rows, one per kind. The size check in TableHoldsEveryKind fails as soon as
// DocumentKinds() gains or loses a kind, so any new kind needs a row here as well.
const Row Expected[] = {
    {DocKind::SalesInvoice, 1000905, 1000907, 1000910, 1000915, 1000950, 1000955, 1000960, 1000965, "sales",
     "salesdet", "", "ardata", "qryArdata", "qrySales", "&Invoice No.:", "INV", "INV", 'S', "invoice", "Invoice",
     "Debtors' Invoices", "Debtors' Invoices", "Sales Invoice", "Invoice", PartySide::DebitParty,
     PartyPosting::Document, true, true},
    {DocKind::Consignment, 1002205, 1002210, 1002215, 1002220, 1002255, 1002260, 1002265, 1002270, "consign",
     "consign2", "", "ardata", "qryArdata", "qryConsign", "CSN No.:", "CSN", "CSN", 'S', "consignment",
     "Consignment", "Debtors' Consignment Deliveries", "Debtors' Consignment Deliveries", "Consignment Delivery", "",
     PartySide::None, PartyPosting::None, true, false},
    {DocKind::ArCreditNote, 1003005, 0, 1003010, 1003015, 1003050, 1003055, 1003060, 1003065, "arcn", "arcn2",
     "arcninv", "ardata", "qryArdata", "qryArcn", "C/N&ote No.:", "ARCN", "ARCN", 'S', "credit note", "Credit note",
     "Debtors' Credit Notes", "Debtors' Credit Notes", "Debtors' Credit Note", "Credit Note", PartySide::CreditParty,
     PartyPosting::PerLine, true, true},
    {DocKind::ArDebitNote, 1004005, 0, 1004010, 1004015, 1004050, 1004055, 1004060, 1004065, "ardn", "ardn2",
     "ardninv", "ardata", "qryArdata", "qryArdn", "D/N&ote No.:", "ARDN", "ARDN", 'S', "debit note", "Debit note",
     "Debtors' Debit Notes", "Debtors' Debit Notes", "Debtors' Debit Note", "Debit Note", PartySide::DebitParty,
     PartyPosting::PerLine, true, true},
    {DocKind::Quotation, 1002005, 1002007, 1002010, 1002015, 1002040, 1002045, 1002050, 1002055, "quote", "quote2",
     "", "ardata", "qryArdata", "qryQuote", "&Quotation No.:", "QT", "", 'S', "quotation", "Quotation", "Quotations",
     "Quotations", "Quotation", "Quotation", PartySide::None, PartyPosting::None, false, false},
    {DocKind::PurchaseOrder, 2002005, 2002007, 2002010, 2002015, 2002040, 2002045, 2002050, 2002055, "porder",
     "porder2", "", "apdata", "qryApdata", "qryPorder", "P/&Order No.:", "PO", "", 'P', "purchase order",
     "Purchase order", "Purchase Orders", "Purchase Orders", "Purchase Order", "Purchase Order", PartySide::None,
     PartyPosting::None, false, false},
    {DocKind::ApInvoice, 2001005, 0, 2001010, 2001015, 2001040, 2001045, 2001050, 2001055, "apinv", "apinv2", "",
     "apdata", "qryApdata", "qryApinv", "&Invoice No.:", "", "APINV", 'P', "invoice", "Invoice",
     "Creditors' Invoices", "Creditors' Invoices", "Creditors' Invoice", "Invoice", PartySide::CreditParty,
     PartyPosting::Document, true, true},
    {DocKind::ApCreditNote, 2002305, 0, 2002310, 2002315, 2002350, 2002355, 2002360, 2002365, "apcn", "apcn2",
     "apcninv", "apdata", "qryApdata", "qryApcn", "C/N&ote No.:", "", "APCN", 'P', "credit note", "Credit note",
     "Creditors' Credit Notes", "Creditors' Credit Notes", "Creditors' Credit Note", "Credit Note",
     PartySide::CreditParty, PartyPosting::PerLine, true, true},
    {DocKind::ApDebitNote, 2002205, 0, 2002210, 2002215, 2002250, 2002255, 2002260, 2002265, "apdn", "apdn2",
     "apdninv", "apdata", "qryApdata", "qryApdn", "D/N&ote No.:", "APDN", "APDN", 'P', "debit note", "Debit note",
     "Creditors' Debit Notes", "Creditors' Debit Notes", "Creditors' Debit Note", "Debit Note",
     PartySide::DebitParty, PartyPosting::PerLine, true, true},
};

}  // namespace

TEST(DocumentKinds, TableHoldsEveryKind)
{
    // The sizes are asserted first, so that a kind missing from the table stops the test before
    // the per-row look-ups run.
    ASSERT_EQ(std::size(Expected), DocumentKinds().size());
    for (const Row& e : Expected) {
        // KindInfo is looked up by kind, not by position, so the rows need not follow the order of
        // DocumentKinds().
        const DocumentKindInfo& k = KindInfo(e.kind);
        // The header table name tags every failure inside the loop with the row it came from.
        SCOPED_TRACE(e.header);
        EXPECT_EQ(k.kind, e.kind);
        EXPECT_EQ(k.addTag, e.add);
        EXPECT_EQ(k.addFromTag, e.addFrom);
        EXPECT_EQ(k.changeTag, e.change);
        EXPECT_EQ(k.displayTag, e.display);
        EXPECT_EQ(k.lineAddTag, e.lineAdd);
        EXPECT_EQ(k.lineChangeTag, e.lineChange);
        EXPECT_EQ(k.lineDisplayTag, e.lineDisplay);
        EXPECT_EQ(k.lineDeleteTag, e.lineDelete);
        EXPECT_STREQ(k.headerTable, e.header);
        EXPECT_STREQ(k.lineTable, e.lines);
        EXPECT_STREQ(k.invRefTable, e.invRef);
        EXPECT_STREQ(k.partyTable, e.party);
        EXPECT_STREQ(k.partyList, e.partyList);
        EXPECT_STREQ(k.headerList, e.headerList);
        EXPECT_STREQ(k.numberLabel, e.label);
        EXPECT_STREQ(k.numberKey, e.key);
        EXPECT_STREQ(k.tranType, e.tranType);
        EXPECT_EQ(k.taxType, e.tax);
        EXPECT_STREQ(k.kindWord, e.word);
        EXPECT_STREQ(k.docWord, e.doc);
        EXPECT_STREQ(k.captionText, e.caption);
        EXPECT_STREQ(k.savedCaptionText, e.saved);
        EXPECT_STREQ(k.lineCaptionText, e.lineCaption);
        EXPECT_STREQ(k.taxDialogText, e.taxDialog);
        EXPECT_EQ(k.side, e.side);
        EXPECT_EQ(k.partyPosting, e.partyPosting);
        EXPECT_EQ(k.postsStock, e.stock);
        EXPECT_EQ(k.postsGL, e.gl);
        // The derived predicates must agree with the table. A kind is a creditor kind exactly when
        // its party table is "apdata", and a note kind exactly when it names an invoice-reference
        // table. For example, ApInvoice has "apdata" and no invRef, so it is a creditor kind but
        // not a note kind.
        EXPECT_EQ(IsCreditorKind(e.kind), QString(e.party) == "apdata");
        EXPECT_EQ(IsNoteKind(e.kind), QString(e.invRef) != "");
    }
}

TEST(DocumentKinds, EveryCodeFindsItsKindAndModeOnce)
{
    // Each non-zero main code may belong to only one kind and mode. The line codes are not
    // gathered here; they are checked only by mapping back through LineKindOfTag and LineTag.
    std::set<int> seen;
    for (const Row& e : Expected) {
        for (auto [tag, mode] : {std::pair{e.add, DocMode::Add}, std::pair{e.addFrom, DocMode::AddFrom},
                                 std::pair{e.change, DocMode::Change}, std::pair{e.display, DocMode::Display}}) {
            if (tag == 0) continue;
            EXPECT_TRUE(seen.insert(tag).second) << tag;
            const auto found = KindOfTag(tag);
            // ASSERT rather than EXPECT, because the next lines dereference the result.
            ASSERT_TRUE(found) << tag;
            EXPECT_EQ(found->kind, e.kind) << tag;
            EXPECT_EQ(found->mode, mode) << tag;
        }
        for (auto [tag, mode] : {std::pair{e.lineAdd, LineMode::Add}, std::pair{e.lineChange, LineMode::Change},
                                 std::pair{e.lineDisplay, LineMode::Display},
                                 std::pair{e.lineDelete, LineMode::Delete}}) {
            const auto found = LineKindOfTag(tag);
            ASSERT_TRUE(found) << tag;
            EXPECT_EQ(found->kind, e.kind) << tag;
            EXPECT_EQ(found->mode, mode) << tag;
            // LineTag is the inverse of LineKindOfTag. For SalesInvoice, Change gives back
            // 1000955.
            EXPECT_EQ(LineTag(e.kind, mode), tag);
        }
    }
    // These three line codes belong to no row of Expected. Instead they resolve to the
    // item-to-invoice list, and only for the Add, Change and Display modes.
    for (auto [tag, mode] : {std::pair{1002105, LineMode::Add}, std::pair{1002110, LineMode::Change},
                             std::pair{1002115, LineMode::Display}}) {
        const auto found = LineKindOfTag(tag);
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->itemToInvoice());
        EXPECT_EQ(found->mode, mode);
    }
    // None of these is a code of any row. For example, 1000920 falls between SalesInvoice's
    // display code 1000915 and its line-add code 1000950, so neither look-up may match it by
    // range.
    for (int other : {0, 1000900, 1000995, 2002000, 1000920}) {
        EXPECT_FALSE(KindOfTag(other)) << other;
        EXPECT_FALSE(LineKindOfTag(other)) << other;
    }
}

TEST(DocumentKinds, AccountsAndNumbering)
{
    for (const Row& e : Expected) {
        // The control account field follows the party table. "apdata" kinds use "defcrctrl" and
        // all others use "defdrctrl", so PurchaseOrder gets "defcrctrl" and Quotation gets
        // "defdrctrl".
        EXPECT_EQ(ControlAccountField(e.kind), QString(e.party) == "apdata" ? "defcrctrl" : "defdrctrl");
        // Only ApInvoice and ArCreditNote take "defdiscrcv". Every other kind, ApCreditNote
        // included, takes "defdiscallowed".
        const bool rcv = e.kind == DocKind::ApInvoice || e.kind == DocKind::ArCreditNote;
        EXPECT_EQ(DiscountAccountField(e.kind), rcv ? "defdiscrcv" : "defdiscallowed");
        // Auto-assign-only numbering applies exactly to the kinds with a number key. SalesInvoice
        // ("INV") honours it; ApInvoice and ApCreditNote, which have none, do not.
        EXPECT_EQ(KindHonoursAutoAssignOnly(e.kind), QString(e.key) != "") << e.header;
    }
}
