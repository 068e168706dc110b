// Reminder letters, payment speed, outstanding invoices and barcode labels.

#include "core/dtaqry.h"
#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "reports/partyreports.h"
#include "services/reportcontrol.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class PartyReports : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Points scratch slots 3 to 7 past ScratchName1 at names built from i + 10, so i = 3 gives
        // nc0013.dat and i = 7 gives nc0017.dat.
        for (int i = 3; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
    }
    // Posts one ledger row for the party with that code; the invoice reference also fills ref,
    // ckoref is blank and there is no discount.
    void ledger(const char* party, const char* type, const char* date, const char* invref, double debit)
    {
        sql("insert into arledger (arprecno, trantype, trandate, invref, ref, ckoref, debit, discamt) values "
            "((select record from ardata where arpcode=:p), :t, :d, :i, :i, '', :a, 0)",
            {{"p", party}, {"t", type}, {"d", date}, {"i", invref}, {"a", debit}});
    }
    // Reads every row of the built query as space-separated values in the order of the
    // comma-separated names, which must hold no spaces; doubles print with two decimals, so 1500
    // becomes 1500.00.
    QStringList rows(const QString& fields)
    {
        QStringList out;
        // Opens the query if the report left it closed.
        if (!query.active()) query.open();
        for (query.first(); !query.eof(); query.next()) {
            QStringList r;
            for (const QString& f : fields.split(',')) {
                const QVariant v = query.fieldByName(f).value();
                r << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            out << r.join(' ');
        }
        return out;
    }
    // Each test copies into this query the SQL text of one of the shared report queries and lets
    // BuildPartyReport fill it; it is closed before its text is set again.
    db::Query query{QStringLiteral("MyData")};
};

}  // namespace

TEST_F(PartyReports, RemindersByAmountLookAtEachInvoice)
{
    ledger("ABC", "INV", "2024-01-10", "I1", 999);
    ledger("ABC", "INV", "2024-01-11", "I2", 999);
    ledger("XYZ", "INV", "2024-01-10", "I3", 1500);
    query.setSqlText(dtaQry->qryRmd.sqlText());
    PartyCriteria c;
    c.tag = 4000080;
    c.letterDate = QDate(2024, 3, 31);
    // By amount each invoice is weighed alone against 1000: ABC's two 999.00 invoices each fall
    // short although together they come to 1998.00, while XYZ's single 1500.00 qualifies.
    c.threshold = 1000;
    c.byDays = false;
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
    EXPECT_EQ(rows("arpcode,odamt"), QStringList{"XYZ 1500.00"});
    // By days every invoice older than 60 days counts.
    query.close();
    // The text is set afresh so the second run starts from the same SQL as the first.
    query.setSqlText(dtaQry->qryRmd.sqlText());
    c.byDays = true;
    c.threshold = 60;
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
    // ABC's row sums both its invoices, 999.00 + 999.00 = 1998.00.
    EXPECT_EQ(rows("arpcode,odamt"), QStringList({"ABC 1998.00", "XYZ 1500.00"}));
}

TEST_F(PartyReports, PaymentsWithoutAnInvoiceRowAreNotCounted)
{
    ledger("ABC", "INV", "2024-03-01", "I1", 100);
    ledger("ABC", "GLTRAN", "2024-03-10", "I1", -100);  // 10 days
    ledger("XYZ", "GLTRAN", "2024-03-10", "NONE", -50);  // no invoice row
    query.setSqlText(dtaQry->qryFastpay.sqlText());
    PartyCriteria c;
    c.tag = 4000090;
    c.date1 = QDate(2024, 3, 1);
    c.date2 = QDate(2024, 3, 31);
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
    // Only ABC's payment, matched to its invoice I1, gives a row, so XYZ does not appear at all.
    EXPECT_EQ(rows("arpcode,days2pay"), QStringList{"ABC 10.00"});
}

TEST_F(PartyReports, OutstandingInvoicesOldestFirst)
{
    ledger("ABC", "INV", "2024-03-01", "I1", 100);
    // The receipt of -40 settles I2 in full, so only I1 with its 100.00 is still outstanding.
    ledger("ABC", "INV", "2024-03-21", "I2", 40);
    ledger("ABC", "RCT", "2024-03-25", "I2", -40);
    query.setSqlText(dtaQry->qryOutdrinv.sqlText());
    PartyCriteria c;
    c.tag = 4001095;
    c.date1 = QDate(2024, 3, 31);
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
    EXPECT_EQ(rows("arpcode,invref,daysold,nBalance"), QStringList{"ABC I1 31 100.00"});
}

TEST_F(PartyReports, BarcodesPrintEachItemAsManyTimesAsRows)
{
    query.setSqlText(dtaQry->qryBarcode.sqlText());
    PartyCriteria c;
    c.tag = 4001215;
    c.start = "INK";
    c.end = "PEN";
    c.copies = 3;
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
    // Every item code from INK to PEN prints in code order, each repeated as many times as copies
    // asks.
    EXPECT_EQ(rows("code"), QStringList({"INK", "INK", "INK", "PAD", "PAD", "PAD", "PEN", "PEN", "PEN"}));
    query.close();
    query.setSqlText(dtaQry->qryBarcode.sqlText());
    c.copies = 1;
    // One copy and a range cut to INK..PAD leave each of two items once.
    c.end = "PAD";
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
    EXPECT_EQ(rows("code"), QStringList({"INK", "PAD"}));
}

TEST_F(PartyReports, RunsNameTheirHeadingsAndWriteNoControlRow)
{
    ledger("ABC", "INV", "2024-01-10", "I1", 100);
    struct Case {
        int tag;
        // Held by reference; each case names one of the shared queries whose SQL text its run
        // copies.
        const db::Query& source;
        const char* report;
        const char* title;
        std::optional<bool> debtors;  // bool1, where the report sets it
    } const cases[] = {
        {mod::PrintDebtorsOutstandingInvoicesList, dtaQry->qryOutdrinv, "repoutdr",
         "For Codes Beginning To End And Date As At 01/03/2024", true},
        {mod::PrintCreditorsOutstandingInvoicesList, dtaQry->qryOutdrinv, "repoutcr",
         "For Codes Beginning To End And Date As At 01/03/2024", false},
        {mod::PrintDLAccountBalanceSummary, dtaQry->qryDracsum, "repdracsum",
         "For Codes Beginning To End And Date As At 01/03/2024", true},
        {mod::Print50SlowestPayingDebtors, dtaQry->qryFastpay, "repslowpay",
         "50 Slowest Paying Debtors' List From Payment Dates 01/03/2024 To 31/03/2024", std::nullopt},
        {mod::PrintBarcodes, dtaQry->qryBarcode, "repbarcode", "Barcode For Codes Beginning To End", std::nullopt},
    };
    // Only the headings each run leaves in memory are checked, not BuildPartyReport's result; with
    // no start or end codes the titles read "Beginning To End".
    for (const Case& k : cases) {
        query.close();
        query.setSqlText(k.source.sqlText());
        PartyCriteria c;
        c.tag = k.tag;
        c.date1 = QDate(2024, 3, 1);
        c.date2 = QDate(2024, 3, 31);
        BuildPartyReport(c, query);
        const ReportHeadings h = CurrentReportHeadings();
        EXPECT_EQ(h.reportname, k.report);
        EXPECT_EQ(h.str1, k.title) << k.report;
        // Reports that never set bool1 are not checked on it.
        if (k.debtors) {
            EXPECT_EQ(h.bool1, *k.debtors) << k.report;
        }
    }

    // The letter's number and threshold go to their own headings.
    query.close();
    query.setSqlText(dtaQry->qryRmd.sqlText());
    PartyCriteria c;
    c.tag = mod::PrintReminderLetters;
    c.letterDate = QDate(2024, 3, 31);
    c.letter = 2;
    c.threshold = 45;
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
    EXPECT_EQ(CurrentReportHeadings().reportname, "repremind");
    EXPECT_EQ(CurrentReportHeadings().sstr[14], "2");
    EXPECT_EQ(CurrentReportHeadings().int1, 45);
    // The letter's number also reaches the control row, under the key sstr14.
    EXPECT_EQ(ReportControlRow(CurrentReportHeadings()).value("sstr14").toString(), "2");

    // The templates read the headings in memory.
    EXPECT_EQ(count("repctrl"), 0);
}
