// The report container: created by the start-up with a pipeline for every
// report query the templates name, and the trend chart's rule.

#include "app/repcon.h"
#include "tests/app/appfixture.h"

#include <QColor>

namespace {

using Row = QVariantMap;

std::function<QVariant(const QString&)> reader(const Row& row)
{
    return [row](const QString& name) { return row.value(name); };
}

Row repctrl(const QString& reportName)
{
    Row r{{"reportname", reportName}};
    for (int k = 1; k <= 24; ++k) r.insert(QStringLiteral("sstr%1").arg(k), QStringLiteral("P%1").arg(k));
    return r;
}

}  // namespace

class ReportContainer : public AppFixture {};

TEST_F(ReportContainer, StartUpCreatesItWithEveryPipelineBoundToItsQuery)
{
    ASSERT_FALSE(start().terminate);
    ASSERT_NE(frmRepcon, nullptr);
    EXPECT_EQ(frmRepcon->objectName(), "frmRepcon");
    EXPECT_EQ(frmRepcon->pipelines().names().size(), 88);
    struct Case {
        const char* pipeline;
        db::Query* query;
    };
    const Case cases[] = {
        {"pDbOPR", &dtaQry->qrySales},        {"PDBSUMSALES", &dtaQry->qrySumsales},
        {"pDbbankrec", &dtaQry->qryPbankrec}, {"pDbwchq", &dtaQry->qryCwchq},
        {"pDbtrend", &dtaQry->qryTrend},      {"pDbGlnon", &dtaQry3->qryGlnon},
        {"pdbGAF", &dtaQry->qryGaf},          {"pDbstmtage", &dtaQry3->qryStmtage},
    };
    for (const Case& c : cases) {
        auto* p = dynamic_cast<report::QueryPipeline*>(frmRepcon->pipeline(QString::fromLatin1(c.pipeline)));
        ASSERT_NE(p, nullptr) << c.pipeline;
        EXPECT_EQ(&p->query(), c.query) << c.pipeline;
    }
    // The report-control row is read where it stands.
    EXPECT_NE(dynamic_cast<report::CurrentRowPipeline*>(frmRepcon->pipeline(QStringLiteral("pDbrepctrl"))), nullptr);
    EXPECT_EQ(frmRepcon->ppReport2.pipeline(), frmRepcon->pipeline(QStringLiteral("pDbtrend")));
    EXPECT_EQ(frmRepcon->ppDesigner.caption(), "VELTA Ledgro+ Report Writer");
}

TEST(TrendChart, PointsTotalsAndSignsByAccountNature)
{
    struct Case {
        const char* what;
        QString fincategory;
        std::vector<double> amounts;  // c3 .. c5
        double balance;
        std::vector<double> points;
        QString totals;
    };
    const Case cases[] = {
        {"an expense charts as it stands", "EX", {100.0, 250.49, -20.0}, 330.49, {100, 250, -20},
         "Total For Period: 330.49"},
        {"income credits chart positive", "IN", {-1200.0, -800.5, 0.0}, -2000.5, {1200, 801, 0},
         "Total For Period: 2,000.50"},
        {"the combined row as it stands", "AA", {-5.0, 7.0, 1000000.0}, 1000002.0, {-5, 7, 1000000},
         "Total For Period: 1,000,002.00"},
        {"a liability, with blanks trimmed", " CL ", {-10.6, 0.4, 0}, -10.2, {11, 0, 0}, "Total For Period: 10.20"},
    };
    for (const Case& c : cases) {
        Row trend{{"fincategory", c.fincategory}, {"fiscal1", 3}, {"fiscal2", 5}, {"cbalance", c.balance}};
        for (int k = 0; k < 3; ++k) trend.insert(QStringLiteral("c%1").arg(k + 3), c.amounts[k]);
        report::ChartSeries s;
        s.color = Qt::blue;
        s.add(99, "old");
        QString totals;
        ASSERT_TRUE(TrendChart(reader(trend), reader(repctrl("reptrend")), s, totals)) << c.what;
        ASSERT_EQ(s.points.size(), 3u) << c.what;
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(s.points[k].value, c.points[k]) << c.what << " point " << k;
            EXPECT_EQ(s.points[k].label, QStringLiteral("P%1").arg(k + 3)) << c.what;
        }
        EXPECT_EQ(totals, c.totals) << c.what;
        EXPECT_EQ(s.color, QColor(Qt::red));
    }
}

TEST(TrendChart, OtherReportsAndEmptyPeriodRangesLeaveOrClearTheChart)
{
    Row trend{{"fincategory", "EX"}, {"fiscal1", 1}, {"fiscal2", 2}, {"c1", 5.0}, {"c2", 6.0}, {"cbalance", 11.0}};
    report::ChartSeries s;
    s.add(99, "old");
    QString totals = "before";
    EXPECT_FALSE(TrendChart(reader(trend), reader(repctrl("repglgr")), s, totals));
    ASSERT_EQ(s.points.size(), 1u) << "another report leaves the chart untouched";
    EXPECT_EQ(totals, "before");

    trend["fiscal1"] = 4;
    trend["fiscal2"] = 3;
    EXPECT_TRUE(TrendChart(reader(trend), reader(repctrl("reptrend")), s, totals));
    EXPECT_TRUE(s.points.empty()) << "a range running backwards gives no points";
    EXPECT_EQ(totals, "Total For Period: 11.00");
}
