#include "core/globals.h"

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
int CodeTableModule = 0;
QString FormModeText;
QString ReportTitle;
int SessionTempRecNo = -1;
double ApplyAmount = 0;
double ApplyRemaining = 0;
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

    s[0] = zeroInt;      // record handed back by a detail, list or lookup form
    s[1] = zeroInt;      // dialog result: 1 confirmed, 2 cancelled
    s[2] = zeroInt;      // debtor or creditor record of the open document
    s[3] = todayDate;    // date of the open document
    s[4] = zeroInt;      // salesman record of the open document
    s[5] = text;         // status-line text of the access prompt
    s[6] = text;         // code text of the price check / capital goods forms
    s[7] = zeroAmount;   // price-check amounts 1 to 4
    s[8] = zeroAmount;
    s[9] = zeroAmount;
    s[10] = zeroAmount;
    s[11] = no;          // price-check flags
    s[12] = no;
    s[14] = zeroAmount;  // never set; read as 0
    s[15] = text;        // never set; read as empty
    s[16] = text;        // value returned by the lookup dialog
    s[17] = zeroAmount;  // amount returned by a lookup
    s[18] = zeroAmount;  // amount difference TfrmRctdet / TfrmRctdet2
    s[19] = zeroAmount;  // amount returned by the lookup dialog
    s[20] = zeroInt;     // debtor or creditor record being edited or chosen
    s[21] = zeroAmount;  // amount handed to the next form
    s[22] = zeroAmount;  // amount applied so far in the invoice selection
    s[23] = text;        // debtor or creditor name for the invoice selection
    s[24] = QVariant(-1);  // record for the invoice selection
    s[25] = text;        // batch ID of the current batch
    s[26] = zeroInt;     // record of the current batch (-999 when none)
    s[27] = text;        // description of the current batch
    s[28] = no;          // locked flag of the current batch
    s[29] = todayDate;   // start of the batch's allowed dates
    s[30] = todayDate;   // end of the batch's allowed dates
    s[32] = zeroInt;     // expense claim record
    s[34] = zeroInt;     // batch record of the document being re-posted
    s[35] = zeroInt;     // negative temporary record for the GL line form
    s[36] = text;        // mode word handed to the next form
    s[39] = text;        // copied (empty) into the report variables
    s[44] = QVariant(QStringLiteral("FIFO"));  // stock costing method
    s[45] = yes;         // batch processing on
    s[46] = yes;         // GST on
    s[47] = no;          // saved-or-changed flag
    s[48] = no;          // follow-up on while reports run
    s[51] = no;          // invoice-application mode
    s[52] = QVariant(-1);  // bank account or statement format record; -1 none
    s[56] = zeroAmount;  // amount difference for the GST amount form
    s[57] = text;        // text found by the search dialog
    s[58] = zeroInt;     // record found by the search dialog
    s[59] = QVariant(1); // letter number
    s[60] = zeroAmount;  // opening-balance amount
    s[61] = text;        // cheque text
    s[62] = text;        // GL code text of cheque printing
    s[63] = zeroAmount;  // amount returned by lookup 9000300
    s[66] = text;        // "ITEM2INV" while documents come from items to invoice
    s[67] = QVariant(4); // unit-price decimals
    s[68] = QVariant(QStringLiteral("#,0.0000;-#,0.0000"));  // unit-price format
    s[70] = text;        // code of the asset saved
    s[71] = text;        // name of the asset saved
    s[72] = no;          // an asset was saved
    s[73] = text;        // report dialog's work table for lookup 9000325
    s[74] = no;          // user logging on
    s[75] = QVariant(100);  // user-log rows to keep
    s[77] = QVariant(1); // sales line number being edited
    s[78] = QVariant(1); // line order number of the next line
    s[79] = no;          // a backup was made
    s[80] = text;        // voucher mode text
    s[81] = no;          // network folder: no company list
    s[82] = QVariant(2); // quantity decimals
    s[83] = QVariant(QStringLiteral("#,0.00;-#,0.00"));  // quantity format
    s[84] = QVariant(today.addDays(-7300));  // GST-lock date
    s[85] = QVariant(QStringLiteral("_GL_DL_CL_IV_SL_GST_QT_PO_"));  // module list
    s[86] = no;          // rounding of totals on
    s[87] = text;        // computer name
    s[88] = no;          // a rebuild is running
    s[91] = zeroInt;     // stock item record of a document line
    s[92] = no;          // all batches in the document queries
    s[94] = yes;         // GST lock on
    s[95] = text;        // batch ID typed in a batch field
    s[96] = text;        // GL code text of the opening-balance detail
    s[98] = text;        // batch ID for the lookup dialog
    s[99] = text;        // company folder
    s[100] = no;         // printed from the preview
    s[101] = no;         // stock costs refreshed
    s[103] = zeroInt;    // record of the retained-earnings GL code
    s[104] = no;         // the drill-down window is open
    s[105] = no;         // changes in the previous fiscal year allowed
    s[106] = todayDate;  // start of the current fiscal year
    for (int i = 0; i < ScratchNameCount; ++i) {
        s[ScratchNameFirstSlot + i] = text;  // scratch-table names 1 to 10
    }
    s[122] = no;         // reverse CSNS stock rows as well
    s[126] = no;         // purchase orders in use
    s[127] = no;         // quotations in use
    s[128] = no;         // sales orders in use
    s[129] = yes;        // show "Reset Data Files"
    s[130] = no;         // a backup was made in this run
    s[131] = zeroInt;    // reminder refresh interval in seconds
    s[132] = text;       // stock code chosen in the barcode search
    s[133] = QVariant(1);  // search-by choice of the barcode search
    s[134] = QVariant(QStringLiteral("EAN13"));  // barcode type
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
    ApplyAmount = 0;
    ApplyRemaining = 0;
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
