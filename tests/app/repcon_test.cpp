// The report container: created by the start-up with a pipeline for every
// report query the templates name, and the trend chart's rule.

#include "app/repcon.h"
#include "tests/app/appfixture.h"

#include <QBuffer>
#include <QColor>

namespace {

using Row = QVariantMap;

// The lambda holds its own copy of the row, so the returned lookup stays valid after the temporary
// Row is gone. A missing name gives an invalid QVariant.
std::function<QVariant(const QString&)> reader(const Row& row)
{
    return [row](const QString& name) { return row.value(name); };
}

// Column sstrK holds "PK", so each chart label shows which sstr column it was read from.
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
    // This pins the total number of pipelines the start-up creates.
    EXPECT_EQ(frmRepcon->pipelines().names().size(), 88);
    struct Case {
        const char* pipeline;
        db::Query* query;
    };
    // Each pipeline name is paired with the query it must read. Pipeline names differ in case, and
    // the queries come from both dtaQry and dtaQry3.
    const Case cases[] = {
        {"pDbOPR", &dtaQry->qrySales},        {"PDBSUMSALES", &dtaQry->qrySumsales},
        {"pDbbankrec", &dtaQry->qryPbankrec}, {"pDbwchq", &dtaQry->qryCwchq},
        {"pDbtrend", &dtaQry->qryTrend},      {"pDbGlnon", &dtaQry3->qryGlnon},
        {"pdbGAF", &dtaQry->qryGaf},          {"pDbstmtage", &dtaQry3->qryStmtage},
    };
    for (const Case& c : cases) {
        // The cast fails, and the assertion names the pipeline, when the pipeline is not backed by
        // a query.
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
    // Income and liabilities flip sign before rounding to whole points, so -800.5 gives 801 and
    // -10.6 gives 11. Expense and "AA" rows stay as they are, with 250.49 giving 250. The total
    // shows the balance the same way, to two places with thousands separators: -2000.5 under "IN"
    // reads "2,000.50".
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
        // With fiscal1 = 3 and fiscal2 = 5, columns c3 to c5 are charted, labelled from sstr3 to
        // sstr5, that is "P3" to "P5".
        Row trend{{"fincategory", c.fincategory}, {"fiscal1", 3}, {"fiscal2", 5}, {"cbalance", c.balance}};
        for (int k = 0; k < 3; ++k) trend.insert(QStringLiteral("c%1").arg(k + 3), c.amounts[k]);
        report::ChartSeries s;
        s.color = Qt::blue;
        // The stale point and the blue colour check that TrendChart clears the series and sets it
        // to red.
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
    // For a report other than "reptrend" the function returns false and leaves both the series and
    // the totals untouched.
    EXPECT_FALSE(TrendChart(reader(trend), reader(repctrl("repglgr")), s, totals));
    ASSERT_EQ(s.points.size(), 1u) << "another report leaves the chart untouched";
    EXPECT_EQ(totals, "before");

    // A range from 4 down to 3 still clears the series and writes the total from cbalance, here
    // 11.
    trend["fiscal1"] = 4;
    trend["fiscal2"] = 3;
    EXPECT_TRUE(TrendChart(reader(trend), reader(repctrl("reptrend")), s, totals));
    EXPECT_TRUE(s.points.empty()) << "a range running backwards gives no points";
    EXPECT_EQ(totals, "Total For Period: 11.00");
}

TEST_F(ReportContainer, TheTrendReportChartsEachGlCodeFromItsGroupHeaderEvent)
{
    ASSERT_FALSE(start().terminate);
    // A single reptrend row supplies the labels Jan, Feb and Mar. The query is reopened so that
    // the pipeline reads the new row.
    exec(QStringLiteral("delete from repctrl"));
    exec(QStringLiteral("insert into repctrl (reportname, sstr1, sstr2, sstr3) values ('reptrend', 'Jan', 'Feb', 'Mar')"));
    dtaQry3->qryRepctrl.close();
    dtaQry3->qryRepctrl.open();
    // Two GL codes as the trend run leaves them: an income account over
    // periods 1 to 3 and an expense account over periods 2 to 3.
    dtaQry->qryTrend.close();
    // Ordering by glcode puts the income row first.
    dtaQry->qryTrend.setSqlText(QStringLiteral(
        "select '1000' as glcode, 'Sales' as glname, 'IN' as fincategory, 1 as fiscal1, 3 as fiscal2, "
        "-100.4 as c1, -200 as c2, -50 as c3, -350.4 as cbalance "
        "union all select '6000', 'Rent', 'EX', 2, 3, 0, 40, 60.25, 100.25 order by glcode"));
    dtaQry->qryTrend.open();
    // Grouping on glcode gives one chart per GL code.
    frmRepcon->ppReport2.setTemplate(report::parseTemplate(R"({
        "groups": [ { "name": "ppGroup2", "field": "glcode" } ],
        "bands": [
          { "type": "groupHeader", "group": "ppGroup2", "height": 6, "elements": [
            { "type": "field", "name": "dbtGlcode", "field": "glcode", "x": 0, "y": 0, "width": 20, "height": 5 } ] },
          { "type": "detail", "height": 60, "elements": [
            { "type": "chart", "name": "ppTchart", "x": 0, "y": 0, "width": 180, "height": 60,
              "series": "Series1", "xTitle": "Fiscal Periods", "yTitle": "Amounts" } ] } ] })"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    report::TextDevice device(out);
    frmRepcon->ppReport2.printTo(device);
    QStringList charts;
    for (const QString& line : QString::fromUtf8(out.data()).split(QLatin1Char('\n'))) {
        // The text device writes each element as a '|'-separated line. Chart lines carry
        // "|chart|", and the series text runs from section 6 to the end of the line.
        if (line.contains(QLatin1String("|chart|"))) charts << line.section(QLatin1Char('|'), 6);
    }
    ASSERT_EQ(charts.size(), 2);
    // Income -100.4, -200 and -50 flip to 100, 200 and 50 over Jan to Mar. The expense row covers
    // periods 2 to 3, giving Feb=40 and Mar=60 (60.25 rounded).
    EXPECT_EQ(charts[0], "Series1 #ff0000 Fiscal Periods/Amounts: Jan=100; Feb=200; Mar=50");
    EXPECT_EQ(charts[1], "Series1 #ff0000 Fiscal Periods/Amounts: Feb=40; Mar=60");
    // varTotals keeps the last group's total, the expense balance of 100.25.
    EXPECT_EQ(frmRepcon->varTotals, "Total For Period: 100.25");
}
