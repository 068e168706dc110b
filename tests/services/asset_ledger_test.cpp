// The asset ledger, the monthly depreciation charge and an asset's totals.

#include "services/asset_ledger.h"
#include "tests/support/companyfixture.h"

#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QDate>

#include <cmath>

namespace {

// Seeds one transaction type per code before each test and builds categories and assets with plain
// SQL, so every test starts from known records.
class AssetLedgerTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Code and name are the same text; the new record is read back with max(record), so types_
        // maps each code to the record its ledger rows must carry.
        for (const char* code : {"NEW", "ADD", "REVALUE", "SALE", "SCRAP", "DEPN", "D", "MOVE"}) {
            sql("insert into atrntype (code, name) values (:c, :c)", {{"c", QString::fromLatin1(code)}});
            types_.insert(QString::fromLatin1(code), scalar("select max(record) from atrntype").toInt());
        }
    }

    // Every category gets code 'C'; callers tell them apart only by the returned record. The rate
    // applies to assets bought on or after rateFrom, the old rate to those bought before it.
    int category(double rate, double oldRate, const QVariant& rateFrom)
    {
        sql("insert into assetcat (code, depnrate, odepnrate, depnrated) values ('C', :r, :o, :d)",
            {{"r", rate}, {"o", oldRate}, {"d", rateFrom}});
        return scalar("select max(record) from assetcat").toInt();
    }

    // A nomonth of 0 leaves the period to the category's rate, as the cases below show.
    int asset(int cat, double pcost, double addcost, int nomonth, const QDate& bought)
    {
        sql("insert into asset (code, catrecno, pcost, addcost, nomonth, pdate) values ('A', :c, :p, :a, :n, :d)",
            {{"c", cat}, {"p", pcost}, {"a", addcost}, {"n", nomonth}, {"d", bought}});
        return scalar("select max(record) from asset").toInt();
    }

    // Runs the computation on the table module's asset row, as the
    // depreciation run does, and gives the monthly and last charges.
    QPair<double, double> depreciation(int record)
    {
        // Refreshing before locate lets the cursor see assets inserted with plain SQL since it was
        // opened; the category table is opened first so the computation has it.
        db::Table& t = dtaMod->tblAsset;
        if (!dtaMod->tblAssetcat.active()) dtaMod->tblAssetcat.open();
        if (!t.active()) t.open();
        t.refresh();
        EXPECT_TRUE(t.locate("record", record));
        // The computation works on the row in edit state; post writes dpnmonth and dpnlast, which
        // are then read back from the table, not from the cursor.
        t.edit();
        ComputeMonthlyDepreciation();
        t.post();
        const db::Result r = sql("select dpnmonth, dpnlast from asset where record=:r", {{"r", record}});
        return {r.rows.first().at(0).toDouble(), r.rows.first().at(1).toDouble()};
    }

    // The type code must be one seeded in SetUp; an unknown code gives fatrnrecno 0. An
    // opening-balance row is posted as trantype "OB", any other as "GLTRAN".
    void ledgerRow(int farecno, const char* type, const QDate& date, double debit, bool ob = false)
    {
        PostAssetLedgerEntry({.farecno = farecno,
                              .fatrnrecno = types_.value(QString::fromLatin1(type)),
                              .trandate = date,
                              .tranno = "J1",
                              .addref = "REF",
                              .desc = "desc",
                              .sdesc = "sdesc",
                              .debit = debit,
                              .trantype = ob ? "OB" : "GLTRAN",
                              .tranrecno = 3,
                              .tranrecno2 = 4,
                              .ob = ob});
    }

    QHash<QString, int> types_;
};

// Each case's numbers follow one rule: the period is 12 months per 100/rate whole years unless the
// asset has its own, the monthly charge is the cost rounded over that period, and the last charge
// is what is left after all but one month, keeping 1.00. For 36 months on 1000.00: 1000 / 36 gives
// 27.78, 35 × 27.78 is 972.30, and 999.00 − 972.30 leaves 26.70. For 10.00 over 12 months: 0.83 ×
// 11 is 9.13, more than 9.00, so the last charge is 0.
TEST_F(AssetLedgerTest, MonthlyChargeWritesTheAssetDownToOne)
{
    const QDate rateFrom(2020, 1, 1);
    struct Case {
        const char* what;
        double pcost, addcost;
        int nomonth;
        double rate, oldRate;
        QDate bought;
        double monthly, last;
    };
    // The rate date is 1 January 2020, so "after" takes the category's current rate and "before"
    // its old rate: 50 % gives 24 months, 1200 / 24 is 50.00, and 1199 − 23 × 50 leaves 49.00.
    const QDate after(2022, 6, 1), before(2019, 6, 1);
    for (const Case& c : {
             Case{"20 % gives 60 months", 1200.00, 0.0, 0, 20, 0, after, 20.00, 19.00},
             Case{"30 % gives 36 months", 3600.00, 0.0, 0, 30, 0, after, 100.00, 99.00},
             // 100 / (100 / 11) is 10.999... in binary: still 11 whole years.
             Case{"100/11 % gives 132 months", 1320.00, 0.0, 0, 100.0 / 11.0, 0, after, 10.00, 9.00},
             Case{"additions count", 1000.00, 200.00, 0, 20, 0, after, 20.00, 19.00},
             Case{"bought before the rate date", 1200.00, 0.0, 0, 20, 50, before, 50.00, 49.00},
             Case{"own period wins over the rate", 1000.00, 0.0, 36, 20, 0, after, 27.78, 26.70},
             Case{"one month", 500.00, 0.0, 1, 20, 0, after, 500.00, 0.0},
             Case{"two months", 100.00, 0.0, 2, 20, 0, after, 50.00, 49.00},
             Case{"a rate of 0", 1200.00, 0.0, 0, 0, 0, after, 0.0, 0.0},
             Case{"last charge not below 0", 10.00, 0.0, 12, 20, 0, after, 0.83, 0.0},
             Case{"nothing to write off", 0.0, 0.0, 0, 20, 0, after, 0.0, 0.0},
         }) {
        SCOPED_TRACE(c.what);
        // Each case gets its own category and asset, so no case sees another's rate or period.
        const int record = asset(category(c.rate, c.oldRate, rateFrom), c.pcost, c.addcost, c.nomonth, c.bought);
        const QPair<double, double> got = depreciation(record);
        EXPECT_DOUBLE_EQ(got.first, c.monthly);
        EXPECT_DOUBLE_EQ(got.second, c.last);
        // The period taken from the rate is not stored.
        EXPECT_EQ(scalar("select nomonth from asset where record=:r", {{"r", record}}).toInt(), c.nomonth);
    }
    // A missing category leaves the asset's own (empty) period: no charge.
    const QPair<double, double> none = depreciation(asset(999, 1200.00, 0.0, 0, after));
    // Category 999 does not exist and the asset's period is 0, so no charge and no last charge.
    EXPECT_EQ(none, qMakePair(0.0, 0.0));
}

// A row whose type is the depreciation code is marked as a computed charge dated with its
// transaction date; any other row gets false and a null date, and each row takes the current user.
TEST_F(AssetLedgerTest, PostingMarksDepreciationCharges)
{
    CurrentUserRecNo = 6;
    ledgerRow(1, "NEW", QDate(2024, 1, 10), 1200.0);
    ledgerRow(1, "DEPN", QDate(2024, 1, 31), -20.0);
    const db::Result r = sql("select farecno, fatrnrecno, trandate, tranno, addref, \"desc\", sdesc, debit, trantype, "
                             "tranrecno, tranrecno2, ob, userrecno, compdepn, compdepndate from aledger order by record");
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0], db::Row({1, types_["NEW"], QDate(2024, 1, 10), "J1", "REF", "desc", "sdesc", 1200.0, "GLTRAN", 3, 4,
                                  false, 6, false, QVariant()}));
    EXPECT_TRUE(r.rows[1].at(13).toBool());
    EXPECT_EQ(r.rows[1].at(14).toDate(), QDate(2024, 1, 31));
    // The cursor is left as it was found.
    EXPECT_FALSE(dtaMod->tblAledger.active());
    // The values in a list, in the order of the row's fields, write the same row.
    PostAssetLedgerEntry(QVariantList{1, types_["NEW"], QDate(2024, 1, 10), "J1", "REF", "desc", "sdesc", 1200.0,
                                      "GLTRAN", 3, 4, false});
    EXPECT_EQ(sql("select farecno, fatrnrecno, trandate, tranno, addref, \"desc\", sdesc, debit, trantype, tranrecno, "
                  "tranrecno2, ob, userrecno, compdepn, compdepndate from aledger order by record")
                  .rows.value(2),
              r.rows[0]);
    // Three values are too few for a row: the call throws and the count stays at the three rows
    // already written.
    EXPECT_THROW(PostAssetLedgerEntry(QVariantList{1, 2, QDate(2024, 1, 1)}), db::Error);
    EXPECT_EQ(count("aledger"), 3);
}

// Expected for a: pcost 1000 + 500, addcost 100.10 + 50.20 = 150.30, dpnbf the 200.10 opening
// charge, dpncurr 3 × 0.10 over 3 months, sold 300 + 5 = 305 dated by the later disposal; the "D"
// and "MOVE" amounts count nowhere.
TEST_F(AssetLedgerTest, TotalsAreRebuiltFromTheLedger)
{
    const int cat = category(20, 0, QDate(2020, 1, 1));
    const int a = asset(cat, 1.0, 0.0, 0, QDate(2021, 1, 1));
    const int b = asset(cat, 1.0, 0.0, 0, QDate(2021, 1, 1));
    // b starts disposed with a sale; its ledger holds no disposal, so the rebuild clears disposed,
    // sold and solddate.
    sql("update asset set disposed=True, sold=99, solddate='2023-01-01' where record=:b", {{"b", b}});

    ledgerRow(a, "NEW", QDate(2020, 1, 1), 1000.0, true);
    ledgerRow(a, "DEPN", QDate(2020, 12, 31), -200.10, true);
    ledgerRow(a, "NEW", QDate(2024, 1, 5), 500.0);
    ledgerRow(a, "ADD", QDate(2024, 1, 6), 100.10);
    ledgerRow(a, "REVALUE", QDate(2024, 1, 7), 50.20);
    for (int m = 1; m <= 3; ++m) ledgerRow(a, "DEPN", QDate(2024, m, 28), -0.10);
    ledgerRow(a, "SALE", QDate(2024, 3, 1), -300.0);
    ledgerRow(a, "SCRAP", QDate(2024, 4, 1), -5.0);
    // Not one of the words: "D" only occurs in "ADD_REVALUE".
    ledgerRow(a, "D", QDate(2024, 4, 2), 7.0);
    ledgerRow(a, "MOVE", QDate(2024, 4, 3), 9.0);
    ledgerRow(b, "NEW", QDate(2024, 1, 5), 800.0);

    db::Query transactions(QStringLiteral("MyData"),
                           "select b.code, a.trandate, a.debit from aledger a left join atrntype b on "
                           "(a.fatrnrecno=b.record) where a.farecno=:nFarecno and a.trantype='GLTRAN' ");
    db::Table& t = dtaMod->tblAsset;
    dtaMod->tblAssetcat.open();
    t.open();
    // The recalculation works on the asset the cursor stands on, so each record is located first.
    for (int record : {a, b}) {
        ASSERT_TRUE(t.locate("record", record));
        RecalcAssetTotals(transactions, t);
    }
    const QString columns = "pcost, addcost, dpnbf, dpncurr, nomonthcurr, disposed, sold, solddate";
    const db::Row ra = sql("select " + columns + " from asset where record=:r", {{"r", a}}).rows.first();
    EXPECT_EQ(ra, db::Row({1500.0, 150.30, 200.10, 0.30, 3, true, 305.0, QDate(2024, 4, 1)}));
    const db::Row rb = sql("select " + columns + " from asset where record=:r", {{"r", b}}).rows.first();
    EXPECT_EQ(rb, db::Row({800.0, 0.0, 0.0, 0.0, 0, false, 0.0, QVariant()}));
}

}  // namespace
