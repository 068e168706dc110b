// Query pipelines: a query the caller left closed streams through a forward
// cursor (the query itself never loads the rows); a query the caller opened
// is walked as it stands, with its own filter; a detail pipeline reads its
// rows again for each master row's parameters.

#include "platform/report/widgets/viewer.h"
#include "tests/platform/report/reportfixture.h"
#include "tests/support/otherworkstation.h"

using reporttest::ReportFixture;

namespace {

QStringList invoicesOf(report::Pipeline& p, const QVariantMap& params = {})
{
    QStringList out;
    for (p.open(params); !p.eof(); p.next()) out << p.value(QStringLiteral("invno")).toString();
    p.close();
    return out;
}

}  // namespace

class Pipelines : public ReportFixture {};

TEST_F(Pipelines, AClosedQueryStreamsThroughACursorAndStaysClosed)
{
    addSampleSales();
    db::Query q(tmp.path(), QStringLiteral("select invno, netamt, date from sales where arpcode = 'B002' order by invno"));
    report::QueryPipeline p(QStringLiteral("pDbsumsales"), q);
    p.open();
    EXPECT_TRUE(p.streaming());
    EXPECT_FALSE(q.active());
    // Typed as the table defines them, like the query would give them.
    EXPECT_EQ(p.value(QStringLiteral("DATE")).toDate(), QDate(2024, 1, 4));
    EXPECT_DOUBLE_EQ(p.value(QStringLiteral("netamt")).toDouble(), 99.90);
    EXPECT_FALSE(p.value(QStringLiteral("nosuchfield")).isValid());
    p.close();
    EXPECT_EQ(invoicesOf(p), (QStringList{"INV0002", "INV0003", "INV0006", "INV0009", "INV0011"}));
    EXPECT_FALSE(p.value(QStringLiteral("invno")).isValid()) << "no row after the last";
}

TEST_F(Pipelines, AnOpenedQueryIsWalkedAsTheCallerLeftIt)
{
    addSampleSales();
    db::Query q(tmp.path(), QStringLiteral("select * from sales order by invno"));
    q.open();
    q.setFilter(QStringLiteral("arpcode = 'C003'"));
    q.setFiltered(true);
    report::QueryPipeline p(QStringLiteral("pDbsumsales"), q);
    EXPECT_EQ(invoicesOf(p), (QStringList{"INV0005", "INV0008", "INV0010", "INV0013"}));
    EXPECT_FALSE(p.streaming());
}

TEST_F(Pipelines, ADetailPipelineReadsAgainForEachMastersParameters)
{
    addSampleSales();
    db::Query q(tmp.path(), QStringLiteral("select invno from sales where arpcode = :cCode order by invno"));
    report::QueryPipeline p(QStringLiteral("pDbdetail"), q);
    EXPECT_EQ(invoicesOf(p, {{"cCode", "C003"}}), (QStringList{"INV0005", "INV0008", "INV0010", "INV0013"}));
    EXPECT_EQ(invoicesOf(p, {{"cCode", "A001"}}), (QStringList{"INV0001", "INV0004", "INV0007", "INV0012"}));
    EXPECT_TRUE(invoicesOf(p, {{"cCode", "Z999"}}).isEmpty());
    EXPECT_EQ(q.paramByName(QStringLiteral("cCode")).asString(), "Z999");
}

TEST_F(Pipelines, AReportOverAClosedQueryLeavesTheQueryClosed)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    const QString text = textOf(r);
    EXPECT_EQ(result.pages, 3);
    EXPECT_TRUE(text.contains(QStringLiteral("INV0013")));
    EXPECT_FALSE(salesQuery->active()) << "the report read its rows through a cursor";
}

TEST_F(Pipelines, AReportInThePreviewOrStoppedPartWayLetsAnotherWorkstationSave)
{
    // Some ten pages of the sample, so that a run stopped after the first
    // leaves most rows unread.
    std::vector<reporttest::Sale> sales;
    std::vector<QByteArray> numbers;
    for (int i = 1; i <= 120; ++i) numbers.push_back(QStringLiteral("INV%1").arg(i, 4, 10, QLatin1Char('0')).toUtf8());
    for (int i = 0; i < 120; ++i) sales.push_back({"A001", "Ah Kow Trading", numbers[i].constData(), QDate(2024, 1, 3), 10.0 + i, nullptr});
    addSales(sales);
    report::Report r;
    setUpSample(r);
    testsupport::OtherWorkstation other(tmp.path());

    report::Viewer preview;
    preview.setReport(&r);
    preview.show();
    EXPECT_GT(preview.pageCount(), 8);
    EXPECT_NO_THROW(other.saveDocuments(50));

    struct StopAfterFirstPage : report::Device {
        int pages = 0;
        void addPage(const report::Page&) override { ++pages; }
        bool cancelled() const override { return pages >= 1; }
    } device;
    EXPECT_TRUE(r.printTo(device).cancelled);
    EXPECT_FALSE(salesPipe->streaming()) << "a run stopped part-way closes its pipelines";
    EXPECT_NO_THROW(other.saveDocuments(50));
    EXPECT_EQ(other.documents(), 100);
}
