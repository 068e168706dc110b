// The print and list dialog's configuration, held row by row against what
// each module code must show and print.

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "reports/reportconfig.h"
#include "reports/reportrun.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

namespace {

// Groups: R range, I numbers/codes, D dates, O order switches, 2 second range,
// S second stock range, A ten debtor codes, C criteria, T audit options,
// F export folder.
struct Expected {
    // Module code of the row; it is the key passed to ReportConfigFor and, once all rows are
    // sorted, the list that must equal ReportTags().
    int tag;
    // Caption expected under plain(), whose mode word is DI and form name is PL 2024, so "Print DI
    // Batch Summary List" and the "(PL 2024)" captions take their words from that context.
    const char* caption;
    // Letters in the fixed order that groupsOf builds them, so "RIDOC" means range, numbers,
    // dates, order switches and criteria; an empty string means the config shows none of the
    // groups.
    const char* groups;
    const char* templ;
    const char* file;
    const char* pipeline;
    // Compared with rangeLookup, the lookup behind the selection range.
    int lookup;
};

QString groupsOf(const ReportConfig& c)
{
    QString g;
    if (c.rangeShown) g += 'R';
    // The numbers/codes letter needs the range group too, so it can never appear without a leading
    // R.
    if (c.rangeShown && c.invoiceShown) g += 'I';
    if (c.rangeShown && c.dateShown) g += 'D';
    if (c.orderSwitchesShown) g += 'O';
    if (c.range2Shown) g += '2';
    if (c.stock2Shown) g += 'S';
    if (c.arpcodeShown) g += 'A';
    if (c.criteriaShown) g += 'C';
    if (c.atrailShown) g += 'T';
    if (c.fileShown) g += 'F';
    return g;
}

// Row order has no effect, because the test sorts the tags before comparing them with
// ReportTags(). A tag that ReportTags() returns but that has no row here, or a row whose tag it
// does not return, fails that comparison.
const Expected kRows[] = {
    {1000945, "Print Invoices", "RIC", "repInv.rtm", "INVOICE.PDF", "pDbOPR", 9800115},
    {1002035, "Print Quotation", "RI", "repInv.rtm", "QUOTE.PDF", "pDbOPR", 9000280},
    {2002035, "Print Purchase Order", "RI", "repInv.rtm", "PORDER.PDF", "pDbOPR", 9000285},
    {1003040, "Print Credit Note", "RI", "reparcn.rtm", "CN.PDF", "pDbOPR", 9000150},
    {1004040, "Print Debtors' Debit Note", "RI", "reparcn.rtm", "DN.PDF", "pDbOPR", 9000265},
    {2002240, "Print Creditors' Debit Note", "RI", "reparcn.rtm", "CDN.PDF", "pDbOPR", 9000180},
    {1002250, "Print Consignment Note", "RI", "repcsn.rtm", "CSN.PDF", "pDbOPR", 9000385},
    {2000240, "Print Statement Of Sales", "RI", "repcsncs.rtm", "CSNCSALE.PDF", "pDbCsncsr", 9000415},
    {2000340, "Print Statement Of Returns", "RI", "repcsncs.rtm", "CSNCRETN.PDF", "pDbCsncsr", 9000405},
    {1000975, "Print Sales Invoice List", "RIDOC", "repSums.rtm", "SUMMSALE.PDF", "pDbsumsales", 9800115},
    {2001035, "Print Creditors' Invoice List", "RIDOC", "repSums.rtm", "SUMMSALE.PDF", "pDbsumsales", 9000170},
    {1003035, "Print Debtors' Credit Note List", "RIDOC", "repSums.rtm", "SUMMARCN.PDF", "pDbsumsales", 9000150},
    {1004035, "Print Debtors' Debit Note List", "RIDOC", "repSums.rtm", "SUMMARDN.PDF", "pDbsumsales", 9000265},
    {2002335, "Print Creditors' Credit Note List", "RIDOC", "repSums.rtm", "SUMMAPCN.PDF", "pDbsumsales", 9000270},
    {2002235, "Print Creditors' Debit Note List", "RIDOC", "repSums.rtm", "SUMMAPDN.PDF", "pDbsumsales", 9000180},
    {1002245, "Print Consignment Delivery List", "RIDO", "repivlst.rtm", "CSNLST.PDF", "pDbdetsales", 9000385},
    {1002030, "Print Quotation List", "RIDO2", "repSums.rtm", "QUOTELST.PDF", "pDbsumsales", 9000280},
    {2002030, "Print Purchase Order List", "RIDO", "repSums.rtm", "POLST.PDF", "pDbsumsales", 9000285},
    {1001835, "Print Stock Adjustment List", "RIDO", "repStadj.rtm", "STOKADJ.PDF", "pDbstkadjlst", 9000190},
    {2008045, "Print GL Transaction List", "RIDO", "repGltls.rtm", "GLTRANLS.PDF", "pDbgltranlst", 9000165},
    {2004320, "Print Asset Transaction List", "RIDO", "repGltls.rtm", "GLTRANLS.PDF", "pDbgltranlst", 9000325},
    {1002340, "Print Debtors' Consignment Sales List", "RIDO", "repcsnls.rtm", "CSNSLST.PDF", "pDbCsnslst", 9000390},
    {1002435, "Print Debtors' Consignment Returns List", "RIDO", "repcsnls.rtm", "CSNRLST.PDF", "pDbCsnslst", 9000395},
    {2000135, "Print Creditors' Consignment Receipts List", "RIDO", "repcsnls.rtm", "CSNCRCT.PDF", "pDbCsnslst", 9000400},
    {2000235, "Print Creditors' Consignment Sales List", "RIDO", "repcsnls.rtm", "CSNCSALE.PDF", "pDbCsnslst", 9000415},
    {2000335, "Print Creditors' Consignment Returns List", "RIDO", "repcsnls.rtm", "CSNCRETN.PDF", "pDbCsnslst", 9000405},
    {1000580, "Print DI Batch Summary List", "", "repsumgl.rtm", "SUMGLB.PDF", "pDbsumglb", 9800115},
    {5000013, "Print Validation Error List", "", "repverr.rtm", "VALERROR.PDF", "pDbvalerror", 9800115},
    {5000070, "Print List Of Imported GI Data", "", "repimpgi.rtm", "IMPGILST.PDF", "pDbimpgi", 9800115},
    {2005023, "Print List Of Employees", "RI", "repemp.rtm", "EMPLIST.PDF", "pDbemp", 9000210},
    {1002125, "Print List Of Items To Invoice", "RIDC", "repitem2.rtm", "ITEM2INV.PDF", "pDbitem2inv", 9800000},
    {1002130, "Print Delivery Note For Items To Invoice", "RID", "repitdn.rtm", "ITEMDN.PDF", "pDbitem2inv", 9800000},
    {6000015, "Print Audit Trail", "RIDT", "repatrai.rtm", "AUDTRAIL.PDF", "pDbatrail", 9000330},
    {2008530, "Print Format Listing (PL 2024)", "", "repForm.rtm", "FORMAT.XLS", "pDbformat", 9800115},
    {2008535, "Print Financial Statement (PL 2024)", "RD", "repFinst.rtm", "FINSTMT.XLS", "pDbfinstmt", 9800115},
    {4000000, "Print Sales Analysis By Debtor", "RIDC", "repSaarp.rtm", "SUMSAARP.PDF", "pDbSanaly", 9800000},
    {4000005, "Print Sales Analysis By Stock", "RIDC", "repSaarp.rtm", "SUMSASTK.PDF", "pDbSanaly", 9800100},
    {4000010, "Print Sales Analysis By Location", "RIDC", "repSaarp.rtm", "SUMAREA.PDF", "pDbSanaly", 9000120},
    {4000015, "Print Sales Analysis By Invoice Dates", "RDC", "repSaarp.rtm", "SUMDATE.PDF", "pDbSanaly", 9800115},
    {4000020, "Print Sales Analysis By Salesmen", "RIDC", "repSaarp.rtm", "SUMSP.PDF", "pDbSanaly", 9800105},
    {4000025, "Print Sales Analysis By Business Types", "RIDC", "repSaarp.rtm", "SUMTYPE.PDF", "pDbSanaly", 9000125},
    {4000030, "Print Sales Analysis By Credit Card Types", "RID", "repSanly.rtm", "SABYCTYP.PDF", "pDbSanaly", 9000130},
    {4000035, "Print Sales Analysis By Payment Types", "RIDC", "repSaarp.rtm", "SUMPTYPE.PDF", "pDbSanaly", 9000135},
    {4001205, "Print Sales Analysis By Debtor And Stock", "RDAC", "repsads.rtm", "SABYDRST.PDF", "pDbsabydrstk", 9800115},
    {4000050, "Print Debtors' List", "RI", "repCustl.rtm", "CUSTLIST.PDF", "pDbcustlist", 9800000},
    {4001030, "Print Creditors' List", "RI", "repCustl.rtm", "CRLIST.PDF", "pDbcustlist", 9800050},
    {4000055, "Print Stock Price List", "RI", "repStpr.rtm", "STKPRICE.PDF", "pDbstocklst", 9800100},
    {4001105, "Print Stock Reorder Report", "RI", "repReord.rtm", "REORDER.PDF", "pDbstocklst", 9800100},
    {4001110, "Print Excess Stock Report", "RI", "repReord.rtm", "EXCESS.PDF", "pDbstocklst", 9800100},
    {4001125, "Print Bin Labels", "RI", "repBlbl.rtm", "BINLABEL.PDF", "pDbstocklst", 9800100},
    {4001130, "Print Stock Expiry Report", "RD", "repStexp.rtm", "STEXPIRY.PDF", "pDbstexpiry", 9800115},
    {4001050, "Print Asset List", "RIDC", "repAlsts.rtm", "ASSETSUM.PDF", "pDbAssetlst", 9000195},
    {4001054, "Print Gain/Loss On Asset Disposal Report", "RID", "repGainl.rtm", "GAINLOSS.PDF", "pDbgainloss", 9000195},
    {4000045, "Print Price Table List", "RID2", "repprtbl.rtm", "PRTABLE.PDF", "pDbprtbl", 9800000},
    {1002275, "Print Debtor Consignment Status Report", "RISC", "repCsnst.rtm", "CSNSTAT.PDF", "pDbcsnstat", 9800000},
    {2000365, "Print Creditor Consignment Status Report", "RISC", "repCsnst.rtm", "CSNSTAT.PDF", "pDbcsnstat", 9800050},
    {4000800, "Print GST Summary Sheet For Total Acquisitions And Input Tax", "RD", "repSacq.rtm", "SUMACQ.PDF", "pDbsumacq", 9800115},
    {4000805, "Print GST Summary Sheet For Total Supplies And Output Tax", "RD", "repSsup.rtm", "SUMSUP.PDF", "pDbsumacq", 9800115},
    {4000815, "Print Credit/Debit Note Working Sheet", "RDC", "repWkcdn.rtm", "WKCDN.PDF", "pDbWorkcdn", 9800115},
    {4000820, "Print Bad Debts Working Sheet", "RD", "repWkbd.rtm", "WKBD.PDF", "pDbWorkbd", 9800115},
    {4000845, "Print GST-03 Tax Return And Export TAP File", "RDF", "repGst3r.rtm", "GST03.PDF", "pDbgst03ret", 9800115},
    {4000860, "Print Purchase Listing", "RID", "repPurls.rtm", "PURLIST.PDF", "pDbpurlist", 9000255},
    {4000865, "Print Supply Listing", "RID", "repPurls.rtm", "SUPLIST.PDF", "pDbpurlist", 9000255},
    {4000870, "Print Transactions Without Tax Codes Listing", "RD", "reptwotx.rtm", "TWOTLIST.PDF", "pDbpurlist", 9800115},
    {4000925, "Print Capital Goods Adjustment Report", "RID", "repCga.rtm", "CGA.PDF", "pDbcga", 9000335},
    {2003055, "Print Cheque Payment List", "RID", "repChqpy.rtm", "CHQPAY.PDF", "pDbchqpay", 9000290},
    {2003060, "Print Allocated Cheque List", "RIC", "repAlchq.rtm", "ALLOCHQ.PDF", "pDballochq", 9000290},
    {2012040, "Print Warranty Claim Invoice List", "RI", "repWcilst.rtm", "WCINVLST.PDF", "pDbWcinvlst", 9800115},
    {2012045, "Print Warranty Claim Invoices", "RI", "repWcinv.rtm", "WCINV.PDF", "pDbWcinvlst", 9800115},
    {2022040, "Print Expense Claim Payment List", "RI", "repExpay.rtm", "EXPAYLST.PDF", "pDbexpaylst", 9800115},
};

// Context used by most tests: it sets only the mode word and the form name and leaves every other
// field of ReportContext at its default.
ReportContext plain()
{
    ReportContext c;
    // The DI mode word shows up in captions and report keys, for example "Print DI Batch Summary
    // List".
    c.modeWord = QStringLiteral("DI");
    // Form name that the format listing and financial statement captions end with, as in "(PL
    // 2024)".
    c.formName = QStringLiteral("PL 2024");
    return c;
}

}  // namespace

// Walks every row of kRows, checks each field of its config, then checks that the set of tags is
// complete and that an unknown tag is refused.
TEST(ReportConfig, EveryTagShowsItsGroupsTemplateFileAndLookup)
{
    QVector<int> listed;
    for (const Expected& e : kRows) {
        // Names the tag in any failure message, so a failing row can be found among the seventy.
        SCOPED_TRACE(e.tag);
        listed.append(e.tag);
        const auto c = ReportConfigFor(e.tag, plain());
        // ASSERT returns from the whole test, so one tag without a config ends the loop instead of
        // dereferencing an empty optional below.
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->caption, QString::fromUtf8(e.caption));
        EXPECT_EQ(groupsOf(*c), QString::fromLatin1(e.groups));
        EXPECT_EQ(c->templateName, QString::fromLatin1(e.templ));
        EXPECT_EQ(c->defaultFileName, QString::fromLatin1(e.file));
        EXPECT_EQ(c->pipeline, QString::fromLatin1(e.pipeline));
        EXPECT_EQ(c->rangeLookup, e.lookup);
        // Document prints run two passes and every other report runs one; IsDocumentPrintTag
        // decides which case applies.
        EXPECT_EQ(c->passes, IsDocumentPrintTag(e.tag) ? 2 : 1);
        // Every tag must also produce a non-empty report key in the DI mode.
        EXPECT_FALSE(ReportKeyFor(e.tag, true, QStringLiteral("DI")).isEmpty());
    }
    // kRows is not in tag order, so the collected tags are sorted before they are compared with
    // ReportTags(), which must therefore return them in ascending order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(ReportTags(), listed);
    // An unknown module code gives an empty optional rather than a default config.
    EXPECT_FALSE(ReportConfigFor(1234567, plain()).has_value());
}

// Shows how the batch flag, the GST flag and the mode word change a caption and its range title.
TEST(ReportConfig, CaptionsTakeBatchCallerAndGstVariants)
{
    struct Case {
        int tag;
        bool batches, gst;
        const char* mode;
        const char* caption;
        const char* rangeTitle;
    };
    // In these cases the batch suffix "(Batch ID: B01)" is added only to the sales invoice list
    // and to invoices in DI mode; the quotation list gets no suffix. GST turns "Invoices" into
    // "Tax Invoices" but leaves credit notes and quotations alone. CSNS mode replaces the batch
    // suffix with "(Called From Consignment Sales)", and the batch summary caption takes the mode
    // word, giving "Print CI Batch Summary List".
    const Case cases[] = {
        {1000975, true, false, "DI", "Print Sales Invoice List (Batch ID: B01)", "Selection Ranges"},
        {1000975, false, false, "DI", "Print Sales Invoice List", "Selection Ranges"},
        {1002030, true, false, "DI", "Print Quotation List", "Selection Ranges"},
        {1000945, true, true, "DI", "Print Tax Invoices (Batch ID: B01)",
         "Selection Range (Cancelled Transactions Will Be Skipped)"},
        {1000945, true, false, "CSNS", "Print Invoices (Called From Consignment Sales)",
         "Selection Range (Cancelled Transactions Will Be Skipped)"},
        {1003040, false, true, "DC", "Print Credit Note", "Selection Range (Cancelled Transactions Will Be Skipped)"},
        {1002035, true, true, "DI", "Print Quotation", "Selection Range (Cancelled Transactions Will Be Skipped)"},
        {1000580, true, false, "CI", "Print CI Batch Summary List", "Selection Range"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.caption));
        // A fresh context rather than plain(), so only the fields set below differ from their
        // defaults.
        ReportContext ctx;
        ctx.batchesOn = k.batches;
        ctx.gstOn = k.gst;
        // The batch ID appears in a caption only where that caption takes the batch suffix; the
        // other cases ignore it.
        ctx.batchId = QStringLiteral("B01");
        ctx.modeWord = QString::fromLatin1(k.mode);
        // Every tag used here has a row in kRows, whose test asserts that its config exists.
        const ReportConfig c = *ReportConfigFor(k.tag, ctx);
        EXPECT_EQ(c.caption, QString::fromUtf8(k.caption));
        // The range titles of the document prints warn that cancelled transactions are skipped,
        // while the lists read "Selection Range" or "Selection Ranges".
        EXPECT_EQ(c.rangeTitle, QString::fromLatin1(k.rangeTitle));
    }
}

// Checks, for each tag, GST setting and mode word, which of the three criteria check boxes are
// shown, their captions and their initial check state.
TEST(ReportConfig, CriteriaSwitchesByTagAndGst)
{
    struct Case {
        int tag;
        bool gst;
        const char* mode;
        bool group;
        const char* summary;  // "" hidden
        bool summaryOn;
        const char* taxformat;
        bool taxformatOn;
        const char* simple;
    };
    // Invoices show the delivery order box only in DI mode and the tax format box only with GST,
    // and the whole criteria group is hidden when neither applies. The creditors' debit note shows
    // tax format without GST but leaves it unchecked. The debtor and date analyses differ only in
    // the third box, "Order &By Code" against "Order &By Date".
    const Case cases[] = {
        {1000945, true, "DI", true, "Deliver&y Order", false, "Ta&x Format", true, ""},
        {1000945, false, "DI", true, "Deliver&y Order", false, "", false, ""},
        {1000945, true, "CSNS", true, "", false, "Ta&x Format", true, ""},
        {1000945, false, "CSNS", false, "", false, "", false, ""},
        {1002035, true, "DI", true, "", false, "Ta&x Format", true, ""},
        {2002240, false, "DI", false, "", false, "Ta&x Format", false, ""},
        {1000975, false, "DI", true, "Summar&y Report", true, "", false, ""},
        {4000000, false, "DI", true, "Summar&y Report", true, "Order By Asc. A&mount", true, "Order &By Code"},
        {4000015, false, "DI", true, "Summar&y Report", true, "Order By Asc. A&mount", true, "Order &By Date"},
        {4001205, false, "DI", true, "Separate Pa&ge For Each Debtor", true, "", false, ""},
        {1002275, false, "DI", true, "Summar&y Report", true, "&Omit Completed", true, "Separate Pa&ge"},
        {1002125, false, "DI", true, "Include Recurrin&g Items", true, "", false, ""},
        {4000815, false, "DI", true, "Print For De&btors", true, "", false, ""},
        {2003060, false, "DI", true, "Include Used Che&ques", true, "", false, ""},
        {4001050, false, "DI", true, "Summar&y Report", true, "", false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.tag) + (k.gst ? " gst " : " ") + k.mode);
        ReportContext ctx;
        ctx.gstOn = k.gst;
        ctx.modeWord = QString::fromLatin1(k.mode);
        const ReportConfig c = *ReportConfigFor(k.tag, ctx);
        EXPECT_EQ(c.criteriaShown, k.group);
        // The caption is compared only while the box is shown, so a hidden box's caption may be
        // anything.
        EXPECT_EQ(c.summary.shown ? c.summary.caption : QString(), QString::fromLatin1(k.summary));
        if (c.summary.shown) {
            // The check state of the summary box matters only when the box is shown.
            EXPECT_EQ(c.summary.checked, k.summaryOn);
        }
        EXPECT_EQ(c.taxformat.shown ? c.taxformat.caption : QString(), QString::fromLatin1(k.taxformat));
        // Checked is compared even while the box is hidden, so a hidden tax format box must be
        // left unchecked; every row with an empty caption expects false.
        EXPECT_EQ(c.taxformat.checked, k.taxformatOn);
        // Only the simple box's caption is checked; its check state is not tested here.
        EXPECT_EQ(c.simple.shown ? c.simple.caption : QString(), QString::fromLatin1(k.simple));
    }
}

// Spot-checks single fields that the row table of the first test does not cover.
TEST(ReportConfig, OtherFieldsOfTheTable)
{
    const ReportContext ctx = plain();
    const ReportConfig audit = *ReportConfigFor(6000015, ctx);
    // The audit trail keeps the case of what is typed into its range, because it selects user
    // names.
    EXPECT_TRUE(audit.keepCase);
    EXPECT_EQ(audit.gstsubCaption, "Clear");
    const ReportConfig gst03 = *ReportConfigFor(4000845, ctx);
    EXPECT_EQ(gst03.gstsubCaption, "Upd. Sub.");
    EXPECT_EQ(gst03.msicLookup, 9000420);
    const ReportConfig expiry = *ReportConfigFor(4001130, ctx);
    // The stock expiry report shows only the ending date, labelled as an "as at" date.
    EXPECT_EQ(expiry.datePickers, DatePickers::EndingOnly);
    EXPECT_EQ(expiry.endingLabel, "&As At:");
    const ReportConfig finstmt = *ReportConfigFor(2008535, ctx);
    // The financial statement shows only the starting picker, yet labels it "En&ding:" and titles
    // its range "Selection".
    EXPECT_EQ(finstmt.datePickers, DatePickers::StartingOnly);
    EXPECT_EQ(finstmt.startingLabel, "En&ding:");
    EXPECT_EQ(finstmt.rangeTitle, "Selection");
    const ReportConfig price = *ReportConfigFor(4000045, ctx);
    EXPECT_EQ(price.stockLookup, 9800100);
    EXPECT_EQ(price.spLookup, 9800105);
    // The price table asks for wide paper in its printer caption.
    EXPECT_EQ(price.printerCaption, "P&rinter (Wide paper required)");
    const ReportConfig quotes = *ReportConfigFor(1002030, ctx);
    // The quotation list has a second selection range, which hides stock and order and shows the
    // salesman field.
    EXPECT_EQ(quotes.range2Title, "Selection Range 2");
    EXPECT_FALSE(quotes.stockShown);
    EXPECT_FALSE(quotes.orderShown);
    EXPECT_TRUE(quotes.spShown);
    // The consignment status reports look up their second stock range with the same lookup that
    // the stock lists use for their range.
    EXPECT_EQ(ReportConfigFor(1002275, ctx)->stock2Lookup, 9800100);
    // The purchase and supply listings share a template and a pipeline and differ only in this tax
    // type filter, P for purchases and S for supplies.
    EXPECT_EQ(ReportConfigFor(4000860, ctx)->taxTypeFilter, "P");
    EXPECT_EQ(ReportConfigFor(4000865, ctx)->taxTypeFilter, "S");
    // Codes are upper case; document numbers and user names keep their case.
    EXPECT_FALSE(ReportConfigFor(4000050, ctx)->keepCase);
    EXPECT_TRUE(ReportConfigFor(1000945, ctx)->keepCase);
    EXPECT_TRUE(ReportConfigFor(1001835, ctx)->keepCase);
    EXPECT_FALSE(ReportConfigFor(1002340, ctx)->keepCase);
    // The two-argument form leaves the mode word at its default; the batch summary key embeds the
    // mode word, so "SA" gives "sumSAbatch".
    EXPECT_EQ(ReportKeyFor(1000975, false), "detivlst");
    EXPECT_EQ(ReportKeyFor(1000580, true, "SA"), "sumSAbatch");
}

// ApplyCriteriaSwitch changes the config in place when a criteria box is toggled. Its second
// argument picks the switch and the third carries the summary state. It returns whether the config
// has such a switch and reports enable states through the SwitchEffect.
TEST(ReportConfig, SwitchHandlerSwapsTemplateAndData)
{
    ReportConfig c = *ReportConfigFor(1000975, plain());
    SwitchEffect e;
    // Turning the sales invoice list's summary off swaps it to the detail template, file, query
    // and pipeline.
    ASSERT_TRUE(ApplyCriteriaSwitch(c, 0, false, false, false, e));
    EXPECT_EQ(c.templateName, "repIvlst.rtm");
    EXPECT_EQ(c.defaultFileName, "INVLIST.PDF");
    EXPECT_EQ(c.reportQuery, "qryDetsales");
    EXPECT_EQ(c.pipeline, "pDbdetsales");
    // Turning it back on restores the summary template, so the switch can be toggled any number of
    // times on the same config.
    ASSERT_TRUE(ApplyCriteriaSwitch(c, 0, true, false, false, e));
    EXPECT_EQ(c.templateName, "repSums.rtm");
    EXPECT_EQ(c.defaultFileName, "SUMMSALE.PDF");
    EXPECT_EQ(c.reportQuery, "qrySumsales");

    struct Case {
        int tag;
        bool summary;
        const char* templ;
        const char* file;
    };
    // Detail variants replace the summary templates; an example is asset summary against asset
    // detail. Asset summary mode keeps repAlsts.rtm and ASSETSUM.PDF, the same values as its row
    // in kRows.
    const Case cases[] = {
        {1003035, false, "repCnlst.rtm", "ARCNLIST.PDF"}, {2002335, false, "repCnlst.rtm", "APCNLIST.PDF"},
        {4001050, false, "repAlstd.rtm", "ASSETDET.PDF"}, {4001050, true, "repAlsts.rtm", "ASSETSUM.PDF"},
        {4000005, false, "repSastk.rtm", "SABYSTK.PDF"},  {4000025, false, "repsanly.rtm", "SABYBTYP.PDF"},
        {4000035, true, "repsaarp.rtm", "SUMPTYPE.PDF"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        ReportConfig x = *ReportConfigFor(k.tag, plain());
        ASSERT_TRUE(ApplyCriteriaSwitch(x, 0, k.summary, true, false, e));
        EXPECT_EQ(x.templateName, QString::fromLatin1(k.templ));
        EXPECT_EQ(x.defaultFileName, QString::fromLatin1(k.file));
    }
    ReportConfig assets = *ReportConfigFor(4001050, plain());
    // The asset detail variant resets the printer caption to the plain "P&rinter".
    ApplyCriteriaSwitch(assets, 0, false, false, false, e);
    EXPECT_EQ(assets.printerCaption, "P&rinter");
    // The analyses' amount switch follows the summary and the order switch.
    ReportConfig sa = *ReportConfigFor(4000000, plain());
    // With summary off, the analysis disables both the amount order box and the third box.
    ApplyCriteriaSwitch(sa, 0, false, true, false, e);
    EXPECT_FALSE(e.taxformatEnabled);
    EXPECT_FALSE(e.simpleEnabled);
    // Reset so that flags left by the previous call cannot make the next checks pass.
    e = SwitchEffect{};
    // With switch 2 and summary on, the fifth flag decides the amount switch: true disables it and
    // false enables it again.
    ApplyCriteriaSwitch(sa, 2, true, true, true, e);
    EXPECT_FALSE(e.taxformatEnabled);
    // e is not reset before this call, so the true result shows that the call itself sets the
    // flag, not only clears it.
    ApplyCriteriaSwitch(sa, 2, true, true, false, e);
    EXPECT_TRUE(e.taxformatEnabled);
    ReportConfig stock = *ReportConfigFor(4000055, plain());
    // The stock price list has no criteria group, and the handler reports false without changing
    // its config.
    EXPECT_FALSE(ApplyCriteriaSwitch(stock, 0, false, false, false, e));
}

// Each replacement changes only the first match of its search text; search texts that are not
// found are listed in missed.
TEST(ReportConfig, FirstOccurrenceOnly)
{
    QStringList missed;
    // "sales a, sales b" becomes "quote a, sales b"; "zzz" is absent, so it is reported and the
    // other pair still applies.
    EXPECT_EQ(ApplySqlReplacements("sales a, sales b", {{"sales ", "quote "}, {"zzz", "y"}}, &missed),
              "quote a, sales b");
    EXPECT_EQ(missed, QStringList{"zzz"});
}

// Fixture that provides the company database the tests below work against, together with the sql
// and scalar helpers they call.
class ReportConfigSql : public CompanyFixture {};

// Every rewrite hits the query text as it stands, and every configured
// statement prepares on a company folder.
TEST_F(ReportConfigSql, EveryReplacementHitsAndEveryStatementPrepares)
{
    // Runs both batch settings, because a context with batches on may configure different queries
    // and rewrites than one without.
    for (bool batches : {false, true}) {
        ReportContext ctx = plain();
        ctx.batchesOn = batches;
        for (int tag : ReportTags()) {
            SCOPED_TRACE(tag);
            ReportConfig c = *ReportConfigFor(tag, ctx);
            // Lists of the claims subsystem and the GST queries are prepared too.
            db::Query* q = ReportQueryOf(c);
            ASSERT_NE(q, nullptr) << c.reportQuery.toStdString();
            ASSERT_NE(LookupQueryOf(c), nullptr) << c.lookupQuery.toStdString();
            // A non-empty fixedSql takes the place of the query's own SQL text as the base that
            // the rewrites apply to.
            const QString base = c.fixedSql.isEmpty() ? q->sqlText() : c.fixedSql;
            QStringList missed;
            const QString sql = ApplySqlReplacements(base, c.replacements, &missed);
            // Each rewrite must find its search text, so a change to a query's SQL that breaks a
            // rewrite fails here and names the missing text.
            EXPECT_TRUE(missed.isEmpty()) << missed.join("|").toStdString();
            if (!c.replacements.isEmpty()) {
                // A tag with any rewrites must end up with SQL that differs from its base.
                EXPECT_NE(sql, base);
            }
            // The run drops the column that only invoices and consignments have.
            db::Query probe(QStringLiteral("MyData"), DocumentPrintSql(c, sql, QStringLiteral("DI")));
            EXPECT_NO_THROW(probe.prepare()) << sql.toStdString();
            // The other data of the summary switch prepares too.
            SwitchEffect e;
            // If the summary box can be switched off, the detail query it swaps in must resolve
            // too.
            if (ApplyCriteriaSwitch(c, 0, false, false, false, e)) {
                EXPECT_NE(ReportQueryOf(c), nullptr);
            }
        }
    }
}

// Each document print marks the documents of its own table, by the field
// that numbers them; the lists mark nothing.
TEST_F(ReportConfigSql, DocumentPrintsMarkTheirOwnTablePrinted)
{
    // Pairs each document-print module code with the table whose rows it marks.
    const std::pair<int, const char*> prints[] = {{mod::PrintInvoiceDeliveryOrder, "sales"},
                                                  {mod::PrintQuotations, "quote"},
                                                  {mod::PrintPurchaseOrders, "porder"},
                                                  {mod::PrintDebtorsCreditNotes, "arcn"},
                                                  {mod::PrintDebtorsDebitNotes, "ardn"},
                                                  {mod::PrintCreditorsDebitNotes, "apdn"},
                                                  {mod::PrintDebtorsConsignments, "consign"},
                                                  {mod::PrintCreditorsConsignmentSales, "csncsal"},
                                                  {mod::PrintCreditorsConsignmentReturnsStatement, "csncret"}};
    for (const auto& [tag, table] : prints) {
        SCOPED_TRACE(tag);
        const ReportConfig c = *ReportConfigFor(tag, plain());
        const QString t = QString::fromLatin1(table);
        // Two rows that hold only the number field, so that marking a one-document range can be
        // checked to leave the other row alone.
        sql("insert into " + t + " (" + c.numberField + ") values ('M1')");
        sql("insert into " + t + " (" + c.numberField + ") values ('M2')");
        // The range M1 to M1 covers exactly one document.
        MarkDocumentsPrinted(c, "M1", "M1", false, false);
        const QString printed = "select " + c.numberField + " from " + t + " where printed order by 1";
        const db::Result r = sql(printed);
        // Exactly one printed row shows that M2 was left unprinted and that no other table's rows
        // were counted.
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.rows.first().value(0).toString(), "M1");
    }
    // A list configured beside them marks nothing.
    MarkDocumentsPrinted(*ReportConfigFor(mod::PrintSummarySalesList, plain()), "M2", "M2", false, false);
    EXPECT_EQ(scalar("select count(*) from sales where printed").toInt(), 1);
}
