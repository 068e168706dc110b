/*
 * Holds the fixed settings of each report's criteria window, keyed by module tag: caption,
 * template, default file name, the codes field and its lookup, which dates are asked, the report's
 * query and pipeline, and the optional switches. makeRows builds the map once, on the first call
 * to table(). It goes through row(), which fills the common fields, and add, which stores the row
 * by tag and hands it back for report-specific changes. CriteriaConfigFor returns a copy, so it
 * can adjust the caption or switches for the group report and emailed statements without touching
 * the stored map.
 */
#include "reports/criteriaconfig.h"

#include "core/modulecodes.h"

#include <map>

namespace {

// Captions of the codes field, each shared by the rows of one ledger or list.
const QString kDebtors = QStringLiteral("Debtor Codes (Press F2 To Select)");
const QString kCreditors = QStringLiteral("Creditor Codes (Press F2 To Select)");
const QString kStock = QStringLiteral("Stock Codes (Press F2 To Select)");
const QString kGl = QStringLiteral("GL Codes (Press F2 To Select)");
const QString kAssets = QStringLiteral("Asset Codes (Press F2 To Select)");
const QString kEmployees = QStringLiteral("Employee Codes (Press F2 To Select)");
// kWide is used by the stock movement and stock valuation rows; kWideCaps is used by the chart of
// accounts and the expense claims list.
const QString kWide = QStringLiteral("P&rinter (Wide paper required)");
const QString kWideCaps = QStringLiteral("P&rinter (Wide Paper Required)");
// Captions of switches shared by several rows; the ampersand marks the keyboard accelerator
// letter.
const QString kSepPage = QStringLiteral("Separate Pa&ge For Each Code");
const QString kOrderRef = QStringLiteral("&Order By Document Reference");

// Builds a switch whose first flag is set, with the given caption, unchecked unless checked is
// passed.
CriteriaSwitch on(const QString& caption, bool checked = false)
{
    return CriteriaSwitch{true, caption, checked};
}

// A row: the builder's family, caption, template, file, code caption and
// lookup ("" hides the codes), dates, data set and pipeline.
CriteriaConfig row(int tag, ReportFamily family, const QString& caption, const char* templ, const char* file,
                   const QString& codes, int lookup, CriteriaDates dates, const char* query, const char* pipeline,
                   const QString& dateCaption = QStringLiteral("Dates"))
{
    CriteriaConfig c;
    c.tag = tag;
    c.family = family;
    c.caption = caption;
    c.templateName = QString::fromLatin1(templ);
    c.defaultFileName = QString::fromLatin1(file);
    // An empty codes caption hides the codes field and leaves codeCaption at its default.
    c.codeShown = !codes.isEmpty();
    if (!codes.isEmpty()) c.codeCaption = codes;
    c.lookup = lookup;
    c.dates = dates;
    // An as-at report asks for one date, so its caption is always Date and any dateCaption passed
    // is ignored; Hidden and Both rows keep dateCaption, which is Dates unless given.
    c.dateCaption = dates == CriteriaDates::AsAt ? QStringLiteral("Date") : dateCaption;
    c.reportQuery = QString::fromLatin1(query);
    c.pipeline = QString::fromLatin1(pipeline);
    return c;
}

std::map<int, CriteriaConfig> makeRows()
{
    using D = CriteriaDates;
    using F = ReportFamily;
    std::map<int, CriteriaConfig> m;
    // add stores the row under its own tag, so a later row with the same tag replaces the earlier
    // one. It returns the stored copy, so changes made through the reference land in the map.
    auto add = [&m](CriteriaConfig c) -> CriteriaConfig& { return m[c.tag] = std::move(c); };

    {
        CriteriaConfig& c =
            add(row(mod::PrintStockList, F::List, QStringLiteral("Print Stock Data List"), "repStlst.rtm",
                    "STOKLIST.PDF", kStock, 9800100, D::Hidden, "qryStocklst", "pDbstocklst"));
        c.criteriaShown = true;
        // Each report gives the shared switch fields its own caption; here the zero switch is
        // Detailed Report and starts checked.
        c.zero = on(QStringLiteral("Detailed Report"), true);
    }
    {
        // The statement of accounts row; CriteriaConfigFor reworks its switches when email is on.
        CriteriaConfig& c =
            add(row(mod::PrintBFStatementOfAccounts, F::Ledger, QStringLiteral("Print Debtors' Statement Of Accounts"),
                    "repDstmt.rtm", "DSTMT.PDF", kDebtors, 9800000, D::Both, "qryDstmt", "pDbdstmt"));
        c.criteriaShown = true;
        c.unpaid = on(QStringLiteral("Sho&w Summarised Amounts Only"));
        c.orderbyinv = on(kOrderRef);
        c.remarksShown = true;
        // Only this row sets passes, to 2; the others keep the field's default.
        c.passes = 2;
    }
    // Both ledger rows share template, query and pipeline; the creditors' row differs in caption,
    // file, codes caption, lookup 9800050 and replacements.
    for (int tag : {mod::PrintDebtorsLedger, mod::PrintCreditorsLedger}) {
        const bool cr = tag == mod::PrintCreditorsLedger;
        CriteriaConfig& c = add(row(
            tag, F::Ledger, cr ? QStringLiteral("Print Creditors' Ledger") : QStringLiteral("Print Debtors' Ledger"),
            "repDlgr.rtm", cr ? "CLEDGER.PDF" : "DLEDGER.PDF", cr ? kCreditors : kDebtors, cr ? 9800050 : 9800000,
            D::Both, "qryDlgr", "pDbdlgr"));
        c.criteriaShown = true;
        c.unpaid = on(QStringLiteral("Sho&w Summarised Amounts Only"));
        c.orderbyinv = on(kOrderRef);
        c.summary = on(kSepPage);
        // Only the creditors' row gets replacement pairs, arledger to apledger and ardata to
        // apdata; the debtors' row keeps the default.
        if (cr)
            c.replacements = {{QStringLiteral("arledger"), QStringLiteral("apledger")},
                              {QStringLiteral("ardata"), QStringLiteral("apdata")}};
    }
    // The caption is built from parts, giving Print Debtors' Ageing Report or Print Creditors'
    // Ageing Report.
    for (int tag : {mod::PrintDebtorsAgeing, mod::PrintCreditorsAgeingReport}) {
        const bool cr = tag == mod::PrintCreditorsAgeingReport;
        CriteriaConfig& c =
            add(row(tag, F::Ledger,
                    QStringLiteral("Print ") + (cr ? QStringLiteral("Creditor") : QStringLiteral("Debtor")) +
                        QStringLiteral("s' Ageing Report"),
                    "repDaged.rtm", cr ? "CAGEING.PDF" : "DAGEING.PDF", cr ? kCreditors : kDebtors,
                    cr ? 9800050 : 9800000, D::Both, "qryDageing", "pDbdageing"));
        c.criteriaShown = true;
        c.zero = on(kSepPage);
        c.orderbyinv = on(kOrderRef);
        c.summary = on(QStringLiteral("Summar&y Report"));
        // Age By Days starts checked, which matches the row's template repDaged.rtm, the one
        // AgeingTemplate returns when ByDays is true.
        c.bydays = on(QStringLiteral("A&ge By Days"), true);
        // unpaidHiddenChecked is set on the two ageing rows and the stock movement row.
        c.unpaidHiddenChecked = true;
    }
    {
        CriteriaConfig& c = add(row(mod::PrintReminderLetters, F::Party, QStringLiteral("Print Reminder Letters"),
                                    "repRmd.rtm", "REMINDER.PDF", kDebtors, 9800000, D::Hidden, "qryRmd", "pDbrmd"));
        c.remindShown = true;
    }
    // The two mailing-label rows differ only in caption, codes caption and lookup; both write
    // LABEL.PDF.
    add(row(mod::PrintDebtorsMailingLabels, F::Party, QStringLiteral("Print Debtor Mailing Labels"), "repLbl.rtm",
            "LABEL.PDF", kDebtors, 9800000, D::Hidden, "qryLbl", "pDblbl"));
    add(row(mod::PrintCreditorsMailingLabels, F::Party, QStringLiteral("Print Creditor Mailing Labels"), "repLbl.rtm",
            "LABEL.PDF", kCreditors, 9800050, D::Hidden, "qryLbl", "pDblbl"));
    // The fastest and slowest payer rows share template, query and pipeline and hide the codes
    // field; only caption and file name tell them apart.
    add(row(mod::Print50FastestPayingDebtors, F::Party, QStringLiteral("Print 50 Fastest Paying Debtors' List"),
            "repFastp.rtm", "FASTPAY.PDF", QString(), 9800000, D::Both, "qryFastpay", "pDbfastpay",
            QStringLiteral("Payment Dates")));
    add(row(mod::Print50SlowestPayingDebtors, F::Party, QStringLiteral("Print 50 Slowest Paying Debtors' List"),
            "repFastp.rtm", "SLOWPAY.PDF", QString(), 9800000, D::Both, "qryFastpay", "pDbfastpay",
            QStringLiteral("Payment Dates")));
    // add returns the stored row, so a single field can be set on it in the same statement.
    add(row(mod::PrintChartOfAccounts, F::Gl, QStringLiteral("Print Chart Of Accounts"), "repChart.rtm", "CHARTACS.PDF",
            kGl, 9000155, D::Hidden, "qryChartac", "pDbchartac"))
        .printerCaption = kWideCaps;
    // dateMemory is Always here and on the trend report, and Never on the 12-month asset list; the
    // other rows keep the default.
    add(row(mod::PrintTrialBalance, F::Gl, QStringLiteral("Print Trial Balance"), "repTb.rtm", "TBALANCE.PDF", kGl,
            9000155, D::Both, "qryTb", "pDbtb"))
        .dateMemory = DateMemory::Always;
    // The caption's trailing space comes before the first-fiscal-date text that CriteriaConfigFor
    // appends.
    add(row(mod::PrintGroupReport, F::Gl, QStringLiteral("Print Group Report "), "repGrrep.rtm", "GROUPREP.PDF",
            QStringLiteral("Group Codes (Press F2 To Select)"), 9000240, D::AsAt, "qryGrprep", "pDbgrprep"));
    {
        CriteriaConfig& c = add(row(mod::PrintGeneralLedger, F::Gl, QStringLiteral("Print General Ledger"),
                                    "repGlgr.rtm", "GLEDGER.PDF", kGl, 9000155, D::Both, "qryGlgr", "pDbglgr"));
        c.criteriaShown = true;
        // On the general ledger, the unpaid, orderbyinv and summary switches carry full
        // descriptions, separate pages and reference order.
        c.unpaid = on(QStringLiteral("Print F&ull Descriptions"));
        c.orderbyinv = on(QStringLiteral("Separate Pa&ge For Each Code"));
        c.summary = on(QStringLiteral("Order B&y Tran. Ref. Followed By Additional Ref."));
        c.gltypeShown = true;
    }
    {
        // Only this row sets trendChart; like the general ledger, it shows the GL type choice.
        CriteriaConfig& c = add(row(mod::PrintTrendAnalysisReport, F::Gl, QStringLiteral("Print Trend Analysis Report"),
                                    "repTrend.rtm", "TREND.PDF", kGl, 9000155, D::AsAt, "qryTrend", "pDbtrend"));
        c.criteriaShown = true;
        c.zero = on(QStringLiteral("Consolida&te Codes"));
        c.gltypeShown = true;
        c.trendChart = true;
        c.dateMemory = DateMemory::Always;
    }
    {
        CriteriaConfig& c =
            add(row(mod::PrintStockMovementReport, F::Stock, QStringLiteral("Print Stock Movement Report"),
                    "repStmvd.rtm", "STOKMOVE.PDF", kStock, 9800100, D::Both, "qrystkmv", "pDbstkmv"));
        c.criteriaShown = true;
        c.zero = on(kSepPage);
        c.unpaidHiddenChecked = true;
        c.printerCaption = kWide;
        // refreshNotice is set on the stock movement and stock valuation rows.
        c.refreshNotice = true;
    }
    add(row(mod::PrintAssetCategoryList, F::List, QStringLiteral("Print Asset Categories list"), "repacat.rtm",
            "ASSETCAT.PDF", QStringLiteral("Category Codes (Press F2 To Select)"), 9000245, D::Hidden, "qryAsscat",
            "pDbasscat"));
    {
        CriteriaConfig& c = add(row(mod::PrintWarrantyList, F::List, QStringLiteral("Print Warranty List"),
                                    "repWlist.rtm", "WARRLIST.PDF", QStringLiteral("Warranty No. (Press F2 To Select)"),
                                    9000200, D::Both, "qryWlist", "pDbwlist", QStringLiteral("Warranty Dates")));
        c.criteriaShown = true;
        // Checked by default means purchase dates; unchecked means expiry dates.
        c.zero = on(QStringLiteral("&Use Purchase Dates (Alternative is Expiry Dates)"), true);
    }
    {
        CriteriaConfig& c = add(row(mod::PrintWarrantyClaimsList, F::List, QStringLiteral("Print Warranty Claims List"),
                                    "repWclst.rtm", "WARCLIST.PDF", QStringLiteral("Warranty No. (Press F2 To Select)"),
                                    9000200, D::Both, "qryWclist", "pDbwclist", QStringLiteral("Transaction Dates")));
        c.criteriaShown = true;
        c.zero = on(QStringLiteral("Get All Claims &Until Ending Date (Starting Date Ignored)"));
    }
    // The three expense claims analysis rows share query, pipeline and EXANLY.PDF. By employees
    // and by dates use lookup 9000320, and by expenses uses 9000315. The by-dates row hides the
    // codes field and uses repExan2.rtm.
    add(row(mod::PrintExpenseClaimsAnalysisByEmployee, F::List,
            QStringLiteral("Print Expense Claims Analysis Report By Employees"), "repExany.rtm", "EXANLY.PDF",
            kEmployees, 9000320, D::Both, "qryExanly", "pDbexanly", QStringLiteral("Claim Dates")));
    add(row(mod::PrintExpenseClaimsAnalysisByExpenses, F::List,
            QStringLiteral("Print Expense Claims Analysis Report By Expenses"), "repExany.rtm", "EXANLY.PDF",
            QStringLiteral("Expense Codes (Press F2 To Select)"), 9000315, D::Both, "qryExanly", "pDbexanly",
            QStringLiteral("Claim Dates")));
    add(row(mod::PrintExpenseClaimsAnalysisByDates, F::List,
            QStringLiteral("Print Expense Claims Analysis Report By Dates"), "repExan2.rtm", "EXANLY.PDF", QString(),
            9000320, D::Both, "qryExanly", "pDbexanly", QStringLiteral("Claim Dates")));
    {
        CriteriaConfig& c =
            add(row(mod::PrintGLAccountBalanceSummary, F::Gl, QStringLiteral("Print List Of GL Account Balances"),
                    "repGlasm.rtm", "GLACSUM.PDF", QStringLiteral("Group Code (Press F2 To Select)"), 9000240, D::AsAt,
                    "qryGlacsum", "pDbglacsum"));
        // singleCode is set only on the GL balance list.
        c.singleCode = true;
    }
    add(row(mod::PrintDLAccountBalanceSummary, F::Party, QStringLiteral("Print List Of Debtors' Account Balances"),
            "repDrasm.rtm", "DRACSUM.PDF", kDebtors, 9800000, D::AsAt, "qryDracsum", "pDbdracsum"));
    add(row(mod::PrintCLAccountBalanceSummary, F::Party, QStringLiteral("Print List Of Creditors' Account Balances"),
            "repDrasm.rtm", "CRACSUM.PDF", kCreditors, 9800050, D::AsAt, "qryDracsum", "pDbdracsum"));
    add(row(mod::PrintDebtorsOutstandingInvoicesList, F::Party,
            QStringLiteral("Print List Of Outstanding Debtors' Invoices"), "repOutdr.rtm", "OUTDRINV.PDF", kDebtors,
            9800000, D::AsAt, "qryOutdrinv", "pDboutdrinv"));
    add(row(mod::PrintCreditorsOutstandingInvoicesList, F::Party,
            QStringLiteral("Print List Of Outstanding Creditors' Invoices"), "repOutdr.rtm", "OUTCRINV.PDF", kCreditors,
            9800050, D::AsAt, "qryOutdrinv", "pDboutdrinv"));
    {
        // The stocktake worksheet reuses the stock list's query and pipeline with its own
        // template.
        CriteriaConfig& c =
            add(row(mod::PrintStocktakeWorksheet, F::List, QStringLiteral("Print Stocktake Worksheet"), "repStake.rtm",
                    "STOKTAKE.PDF", kStock, 9800100, D::Hidden, "qryStocklst", "pDbstocklst"));
        c.criteriaShown = true;
        c.zero = on(QStringLiteral("Do Not Print C&urrent Quantities"), true);
    }
    add(row(mod::PrintReceiptsFromSuppliersReport, F::List, QStringLiteral("Print Receipts From Suppliers Report"),
            "repRctsu.rtm", "RCTSUPP.PDF", kCreditors, 9800050, D::Both, "qryRctsupp", "pDbRctsupp"));
    add(row(mod::PrintAssetWarrantyExpiryList, F::List, QStringLiteral("Print Asset Warranty Expiry list"),
            "repawar.rtm", "WARRANTY.PDF", QString(), 9000195, D::Both, "qryWarexp", "pDbwarexp",
            QStringLiteral("Warranty Expiry Dates")));
    add(row(mod::PrintAssetLabelList, F::List, QStringLiteral("Print Asset Labels"), "repalbl.rtm", "ASSETLBL.PDF",
            kAssets, 9000195, D::Hidden, "qryAsslbl", "pDbasslbl"));
    // Six asset transaction lists share template, file, query, pipeline and date caption; only tag
    // and caption differ.
    const std::pair<int, const char*> assetLists[] = {
        {mod::PrintAssetDepreciationAmortisationList, "Print Asset Depreciation/Amortisation List"},
        {mod::PrintAssetCostAdditionList, "Print Asset Cost Addition List"},
        {mod::PrintAssetDisposalList, "Print Asset Disposal List"},
        {mod::PrintAssetRevaluationList, "Print Asset Revaluation List"},
        {mod::PrintAssetScrapList, "Print Asset Scrap List"},
        {mod::PrintAssetRepairAndMaintenanceList, "Print Asset Repairs And Maintenance List"},
    };
    for (const auto& [tag, caption] : assetLists)
        add(row(tag, F::List, QString::fromLatin1(caption), "repadepn.rtm", "ASSETDPN.PDF", kAssets, 9000195, D::Both,
                "qryAssdepn", "pDbassdepn", QStringLiteral("Transaction Dates")));
    add(row(mod::Print12MonthAssetMovementList, F::List, QStringLiteral("Print 12 Month Depreciation List"),
            "rep12ass.rtm", "12ASSET.PDF", kAssets, 9000195, D::Both, "qry12ass", "pDb12ass"))
        .dateMemory = DateMemory::Never;
    // Beyond the common fields, the GST verification rows set only rangeTitle.
    for (int tag : {mod::PrintDebtorsGSTVerificationStatusReport, mod::PrintCreditorsGSTVerificationStatusReport}) {
        const bool cr = tag == mod::PrintCreditorsGSTVerificationStatusReport;
        CriteriaConfig& c =
            add(row(tag, F::Party,
                    QStringLiteral("Print ") + (cr ? QStringLiteral("Creditors'") : QStringLiteral("Debtors'")) +
                        QStringLiteral(" GST Verification Status Report"),
                    "repGstvs.rtm", cr ? "CGSTVS.PDF" : "DGSTVS.PDF", cr ? kCreditors : kDebtors,
                    cr ? 9800050 : 9800000, D::Hidden, "qryGstvstat", "pDbGstvstat"));
        c.rangeTitle = QStringLiteral("Selection Range");
    }
    {
        CriteriaConfig& c =
            add(row(mod::PrintStockValuationReport, F::Stock, QStringLiteral("Print Stock Valuation Report"),
                    "repStkv.rtm", "STKVALUE.PDF", kStock, 9800100, D::Both, "qryStkv", "pDbstkv"));
        c.criteriaShown = true;
        c.zero = on(QStringLiteral("Incl&ude Stocks With No C/F Quantities"));
        c.printerCaption = kWide;
        c.refreshNotice = true;
    }
    {
        CriteriaConfig& c =
            add(row(mod::PrintGLTransactionsWithTaxCodes, F::Gl, QStringLiteral("Print GL Transactions With Tax Codes"),
                    "repGltax.rtm", "GLTRNTAX.PDF", kGl, 9000155, D::Both, "qryGltrantax", "pDbgltrantax"));
        c.criteriaShown = true;
        c.zero = on(kSepPage);
    }
    {
        CriteriaConfig& c = add(row(mod::PrintGLTransactionsWithNonNormalGSTSelections, F::Gl,
                                    QStringLiteral("Print GL Transactions List With Non-Normal GST Selections"),
                                    "repGlnon.rtm", "GLNON.PDF", QString(), 9000155, D::Both, "qryGlnon", "pDbGlnon",
                                    QStringLiteral("Transaction Dates")));
        // reportQueryModule3 is set only on this row.
        c.reportQueryModule3 = true;
    }
    {
        CriteriaConfig& c = add(row(mod::PrintBarcodes, F::Party, QStringLiteral("Print Barcodes"), "repbcode.rtm",
                                    "BARCODE.PDF", kStock, 9800100, D::Hidden, "qryBarcode", "pDbbarcode"));
        c.criteriaShown = true;
        // linesShown is set only on the barcodes row.
        c.linesShown = true;
    }
    add(row(mod::PrintExpenseLimitsList, F::Stock, QStringLiteral("Print Expense Limits List"), "repExlmt.rtm",
            "EXLIMIT.PDF", kEmployees, 9000320, D::Hidden, "qryExlimit", "pDbexlimit"));
    add(row(mod::PrintExpenseClaimsList, F::List, QStringLiteral("Print Expense Claims List"), "repExclm.rtm",
            "EXCLAIM.PDF", kEmployees, 9000320, D::Both, "qryExclaimlst", "pDbexclaimlst",
            QStringLiteral("Claim Dates")))
        .printerCaption = kWideCaps;
    return m;
}

const std::map<int, CriteriaConfig>& table()
{
    // Built on the first call and shared by every later call.
    static const std::map<int, CriteriaConfig> rows = makeRows();
    return rows;
}

}  // namespace

// The tags come in ascending order, since the map is ordered by tag.
QVector<int> CriteriaTags()
{
    QVector<int> tags;
    for (const auto& [tag, c] : table()) tags.append(tag);
    return tags;
}

std::optional<CriteriaConfig> CriteriaConfigFor(int Tag, bool EmailOn, const QString& FirstFiscal)
{
    const auto found = table().find(Tag);
    // An unknown tag yields no config.
    if (found == table().end()) return std::nullopt;
    // A copy, so the per-call changes below never reach the shared table.
    CriteriaConfig c = found->second;
    // Appends the first fiscal date in brackets after the caption's trailing space.
    if (Tag == mod::PrintGroupReport)
        c.caption += QStringLiteral("(First Fiscal Date: ") + FirstFiscal + QLatin1Char(')');
    // With email on, the statement of accounts gains three switches the row leaves unset; unpaid
    // and orderbyinv stay as built.
    if (Tag == mod::PrintBFStatementOfAccounts && EmailOn) {
        c.zero = on(QStringLiteral("Incl&ude Accounts With No Balances"));
        c.summary = on(QStringLiteral("E&mail Statements (Only Debtors With Email Addresses And Option Enabled)"));
        c.bydays = on(QStringLiteral("E&xclude Debtors With Email Statement Option Enabled (If Not Emailing)"));
    }
    return c;
}

// Chooses between the two ageing templates; the ageing rows store the by-days one.
QString AgeingTemplate(bool ByDays)
{
    return ByDays ? QStringLiteral("repDaged.rtm") : QStringLiteral("repDagem.rtm");
}

QString StockListTemplate(bool Detailed)
{
    return Detailed ? QStringLiteral("repstlst.rtm") : QStringLiteral("repstlss.rtm");
}
