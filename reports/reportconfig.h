#pragma once
// What the print and list dialog TfrmReports shows and prints for each module
// code in its Tag: caption, selection groups and their captions, the three
// criteria switches, the report's data set with the rewrites of its text,
// the calling manager's query, the pipeline, template and default export
// file, the lookup code F2 opens in each field, and the routine a run
// builds the report's data with. The rows are data
// (reportconfig.cpp); the values that hang on the company's settings (batch
// processing, GST, the caller's mode word) are applied by ReportConfigFor.

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace db {
class Query;
}

// A criteria switch: chkSummary, chkTaxformat or chkSimple.
struct ReportSwitch {
    bool shown = false;
    QString caption;
    bool checked = false;
};

// What the summary switch swaps for a report that prints in summary or in
// detail: each form's template, default file and printer caption, and the
// data set and pipeline when the detailed form has its own. Empty texts
// leave the value as it is.
struct SummarySwap {
    bool analysis = false;  // the sales analyses: the other switches follow it
    QString summaryTemplate, summaryFile, summaryQuery, summaryPipeline, summaryPrinter;
    QString detailTemplate, detailFile, detailQuery, detailPipeline, detailPrinter;
    bool swaps() const { return !summaryTemplate.isEmpty(); }
};

// What a sales analysis groups by: the column compared with the range (""
// for none), the group expression and the group's name in the summary, the
// detailed report's order, the word the template reads (sstr1) and the
// title's middle.
struct AnalysisColumns {
    const char* code = "";
    const char* group = "";
    const char* name = "";
    const char* order = "";
    const char* word = "";
    const char* title = "";
    bool any() const { return *group != 0; }
};

// A document list's title: Name (after "Summary"/"Detailed" where
// DetailWord), then the numbers range, or the dates where no number is
// given (Both: the numbers, the salesmen where Salesmen names them, and the
// dates), then the order: OrderHead and ByNumber or ByDate.
struct ListTitle {
    QString name = {};
    bool detailWord = false;
    QString numbers = {};
    QString dates = QStringLiteral("Dates ");
    bool both = false;
    QString salesmen = {};
    QString byNumber = {};
    QString byDate = QStringLiteral("Dates");
    QString orderHead = QStringLiteral(" (Ordered By ");
};

// A document list the run builds over its document's tables: the header,
// line and party tables of a statement of its own (none: the configured
// statement), the header's attention and signer columns, whether the batch
// heads the report, and whether the detailed rows come in line order too.
struct DocumentListing {
    bool listed = false;
    const char* header = "";
    const char* lines = "";
    const char* party = "";
    bool attn = false, signer = false;
    bool batchHeading = false;
    bool lineOrder = false;
    ListTitle title = {};
    bool ownStatement() const { return *header != 0; }
};

// The routine of the run that builds a report's data; the reports of one
// kind share it.
enum class BranchKind {
    List,                // the configured statement as it is, titled by nothing
    DocumentPrint,       // the document prints
    DocumentList,        // the document lists (the row's listing)
    SalesAnalysis,       // the sales analyses (the row's analysis columns)
    CreditCardAnalysis,  // the claim invoices by card type
    FinancialStatement,  // the format listing and the statement from a format
    GstSummarySheet,
    GstNoteSheet,
    GstBadDebtsSheet,
    GstCgaReport,
    GstTransactionList,
    DebtorAndStock,
    AssetList,
    GainLoss,
    ClaimDocuments,
    AssetTransactions,
    StockExpiry,
    AuditTrail,
    CodeList,        // Title and the code range
    TitledList,      // Title alone
    CreditorsList,   // the creditors' own statement
    StockCondition,  // the stock list under Where, titled Title and the codes
    BatchSummary,    // the module word's batch summary
    ItemsToInvoice,  // Where in the recurring condition's place, if any
    ChequePayments,
    AllocatedCheques,
    ConsignmentList,  // Title, with the numbers or dates under it
    ConsignmentStatus,
    PriceTable,
};

// What a run does for a report: its routine and the little the routine
// reads of the report (a title or the head of one, a condition, the
// message for no data; empty where the routine needs none).
struct ReportBranch {
    BranchKind kind = BranchKind::List;
    QString title;
    QString where;
    QString noData;
};

// One rewrite of a statement: the first occurrence of `from` becomes `to`.
struct SqlReplacement {
    QString from;
    QString to;
};

enum class DatePickers { Both, EndingOnly, StartingOnly };

// Where the focus goes when the dialog opens and after each run: the range
// numbers, the dates, or the output choice.
enum class FirstFocus { Range, Dates, Output };

struct ReportConfig {
    int tag = 0;
    QString caption;

    // grpRange and its inner groups.
    bool rangeShown = true;
    QString rangeTitle;        // "Selection Ranges", "Selection Range", ...
    bool invoiceShown = true;  // grpInvoice
    QString invoiceCaption;
    bool keepCase = false;     // range edits keep the case typed
    bool orderSwitchesShown = false;  // chkByinv, chkBydate
    QString byinvCaption;
    bool byinvChecked = true;
    bool dateShown = false;  // grpDate
    QString dateCaption;
    DatePickers datePickers = DatePickers::Both;
    QString startingLabel = QStringLiteral("St&arting:");
    QString endingLabel = QStringLiteral("En&ding:");
    bool stock2Shown = false;  // grpStock2 with edtCode3/edtCode4

    // grpRange2: stock codes, salesmen codes and "Order Report By".
    bool range2Shown = false;
    QString range2Title = QStringLiteral("Selection Ranges");
    bool stockShown = true;
    bool spShown = true;
    bool orderShown = true;

    FirstFocus focus = FirstFocus::Range;
    bool arpcodeShown = false;  // grpArpcode, the ten debtor codes
    bool criteriaShown = false;
    ReportSwitch summary, taxformat, simple;
    int summaryExtraWidth = 0;
    bool atrailShown = false;  // grpAtrail
    bool fileShown = false;    // grpFile (GST-03 export)
    bool gstsubShown = false;  // cmdGstsub
    QString gstsubCaption;

    // The report.
    QString reportKey;  // `reportname` of the run (ReportKeyFor)
    QString reportQuery = QStringLiteral("qrySumsales");
    bool reportQueryModule3 = false;  // a query of TdtaQry3, else TdtaQry
    QVector<SqlReplacement> replacements;
    QString fixedSql;  // a statement of its own in place of the query's text
    // The note lists: the applications table of the note kind, which the
    // run's copy of the invoice-applications statement reads (pDbarcninv).
    QString applicationsTable;
    QString lookupQuery = QStringLiteral("qrySales");  // of TdtaQry3
    QString pipeline = QStringLiteral("pDbsumsales");
    QString templateName = QStringLiteral("repSums.rtm");
    QString defaultFileName = QStringLiteral("SUMMSALE.PDF");
    QString printerCaption = QStringLiteral("P&rinter ");
    int passes = 1;
    QString documentTitle;    // a document print's title (sstr1)
    // A document print: the header table whose documents a run marks
    // printed, and the field that numbers them.
    QString printedTable;
    QString numberField = QStringLiteral("invno");
    // A document print whose rows get their amount in words and the GST
    // summary of each document; whether its statement keeps the delivery
    // column (a.do4supp).
    bool amountInWords = false;
    bool deliveryColumn = false;
    DocumentListing listing;  // none for the reports that are no document list
    // A query of the lookup module the template reads beside the report's
    // own (an OpenQueries name), open while the dialog is; its filter is
    // cleared on closing where the template filters it.
    QString sideQuery;
    bool sideQueryFiltered = false;
    SummarySwap summarySwap;  // none where the summary switch swaps nothing
    AnalysisColumns analysis;  // a sales analysis's grouping; none for the other reports
    ReportBranch branch;       // how a run builds the data

    // Lookup codes of F2 per field (0: none).
    int rangeLookup = 0;   // edtStarting, edtEnding
    int stockLookup = 0;   // edtCode1, edtCode2
    int spLookup = 0;      // edtSpcode1, edtSpcode2
    int stock2Lookup = 0;  // edtCode3, edtCode4
    int arpcodeLookup = 9800000;
    int msicLookup = 0;
    QString taxTypeFilter;  // "P" or "S" for the tax-code lookup
};

// What the configuration depends on beyond the Tag.
struct ReportContext {
    bool batchesOn = false;  // Settings slot 45
    bool gstOn = false;      // Settings slot 46
    QString batchId;         // Settings slot 25
    QString modeWord;        // Settings slot 36
    QString formName;        // formname of the current financial-statement format
};

// The context from Settings (and the format list's current row).
ReportContext CurrentReportContext();

// Every module code the dialog is configured for, ascending.
QVector<int> ReportTags();
// The configuration of a Tag; nothing for a code the dialog does not know.
std::optional<ReportConfig> ReportConfigFor(int Tag, const ReportContext& Context);

// The nine document prints (two passes, printed flags).
bool IsDocumentPrintTag(int Tag);

// The report key written into `reportname` by the run.
QString ReportKeyFor(int Tag, bool Summary, const QString& ModeWord = QString());

// Sql with the first occurrence of each replacement's text replaced, in
// order; Missed receives the texts that did not occur.
QString ApplySqlReplacements(const QString& Sql, const QVector<SqlReplacement>& Replacements,
                             QStringList* Missed = nullptr);

// The query of the data modules a configuration names (nullptr when the
// modules have none).
db::Query* ReportQueryOf(const ReportConfig& Config);
db::Query* LookupQueryOf(const ReportConfig& Config);

// The criteria switches' handler: what a click changes for the Tags that
// swap template and data. Summary/Taxformat/Simple are the switches' states
// after the click; Clicked names the switch clicked (0 summary, 1 tax
// format, 2 simple). Returns whether the Tag is one the handler acts on (the
// file name is then reset to the default).
struct SwitchEffect {
    bool taxformatEnabled = true;
    bool simpleEnabled = true;
};
bool ApplyCriteriaSwitch(ReportConfig& Config, int Clicked, bool Summary, bool Taxformat, bool Simple,
                         SwitchEffect& Effect);
