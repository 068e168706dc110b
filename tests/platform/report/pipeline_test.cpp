// Query pipelines: a query the caller left closed streams through a forward
// cursor (the query itself never loads the rows); a query the caller opened
// is walked as it stands, with its own filter; a detail pipeline reads its
// rows again for each master row's parameters.

#include "tests/platform/report/reportfixture.h"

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
