#pragma once
// The nine sales and purchase document kinds and everything that differs
// between them: the module codes that open the entry form and its line form,
// the tables, the lists of the query modules, the numbering key, the
// transaction type, the tax type, the side the party is posted on and the
// words used in captions and messages. Forms and routines derive all of
// their per-kind behaviour from this one table.

#include <QString>

#include <array>
#include <optional>

enum class DocKind {
    SalesInvoice,   // debtors' invoice (also cash sales and D/O for future supply)
    Consignment,    // consignment delivery to a debtor
    ArCreditNote,   // debtors' credit note
    ArDebitNote,    // debtors' debit note
    Quotation,
    PurchaseOrder,
    ApInvoice,      // creditors' invoice
    ApCreditNote,   // creditors' credit note
    ApDebitNote,    // creditors' debit note
};

constexpr int DocKindCount = 9;

// How a module code opens the entry form.
enum class DocMode {
    Add,
    AddFrom,  // add from a copy of the document the manager stands on
    Change,
    Display,
};

// How a line module code opens the line form.
enum class LineMode {
    Add,
    Change,
    Display,
    Delete,  // used by the entry form only; the line form never opens with it
};

// The side on which the party's account is posted. Credit-party kinds debit
// their amounts and tax and credit the control account; debit-party kinds the
// reverse. Kinds that post no GL have no side.
enum class PartySide {
    None,
    DebitParty,
    CreditParty,
};

// What the party ledger receives from a saved document.
enum class PartyPosting {
    None,
    Document,  // one row for the whole document
    PerLine,   // one row per line, against the invoice the line names
};

struct DocumentKindInfo {
    DocKind kind;

    // Module codes of the entry form; addFromTag 0 when the kind has none.
    int addTag;
    int addFromTag;
    int changeTag;
    int displayTag;
    // Module codes of the lines.
    int lineAddTag;
    int lineChangeTag;
    int lineDisplayTag;
    int lineDeleteTag;

    const char* headerTable;   // "sales"
    const char* lineTable;     // "salesdet"
    const char* invRefTable;   // "arcninv" for notes; "" for the others
    const char* partyTable;    // "ardata" or "apdata"
    const char* partyList;     // "qryArdata" or "qryApdata"
    const char* headerList;    // the manager's header query, "qrySales"

    const char* numberLabel;   // "&Invoice No.:"
    const char* numberKey;     // document number key; "" when the number is typed
    const char* tranType;      // "INV"; "" for kinds that post nothing
    char taxType;              // 'S' supply codes, 'P' purchase codes

    // "invoice", "consignment", "credit note", "debit note", "quotation",
    // "purchase order": the word of the number and amount messages.
    const char* kindWord;
    // The same with a capital: "Invoice", "Credit note" ... ("... transaction
    // cannot be saved if there are no details", "... number successfully
    // assigned").
    const char* docWord;
    // The entry form's caption after the mode word: "Debtors' Invoices".
    const char* captionText;
    // The caption after a save while adding; the same words as before the
    // first save, so that the window does not seem to change its kind.
    const char* savedCaptionText;
    // The line form's caption between the mode word and " Details".
    const char* lineCaptionText;
    // The document tax dialog's caption after " For ".
    const char* taxDialogText;

    PartySide side;
    PartyPosting partyPosting;
    bool postsStock;
    bool postsGL;
};

// The nine kinds, in the order of DocKind.
const std::array<DocumentKindInfo, DocKindCount>& DocumentKinds();
const DocumentKindInfo& KindInfo(DocKind Kind);

struct KindAndMode {
    DocKind kind;
    DocMode mode;
};
// The kind and mode of an entry-form module code; nothing for other codes.
std::optional<KindAndMode> KindOfTag(int Tag);

// The line form serves the nine kinds and the items to invoice.
constexpr int ItemToInvoiceAddTag = 1002105;
constexpr int ItemToInvoiceChangeTag = 1002110;
constexpr int ItemToInvoiceDisplayTag = 1002115;

struct LineKindAndMode {
    std::optional<DocKind> kind;  // empty for an item to invoice
    LineMode mode;
    bool itemToInvoice() const { return !kind.has_value(); }
};
// The kind and mode of a line module code, items to invoice included;
// nothing for other codes.
std::optional<LineKindAndMode> LineKindOfTag(int Tag);

// The module code of a kind's line form for a mode.
int LineTag(DocKind Kind, LineMode Mode);

// Kind families used throughout.
bool IsCreditorKind(DocKind Kind);  // party is a creditor (apdata)
bool IsNoteKind(DocKind Kind);      // the four credit and debit notes
bool IsCreditNote(DocKind Kind);
bool IsDebitNote(DocKind Kind);
// The preference holding the control account: "defdrctrl" or "defcrctrl".
QString ControlAccountField(DocKind Kind);
// The preference holding the discount account: "defdiscrcv" for creditors'
// invoices and debtors' credit notes, "defdiscallowed" for the others.
QString DiscountAccountField(DocKind Kind);
// True when the number is drawn from the kind's key while the field is
// disabled by `autoassignonly` (every kind but creditors' invoices and
// credit notes).
bool KindHonoursAutoAssignOnly(DocKind Kind);
