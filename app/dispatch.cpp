/*
 * Describes every menu, ribbon and ribbon drop-down item in one table and turns a click on any of
 * them into its action. Each row in kItems gives the item's parent menu, name, caption, when it is
 * shown, its module code, the window class it opens, how that window's tag is chosen, and an
 * Action. DispatchMenuItem finds the row by name and runItem switches on the Action. Window
 * actions go through openChecked, which runs the ledger, access and GL-code checks before
 * showModal opens the window with the reminder timer paused. MenuItemVisible, MenuItemEnabled and
 * ApplyUserMenus read the same table and Settings to decide what the main window shows.
 * LoginNewUser and HelpFilePath are the two host actions that need more than one call.
 */
#include "app/dispatch.h"

#include "app/firstshow.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "maintenance/newyear.h"
#include "services/saveoutcome.h"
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

// Every item of the menus, the ribbon and its drop-downs, one a line.
// clang-format off
const QVector<MenuItemDef> kItems = {
    {"File", "mnuBackup", "&Backup Data Files", Shown::Yes, mod::BackupDataFiles, "TfrmBackup", TagKind::Code, 0, Action::Backup, ""},
    {"File", "mnuRestore", "&Restore Data Files", Shown::Yes, mod::RestoreDataFiles, "TfrmBackup", TagKind::Code, 0, Action::Backup, ""},
    {"File", "mnuReset", "Reset Data Files", Shown::WhenReset, mod::ResetDataFiles, "TfrmReset", TagKind::None, 0, Action::Reset, ""},
    {"File", "mnuSnapshot", "Start VELTA Snapshot", Shown::No, mod::StartSnapshot, "", TagKind::None, 0, Action::Snapshot, ""},
    {"File", "mnuExit", "E&xit Program", Shown::Yes, 0, "", TagKind::None, 0, Action::Exit, ""},
    {"File", "mnuUpdreplist", "x Update REPLIST.DAT", Shown::No, 0, "", TagKind::None, 0, Action::UpdateReplist, ""},
    {"File", "mnuErrortest", "x Error Test", Shown::No, 0, "", TagKind::None, 0, Action::Nothing, ""},
    {"File", "mnuIncdate", "x Increment Dates", Shown::No, 0, "", TagKind::None, 0, Action::IncrementDates, ""},
    {"GLedger", "mnuGlcode", "Manage G&L Codes", Shown::Yes, mod::ManageGLCodes, "TfrmMaingl", TagKind::None, 0, Action::Window, ""},
    {"GLedger", "mnuGltype", "Manage Transaction T&ypes", Shown::Yes, mod::ManageGLTransactionTypes, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"GLedger", "mnuGltran", "Manage &Transactions", Shown::Yes, mod::ManageGLTransactions, "TfrmGltranb", TagKind::Code, 0, Action::GLTransactions, ""},
    {"GLedger > Print Reports", "mnuChartacs", "&Chart Of Accounts", Shown::Yes, mod::PrintChartOfAccounts, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuTb", "&Trial Balance", Shown::Yes, mod::PrintTrialBalance, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuGrouprep", "&Group Report", Shown::Yes, mod::PrintGroupReport, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuGlgrprn", "General &Ledger", Shown::Yes, mod::PrintGeneralLedger, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuBankrec", "Ban&k Reconciliation", Shown::Yes, mod::PrepareBankReconciliation, "TfrmBankrec", TagKind::None, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuTrend", "Trend Anal&ysis", Shown::Yes, mod::PrintTrendAnalysisReport, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuPl", "&Profit And Loss Account", Shown::Yes, mod::PrintProfitAndLossAccount, "TfrmBspl", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuBs", "&Balance Sheet", Shown::Yes, mod::PrintBalanceSheet, "TfrmBspl", TagKind::Code, 0, Action::Window, ""},
    {"GLedger > Print Reports", "mnuFormat", "&Format Editor", Shown::Yes, mod::ManageFinancialStatementFormats, "TfrmFormed", TagKind::None, 0, Action::Window, ""},
    {"GLedger", "mnuLastyr", "Manage &Last Year's Balances", Shown::Yes, 0, "TfrmLastyear", TagKind::None, 0, Action::Window, ""},
    {"GLedger", "mnuBudget", "Manage &Budgets", Shown::Yes, mod::ManageBudgets, "TfrmBudget", TagKind::None, 0, Action::Window, ""},
    {"GLedger", "mnuDrill", "Audit Posted Transactions", Shown::Yes, mod::AuditPostedTransactions, "TfrmDrilldown", TagKind::None, 0, Action::Window, ""},
    {"DLedger", "mnuArdata", "Manage &Debtors", Shown::Yes, mod::ManageDebtors, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuQuote", "Manage &Quotations", Shown::Yes, mod::ManageQuotations, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger", "mnuItem2inv", "x Manage I&tems To Invoice", Shown::No, mod::ManageItemsToInvoice, "TfrmItem2invb", TagKind::None, 0, Action::Window, ""},
    {"DLedger > Manage Consignments", "mnuCsndlvr", "Deliveries", Shown::Yes, mod::ManageDebtorsConsignments, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger > Manage Consignments", "mnuCsnsale", "Sales", Shown::Yes, mod::ManageDebtorsConsignmentSales, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Manage Consignments", "mnuCsnretn", "Returns", Shown::Yes, mod::ManageDebtorsConsignmentReturns, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Manage Consignments", "mnuConsignstat", "Print Consignment Status Report", Shown::Yes, mod::PrintDebtorsConsignmentStatusReport, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuArinv", "Manage &Invoices", Shown::Yes, mod::ManageInvoiceData, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger", "mnuArcn", "Manage &Credit Notes", Shown::Yes, mod::ManageDebtorsCreditNotes, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger", "mnuArdn", "Manage Debit &Notes", Shown::Yes, mod::ManageDebtorsDebitNotes, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"DLedger > Print Reports", "mnuCustlist", "&Debtors' List", Shown::Yes, mod::PrintDebtorsList, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuPdlgr", "Debtors' &Ledger", Shown::Yes, mod::PrintDebtorsLedger, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDstmt", "&Statement Of Accounts", Shown::Yes, mod::PrintBFStatementOfAccounts, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDageing", "Debtors' &Ageing", Shown::Yes, mod::PrintDebtorsAgeing, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuRemind", "&Reminder Letters", Shown::Yes, mod::PrintReminderLetters, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDlbl", "&Mailing Labels", Shown::Yes, mod::PrintDebtorsMailingLabels, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuFastpay", "50 &Fastest Paying Debtors", Shown::Yes, mod::Print50FastestPayingDebtors, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuSlowpay", "50 Slo&west Paying Debtors", Shown::Yes, mod::Print50SlowestPayingDebtors, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDracsum", "Debtors' Account &Balances", Shown::Yes, mod::PrintDLAccountBalanceSummary, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuOutdrinv", "&Outstanding Invoices' List", Shown::Yes, mod::PrintDebtorsOutstandingInvoicesList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Reports", "mnuDgstvstat", "&GST Verification Status", Shown::WhenGst, mod::PrintDebtorsGSTVerificationStatusReport, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabyarp", "By D&ebtor", Shown::Yes, mod::PrintSalesAnalysisByDebtor, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabystk", "By St&ock", Shown::Yes, mod::PrintSalesAnalysisByStock, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabyarea", "By &Location", Shown::Yes, mod::PrintSalesAnalysisByLocation, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabydate", "By &Date", Shown::Yes, mod::PrintSalesAnalysisByDate, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabysp", "By &Salesmen", Shown::Yes, mod::PrintSalesAnalysisBySalesmen, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabypaytype", "By Pa&yment Types", Shown::Yes, mod::PrintSalesAnalysisByPaymentTypes, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabyarptype", "By &Business Types", Shown::Yes, mod::PrintSalesAnalysisByBusinessTypes, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger > Print Sales Analysis Reports", "mnuSabycctype", "By C&redit Card Types", Shown::No, mod::PrintSalesAnalysisByCreditCardTypes, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuArob", "x Manage &Opening Balances", Shown::No, mod::ManageDebtorsOpeningBalances, "TfrmArpob", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuPrice", "Manage P&rice Table", Shown::Yes, mod::ManagePriceTableData, "TfrmPricebrow", TagKind::None, 0, Action::Window, ""},
    {"DLedger", "mnuSp", "Manage &Salesmen", Shown::Yes, mod::ManageSalesmenData, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuArea", "Manage &Locations", Shown::Yes, mod::ManageLocations, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuPaytype", "Manage Pa&yment Types", Shown::Yes, mod::ManagePaymentTypes, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuIndcode", "Manage Ind&ustry Codes", Shown::Yes, mod::ManageIndustryCodes, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"DLedger", "mnuArptype", "Manage B&usiness Types", Shown::Yes, mod::ManageBusinessTypes, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"Cledger", "mnuApdata", "Manage &Creditors", Shown::Yes, mod::ManageCreditors, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"Cledger", "mnuPorder", "Manage &Purchase Orders", Shown::Yes, mod::ManagePurchaseOrders, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"Cledger > Manage Consignments", "mnuCsncrct2", "Receipts", Shown::Yes, mod::ManageCreditorsConsignmentReceipts, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Manage Consignments", "mnuCsncsale2", "Sales", Shown::Yes, mod::ManageCreditorsConsignmentSales, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Manage Consignments", "mnuCsncretn2", "Returns", Shown::Yes, mod::ManageCreditorsConsignmentReturns, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Manage Consignments", "mnuCsncstat2", "Print Consignment Status report", Shown::Yes, mod::PrintCreditorsConsignmentStatusReport, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"Cledger", "mnuApinv", "Manage &Invoices", Shown::Yes, mod::ManageCreditorsInvoices, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"Cledger", "mnuApcn", "Manage Credit &Notes", Shown::Yes, mod::ManageCreditorsCreditNotes, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"Cledger", "mnuApdn", "Manage &Debit Notes", Shown::Yes, mod::ManageCreditorsDebitNotes, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"Cledger > Print Reports", "mnuClist", "&Creditors' List", Shown::Yes, mod::PrintCreditorsList, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuPclgr", "Creditors' &Ledger", Shown::Yes, mod::PrintCreditorsLedger, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuCageing", "Creditors' &Ageing", Shown::Yes, mod::PrintCreditorsAgeingReport, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuClbl", "&Mailing Labels", Shown::Yes, mod::PrintCreditorsMailingLabels, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuCracsum", "Creditors' Account &Balances", Shown::Yes, mod::PrintCLAccountBalanceSummary, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuOutcrinv", "&Outstanding Invoices' List", Shown::Yes, mod::PrintCreditorsOutstandingInvoicesList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger > Print Reports", "mnuCgstvstat", "&GST Verification Status", Shown::WhenGst, mod::PrintCreditorsGSTVerificationStatusReport, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Cledger", "mnuApob", "x Manage &Opening Balances", Shown::No, mod::ManageCreditorsOpeningBalances, "TfrmArpob", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuStokcat", "Manage Stock Categories", Shown::Yes, mod::ManageStockCategories, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuStock", "Manage St&ocks", Shown::Yes, mod::ManageStockData, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuStkrct", "x Manage Stock &Receipts", Shown::No, 1001700, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"SLedger", "mnuStkadj", "Manage Stock &Adjustments", Shown::Yes, mod::ManageStockAdjustments, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"SLedger > Print Reports", "mnuStocklist", "Print St&ock List", Shown::Yes, mod::PrintStockList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuPricelist", "Print Stock P&rice List", Shown::Yes, mod::PrintStockPriceList, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuStkmove", "Print Stock &Movement Report", Shown::Yes, mod::PrintStockMovementReport, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuReorder", "Print Stock &Reorder Report", Shown::Yes, mod::PrintStockReorderReport, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuExcess", "Print &Excess Stock Report", Shown::Yes, mod::PrintExcessStockReport, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuStocktake", "Print Stocktake &Worksheet", Shown::Yes, mod::PrintStocktakeWorksheet, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuRctsupp", "Print Receipts From S&uppliers Report", Shown::Yes, mod::PrintReceiptsFromSuppliersReport, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuBinlbl", "Print &Bin Labels", Shown::Yes, mod::PrintBinLabels, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuStexpiry", "Print Stock E&xpiry Report", Shown::Yes, mod::PrintStockExpiryReport, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuStkvalue", "Print Stock &Valuation Report", Shown::Yes, mod::PrintStockValuationReport, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger > Print Reports", "mnuBarcode", "Print Barcodes", Shown::Yes, mod::PrintBarcodes, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuStkob", "Manage &Opening Balances", Shown::Yes, mod::ManageOpeningStockBalances, "TfrmStkob", TagKind::Code, 0, Action::Window, ""},
    {"SLedger", "mnuRfshcost", "Re&fresh Stock Costs", Shown::Yes, mod::RefreshStockCosts, "TfrmRfshstk", TagKind::None, 0, Action::Window, ""},
    {"SLedger", "mnuBfst", "Bring &Forward Ledger", Shown::Yes, 1001960, "TfrmClosegl", TagKind::Fixed, 1001960, Action::BringForward, ""},
    {"GST", "mnuTaxcode", "Manage &Tax Codes", Shown::WhenGst, mod::ManageTaxCodes, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuTaxanly", "x Manage Tax &Analysis Codes", Shown::No, mod::ManageTaxAnalysisCodes, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuBdebts", "Manage &Bad Debts", Shown::WhenGst, mod::ManageBadDebts, "TfrmBdebts", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuPurlist", "Print Purchase Listing", Shown::WhenGst, mod::PrintPurchaseListing, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSuplist", "Print Supply Listing", Shown::WhenGst, mod::PrintSupplyListing, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSumacq", "Print Summary Sheet For Total Ac&quisitions", Shown::WhenGst, mod::PrintSummaryListOfAcquisitions, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSumsup", "Print Summary Sheet For Total S&upplies", Shown::WhenGst, mod::PrintSummaryListOfSupplies, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSumadd", "x Print Summary Sheet For A&dditional Information", Shown::No, mod::PrintSummaryListOfAdditionalInformation, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuWorkcdn", "Print &Credit/Debit Note Working Sheet", Shown::WhenGst, mod::PrintCreditNoteWorkingSheet, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuWorkbd", "Print &Bad Debts Working Sheet", Shown::WhenGst, mod::PrintBadDebtClaimsWorkingSheet, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuWork", "x Print Other &Working Sheets", Shown::No, mod::PrintOtherWorkingSheets, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuTranwotax", "Print Transactions Without Tax Codes", Shown::WhenGst, mod::PrintTransactionsWithoutTaxCodes, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuGltrantax", "Print GL Transactions With Tax Codes", Shown::WhenGst, mod::PrintGLTransactionsWithTaxCodes, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuGlnon", "Print GL Transactions With Non-Normal GST Selections", Shown::WhenGst, mod::PrintGLTransactionsWithNonNormalGSTSelections, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuSuppexp", "x Print Suppl&y/Expenses Tax Analysis Report", Shown::No, mod::PrintSupplyExpenseTaxAnalysisReport, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuGst03", "Print &GST-03 Tax Return And Export TAP File", Shown::WhenGst, mod::PrintGST03FilingReport, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuCga", "Manage Capital &Goods Adjustment (CGA) Data", Shown::WhenGst, mod::PrintCapitalGoodsAdjustmentCGAReport, "TfrmCgacalc", TagKind::None, 0, Action::Window, ""},
    {"GST", "mnuExpgaf", "E&xport/Print GAF", Shown::WhenGst, mod::ExportGAF, "TfrmExpgaf", TagKind::None, 0, Action::Window, ""},
    {"GST", "mnuAnadj", "x Print Annual Ad&justment Report", Shown::No, mod::PrintAnnualAdjustmentReport, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"GST", "mnuGstsub", "Manage GST Submission Data", Shown::WhenGst, mod::ManageGSTSubmissionData, "TfrmGstsub", TagKind::None, 0, Action::Window, ""},
    {"ChqWriter", "mnuCwbank", "Manage &Bank Accounts", Shown::Yes, mod::ManageBanksForChequeWriting, "TfrmMaingl", TagKind::Code, 0, Action::Window, ""},
    {"ChqWriter", "mnuPrnchq", "&Write Cheques", Shown::Yes, mod::WriteCheques, "TfrmPrnchq", TagKind::None, 0, Action::Window, ""},
    {"ChqWriter > Print Reports", "mnuChqpaylst", "&Payment List", Shown::Yes, mod::PrintChequePaymentList, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"ChqWriter > Print Reports", "mnuAllochqlst", "&Allocated Cheque List", Shown::Yes, mod::PrintAllocatedChequeList, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"ChqWriter", "mnuRemcwlog", "Remove &History Log", Shown::Yes, mod::RemovePaymentHistory, "TfrmClosegl", TagKind::Code, 0, Action::Window, ""},
    {"x Employees", "mnuEmp", "Manage &Employee Data", Shown::MenuHidden, mod::ManageEmployeeData, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"x Claims", "mnuExlimit", "Manage Expense &Limits", Shown::MenuHidden, mod::ManageExpenseLimits, "TfrmExbrow", TagKind::None, 0, Action::Window, ""},
    {"x Claims", "mnuExclaim", "Manage Expense &Claims", Shown::MenuHidden, mod::ManageExpenseClaims, "TfrmWbrow", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExlimitlst", "Expense &Limits List", Shown::MenuHidden, mod::PrintExpenseLimitsList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExclaimslst", "Expense &Claims List", Shown::MenuHidden, mod::PrintExpenseClaimsList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExanlybyemp", "Expense Claims &Analysis By Employees", Shown::MenuHidden, mod::PrintExpenseClaimsAnalysisByEmployee, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExanlybyexp", "Expense Claims Analysis By &Expenses", Shown::MenuHidden, mod::PrintExpenseClaimsAnalysisByExpenses, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Claims > Print Reports", "mnuExanlybydate", "Expense Claims &Analysis By &Dates", Shown::MenuHidden, mod::PrintExpenseClaimsAnalysisByDates, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets", "mnuAssetcat", "Manage &Categories", Shown::MenuHidden, mod::ManageAssetCategories, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"x Assets", "mnuAsset", "Manage &Assets", Shown::MenuHidden, mod::ManageAssets, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"x Assets", "mnuAssettran", "Manage &Transactions", Shown::MenuHidden, mod::ManageAssetTransactions, "TfrmAsstranb", TagKind::None, 0, Action::Window, ""},
    {"x Assets", "mnuDepn", "C&ompute Depreciation/Amortisation", Shown::MenuHidden, mod::ComputeDepreciationAmortisation, "TfrmCompdepn", TagKind::None, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuAsscatlst", "Asset Categor&y List", Shown::MenuHidden, mod::PrintAssetCategoryList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuAsslist", "&Asset List", Shown::MenuHidden, mod::PrintAssetList, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuWarranty", "&Warranty Expiry List", Shown::MenuHidden, mod::PrintAssetWarrantyExpiryList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuAsslbl", "Asset &Labels", Shown::MenuHidden, mod::PrintAssetLabelList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuDepnlist", "De&preciation/Amortisation List", Shown::MenuHidden, mod::PrintAssetDepreciationAmortisationList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuCostadd", "C&ost Additions List", Shown::MenuHidden, mod::PrintAssetCostAdditionList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuDisposal", "&Disposals List", Shown::MenuHidden, mod::PrintAssetDisposalList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuRevalue", "Re&valuations List", Shown::MenuHidden, mod::PrintAssetRevaluationList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuScrap", "&Scrap List", Shown::MenuHidden, mod::PrintAssetScrapList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuRepair", "&Repairs/Maintenance List", Shown::MenuHidden, mod::PrintAssetRepairAndMaintenanceList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnuGainloss", "&Gain/Loss On Disposal", Shown::MenuHidden, mod::PrintGainLossOnDisposalOfAssets, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"x Assets > Print Reports", "mnu12ass", "&12 Month Depreciation List", Shown::MenuHidden, mod::Print12MonthAssetMovementList, "TfrmRepdlgr", TagKind::Code, 0, Action::Window, ""},
    {"Housekeeping", "mnuPrefer", "Change &Preferences", Shown::Yes, mod::ChangePreferences, "TfrmPrefer", TagKind::None, 0, Action::Preferences, ""},
    {"Housekeeping", "mnuCompany", "Manage &Company Data", Shown::UnlessNetwork, mod::ManageCompanyData, "TfrmMaincomp", TagKind::Fixed, mod::ManageCompanyData, Action::Company, ""},
    {"Housekeeping", "mnuBatch", "Manage &Batches", Shown::WhenBatches, mod::ManageBatches, "TfrmBatch", TagKind::Code, 0, Action::Window, ""},
    {"Housekeeping", "mnuGlob", "Manage &Opening Balances", Shown::Yes, mod::ManageGLOpeningBalances, "TfrmGlob", TagKind::None, 0, Action::Window, ""},
    {"Housekeeping", "mnuChgdate", "Change Pro&gram Date", Shown::Yes, 0, "TfrmChgdate", TagKind::Fixed, 0, Action::ChangeProgramDate, ""},
    {"Housekeeping", "mnuRebuild", "Validate/&Rebuild Ledgers", Shown::Yes, mod::ValidateRebuildLedgers, "TfrmRebuild", TagKind::Code, 0, Action::Window, ""},
    {"Housekeeping", "mnuClosegl", "Perform &Year-End Closing", Shown::Yes, mod::PerformYearEndClosing, "TfrmClosegl", TagKind::None, 0, Action::YearEnd, ""},
    {"Housekeeping", "mnuCaq", "x Perform Ad-Hoc &Query", Shown::No, 2009000, "TfrmVaq", TagKind::None, 0, Action::Window, ""},
    {"Housekeeping", "mnuUpdrep", "Update Report Files", Shown::Yes, mod::UpdateReportFiles, "TfrmUpdreport", TagKind::None, 0, Action::Window, ""},
    {"Housekeeping", "mnuImpubs", "x &Import Data From UBS Accounting Program", Shown::No, mod::ImportCodes, "TfrmImpubs", TagKind::None, 0, Action::Window, ""},
    {"Housekeeping", "mnuImpqodata", "x &Import Data From Pre-MIRA (VELTA) Software", Shown::No, 5000060, "TfrmImpqodata", TagKind::Code, 0, Action::ImportData, ""},
    {"Housekeeping", "mnuImpgi", "x Import Data From &General Insurance Program", Shown::No, 5000065, "TfrmImpqodata", TagKind::Code, 0, Action::ImportData, ""},
    {"Housekeeping", "mnuClearsales", "Clear Invoice Data", Shown::No, 5000005, "TfrmClearsales", TagKind::Fixed, 0, Action::Window, ""},
    {"Housekeeping", "mnuImpcsn", "I&mport Consignments/Sales", Shown::No, mod::ChangePreferences, "TfrmImpcsn", TagKind::Fixed, 0, Action::Window, ""},
    {"Security", "mnuUser", "Manage &Users And Module Access", Shown::Yes, mod::ManageUserNamesAndPasswords, "TfrmUsers", TagKind::None, 0, Action::Users, ""},
    {"Security", "mnuLogin", "&Login New User", Shown::Yes, mod::AccessProgram, "", TagKind::None, 0, Action::Login, ""},
    {"Security", "mnuAtrail", "Print &Audit Trail", Shown::Yes, mod::PrintAuditTrail, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"Help", "mnuHelp", "Display Help Contents", Shown::Yes, 0, "", TagKind::None, 0, Action::Help, ""},
    {"Help", "mnuWhatsmew", "x &What's New In MIRA?", Shown::No, 0, "", TagKind::None, 0, Action::WhatsNew, ""},
    {"Help", "mnuCtsweb", "Visit Quorlen's Web Site", Shown::Yes, 0, "", TagKind::None, 0, Action::WebSite, ""},
    {"Help", "mnuAbout", "Display &Program Information", Shown::Yes, 0, "TfrmAbout", TagKind::Fixed, 1, Action::About, ""},
    {"ribbon", "spdGlcode", "Code", Shown::Yes, mod::ManageGLCodes, "TfrmMaingl", TagKind::None, 0, Action::Window, ""},
    {"ribbon", "spdGltran", "Tran", Shown::Yes, mod::ManageGLTransactions, "TfrmGltranb", TagKind::Code, 0, Action::GLTransactions, ""},
    {"ribbon", "spdArdata", "Code", Shown::Yes, mod::ManageDebtors, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"ribbon", "spdArinv", "Inv", Shown::Yes, mod::ManageInvoiceData, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdArcn", "CN", Shown::Yes, mod::ManageDebtorsCreditNotes, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdArdn", "DN", Shown::Yes, mod::ManageDebtorsDebitNotes, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdApdata", "Code", Shown::Yes, mod::ManageCreditors, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"ribbon", "spdApinv", "Inv", Shown::Yes, mod::ManageCreditorsInvoices, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdApcn", "CN", Shown::Yes, mod::ManageCreditorsCreditNotes, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdApdn", "DN", Shown::Yes, mod::ManageCreditorsDebitNotes, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdStock", "Code", Shown::Yes, mod::ManageStockData, "TfrmSpbrow", TagKind::Code, 0, Action::Window, ""},
    {"ribbon", "spdStkadj", "Adj", Shown::Yes, mod::ManageStockAdjustments, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdBackup", "Back", Shown::Yes, mod::BackupDataFiles, "TfrmBackup", TagKind::Code, 0, Action::Backup, ""},
    {"ribbon", "spdLogin", "Login", Shown::Yes, mod::AccessProgram, "", TagKind::None, 0, Action::Login, ""},
    {"ribbon", "spdPrefer", "Pref", Shown::Yes, mod::ChangePreferences, "TfrmPrefer", TagKind::None, 0, Action::Preferences, ""},
    {"ribbon", "spdExit", "Exit", Shown::Yes, 0, "", TagKind::None, 0, Action::Exit, ""},
    {"ribbon", "spdReminders", "Rmd", Shown::No, 0, "", TagKind::None, 0, Action::BannerToggle, ""},
    {"ribbon", "spdQuote", "QT", Shown::Yes, mod::ManageQuotations, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdPorder", "PO", Shown::Yes, mod::ManagePurchaseOrders, "TfrmRctbrow", TagKind::Code, 0, Action::DocumentManager, ""},
    {"ribbon", "spdItem2inv", "2Inv", Shown::No, mod::ManageItemsToInvoice, "TfrmItem2invb", TagKind::None, 0, Action::Window, ""},
    {"ribbon", "spdDrill", "Audit", Shown::Yes, mod::AuditPostedTransactions, "TfrmDrilldown", TagKind::None, 0, Action::Window, ""},
    {"ribbon", "spdConsign", "Consign", Shown::Yes, 0, "", TagKind::None, 0, Action::DropDown, ""},
    {"ribbon drop-down", "spdCsndlv", "Manage &Deliveries", Shown::Yes, 0, "", TagKind::None, 0, Action::Click, "mnuCsndlvr"},
    {"ribbon drop-down", "spdCsnsale", "Manage &Sales", Shown::Yes, 0, "", TagKind::None, 0, Action::Click, "mnuCsnsale"},
    {"ribbon drop-down", "spdCsnretn", "Manage &Returns", Shown::Yes, 0, "", TagKind::None, 0, Action::Click, "mnuCsnretn"},
    {"ribbon drop-down", "spdCsnstat", "Print &Consignment Status Report", Shown::Yes, 0, "", TagKind::None, 0, Action::Click, "mnuConsignstat"},
    {"ribbon", "spdConsignc", "Consign", Shown::Yes, 0, "", TagKind::None, 0, Action::DropDown, ""},
    {"ribbon drop-down", "mnuCsncrct", "Manage &Receipts", Shown::Yes, mod::ManageCreditorsConsignmentReceipts, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"ribbon drop-down", "mnuCsncretn", "Manage Re&turns", Shown::Yes, mod::ManageCreditorsConsignmentReturns, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"ribbon drop-down", "mnuCsncstat", "Print &Consignment Status Report", Shown::Yes, mod::PrintCreditorsConsignmentStatusReport, "TfrmReports", TagKind::Code, 0, Action::Window, ""},
    {"ribbon drop-down", "mnuCsncsale", "Manage Sales", Shown::Yes, mod::ManageCreditorsConsignmentSales, "TfrmCsn", TagKind::Code, 0, Action::Window, ""},
    {"ribbon", "spdSo", "Orders", Shown::Yes, mod::ExtractSalesOrders, "TfrmSohlp", TagKind::Code, 0, Action::Window, ""},
};
// clang-format on

const QString kWebSite = QStringLiteral("https://www.quorlen.com");
// Address that the What's New item opens in the browser; its menu row is not shown.
const QString kWhatsNew = QStringLiteral("https://www.quorlen.com/news");
// The snapshot program checks that it was started by this program.
const QString kSnapshotCaller = QStringLiteral("LEDGROPLUS1");

// Module code of the debtors' credit notes; DispatchDocumentManager falls back to the mnuArcn row,
// and its static_assert ties this constant to that module.
constexpr int CreditNotesCode = mod::ManageDebtorsCreditNotes;
// Tag passed to the rebuild and stock-cost refresh windows when they are opened right after a
// closing or bring-forward, rather than from their own menu items.
constexpr int RebuildAfterCode = 9999999;
// Access code checked before the snapshot program is started.
constexpr int SnapshotCode = mod::StartSnapshot;

// The table's names, captions, window classes and targets are UTF-8 C strings; every comparison or
// lookup goes through this conversion to QString.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Picks the tag the opened window receives. Code passes the item's module code, Fixed passes the
// row's fixedTag, and None passes no tag at all. For example, mnuBfst is Fixed, so its window gets
// 1001960, while mnuGlcode is None and gets nullopt.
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
// reloads the grid) also when the window ends with an error. Any window may
// have made a backup (the year-end closing, the stock bring-forward, the
// reset and the imports offer a Backup button), so the backup status is read
// again after each.
int showModal(MainWindowHost& host, const QString& formClass, std::optional<int> tag, const QString& caption = {})
{
    // Pausing the timer keeps reminder refreshes from running while the modal window is up; the
    // guard below turns it back on however OpenWindow returns.
    host.setReminderTimer(false);
    struct TimerOn {
        MainWindowHost& h;
        ~TimerOn() { h.setReminderTimer(true); }
    } timerOn{host};
    // The window's result is returned to callers, but most of them ignore it and read Settings
    // slots the window sets instead.
    const int result = ui::OpenWindow(formClass, tag, caption);
    host.showLastBackup();
    return result;
}

// The prompt of the login dialog when nobody is logged in: empty but for
// the consignment import, which names itself.
QString accessCaption(const MenuItemDef& item)
{
    // The name is compared exactly, so only the consignment import row gets a caption of its own.
    if (text(item.name) == QLatin1String("mnuImpcsn")) return QStringLiteral("Import Consignments/Sales");
    return {};
}

// Steps 3 to 6 for an item's window; false when a check refused it.
bool openChecked(const MenuItemDef& item, int code, MainWindowHost& host, std::optional<int> tag)
{
    // Document managers and GL transactions need a retained earnings code to exist; without one
    // they stop before the access check, so no login prompt appears.
    if (item.action == Action::DocumentManager || item.action == Action::GLTransactions) {
        if (!FindRetainedEarningsCode()) return false;
    }
    // A code of 0 skips the access check entirely. Items such as mnuLastyr and mnuChgdate have
    // code 0, so they open without a login.
    if (code != 0 && !CheckModuleAccess(code, false, accessCaption(item))) return false;
    // Only document managers check the default GL codes from Preferences, and they do it after
    // access has been granted.
    if (item.action == Action::DocumentManager && !ValidateDefaultGLCodes()) {
        ui::showWarning(QStringLiteral("One or more default GL codes in Change Preferences is not valid"));
        return false;
    }
    // The window's result is dropped; true here only means the checks passed and the window was
    // shown.
    showModal(host, text(item.opens), tag);
    return true;
}

// Rebuilds the replist table from the report files present on disk.
void updateReplist()
{
    // Every row is deleted first, so the table ends up naming only the files found now, not older
    // entries.
    cdata::execute(QStringLiteral("delete from replist "));
    // Searches the process's current working directory, not ProgramDir, for files matching
    // rep*.rtm; the results are sorted by name ignoring case.
    const QStringList files =
        QDir::current().entryList({QStringLiteral("rep*.rtm")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files) {
        // Looks the file up by its upper-cased name, so two files whose names differ only in case
        // produce one row, stored under the first spelling found.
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

// The false argument is passed to every yes/no question the date increment asks.
bool askAgain(const QString& question)
{
    return ui::askYesNo(question, false);
}

// Moves every dated transaction from years before a chosen year into that year, then resets the
// preference and batch date ranges around it.
void incrementDates()
{
    // The answer must be exactly four digits; "20190" and "19" both fail here.
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    // The loop runs again on an empty answer, on an invalid year the user chooses to retry, and on
    // a year the user declines to confirm. It leaves only on cancel, on "none", on refusing a
    // retry, or after the update.
    for (;;) {
        // The input box starts with "none". Accepting it unchanged ends the routine like a cancel,
        // while clearing it to empty asks again.
        QString answer = QStringLiteral("none");
        if (!ui::prompter().input(QStringLiteral("Enter The Desired New Year"),
                                  QStringLiteral("Input Value From 2018 Onwards"), answer)) {
            return;
        }
        answer = answer.trimmed();
        if (answer.isEmpty()) continue;
        if (answer == QLatin1String("none")) return;
        // Years up to 2017 are refused as well as badly formed text. For example, "2017" fails and
        // "2018" passes.
        if (!fourDigits.match(answer).hasMatch() || answer.toInt() <= 2017) {
            if (askAgain(QStringLiteral("The year is not valid. Do you want to enter again?"))) continue;
            return;
        }
        // Declining the confirmation goes back to the input box rather than ending the routine.
        if (!askAgain(QStringLiteral("Do you confirm using this year ") + answer + QLatin1Char('?'))) continue;

        const int year = answer.toInt();
        // All the date moves and the preference and batch updates run in this one transaction;
        // CommitSave below commits them together.
        db::Transaction tx(cdata::database());
        const QVariantMap year1 = {{QStringLiteral("nYear"), year}};
        // For one table, selects rows whose date field falls in a year before the chosen one and
        // rewrites each to the same month and day in that year. With year 2020, 2016-03-15 becomes
        // 2020-03-15. Rows already in 2020 or later are not touched.
        const auto move = [&](const QString& table, const QString& field) {
            // Table and field names are the program's own.
            const db::Result rows =
                cdata::select(QStringLiteral("select record, ") + field + QStringLiteral(" as d from ") + table +
                                  QStringLiteral(" where extract(year from ") + field + QStringLiteral(")<:nYear"),
                              year1);
            for (int row = 0; row < rows.rows.size(); ++row) {
                const QDate d = rows.value(row, QStringLiteral("d")).toDate();
                // addYears keeps the month and day. QDate turns 29 February into 28 February when
                // the target year has no leap day, so 2016-02-29 moved to 2021 becomes 2021-02-28.
                cdata::execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + field +
                                   QStringLiteral("=:dDate where record=:nRecord"),
                               {{QStringLiteral("dDate"), d.addYears(year - d.year())},
                                {QStringLiteral("nRecord"), rows.value(row, QStringLiteral("record")).toInt()}});
            }
        };
        // GL transactions keep their date in trandate; every other table listed below uses a field
        // named date.
        move(QStringLiteral("gltran"), QStringLiteral("trandate"));
        for (const char* t : {"quote", "sales", "arcn", "ardn", "porder", "apinv", "apcn", "apdn", "stokadj"}) {
            move(text(t), QStringLiteral("date"));
        }
        // The range covers the chosen year and the following one. With 2020 it runs from
        // 2020-01-01 to 2021-12-31.
        const QVariantMap range = {{QStringLiteral("nYear"), year},
                                   {QStringLiteral("dDate1"), QDate(year, 1, 1)},
                                   {QStringLiteral("dDate2"), QDate(year + 1, 12, 31)}};
        // Every prefer row gets fiscal month 1, the new current year, and the same range for entry
        // and view dates.
        cdata::execute(QStringLiteral("update prefer set fiscalmonth1=1, currentyear=:nYear, entrydate1=:dDate1, "
                                      "entrydate2=:dDate2, viewdate1=:dDate1, viewdate2=:dDate2"),
                       range);
        // Every batch row takes the same start and end dates, with no condition.
        cdata::execute(QStringLiteral("update batch set startdate=:dDate1, enddate=:dDate2"), range);
        // ShowSaved reports how the commit came out, along with the reminder to rebuild and
        // validate the ledgers.
        ShowSaved(CommitSave(tx), QStringLiteral("Date increment completed. Please rebuild and validate the ledgers."));
        return;
    }
}

// Starts the external snapshot program from the program folder as a detached process, passing it
// the data folder and company name.
void startSnapshot()
{
    const QString program = QDir(ProgramDir).filePath(QStringLiteral("tavinss.exe"));
    // The file's existence is checked before the access check, so a missing program is reported
    // without asking anyone to log in.
    if (!QFileInfo::exists(program)) {
        ui::showError(QStringLiteral("VELTA Snapshot program not found"));
        return;
    }
    if (!CheckModuleAccess(SnapshotCode)) return;
    // The company name comes from ReportParams slot 1 and is wrapped in double quotes. The last
    // argument is the marker the snapshot program checks.
    const QStringList args = {QStringLiteral("/datadir=") + DataDir,
                              QStringLiteral("/coname=\"") + ReportParams[1].toString() + QLatin1Char('"'),
                              QStringLiteral("/prgname=Ledgro+"), QStringLiteral("/sauce=") + kSnapshotCaller};
    // startDetached does not wait for the program, so only a failure to launch it is reported
    // here.
    if (!QProcess::startDetached(program, args)) ui::showWarning(QStringLiteral("Unable to start program"));
}

// Runs one table row: the tag is worked out once, then the Action decides which checks, windows
// and follow-up steps happen. Actions that start with an access check return without doing
// anything when it is refused.
void runItem(const MenuItemDef& item, MainWindowHost& host)
{
    const int code = item.code;
    const std::optional<int> tag = tagOf(item, code);
    switch (item.action) {
    case Action::Window:
    case Action::DocumentManager:
    case Action::GLTransactions:
        // openChecked's result is not used; a refused check has already shown its own message or
        // nothing.
        openChecked(item, code, host, tag);
        break;
    case Action::Backup:
        OpenBackupForm(code, host);
        break;
    case Action::Reset: {
        if (!CheckModuleAccess(code)) return;
        // Cleared before the window so that only the reset window itself can set it. True
        // afterwards means the data were reset, and the program reloads preferences and exits
        // without asking.
        Settings[slot::DataChanged] = false;
        showModal(host, text(item.opens), std::nullopt);
        if (Settings[slot::DataChanged].toBool()) {
            LoadPreferences(1);
            ExitWithoutAsking = true;
            host.pressExit();
        } else {
            LoadPreferences(2);
        }
        break;
    }
    case Action::Preferences:
        if (!CheckModuleAccess(code)) return;
        showModal(host, text(item.opens), std::nullopt);
        // DetailFieldsChanged is set elsewhere when the preferences window changes what the main
        // window depends on. It is cleared before the refresh so the next change can set it again.
        if (DetailFieldsChanged) {
            DetailFieldsChanged = false;
            RefreshAfterSettingsChange(host);
        }
        break;
    case Action::Users: {
        if (!CheckModuleAccess(code)) return;
        // The guard's destructor applies the user's menus after the users window closes, even if
        // the window ends with an error, since the current user's rights may have changed there.
        struct Menus {
            MainWindowHost& h;
            ~Menus() { h.applyUserMenus(); }
        } menus{host};
        showModal(host, text(item.opens), std::nullopt);
        break;
    }
    case Action::Company: {
        if (!CheckModuleAccess(code)) return;
        // The guard refreshes the main window from Settings when the company window closes in any
        // way, since a new company folder brings new preferences.
        struct Refresh {
            MainWindowHost& h;
            ~Refresh() { RefreshAfterSettingsChange(h); }
        } refresh{host};
        // contains is case-sensitive here. The only Company row in kItems has the caption "Manage
        // &Company Data", which has no "select", so it opens with its fixed tag
        // mod::ManageCompanyData.
        const bool select = text(item.caption).contains(QLatin1String("select"));
        showModal(host, text(item.opens), select ? CompanySelectCode : item.fixedTag);
        break;
    }
    case Action::YearEnd: {
        if (!CheckModuleAccess(code)) return;
        // Reset to 0 before the closing window opens so that a 1 left over from an earlier window
        // cannot start a rebuild. The closing window sets 1 when it completes.
        Settings[slot::DialogResult] = 0;
        showModal(host, QStringLiteral("TfrmClosegl"), std::nullopt);
        if (Settings[slot::DialogResult].toInt() == 1) {
            // After a completed closing the rebuild window opens straight away with
            // RebuildAfterCode. The slot is cleared again so later windows start from 0.
            showModal(host, QStringLiteral("TfrmRebuild"), RebuildAfterCode);
            Settings[slot::DialogResult] = 0;
            // The closing moved the fiscal year on; what still stops its first
            // entries (the program date, the batches' dates) is said here.
            ui::showInformation(QStringLiteral("Year-end closing completed. If you encounter any validation errors, "
                                               "they must be resolved and re-validated.\n\n") +
                                NewYearAdvice());
        }
        break;
    }
    case Action::BringForward:
        if (!CheckModuleAccess(code)) return;
        // The same pattern as the year-end closing, but the closing window gets the row's fixed
        // tag and a stock cost refresh follows instead of a rebuild.
        Settings[slot::DialogResult] = 0;
        showModal(host, QStringLiteral("TfrmClosegl"), item.fixedTag);
        if (Settings[slot::DialogResult].toInt() == 1) {
            showModal(host, QStringLiteral("TfrmRfshstk"), RebuildAfterCode);
            Settings[slot::DialogResult] = 0;
        }
        break;
    case Action::ImportData: {
        if (!CheckModuleAccess(code)) return;
        // Cleared first; the import window sets it when it has replaced data, including the user
        // table.
        Settings[slot::DataChanged] = false;
        showModal(host, text(item.opens), code);
        if (Settings[slot::DataChanged].toBool()) {
            // The users were replaced: the current one is read again, by
            // name, else the first.
            db::Result u = cdata::select(QStringLiteral("select record, name, access, override from mnpsmain where name=:cName"),
                                         {{QStringLiteral("cName"), CurrentUserName}});
            // When the current name no longer exists, the user with the lowest record is taken.
            // With no users at all, the current user values stay as they were.
            if (u.rows.isEmpty()) u = cdata::select(QStringLiteral("select record, name, access, override from mnpsmain order by record"));
            if (!u.rows.isEmpty()) {
                CurrentUserRecNo = u.rows.first().value(0).toInt();
                CurrentUserName = u.rows.first().value(1).toString();
                CurrentUserAccess = u.rows.first().value(2).toInt();
                CurrentUserOverride = u.rows.first().value(3).toBool();
            }
            UpdateStatusBar();
            // The rebuild after an import runs only when a rebuild window is registered.
            if (ui::windowRegistry().has(QStringLiteral("TfrmRebuild"))) showModal(host, QStringLiteral("TfrmRebuild"), RebuildAfterCode);
        }
        // Cleared after every import, changed or not, so the flag does not leak into the next
        // action.
        Settings[slot::DataChanged] = false;
        break;
    }
    case Action::ChangeProgramDate:
        showModal(host, text(item.opens), item.fixedTag);
        break;
    case Action::About:
        // Repaints the main window before the about window opens over it.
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
        // The help file is opened as a file URL; HelpFilePath may point to a local copy instead of
        // the program folder.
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
    // Nothing does nothing by design, and a DropDown's own click does nothing here; its drop-down
    // rows are dispatched by their own names.
    case Action::Nothing:
    case Action::DropDown:
        break;
    case Action::BannerToggle:
        host.toggleBanner();
        break;
    case Action::Click:
        // A Click row runs another row by name. The targets in kItems are window rows, so this
        // recursion ends after one step.
        DispatchMenuItem(text(item.target), host);
        break;
    }
}

}  // namespace

// The whole table in declaration order; the menu builder and the visibility and enable checks read
// it.
const QVector<MenuItemDef>& MenuItems()
{
    return kItems;
}

// Linear search with an exact, case-sensitive name match that returns the first row found. The
// pointer is into the static table and stays valid for the life of the program.
const MenuItemDef* FindMenuItem(const QString& Name)
{
    for (const MenuItemDef& item : kItems) {
        if (Name == QLatin1String(item.name)) return &item;
    }
    return nullptr;
}

// Lists each window class named in the table that no window is registered for, one line per class
// in the form "code class". Rows that open nothing are skipped.
QStringList ItemsWithoutWindow()
{
    std::set<QString> lines;
    for (const MenuItemDef& item : kItems) {
        const QString form = text(item.opens);
        if (form.isEmpty() || ui::windowRegistry().has(form)) continue;
        // A row with code 0 shows seven dashes instead. mnuLastyr with an unregistered
        // TfrmLastyear gives "------- TfrmLastyear". The std::set removes repeats, such as the
        // many TfrmRepdlgr rows with the same code, and sorts the lines.
        lines.insert((item.code ? QString::number(item.code) : QStringLiteral("-------")) + QLatin1Char(' ') + form);
    }
    // Because dashes sort before digits, the code-less lines come first.
    return QStringList(lines.begin(), lines.end());
}

// An item is enabled when the window it opens is registered. Items that open nothing, such as
// Exit, Help or Login, are always enabled.
bool MenuItemEnabled(const MenuItemDef& Item)
{
    // A Click row takes the state of its target; a target name not in the table disables it.
    if (Item.action == Action::Click) {
        const MenuItemDef* target = FindMenuItem(text(Item.target));
        return target && MenuItemEnabled(*target);
    }
    const QString form = text(Item.opens);
    // The closing can only be offered when the rebuild window that follows it is registered too;
    // the bring-forward needs the stock cost refresh in the same way.
    if (Item.action == Action::YearEnd) {
        return ui::windowRegistry().has(form) && ui::windowRegistry().has(QStringLiteral("TfrmRebuild"));
    }
    if (Item.action == Action::BringForward) {
        return ui::windowRegistry().has(form) && ui::windowRegistry().has(QStringLiteral("TfrmRfshstk"));
    }
    return form.isEmpty() || ui::windowRegistry().has(form);
}

// Quotation and purchase order items, in the menu and on the ribbon, follow their own settings
// whatever their Shown value says. Every other item follows its Shown value.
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
        // Before the first refresh from Settings, the batches item is shown regardless; afterwards
        // it follows BatchesOn.
        return !AfterSettingsRefresh || Settings[slot::BatchesOn].toBool();
    }
    // Reached only if a Shown value falls outside the cases above.
    return false;
}

const QStringList& HiddenMenus()
{
    // The cheque-writing menu is shown: its bank accounts, cheques and
    // history log are reached nowhere else.
    static const QStringList menus = {QStringLiteral("mnuMainemp"), QStringLiteral("mnuClaims"),
                                      QStringLiteral("mnuFar")};
    return menus;
}

void DispatchMenuItem(const QString& Name, MainWindowHost& Host)
{
    // An unknown name is ignored silently, with no message.
    const MenuItemDef* item = FindMenuItem(Name);
    if (!item) return;
    runItem(*item, Host);
}

// Runs the named item when it is a document manager. Any other or unknown name opens the debtors'
// credit notes instead.
void DispatchDocumentManager(const QString& Name, MainWindowHost& Host)
{
    const MenuItemDef* item = FindMenuItem(Name);
    if (item && item->action == Action::DocumentManager) {
        runItem(*item, Host);
        return;
    }
    const MenuItemDef* creditNotes = FindMenuItem(QStringLiteral("mnuArcn"));
    // mnuArcn is a row of kItems, so the lookup finds it and the pointer is not checked.
    runItem(*creditNotes, Host);
    static_assert(CreditNotesCode == mod::ManageDebtorsCreditNotes);
}

// Sets which menus and ribbon buttons the logged-in user sees. With no user logged in (record 0 or
// below) nothing changes.
void ApplyUserMenus(MainWindowHost& Host)
{
    if (CurrentUserRecNo <= 0) return;
    const bool gst = Settings[slot::GstOn].toBool();
    // The GST menu and both GST verification reports follow GstOn together.
    for (const char* name : {"mnuGst", "mnuDgstvstat", "mnuCgstvstat"}) Host.setItemVisible(text(name), gst);
    Host.showBackupBanner();
    for (const QString& menu : HiddenMenus()) Host.setItemVisible(menu, false);
    // These three items are hidden every time, whatever their table rows or Settings say.
    for (const char* name : {"mnuItem2inv", "spdItem2inv", "spdReminders"}) Host.setItemVisible(text(name), false);
    const bool quotes = Settings[slot::QuotationsOn].toBool();
    const bool orders = Settings[slot::PurchaseOrdersOn].toBool();
    Host.setItemVisible(QStringLiteral("mnuQuote"), quotes);
    Host.setItemVisible(QStringLiteral("spdQuote"), quotes);
    Host.setItemVisible(QStringLiteral("mnuPorder"), orders);
    Host.setItemVisible(QStringLiteral("spdPorder"), orders);
    // Both consignment drop-down buttons are shown every time.
    Host.setItemVisible(QStringLiteral("spdConsign"), true);
    Host.setItemVisible(QStringLiteral("spdConsignc"), true);
}

// Logs a new user in through the access check and, on success, logs the old user out and starts
// the session afresh. Returns whether the login was accepted.
bool LoginNewUser(MainWindowHost& Host)
{
    const QString oldName = CurrentUserName;
    const int oldAccess = CurrentUserAccess;
    // The login check runs with the access level set to 9. The old level is kept so that a refused
    // login can put it back.
    CurrentUserAccess = 9;
    // After a successful check, CurrentUserName is the new user's name as the check left it; the
    // login log row below uses that value.
    const bool ok = CheckModuleAccess(LoginModuleCode, true, QStringLiteral("Login New User"));
    // DataChanged records whether the login went through, for whoever reads it after this call.
    Settings[slot::DataChanged] = ok;
    if (!ok) {
        // The old user stays logged in, with the rights it had.
        CurrentUserAccess = oldAccess;
        return false;
    }
    Host.repaint();
    // The logout row names the user who was current before the check, and the login row names the
    // new one.
    WriteUserLog(QStringLiteral("Logout User"), QStringLiteral("LOGOUT"), oldName);
    WriteUserLog(QStringLiteral("Login New User"), QStringLiteral("LOGINNEW"), CurrentUserName);
    // The new user starts with no GL batch open, an empty batch description, and the batch
    // unlocked.
    GLBatchNo = 0;
    Settings[slot::BatchDescription] = QString();
    Settings[slot::BatchLocked] = false;
    // The reminder grid is refreshed and the menus reapplied so both reflect the new user's
    // rights.
    Host.refreshReminderGrid(true);
    Host.applyUserMenus();
    return true;
}

// Returns the path of the help file. When the program folder is a network path starting with "//",
// it returns a copy in the temporary folder instead.
QString HelpFilePath()
{
    const QString file = QDir(ProgramDir).filePath(QStringLiteral("tavin.chm"));
    // A local program folder uses the file where it is, without checking that it exists.
    if (!ProgramDir.startsWith(QLatin1String("//"))) return file;
    const QString copy = QDir(QDir::tempPath()).filePath(QStringLiteral("tavin.chm"));
    const QFileInfo source(file);
    const QFileInfo local(copy);
    // An existing copy is reused only when both files exist and have the same size; a size change
    // means the file was replaced, so it is copied again.
    if (local.exists() && source.exists() && local.size() == source.size()) return copy;
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(copy);
    // If the copy fails, the network path itself is returned so help can still be tried from
    // there.
    return QFile::copy(file, copy) ? copy : file;
}
