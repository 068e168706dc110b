// Chart elements: a line series over a detail pipeline, or over the series a
// band event fills, written by the text device, painted into the PDF inside
// the element, and kept by a template's round trip.

#include "platform/report/designer.h"
#include "platform/report/widgets/designerwindow.h"
#include "platform/report/widgets/viewer.h"
#include "tests/platform/report/reportfixture.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTreeWidget>

using reporttest::ReportFixture;

namespace {

// Joins the source-tree macro and the relative path at compile time, so every test reads the
// checked-in sample; the designer test copies it first so that saving does not overwrite it.
QString chartSample()
{
    return QStringLiteral(LEDGRO_SOURCE_DIR "/tests/platform/report/chartsample.rtm");
}

// Keeps only the text device's chart lines and drops every other element's line, so the count of
// lines equals the number of charts printed.
QStringList chartLines(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("|chart|"))) out << line;
    }
    return out;
}

// Needs strong red with little green and blue: #ff0000 passes, while black text and grey
// (128,128,128) fail, which keeps other ink out of the red counts.
bool isRed(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}

}  // namespace

// Builds a master–detail report from the sample sales: customers drive the detail band, and each
// chart reads its invoices through a second pipeline.
class Charts : public ReportFixture {
protected:
    // The chart sample: one detail row per customer, each with a chart of
    // the customer's invoices read from a detail pipeline.
    void setUpChart(report::Report& r)
    {
        addSampleSales();
        r.setTemplateFileName(chartSample());
        r.loadTemplate();
        // Grouping by arpcode gives one row per customer, and min(arpname) picks one name for each
        // group.
        customers = std::make_unique<db::Query>(
            tmp.path(), QStringLiteral("select arpcode, min(arpname) as arpname from sales group by arpcode order by arpcode"));
        // :cArpcode is bound for each chart from the master row, following the template's
        // cArpcode→arpcode parameter.
        invoices = std::make_unique<db::Query>(
            tmp.path(), QStringLiteral("select invno, netamt from sales where arpcode = :cArpcode order by invno"));
        customerPipe = std::make_unique<report::QueryPipeline>(QStringLiteral("pDbcustomers"), *customers);
        invoicePipe = std::make_unique<report::QueryPipeline>(QStringLiteral("pDbinvoices"), *invoices);
        // Only the customer pipeline drives the bands; the invoice pipeline is just registered so
        // charts can find it by the name pDbinvoices.
        r.setPipeline(customerPipe.get());
        r.pipelines().add(*invoicePipe);
    }

    // Held by the fixture so the queries and pipelines stay alive for the whole test after
    // setUpChart returns.
    std::unique_ptr<db::Query> customers, invoices;
    std::unique_ptr<report::QueryPipeline> customerPipe, invoicePipe;
};

TEST_F(Charts, TextDeviceWritesEachChartsSeriesReadForItsMasterRow)
{
    report::Report r;
    setUpChart(r);
    const QStringList lines = chartLines(textOf(r));
    // One chart per customer, so three lines for the three customers in the sample sales.
    ASSERT_EQ(lines.size(), 3);
    // Each detail row is 58 mm below the last (24, 82, 140), and each chart's points follow invno
    // order.
    EXPECT_EQ(lines[0], "1|detail|chtSales|14.0,24.0|120.0x50.0|chart|Sales #ff0000 Invoices/Amounts: "
                        "INV0001=1250; INV0004=310.5; INV0007=-80.25; INV0012=12000");
    EXPECT_EQ(lines[1], "1|detail|chtSales|14.0,82.0|120.0x50.0|chart|Sales #ff0000 Invoices/Amounts: "
                        "INV0002=99.9; INV0003=1000000; INV0006=45.05; INV0009=7.77; INV0011=0");
    EXPECT_EQ(lines[2], "1|detail|chtSales|14.0,140.0|120.0x50.0|chart|Sales #ff0000 Invoices/Amounts: "
                        "INV0005=0.1; INV0008=0.2; INV0010=-0.3; INV0013=0");
}

TEST_F(Charts, PdfDrawsTheLineInsideEachChartsRectangle)
{
    report::Report r;
    setUpChart(r);
    const QString pdf = tmp.path() + QStringLiteral("/chart.pdf");
    r.setDeviceType(QStringLiteral("PDFFile"));
    r.setOutputFileName(pdf);
    ASSERT_EQ(r.print().pages, 1);
    EXPECT_TRUE(reporttest::pdfText(pdf).contains(QLatin1String("Invoices")));

    constexpr int dpi = 100;
    reporttest::runTool(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                         tmp.path() + QStringLiteral("/chart")});
    const QImage page(tmp.path() + QStringLiteral("/chart.png"));
    ASSERT_FALSE(page.isNull());
    // Pixels per millimetre: 100/25.4 ≈ 3.937, so the 148 mm page is about 583 px wide, checked to
    // within 2 px.
    const double px = dpi / 25.4;
    ASSERT_NEAR(page.width(), 148 * px, 2);
    // The charts' rectangles on the page (millimetres), from the text above.
    const QRectF charts[] = {{14, 24, 120, 50}, {14, 82, 120, 50}, {14, 140, 120, 50}};
    // Returns the index of the chart whose rectangle holds the pixel's centre, or -1; chart 0
    // spans x from about 55 to 528 px.
    auto inChart = [&](int x, int y) {
        for (const QRectF& c : charts) {
            if (QRectF(c.x() * px, c.y() * px, c.width() * px, c.height() * px).contains(x + 0.5, y + 0.5)) return &c - charts;
        }
        return std::ptrdiff_t(-1);
    };
    int red[3] = {0, 0, 0};
    int outside = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (!isRed(page.pixel(x, y))) continue;
            const auto c = inChart(x, y);
            if (c < 0) ++outside;
            else ++red[c];
        }
    }
    // No red outside the rectangles, so each line stays inside its element.
    EXPECT_EQ(outside, 0);
    // A line across the plot is some hundreds of red pixels at this size.
    for (int c = 0; c < 3; ++c) EXPECT_GT(red[c], 300) << "chart " << c;
}

// The band is a group header over arpcode, so it prints once per customer and the event runs while
// the pipeline is on that customer's first row.
TEST_F(Charts, ABandEventFillsTheSeriesAChartShowsWhenItPrints)
{
    addSampleSales();
    report::Report r;
    r.setTemplate(report::parseTemplate(R"({
        "pipeline": "pDbsumsales",
        "groups": [ { "name": "customer", "field": "arpcode" } ],
        "bands": [ { "type": "groupHeader", "group": "customer", "height": 30, "elements": [
            { "type": "chart", "name": "chtFirst", "x": 0, "y": 0, "width": 80, "height": 30,
              "series": "Series1", "xTitle": "Invoice", "yTitle": "Amount" } ] } ] })"));
    bind(r);
    report::ChartSeries series;
    series.color = Qt::blue;
    int events = 0;
    // Each customer's header: its first invoice, read from the row the
    // header prints on.
    r.setBeforeGenerate(QStringLiteral("groupHeader:customer"), [&] {
        ++events;
        // Without clearing, the second header would show the first customer's point as well as its
        // own.
        series.clear();
        series.add(r.pipeline()->value(QStringLiteral("netamt")).toDouble(), r.pipeline()->value(QStringLiteral("invno")).toString());
    });
    // Registered as "series1" while the template names "Series1"; the expected output below shows
    // the lookup still finds it.
    r.setChartSeries(QStringLiteral("series1"), &series);
    const QStringList lines = chartLines(textOf(r));
    EXPECT_EQ(events, 3);
    ASSERT_EQ(lines.size(), 3);
    // The first invoices of the three customers, matching the first points of the pipeline charts.
    EXPECT_TRUE(lines[0].endsWith("|chart|Series1 #0000ff Invoice/Amount: INV0001=1250")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("|chart|Series1 #0000ff Invoice/Amount: INV0002=99.9")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith("|chart|Series1 #0000ff Invoice/Amount: INV0005=0.1")) << lines[2].toStdString();

    // A series the report does not hand is an error before anything prints.
    r.setChartSeries(QStringLiteral("Series1"), nullptr);
    // With the series unregistered and the element renamed to Series2, nothing feeds the chart, so
    // the report refuses before printing.
    r.templ().body.bands[0].elements[0].series = QStringLiteral("Series2");
    EXPECT_THROW(textOf(r), report::TemplateError);
}

TEST_F(Charts, AChartCannotReadTheRowsItPrintsAmong)
{
    report::Report r;
    setUpChart(r);
    // Points the chart at the master pipeline, which the detail band itself iterates, and that
    // combination is refused.
    r.templ().body.bands[1].elements[2].pipeline = QStringLiteral("pDbcustomers");
    EXPECT_THROW(textOf(r), report::TemplateError);
}

TEST_F(Charts, TheDesignerListsMovesAndResizesAChartAndThePreviewPaintsIt)
{
    report::Report r;
    setUpChart(r);
    const QString file = tmp.path() + QStringLiteral("/chart.rtm");
    ASSERT_TRUE(QFile::copy(chartSample(), file));
    r.setTemplateFileName(file);
    report::Designer designer;
    designer.setReport(&r);
    report::DesignerWindow w(designer);
    EXPECT_EQ(w.lblPreview->text(), "First page");
    ASSERT_TRUE(w.selectElement(QStringLiteral("chtSales")));
    // The tree entry shows the element's name, its type and its value field.
    EXPECT_EQ(w.tvwBands->currentItem()->text(0), "chtSales (chart) [netamt]");
    w.spnLeft->setValue(8);
    w.spnTop->setValue(5);
    w.spnWidth->setValue(110);
    w.spnHeight->setValue(45);
    ASSERT_TRUE(w.save());

    // The preview paints the chart, in its colour.
    const QImage shot = w.vwrPreview->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) red += isRed(shot.pixel(x, y));
    }
    EXPECT_GT(red, 20);

    const report::Template saved = report::loadTemplateFile(file);
    const report::Element& e = saved.body.bands[1].elements[2];
    EXPECT_EQ(QRectF(e.x, e.y, e.width, e.height), QRectF(8, 5, 110, 45));
    EXPECT_EQ(e.pipeline, "pDbinvoices");
    EXPECT_EQ(e.labelField, "invno");
    EXPECT_EQ(e.series, "Sales");
    r.setTemplate(saved);
    // Printing adds the same offset as before (template 4,6 printed at 14,24, so +10,+18): the
    // saved 8,5 prints at 18,23.
    EXPECT_TRUE(chartLines(textOf(r)).value(0).startsWith("1|detail|chtSales|18.0,23.0|110.0x45.0|chart|Sales #ff0000"));
}

TEST(ChartTemplate, RoundTripKeepsTheChartAndBadChartsAreRefused)
{
    const report::Template t = report::loadTemplateFile(chartSample());
    const report::Template back = report::parseTemplate(report::templateToJson(t));
    const report::Element& e = back.body.bands[1].elements[2];
    EXPECT_EQ(e.type, report::ElementType::Chart);
    EXPECT_EQ(e.name, "chtSales");
    EXPECT_EQ(QRectF(e.x, e.y, e.width, e.height), QRectF(4, 6, 120, 50));
    EXPECT_EQ(e.pipeline, "pDbinvoices");
    EXPECT_EQ(e.field, "netamt");
    EXPECT_EQ(e.labelField, "invno");
    ASSERT_EQ(e.params.size(), 1);
    // Binds the invoice query's cArpcode to the master row's arpcode field.
    EXPECT_EQ(e.params[0], qMakePair(QStringLiteral("cArpcode"), QStringLiteral("arpcode")));
    EXPECT_EQ(e.series, "Sales");
    EXPECT_EQ(e.color, "red");
    EXPECT_EQ(e.xTitle, "Invoices");
    EXPECT_EQ(e.yTitle, "Amounts");
    EXPECT_TRUE(e.legend);
    EXPECT_EQ(e.font.size, 7);
    // A second serialisation gives identical JSON, so the round trip loses nothing.
    EXPECT_EQ(report::templateToJson(back), report::templateToJson(t));

    // A chart fed only by a named series, with no pipeline, also survives the round trip.
    const report::Template fed = report::parseTemplate(R"({"bands": [ { "type": "detail", "elements": [
        { "type": "chart", "name": "c", "series": "Series1", "title": "Trend", "legend": false } ] } ] })");
    const report::Template fedBack = report::parseTemplate(report::templateToJson(fed));
    const report::Element& f = fedBack.body.bands[0].elements[0];
    EXPECT_EQ(f.series, "Series1");
    EXPECT_EQ(f.title, "Trend");
    EXPECT_FALSE(f.legend);
    EXPECT_TRUE(f.pipeline.isEmpty());

    // Refused elements: a chart with no data source, one naming a pipeline without a series, and
    // one with an unknown colour name.
    for (const char* bad : {R"({ "type": "chart", "name": "c" })",
                            R"({ "type": "chart", "name": "c", "pipeline": "p" })",
                            R"({ "type": "chart", "name": "c", "series": "s", "color": "reddish" })"}) {
        // Wraps each bad element in a detail band so only the chart itself can cause the error.
        const QByteArray json = QByteArray(R"({"bands": [ { "type": "detail", "elements": [ )") + bad + "] } ] }";
        EXPECT_THROW(report::parseTemplate(json), report::TemplateError) << bad;
    }
}
