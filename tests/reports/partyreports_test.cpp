// Reminder letters, payment speed, outstanding invoices and barcode labels.

#include "core/dtaqry.h"
#include "platform/db/query.h"
#include "reports/partyreports.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

namespace {

class PartyReports : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        for (int i = 3; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
    }
    void ledger(const char* party, const char* type, const char* date, const char* invref, double debit)
    {
        sql("insert into arledger (arprecno, trantype, trandate, invref, ref, ckoref, debit, discamt) values "
            "((select record from ardata where arpcode=:p), :t, :d, :i, :i, '', :a, 0)",
            {{"p", party}, {"t", type}, {"d", date}, {"i", invref}, {"a", debit}});
    }
    QStringList rows(const QString& fields)
    {
        QStringList out;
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
    c.threshold = 1000;
    c.byDays = false;
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
    EXPECT_EQ(rows("arpcode,odamt"), QStringList{"XYZ 1500.00"});
    // By days every invoice older than 60 days counts.
    query.close();
    query.setSqlText(dtaQry->qryRmd.sqlText());
    c.byDays = true;
    c.threshold = 60;
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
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
    EXPECT_EQ(rows("arpcode,days2pay"), QStringList{"ABC 10.00"});
}

TEST_F(PartyReports, OutstandingInvoicesOldestFirst)
{
    ledger("ABC", "INV", "2024-03-01", "I1", 100);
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
    EXPECT_EQ(rows("code"), QStringList({"INK", "INK", "INK", "PAD", "PAD", "PAD", "PEN", "PEN", "PEN"}));
    query.close();
    query.setSqlText(dtaQry->qryBarcode.sqlText());
    c.copies = 1;
    c.end = "PAD";
    ASSERT_TRUE(BuildPartyReport(c, query).ok);
    EXPECT_EQ(rows("code"), QStringList({"INK", "PAD"}));
}
