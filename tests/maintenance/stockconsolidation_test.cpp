// The stock consolidation keeps the stock ledger true. Books made through
// the saves (purchases, an invoice, a cash sale, a credit note, stock
// adjustments and a consignment) are brought forward at 30/06/2024 with the
// costs never refreshed: what comes forward is the stock's cost at that
// date, as when the costs were refreshed first; a rebuild or a cost refresh
// afterwards neither posts the consolidated documents again nor moves the
// figures; and the value at the date, the item's value and the valuation
// report agree to the cent, under every costing method.

#include "tests/documents/docfixture.h"
#include "tests/ledger/glfixture.h"

#include "core/dtaqry.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "documents/consignmentjobs.h"
#include "documents/consignments.h"
#include "documents/stockadjustments.h"
#include "ledger/gltransactions.h"
#include "maintenance/rebuild.h"
#include "maintenance/stockrefresh.h"
#include "maintenance/yearend.h"
#include "platform/db/query.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/ui/jobrunner.h"
#include "reports/headingspipeline.h"
#include "reports/stockreports.h"
#include "services/batchrules.h"
#include "services/postingplan.h"

#include <QBuffer>
#include <QHash>

namespace {

const QDate C(2024, 6, 30);

class StockConsolidation : public DocFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        readyForStockJobs(method());
        options.databaseName = QStringLiteral("MyData");
        re = account("RE", "RE");
        sql("update stokdat set stdcost=6.00 where record=:r", {{"r", item1}});
        sql("update stokdat set stdcost=2.50 where record=:r", {{"r", item2}});
    }

    // The parameter names the costing method, and after a colon what a
    // test runs it through.
    QString method() const { return QString::fromLatin1(GetParam() ? GetParam() : "FIFO").section(':', 0, 0); }
    QString variant() const { return QString::fromLatin1(GetParam() ? GetParam() : "").section(':', 1); }

    DocumentSaveResult save(DocumentSaveRequest r, const QDate& date)
    {
        r.header.date = date;
        totals(r);
        const DocumentSaveResult res = SaveDocument(r);
        EXPECT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
        return res;
    }

    // Everything dated up to C but the last two purchases and sale.
    void fillBooks()
    {
        save(request(DocKind::ApInvoice, "C001", {line(item1, 10, 5.00, 0, PUR), line(item2, 10, 2.00, 0, PUR)}, "PI-1"),
             QDate(2024, 4, 2));
        save(request(DocKind::ApInvoice, "C001", {line(item1, 20, 6.50, 0, PUR), line(item2, 10, 3.00, 0, PUR)}, "PI-2"),
             QDate(2024, 4, 10));
        const QString invoice =
            save(request(DocKind::SalesInvoice, "D001", {line(item1, 7, 20.00, 0), line(item2, 5, 10.00, 0)}),
                 QDate(2024, 4, 15))
                .number;
        DocumentSaveRequest cash = request(DocKind::SalesInvoice, "!CASH", {line(item1, 2, 20.00, 0)});
        cash.cashSale = true;
        save(cash, QDate(2024, 4, 20));
        DocLine back = line(item1, 1, 20.00, 0, SRET);
        back.invno = invoice;
        save(request(DocKind::ArCreditNote, "D001", {back}), QDate(2024, 4, 25));
        StockAdjustmentHeader adj;
        adj.date = QDate(2024, 5, 2);
        adj.tranno = QStringLiteral("SA001");
        const StockAdjustmentSaveResult a = SaveStockAdjustment(
            adj,
            {StockAdjustmentLine{.stkrecno = item1, .qty = 3, .unitamt = 7.01, .netamt = 21.03, .isincqty = true},
             StockAdjustmentLine{.stkrecno = item2, .qty = 2, .isdecqty = true}},
            true, "Stock Adjustments");
        ASSERT_TRUE(a.saved) << a.error.toStdString();
        // A consignment stays out of every consolidation.
        save(request(DocKind::Consignment, "D001", {line(item1, 3, 20.00, 0)}), QDate(2024, 5, 5));
        // After C: bought and sold again.
        save(request(DocKind::ApInvoice, "C001", {line(item1, 5, 8.00, 0, PUR)}, "PI-3"), QDate(2024, 7, 10));
        save(request(DocKind::SalesInvoice, "D001", {line(item1, 4, 20.00, 0)}), QDate(2024, 7, 15));
    }

    ui::JobResult bringForward(const QDate& date)
    {
        ui::SyncJobRunner runner;
        return runner.run(options, [date](ui::JobReport& r) {
            StockBringForwardJob(r, date, QStringLiteral("Bring Forward Stock Ledger"));
        });
    }
    // The year-end closing that brings the balances forward.
    void closeBringingForward(const QDate& date)
    {
        YearEndOptions o;
        o.CloseDate = date;
        o.KeepClosedData = false;
        o.RERecNo = re;
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, [o](ui::JobReport& r) { YearEndClosingJob(r, o); }).committed());
    }
    void refresh()
    {
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, [](ui::JobReport& r) { RefreshStockCostsJob(r, true, false); }).committed());
    }
    void rebuild()
    {
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, [](ui::JobReport& r) { RebuildLedgersJob(r, RebuildOptions()); }).committed());
    }

    // The road the parameter names after its colon: none (without the
    // job), the stock bring-forward at C, or the year-end closing that
    // brings forward at C and the rebuild the main window runs after it.
    void takeTheRoad()
    {
        const QString road = variant();
        if (road == QLatin1String("bring forward")) {
            ASSERT_TRUE(bringForward(C).committed());
        }
        if (road == QLatin1String("closing")) {
            closeBringingForward(C);
            rebuild();
            // The closing moved the year on; the later documents are the
            // closed year's second half.
            sql("update prefer set entrydate1='2024-01-01', entrydate2='2024-12-31'");
            Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
        }
    }

    // The stock ledger saved aside and put back, so that one set of books
    // can be brought forward two ways.
    void keep()
    {
        for (const char* t : {"stokmove", "stokdat", "stokob", "stokadj", "stokadj2", "prefer"}) {
            sql(QStringLiteral("drop table if exists kept_%1").arg(QLatin1String(t)));
            sql(QStringLiteral("create table kept_%1 as select * from %1").arg(QLatin1String(t)));
        }
    }
    void restore()
    {
        for (const char* t : {"stokmove", "stokdat", "stokob", "stokadj", "stokadj2", "prefer"}) {
            sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
            sql(QStringLiteral("insert into %1 select * from kept_%1").arg(QLatin1String(t)));
        }
        sql("delete from stkclose");
    }

    // Each item's consolidated quantity and value up to a date, as the
    // movements stand.
    QStringList standing(const QDate& upTo)
    {
        QStringList out;
        for (const db::Row& r :
             sql("select s.code, sum(if(m.isin,m.qty,-m.qty)), sum(if(m.isin,m.netamt,-m.netamt)) from stokmove m join "
                 "stokdat s on s.record=m.stkrecno where m.trandate<=:d and not m.trantype in "
                 "('CSN','CSNR','CSNCRCT','CSNCR') group by s.code order by s.code",
                 {{"d", upTo}})
                 .rows)
            out << QStringLiteral("%1 %2 %3").arg(r[0].toString()).arg(r[1].toDouble(), 0, 'f', 2).arg(r[2].toDouble(), 0, 'f', 2);
        return out;
    }
    // What the consolidation brought forward: "CODE qty value unit".
    QStringList broughtForward()
    {
        QStringList out;
        for (const db::Row& r : sql("select s.code, m.qty, m.netamt, m.unitamt, m.trandate from stokmove m join stokdat s on "
                                    "s.record=m.stkrecno where m.ob and m.ref='*B/F*' order by s.code")
                                    .rows)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(r[0].toString())
                       .arg(r[1].toDouble(), 0, 'f', 2)
                       .arg(r[2].toDouble(), 0, 'f', 2)
                       .arg(r[3].toDouble(), 0, 'f', 2)
                       .arg(r[4].toDate().toString(Qt::ISODate));
        return out;
    }
    // Each item's figures: "CODE onhand value".
    QStringList figures()
    {
        QStringList out;
        for (const db::Row& r : sql("select code, qtyonhand, currcost from stokdat where not nonstock order by code").rows)
            out << QStringLiteral("%1 %2 %3").arg(r[0].toString()).arg(r[1].toDouble(), 0, 'f', 2).arg(r[2].toDouble(), 0, 'f', 2);
        return out;
    }
    // Every stock movement but its record, sorted.
    QStringList movements() { return dump({"stokmove"}); }
    // Every row of the tables but its record, sorted.
    QStringList dump(const QStringList& tables)
    {
        QStringList out;
        for (const QString& t : tables) out << rowsOf(t);
        return out;
    }
    QStringList rowsOf(const QString& table)
    {
        QStringList out;
        const db::Result r = sql("select * from " + table);
        for (const db::Row& row : r.rows) {
            QStringList cells;
            for (int i = 0; i < row.size(); ++i) {
                if (r.columns.at(i).compare("record", Qt::CaseInsensitive) == 0) continue;
                cells << r.columns.at(i).toLower() + "=" + row[i].toString();
            }
            out << cells.join('|');
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The valuation report's carried-forward value and quantity of each
    // item up to a date: "CODE qty value".
    QStringList valuation(const QDate& upTo)
    {
        db::Query q{QStringLiteral("MyData")};
        q.setSqlText(dtaQry->qryStkv.sqlText());
        EXPECT_TRUE(BuildStockReport(StockCriteria{mod::PrintStockValuationReport, QStringLiteral("!!"),
                                                   QStringLiteral("zz"), upTo, upTo, false},
                                     q)
                        .ok);
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(q.fieldByName(QStringLiteral("code")).asString())
                       .arg(q.fieldByName(QStringLiteral("cfqty")).asFloat(), 0, 'f', 2)
                       .arg(q.fieldByName(QStringLiteral("cfcost")).asFloat(), 0, 'f', 2);
        return out;
    }

    ui::JobOptions options;
    int re = 0;
};

// Never refreshed, the sales' movements carry what they sold for; the
// consolidation costs them first and brings forward the same as when the
// costs were refreshed before it.
TEST_P(StockConsolidation, BringsStockForwardAtItsCostWhetherOrNotCostsWereRefreshed)
{
    fillBooks();
    keep();
    // The sales still carry their selling amounts.
    ASSERT_EQ(scalar("select netamt from stokmove where trantype='INV' and stkrecno=:i and trandate='2024-04-15'",
                     {{"i", item1}})
                  .toDouble(),
              140.00);
    refresh();
    const QStringList costed = standing(C);
    ASSERT_TRUE(bringForward(C).committed());
    const QStringList refreshedFirst = broughtForward();
    refresh();
    const QStringList afterRefreshedFirst = figures();

    restore();
    ASSERT_TRUE(bringForward(C).committed());
    EXPECT_EQ(broughtForward(), refreshedFirst);
    // Brought forward at what the stock was worth at the end of C.
    // Its unit amount is the value over the quantity, but under the moving
    // average, where it is the average the method carried.
    QStringList expected;
    const QStringList forward = broughtForward();
    for (qsizetype i = 0; i < costed.size(); ++i) {
        const QStringList p = costed[i].split(' ');
        const QString unit = method() == QLatin1String("MA")
                                 ? forward.value(i).section(' ', 3, 3)
                                 : QString::number(RoundDecimals(2, p[2].toDouble() / p[1].toDouble()), 'f', 2);
        expected << QStringLiteral("%1 %2 %3 %4 2024-07-01").arg(p[0], p[1], p[2], unit);
    }
    EXPECT_EQ(forward, expected);
    if (method() == QLatin1String("MA")) {
        // 25 at 153.03 carry the average 6.12; 13 at 32.50 carry 2.50.
        EXPECT_EQ(forward, (QStringList{"ITEM1 25.00 153.03 6.12 2024-07-01", "ITEM2 13.00 32.50 2.50 2024-07-01"}));
    }
    if (method() == QLatin1String("FIFO")) {
        // 1 at 5.00, 21 at 6.50 and 3 at 7.01; 3 at 2.00 and 10 at 3.00.
        EXPECT_EQ(broughtForward(), (QStringList{"ITEM1 25.00 162.53 6.50 2024-07-01", "ITEM2 13.00 36.00 2.77 2024-07-01"}));
    }
    refresh();
    EXPECT_EQ(figures(), afterRefreshedFirst);
    // The consignment stays as it was; the quantities on hand too.
    EXPECT_EQ(scalar("select count(*) from stokmove where trantype='CSN'").toInt(), 1);
    EXPECT_EQ(figures().first().section(' ', 1, 1), "23.00");
}

// A rebuild posts again every document, but not the stock of those the
// consolidation took in; neither it nor a refresh moves a figure, however
// often they run.
TEST_P(StockConsolidation, RebuildsAndRefreshesKeepTheConsolidation)
{
    fillBooks();
    ASSERT_TRUE(bringForward(C).committed());
    refresh();  // as the main window runs after the job
    const QStringList held = figures();
    const QStringList rows = movements();
    const QString gl = scalar("select count(*) || ':' || sum(debit) from gledger").toString();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        rebuild();
        EXPECT_EQ(scalar("select count(*) from stokmove where trandate<=:d and not trantype in ('CSN','CSNR','CSNCRCT','CSNCR')",
                         {{"d", C}})
                      .toInt(),
                  0);
        refresh();
        EXPECT_EQ(figures(), held);
        EXPECT_EQ(movements(), rows);
    }
    // The documents of the period still post their GL and party rows.
    EXPECT_EQ(scalar("select count(*) || ':' || sum(debit) from gledger").toString(), gl);
    EXPECT_GT(scalar("select count(*) from gledger where trandate<=:d and trantype='INV'", {{"d", C}}).toInt(), 0);
}

// The value at the date, the item's value and the valuation report agree
// to the cent: 13 at 36.00 is 2.77 a unit, and 13 x 2.77 would be 36.01;
// under a moving average 25 at 153.03 is 6.12, and 25 x 6.12 is 153.00.
TEST_P(StockConsolidation, TheConsolidatedValueHoldsToTheCent)
{
    fillBooks();
    ASSERT_TRUE(bringForward(C).committed());
    refresh();
    const QStringList forward = broughtForward();
    ASSERT_EQ(forward.size(), 2);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run ? "after a rebuild" : "after the job");
        const QString item2Forward = forward[1].section(' ', 0, 2);
        // Nothing of ITEM2 moved after C: its value is what came forward.
        EXPECT_EQ(figures()[1], item2Forward);
        EXPECT_EQ(valuation(C.addDays(1))[1], item2Forward);
        // ITEM1's value and the report's agree after later movements too.
        const QStringList v = valuation(QDate(2024, 12, 31));
        EXPECT_EQ(v[0], figures()[0]);
        rebuild();
        refresh();
    }
}

// The same after a year-end closing that brings forward, and the rebuild
// the main window runs after it.
TEST_P(StockConsolidation, TheClosingsConsolidationHoldsToTheCent)
{
    fillBooks();
    closeBringingForward(C);
    rebuild();
    const QStringList forward = broughtForward();
    ASSERT_EQ(forward.size(), 2);
    const QString item2Forward = forward[1].section(' ', 0, 2);
    EXPECT_EQ(figures()[1], item2Forward);
    EXPECT_EQ(valuation(C.addDays(1))[1], item2Forward);
    EXPECT_EQ(valuation(QDate(2024, 12, 31))[0], figures()[0]);
}

INSTANTIATE_TEST_SUITE_P(EveryCostingMethod, StockConsolidation, ::testing::Values("FIFO", "LIFO", "MA", "SC"));

// The job records what it did, shuts only the stock ledger, and a later
// date moves the shut forward while an earlier one opens nothing.
class StockConsolidationRecord : public StockConsolidation {};

TEST_P(StockConsolidationRecord, TheJobRecordsItsDateAndShutsTheStockLedgerAlone)
{
    fillBooks();
    const QStringList untouched{"prefer", "gledger", "arledger", "apledger", "glclose"};
    const QStringList before = dump(untouched);
    ASSERT_TRUE(bringForward(C).committed());
    EXPECT_EQ(sql("select closedate from stkclose").rows.size(), 1);
    EXPECT_EQ(dump(untouched), before);
    EXPECT_EQ(scalar("select count(*) from glclose").toInt(), 0);
    const ClosedYear closed = ReadClosedYear();
    EXPECT_EQ(closed.stockConsolidatedUpTo, C);
    EXPECT_FALSE(closed.broughtForwardUpTo.isValid());
    const QDate inIt(2024, 6, 15);
    EXPECT_EQ(CheckClosedPeriod(inIt), "");
    EXPECT_EQ(CheckStockClosedPeriod(inIt), "Date cannot be earlier than 01/07/2024");
    // What a window marking the date adds says why: the year is not closed.
    EXPECT_TRUE(EntryDateAdvice(CheckStockClosedPeriod(inIt)).startsWith("Stock movements up to that day were brought forward"));
    sql("insert into glclose (closedate, keepdata) values ('2024-06-30', True)");
    EXPECT_TRUE(EntryDateAdvice(CheckStockClosedPeriod(inIt)).startsWith("Earlier dates belong to a closed fiscal year"));
    sql("delete from glclose");
    // A journal of the period still saves: no GL period is shut.
    GLTranSave journal = testsupport::glTransaction("1", {testsupport::glLine(S, 10, 0), testsupport::glLine(PUR, 0, 10)}, 3);
    journal.header.trandate = inIt;
    const GLTranSaveResult saved = SaveGLTransaction(journal);
    EXPECT_TRUE(saved.ok) << saved.outcome.message.toStdString();
    EXPECT_EQ(CheckStockClosedPeriod(C.addDays(1)), "");

    ASSERT_TRUE(bringForward(QDate(2024, 5, 31)).committed());
    EXPECT_EQ(CheckStockClosedPeriod(inIt), "Date cannot be earlier than 01/07/2024");
    ASSERT_TRUE(bringForward(QDate(2024, 7, 31)).committed());
    EXPECT_EQ(CheckStockClosedPeriod(QDate(2024, 7, 20)), "Date cannot be earlier than 01/08/2024");
    // Consolidated again with everything older, the stock is still whole.
    refresh();
    EXPECT_EQ(figures().first().section(' ', 1, 1), "23.00");
}

INSTANTIATE_TEST_SUITE_P(Fifo, StockConsolidationRecord, ::testing::Values("FIFO"));

// The year-end closing that brings balances forward consolidates the stock
// the same way: 10 bought at 50.00 with 2 sold at 100.00 come forward as
// 8 at 50.00, at a year end and mid-year alike, and rebuilds keep it.
class ClosingConsolidation : public StockConsolidation {};

TEST_P(ClosingConsolidation, BringsStockForwardAtCost)
{
    for (const QDate& close : {QDate(2024, 6, 30), QDate(2024, 12, 31)}) {
        SCOPED_TRACE(close.toString(Qt::ISODate).toStdString());
        sql("delete from stkclose");
        sql("delete from glclose");
        sql("update prefer set currentyear=2024, entrydate1='2023-01-01', entrydate2='2024-12-31'");
        save(request(DocKind::ApInvoice, "C001", {line(item1, 10, 50.00, 0, PUR)}, "PI-" + close.toString("MM")),
             QDate(2024, 4, 2));
        save(request(DocKind::SalesInvoice, "D001", {line(item1, 2, 100.00, 0)}), QDate(2024, 4, 15));
        closeBringingForward(close);
        const QString date = close.addDays(1).toString(Qt::ISODate);
        EXPECT_EQ(broughtForward(), QStringList{"ITEM1 8.00 400.00 50.00 " + date});
        rebuild();  // as the main window does after the closing
        rebuild();
        EXPECT_EQ(broughtForward(), QStringList{"ITEM1 8.00 400.00 50.00 " + date});
        EXPECT_EQ(figures().first(), "ITEM1 8.00 400.00");
        sql("delete from stokmove");
        sql("delete from stokob");
        sql("update stokdat set qtyonhand=0");
    }
}

INSTANTIATE_TEST_SUITE_P(Fifo, ClosingConsolidation, ::testing::Values("FIFO"));

// Stock comes forward with its value, whatever the signs of the two. ITEM1
// is sold before it is bought: -1 worth 25.00 at the date (15.00 at a
// standard cost of 5.00). ITEM2 is bought at 1.00 and issued at a standard
// cost of 5.00: 2 worth -2.00. ITEM3, 10 at 3.00 and 10 at 3.33, is 20 worth
// 63.30, and the moving average carries 3.17, not 3.165. After the date each
// is bought again; where the method keeps one average each is issued too,
// and costs what it would have cost without the bring-forward.
class StockSigns : public StockConsolidation {
protected:
    void SetUp() override
    {
        StockConsolidation::SetUp();
        item3 = stock("ITEM3", 10.00);
        sql("update stokdat set qtyonhand=0 where record=:r", {{"r", item3}});
        sql("update stokdat set stdcost=5.00 where record in (:a, :b)", {{"a", item1}, {"b", item2}});
        sql("update stokdat set stdcost=3.00 where record=:r", {{"r", item3}});
        sql("update prefer set allownegstkqty=True");
    }
    bool oneAverage() const { return method() == QLatin1String("MA") || method() == QLatin1String("SC"); }

    void upToTheDate()
    {
        save(request(DocKind::SalesInvoice, "D001", {line(item1, 2, 20.00, 0)}), QDate(2024, 4, 2));
        save(request(DocKind::ApInvoice, "C001", {line(item1, 1, 25.00, 0, PUR), line(item2, 3, 1.00, 0, PUR)}, "PI-1"),
             QDate(2024, 4, 3));
        save(request(DocKind::ApInvoice, "C001", {line(item3, 10, 3.00, 0, PUR)}, "PI-2"), QDate(2024, 4, 3));
        save(request(DocKind::ApInvoice, "C001", {line(item3, 10, 3.33, 0, PUR)}, "PI-3"), QDate(2024, 4, 4));
        save(request(DocKind::SalesInvoice, "D001", {line(item2, 1, 12.00, 0)}), QDate(2024, 4, 5));
    }
    void afterTheDate()
    {
        // Issued short again before anything comes in: at the cost it was
        // short at (the average, or under FIFO and LIFO the 25.00 the
        // purchase left in the layers beside the shortfall).
        save(request(DocKind::SalesInvoice, "D001", {line(item1, 1, 20.00, 0)}), QDate(2024, 7, 5));
        save(request(DocKind::ApInvoice, "C001", {line(item1, 5, 10.00, 0, PUR), line(item2, 2, 1.50, 0, PUR)}, "PI-4"),
             QDate(2024, 8, 1));
        if (oneAverage())
            save(request(DocKind::SalesInvoice, "D001", {line(item2, 1, 12.00, 0), line(item3, 5, 12.00, 0)}),
                 QDate(2024, 8, 5));
    }
    // The opening rows as the opening-stock windows read them: "CODE qty
    // value".
    QStringList openingRows()
    {
        QStringList out;
        for (const db::Row& r :
             sql("select s.code, o.qty, o.netamt from stokob o join stokdat s on s.record=o.stkrecno order by s.code").rows)
            out << QStringLiteral("%1 %2 %3").arg(r[0].toString()).arg(r[1].toDouble(), 0, 'f', 2).arg(r[2].toDouble(), 0, 'f', 2);
        return out;
    }
    int item3 = 0;
};

TEST_P(StockSigns, EveryQuantityAndValueIsAsWithoutTheJob)
{
    // Worked by hand from the costing rules.
    const QHash<QString, QStringList> atTheDate{
        {"FIFO", {"ITEM1 -1.00 25.00", "ITEM2 2.00 2.00", "ITEM3 20.00 63.30"}},
        {"LIFO", {"ITEM1 -1.00 25.00", "ITEM2 2.00 2.00", "ITEM3 20.00 63.30"}},
        {"MA", {"ITEM1 -1.00 25.00", "ITEM2 2.00 2.00", "ITEM3 20.00 63.30"}},
        {"SC", {"ITEM1 -1.00 15.00", "ITEM2 2.00 -2.00", "ITEM3 20.00 63.30"}}};
    const QHash<QString, QStringList> afterwards{
        // ITEM1: -1 worth 25.00, 1 sold at 25.00, 5 bought at 10.00.
        {"FIFO", {"ITEM1 3.00 50.00", "ITEM2 4.00 5.00", "ITEM3 20.00 63.30"}},
        {"LIFO", {"ITEM1 3.00 50.00", "ITEM2 4.00 5.00", "ITEM3 20.00 63.30"}},
        // Issued short at 25.00, as it was short at; 5 of ITEM3 at 3.17.
        {"MA", {"ITEM1 3.00 50.00", "ITEM2 3.00 3.75", "ITEM3 15.00 47.45"}},
        {"SC", {"ITEM1 3.00 60.00", "ITEM2 3.00 -4.00", "ITEM3 15.00 48.30"}}};
    upToTheDate();
    refresh();
    ASSERT_EQ(figures(), atTheDate.value(method()));

    const QString road = variant();
    takeTheRoad();
    if (!road.isEmpty()) {
        refresh();
        EXPECT_EQ(figures(), atTheDate.value(method()));
        // Each with its own signs, as the opening-stock windows read them.
        EXPECT_EQ(openingRows(), atTheDate.value(method()));
    }
    afterTheDate();
    refresh();
    EXPECT_EQ(figures(), afterwards.value(method()));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        rebuild();
        refresh();
        EXPECT_EQ(figures(), afterwards.value(method()));
    }
    // The item's value and the valuation report agree.
    EXPECT_EQ(valuation(QDate(2024, 12, 31)), afterwards.value(method()));
}

INSTANTIATE_TEST_SUITE_P(EveryCostingMethodAndRoad, StockSigns,
                         ::testing::Values("FIFO", "FIFO:bring forward", "FIFO:closing", "LIFO", "LIFO:bring forward",
                                           "LIFO:closing", "MA",
                                           "MA:bring forward", "MA:closing", "SC", "SC:bring forward", "SC:closing"));

// Consigned goods through a consolidation. ITEM1 is bought (10 at 5.00)
// and sent out on two deliveries: DA's 4 are sold and invoiced before the
// date, DB's 3 are 1 returned, 1 sold and invoiced before the date and 1
// after it. ITEM2, creditors' consignment stock, is bought too (10 at 2.00),
// 5 more come in on a creditor's receipt, 3 are sold (extracted and
// numbered as the creditor's sale) and 1 goes back to the creditor. At the
// date the layers hold ITEM1 5 at 5.00 and ITEM2 7 at 2.00, whatever lies on
// consignment; brought forward or not, every later sale costs the same and
// the consignment lines keep their quantities.
class StockConsignments : public StockConsolidation {
protected:
    void SetUp() override
    {
        StockConsolidation::SetUp();
        sql("update stokdat set iscsnc=True where record=:r", {{"r", item2}});
    }
    CsnLine csnLine(int item, double qty, qint64 csn = 0)
    {
        CsnLine l;
        l.stkrecno = item;
        l.maindesc = scalar("select code from stokdat where record=:r", {{"r", item}}).toString() + " name";
        l.qty = qty;
        l.csnrecno = static_cast<int>(csn);
        return l;
    }
    qint64 saveCsn(CsnKind kind, int party, const QDate& date, const QVector<CsnLine>& lines, const QString& tranno = {})
    {
        CsnHeader h;
        h.arprecno = party;
        h.date = date;
        h.tranno = tranno;
        const CsnSaveResult r = SaveConsignmentDocument(kind, h, lines, true);
        EXPECT_GT(r.record, 0);
        return r.record;
    }
    // A debtors' consignment sale of one line, invoiced by the invoice
    // generation, dated like the sale.
    void sellOnConsignment(qint64 delivery, double qty, const QDate& date)
    {
        CsnLine sold = csnLine(item1, qty, delivery);
        sold.unitp = 20.00;
        sold.glrecno = S;
        ComputeCsnSaleLineAmounts(sold, 0.0);
        saveCsn(CsnKind::DebtorSale, debtor, date, {sold});
        ui::SyncJobRunner runner;
        const ConsignmentInvoiceCriteria criteria{{}, {}, date, date, 3, "Generate Invoices"};
        ASSERT_TRUE(runner.run(options, [&](ui::JobReport& r) { GenerateConsignmentInvoices(r, criteria); }).committed());
    }
    void upToTheDate()
    {
        save(request(DocKind::ApInvoice, "C001", {line(item1, 10, 5.00, 0, PUR), line(item2, 10, 2.00, 0, PUR)}, "PI-1"),
             QDate(2024, 4, 2));
        const qint64 da = save(request(DocKind::Consignment, "D001", {line(item1, 4, 20.00, 0)}), QDate(2024, 4, 3)).record;
        db = save(request(DocKind::Consignment, "D001", {line(item1, 3, 20.00, 0)}), QDate(2024, 4, 4)).record;
        sellOnConsignment(da, 4, QDate(2024, 4, 5));
        saveCsn(CsnKind::DebtorReturn, debtor, QDate(2024, 4, 6), {csnLine(item1, 1, db)});
        sellOnConsignment(db, 1, QDate(2024, 4, 8));
        const qint64 receipt = saveCsn(CsnKind::CreditorReceipt, creditor, QDate(2024, 4, 9), {csnLine(item2, 5)}, "CR-1");
        save(request(DocKind::SalesInvoice, "D001", {line(item2, 3, 8.00, 0)}), QDate(2024, 4, 10));
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner
                        .run(options, [](ui::JobReport& r) {
                            ExtractCreditorConsignmentSales(r, QDate(2024, 4, 12), QStringLiteral("csnextract.dat"));
                        })
                        .committed());
        ASSERT_TRUE(runner.run(options, [](ui::JobReport& r) { AssignCreditorConsignmentSaleNumbers(r); }).committed());
        saveCsn(CsnKind::CreditorReturn, creditor, QDate(2024, 4, 15), {csnLine(item2, 1, receipt)});
    }
    void afterTheDate()
    {
        sellOnConsignment(db, 1, QDate(2024, 7, 5));
        save(request(DocKind::SalesInvoice, "D001", {line(item1, 3, 20.00, 0)}), QDate(2024, 8, 1));
        save(request(DocKind::SalesInvoice, "D001", {line(item2, 4, 8.00, 0)}), QDate(2024, 8, 2));
        save(request(DocKind::ApInvoice, "C001", {line(item1, 10, 8.00, 0, PUR), line(item2, 5, 3.50, 0, PUR)}, "PI-2"),
             QDate(2024, 9, 1));
        save(request(DocKind::SalesInvoice, "D001", {line(item1, 5, 20.00, 0), line(item2, 4, 8.00, 0)}),
             QDate(2024, 10, 1));
    }
    // What each sale after the date cost: "dd/mm CODE amount".
    std::string laterCosts()
    {
        QStringList out;
        for (const db::Row& r : sql("select m.trandate, s.code, m.netamt from stokmove m join stokdat s on "
                                    "s.record=m.stkrecno where m.trantype='INV' and m.trandate>:d order by m.trandate, s.code",
                                    {{"d", C}})
                                    .rows)
            out << QStringLiteral("%1 %2 %3").arg(r[0].toDate().toString("dd/MM"), r[1].toString()).arg(r[2].toDouble(), 0, 'f', 2);
        return out.join(" | ").toStdString();
    }
    // Every consignment line's quantities: "table stock qty sold returned".
    std::string consignmentLines()
    {
        QStringList out;
        for (const char* t : {"consign2", "csncrct2"})
            for (const db::Row& r : sql(QStringLiteral("select stkrecno, qty, qtysold, qtyretn from %1 order by record")
                                            .arg(QLatin1String(t)))
                                        .rows)
                out << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(QLatin1String(t))
                           .arg(r[0].toInt())
                           .arg(r[1].toDouble(), 0, 'f', 2)
                           .arg(r[2].toDouble(), 0, 'f', 2)
                           .arg(r[3].toDouble(), 0, 'f', 2);
        return out.join(" | ").toStdString();
    }
    std::string shownFigures() { return figures().join(" | ").toStdString(); }
    qint64 db = 0;
};

TEST_P(StockConsignments, EveryCostAndQuantityIsAsWithoutTheJob)
{
    // At the date: ITEM1 5 at 5.00 in the layers, 1 of them out on DB, so 4
    // on hand; ITEM2 7 at 2.00 in the layers (the sale of 3 came out of
    // them) and the creditor's 5 less the 1 sent back: 11 on hand.
    const std::string atTheDate = "ITEM1 4.00 25.00 | ITEM2 11.00 14.00";
    // After it. ITEM1: 1 (DB's last) at 5.00, 3 at 5.00, 10 bought at 8.00,
    // 5 sold: FIFO 1 x 5.00 + 4 x 8.00 = 37.00, LIFO 5 x 8.00 = 40.00, MA
    // at R((5.00 + 80.00) / 11) = 7.73, 38.65. ITEM2: 4 at 2.00, 5 bought at
    // 3.50, 4 sold: FIFO 3 x 2.00 + 3.50 = 9.50 at R(9.50 / 4) = 2.38 a
    // unit, 9.52; LIFO 4 x 3.50 = 14.00; MA at R((6.00 + 17.50) / 8) = 2.94,
    // 11.76.
    const QString before = "05/07 ITEM1 5.00 | 01/08 ITEM1 15.00 | 02/08 ITEM2 8.00 | ";
    const QHash<QString, QString> costs{{"FIFO", before + "01/10 ITEM1 37.00 | 01/10 ITEM2 9.52"},
                                        {"LIFO", before + "01/10 ITEM1 40.00 | 01/10 ITEM2 14.00"},
                                        {"MA", before + "01/10 ITEM1 38.65 | 01/10 ITEM2 11.76"}};
    const QHash<QString, QString> afterwards{{"FIFO", "ITEM1 6.00 48.00 | ITEM2 8.00 13.98"},
                                             {"LIFO", "ITEM1 6.00 45.00 | ITEM2 8.00 9.50"},
                                             {"MA", "ITEM1 6.00 46.35 | ITEM2 8.00 11.74"}};
    upToTheDate();
    refresh();
    ASSERT_EQ(shownFigures(), atTheDate);
    const std::string lines = consignmentLines();

    const QString road = variant();
    takeTheRoad();
    if (!road.isEmpty()) {
        // What the layers held comes forward; the consignments stand.
        EXPECT_EQ(broughtForward().join(" | ").toStdString(), "ITEM1 5.00 25.00 5.00 2024-07-01 | ITEM2 7.00 14.00 2.00 2024-07-01");
        refresh();
        EXPECT_EQ(shownFigures(), atTheDate);
        EXPECT_EQ(consignmentLines(), lines);
    }
    afterTheDate();
    refresh();
    EXPECT_EQ(laterCosts(), costs.value(method()).toStdString());
    EXPECT_EQ(shownFigures(), afterwards.value(method()).toStdString());
    const std::string linesAfter = consignmentLines();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        rebuild();
        refresh();
        EXPECT_EQ(laterCosts(), costs.value(method()).toStdString());
        EXPECT_EQ(shownFigures(), afterwards.value(method()).toStdString());
        EXPECT_EQ(consignmentLines(), linesAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, StockConsignments,
                         ::testing::Values("FIFO", "FIFO:bring forward", "FIFO:closing", "LIFO:bring forward",
                                           "LIFO:closing", "MA", "MA:bring forward", "MA:closing"));

// The stock reports after a consolidation, printed through the shipped
// templates: the opening movement and the brought-forward row the movement
// report makes of it count at the value they carry, to the cent and with
// its sign, where their unit amount (rounded) times their quantity would
// miss it; the report's balance agrees with the item's value and the
// valuation report's.
class ConsolidatedStockReports : public StockConsolidation {
protected:
    // The report of one item from From to the end of the year, as printed:
    // one text per detail row, its columns joined by spaces.
    QStringList printed(int Tag, const QString& Code, const QDate& From)
    {
        const bool movement = Tag == mod::PrintStockMovementReport;
        db::Query q{QStringLiteral("MyData")};
        q.setSqlText(movement ? dtaQry->qrystkmv.sqlText() : dtaQry->qryStkv.sqlText());
        EXPECT_TRUE(BuildStockReport(StockCriteria{Tag, Code, Code, From, QDate(2024, 12, 31), false}, q).ok);
        report::Report r;
        r.setTemplateFileName(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/") +
                              (movement ? QStringLiteral("repStmvd.rtm") : QStringLiteral("repStkv.rtm")));
        r.loadTemplate();
        report::QueryPipeline rows(movement ? QStringLiteral("pDbstkmv") : QStringLiteral("pDbstkv"), q);
        HeadingsPipeline headings;
        r.pipelines().add(headings);
        r.setPipeline(&rows);
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        report::TextDevice device(text);
        r.printTo(device);
        const QStringList columns =
            movement ? QStringList{"dbtTrandate", "dbtRef", "dbtQty", "dbtUnitamt", "dbtNetamt", "dbtRunqty", "dbtRuncost"}
                     : QStringList{"dbtBfqty", "dbtBfcost", "dbtInqty",  "dbtIncost",
                                   "dbtOutqty", "dbtOutcost", "dbtCfqty", "dbtCfcost"};
        // The text device's lines: page|band|element|x,y|wxh|kind|text.
        QStringList keys;
        QHash<QString, QStringList> cells;
        for (const QString& line : QString::fromUtf8(text.data()).split('\n')) {
            const int column = columns.indexOf(line.section('|', 2, 2));
            if (line.section('|', 1, 1) != "detail" || column < 0) continue;
            const QString key = line.section('|', 0, 0) + "|" + line.section('|', 3, 3).section(',', 1);
            if (!cells.contains(key)) {
                keys << key;
                cells[key] = QStringList(columns.size());
            }
            cells[key][column] = line.section('|', 6);
        }
        QStringList out;
        for (const QString& k : keys) out << cells[k].join(' ');
        return out;
    }
    // Rows as a failed comparison shows them.
    static std::string shown(const QStringList& Rows) { return Rows.join('\n').toStdString(); }
};

// 24 bought for 262.00 come forward at 10.92 a unit, and 24 x 10.92 would
// be 262.08; after 4 sold the item is worth 218.33, and so the movement
// report says, whether its period holds the opening movement or starts
// after it with a brought-forward row.
TEST_P(ConsolidatedStockReports, AnOpeningMovementCountsAtTheValueItCarries)
{
    save(request(DocKind::ApInvoice, "C001", {line(item1, 20, 11.00, 0, PUR)}, "PI-1"), QDate(2024, 4, 2));
    save(request(DocKind::ApInvoice, "C001", {line(item1, 4, 10.50, 0, PUR)}, "PI-2"), QDate(2024, 4, 10));
    ASSERT_TRUE(bringForward(C).committed());
    ASSERT_EQ(broughtForward(), QStringList{"ITEM1 24.00 262.00 10.92 2024-07-01"});
    const QString sale = save(request(DocKind::SalesInvoice, "D001", {line(item1, 4, 20.00, 0)}), QDate(2024, 7, 15)).number;
    refresh();
    ASSERT_EQ(figures()[0], "ITEM1 20.00 218.33");
    const struct Case {
        const char* what;
        QDate from;
        QString valuation;  // bf, in, out and c/f quantity and cost
    } cases[] = {
        {"from the opening movement", QDate(2024, 7, 1), "0.00 0.00 24.00 262.00 4.00 43.67 20.00 218.33"},
        {"from after it", QDate(2024, 7, 2), "24.00 262.00 0.00 0.00 4.00 43.67 20.00 218.33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(printed(mod::PrintStockMovementReport, "ITEM1", c.from)),
                  shown({c.from.toString("dd/MM/yyyy") + " *B/F* 24.00 10.92 262.00 24.00 262.00",
                         "15/07/2024 " + sale + " 4.00 10.92 43.67 20.00 218.33"}));
        EXPECT_EQ(shown(printed(mod::PrintStockValuationReport, "ITEM1", c.from)), shown({c.valuation}));
    }
}

// Stock sold before it was bought: 2 sold, 1 bought at 25.00, so -1 worth
// +25.00 comes forward, an issue of 1 whose amount is -25.00, at the 25.00
// its next issue would have cost (what the shortfall is costed at). Both reports
// print its value with its own sign: the movement report's opening movement
// as stored (an issue of 1 at -25.00), its own brought-forward row as the
// balance it brings (-1 worth 25.00), the balance -1 worth 25.00 after
// either; the valuation report's value going out or brought forward.
TEST_P(ConsolidatedStockReports, StockBelowZeroWorthMoreThanNothingKeepsItsSign)
{
    sql("update prefer set allownegstkqty=True");
    save(request(DocKind::SalesInvoice, "D001", {line(item2, 2, 10.00, 0)}), QDate(2024, 4, 2));
    save(request(DocKind::ApInvoice, "C001", {line(item2, 1, 25.00, 0, PUR)}, "PI-1"), QDate(2024, 4, 10));
    ASSERT_TRUE(bringForward(C).committed());
    refresh();
    ASSERT_EQ(broughtForward(), QStringList{"ITEM2 1.00 -25.00 25.00 2024-07-01"});
    ASSERT_EQ(figures()[1], "ITEM2 -1.00 25.00");
    const struct Case {
        const char* what;
        QDate from;
        QString movement;   // quantity, unit amount, amount, balance
        QString valuation;  // bf, in, out and c/f quantity and cost
    } cases[] = {
        {"from the opening movement", QDate(2024, 7, 1), "1.00 25.00 -25.00 -1.00 25.00",
         "0.00 0.00 0.00 0.00 1.00 -25.00 -1.00 25.00"},
        {"from after it", QDate(2024, 7, 2), "-1.00 -25.00 25.00 -1.00 25.00", "-1.00 25.00 0.00 0.00 0.00 0.00 -1.00 25.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(printed(mod::PrintStockMovementReport, "ITEM2", c.from)),
                  shown({c.from.toString("dd/MM/yyyy") + " *B/F* " + c.movement}));
        EXPECT_EQ(shown(printed(mod::PrintStockValuationReport, "ITEM2", c.from)), shown({c.valuation}));
    }
}

INSTANTIATE_TEST_SUITE_P(Fifo, ConsolidatedStockReports, ::testing::Values("FIFO"));

}  // namespace
