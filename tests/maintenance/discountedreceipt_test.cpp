// A purchase costs what it cost: a creditors' invoice line bought at a
// discount goes into the cost layers, the item's value, the valuation report
// and the movement report at its net amount (the line total less tax, after
// the line's discount), not at its unit price times its quantity; the cost
// refresh and the rebuild agree, and a stock bring-forward moves no figure.
//
// The books, saved through the document saves:
//   02/04 PI-1  3 @ 3.33 less 10 %, GST 6 %: gross 9.99, discount R(0.999) =
//               1.00, net 8.99 (the tax of 0.54 stays out); a unit 2.99667,
//               which the layers hold as 2.9967
//   10/04 PI-2  4 @ 5.00 less 15 %: gross 20.00, discount 3.00, net 17.00,
//               4.25 a unit; a header discount of 1.00 beside it goes to
//               the discount account, not into the stock
//   15/04 sale  2
//   30/06 the stock bring-forward
//   10/07 PI-3  2 @ 6.00 less 5 %: gross 12.00, discount 0.60, net 11.40,
//               5.70 a unit
//   15/07 sale  1

#include "tests/documents/docfixture.h"

#include "core/dtaqry.h"
#include "core/modulecodes.h"
#include "maintenance/rebuild.h"
#include "maintenance/stockrefresh.h"
#include "maintenance/yearend.h"
#include "platform/db/query.h"
#include "platform/ui/jobrunner.h"
#include "reports/stockreports.h"

namespace {

const QDate C(2024, 6, 30);

// What each method makes of the books, worked by hand.
struct Case {
    const char* method;
    // The sale of 2 on 15/04: its unit cost and amount.
    const char* sale;
    // ITEM1 at the end of C (quantity and value) and its layers.
    const char* atC;
    const char* layersAtC;
    // After the later purchase and sale: the balance after PI-3, the sale
    // of 1 (unit cost and amount), the item and its layers (null: not
    // worked out, see standard cost).
    const char* afterPurchase;
    const char* laterSale;
    const char* later;
    const char* layersLater;
};

const Case kCases[] = {
    // Sold 2 of the oldest layer at 2.9967: R(5.9934) = 5.99; 8.99 + 17.00
    // - 5.99 = 20.00, which is 1 x 2.9967 + 4 x 4.25. Brought forward as one
    // layer of 5 at 20.00 / 5 = 4.00: the sale of 1 costs 4.00, and 20.00 +
    // 11.40 - 4.00 = 27.40.
    {"FIFO", "3.00 5.99", "5.00 20.00", "1.00@2.9967 4.00@4.2500", "7.00 31.40", "4.00 4.00", "6.00 27.40",
     "4.00@4.0000 2.00@5.7000"},
    // Sold 2 of the newest layer at 4.25: 8.50; 25.99 - 8.50 = 17.49. Brought
    // forward as 5 at 17.49 / 5 = 3.498; the sale of 1 takes the newest, PI-3
    // at 5.70: 17.49 + 11.40 - 5.70 = 23.19.
    {"LIFO", "4.25 8.50", "5.00 17.49", "3.00@2.9967 2.00@4.2500", "7.00 28.89", "5.70 5.70", "6.00 23.19",
     "5.00@3.4980 1.00@5.7000"},
    // The average: 2.9967 after PI-1, R((3 x 2.9967 + 17.00) / 7) = R(3.7129)
    // = 3.71 after PI-2; the sale 2 x 3.71 = 7.42, 25.99 - 7.42 = 18.57. After
    // PI-3 R((5 x 3.71 + 11.40) / 7) = R(4.2786) = 4.28; 18.57 + 11.40 - 4.28
    // = 25.69.
    {"MA", "3.71 7.42", "5.00 18.57", "5.00@3.7100", "7.00 29.97", "4.28 4.28", "6.00 25.69", "6.00@4.2800"},
    // Issued at the standard 4.00: 25.99 - 8.00 = 17.99, then 17.99 + 11.40
    // - 4.00 = 25.39. The layer keeps the quantity at an average no issue
    // costs at; after the bring-forward it is left alone.
    {"SC", "4.00 8.00", "5.00 17.99", "5.00@3.7100", "7.00 29.39", "4.00 4.00", "6.00 25.39", nullptr},
};

class DiscountedReceipts : public DocFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        readyForStockJobs(QString::fromLatin1(GetParam().method));
        options.databaseName = QStringLiteral("MyData");
        sql("update stokdat set stdcost=4.00 where record=:r", {{"r", item1}});
    }

    QString save(DocumentSaveRequest r, const QDate& date)
    {
        r.header.date = date;
        totals(r);
        const DocumentSaveResult res = SaveDocument(r);
        EXPECT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
        return res.number;
    }
    QString purchase(const QString& number, double qty, double price, double discprct, int tax, const QDate& date,
                     double headerDisc = 0)
    {
        DocumentSaveRequest r = request(DocKind::ApInvoice, "C001", {line(item1, qty, price, tax, PUR, discprct)}, number);
        r.header.discamt = headerDisc;
        return save(r, date);
    }
    QString sale(double qty, const QDate& date)
    {
        return save(request(DocKind::SalesInvoice, "D001", {line(item1, qty, 20.00, 0)}), date);
    }

    void run(const std::function<void(ui::JobReport&)>& job)
    {
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, job).committed());
    }
    void refresh()
    {
        run([](ui::JobReport& r) { RefreshStockCostsJob(r, true, false); });
    }
    void rebuild()
    {
        run([](ui::JobReport& r) { RebuildLedgersJob(r, RebuildOptions()); });
    }
    void bringForward()
    {
        run([](ui::JobReport& r) { StockBringForwardJob(r, C, QStringLiteral("Bring Forward Stock Ledger")); });
    }

    static QString money(const QVariant& v, int decimals = 2) { return QString::number(v.toDouble(), 'f', decimals); }

    // Texts as a failed comparison shows them.
    static std::string shown(const QString& Text) { return Text.toStdString(); }
    static std::string shown(const QStringList& Rows) { return Rows.join('\n').toStdString(); }

    // ITEM1's quantity on hand and value.
    std::string item()
    {
        const db::Result r = sql("select qtyonhand, currcost from stokdat where record=:r", {{"r", item1}});
        return shown(money(r.value(0, "qtyonhand")) + " " + money(r.value(0, "currcost")));
    }
    std::string lastCost() { return shown(money(scalar("select lastcost from stokdat where record=:r", {{"r", item1}}), 4)); }
    // ITEM1's occupied layers: "quantity@cost".
    std::string layers()
    {
        QStringList fields;
        for (int i = 1; i <= 10; ++i) fields << QStringLiteral("lot%1, cost%1").arg(i);
        const db::Result r = sql("select " + fields.join(", ") + " from stokdat where record=:r", {{"r", item1}});
        QStringList out;
        for (int i = 0; i < 10; ++i) {
            if (r.rows[0][2 * i].toDouble() != 0) out << money(r.rows[0][2 * i]) + "@" + money(r.rows[0][2 * i + 1], 4);
        }
        return shown(out.join(' '));
    }
    // The valuation report's carried-forward quantity and value at the end
    // of the year.
    std::string valuation()
    {
        db::Query q{QStringLiteral("MyData")};
        q.setSqlText(dtaQry->qryStkv.sqlText());
        const QDate end(2024, 12, 31);
        EXPECT_TRUE(BuildStockReport({mod::PrintStockValuationReport, "ITEM1", "ITEM1", end, end, false}, q).ok);
        return shown(money(q.fieldByName("cfqty").value()) + " " + money(q.fieldByName("cfcost").value()));
    }
    // The movement report's rows from From to the end of the year:
    // "reference quantity unit-cost amount balance-quantity balance-cost".
    QStringList movementReport(const QDate& From)
    {
        db::Query q{QStringLiteral("MyData")};
        q.setSqlText(dtaQry->qrystkmv.sqlText());
        EXPECT_TRUE(BuildStockReport({mod::PrintStockMovementReport, "ITEM1", "ITEM1", From, QDate(2024, 12, 31), false}, q).ok);
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells{q.fieldByName("ref").asString()};
            for (const char* f : {"qty", "unitamt", "netamt", "runqty", "runcost"}) cells << money(q.fieldByName(f).value());
            out << cells.join(' ');
        }
        return out;
    }
    // The balance the movement report ends on.
    std::string reportBalance(const QDate& From)
    {
        const QStringList rows = movementReport(From);
        return shown(rows.isEmpty() ? QString() : rows.last().section(' ', -2));
    }
    // Each check runs after the costs are refreshed, after a rebuild (whose
    // last stage costs the stock again), and after a refresh that follows.
    void afterEachRoad(const std::function<void()>& check)
    {
        const std::pair<const char*, std::function<void()>> roads[] = {
            {"refreshed", [this] { refresh(); }}, {"rebuilt", [this] { rebuild(); }}, {"then refreshed", [this] { refresh(); }}};
        for (const auto& [road, take] : roads) {
            SCOPED_TRACE(road);
            take();
            check();
        }
    }

    ui::JobOptions options;
};

TEST_P(DiscountedReceipts, CostTheirNetAmountAndEveryFigureAgrees)
{
    const Case& k = GetParam();
    purchase("PI-1", 3, 3.33, 10, TX, QDate(2024, 4, 2));
    purchase("PI-2", 4, 5.00, 15, 0, QDate(2024, 4, 10), 1.00);
    const QString sold = sale(2, QDate(2024, 4, 15));
    // The purchases as posted: the stock at the net amounts, and so the GL;
    // the header discount on its own account.
    ASSERT_DOUBLE_EQ(sumOf("select sum(netamt) from stokmove where trantype='APINV'"), 25.99);
    ASSERT_DOUBLE_EQ(sumOf("select sum(debit) from gledger where trantype='APINV' and glrecno=:g", {{"g", PUR}}), 25.99);
    ASSERT_DOUBLE_EQ(sumOf("select sum(credit-debit) from gledger where trantype='APINV' and glrecno=:g", {{"g", DISCR}}), 1.00);

    // The receipts at 2.9967 (printed 3.00)
    // and 4.25 a unit, the balance after them 8.99 and 25.99.
    const QStringList report{"PI-1 3.00 3.00 8.99 3.00 8.99", "PI-2 4.00 4.25 17.00 7.00 25.99",
                             sold + " 2.00 " + k.sale + " " + k.atC};
    afterEachRoad([&] {
        EXPECT_EQ(item(), k.atC);
        EXPECT_EQ(layers(), k.layersAtC);
        EXPECT_EQ(lastCost(), "4.2500");  // PI-2's net a unit, not its 5.00
        EXPECT_EQ(valuation(), k.atC);
        EXPECT_EQ(shown(movementReport(QDate(2024, 4, 1))), shown(report));
    });

    // The bring-forward, the refresh the main window runs after it and a
    // rebuild move nothing. The movement report brings the value
    // forward, whether its period holds the opening movement or follows it.
    bringForward();
    afterEachRoad([&] {
        EXPECT_EQ(item(), k.atC);
        EXPECT_EQ(valuation(), k.atC);
        EXPECT_EQ(reportBalance(QDate(2024, 7, 1)), k.atC);
        EXPECT_EQ(reportBalance(QDate(2024, 7, 2)), k.atC);
    });

    purchase("PI-3", 2, 6.00, 5, 0, QDate(2024, 7, 10));
    const QString later = sale(1, QDate(2024, 7, 15));
    const QStringList tail{QStringLiteral("PI-3 2.00 5.70 11.40 ") + k.afterPurchase,
                           later + " 1.00 " + k.laterSale + " " + k.later};
    afterEachRoad([&] {
        EXPECT_EQ(item(), k.later);
        if (k.layersLater) {
            EXPECT_EQ(layers(), k.layersLater);
        }
        EXPECT_EQ(lastCost(), "5.7000");
        EXPECT_EQ(valuation(), k.later);
        EXPECT_EQ(shown(movementReport(QDate(2024, 7, 1)).mid(1)), shown(tail));
    });
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.method;
}

INSTANTIATE_TEST_SUITE_P(EveryCostingMethod, DiscountedReceipts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.method); });

}  // namespace
