// The ageing report's open items as the database works them out, held
// against the walk over the ledger rows (AgeingItems) on a ledger full of
// edge cases: bucket edges, month ends, credits, invoices paid in full,
// accounts whose total is zero, rows after the ending date, parties out of
// the code range, and the creditors' side.

#include "reports/ageing.h"
#include "services/companydata.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

const QDate kEnding(2024, 3, 31);
const AgeLimits kPrefs{30, 60, 90, 120, 150};

struct Row {
    const char* code;
    const char* type;
    QDate date;
    const char* invref;  // nullptr: no reference
    double debit;
    double discamt;
};

// Every party's rows; the same for debtors and creditors (the invoice type
// is swapped to APINV on the creditors' side).
const Row kRows[] = {
    // Bucket edges with the preferences: 30, 31, 60, 61, 150 and 151 days.
    {"AG1", "INV", {2024, 3, 2}, "E30", 10.00, 0},
    {"AG1", "INV", {2024, 3, 1}, "E31", 11.00, 0},
    {"AG1", "INV", {2024, 2, 1}, "E60", 12.00, 0},
    {"AG1", "INV", {2024, 1, 31}, "E61", 13.00, 0},
    {"AG1", "INV", {2023, 11, 3}, "E150", 14.00, 0},
    {"AG1", "INV", {2023, 11, 2}, "E151", 15.00, 0},
    // Month ends, and months 13, 14 and older (all in column 12).
    {"AG1", "INV", {2024, 2, 29}, "M1", 16.00, 0},
    {"AG1", "INV", {2023, 4, 30}, "M12", 17.00, 0},
    {"AG1", "INV", {2023, 3, 31}, "M13", 18.00, 0},
    {"AG1", "INV", {2023, 2, 28}, "M14", 19.00, 0},
    {"AG1", "INV", {2021, 12, 31}, "OLD", 20.00, 0},
    // A receipt dated before its invoice: the invoice's date ages the group.
    {"AG1", "RCT", {2023, 12, 1}, "R1", -5.00, 0},
    {"AG1", "INV", {2024, 1, 10}, "R1", 25.00, 0},
    // Two invoice rows in one group: the later date.
    {"AG1", "INV", {2023, 10, 5}, "TWO", 30.00, 0},
    {"AG1", "INV", {2024, 2, 15}, "TWO", 5.00, 0},
    // No invoice row: the group's first date.
    {"AG1", "DN", {2023, 12, 20}, "DN1", 7.50, 0},
    {"AG1", "JNL", {2024, 3, 5}, "DN1", -2.50, 0},
    // Discount counts with the debit.
    {"AG1", "INV", {2024, 3, 10}, "DSC", 100.00, 0},
    {"AG1", "RCT", {2024, 3, 20}, "DSC", -90.00, -4.50},
    // Paid in full, also by amounts whose floating sum is not zero.
    {"AG1", "INV", {2024, 1, 5}, "PAID", 50.00, 0},
    {"AG1", "RCT", {2024, 2, 5}, "PAID", -50.00, 0},
    {"AG1", "INV", {2024, 1, 6}, "DUST", 0.10, 0},
    {"AG1", "INV", {2024, 1, 6}, "DUST", 0.20, 0},
    {"AG1", "RCT", {2024, 2, 6}, "DUST", -0.30, 0},
    // Credits: an unapplied receipt, a credit note, an overpaid invoice.
    {"AG1", "RCT", {2023, 6, 20}, "UNAPP", -30.00, 0},
    {"AG1", "CN", {2024, 1, 20}, "CN1", -8.25, 0},
    {"AG1", "INV", {2023, 9, 1}, "OVER", 40.00, 0},
    {"AG1", "RCT", {2023, 9, 30}, "OVER", -45.00, 0},
    // No reference and an empty one, and a row after the ending date.
    {"AG1", "INV", {2024, 3, 15}, nullptr, 9.00, 0},
    {"AG1", "JNL", {2024, 3, 16}, "", 1.00, 0},
    {"AG1", "INV", {2024, 4, 1}, "LATE", 99.00, 0},
    {"AG1", "RCT", {2024, 4, 2}, "E30", -10.00, 0},
    // A zero-total account: an invoice and an unapplied receipt.
    {"AG2", "INV", {2024, 1, 15}, "Z1", 60.00, 0},
    {"AG2", "RCT", {2024, 3, 1}, "ZR", -60.00, 0},
    // A zero-total account whose items do not sum to zero as floating
    // amounts (0.10 + 0.20 - 0.30).
    {"AG4", "INV", {2024, 2, 10}, "D1", 0.10, 0},
    {"AG4", "INV", {2024, 2, 11}, "D2", 0.20, 0},
    {"AG4", "CN", {2024, 2, 12}, "D3", -0.30, 0},
    // A second party with rows whose references sort among AG1's.
    {"AG3", "INV", {2023, 12, 31}, "E30", 70.00, 0},
    {"AG3", "RCT", {2024, 3, 31}, "PAY3", -20.00, 0},
    // Out of the code range.
    {"BZ1", "INV", {2024, 3, 1}, "OUT", 80.00, 0},
};

}  // namespace

class AgeingItemsInSql : public ReportFixture {
protected:
    void fill(bool creditors)
    {
        const QString ar = creditors ? QStringLiteral("ap") : QStringLiteral("ar");
        std::map<QString, int> records;
        for (const Row& r : kRows) {
            const QString code = QString::fromLatin1(r.code);
            if (!records.count(code)) {
                sql(QStringLiteral("insert into ") + ar + QStringLiteral("data (arpcode, arpname) values (:c, :c)"), {{"c", code}});
                records[code] = scalar(QStringLiteral("select record from ") + ar + QStringLiteral("data where arpcode=:c"), {{"c", code}}).toInt();
            }
            QString type = QString::fromLatin1(r.type);
            if (creditors && type == "INV") type = QStringLiteral("APINV");
            // Creditors' invoices are credits: the signs turn over.
            const double sign = creditors ? -1 : 1;
            sql(QStringLiteral("insert into ") + ar +
                    QStringLiteral("ledger (arprecno, trantype, trandate, invref, debit, discamt) values (:p, :t, :d, :i, :a, :s)"),
                {{"p", records[code]},
                 {"t", type},
                 {"d", r.date},
                 {"i", r.invref ? QVariant(QString::fromLatin1(r.invref)) : QVariant()},
                 {"a", sign * r.debit},
                 {"s", sign * r.discamt}});
        }
    }

    // The walk: the rows of the range in item order, zero-total accounts
    // removed unless kept, then AgeingItems.
    QVector<AgeItem> walked(bool creditors, const AgeLimits& limits, bool keepZero)
    {
        const QString ar = creditors ? QStringLiteral("ap") : QStringLiteral("ar");
        const db::Result rows = sql(QStringLiteral("select a.arprecno, a.trantype, a.trandate, a.invref, a.debit+a.discamt from ") + ar +
                                        QStringLiteral("ledger a left join ") + ar +
                                        QStringLiteral("data d on (a.arprecno=d.record) where (d.arpcode between 'AG0' and 'AG9') "
                                                       "and (a.trandate between '1980-01-01' and :e) order by a.arprecno, a.invref, a.trandate"),
                                    {{"e", kEnding}});
        QVector<LedgerItem> items;
        std::map<int, double> totals;
        for (const db::Row& r : rows.rows) {
            items.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toDate(), r.value(3).toString(), r.value(4).toDouble()});
            totals[items.last().arprecno] += items.last().amount;
        }
        if (!keepZero)
            items.erase(std::remove_if(items.begin(), items.end(), [&](const LedgerItem& i) { return std::abs(totals[i.arprecno]) < 0.005; }),
                        items.end());
        return AgeingItems(items, kEnding, limits, creditors);
    }

    // The empty item table nc0007, with the columns the report's has.
    void makeItemTable(bool creditors)
    {
        QStringList cols{"arprecno", "trandate", "invref", "debit as nDebit"};
        for (int n = 1; n <= 6; ++n) cols << QStringLiteral("0.00 as days%1").arg(n);
        for (int n = 1; n <= 14; ++n) cols << QStringLiteral("0.00 as month%1").arg(n);
        cols << "0.00 as tamt" << "'B' as sorder";
        const QString ar = creditors ? QStringLiteral("ap") : QStringLiteral("ar");
        sql("drop table if exists \"nc0007.dat\"");
        sql(QStringLiteral("select ") + cols.join(", ") + QStringLiteral(" into \"nc0007.dat\" from ") + ar + QStringLiteral("ledger where arprecno=-199"));
    }

    db::Result inSql(bool creditors, const AgeLimits& limits, bool keepZero)
    {
        makeItemTable(creditors);
        const qint64 written = InsertAgeingItems("\"nc0007.dat\"", creditors, "AG0", "AG9", kEnding, limits, keepZero);
        const db::Result r = sql("select * from \"nc0007.dat\" order by arprecno, invref");
        EXPECT_EQ(written, r.rows.size());
        return r;
    }
};

TEST_F(AgeingItemsInSql, SameItemsAsTheWalkOverTheLedger)
{
    const AgeLimits byMonths = AgeLimitsFor(kEnding, true, kPrefs);
    // Limits out of order as a user may type them: the first limit an
    // item's days do not exceed still decides.
    const AgeLimits unordered{60, 30, 90, 90, 45};
    struct Case {
        bool creditors;
        AgeLimits limits;
        bool keepZero;
    };
    const Case cases[] = {{false, kPrefs, false}, {false, kPrefs, true},  {false, byMonths, false},
                          {false, unordered, false}, {true, kPrefs, false}, {true, byMonths, true}};
    for (bool creditors : {false, true}) fill(creditors);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "creditors " << k.creditors << " limits " << k.limits[0] << " " << k.limits[1] << " keep zero "
                                        << k.keepZero);
        const AgeLimits& limits = k.limits;
        const QVector<AgeItem> want = walked(k.creditors, limits, k.keepZero);
        const db::Result got = inSql(k.creditors, limits, k.keepZero);
        // The ledger holds 19 open items of AG1 (the rows without a
        // reference and with an empty one are one), two of AG2 and three of
        // AG4 (zero totals) and two of AG3.
        EXPECT_EQ(want.size(), k.keepZero ? 26 : 21);
        ASSERT_EQ(got.rows.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            const AgeItem& w = want[i];
            SCOPED_TRACE(w.invref.toStdString());
            EXPECT_EQ(got.value(i, "arprecno").toInt(), w.arprecno);
            EXPECT_EQ(got.value(i, "trandate").toDate(), w.trandate);
            EXPECT_EQ(got.value(i, "invref").toString(), w.invref);
            EXPECT_EQ(got.value(i, "sorder").toString(), "B");
            EXPECT_DOUBLE_EQ(got.value(i, "nDebit").toDouble(), w.amount);
            EXPECT_DOUBLE_EQ(got.value(i, "tamt").toDouble(), w.amount);
            for (int n = 1; n <= 6; ++n)
                EXPECT_DOUBLE_EQ(got.value(i, QStringLiteral("days%1").arg(n)).toDouble(), n == w.bucket ? w.amount : 0.0) << "days" << n;
            for (int n = 1; n <= 14; ++n)
                EXPECT_DOUBLE_EQ(got.value(i, QStringLiteral("month%1").arg(n)).toDouble(), n == w.month ? w.amount : 0.0) << "month" << n;
        }
    }
}

// The items are appended: rows already in the table are neither counted in
// an account's total nor taken away with a settled account's items.
TEST_F(AgeingItemsInSql, RowsAlreadyInTheTableAreLeftOutOfTheTotalsAndKept)
{
    fill(false);
    const int ag2 = scalar("select record from ardata where arpcode='AG2'").toInt();
    const int ag3 = scalar("select record from ardata where arpcode='AG3'").toInt();
    makeItemTable(false);
    // AG3's open items come to 50.00: with this row beside them they would
    // sum to zero. AG2's items sum to zero: this row of AG2 stays.
    sql("insert into \"nc0007.dat\" (arprecno, invref, nDebit, sorder) values (:p, 'EARLIER', -50.00, 'X')", {{"p", ag3}});
    sql("insert into \"nc0007.dat\" (arprecno, invref, nDebit, sorder) values (:p, 'EARLIER', 5.00, 'X')", {{"p", ag2}});
    const qint64 written = InsertAgeingItems("\"nc0007.dat\"", false, "AG0", "AG9", kEnding, kPrefs, false);
    EXPECT_EQ(written, 21);
    EXPECT_EQ(scalar("select count(*) from \"nc0007.dat\" where sorder='X'").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from \"nc0007.dat\" where arprecno=:p and sorder='B'", {{"p", ag3}}).toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from \"nc0007.dat\" where arprecno=:p and sorder='B'", {{"p", ag2}}).toInt(), 0);
}
