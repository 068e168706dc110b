// Stock movements: the flags by transaction type, the quantity on hand, the
// reversal of a document's movements and the consignment quantities.

#include "services/stockposting.h"
#include "tests/support/companyfixture.h"

#include "core/dtamod.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/ui/windowkit.h"

#include <QDate>

#include <thread>

namespace {

// Items are added with an on-hand quantity of 0, so each quantity check reads as the net of the
// lines posted in that test. The stocked widget, the non-stock service and the item coded !NS each
// cover a different posting case.
class StockPostingTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        widget = addItem("W100", false);
        service = addItem("SVC", true);
        pseudo = addItem("!NS", false);
    }

    int addItem(const char* code, bool nonstock)
    {
        // The code is also used as the name, and the new record number is then read back by code,
        // so each code added must be unique.
        sql("insert into stokdat (code, name, nonstock, qtyonhand) values (:c, :c, :n, 0)",
            {{"c", QString::fromLatin1(code)}, {"n", nonstock}});
        return scalar("select record from stokdat where code=:c", {{"c", QString::fromLatin1(code)}}).toInt();
    }

    // A document line of Qty units moving item Item, as the document saves post it.
    static StockMovement line(int item, const QString& type, double qty, int tranRecNo = 7, double unit = 2.5,
                              const QDate& expiry = QDate())
    {
        // amtin is qty × unit; the default line of 5 at 2.5 stores a netamt of 12.5. arprecno,
        // ref, desc, tranrecno2 and sellprice are fixed so the column checks can compare them
        // directly.
        return {.stkrecno = item,
                .arprecno = 3,
                .trandate = QDate(2024, 5, 15),
                .expdate = expiry,
                .ref = "IV00001",
                .desc = "Widgets",
                .qtyin = qty,
                .unitamt = unit,
                .amtin = qty * unit,
                .trantype = type,
                .tranrecno = tranRecNo,
                .tranrecno2 = 1,
                .sellprice = 4.0};
    }

    double onHand(int item) { return scalar("select qtyonhand from stokdat where record=:r", {{"r", item}}).toDouble(); }
    bool stale(int item) { return scalar("select rfshcost from stokdat where record=:r", {{"r", item}}).toBool(); }

    int widget = 0, service = 0, pseudo = 0;
};

TEST_F(StockPostingTest, FlagsOfEveryTransactionType)
{
    struct Case {
        const char* type;
        double qty;
        const char* flags;  // the flags set, in the table's field order
    };
    // STOB takes its flags from the sign of the quantity: above zero a receipt, below zero an
    // issue, zero no flags. WCINV, STRCT and CSNCS set no flags at all. A type padded with blanks
    // is trimmed before it is matched and stored.
    const Case cases[] = {
        {"INV", 5, "isinv"},
        {"ARCN", 5, "isin isbycust"},
        {"ARDN", 5, "istocust"},
        {"APINV", 5, "isin isreceipt"},
        {"APCN", 5, "isin isbysupp"},
        {"APDN", 5, "istosupp"},
        {"STADJINCQTY", 5, "isin isreceipt isincqty"},
        {"STADJDECQTY", 5, "isdecqty"},
        {"STADJWOFF", 5, "iswriteoff"},
        {"STOB", 5, "isin isreceipt"},
        {"STOB", -5, "isissue"},
        {"STOB", 0, ""},
        {"CSN", 5, "isdecqty"},
        {"CSNS", 5, "isin isincqty"},
        {"CSNR", 5, "isin isincqty"},
        {"CSNCRCT", 5, "isin isincqty"},
        {"CSNCR", 5, "isdecqty"},
        {"WCINV", 5, ""},
        {"STRCT", 5, ""},
        {"CSNCS", 5, ""},
        {" INV ", 5, "isinv"},
    };
    // The flags are listed in the table's field order, so the joined names compare directly with
    // each case's text.
    const QStringList all = {"isin", "isreceipt", "isbycust", "istocust", "istosupp", "isbysupp",
                             "iswriteoff", "isissue", "isinv", "isincqty", "isdecqty"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type).arg(c.qty).toStdString());
        // Each case posts under its own tranrecno, so the select finds exactly that case's row.
        PostStockMovement(line(widget, QString::fromLatin1(c.type), c.qty, ++n));
        const db::Result r = sql("select * from stokmove where tranrecno=:t", {{"t", n}});
        ASSERT_EQ(r.rows.size(), 1);
        QStringList set;
        for (const QString& f : all) {
            if (r.value(0, f).toBool()) set << f;
        }
        EXPECT_EQ(set.join(' '), QString::fromLatin1(c.flags));
        EXPECT_EQ(r.value(0, "trantype").toString(), QString::fromLatin1(c.type).trimmed());
    }
}

TEST_F(StockPostingTest, InvoiceLinesChangeTheQuantityOnHandAndMarkCostsStale)
{
    PostStockMovement(line(widget, "INV", 5));
    // An invoice line takes its quantity out: 0 − 5 = −5.
    EXPECT_DOUBLE_EQ(onHand(widget), -5);
    EXPECT_TRUE(stale(widget));
    const db::Result r = sql("select qty, unitamt, netamt, taxamt, discamt, sellprice, arprecno, ref, \"desc\", "
                             "tranrecno2, expdate, trandate from stokmove");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_DOUBLE_EQ(r.value(0, "qty").toDouble(), 5);
    EXPECT_DOUBLE_EQ(r.value(0, "unitamt").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(r.value(0, "netamt").toDouble(), 12.5);
    // The line sets no tax, so taxamt stays 0.
    EXPECT_DOUBLE_EQ(r.value(0, "taxamt").toDouble(), 0);
    EXPECT_DOUBLE_EQ(r.value(0, "sellprice").toDouble(), 4);
    EXPECT_EQ(r.value(0, "arprecno").toInt(), 3);
    EXPECT_EQ(r.value(0, "ref").toString(), QStringLiteral("IV00001"));
    EXPECT_EQ(r.value(0, "desc").toString(), QStringLiteral("Widgets"));
    EXPECT_EQ(r.value(0, "tranrecno2").toInt(), 1);
    // No expiry date is stored empty.
    EXPECT_TRUE(r.value(0, "expdate").isNull() || r.value(0, "expdate").toString().isEmpty());
    EXPECT_EQ(r.value(0, "trandate").toDate(), QDate(2024, 5, 15));

    // A line of -2 units raises the quantity by 2.
    PostStockMovement(line(widget, "INV", -2, 8));
    // The negative invoice line adds 2 back: −5 + 2 = −3. Its stored qty keeps the minus sign.
    EXPECT_DOUBLE_EQ(onHand(widget), -3);
    EXPECT_DOUBLE_EQ(scalar("select qty from stokmove where tranrecno=8").toDouble(), -2);

    // A real expiry date is kept.
    PostStockMovement(line(widget, "APINV", 10, 9, 2.5, QDate(2025, 1, 31)));
    EXPECT_EQ(scalar("select expdate from stokmove where tranrecno=9").toDate(), QDate(2025, 1, 31));
    // A purchase invoice adds its quantity: −3 + 10 = 7.
    EXPECT_DOUBLE_EQ(onHand(widget), 7);
}

TEST_F(StockPostingTest, ARunOfPostingsLeavesTheQuantitiesThatPostingOneByOneLeaves)
{
    const int other = addItem("W200", false);
    struct Posting {
        int item;
        const char* type;
        double qty;
    };
    // Quantities with four decimals check that a run adds them up exactly as single postings do.
    // The service line posts nothing, so 8 postings leave 7 movements.
    const Posting postings[] = {{widget, "APINV", 10.3333}, {widget, "INV", 3.1111}, {other, "ARCN", 0.0001},
                                {widget, "STOB", -2.5},     {other, "INV", 7},       {service, "INV", 4},
                                {widget, "CSN", 1.25},      {other, "CSNS", 2}};
    auto postAll = [&] {
        int n = 0;
        for (const Posting& p : postings) PostStockMovement(line(p.item, p.type, p.qty, ++n));
    };
    postAll();
    const double widgetOneByOne = onHand(widget), otherOneByOne = onHand(other);
    // Movements, quantities and stale flags are cleared so the run starts from the same state as
    // the single postings did.
    sql("delete from stokmove; update stokdat set qtyonhand=0, rfshcost=False");

    {
        // During a run, the item quantities and stale flags are held back until writeBack, as the
        // two checks below show.
        StockPostingRun run;
        postAll();
        // Nothing is written to the items before the run writes back.
        EXPECT_DOUBLE_EQ(onHand(widget), 0);
        EXPECT_FALSE(stale(widget));
        run.writeBack();
    }
    EXPECT_DOUBLE_EQ(onHand(widget), widgetOneByOne);
    EXPECT_DOUBLE_EQ(onHand(other), otherOneByOne);
    // 10.3333 − 3.1111 − 2.5 − 1.25 = 3.4722. Here the STOB of −2.5 and the CSN of 1.25 both take
    // stock out.
    EXPECT_DOUBLE_EQ(widgetOneByOne, 10.3333 - 3.1111 - 2.5 - 1.25);
    EXPECT_TRUE(stale(widget));
    EXPECT_TRUE(stale(other));
    EXPECT_FALSE(stale(service));  // a non-stock item posts nothing
    EXPECT_EQ(count("stokmove"), 7);

    // Without a run, postings write at once again.
    PostStockMovement(line(widget, "INV", 1, 99));
    // Once the run object is gone, a posting updates the item straight away: 3.4722 − 1.
    EXPECT_DOUBLE_EQ(onHand(widget), widgetOneByOne - 1);
}

TEST_F(StockPostingTest, AWorkerThreadsPostingLeavesTheCursorToItsWindow)
{
    ui::RecordingWindowKit kit;
    ui::WindowKitScope useKit(&kit);
    PostStockMovement(line(widget, "INV", 1, 1));
    // A posting from the test's own thread does touch the busy cursor.
    EXPECT_TRUE(kit.callNames().contains(QStringLiteral("setBusyCursor")));
    kit.clear();
    std::exception_ptr failure;
    // Any exception from the worker is kept and checked after join, so a failure is reported on
    // the test thread.
    std::thread worker([&] {
        try {
            PostStockMovement(line(widget, "INV", 1, 2));
        } catch (...) {
            failure = std::current_exception();
        }
        db::Session::closeAll();
    });
    worker.join();
    ASSERT_FALSE(failure);
    // The worker's posting makes no window-kit call at all, yet its movement is still written.
    EXPECT_TRUE(kit.calls().isEmpty());
    EXPECT_EQ(count("stokmove"), 2);
}

TEST_F(StockPostingTest, AValueListWritesTheSameRowAsTheStruct)
{
    // Rows are compared by position; column 3 is expdate, the one column that differs between
    // expected and noExpiry.
    const char* columns = "select stkrecno, arprecno, trandate, expdate, ref, \"desc\", qty, unitamt, discamt, "
                          "netamt, sellprice, trantype, tranrecno2, ob, isin, isreceipt, batchrecno from stokmove "
                          "where tranrecno=:t";
    StockMovement m = line(widget, "APINV", 10, 1, 2.5, QDate(2025, 1, 31));
    // Besides the 10 received, 1 goes out, so every posting in this test adds a net 9 to the
    // quantity on hand.
    m.qtyout = 1;
    m.amtout = 0.5;
    m.discamt = 0.25;
    m.batchrecno = 6;
    PostStockMovement(m);
    const db::Row expected = sql(columns, {{"t", 1}}).rows.value(0);
    db::Row noExpiry = expected;
    // This row is the same as expected except that it has no expiry date.
    noExpiry[3] = QVariant();

    // Dates go in as dates, ISO texts or day numbers counted from
    // 30/12/1899; day 0 and dates before 1900 are no date.
    struct Case {
        QVariant trandate, expdate;
        const db::Row& row;
    };
    const Case cases[] = {
        {QDate(2024, 5, 15), QDate(2025, 1, 31), expected},
        {"2024-05-15", "2025-01-31", expected},
        {45427.0, 45688, expected},
        {QDate(2024, 5, 15), 0, noExpiry},
        {QDate(2024, 5, 15), QDate(1899, 12, 30), noExpiry},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The value list carries the same line as the struct, in its own positional order, with
        // each case's date forms put in.
        PostStockMovement(QVariantList{widget, 3, c.trandate, c.expdate, "IV00001", "Widgets", 1.0, 10.0, 2.5, 0.25, 0.5,
                                       25.0, "APINV", ++n, 1, false, 4.0, 6});
        EXPECT_EQ(sql(columns, {{"t", n}}).rows.value(0), c.row);
    }
    // n ends at 6: the struct posting plus five list postings, each adding 9, gives 54.
    EXPECT_DOUBLE_EQ(onHand(widget), 9.0 * n);

    // Too few values is an error, and nothing is written.
    EXPECT_THROW(PostStockMovement(QVariantList{widget, 3, QDate(2024, 5, 15)}), db::Error);
    // The short list throws before anything is written, so the count stays at 6.
    EXPECT_EQ(count("stokmove"), n);
}

TEST_F(StockPostingTest, PseudoNonStockAndUnknownItemsPostNothing)
{
    // None of these three lines writes a movement. The item record 9999 does not exist.
    PostStockMovement(line(pseudo, "INV", 5));
    PostStockMovement(line(service, "INV", 5));
    PostStockMovement(line(9999, "INV", 5));
    EXPECT_EQ(count("stokmove"), 0);
    EXPECT_DOUBLE_EQ(onHand(pseudo), 0);
    EXPECT_DOUBLE_EQ(onHand(service), 0);
    // A non-stock item is not marked stale either.
    EXPECT_FALSE(stale(service));
}

TEST_F(StockPostingTest, ConsignmentMovementsCarryNoValueWhicheverWayTheyArePosted)
{
    // The same line is posted once without the table cursors open and once with them open, so both
    // paths are covered.
    PostStockMovement(line(widget, "CSNCRCT", 4, 1));
    dtaMod->tblStokmove.open();
    dtaMod->tblStokdat.open();
    PostStockMovement(line(widget, "CSNCRCT", 4, 2));
    dtaMod->tblStokmove.close();
    dtaMod->tblStokdat.close();
    const db::Result r = sql("select unitamt, netamt, qty from stokmove order by tranrecno");
    ASSERT_EQ(r.rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Consignment movements store zero for unit and net amounts even though the line carries
        // 2.5 a unit; only the quantity counts.
        EXPECT_DOUBLE_EQ(r.value(i, "unitamt").toDouble(), 0);
        EXPECT_DOUBLE_EQ(r.value(i, "netamt").toDouble(), 0);
        EXPECT_DOUBLE_EQ(r.value(i, "qty").toDouble(), 4);
    }
    // The two receipts of 4 give 8.
    EXPECT_DOUBLE_EQ(onHand(widget), 8);
}

TEST_F(StockPostingTest, ReversalDeletesOrZeroesAndRestoresTheQuantity)
{
    // Saving an invoice again: the old movement is taken back and deleted,
    // with the invoice's lines.
    sql("insert into salesdet (salerecno, stkrecno, qty) values (7, :s, 5)", {{"s", widget}});
    sql("insert into salesdet (salerecno, stkrecno, qty) values (8, :s, 1)", {{"s", widget}});
    PostStockMovement(line(widget, "INV", 5, 7));
    PostStockMovement(line(widget, "APINV", 20, 7));
    // With true, INV movements numbered 7 are deleted and the 5 taken out is added back: −5 + 20 +
    // 5 = 20. The APINV movement sharing number 7 is kept because its type differs.
    ReverseStockMovements("INV", 7, true);
    EXPECT_DOUBLE_EQ(onHand(widget), 20);
    EXPECT_EQ(count("stokmove"), 1);  // the purchase of the same number stays
    EXPECT_EQ(scalar("select count(*) from salesdet where salerecno=7").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from salesdet where salerecno=8").toInt(), 1);

    // Cancelling keeps the rows at zero after restoring the quantity.
    PostStockMovement(line(widget, "ARCN", 3, 11));
    // The credit note adds 3: 20 + 3 = 23.
    EXPECT_DOUBLE_EQ(onHand(widget), 23);
    // With false, the rows are kept, the quantity is taken back, and qty and the amounts are set
    // to zero.
    ReverseStockMovements("ARCN", 11, false);
    EXPECT_DOUBLE_EQ(onHand(widget), 20);
    const db::Result r = sql("select qty, unitamt, netamt, sellprice from stokmove where trantype='ARCN'");
    ASSERT_EQ(r.rows.size(), 1);
    for (const char* f : {"qty", "unitamt", "netamt", "sellprice"}) EXPECT_DOUBLE_EQ(r.value(0, f).toDouble(), 0) << f;
    // Reversing the cancelled rows again changes nothing.
    ReverseStockMovements("ARCN", 11, false);
    EXPECT_DOUBLE_EQ(onHand(widget), 20);
}

TEST_F(StockPostingTest, ConsignmentSalesGoWithTheirInvoiceOnlyWhenAskedFor)
{
    PostStockMovement(line(widget, "INV", 2, 30));
    PostStockMovement(line(widget, "CSNS", 2, 30));
    // Without the setting, only the INV movement goes; the CSNS with the same number stays.
    ReverseStockMovements("INV", 30, true);
    EXPECT_EQ(count("stokmove"), 1);
    PostStockMovement(line(widget, "INV", 2, 30));
    Settings[slot::ReverseConsignmentSales] = true;
    ReverseStockMovements("INV", 30, true);
    EXPECT_EQ(count("stokmove"), 0);
    // With the setting on, the CSNS goes too: its +2 and the invoice's −2 both come off, leaving
    // 0.
    EXPECT_DOUBLE_EQ(onHand(widget), 0);
}

TEST_F(StockPostingTest, NegativeOpeningBalancesTakeBackExactly)
{
    // Opening balances are saved by taking the old ones back and posting
    // the new ones; saving twice must leave every quantity as it was.
    auto saveOpening = [&](double qty) {
        const db::Result old = sql("select stkrecno, isin, qty from stokmove where ob");
        for (const auto& row : old.rows) AdjustQtyOnHand(row[0].toInt(), !row[1].toBool(), row[2].toDouble());
        sql("delete from stokmove where ob");
        StockMovement m = line(widget, "STOB", qty, -1);
        m.ob = true;
        PostStockMovement(m);
    };
    saveOpening(-6);
    EXPECT_DOUBLE_EQ(onHand(widget), -6);
    EXPECT_TRUE(scalar("select isissue from stokmove").toBool());
    // An opening of −6 is stored as 6 flagged as an issue, with netamt 6 × 2.5 = 15.
    EXPECT_DOUBLE_EQ(scalar("select qty from stokmove").toDouble(), 6);
    EXPECT_DOUBLE_EQ(scalar("select netamt from stokmove").toDouble(), 15);
    // Saving again takes back the 6 issued before posting the new 6, so the quantity stays at −6
    // instead of reaching −12.
    saveOpening(-6);
    EXPECT_DOUBLE_EQ(onHand(widget), -6);
    saveOpening(4);
    EXPECT_DOUBLE_EQ(onHand(widget), 4);
    // The opening balances were posted under tranrecno −1, so they are reversed by that number.
    ReverseStockMovements("STOB", -1, true);
    EXPECT_DOUBLE_EQ(onHand(widget), 0);
}

TEST_F(StockPostingTest, TheTableModulePathMatchesTheStatementPath)
{
    dtaMod->tblStokdat.open();
    // The stock cursor's index is set to code so the check below can show that posting leaves it
    // as it was.
    dtaMod->tblStokdat.setIndexName("code");
    dtaMod->tblStokmove.open();
    PostStockMovement(line(widget, "INV", 5, 40));
    // The !NS line with the same number posts nothing, so one movement is left after the reversal.
    PostStockMovement(line(pseudo, "INV", 5, 40));
    EXPECT_EQ(dtaMod->tblStokdat.indexName(), QStringLiteral("code"));
    dtaMod->tblStokmove.close();
    // The reversal runs with the movement cursor closed and the stock cursor still open, and the
    // row it zeroes keeps its isinv flag.
    ReverseStockMovements("INV", 40, false);
    dtaMod->tblStokdat.close();
    EXPECT_DOUBLE_EQ(onHand(widget), 0);
    EXPECT_EQ(count("stokmove"), 1);
    EXPECT_TRUE(scalar("select isinv from stokmove").toBool());
}

TEST_F(StockPostingTest, ConsignmentQuantitiesCountOnlyInvoicedSales)
{
    const int other = addItem("G200", false);
    sql("insert into consign2 (salerecno, stkrecno, qtysold, qtyretn) values (5, :a, 0, 0)", {{"a", widget}});
    sql("insert into consign2 (salerecno, stkrecno, qtysold, qtyretn) values (5, :b, 0, 0)", {{"b", other}});
    sql("insert into consign2 (salerecno, stkrecno, qtysold, qtyretn) values (6, :a, 0, 0)", {{"a", widget}});
    sql("insert into csnsale (record, tranno, invrecno) values (1, 'CSNS1', 12)");
    sql("insert into csnsale (record, tranno, invrecno) values (2, 'CSNS2', 0)");
    sql("insert into csnretn (record, tranno) values (1, 'CSNR1')");
    sql("insert into csnsale2 (csnrecno, salerecno, stkrecno, maindesc, qty) values (5, 1, :a, 'W', 3)", {{"a", widget}});
    sql("insert into csnsale2 (csnrecno, salerecno, stkrecno, maindesc, qty) values (5, 2, :a, 'W', 4)", {{"a", widget}});
    sql("insert into csnsale2 (csnrecno, salerecno, stkrecno, maindesc, qty) values (6, 1, :a, 'W', 9)", {{"a", widget}});
    sql("insert into csnretn2 (csnrecno, salerecno, stkrecno, maindesc, qty) values (5, 1, :b, 'G', 2)", {{"b", other}});
    sql("insert into csnretn2 (csnrecno, salerecno, stkrecno, maindesc, qty) values (5, 1, :a, 'W', 1)", {{"a", widget}});
    // Only consign2 rows of sale 5 are recounted. The sale of 9 under consignment 6 leaves the
    // sale 6 row at 0.
    UpdateConsignmentQuantities(5);
    const db::Result r = sql("select stkrecno, qtysold, qtyretn from consign2 where salerecno=5 order by stkrecno");
    ASSERT_EQ(r.rows.size(), 2);
    // Of the two sale lines for the widget, only the one whose csnsale record has a nonzero
    // invrecno is counted.
    EXPECT_DOUBLE_EQ(r.value(0, "qtysold").toDouble(), 3);  // the uninvoiced sale of 4 does not count
    EXPECT_DOUBLE_EQ(r.value(0, "qtyretn").toDouble(), 1);
    EXPECT_DOUBLE_EQ(r.value(1, "qtysold").toDouble(), 0);
    // Returns are counted whatever their sale, so the other item shows 2 returned and nothing
    // sold.
    EXPECT_DOUBLE_EQ(r.value(1, "qtyretn").toDouble(), 2);
    EXPECT_DOUBLE_EQ(scalar("select qtysold from consign2 where salerecno=6").toDouble(), 0);
}

}  // namespace
