#include "app/dispatch.h"

#include "app/firstshow.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "services/formats.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <set>

namespace {

// Every item of the menus, the ribbon and its drop-downs.
const QVector<MenuItemDef> kItems = {
    {"File", "mnuBackup", "&Backup Data Files", Shown::Yes, 3000005, "TfrmBackup", TagKind::Code, 0, Action::Backup, ""},
    {"File", "mnuRestore", "&Restore Data Files", Shown::Yes, 3000010, "TfrmBackup", TagKind::Code, 0, Action::Backup, ""},
    {"File", "mnuReset", "Reset Data Files", Shown::WhenReset, 5000105, "TfrmReset", TagKind::None, 0, Action::Reset, ""},
    {"File", "mnuSnapshot", "Start VELTA Snapshot", Shown::No, 3000015, "", TagKind::None, 0, Action::Snapshot, ""},
    {"File", "mnuExit", "E&xit Program", Shown::Yes, 0, "", TagKind::None, 0, Action::Exit, ""},
    {"File", "mnuUpdreplist", "x Update REPLIST.DAT", Shown::No, 0, "", TagKind::None, 0, Action::UpdateReplist, ""},
    {"File", "mnuErrortest", "x Error Test", Shown::No, 0, "", TagKind::None, 0, Action::Nothing, ""},
    {"File", "mnuIncdate", "x Increment Dates", Shown::No, 0, "", TagKind::None, 0, Action::IncrementDates, ""},
    {"GLedger", "mnuGlcode", "Manage G&L Codes", Shown::Yes, 2007005, "TfrmMaingl", TagKind::None, 0, Action::Window, ""},
    {"GLedger", "mnuGltype", "Manage Transaction T&ypes", Shown::Yes, 2007300, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"GLedger", "mnuGltran", "Manage &Transactions", Shown::Yes, 2008005, "TfrmGltranb", TagKind::Code, 0, Action::GLTransactions, ""},
    {"GLedger > Print Reports", "mnuChartacs", "&Chart Of Accounts", Shown::Yes, 4001005, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuTb", "&Trial Balance", Shown::Yes, 4001010, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuGrouprep", "&Group Report", Shown::Yes, 4001012, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuGlgrprn", "General &Ledger", Shown::Yes, 4001015, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuBankrec", "Ban&k Reconciliation", Shown::Yes, 2008300, "TfrmBankrec", TagKind::None, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuTrend", "Trend Anal&ysis", Shown::Yes, 4001017, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuPl", "&Profit And Loss Account", Shown::Yes, 4001020, "TfrmBspl", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuBs", "&Balance Sheet", Shown::Yes, 4001025, "TfrmBspl", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuFormat", "&Format Editor", Shown::Yes, 2008500, "TfrmFormed", TagKind::None, 0, Action::Window, ""},
    {"GLedger", "mnuLastyr", "x Manage &Last Year's Balances", Shown::No, 0, "TfrmLastyear", TagKind::None, 0, Action::Window, ""},
    {"GLedger", "mnuBudget", "x Manage &Budgets", Shown::Yes, 2007155, "TfrmBudget", TagKind::None, 0, Action::Window, ""},
    {"GLedger", "mnuDrill", "Audit Posted Transactions", Shown::Yes, 2007160, "TfrmDrilldown", TagKind::None, 0, Action::Window, ""},
    {"DLedger", "mnuArdata", "Manage &Debtors", Shown::Yes, 1000600, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuQuote", "Manage &Quotations", Shown::Yes, 1002000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger", "mnuItem2inv", "x Manage I&tems To Invoice", Shown::No, 1002100, "TfrmItem2invb", TagKind::None, 0, Action::Window, ""},
    {"DLedger > Manage Consignments", "mnuCsndlvr", "Deliveries", Shown::Yes, 1002200, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger > Manage Consignments", "mnuCsnsale", "Sales", Shown::Yes, 1002300, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Manage Consignments", "mnuCsnretn", "Returns", Shown::Yes, 1002400, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Manage Consignments", "mnuConsignstat", "Print Consignment Status Report", Shown::Yes, 1002275, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuArinv", "Manage &Invoices", Shown::Yes, 1000900, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger", "mnuArcn", "Manage &Credit Notes", Shown::Yes, 1003000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger", "mnuArdn", "Manage Debit &Notes", Shown::Yes, 1004000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger > Print Reports", "mnuCustlist", "&Debtors' List", Shown::Yes, 4000050, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuPdlgr", "Debtors' &Ledger", Shown::Yes, 4000070, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDstmt", "&Statement Of Accounts", Shown::Yes, 4000065, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDageing", "Debtors' &Ageing", Shown::Yes, 4000075, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuRemind", "&Reminder Letters", Shown::Yes, 4000080, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDlbl", "&Mailing Labels", Shown::Yes, 4000085, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuFastpay", "50 &Fastest Paying Debtors", Shown::Yes, 4000090, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuSlowpay", "50 Slo&west Paying Debtors", Shown::Yes, 4000095, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDracsum", "Debtors' Account &Balances", Shown::Yes, 4001085, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuOutdrinv", "&Outstanding Invoices' List", Shown::Yes, 4001095, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDgstvstat", "&GST Verification Status", Shown::WhenGst, 4001180, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabyarp", "By D&ebtor", Shown::Yes, 4000000, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabystk", "By St&ock", Shown::Yes, 4000005, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabyarea", "By &Location", Shown::Yes, 4000010, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabydate", "By &Date", Shown::Yes, 4000015, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabysp", "By &Salesmen", Shown::Yes, 4000020, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabypaytype", "By Pa&yment Types", Shown::Yes, 4000035, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabyarptype", "By &Business Types", Shown::Yes, 4000025, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabycctype", "By C&redit Card Types", Shown::No, 4000030, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuArob", "x Manage &Opening Balances", Shown::No, 1009010, "TfrmArpob", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuPrice", "x Manage P&rice Table", Shown::No, 1000800, "TfrmPricebrow", TagKind::None, 0, Action::Window, ""},
    {"DLedger", "mnuSp", "Manage &Salesmen", Shown::Yes, 1000100, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuArea", "Manage &Locations", Shown::Yes, 1000500, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuPaytype", "Manage Pa&yment Types", Shown::Yes, 1000300, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuIndcode", "Manage Ind&ustry Codes", Shown::Yes, 1000450, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuArptype", "Manage B&usiness Types", Shown::Yes, 1000200, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"Cledger", "mnuApdata", "Manage &Creditors", Shown::Yes, 2000005, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"Cledger", "mnuPorder", "Manage &Purchase Orders", Shown::Yes, 2002000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"Cledger > Manage Consignments", "mnuCsncrct2", "Receipts", Shown::Yes, 2000100, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Manage Consignments", "mnuCsncsale2", "Sales", Shown::Yes, 2000200, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Manage Consignments", "mnuCsncretn2", "Returns", Shown::Yes, 2000300, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Manage Consignments", "mnuCsncstat2", "Print Consignment Status report", Shown::Yes, 2000365, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"Cledger", "mnuApinv", "Manage &Invoices", Shown::Yes, 2001000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"Cledger", "mnuApcn", "Manage Credit &Notes", Shown::Yes, 2002300, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"Cledger", "mnuApdn", "Manage &Debit Notes", Shown::Yes, 2002200, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"Cledger > Print Reports", "mnuClist", "&Creditors' List", Shown::Yes, 4001030, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuPclgr", "Creditors' &Ledger", Shown::Yes, 4001035, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuCageing", "Creditors' &Ageing", Shown::Yes, 4001037, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuClbl", "&Mailing Labels", Shown::Yes, 4001039, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuCracsum", "Creditors' Account &Balances", Shown::Yes, 4001090, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuOutcrinv", "&Outstanding Invoices' List", Shown::Yes, 4001100, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuCgstvstat", "&GST Verification Status", Shown::WhenGst, 4001185, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger", "mnuApob", "x Manage &Opening Balances", Shown::No, 2001110, "TfrmArpob", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuStokcat", "Manage Stock Categories", Shown::Yes, 1000675, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuStock", "Manage St&ocks", Shown::Yes, 1000700, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuStkrct", "x Manage Stock &Receipts", Shown::No, 1001700, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"SLedger", "mnuStkadj", "Manage Stock &Adjustments", Shown::Yes, 1001800, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"SLedger > Print Reports", "mnuStocklist", "Print St&ock List", Shown::Yes, 4000040, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuPricelist", "Print Stock P&rice List", Shown::Yes, 4000055, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuStkmove", "Print Stock &Movement Report", Shown::Yes, 4001040, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuReorder", "Print Stock &Reorder Report", Shown::Yes, 4001105, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuExcess", "Print &Excess Stock Report", Shown::Yes, 4001110, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuStocktake", "Print Stocktake &Worksheet", Shown::Yes, 4001115, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuRctsupp", "Print Receipts From S&uppliers Report", Shown::Yes, 4001120, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuBinlbl", "Print &Bin Labels", Shown::Yes, 4001125, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuStexpiry", "Print Stock E&xpiry Report", Shown::Yes, 4001130, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuStkvalue", "Print Stock &Valuation Report", Shown::Yes, 4001190, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuBarcode", "Print Barcodes", Shown::Yes, 4001215, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuStkob", "Manage &Opening Balances", Shown::Yes, 1001900, "TfrmStkob", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuRfshcost", "Re&fresh Stock Costs", Shown::Yes, 1001950, "TfrmRfshstk", TagKind::None, 0, Action::Window, ""},
    {"SLedger", "mnuBfst", "x Bring &Forward Ledger", Shown::No, 1001960, "TfrmClosegl", TagKind::Fixed, 1001960, Action::BringForward, ""},
    {"GST", "mnuTaxcode", "Manage &Tax Codes", Shown::WhenGst, 4000500, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuTaxanly", "x Manage Tax &Analysis Codes", Shown::No, 4000600, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuBdebts", "Manage &Bad Debts", Shown::WhenGst, 4000700, "TfrmBdebts", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuPurlist", "Print Purchase Listing", Shown::WhenGst, 4000860, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSuplist", "Print Supply Listing", Shown::WhenGst, 4000865, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSumacq", "Print Summary Sheet For Total Ac&quisitions", Shown::WhenGst, 4000800, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSumsup", "Print Summary Sheet For Total S&upplies", Shown::WhenGst, 4000805, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSumadd", "x Print Summary Sheet For A&dditional Information", Shown::No, 4000810, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuWorkcdn", "Print &Credit/Debit Note Working Sheet", Shown::WhenGst, 4000815, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuWorkbd", "Print &Bad Debts Working Sheet", Shown::WhenGst, 4000820, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuWork", "x Print Other &Working Sheets", Shown::No, 4000825, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuTranwotax", "Print Transactions Without Tax Codes", Shown::WhenGst, 4000870, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuGltrantax", "Print GL Transactions With Tax Codes", Shown::WhenGst, 4001200, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuGlnon", "Print GL Transactions With Non-Normal GST Selections", Shown::WhenGst, 4001210, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSuppexp", "x Print Suppl&y/Expenses Tax Analysis Report", Shown::No, 4000830, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuGst03", "Print &GST-03 Tax Return And Export TAP File", Shown::WhenGst, 4000845, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuCga", "x Manage Capital &Goods Adjustment (CGA) Data", Shown::No, 4000925, "TfrmCgacalc", TagKind::None, 0, Action::Window, ""},
    {"GST", "mnuExpgaf", "E&xport/Print GAF", Shown::WhenGst, 4000850, "TfrmExpgaf", TagKind::None, 0, Action::Window, ""},
    {"GST", "mnuAnadj", "x Print Annual Ad&justment Report", Shown::No, 4000840, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuGstsub", "Manage GST Submission Data", Shown::WhenGst, 4000875, "TfrmGstsub", TagKind::None, 0, Action::Window, ""},
    {"x ChqWriter", "mnuCwbank", "Manage &Bank Accounts", Shown::MenuHidden, 2003000, "TfrmMaingl", TagKind::Code, 0, Action::Window, ""},
    {"x ChqWriter", "mnuPrnchq", "&Write Cheques", Shown::MenuHidden, 2003035, "TfrmPrnchq", TagKind::None, 0, Action::Window, ""},
    {"x ChqWriter > Print Reports", "mnuChqpaylst", "&Payment List", Shown::MenuHidden, 2003055, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"x ChqWriter > Print Reports", "mnuAllochqlst", "&Allocated Cheque List", Shown::MenuHidden, 2003060, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"x ChqWriter", "mnuRemcwlog", "Remove &History Log", Shown::MenuHidden, 2003065, "TfrmClosegl", TagKind::Code, 0, Action::Window, ""},
    {"x Employees", "mnuEmp", "Manage &Employee Data", Shown::MenuHidden, 2005000, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"x Claims", "mnuExlimit", "Manage Expense &Limits", Shown::MenuHidden, 2020000, "TfrmExbrow", TagKind::None, 0, Action::Window, ""},
    {"x Claims", "mnuExclaim", "Manage Expense &Claims", Shown::MenuHidden, 2021000, "TfrmWbrow", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExlimitlst", "Expense &Limits List", Shown::MenuHidden, 2020025, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExclaimslst", "Expense &Claims List", Shown::MenuHidden, 2021030, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExanlybyemp", "Expense Claims &Analysis By Employees", Shown::MenuHidden, 4001070, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExanlybyexp", "Expense Claims Analysis By &Expenses", Shown::MenuHidden, 4001072, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExanlybydate", "Expense Claims &Analysis By &Dates", Shown::MenuHidden, 4001074, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets", "mnuAssetcat", "Manage &Categories", Shown::MenuHidden, 2004005, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"x Assets", "mnuAsset", "Manage &Assets", Shown::MenuHidden, 2004105, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"x Assets", "mnuAssettran", "Manage &Transactions", Shown::MenuHidden, 2004300, "TfrmAsstranb", TagKind::None, 0, Action::Window, ""},
    {"x Assets", "mnuDepn", "C&ompute Depreciation/Amortisation", Shown::MenuHidden, 2004130, "TfrmCompdepn", TagKind::None, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuAsscatlst", "Asset Categor&y List", Shown::MenuHidden, 4001045, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuAsslist", "&Asset List", Shown::MenuHidden, 4001050, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuWarranty", "&Warranty Expiry List", Shown::MenuHidden, 4001135, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuAsslbl", "Asset &Labels", Shown::MenuHidden, 4001140, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuDepnlist", "De&preciation/Amortisation List", Shown::MenuHidden, 4001145, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuCostadd", "C&ost Additions List", Shown::MenuHidden, 4001150, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuDisposal", "&Disposals List", Shown::MenuHidden, 4001155, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuRevalue", "Re&valuations List", Shown::MenuHidden, 4001160, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuScrap", "&Scrap List", Shown::MenuHidden, 4001165, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuRepair", "&Repairs/Maintenance List", Shown::MenuHidden, 4001170, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuGainloss", "&Gain/Loss On Disposal", Shown::MenuHidden, 4001054, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnu12ass", "&12 Month Depreciation List", Shown::MenuHidden, 4001175, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Housekeeping", "mnuPrefer", "Change &Preferences", Shown::Yes, 5000000, "TfrmPrefer", TagKind::None, 0, Action::Preferences, ""},
    {"Housekeeping", "mnuCompany", "Manage &Company Data", Shown::UnlessNetwork, 5000015, "TfrmMaincomp", TagKind::Fixed, 5000015, Action::Company, ""},
    {"Housekeeping", "mnuBatch", "Manage &Batches", Shown::WhenBatches, 1000550, "TfrmBatch", TagKind::Code, 0, Action::Window, ""},
    {"Housekeeping", "mnuGlob", "Manage &Opening Balances", Shown::Yes, 2007105, "TfrmGlob", TagKind::None, 0, Action::Window, ""},
    {"Housekeeping", "mnuChgdate", "Change Pro&gram Date", Shown::Yes, 0, "TfrmChgdate", TagKind::Fixed, 0, Action::ChangeProgramDate, ""},
    {"Housekeeping", "mnuRebuild", "Validate/&Rebuild Ledgers", Shown::Yes, 5000010, "TfrmRebuild", TagKind::Code, 0, Action::Window, ""},
    {"Housekeeping", "mnuClosegl", "x Perform &Year-End Closing", Shown::No, 5000050, "TfrmClosegl", TagKind::None, 0, Action::YearEnd, ""},
    {"Housekeeping", "mnuCaq", "x Perform Ad-Hoc &Query", Shown::No, 2009000, "TfrmVaq", TagKind::None, 0, Action::Window, ""},
    {"Housekeeping", "mnuUpdrep", "Update Report Files", Shown::Yes, 5000100, "TfrmUpdreport", TagKind::None, 0, Action::Window, ""},
    {"Housekeeping", "mnuImpubs", "x &Import Data From UBS Accounting Program", Shown::No, 5000095, "TfrmImpubs", TagKind::None, 0, Action::Window, ""},
    {"Security", "mnuUser", "Manage &Users And Module Access", Shown::Yes, 6000000, "TfrmUsers", TagKind::None, 0, Action::Users, ""},
    {"Security", "mnuLogin", "&Login New User", Shown::Yes, 9999900, "", TagKind::None, 0, Action::Login, ""},
    {"Security", "mnuAtrail", "Print &Audit Trail", Shown::Yes, 6000015, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"Help", "mnuHelp", "Display Help Contents", Shown::Yes, 0, "", TagKind::None, 0, Action::Help, ""},
    {"Help", "mnuWhatsmew", "x &What's New In MIRA?", Shown::No, 0, "", TagKind::None, 0, Action::WhatsNew, ""},
    {"Help", "mnuCtsweb", "Visit Quorlen's Web Site", Shown::Yes, 0, "", TagKind::None, 0, Action::WebSite, ""},
    {"Help", "mnuAbout", "Display &Program Information", Shown::Yes, 0, "TfrmAbout", TagKind::Fixed, 1, Action::About, ""},
    {"ribbon", "spdGlcode", "Code", Shown::Yes, 2007005, "TfrmMaingl", TagKind::None, 0, Action::Window, ""},
    {"ribbon", "spdGltran", "Tran", Shown::Yes, 2008005, "TfrmGltranb", TagKind::Code, 0, Action::GLTransactions, ""},
    {"ribbon", "spdArdata", "Code", Shown::Yes, 1000600, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"ribbon", "spdArinv", "Inv", Shown::Yes, 1000900, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdArcn", "CN", Shown::Yes, 1003000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdArdn", "DN", Shown::Yes, 1004000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdApdata", "Code", Shown::Yes, 2000005, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"ribbon", "spdApinv", "Inv", Shown::Yes, 2001000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdApcn", "CN", Shown::Yes, 2002300, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdApdn", "DN", Shown::Yes, 2002200, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdStock", "Code", Shown::Yes, 1000700, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"ribbon", "spdStkadj", "Adj", Shown::Yes, 1001800, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdBackup", "Back", Shown::Yes, 3000005, "TfrmBackup", TagKind::Code, 0, Action::Backup, ""},
    {"ribbon", "spdLogin", "Login", Shown::Yes, 9999900, "", TagKind::None, 0, Action::Login, ""},
    {"ribbon", "spdPrefer", "Pref", Shown::Yes, 5000000, "TfrmPrefer", TagKind::None, 0, Action::Preferences, ""},
    {"ribbon", "spdExit", "Exit", Shown::Yes, 0, "", TagKind::None, 0, Action::Exit, ""},
    {"ribbon", "spdReminders", "Rmd", Shown::No, 0, "", TagKind::None, 0, Action::BannerToggle, ""},
    {"ribbon", "spdQuote", "QT", Shown::Yes, 1002000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdPorder", "PO", Shown::Yes, 2002000, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdItem2inv", "2Inv", Shown::No, 1002100, "TfrmItem2invb", TagKind::None, 0, Action::Window, ""},
    {"ribbon", "spdDrill", "Audit", Shown::Yes, 2007160, "TfrmDrilldown", TagKind::None, 0, Action::Window, ""},
    {"ribbon", "spdConsign", "Consign", Shown::Yes, 0, "", TagKind::None, 0, Action::DropDown, ""},
    {"ribbon drop-down", "spdCsndlv", "Manage &Deliveries", Shown::Yes, 0, "", TagKind::None, 0, Action::Click, "mnuCsndlvr"},
    {"ribbon drop-down", "spdCsnsale", "Manage &Sales", Shown::Yes, 0, "", TagKind::None, 0, Action::Click, "mnuCsnsale"},
    {"ribbon drop-down", "spdCsnretn", "Manage &Returns", Shown::Yes, 0, "", TagKind::None, 0, Action::Click, "mnuCsnretn"},
    {"ribbon drop-down", "spdCsnstat", "Print &Consignment Status Report", Shown::Yes, 0, "", TagKind::None, 0, Action::Click, "mnuConsignstat"},
    {"ribbon", "spdConsignc", "Consign", Shown::Yes, 0, "", TagKind::None, 0, Action::DropDown, ""},
    {"ribbon drop-down", "mnuCsncrct", "Manage &Receipts", Shown::Yes, 2000100, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"ribbon drop-down", "mnuCsncretn", "Manage Re&turns", Shown::Yes, 2000300, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"ribbon drop-down", "mnuCsncstat", "Print &Consignment Status Report", Shown::Yes, 2000365, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"ribbon drop-down", "mnuCsncsale", "Manage Sales", Shown::Yes, 2000200, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"ribbon", "spdSo", "Orders", Shown::Yes, 1000995, "TfrmSohlp", TagKind::Code, 0, Action::Window, ""},
};

const QString kWebSite = QStringLiteral("https://www.quorlen.com");
const QString kWhatsNew = QStringLiteral("https://www.quorlen.com/news");
// The snapshot program checks that it was started by this program.
const QString kSnapshotCaller = QStringLiteral("LEDGROPLUS1");

constexpr int CreditNotesCode = 1003000;
constexpr int RebuildAfterCode = 9999999;
constexpr int SnapshotCode = 3000015;

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

std::optional<int> tagOf(const MenuItemDef& item, int code)
{
    switch (item.tag) {
    case TagKind::Code:
        return code;
    case TagKind::Fixed:
        return item.fixedTag;
    case TagKind::None:
        break;
    }
    return std::nullopt;
}

// Step 6: the window between timer off and on; the timer comes back (and
// reloads the grid) also when the window ends with an error.
int showModal(MainWindowHost& host, const QString& formClass, std::optional<int> tag, const QString& caption = {})
{
    host.setReminderTimer(false);
    struct TimerOn {
        MainWindowHost& h;
        ~TimerOn() { h.setReminderTimer(true); }
    } timerOn{host};
    return ui::OpenWindow(formClass, tag, caption);
}

// Steps 3 to 6 for an item's window; false when a check refused it.
bool openChecked(const MenuItemDef& item, int code, MainWindowHost& host, std::optional<int> tag)
{
    if (item.action == Action::DocumentManager || item.action == Action::GLTransactions) {
        if (!FindRetainedEarningsCode()) return false;
    }
    if (code != 0 && !CheckModuleAccess(code)) return false;
    if (item.action == Action::DocumentManager && !ValidateDefaultGLCodes()) {
        ui::showWarning(QStringLiteral("One or more default GL codes in Change Preferences is not valid"));
        return false;
    }
    showModal(host, text(item.opens), tag);
    return true;
}

void updateReplist()
{
    cdata::execute(QStringLiteral("delete from replist "));
    const QStringList files =
        QDir::current().entryList({QStringLiteral("rep*.rtm")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files) {
        const QVariant found =
            cdata::scalar(QStringLiteral("select record from replist where upper(repname)=:cRepname"),
                          {{QStringLiteral("cRepname"), f.toUpper()}});
        if (found.isNull()) {
            cdata::execute(QStringLiteral("insert into replist (repname) values (:cRepname)"),
                           {{QStringLiteral("cRepname"), f}});
        }
    }
    ui::showInformation(QStringLiteral("Table REPLIST.DAT updated successfully"));
}

bool askAgain(const QString& question)
{
    return ui::askYesNo(question, false);
}

void incrementDates()
{
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    for (;;) {
        QString answer = QStringLiteral("none");
        if (!ui::prompter().input(QStringLiteral("Enter The Desired New Year"),
                                  QStringLiteral("Input Value From 2018 Onwards"), answer)) {
            return;
        }
        answer = answer.trimmed();
        if (answer.isEmpty()) continue;
        if (answer == QLatin1String("none")) return;
        if (!fourDigits.match(answer).hasMatch() || answer.toInt() <= 2017) {
            if (askAgain(QStringLiteral("The year is not valid. Do you want to enter again?"))) continue;
            return;
        }
        if (!askAgain(QStringLiteral("Do you confirm using this year ") + answer + QLatin1Char('?'))) continue;

        const int year = answer.toInt();
        db::Transaction tx(cdata::database());
        const QVariantMap year1 = {{QStringLiteral("nYear"), year}};
        const auto move = [&](const QString& table, const QString& field) {
            // Table and field names are the program's own.
            const db::Result rows =
                cdata::select(QStringLiteral("select record, ") + field + QStringLiteral(" as d from ") + table +
                                  QStringLiteral(" where extract(year from ") + field + QStringLiteral(")<:nYear"),
                              year1);
            for (int row = 0; row < rows.rows.size(); ++row) {
                const QDate d = rows.value(row, QStringLiteral("d")).toDate();
                cdata::execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + field +
                                   QStringLiteral("=:dDate where record=:nRecord"),
                               {{QStringLiteral("dDate"), d.addYears(year - d.year())},
                                {QStringLiteral("nRecord"), rows.value(row, QStringLiteral("record")).toInt()}});
            }
        };
        move(QStringLiteral("gltran"), QStringLiteral("trandate"));
        for (const char* t : {"quote", "sales", "arcn", "ardn", "porder", "apinv", "apcn", "apdn", "stokadj"}) {
            move(text(t), QStringLiteral("date"));
        }
        const QVariantMap range = {{QStringLiteral("nYear"), year},
                                   {QStringLiteral("dDate1"), QDate(year, 1, 1)},
                                   {QStringLiteral("dDate2"), QDate(year + 1, 12, 31)}};
        cdata::execute(QStringLiteral("update prefer set fiscalmonth1=1, currentyear=:nYear, entrydate1=:dDate1, "
                                      "entrydate2=:dDate2, viewdate1=:dDate1, viewdate2=:dDate2"),
                       range);
        cdata::execute(QStringLiteral("update batch set startdate=:dDate1, enddate=:dDate2"), range);
        tx.commit();
        ui::showInformation(QStringLiteral("Date increment completed. Please rebuild and validate the ledgers."));
        return;
    }
}

void startSnapshot()
{
    const QString program = QDir(ProgramDir).filePath(QStringLiteral("tavinss.exe"));
    if (!QFileInfo::exists(program)) {
        ui::showError(QStringLiteral("VELTA Snapshot program not found"));
        return;
    }
    if (!CheckModuleAccess(SnapshotCode)) return;
    const QStringList args = {QStringLiteral("/datadir=") + DataDir,
                              QStringLiteral("/coname=\"") + ReportParams[1].toString() + QLatin1Char('"'),
                              QStringLiteral("/prgname=Ledgro+"), QStringLiteral("/sauce=") + kSnapshotCaller};
    if (!QProcess::startDetached(program, args)) ui::showWarning(QStringLiteral("Unable to start program"));
}

void runItem(const MenuItemDef& item, MainWindowHost& host)
{
    const int code = item.code;
    const std::optional<int> tag = tagOf(item, code);
    switch (item.action) {
    case Action::Window:
    case Action::DocumentManager:
    case Action::GLTransactions:
        openChecked(item, code, host, tag);
        break;
    case Action::Backup:
        OpenBackupForm(code, host);
        break;
    case Action::Reset: {
        if (!CheckModuleAccess(code)) return;
        Settings[slot::DataChanged] = false;
        showModal(host, text(item.opens), std::nullopt);
        if (Settings[slot::DataChanged].toBool()) {
            LoadPreferences(1);
            ExitWithoutAsking = true;
            host.pressExit();
        } else {
            LoadPreferences(2);
            host.showLastBackup();
        }
        break;
    }
    case Action::Preferences:
        if (!CheckModuleAccess(code)) return;
        showModal(host, text(item.opens), std::nullopt);
        if (DetailFieldsChanged) {
            DetailFieldsChanged = false;
            RefreshAfterSettingsChange(host);
        }
        break;
    case Action::Users: {
        if (!CheckModuleAccess(code)) return;
        struct Menus {
            MainWindowHost& h;
            ~Menus() { h.applyUserMenus(); }
        } menus{host};
        showModal(host, text(item.opens), std::nullopt);
        break;
    }
    case Action::Company: {
        if (!CheckModuleAccess(code)) return;
        struct Refresh {
            MainWindowHost& h;
            ~Refresh() { RefreshAfterSettingsChange(h); }
        } refresh{host};
        const bool select = text(item.caption).contains(QLatin1String("select"));
        showModal(host, text(item.opens), select ? CompanySelectCode : item.fixedTag);
        break;
    }
    case Action::YearEnd: {
        if (!CheckModuleAccess(code)) return;
        struct Backup {
            MainWindowHost& h;
            ~Backup() { h.showLastBackup(); }
        } backup{host};
        Settings[slot::DialogResult] = 0;
        showModal(host, QStringLiteral("TfrmClosegl"), std::nullopt);
        if (Settings[slot::DialogResult].toInt() == 1) {
            showModal(host, QStringLiteral("TfrmRebuild"), RebuildAfterCode);
            Settings[slot::DialogResult] = 0;
            ui::showInformation(QStringLiteral("Year-end closing completed. If you encounter any validation errors, "
                                               "they must be resolved and re-validated."));
        }
        break;
    }
    case Action::BringForward:
        if (!CheckModuleAccess(code)) return;
        Settings[slot::DialogResult] = 0;
        showModal(host, QStringLiteral("TfrmClosegl"), item.fixedTag);
        if (Settings[slot::DialogResult].toInt() == 1) {
            showModal(host, QStringLiteral("TfrmRfshstk"), RebuildAfterCode);
            Settings[slot::DialogResult] = 0;
        }
        break;
    case Action::ChangeProgramDate:
        showModal(host, text(item.opens), item.fixedTag);
        break;
    case Action::About:
        host.repaint();
        showModal(host, text(item.opens), item.fixedTag);
        break;
    case Action::Login:
        LoginNewUser(host);
        break;
    case Action::Exit:
        host.pressExit();
        break;
    case Action::Help:
        OpenInBrowser(QUrl::fromLocalFile(HelpFilePath()).toString());
        break;
    case Action::WebSite:
        OpenInBrowser(kWebSite);
        break;
    case Action::WhatsNew:
        OpenInBrowser(kWhatsNew);
        break;
    case Action::Snapshot:
        startSnapshot();
        break;
    case Action::UpdateReplist:
        updateReplist();
        break;
    case Action::IncrementDates:
        incrementDates();
        break;
    case Action::Nothing:
    case Action::DropDown:
        break;
    case Action::BannerToggle:
        host.toggleBanner();
        break;
    case Action::Click:
        DispatchMenuItem(text(item.target), host);
        break;
    }
}

}  // namespace

const QVector<MenuItemDef>& MenuItems()
{
    return kItems;
}

const MenuItemDef* FindMenuItem(const QString& Name)
{
    for (const MenuItemDef& item : kItems) {
        if (Name == QLatin1String(item.name)) return &item;
    }
    return nullptr;
}

QStringList ItemsWithoutWindow()
{
    std::set<QString> lines;
    for (const MenuItemDef& item : kItems) {
        const QString form = text(item.opens);
        if (form.isEmpty() || ui::windowRegistry().has(form)) continue;
        lines.insert((item.code ? QString::number(item.code) : QStringLiteral("-------")) + QLatin1Char(' ') + form);
    }
    return QStringList(lines.begin(), lines.end());
}

bool MenuItemEnabled(const MenuItemDef& Item)
{
    if (Item.action == Action::Click) {
        const MenuItemDef* target = FindMenuItem(text(Item.target));
        return target && MenuItemEnabled(*target);
    }
    const QString form = text(Item.opens);
    if (Item.action == Action::YearEnd) {
        return ui::windowRegistry().has(form) && ui::windowRegistry().has(QStringLiteral("TfrmRebuild"));
    }
    if (Item.action == Action::BringForward) {
        return ui::windowRegistry().has(form) && ui::windowRegistry().has(QStringLiteral("TfrmRfshstk"));
    }
    return form.isEmpty() || ui::windowRegistry().has(form);
}

bool MenuItemVisible(const MenuItemDef& Item, bool AfterSettingsRefresh)
{
    const QString name = text(Item.name);
    if (name == QLatin1String("mnuQuote") || name == QLatin1String("spdQuote")) {
        return Settings[slot::QuotationsOn].toBool();
    }
    if (name == QLatin1String("mnuPorder") || name == QLatin1String("spdPorder")) {
        return Settings[slot::PurchaseOrdersOn].toBool();
    }
    switch (Item.shown) {
    case Shown::Yes:
        return true;
    case Shown::No:
    case Shown::MenuHidden:
        return false;
    case Shown::WhenGst:
        return Settings[slot::GstOn].toBool();
    case Shown::WhenReset:
        return Settings[slot::ShowReset].toBool();
    case Shown::UnlessNetwork:
        return !Settings[slot::NetworkFolder].toBool();
    case Shown::WhenBatches:
        return !AfterSettingsRefresh || Settings[slot::BatchesOn].toBool();
    }
    return false;
}

const QStringList& HiddenMenus()
{
    static const QStringList menus = {QStringLiteral("mnuChqwriter"), QStringLiteral("mnuMainemp"),
                                      QStringLiteral("mnuClaims"), QStringLiteral("mnuFar")};
    return menus;
}

void DispatchMenuItem(const QString& Name, MainWindowHost& Host)
{
    const MenuItemDef* item = FindMenuItem(Name);
    if (!item) return;
    runItem(*item, Host);
}

void DispatchDocumentManager(const QString& Name, MainWindowHost& Host)
{
    const MenuItemDef* item = FindMenuItem(Name);
    if (item && item->action == Action::DocumentManager) {
        runItem(*item, Host);
        return;
    }
    const MenuItemDef* creditNotes = FindMenuItem(QStringLiteral("mnuArcn"));
    runItem(*creditNotes, Host);
    static_assert(CreditNotesCode == 1003000);
}

void ApplyUserMenus(MainWindowHost& Host)
{
    if (CurrentUserRecNo <= 0) return;
    const bool gst = Settings[slot::GstOn].toBool();
    for (const char* name : {"mnuGst", "mnuDgstvstat", "mnuCgstvstat"}) Host.setItemVisible(text(name), gst);
    Host.showBackupBanner();
    for (const QString& menu : HiddenMenus()) Host.setItemVisible(menu, false);
    for (const char* name : {"mnuItem2inv", "spdItem2inv", "spdReminders"}) Host.setItemVisible(text(name), false);
    const bool quotes = Settings[slot::QuotationsOn].toBool();
    const bool orders = Settings[slot::PurchaseOrdersOn].toBool();
    Host.setItemVisible(QStringLiteral("mnuQuote"), quotes);
    Host.setItemVisible(QStringLiteral("spdQuote"), quotes);
    Host.setItemVisible(QStringLiteral("mnuPorder"), orders);
    Host.setItemVisible(QStringLiteral("spdPorder"), orders);
    Host.setItemVisible(QStringLiteral("spdConsign"), true);
    Host.setItemVisible(QStringLiteral("spdConsignc"), true);
}

bool LoginNewUser(MainWindowHost& Host)
{
    const QString oldName = CurrentUserName;
    const int oldAccess = CurrentUserAccess;
    CurrentUserAccess = 9;
    const bool ok = CheckModuleAccess(LoginModuleCode, true, QStringLiteral("Login New User"));
    Settings[slot::DataChanged] = ok;
    if (!ok) {
        // The old user stays logged in, with the rights it had.
        CurrentUserAccess = oldAccess;
        return false;
    }
    Host.repaint();
    WriteUserLog(QStringLiteral("Logout User"), QStringLiteral("LOGOUT"), oldName);
    WriteUserLog(QStringLiteral("Login New User"), QStringLiteral("LOGINNEW"), CurrentUserName);
    GLBatchNo = 0;
    Settings[slot::BatchDescription] = QString();
    Settings[slot::BatchLocked] = false;
    Host.refreshReminderGrid(true);
    Host.applyUserMenus();
    return true;
}

QString HelpFilePath()
{
    const QString file = QDir(ProgramDir).filePath(QStringLiteral("tavin.chm"));
    if (!ProgramDir.startsWith(QLatin1String("//"))) return file;
    const QString copy = QDir(QDir::tempPath()).filePath(QStringLiteral("tavin.chm"));
    const QFileInfo source(file);
    const QFileInfo local(copy);
    if (local.exists() && source.exists() && local.size() == source.size()) return copy;
    QFile::remove(copy);
    return QFile::copy(file, copy) ? copy : file;
}
