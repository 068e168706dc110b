// Vouchers and receipts: the range, the rows of each kind with the amount in
// words, the empty messages and the printed marking.

#include "core/utils.h"
#include "platform/db/query.h"
#include "reports/vouchers.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

namespace {

class Vouchers : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::ScratchName1] = QStringLiteral("nc00a1.dat");
        sql("delete from gltype");
        sql("insert into gltype (typeno, srcdoc, shortcode) values ('1', 'PC', 'PC')");
        sql("insert into gltype (typeno, srcdoc, shortcode) values ('2', 'PV', 'PV')");
        sql("insert into gltype (typeno, srcdoc, shortcode) values ('3', 'RT', 'RT')");
        sql("insert into gltype (typeno, srcdoc, shortcode) values ('4', 'JV', 'JV')");
        sql("insert into ardata (record, arpcode, arpname, arpadd1) values (7, 'A1', 'Ali Trading', '1 Jalan')");
        tran(1, "PV001", "2024-03-05", "2", 500, false);
        line(1, 500, true);
        tran(2, "PV002", "2024-04-10", "2", 300, false);
        line(2, 300, true);
        tran(3, "PV003", "2024-03-20", "2", 100, true);  // cancelled
        line(3, 100, true);
        tran(4, "PV004", "2024-03-25", "2", 80, false);
        line(4, 80, false);  // not for the voucher
        tran(5, "RT001", "2024-03-06", "3", 1234.50, false);
        sql("insert into arpgl (gltranrecno, arprecno, invref, invamt, amt, debtor) values (5, 7, 'INV9', 2000, -1234.50, true)");
    }
    void tran(int rec, const char* no, const char* date, const char* type, double amt, bool cancelled)
    {
        sql("insert into gltran (record, tranno, trandate, trantype, amt, cancelled, batchrecno) values (:r, :n, :d, :t, :a, :c, 1)",
            {{"r", rec}, {"n", no}, {"d", date}, {"t", type}, {"a", amt}, {"c", cancelled}});
    }
    void line(int tran, double credit, bool pvc)
    {
        sql("insert into gltran2 (gltranrecno, credit, pvcprint) values (:t, :c, :p)", {{"t", tran}, {"c", credit}, {"p", pvc}});
    }
    QStringList rows()
    {
        QStringList out;
        for (query.first(); !query.eof(); query.next())
            out << query.fieldByName("tranno").asString() + " " + query.fieldByName("amtinwords").asString();
        return out;
    }
    db::Query query{QStringLiteral("MyData")};
};

}  // namespace

TEST_F(Vouchers, RangesKindsAndWords)
{
    const QString w500 = "Ringgit Malaysia " + AmountInWords("eng", 500);
    struct Case {
        VoucherKind kind;
        const char* start;
        const char* end;
        QDate d1, d2;
        QStringList rows;
        const char* message;
    };
    const Case cases[] = {
        // Blank numbers: the dates choose; cancelled ones and lines without
        // the voucher flag are left out.
        {VoucherKind::Payment, "", "", QDate(2024, 3, 1), QDate(2024, 3, 31), {"PV001 " + w500}, ""},
        // A number makes the dates irrelevant.
        {VoucherKind::Payment, "PV002", "", QDate(2024, 3, 1), QDate(2024, 3, 31), {"PV002 Ringgit Malaysia " + AmountInWords("eng", 300)}, ""},
        {VoucherKind::Payment, "PV004", "PV004", {}, {}, {}, "No data available within criteria selected or PVC not checked"},
        {VoucherKind::PettyCash, "", "", QDate(2024, 1, 1), QDate(2024, 12, 31), {}, "No data available within criteria selected or PVC not checked"},
        {VoucherKind::Receipt, "", "", QDate(2024, 3, 1), QDate(2024, 3, 31), {"RT001 Ringgit Malaysia " + AmountInWords("eng", 1234.50)}, ""},
        {VoucherKind::Journal, "", "", QDate(2024, 1, 1), QDate(2024, 12, 31), {}, "No data available within criteria selected"},
    };
    for (const Case& k : cases) {
        VoucherCriteria c{k.kind, k.start, k.end, k.d1, k.d2};
        const BranchResult r = BuildVoucherData(c, query);
        EXPECT_EQ(r.ok, k.rows.size() > 0) << k.start;
        EXPECT_EQ(r.message, QString(k.message)) << k.start;
        EXPECT_EQ(rows(), k.rows) << k.start;
        query.close();
    }
    EXPECT_TRUE(AmountInWords("eng", 1234.50).contains("Thousand"));
    query.close();
    BuildVoucherData(VoucherCriteria{VoucherKind::Receipt, "", "", QDate(2024, 3, 1), QDate(2024, 3, 31)}, query);
    EXPECT_EQ(query.fieldByName("arpname").asString(), "Ali Trading");
    EXPECT_DOUBLE_EQ(query.fieldByName("amtapplied").asFloat(), 1234.50);
    // Without a GL type for the kind nothing matches.
    sql("delete from gltype where srcdoc='PV'");
    EXPECT_EQ(VoucherTypeNumber(VoucherKind::Payment), "z");
}

TEST_F(Vouchers, PrintedMarkingCoversTheWholeRange)
{
    MarkVouchersPrinted(VoucherCriteria{VoucherKind::Payment, "", "", QDate(2024, 3, 1), QDate(2024, 3, 31)});
    EXPECT_EQ(scalar("select count(*) from gltran where printed").toInt(), 3);  // PV001, the cancelled PV003, PV004
    EXPECT_FALSE(scalar("select printed from gltran where tranno='PV002'").toBool());
    EXPECT_FALSE(scalar("select printed from gltran where tranno='RT001'").toBool());
}
