#include "core/globals.h"

#include "platform/ui/formchanges.h"
#include "platform/ui/registry.h"

QString ProgramVersion;
QString ProgramDir;
QString DataDir;
QDate ProgramDate;

QString CurrentUserName;
int CurrentUserRecNo = -1;
int CurrentUserAccess = 9;
bool CurrentUserOverride = false;

bool AccessGranted = false;
bool AccessLoginMode = false;
bool StartupDone = false;
bool ExitWithoutAsking = false;
bool DeveloperMode = false;
bool DeveloperParentMode = false;
bool LocalDatabase = true;
bool PreviewPrintEnabled = true;

// Fixed forever: the encrypted tables of every company folder are keyed from it.
const QString TablePassword = QStringLiteral("Kp7#Ledgro!");
const QString FormatPassword = QStringLiteral("RPT4LG");
bool FormatAccessGranted = false;

QString VersionFileName;

QString ShortDateFormat;
QString ShortTimeFormat;
QChar DateSeparator;

bool FieldsChanged = false;
bool DetailFieldsChanged = false;
bool DialogFieldsChanged = false;
bool OpenedFromForm = false;
QString NotInListValue;
QString HelpSelection;
QString HelpFilter;
QString HelpLastCode;

namespace {

// The kit keeps the changed flags of the form levels in these globals, and
// reads what a window left in the places the program's windows leave it.
const bool kKitBound = [] {
    ui::bindChangedFlag(ui::FormLevel::Form, &FieldsChanged);
    ui::bindChangedFlag(ui::FormLevel::Detail, &DetailFieldsChanged);
    ui::bindChangedFlag(ui::FormLevel::Dialog, &DialogFieldsChanged);
    ui::setWindowResultReader([](ui::WindowResult& Result) {
        Result.record = Settings[slot::SavedRecNo].toLongLong();
        Result.chosen = HelpSelection;
    });
    return true;
}();

}  // namespace
int CodeTableModule = 0;
QString FormModeText;
QString ReportTitle;
int SessionTempRecNo = -1;
bool BatchEntryOpen = false;
int GLBatchNo = 0;
int APBatchNo = 0;
int ARBatchNo = 0;

std::shared_ptr<db::Query> WorkQuery1;
std::shared_ptr<db::Query> WorkQuery2;
std::shared_ptr<db::Query> WorkQuery3;

QStringList GLTypeNos;
QStringList GLTypeCodes;

std::array<QVariant, SettingsCount> Settings;
std::array<QVariant, ReportParamsCount> ReportParams;

namespace {

QVariant emptyText()
{
    return QVariant(QString(QLatin1String("")));
}

}  // namespace

void ResetSettings()
{
    const QDate today = QDate::currentDate();
    const QVariant text = emptyText();
    const QVariant no(false);
    const QVariant yes(true);
    const QVariant zeroInt(0);
    const QVariant zeroAmount(0.0);
    const QVariant todayDate(today);

    Settings.fill(QVariant());
    auto& s = Settings;

    s[slot::SavedRecNo] = zeroInt;      // record handed back by a detail, list or lookup form
    s[slot::DialogResult] = zeroInt;      // dialog result: 1 confirmed, 2 cancelled
    s[slot::DocPartyRecNo] = zeroInt;      // debtor or creditor record of the open document
    s[slot::DocDate] = todayDate;    // date of the open document
    s[slot::DocSalesmanRecNo] = zeroInt;      // salesman record of the open document
    s[slot::AccessCaption] = text;         // status-line text of the access prompt
    s[slot::PriceCheckCode] = text;         // code text of the price check / capital goods forms
    s[slot::PriceCheckAmount1] = zeroAmount;   // price-check amounts 1 to 4
    s[slot::PriceCheckAmount2] = zeroAmount;
    s[slot::PriceCheckAmount3] = zeroAmount;
    s[slot::PriceCheckAmount4] = zeroAmount;
    s[slot::PriceCheckFlag1] = no;          // price-check flags
    s[slot::PriceCheckFlag2] = no;
    s[slot::UnsetAmount] = zeroAmount;  // never set; read as 0
    s[slot::UnsetText] = text;        // never set; read as empty
    s[slot::LookupText] = text;        // value returned by the lookup dialog
    s[slot::LookupAmount] = zeroAmount;  // amount returned by a lookup
    s[slot::ReceiptDifference] = zeroAmount;  // amount difference TfrmRctdet / TfrmRctdet2
    s[slot::LookupAmount2] = zeroAmount;  // amount returned by the lookup dialog
    s[slot::PartyRecNo] = zeroInt;     // debtor or creditor record being edited or chosen
    s[slot::AmountToApply] = zeroAmount;  // amount handed to the next form
    s[slot::AmountApplied] = zeroAmount;  // amount applied so far in the invoice selection
    s[slot::PartyName] = text;        // debtor or creditor name for the invoice selection
    s[slot::ApplyRecNo] = QVariant(-1);  // record for the invoice selection
    s[slot::BatchId] = text;        // batch ID of the current batch
    s[slot::BatchRecNo] = zeroInt;     // record of the current batch (-999 when none)
    s[slot::BatchDescription] = text;        // description of the current batch
    s[slot::BatchLocked] = no;          // locked flag of the current batch
    s[slot::BatchDateFrom] = todayDate;   // start of the batch's allowed dates
    s[slot::BatchDateTo] = todayDate;   // end of the batch's allowed dates
    s[slot::ClaimRecNo] = zeroInt;     // expense claim record
    s[slot::RepostBatchRecNo] = zeroInt;     // batch record of the document being re-posted
    s[slot::TempRecNo] = zeroInt;     // negative temporary record for the GL line form
    s[slot::ModeWord] = text;        // mode word handed to the next form
    s[slot::ReportUnsetText] = text;        // copied (empty) into the report variables
    s[slot::StockCostMethod] = QVariant(QStringLiteral("FIFO"));  // stock costing method
    s[slot::BatchesOn] = yes;         // batch processing on
    s[slot::GstOn] = yes;         // GST on
    s[slot::DataChanged] = no;          // saved-or-changed flag
    s[slot::ReportFollowUp] = no;          // follow-up on while reports run
    s[slot::ApplyInvoiceMode] = no;          // invoice-application mode
    s[slot::ChosenRecNo] = QVariant(-1);  // bank account or statement format record; -1 none
    s[slot::GstDifference] = zeroAmount;  // amount difference for the GST amount form
    s[slot::SearchText] = text;        // text found by the search dialog
    s[slot::SearchRecNo] = zeroInt;     // record found by the search dialog
    s[slot::LetterNo] = QVariant(1); // letter number
    s[slot::OpeningAmount] = zeroAmount;  // opening-balance amount
    s[slot::ChequeText] = text;        // cheque text
    s[slot::ChequeGLCode] = text;        // GL code text of cheque printing
    s[slot::LookupCredit] = zeroAmount;  // amount returned by lookup 9000300
    s[slot::ItemToInvoiceMode] = text;        // "ITEM2INV" while documents come from items to invoice
    s[slot::PriceDecimals] = QVariant(4); // unit-price decimals
    s[slot::PriceFormat] = QVariant(QStringLiteral("#,0.0000;-#,0.0000"));  // unit-price format
    s[slot::SavedAssetCode] = text;        // code of the asset saved
    s[slot::SavedAssetName] = text;        // name of the asset saved
    s[slot::AssetSaved] = no;          // an asset was saved
    s[slot::ReportWorkTable] = text;        // report dialog's work table for lookup 9000325
    s[slot::LogUser] = no;          // user logging on
    s[slot::LogLines] = QVariant(100);  // user-log rows to keep
    s[slot::SalesLineNo] = QVariant(1); // sales line number being edited
    s[slot::NextLineOrder] = QVariant(1); // line order number of the next line
    s[slot::BackupMade] = no;          // a backup was made
    s[slot::VoucherMode] = text;        // voucher mode text
    s[slot::NetworkFolder] = no;          // network folder: no company list
    s[slot::QuantityDecimals] = QVariant(2); // quantity decimals
    s[slot::QuantityFormat] = QVariant(QStringLiteral("#,0.00;-#,0.00"));  // quantity format
    s[slot::GstLockDate] = QVariant(today.addDays(-7300));  // GST-lock date
    s[slot::ModuleList] = QVariant(QStringLiteral("_GL_DL_CL_IV_SL_GST_QT_PO_"));  // module list
    s[slot::RoundingOn] = no;          // rounding of totals on
    s[slot::ComputerName] = text;        // computer name
    s[slot::RebuildRunning] = no;          // a rebuild is running
    s[slot::StockRecNo] = zeroInt;     // stock item record of a document line
    s[slot::AllBatches] = no;          // all batches in the document queries
    s[slot::GstLockOn] = yes;         // GST lock on
    s[slot::TypedBatchId] = text;        // batch ID typed in a batch field
    s[slot::OpeningGLCode] = text;        // GL code text of the opening-balance detail
    s[slot::LookupBatchId] = text;        // batch ID for the lookup dialog
    s[slot::CompanyFolder] = text;        // company folder
    s[slot::PrintedFromPreview] = no;         // printed from the preview
    s[slot::StockCostsRefreshed] = no;         // stock costs refreshed
    s[slot::RetainedEarningsRecNo] = zeroInt;    // record of the retained-earnings GL code
    s[slot::DrillDownOpen] = no;         // the drill-down window is open
    s[slot::AllowPrevYearUpdate] = no;         // changes in the previous fiscal year allowed
    s[slot::FiscalYearStart] = todayDate;  // start of the current fiscal year
    for (int i = 0; i < ScratchNameCount; ++i) {
        s[ScratchNameFirstSlot + i] = text;  // scratch-table names 1 to 10
    }
    s[slot::ReverseConsignmentSales] = no;         // reverse CSNS stock rows as well
    s[slot::PurchaseOrdersOn] = no;         // purchase orders in use
    s[slot::QuotationsOn] = no;         // quotations in use
    s[slot::SalesOrdersOn] = no;         // sales orders in use
    s[slot::ShowReset] = yes;        // show "Reset Data Files"
    s[slot::BackupThisRun] = no;         // a backup was made in this run
    s[slot::ReminderRefresh] = zeroInt;    // reminder refresh interval in seconds
    s[slot::BarcodeStockCode] = text;       // stock code chosen in the barcode search
    s[slot::BarcodeSearchBy] = QVariant(1);  // search-by choice of the barcode search
    s[slot::BarcodeType] = QVariant(QStringLiteral("EAN13"));  // barcode type
}

void ResetReportParams()
{
    const QDate today = QDate::currentDate();
    for (auto& p : ReportParams) {
        p = emptyText();
    }
    ReportParams[2] = QVariant(today);   // prgdate
    ReportParams[3] = QVariant(today);   // repdate
    ReportParams[6] = QVariant(0);       // int1
    ReportParams[7] = QVariant(false);   // bool1
    ReportParams[8] = QVariant(false);   // bool2
    ReportParams[34] = QVariant(0.0);    // float1
    ReportParams[35] = QVariant(0.0);    // float2
}

void ResetGlobals()
{
    ProgramVersion.clear();
    ProgramDir.clear();
    DataDir.clear();
    ProgramDate = QDate::currentDate();

    CurrentUserName = QStringLiteral("Unknown");
    CurrentUserRecNo = -1;
    CurrentUserAccess = 9;
    CurrentUserOverride = false;

    AccessGranted = false;
    AccessLoginMode = false;
    StartupDone = false;
    ExitWithoutAsking = false;
    DeveloperMode = false;
    DeveloperParentMode = false;
    LocalDatabase = true;
    PreviewPrintEnabled = true;

    FormatAccessGranted = false;
    VersionFileName = QStringLiteral("version.chk");

    ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    ShortTimeFormat = QStringLiteral("hh:mm");
    DateSeparator = QLatin1Char('/');

    FieldsChanged = false;
    DetailFieldsChanged = false;
    DialogFieldsChanged = false;
    OpenedFromForm = false;
    NotInListValue.clear();
    HelpSelection.clear();
    HelpFilter.clear();
    HelpLastCode.clear();
    CodeTableModule = 0;
    FormModeText.clear();
    ReportTitle.clear();
    SessionTempRecNo = -1;
    BatchEntryOpen = false;
    GLBatchNo = 0;
    APBatchNo = 0;
    ARBatchNo = 0;

    WorkQuery1.reset();
    WorkQuery2.reset();
    WorkQuery3.reset();

    GLTypeNos.clear();
    GLTypeCodes.clear();

    ResetSettings();
    ResetReportParams();
}

namespace {

// The unit's initialisation: every value gets its default before main() runs.
struct GlobalsInit {
    GlobalsInit() { ResetGlobals(); }
};
const GlobalsInit globalsInit;

}  // namespace
