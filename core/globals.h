#pragma once
// Program-wide values: the folders, the program version and
// date, the current user, the table password, the flags that forms hand to each
// other, the settings record `Settings` and the report variables `ReportParams`.
// Every other unit reads and writes them directly. Nothing here is persistent:
// every value lives for one run of the program.
//
// Every value has its default before main() runs; ResetGlobals()
// gives them their defaults again (tests call it so that each starts from the
// defaults).
//
// Not here: the per-form instance references (`frmMain`, `dtaMod`, ...), which
// are declared with the classes of those forms, and the globals that a single
// form of another subsystem uses to talk to itself, which belong to that
// form's own code.

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>

namespace db {
class Query;
}

// --- Folders, version, date -------------------------------------------------
extern QString ProgramVersion;   // "" until start-up sets "2023.1.03"
extern QString ProgramDir;       // folder of the program file, no trailing "/"
extern QString DataDir;          // the company folder, no trailing "/"
extern QDate ProgramDate;        // the working date of the run; today at start

// --- The current user ---------------------------------------------------------
extern QString CurrentUserName;  // "Unknown" before any login
extern int CurrentUserRecNo;     // `mnpsmain` record; -1 (0 or less) = nobody logged in
extern int CurrentUserAccess;    // access level; 9 before a login
extern bool CurrentUserOverride; // may change other users' records

// --- Start-up and exit flags ---------------------------------------------------
extern bool AccessGranted;       // result of the last access prompt
extern bool AccessLoginMode;     // a successful prompt makes the entered user current
extern bool StartupDone;         // set just before the message loop starts
extern bool ExitWithoutAsking;   // the close confirmation is skipped
extern bool DeveloperMode;       // developer marker file in the starting folder
extern bool DeveloperParentMode; // developer marker file in the parent folder
extern bool LocalDatabase;       // True; never changed
extern bool PreviewPrintEnabled; // True; the preview's Print button is enabled

// --- Passwords -------------------------------------------------------------------
// Fixed texts, the same in every installation: tables written with one value
// must open with it. Never change them.
extern const QString TablePassword;   // 11 characters: encrypted tables (secure.dat)
extern const QString FormatPassword;  // 6 characters: report-format access prompt
extern bool FormatAccessGranted;      // the format prompt accepted the code this run

extern QString VersionFileName;       // "version.chk"

// --- Date and time formats set at start -------------------------------------------
extern QString ShortDateFormat;       // "dd/mm/yyyy"
extern QString ShortTimeFormat;       // "hh:mm"
extern QChar DateSeparator;           // "/"

// --- Flags and values that forms hand to each other --------------------------------
extern bool FieldsChanged;         // a field of the open detail form was edited
extern bool DetailFieldsChanged;   // the same for a second-level form
extern bool DialogFieldsChanged;   // the same for the foreign-currency dialog
extern bool OpenedFromForm;        // opened from another form's lookup box
extern QString NotInListValue;     // text typed into a lookup box that is not in its list
extern QString HelpSelection;      // code chosen in the lookup dialog
extern QString HelpFilter;         // filter handed to the lookup dialog
extern QString HelpLastCode;       // returned value of the row current when the lookup last closed
extern int CodeTableModule;        // which code table the shared code form edits
extern QString FormModeText;       // mode word handed to a called form
extern QString ReportTitle;        // report heading (bank reconciliation, P&L / balance sheet)
extern int SessionTempRecNo;       // negative temporary record number; -1 until made
extern bool BatchEntryOpen;        // the batch detail form is open
extern int GLBatchNo;              // batch numbers of the entry-date check's batch test
extern int APBatchNo;
extern int ARBatchNo;

// The three shared statement queries, created on first use by RunSQL, RunSQL2
// and RunSQL3; empty until then.
extern std::shared_ptr<db::Query> WorkQuery1;
extern std::shared_ptr<db::Query> WorkQuery2;
extern std::shared_ptr<db::Query> WorkQuery3;

// GL transaction type numbers and short codes, loaded by LoadGLTypeCodes.
extern QStringList GLTypeNos;
extern QStringList GLTypeCodes;

// --- Settings ---------------------------------------------------------------------
// 150 variant slots, numbered 0 to 149; each used slot has a fixed type,
// default and meaning. Unused slots (13, 31, 37, 38 ...), slot::AskForDate until the
// preferences are loaded, and 135 to 149
// start as an invalid QVariant (unassigned).
//
// slot::GstLockDate (GST-lock date) is a QDate, today minus 7300 days, rather than a
// date number in a double.
// Currency slots hold doubles, Integer slots ints, Date slots QDates, text
// slots empty (not null) QStrings.
constexpr int SettingsCount = 150;
extern std::array<QVariant, SettingsCount> Settings;

// Named slots of Settings; the numbers are fixed (other code and stored
// habits refer to them), the names say what each slot holds.
namespace slot {
constexpr int SavedRecNo = 0;  // record saved last or the row to return to
constexpr int DialogResult = 1;  // 1 confirmed, 2 cancelled; 1 when the year-end closing finished
constexpr int DocPartyRecNo = 2;  // debtor or creditor of the open document
constexpr int DocDate = 3;  // date of the open document
constexpr int DocSalesmanRecNo = 4;  // salesman of the open document
constexpr int AccessCaption = 5;  // status-line text of the access prompt
constexpr int PriceCheckCode = 6;  // code for the price check, the invoice look-up and the capital goods forms
constexpr int PriceCheckAmount1 = 7;  // first price-check amount
constexpr int PriceCheckAmount2 = 8;  // second price-check amount
constexpr int PriceCheckAmount3 = 9;  // third price-check amount
constexpr int PriceCheckAmount4 = 10;  // fourth price-check amount
constexpr int PriceCheckFlag1 = 11;  // first price-check flag
constexpr int PriceCheckFlag2 = 12;  // second price-check flag
constexpr int UnsetAmount = 14;  // never set; read as 0
constexpr int UnsetText = 15;  // never set; read as empty
constexpr int LookupText = 16;  // text or date returned by the lookup dialog
constexpr int LookupAmount = 17;  // amount returned by a lookup (an unpaid invoice's balance)
constexpr int ReceiptDifference = 18;  // amount difference between the receipt form and its line form
constexpr int LookupAmount2 = 19;  // amount returned by the lookup dialog
constexpr int PartyRecNo = 20;  // debtor or creditor record being edited or chosen
constexpr int AmountToApply = 21;  // amount handed to the next form
constexpr int AmountApplied = 22;  // amount applied so far in the invoice selection
constexpr int PartyName = 23;  // debtor or creditor name for the invoice selection
constexpr int ApplyRecNo = 24;  // record for the invoice selection
constexpr int BatchId = 25;  // batch ID of the current batch
constexpr int BatchRecNo = 26;  // record of the current batch; -999 when none
constexpr int BatchDescription = 27;  // description of the current batch
constexpr int BatchLocked = 28;  // locked flag of the current batch
constexpr int BatchDateFrom = 29;  // start of the current batch's allowed dates
constexpr int BatchDateTo = 30;  // end of the current batch's allowed dates
constexpr int ClaimRecNo = 32;  // expense claim record for its line form
constexpr int AskForDate = 33;  // ask for the program date at start (`ask4date`); unassigned until the preferences load
constexpr int RepostBatchRecNo = 34;  // batch of the document being re-posted
constexpr int TempRecNo = 35;  // negative temporary record of a GL transaction line
constexpr int ModeWord = 36;  // mode word handed to the next form
constexpr int ReportUnsetText = 39;  // not set; copied into the report variables
constexpr int StockCostMethod = 44;  // stock costing method
constexpr int BatchesOn = 45;  // batch processing on
constexpr int GstOn = 46;  // GST on
constexpr int DataChanged = 47;  // a form saved or deleted something
constexpr int ReportFollowUp = 48;  // report follow-up refreshes on
constexpr int ApplyInvoiceMode = 51;  // invoice-application mode
constexpr int ChosenRecNo = 52;  // bank account or statement format chosen; -1 for none
constexpr int GstDifference = 56;  // amount difference for the GST amount form
constexpr int SearchText = 57;  // text found by the search dialog
constexpr int SearchRecNo = 58;  // record found by the search dialog
constexpr int LetterNo = 59;  // letter number of the letter-change form
constexpr int OpeningAmount = 60;  // opening-balance amount for its detail forms
constexpr int ChequeText = 61;  // cheque text for the cheque form
constexpr int ChequeGLCode = 62;  // GL code text of cheque printing
constexpr int LookupCredit = 63;  // credit returned by the lookup dialog
constexpr int ItemToInvoiceMode = 66;  // "ITEM2INV" while documents are made from items to invoice
constexpr int PriceDecimals = 67;  // unit-price decimals
constexpr int PriceFormat = 68;  // display format for unit prices
constexpr int SavedAssetCode = 70;  // code of the asset saved
constexpr int SavedAssetName = 71;  // name of the asset saved
constexpr int AssetSaved = 72;  // an asset was saved
constexpr int ReportWorkTable = 73;  // report dialog's work table for the lookup
constexpr int LogUser = 74;  // user logging on
constexpr int LogLines = 75;  // user-log rows to keep
constexpr int SalesLineNo = 77;  // sales line kept while a line is edited
constexpr int NextLineOrder = 78;  // line order number for the next line
constexpr int BackupMade = 79;  // a backup was made
constexpr int VoucherMode = 80;  // voucher mode text
constexpr int NetworkFolder = 81;  // network folder: no company list
constexpr int QuantityDecimals = 82;  // quantity decimals
constexpr int QuantityFormat = 83;  // display format for quantities
constexpr int GstLockDate = 84;  // GST-lock date
constexpr int ModuleList = 85;  // module list for the report variables
constexpr int RoundingOn = 86;  // rounding of totals on
constexpr int ComputerName = 87;  // computer name, set by the user log
constexpr int RebuildRunning = 88;  // a rebuild is running
constexpr int StockRecNo = 91;  // stock item chosen in a line
constexpr int AllBatches = 92;  // all batches in the document queries
constexpr int GstLockOn = 94;  // GST lock on
constexpr int TypedBatchId = 95;  // batch ID typed in a batch field
constexpr int OpeningGLCode = 96;  // GL code text from the opening-balance detail
constexpr int LookupBatchId = 98;  // batch ID text for the lookup dialog
constexpr int CompanyFolder = 99;  // company folder (DataDir)
constexpr int PrintedFromPreview = 100;  // printed from the preview
constexpr int StockCostsRefreshed = 101;  // stock costs were refreshed
constexpr int RetainedEarningsRecNo = 103;  // record of the RE-type GL code
constexpr int DrillDownOpen = 104;  // the drill-down window is open
constexpr int AllowPrevYearUpdate = 105;  // changes in the previous fiscal year allowed
constexpr int FiscalYearStart = 106;  // start of the current fiscal year
constexpr int ScratchName1 = 110;  // first of the ten scratch-table names
constexpr int ReverseConsignmentSales = 122;  // reverse CSNS stock rows as well
constexpr int PurchaseOrdersOn = 126;  // purchase orders in use
constexpr int QuotationsOn = 127;  // quotations in use
constexpr int SalesOrdersOn = 128;  // sales orders in use
constexpr int ShowReset = 129;  // show the Reset Data Files item
constexpr int BackupThisRun = 130;  // a backup was made in this run
constexpr int ReminderRefresh = 131;  // reminder refresh interval in seconds
constexpr int BarcodeStockCode = 132;  // stock code chosen in the barcode search
constexpr int BarcodeSearchBy = 133;  // search-by choice of the barcode search
constexpr int BarcodeType = 134;  // barcode type
}  // namespace slot

// The workstation's ten scratch-table names: Settings slots 110 to 119.
constexpr int ScratchNameFirstSlot = slot::ScratchName1;
constexpr int ScratchNameCount = 10;

// --- ReportParams -------------------------------------------------------------------
// 38 variant slots: 0 reportname, 1 coname (the company name of the caption and
// every report heading), 2 prgdate (today), 3 repdate (today), 4 str1, 5 str2,
// 6 int1 (0), 7 bool1, 8 bool2 (False), 9 to 33 sstr0 to sstr24, 34 float1,
// 35 float2 (0), 36 conumber, 37 prgmodule; texts empty.
constexpr int ReportParamsCount = 38;
extern std::array<QVariant, ReportParamsCount> ReportParams;

// Gives every value above its default (ProgramDate, the Date slots
// and slot::GstLockDate from today's date) and drops the work queries.
void ResetGlobals();

// The defaults of Settings and ReportParams alone (used by ResetGlobals).
void ResetSettings();
void ResetReportParams();
