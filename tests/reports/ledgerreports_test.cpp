// The ledgers, the statement and the ageing extracted from the party
// ledger, as the report query leaves its rows.

#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "reports/criteriaconfig.h"
#include "reports/ledgerreports.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// Fixture of three debtors with dated invoices and receipts around March 2024. Each test builds a
// ledger report for that month and reads the query's rows or the published headings.
class LedgerReports : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Gives scratch slots 3 to 7 the names "nc0013.dat" to "nc0017.dat". For example, i=4
        // gives 14, which the statement test reads as "nc0014.dat".
        for (int i = 3; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
        sql("insert into ardata (arpcode, arpname) values ('PAID', 'Paid In Period')");
        sql("insert into ardata (arpcode, arpname) values ('OLD', 'Settled Before')");
        // ABC: an invoice before the period, one in it, a receipt applied to both.
        row("ABC", "INV", "2024-02-10", "I1", "I1", 100);
        row("ABC", "INV", "2024-03-05", "I2", "I2", 50);
        row("ABC", "RCT", "2024-03-20", "I1", "R1", -60);
        row("ABC", "RCT", "2024-03-20", "I2", "R1", -10);
        // PAID: invoiced before and paid in full during the period.
        row("PAID", "INV", "2024-02-01", "I3", "I3", 30);
        row("PAID", "RCT", "2024-03-02", "I3", "R2", -30);
        // OLD: settled before the period, no movement in it.
        row("OLD", "INV", "2024-01-01", "I4", "I4", 40);
        row("OLD", "RCT", "2024-01-15", "I4", "R3", -40);
    }
    // Writes a ledger line of the party given by code. Invoices are positive and receipts
    // negative. invref names the invoice a receipt is applied to, and ref the document itself.
    void row(const char* party, const char* type, const char* date, const char* invref, const char* ref, double debit)
    {
        sql("insert into arledger (arprecno, trantype, trandate, invref, ref, ckoref, debit, discamt) values "
            "((select record from ardata where arpcode=:p), :t, :d, :i, :r, '', :a, 0)",
            {{"p", party}, {"t", type}, {"d", date}, {"i", invref}, {"r", ref}, {"a", debit}});
    }
    // Opens the query if needed and turns each row into the named fields, joined by spaces.
    // Doubles print with two decimals, so 40 reads "40.00". The names are split on commas, so they
    // must carry no spaces.
    QStringList rows(db::Query& q, const QString& fields)
    {
        QStringList out;
        if (!q.active()) q.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList r;
            for (const QString& f : fields.split(','))
            {
                const QVariant v = q.fieldByName(f).value();
                r << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            out << r.join(' ');
        }
        return out;
    }
    // Criteria for the given report tag over the period 1 to 31 March 2024.
    LedgerCriteria criteria(int tag)
    {
        LedgerCriteria c;
        c.tag = tag;
        c.date1 = QDate(2024, 3, 1);
        c.date2 = QDate(2024, 3, 31);
        return c;
    }
    // Query that each build fills. Tests that build more than once close it first.
    db::Query query{QStringLiteral("MyData")};
};

}  // namespace

TEST_F(LedgerReports, DetailedLedgerBroughtForwardAndPaymentsUnderTheirReference)
{
    // The receipt R1 shows once at -70, its -60 on I1 and its -10 on I2 together. I1 falls before
    // March, so it comes as ABC's 100 brought forward. OLD had no movement and is absent.
    ASSERT_TRUE(BuildLedgerReport(criteria(4000070), query).ok);
    EXPECT_EQ(rows(query, "arpcode,invref,runbal"),
              QStringList({"ABC *B/F* 100.00", "ABC I2 50.00", "ABC R1 -70.00", "PAID *B/F* 30.00", "PAID R2 -30.00"}));
    EXPECT_EQ(CurrentReportHeadings().str1,
              "Debtors' Ledger From Codes Beginning To End And Dates From 01/03/2024 To 31/03/2024");
}

TEST_F(LedgerReports, SummarisedLedgerOneLinePerOpenInvoice)
{
    LedgerCriteria c = criteria(4000070);
    c.unpaid = true;
    ASSERT_TRUE(BuildLedgerReport(c, query).ok);
    // Each open invoice shows what is left on it: I1 is 100-60 = 40 and I2 is 50-10 = 40. PAID's
    // I3 is settled, so it is gone.
    EXPECT_EQ(rows(query, "arpcode,invref,runbal"), QStringList({"ABC I1 40.00", "ABC I2 40.00"}));
}

TEST_F(LedgerReports, AgeingKeepsSettledAccountsOnlyOnSeparatePages)
{
    LedgerCriteria c = criteria(4000075);
    ASSERT_TRUE(BuildLedgerReport(c, query).ok);
    // I1's open 40 is brought forward and lands in days2. I2's open 40 lies in March, so its days2
    // is 0.
    EXPECT_EQ(rows(query, "arpcode,invref,nDebit,days2"), QStringList({"ABC *B/F* 40.00 40.00", "ABC I2 40.00 0.00"}));
    // With the zero option, the rows stay those of ABC. The headings carry the separate-page flag,
    // the first month "Mar 2024" and the age limit "30".
    c.zero = true;
    query.close();
    ASSERT_TRUE(BuildLedgerReport(c, query).ok);
    EXPECT_EQ(rows(query, "arpcode").join(","), "ABC,ABC");
    EXPECT_EQ(CurrentReportHeadings().sstr[0], "seppage");
    EXPECT_EQ(CurrentReportHeadings().sstr[1], "Mar 2024");
    EXPECT_EQ(CurrentReportHeadings().sstr[20], "30");
}

TEST_F(LedgerReports, AgeingRowsComeByCodeThenDateOrReference)
{
    // AAA is saved after ABC (a later record, an earlier code); its rows are
    // saved in neither date nor reference order, two of them on one date.
    sql("insert into ardata (arpcode, arpname) values ('AAA', 'Later Record')");
    row("AAA", "INV", "2024-03-10", "I7", "I7", 70);
    row("AAA", "INV", "2024-02-01", "I0", "I0", 10);
    row("AAA", "INV", "2024-03-10", "I5", "I5", 50);
    row("AAA", "INV", "2024-03-02", "I9", "I9", 90);
    // I0 of February becomes the 10 brought forward. By date, I9 of 2 March comes first, then I5
    // and I7 of 10 March. By invoice, the order is I5, I7, I9. AAA comes before ABC in both cases.
    const struct {
        bool byInvoice;
        QStringList rows;
    } cases[] = {
        {false, {"AAA *B/F* 10.00", "AAA I9 90.00", "AAA I5 50.00", "AAA I7 70.00", "ABC *B/F* 40.00", "ABC I2 40.00"}},
        {true, {"AAA *B/F* 10.00", "AAA I5 50.00", "AAA I7 70.00", "AAA I9 90.00", "ABC *B/F* 40.00", "ABC I2 40.00"}},
    };
    for (const auto& k : cases) {
        LedgerCriteria c = criteria(4000075);
        c.orderbyinv = k.byInvoice;
        query.close();
        ASSERT_TRUE(BuildLedgerReport(c, query).ok);
        EXPECT_EQ(rows(query, "arpcode,invref,nDebit"), k.rows) << "by invoice: " << k.byInvoice;
    }
}

TEST_F(LedgerReports, StatementFillsItsAgeing)
{
    ASSERT_TRUE(BuildLedgerReport(criteria(4000065), query).ok);
    // ABC's stmtage row holds 40 in both days1 and days2, the open amounts of I2 and of I1.
    // repdate is the end of the period.
    EXPECT_DOUBLE_EQ(scalar("select days2 from stmtage where arprecno=(select record from ardata where arpcode='ABC')").toDouble(), 40.00);
    EXPECT_DOUBLE_EQ(scalar("select days1 from stmtage where arprecno=(select record from ardata where arpcode='ABC')").toDouble(), 40.00);
    EXPECT_EQ(CurrentReportHeadings().repdate, QDate(2024, 3, 31));
}

// Invoices 2100 debtors, each through one ledger build. Debtor n owes n, less a receipt of 1 when
// n is a multiple of 3.
TEST_F(LedgerReports, StatementAgesEveryDebtorOfARunOverManySlices)
{
    // More debtors than one slice of the ageing holds, some with part of
    // their invoice paid: each debtor's ageing once, with its own total.
    constexpr int kDebtors = 2100;
    {
        // One transaction around the 4200 or so inserts.
        db::Transaction tx(cdata::database());
        for (int n = 1; n <= kDebtors; ++n) {
            const QString code = QStringLiteral("D%1").arg(n, 4, 10, QLatin1Char('0'));
            sql("insert into ardata (arpcode, arpname) values (:c, :c)", {{"c", code}});
            row(code.toLatin1().constData(), "INV", "2024-03-10", "I", "I", n);
            if (n % 3 == 0) row(code.toLatin1().constData(), "RCT", "2024-03-20", "I", "R", -1);
        }
        tx.commit();
    }
    LedgerCriteria c = criteria(4000065);
    // The range D0001 to D9999 leaves out ABC, PAID and OLD, so stmtage should hold exactly 2100
    // rows.
    c.start = QStringLiteral("D0001");
    c.end = QStringLiteral("D9999");
    ASSERT_TRUE(BuildLedgerReport(c, query).ok);
    EXPECT_EQ(scalar("select count(*) from stmtage").toInt(), kDebtors);
    EXPECT_EQ(scalar("select count(distinct arprecno) from stmtage").toInt(), kDebtors);
    // Counts rows whose ttl differs from the debtor's number less its receipt, such as D0003 owing
    // 2 and D0004 owing 4. It also counts rows whose days1 differs from ttl, since every invoice
    // falls in March.
    const char* wrong = "select count(*) from %1 s join ardata d on (s.arprecno=d.record) where "
                        "abs(s.ttl - (cast(substr(d.arpcode, 2) as integer) - case when cast(substr(d.arpcode, 2) as integer) % 3 = 0 "
                        "then 1 else 0 end)) > 0.001 or s.days1 <> s.ttl";
    EXPECT_EQ(scalar(QString::fromLatin1(wrong).arg(QStringLiteral("stmtage"))).toInt(), 0);
    // The scratch table of slot 4 must agree with stmtage too.
    EXPECT_EQ(scalar(QString::fromLatin1(wrong).arg(QStringLiteral("\"nc0014.dat\""))).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from \"nc0014.dat\"").toInt(), kDebtors);
}

// For each run, publishes headings with str2 set and checks that the build leaves str2 as it was.
// The build must also set the report name, title and creditors flag, and the ageing months when
// the run ages.
TEST_F(LedgerReports, RunsNameTheirHeadingsAndWriteNoControlRow)
{
    struct Case {
        int tag;
        bool summary, orderByInvoice;
        const char* report;
        const char* title;
        bool creditors;
        const char* firstMonth;  // sstr1, and the age limit sstr20, where the run ages
    } const cases[] = {
        {mod::PrintCreditorsLedger, true, false, "reppclgr",
         "Creditors' Ledger From Codes Beginning To End And Dates From 01/03/2024 To 31/03/2024", true, nullptr},
        {mod::PrintCreditorsAgeingReport, false, true, "repcageing",
         "Creditors' Ageing Report For Codes Beginning To End And Dates From 01/03/2024 To 31/03/2024. (By Invoice Order)",
         true, "Mar 2024"},
        {mod::PrintBFStatementOfAccounts, false, false, "repdstmt", "", false, "Mar 2024"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.report);
        // Headings of an earlier run the ledger sets none of.
        ReportHeadings before = CurrentReportHeadings();
        before.str2 = QStringLiteral("earlier");
        PublishReportHeadings(before);
        LedgerCriteria c = criteria(k.tag);
        c.summary = k.summary;
        c.orderbyinv = k.orderByInvoice;
        query.close();
        BuildLedgerReport(c, query);
        const ReportHeadings h = CurrentReportHeadings();
        EXPECT_EQ(h.reportname, k.report);
        EXPECT_EQ(h.str1, k.title);
        EXPECT_EQ(h.bool1, k.creditors);
        EXPECT_EQ(h.str2, "earlier");
        if (k.tag != mod::PrintBFStatementOfAccounts) {
            // The statement's bool2 is not checked.
            EXPECT_EQ(h.bool2, k.summary);
        }
        if (k.firstMonth) {
            EXPECT_EQ(h.sstr[1], k.firstMonth);
            // sstr[14] is 13 months before sstr[1], and sstr[24] holds the last age limit, 150.
            // ReportControlRow exposes the same value under the name "sstr14".
            EXPECT_EQ(h.sstr[14], "Feb 2023");
            EXPECT_EQ(h.sstr[20], "30");
            EXPECT_EQ(h.sstr[24], "150");
            EXPECT_EQ(ReportControlRow(h).value("sstr14").toString(), "Feb 2023");
        }
    }
    EXPECT_EQ(CurrentReportHeadings().repdate, QDate(2024, 3, 31));

    // The templates read the headings in memory.
    EXPECT_EQ(count("repctrl"), 0);
}

TEST(CriteriaConfig, EveryTagOfTheCriteriaDialog)
{
    // The criteria dialog knows 47 tags. The cases below check five of them.
    EXPECT_EQ(CriteriaTags().size(), 47);
    struct Case {
        int tag;
        const char* caption;
        const char* templ;
        const char* file;
        int lookup;
        CriteriaDates dates;
    };
    const Case cases[] = {
        {4000075, "Print Debtors' Ageing Report", "repDaged.rtm", "DAGEING.PDF", 9800000, CriteriaDates::Both},
        {4001037, "Print Creditors' Ageing Report", "repDaged.rtm", "CAGEING.PDF", 9800050, CriteriaDates::Both},
        {4001012, "Print Group Report (First Fiscal Date: 01/04/2024)", "repGrrep.rtm", "GROUPREP.PDF", 9000240, CriteriaDates::AsAt},
        {4001215, "Print Barcodes", "repbcode.rtm", "BARCODE.PDF", 9800100, CriteriaDates::Hidden},
        {2021030, "Print Expense Claims List", "repExclm.rtm", "EXCLAIM.PDF", 9000320, CriteriaDates::Both},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        // The date string is printed into captions such as the group report's. The second argument
        // switches the statement's summary box to the email choice.
        const CriteriaConfig c = *CriteriaConfigFor(k.tag, false, "01/04/2024");
        EXPECT_EQ(c.caption, QString::fromUtf8(k.caption));
        EXPECT_EQ(c.templateName, QString::fromLatin1(k.templ));
        EXPECT_EQ(c.defaultFileName, QString::fromLatin1(k.file));
        EXPECT_EQ(c.lookup, k.lookup);
        EXPECT_EQ(c.dates, k.dates);
    }
    EXPECT_TRUE(CriteriaConfigFor(4000075)->unpaidHiddenChecked);
    EXPECT_FALSE(CriteriaConfigFor(4000065, false)->summary.shown);
    EXPECT_EQ(CriteriaConfigFor(4000065, true)->summary.caption,
              "E&mail Statements (Only Debtors With Email Addresses And Option Enabled)");
    EXPECT_EQ(AgeingTemplate(false), "repDagem.rtm");
    EXPECT_EQ(StockListTemplate(false), "repstlss.rtm");
}

// Each criteria report reaches the builder that extracts its rows; none is
// left to the plain path.
TEST(CriteriaConfig, EveryTagNamesItsBuilder)
{
    // The five families list 5, 12, 3, 19 and 8 tags, 47 in all.
    const std::pair<ReportFamily, std::vector<int>> families[] = {
        {ReportFamily::Ledger,
         {mod::PrintDebtorsLedger, mod::PrintCreditorsLedger, mod::PrintBFStatementOfAccounts, mod::PrintDebtorsAgeing,
          mod::PrintCreditorsAgeingReport}},
        {ReportFamily::Party,
         {mod::PrintReminderLetters, mod::PrintDebtorsMailingLabels, mod::PrintCreditorsMailingLabels,
          mod::Print50FastestPayingDebtors, mod::Print50SlowestPayingDebtors, mod::PrintDLAccountBalanceSummary,
          mod::PrintCLAccountBalanceSummary, mod::PrintDebtorsOutstandingInvoicesList,
          mod::PrintCreditorsOutstandingInvoicesList, mod::PrintDebtorsGSTVerificationStatusReport,
          mod::PrintCreditorsGSTVerificationStatusReport, mod::PrintBarcodes}},
        {ReportFamily::Stock,
         {mod::PrintStockMovementReport, mod::PrintStockValuationReport, mod::PrintExpenseLimitsList}},
        {ReportFamily::List,
         {mod::PrintStockList, mod::PrintStocktakeWorksheet, mod::PrintReceiptsFromSuppliersReport,
          mod::PrintAssetCategoryList, mod::PrintAssetLabelList, mod::PrintAssetDepreciationAmortisationList,
          mod::PrintAssetCostAdditionList, mod::PrintAssetDisposalList, mod::PrintAssetRevaluationList,
          mod::PrintAssetScrapList, mod::PrintAssetRepairAndMaintenanceList, mod::Print12MonthAssetMovementList,
          mod::PrintAssetWarrantyExpiryList, mod::PrintWarrantyClaimsList, mod::PrintExpenseClaimsList,
          mod::PrintExpenseClaimsAnalysisByEmployee, mod::PrintExpenseClaimsAnalysisByExpenses,
          mod::PrintExpenseClaimsAnalysisByDates, mod::PrintWarrantyList}},
        {ReportFamily::Gl,
         {mod::PrintChartOfAccounts, mod::PrintTrialBalance, mod::PrintGroupReport, mod::PrintGeneralLedger,
          mod::PrintTrendAnalysisReport, mod::PrintGLAccountBalanceSummary, mod::PrintGLTransactionsWithTaxCodes,
          mod::PrintGLTransactionsWithNonNormalGSTSelections}},
    };
    std::set<int> seen;
    for (const auto& [family, tags] : families)
        for (int tag : tags) {
            SCOPED_TRACE(tag);
            // A tag listed under two families fails here.
            EXPECT_TRUE(seen.insert(tag).second);
            const auto c = CriteriaConfigFor(tag);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->family, family);
        }
    const QVector<int> all = CriteriaTags();
    // The families must cover exactly the dialog's tags, with none left out or extra.
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), seen);
}
