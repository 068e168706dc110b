/*
 * Holds one table row for each of the nine document kinds and answers lookups against it: by kind,
 * by the module code that opens an entry form, or by the module code that opens a line form.
 * KindInfo indexes the array by the enum's value, so the rows must stand in DocKind's order. Each
 * row's values must also follow the member order of DocumentKindInfo. The family tests and the
 * account-field choices further down are plain tests on the kind and read nothing from the table.
 */
#include "documents/documentkinds.h"

namespace {

using K = DocKind;
using S = PartySide;
using P = PartyPosting;

// Within a row the values run: kind, the four entry-form codes, the four line codes, the six table
// and list names, number label, number key, transaction type, tax type, the six words, side,
// posting, then the stock and GL flags. An addFromTag of 0 marks a kind with no add-from, and an
// empty numberKey marks a typed number.
const std::array<DocumentKindInfo, DocKindCount> Kinds = {{
    {K::SalesInvoice, 1000905, 1000907, 1000910, 1000915, 1000950, 1000955, 1000960, 1000965,
     "sales", "salesdet", "", "ardata", "qryArdata", "qrySales",
     "&Invoice No.:", "INV", "INV", 'S',
     "invoice", "Invoice", "Debtors' Invoices", "Debtors' Invoices", "Sales Invoice", "Invoice",
     S::DebitParty, P::Document, true, true},
    {K::Consignment, 1002205, 1002210, 1002215, 1002220, 1002255, 1002260, 1002265, 1002270,
     "consign", "consign2", "", "ardata", "qryArdata", "qryConsign",
     "CSN No.:", "CSN", "CSN", 'S',
     "consignment", "Consignment", "Debtors' Consignment Deliveries", "Debtors' Consignment Deliveries",
     "Consignment Delivery", "",
     S::None, P::None, true, false},
    {K::ArCreditNote, 1003005, 0, 1003010, 1003015, 1003050, 1003055, 1003060, 1003065,
     "arcn", "arcn2", "arcninv", "ardata", "qryArdata", "qryArcn",
     "C/N&ote No.:", "ARCN", "ARCN", 'S',
     "credit note", "Credit note", "Debtors' Credit Notes", "Debtors' Credit Notes", "Debtors' Credit Note",
     "Credit Note",
     S::CreditParty, P::PerLine, true, true},
    {K::ArDebitNote, 1004005, 0, 1004010, 1004015, 1004050, 1004055, 1004060, 1004065,
     "ardn", "ardn2", "ardninv", "ardata", "qryArdata", "qryArdn",
     "D/N&ote No.:", "ARDN", "ARDN", 'S',
     "debit note", "Debit note", "Debtors' Debit Notes", "Debtors' Debit Notes", "Debtors' Debit Note",
     "Debit Note",
     S::DebitParty, P::PerLine, true, true},
    {K::Quotation, 1002005, 1002007, 1002010, 1002015, 1002040, 1002045, 1002050, 1002055,
     "quote", "quote2", "", "ardata", "qryArdata", "qryQuote",
     "&Quotation No.:", "QT", "", 'S',
     "quotation", "Quotation", "Quotations", "Quotations", "Quotation", "Quotation",
     S::None, P::None, false, false},
    {K::PurchaseOrder, 2002005, 2002007, 2002010, 2002015, 2002040, 2002045, 2002050, 2002055,
     "porder", "porder2", "", "apdata", "qryApdata", "qryPorder",
     "P/&Order No.:", "PO", "", 'P',
     "purchase order", "Purchase order", "Purchase Orders", "Purchase Orders", "Purchase Order",
     "Purchase Order",
     S::None, P::None, false, false},
    {K::ApInvoice, 2001005, 0, 2001010, 2001015, 2001040, 2001045, 2001050, 2001055,
     "apinv", "apinv2", "", "apdata", "qryApdata", "qryApinv",
     "&Invoice No.:", "", "APINV", 'P',
     "invoice", "Invoice", "Creditors' Invoices", "Creditors' Invoices", "Creditors' Invoice", "Invoice",
     S::CreditParty, P::Document, true, true},
    {K::ApCreditNote, 2002305, 0, 2002310, 2002315, 2002350, 2002355, 2002360, 2002365,
     "apcn", "apcn2", "apcninv", "apdata", "qryApdata", "qryApcn",
     "C/N&ote No.:", "", "APCN", 'P',
     "credit note", "Credit note", "Creditors' Credit Notes", "Creditors' Credit Notes",
     "Creditors' Credit Note", "Credit Note",
     S::CreditParty, P::PerLine, true, true},
    {K::ApDebitNote, 2002205, 0, 2002210, 2002215, 2002250, 2002255, 2002260, 2002265,
     "apdn", "apdn2", "apdninv", "apdata", "qryApdata", "qryApdn",
     "D/N&ote No.:", "APDN", "APDN", 'P',
     "debit note", "Debit note", "Creditors' Debit Notes", "Creditors' Debit Notes", "Creditors' Debit Note",
     "Debit Note",
     S::DebitParty, P::PerLine, true, true},
}};

}  // namespace

const std::array<DocumentKindInfo, DocKindCount>& DocumentKinds()
{
    return Kinds;
}

// The enum's value is the row index; e.g. ArCreditNote, the third enumerator, gives row 2, the
// arcn row.
const DocumentKindInfo& KindInfo(DocKind Kind)
{
    return Kinds[static_cast<size_t>(Kind)];
}

// Scans the rows in DocKind order, and within a row tests add, then add-from, change and display;
// the first match wins. addFromTag is tested only when it is non-zero, so a tag of 0 never matches
// a kind without add-from. E.g. 1003010 matches no code of the first two rows, then matches
// ArCreditNote's changeTag and gives {ArCreditNote, Change}. A line code or any unknown code gives
// nullopt.
std::optional<KindAndMode> KindOfTag(int Tag)
{
    for (const DocumentKindInfo& k : Kinds) {
        if (Tag == k.addTag)
            return KindAndMode{k.kind, DocMode::Add};
        if (k.addFromTag != 0 && Tag == k.addFromTag)
            return KindAndMode{k.kind, DocMode::AddFrom};
        if (Tag == k.changeTag)
            return KindAndMode{k.kind, DocMode::Change};
        if (Tag == k.displayTag)
            return KindAndMode{k.kind, DocMode::Display};
    }
    return std::nullopt;
}

// The three item-to-invoice codes are tested first and carry no kind. The other codes are looked
// up row by row, testing add, change, display and delete in that order. E.g. 1000955 is
// SalesInvoice's lineChangeTag and gives {SalesInvoice, Change}.
std::optional<LineKindAndMode> LineKindOfTag(int Tag)
{
    switch (Tag) {
    case ItemToInvoiceAddTag:
        return LineKindAndMode{std::nullopt, LineMode::Add};
    case ItemToInvoiceChangeTag:
        return LineKindAndMode{std::nullopt, LineMode::Change};
    case ItemToInvoiceDisplayTag:
        return LineKindAndMode{std::nullopt, LineMode::Display};
    default:
        break;
    }
    for (const DocumentKindInfo& k : Kinds) {
        if (Tag == k.lineAddTag)
            return LineKindAndMode{k.kind, LineMode::Add};
        if (Tag == k.lineChangeTag)
            return LineKindAndMode{k.kind, LineMode::Change};
        if (Tag == k.lineDisplayTag)
            return LineKindAndMode{k.kind, LineMode::Display};
        if (Tag == k.lineDeleteTag)
            return LineKindAndMode{k.kind, LineMode::Delete};
    }
    return std::nullopt;
}

// The inverse of LineKindOfTag for a known kind. The final 0 is reached only for a Mode value
// outside the four enumerators.
int LineTag(DocKind Kind, LineMode Mode)
{
    const DocumentKindInfo& k = KindInfo(Kind);
    switch (Mode) {
    case LineMode::Add:
        return k.lineAddTag;
    case LineMode::Change:
        return k.lineChangeTag;
    case LineMode::Display:
        return k.lineDisplayTag;
    case LineMode::Delete:
        return k.lineDeleteTag;
    }
    return 0;
}

// The list is fixed to the four kinds whose partyTable is apdata. A creditor kind added to the
// table must also be added here.
bool IsCreditorKind(DocKind Kind)
{
    return Kind == DocKind::PurchaseOrder || Kind == DocKind::ApInvoice || Kind == DocKind::ApCreditNote
           || Kind == DocKind::ApDebitNote;
}

bool IsNoteKind(DocKind Kind)
{
    return IsCreditNote(Kind) || IsDebitNote(Kind);
}

bool IsCreditNote(DocKind Kind)
{
    return Kind == DocKind::ArCreditNote || Kind == DocKind::ApCreditNote;
}

bool IsDebitNote(DocKind Kind)
{
    return Kind == DocKind::ArDebitNote || Kind == DocKind::ApDebitNote;
}

// Decided by IsCreditorKind alone, so a purchase order maps to the creditors' control preference
// even though its postsGL is false.
QString ControlAccountField(DocKind Kind)
{
    return IsCreditorKind(Kind) ? QStringLiteral("defcrctrl") : QStringLiteral("defdrctrl");
}

// Only creditors' invoices and debtors' credit notes take the discount-received preference. Every
// other kind takes discount allowed, and that includes quotations and purchase orders.
QString DiscountAccountField(DocKind Kind)
{
    return (Kind == DocKind::ApInvoice || Kind == DocKind::ArCreditNote) ? QStringLiteral("defdiscrcv")
                                                                          : QStringLiteral("defdiscallowed");
}

// The two excluded kinds have an empty numberKey in the table, so they have no key to draw a
// number from.
bool KindHonoursAutoAssignOnly(DocKind Kind)
{
    return Kind != DocKind::ApInvoice && Kind != DocKind::ApCreditNote;
}
