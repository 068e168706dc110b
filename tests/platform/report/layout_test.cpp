// The layout engine through the text device: the sample report's bands,
// groups, totals and pages; wrapping text; images by file name; sub-reports
// over a detail query positioned by the master row.

#include "platform/db/sql.h"
#include "tests/platform/report/reportfixture.h"
#include "tests/support/golden.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include <map>

using reporttest::ReportFixture;

namespace {

// Keeps the lines whose second field, the band, equals band. Group bands read as
// "groupFooter:customer", so the whole name including the group must be given.
QStringList linesOfBand(const QString& text, const QString& band)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.section(QLatin1Char('|'), 1, 1) == band) out << line;
    }
    return out;
}

// Fields of a line of the text device: page|band|element|x,y|wxh|kind|text.
QString textField(const QString& line)
{
    // section(…, 6) with no end takes the text field and anything after it, so a text containing
    // '|' stays whole.
    return line.section(QLatin1Char('|'), 6);
}

double yOf(const QString& line)
{
    // Field 3 is "x,y" and the part after the comma is y. For example, "22.5,25.0" gives 25.0.
    return line.section(QLatin1Char('|'), 3, 3).section(QLatin1Char(','), 1, 1).toDouble();
}

double heightOf(const QString& line)
{
    // Field 4 is "wxh" and the part after the first 'x' is the height. For example, "40.0x12.3"
    // gives 12.3.
    return line.section(QLatin1Char('|'), 4, 4).section(QLatin1Char('x'), 1).toDouble();
}

// Keeps the lines whose third field, the element name, equals name. It returns one line per
// printing of the element.
QStringList linesOfElement(const QString& text, const QString& name)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.section(QLatin1Char('|'), 2, 2) == name) out << line;
    }
    return out;
}

}  // namespace

class Layout : public ReportFixture {};

// The sample's full print is compared with a stored golden file. The checks below name the parts
// that matter one by one.
TEST_F(Layout, SampleRendersGroupsTotalsAndPagesAsExpected)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    const QString text = textOf(r);
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/platform/report/sample.golden"), text));

    EXPECT_EQ(result.pages, 3);
    EXPECT_TRUE(result.missingImages.isEmpty());
    // Each page starts with the page header, the company name first.
    for (int page = 1; page <= 3; ++page) {
        // Lines are filtered by the "page|" prefix, and value(0) gives the page's first line, or
        // an empty string if the page printed nothing.
        const QString first = text.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^%1\\|").arg(page))).value(0);
        EXPECT_EQ(first.section(QLatin1Char('|'), 1, 1), QStringLiteral("pageHeader")) << page;
        EXPECT_EQ(textField(first), QStringLiteral("SYARIKAT CONTOH SDN BHD")) << page;
    }
    const QStringList footers = linesOfBand(text, QStringLiteral("groupFooter:customer"));
    QStringList totals;
    for (const QString& l : footers) {
        // Group totals are the text items at x = 108.0 in the customer footer. The trailing space
        // comes from the positive section of a two-section picture like "#,0.00 ;(#,0.00)", which
        // keeps the digits in line with a negative's ')'.
        if (l.contains(QLatin1String("|108.0,")) && l.contains(QLatin1String("|text|"))) totals << textField(l);
    }
    // Money by the module's pictures: negatives in parentheses, the exact
    // sum of 0.10 + 0.20 - 0.30 is a plain zero.
    EXPECT_EQ(totals, (QStringList{QStringLiteral("13,480.25 "), QStringLiteral("1,000,152.72 "), QStringLiteral("0.00 ")}));
    const QStringList summary = linesOfBand(text, QStringLiteral("summary"));
    EXPECT_TRUE(summary.join('\n').contains(QLatin1String("text|1,013,632.97"))) << summary.join('\n').toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("text|(80.25)")));
    // Only the page number lines of the footer contain "Page ", and there is one per page.
    const QStringList pageNumbers = linesOfBand(text, QStringLiteral("pageFooter")).filter(QStringLiteral("Page "));
    EXPECT_EQ(pageNumbers.size(), 3);
    EXPECT_TRUE(pageNumbers.value(0).endsWith(QLatin1String("Page 1 of 3")));
    EXPECT_TRUE(pageNumbers.value(2).endsWith(QLatin1String("Page 3 of 3")));
}

TEST_F(Layout, GroupsCountRowsAndPageTotalsRestartOnEachPage)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    const QString text = textOf(r);
    QStringList counts;
    for (const QString& l : linesOfBand(text, QStringLiteral("groupFooter:customer"))) {
        // The row count of each customer's footer is printed at x = 40.0. The customers hold 4, 5
        // and 4 rows.
        if (l.contains(QLatin1String("|40.0,"))) counts << textField(l);
    }
    EXPECT_EQ(counts, (QStringList{"4", "5", "4"}));
    QStringList pageTotals;
    for (const QString& l : linesOfBand(text, QStringLiteral("pageFooter"))) {
        // Page totals print at x = 10.0 in the page footer. Line items at the same x are left out.
        if (l.contains(QLatin1String("|10.0,")) && !l.contains(QLatin1String("|line|"))) pageTotals << textField(l);
    }
    // Page 1: A001's four invoices and B002's first; page 2: the rest of
    // B002 and C003's first three; page 3: C003's last, a zero.
    EXPECT_EQ(pageTotals, (QStringList{"13,580.15", "1,000,052.82", "0.00"}));
}

TEST_F(Layout, TwoPassesOnlyWhereThePageCountIsShown)
{
    addSampleSales();
    report::Report r;
    setUpSample(r);
    int opens = 0;
    // AfterOpen counts any open of the sales query during the runs below.
    auto countOpens = [&](db::DataSet&) { ++opens; };
    salesQuery->AfterOpen = countOpens;
    // Each pass streams the statement through a cursor; the query itself is
    // never opened, so it never holds the rows.
    textOf(r);
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(salesQuery->active());
    // The sample prints "Page n of m", so its template needs the page count, which takes a first
    // pass to find.
    EXPECT_TRUE(r.templ().usesPageCount());

    report::Template t = r.templ();
    // The last page footer element is the page number. Without it, nothing needs the page count
    // and one pass is enough.
    t.body.band(report::BandType::PageFooter)->elements.pop_back();
    r.setTemplate(t);
    const QString text = textOf(r);
    EXPECT_FALSE(r.templ().usesPageCount());
    EXPECT_EQ(result.pages, 3);
    EXPECT_FALSE(text.contains(QLatin1String("Page ")));
}

TEST_F(Layout, LongTextWrapsWithinItsElementAndStretchesItsBand)
{
    addSales({{"A001", "Ah Kow Trading", "INV0001", QDate(2024, 1, 3), 10, nullptr},
              {"A001", "Ah Kow Trading", "INV0002", QDate(2024, 1, 4), 20, nullptr}});
    // Only INV0001 gets remarks long enough to wrap. INV0002 keeps empty remarks and so keeps its
    // designed height.
    db::Query(tmp.path(), QStringLiteral("update sales set remarks='Goods delivered to the back door of the warehouse "
                                         "at Jalan Ampang, to be collected by the driver before noon' where invno='INV0001'"))
        .execSql();
    report::Report r;
    r.setTemplate(report::parseTemplate(R"({
      "pipeline": "pDbsumsales",
      "page": { "width": 210, "height": 297, "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
      "bands": [ { "type": "detail", "height": 7, "stretch": true, "elements": [
        { "type": "box", "name": "shpFrame", "x": 29, "y": 0.5, "width": 42, "height": 5 },
        { "type": "field", "name": "dbtInvno", "field": "invno", "x": 0, "y": 1, "width": 25, "height": 4 },
        { "type": "field", "name": "dbtRemarks", "field": "remarks", "x": 30, "y": 1, "width": 40, "height": 4,
          "wrap": true, "stretch": true },
        { "type": "field", "name": "dbtNetamt", "field": "netamt", "format": "#,0.00", "x": 80, "y": 1, "width": 30, "height": 4 },
        { "type": "line", "name": "linRow", "x": 0, "y": 6, "width": 110, "height": 0 }
      ] } ] })"));
    // bind is called after setTemplate, once the report has its pipeline name to bind.
    bind(r);
    const QString text = textOf(r);
    const QStringList remarks = linesOfElement(text, QStringLiteral("dbtRemarks"));
    ASSERT_EQ(remarks.size(), 2);
    // The text device writes line breaks as the two characters '\' and 'n', so the text is split
    // on that pair.
    const QStringList lines = textField(remarks[0]).split(QLatin1String("\\n"));
    EXPECT_GE(lines.size(), 3) << remarks[0].toStdString();
    // No word is lost or cut, and each line fits the element (measured by
    // characters here: a 40 mm line of 9 pt text holds no more than 30).
    EXPECT_EQ(lines.join(QLatin1Char(' ')), QStringLiteral("Goods delivered to the back door of the warehouse at Jalan "
                                                         "Ampang, to be collected by the driver before noon"));
    for (const QString& l : lines) EXPECT_LE(l.size(), 30) << l.toStdString();
    const double height = heightOf(remarks[0]);
    // More than 10 mm means the wrapped text took at least three 4 mm lines' worth of height.
    EXPECT_GT(height, 4 * 2.5);
    // grow is how much taller the stretched text is than its designed 4 mm. Every stretching
    // element and every element below it shifts by this amount.
    const double grow = height - 4;
    // The frame stretches around the text, the rule under the row moves
    // down with it, the next row starts below and keeps its designed size.
    const QStringList frames = linesOfElement(text, QStringLiteral("shpFrame"));
    // The frame grows by the same amount as the text. For example, a text height of 12 gives a
    // grow of 8, and the frame becomes 13 mm.
    EXPECT_NEAR(heightOf(frames[0]), 5 + grow, 0.11);
    EXPECT_NEAR(heightOf(frames[1]), 5, 0.11);
    const QStringList rules = linesOfElement(text, QStringLiteral("linRow"));
    // The rule's page y is the 10 mm top margin, plus its designed 6, plus grow. With a grow of 8,
    // that is 24.
    EXPECT_NEAR(yOf(rules[0]), 10 + 6 + grow, 0.11);
    const QStringList invnos = linesOfElement(text, QStringLiteral("dbtInvno"));
    // The second row starts one stretched band later: 7 plus grow.
    EXPECT_NEAR(yOf(invnos[1]) - yOf(invnos[0]), 7 + grow, 0.11);
    // The second row has no remarks, so its text keeps the designed 4 mm.
    EXPECT_NEAR(heightOf(remarks[1]), 4, 0.01);
    // The second row is not stretched, so its rule sits at its designed 5 mm below the invoice
    // number (y 6 against y 1).
    EXPECT_NEAR(yOf(rules[1]) - yOf(invnos[1]), 5, 0.11);
}

// A word longer than its box is cut into pieces that fit, whatever its
// length; a box narrower than one character (or of no width at all) takes
// one character per line, a surrogate pair kept whole.
TEST_F(Layout, ALongWordIsCutIntoPiecesThatFitItsBox)
{
    QString longWord;
    // The word cycles A to Z with no space anywhere, so every cut falls inside the word.
    for (int i = 0; longWord.size() < 20000; ++i) longWord += QChar(QLatin1Char('A' + i % 26));
    const QString smiles = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82");
    struct Case {
        double width;
        QString text;
        int maxChars;  // per line (a 9 pt character is some 1.5 to 2.5 mm wide)
        int minLines;
    };
    // minLines is the length divided by maxChars. For example, 2000 characters at 30 per line need
    // at least 66 lines. Widths of 0.5, 0 and −5 take one character per line.
    const Case cases[] = {
        {40, longWord.left(2000), 30, 2000 / 30},
        {3, longWord, 2, 20000 / 2},
        {0.5, longWord.left(300), 1, 300},
        {0, longWord.left(50), 1, 50},
        {-5, longWord.left(50), 1, 50},
        {0.5, smiles, 2, 3},
    };
    for (const Case& c : cases) {
        // The table is emptied on each pass, so each case prints exactly one row.
        db::runSql(database, QStringLiteral("delete from sales"));
        addSales({{"A001", "Ah Kow Trading", "INV0001", QDate(2024, 1, 3), 10, nullptr}});
        // The text goes in through a bound parameter, so no quoting is needed for any content.
        db::runSql(database, QStringLiteral("update sales set remarks=:r"), {{QStringLiteral("r"), c.text}});
        report::Report r;
        // The width is put into the JSON with arg(), so 0.5 reads as 0.5 and −5 as −5.
        r.setTemplate(report::parseTemplate(QStringLiteral(R"({
          "pipeline": "pDbsumsales",
          "page": { "width": 210, "height": 297, "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
          "bands": [ { "type": "detail", "height": 7, "elements": [
            { "type": "field", "name": "dbtRemarks", "field": "remarks", "x": 30, "y": 1, "width": %1, "height": 4, "wrap": true }
          ] } ] })").arg(c.width).toUtf8()));
        bind(r);
        const QStringList remarks = linesOfElement(textOf(r), QStringLiteral("dbtRemarks"));
        ASSERT_EQ(remarks.size(), 1) << c.width;
        const QStringList lines = textField(remarks[0]).split(QLatin1String("\\n"));
        // Lines are joined with nothing between them, because the cuts fall inside a word that has
        // no spaces.
        EXPECT_EQ(lines.join(QString()), c.text) << c.width;
        EXPECT_GE(lines.size(), c.minLines) << c.width;
        for (const QString& l : lines) {
            EXPECT_FALSE(l.isEmpty()) << c.width;
            EXPECT_LE(l.size(), c.maxChars) << c.width << ": " << l.toStdString();
            // No line ends on a high surrogate, so no surrogate pair is split between lines.
            EXPECT_FALSE(l.back().isHighSurrogate()) << c.width;
        }
    }
}

// Text that neither wraps nor stretches is cut at its box's edge (a number
// too wide shows as "#" marks, never as some of its digits); wrapping text
// makes its row as high as its lines, in a band not marked to stretch.
TEST_F(Layout, TextKeepsToItsBox)
{
    // The amounts are one that fits only at a smaller size, one that fits as it is, and one too
    // wide even at half the size.
    addSales({{"B002", "Bintang Hardware Trading Company", "INV0003", QDate(2024, 1, 5), 1000000.00, nullptr},
              {"B002", "Bintang Hardware Trading Company", "INV0004", QDate(2024, 1, 6), 5.00, nullptr},
              {"B002", "Bintang Hardware Trading Company", "INV0005", QDate(2024, 1, 7), 100000000000.00, nullptr}});
    db::runSql(database, QStringLiteral("update sales set remarks='Goods delivered to the back door of the warehouse' "
                                        "where invno='INV0003'"));
    report::Report r;
    r.setTemplate(report::parseTemplate(R"({
      "pipeline": "pDbsumsales",
      "page": { "width": 210, "height": 297, "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
      "bands": [ { "type": "detail", "height": 6, "elements": [
        { "type": "field", "name": "dbtArpname", "field": "arpname", "x": 0, "y": 1, "width": 20, "height": 4 },
        { "type": "field", "name": "dbtNetamt", "field": "netamt", "format": "#,0.00", "x": 22, "y": 1, "width": 12,
          "height": 4, "align": "right" },
        { "type": "field", "name": "dbtRemarks", "field": "remarks", "x": 40, "y": 1, "width": 30, "height": 4, "wrap": true },
        { "type": "field", "name": "dbtInvno", "field": "invno", "x": 80, "y": 1, "width": 30, "height": 4 }
      ] } ] })"));
    bind(r);
    const QString text = textOf(r);
    const QStringList names = linesOfElement(text, QStringLiteral("dbtArpname"));
    ASSERT_EQ(names.size(), 3);
    const QString shown = textField(names[0]);
    // The name is cut at the box's edge, so what shows is a prefix of the full name.
    EXPECT_TRUE(QStringLiteral("Bintang Hardware Trading Company").startsWith(shown)) << shown.toStdString();
    EXPECT_GE(shown.size(), 8);
    EXPECT_LT(shown.size(), 20);
    // A figure too wide for its box prints whole in a smaller size; only
    // one that does not fit at half its size shows as marks.
    const QStringList amounts = linesOfElement(text, QStringLiteral("dbtNetamt"));
    ASSERT_EQ(amounts.size(), 3);
    // The million prints whole. Its smaller font size is checked from the rendered items below.
    EXPECT_EQ(textField(amounts[0]), QStringLiteral("1,000,000.00"));
    EXPECT_EQ(textField(amounts[1]), QStringLiteral("5.00"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#+$")).match(textField(amounts[2])).hasMatch()) << amounts[2].toStdString();
    report::PageList pages;
    r.renderPages(pages);
    std::vector<double> sizes;
    // renderPages gives each item's font, which the text device lines do not carry.
    for (const report::Item& it : pages.page(0).items) {
        if (it.name == QLatin1String("dbtNetamt")) sizes.push_back(it.font.size);
    }
    ASSERT_EQ(sizes.size(), 3u);
    // The shrunk size stays at or above 4.5, half of the designed 9. Below that, the figure shows
    // as '#' marks instead.
    EXPECT_LT(sizes[0], 9);
    EXPECT_GE(sizes[0], 4.5);
    EXPECT_EQ(sizes[1], 9);
    EXPECT_EQ(sizes[2], 9);
    const QStringList remarks = linesOfElement(text, QStringLiteral("dbtRemarks"));
    const int lineCount = static_cast<int>(textField(remarks[0]).split(QLatin1String("\\n")).size());
    EXPECT_GE(lineCount, 2);
    const QStringList invnos = linesOfElement(text, QStringLiteral("dbtInvno"));
    // The band is not marked to stretch, yet the wrapped remarks make the row taller. The next row
    // starts the band's 6 mm plus the growth of the remarks.
    EXPECT_NEAR(yOf(invnos[1]) - yOf(invnos[0]), 6 + heightOf(remarks[0]) - 4, 0.11);
    EXPECT_GT(heightOf(remarks[0]), 4 * 1.5);
}

// A name in Chinese or Tamil takes its letters from a fallback font, whose
// line stands taller than the element's font: the line is laid out at the
// height of its text as shaped, the box and its band grow by the difference,
// and the text is painted whole, not cut at the element font's line. A name
// in Latin letters keeps its box as designed.
TEST_F(Layout, NamesInChineseAndTamilAreLaidOutAtTheHeightTheyStandAndPaintedWhole)
{
    const QString chinese = QString::fromUtf8("陈大文贸易有限公司");
    const QString tamil = QString::fromUtf8("முருகன் ஸ்டோர்ஸ்");
    addSales({{"A001", "Ah Kow Trading", "INV0001", QDate(2024, 1, 3), 10.00, nullptr},
              {"C001", "陈大文贸易有限公司", "INV0002", QDate(2024, 1, 4), 20.00, nullptr},
              {"T001", "முருகன் ஸ்டோர்ஸ்", "INV0003", QDate(2024, 1, 5), 30.00, nullptr},
              {"W001", "முருகன் ஸ்டோர்ஸ் முருகன்", "INV0004", QDate(2024, 1, 6), 40.00, nullptr}});
    report::Report r;
    r.setTemplate(report::parseTemplate(R"({
      "pipeline": "pDbsumsales",
      "page": { "width": 210, "height": 297, "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
      "font": { "family": "DejaVu Sans", "size": 9 },
      "bands": [ { "type": "detail", "height": 5, "elements": [
        { "type": "field", "name": "dbtArpname", "field": "arpname", "x": 0, "y": 0.5, "width": 60, "height": 4 },
        { "type": "field", "name": "dbtWrapped", "field": "arpname", "x": 62, "y": 0.5, "width": 30, "height": 4, "wrap": true },
        { "type": "field", "name": "dbtInvno", "field": "invno", "x": 100, "y": 0.5, "width": 30, "height": 4 }
      ] } ] })"));
    bind(r);
    report::PageList pages;
    r.renderPages(pages);
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page& page = pages.page(0);

    // A 1200-dpi image is used for measuring. Its dots per metre are 1200 / 0.0254, and a length
    // in pixels times 25.4 / 1200 gives millimetres.
    QImage measureDevice(8, 8, QImage::Format_RGB32);
    measureDevice.setDotsPerMeterX(static_cast<int>(std::lround(1200 / 0.0254)));
    measureDevice.setDotsPerMeterY(static_cast<int>(std::lround(1200 / 0.0254)));
    // The height of the tallest line as shaped: ascent plus descent plus any positive leading, in
    // mm. For example, 60 px gives 1.27 mm.
    const auto shapedHeight = [&](const report::Item& it) {
        double h = 0;
        for (const QString& line : it.lines) {
            QTextLayout layout(line, report::toQFont(it.font), &measureDevice);
            layout.beginLayout();
            const QTextLine l = layout.createLine();
            layout.endLayout();
            h = std::max(h, (l.ascent() + l.descent() + std::max(0.0, l.leading())) * 25.4 / 1200);
        }
        return h;
    };
    // The element font's own line spacing in mm, taken from the first item. The items here all use
    // the template's single font.
    const double fontLine = QFontMetricsF(report::toQFont(page.items.front().font), &measureDevice).lineSpacing() * 25.4 / 1200;
    std::map<QString, const report::Item*> names, wrapped;
    std::vector<double> rowTops;
    for (const report::Item& it : page.items) {
        if (it.name == "dbtArpname") names[it.text()] = &it;
        // Wrapped items are keyed by whole, the full text before wrapping, because their lines
        // split it.
        if (it.name == "dbtWrapped") wrapped[it.whole] = &it;
        // The invoice number's top marks where each row starts.
        if (it.name == "dbtInvno") rowTops.push_back(it.rect.top());
    }
    ASSERT_EQ(names.size(), 4u);
    ASSERT_EQ(rowTops.size(), 4u);
    // Latin letters: the font's own line, the box as designed.
    const report::Item& latin = *names.at("Ah Kow Trading");
    EXPECT_DOUBLE_EQ(latin.lineHeight, fontLine);
    EXPECT_DOUBLE_EQ(latin.rect.height(), 4);
    // A Latin-only row keeps its designed 5 mm pitch.
    EXPECT_NEAR(rowTops[1] - rowTops[0], 5, 1e-6);
    for (const QString& name : {chinese, tamil}) {
        const report::Item& it = *names.at(name);
        EXPECT_GE(it.lineHeight + 1e-9, shapedHeight(it)) << name.toStdString();
        // The box grows by exactly the difference between the shaped line and the font's line.
        EXPECT_NEAR(it.rect.height(), 4 + it.lineHeight - fontLine, 1e-6) << name.toStdString();
    }
    // Tamil stands well taller than DejaVu's line: its row pushes the next
    // one down by what it grew.
    const report::Item& tamilItem = *names.at(tamil);
    EXPECT_GT(tamilItem.lineHeight, fontLine * 1.3);
    // The next row is pushed down by the same growth. This is what shows the band grew with the
    // box.
    EXPECT_NEAR(rowTops[3] - rowTops[2], 5 + tamilItem.lineHeight - fontLine, 1e-6);
    // A wrapped Tamil name takes lines of the height its text stands.
    const report::Item& w = *wrapped.at(QString::fromUtf8("முருகன் ஸ்டோர்ஸ் முருகன்"));
    ASSERT_GE(w.lines.size(), 2);
    EXPECT_GE(w.lineHeight + 1e-9, shapedHeight(w));
    // Each wrapped line gets the full shaped height, so the box holds them all.
    EXPECT_GE(w.rect.height() + 1e-9, w.lines.size() * w.lineHeight);

    // Painted as laid out, every letter shows whole: the page paints the
    // same as with lines too tall to cut anything.
    const auto paint = [](const report::Page& p) {
        // The image is 210 mm wide and 60 mm high at 200 dpi, which is 1653 by 472 pixels after
        // truncation.
        QImage image(static_cast<int>(210 / 25.4 * 200), static_cast<int>(60 / 25.4 * 200), QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(std::lround(200 / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(200 / 0.0254)));
        image.fill(Qt::white);
        QPainter painter(&image);
        report::paintPage(painter, p);
        return image;
    };
    // The copy splits each item into one item per line, placed where that line was laid out, with
    // three times the line height. Nothing can be clipped there, so equal images mean the real
    // page clipped nothing.
    report::Page uncut = page;
    uncut.items.clear();
    for (const report::Item& it : page.items) {
        for (int i = 0; i < it.lines.size(); ++i) {
            report::Item line = it;
            line.lines = QStringList{it.lines[i]};
            line.rect.moveTop(it.rect.top() + i * it.lineHeight);
            line.lineHeight = it.lineHeight * 3;
            uncut.items.push_back(line);
        }
    }
    EXPECT_TRUE(paint(page) == paint(uncut));
}

TEST_F(Layout, ABandThatDoesNotFitStartsANewPageUnderARepeatedHeader)
{
    std::vector<reporttest::Sale> rows;
    // 30 rows of one customer take more pages than one. The repeated header and the page breaks
    // can then be checked across pages.
    for (int i = 0; i < 30; ++i) rows.push_back({"A001", "Ah Kow Trading", "INV", QDate(2024, 1, 1), 1.0 * i, nullptr});
    addSales(rows);
    report::Report r;
    setUpSample(r);
    const QString text = textOf(r);
    const QStringList all = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The body starts at 22 mm, the top margin of 8 plus the page header's 14. It is 57 mm high
    // (95 − 8 − 8 − 14 − 8), so it ends at 79.
    const QRectF pageBody(0, 8 + 14, 148, 95 - 8 - 8 - 14 - 8);
    int page = 0;
    double lastBottom = 0;
    for (const QString& line : all) {
        const int p = line.section(QLatin1Char('|'), 0, 0).toInt();
        const QString band = line.section(QLatin1Char('|'), 1, 1);
        const double top = yOf(line);
        const double h = heightOf(line);
        // A new page number in the first field means a page has just started. Its first line must
        // be the header, at the top margin.
        if (p != page) {
            // Every page opens with the whole header, at the top margin.
            EXPECT_EQ(band, QStringLiteral("pageHeader")) << line.toStdString();
            EXPECT_DOUBLE_EQ(top, 8.0);
            page = p;
        }
        if (band == QLatin1String("detail")) {
            // Rows stay inside the body: between header and footer.
            EXPECT_GE(top, pageBody.top() - 1e-6) << line.toStdString();
            EXPECT_LE(top + h, pageBody.bottom() + 1e-6) << line.toStdString();
            lastBottom = top + h;
        }
    }
    // The last page number seen must match the count the run reported.
    EXPECT_EQ(page, result.pages);
    EXPECT_GE(result.pages, 4);
    // The page header's amount heading prints once on every page, so it appears as many times as
    // there are pages.
    EXPECT_EQ(linesOfElement(text, QStringLiteral("lblAmount")).size(), result.pages);
    EXPECT_GT(lastBottom, 0);
}

TEST_F(Layout, ImagesAreFoundByFileNameWithJpgAddedAndMissingOnesReported)
{
    QImage sig(40, 20, QImage::Format_RGB32);
    sig.fill(Qt::blue);
    // The JPEG is saved with an extension, while its row names it without one. Finding it shows
    // .jpg is added.
    ASSERT_TRUE(sig.save(tmp.path() + QStringLiteral("/SIGAHMAD.jpg"), "JPEG"));
    ASSERT_TRUE(sig.save(tmp.path() + QStringLiteral("/logo.png"), "PNG"));
    addSales({{"A001", "Ah Kow Trading", "INV0001", QDate(2024, 1, 3), 10, "SIGAHMAD"},
              {"A001", "Ah Kow Trading", "INV0002", QDate(2024, 1, 4), 20, "logo.png"},
              {"A001", "Ah Kow Trading", "INV0003", QDate(2024, 1, 5), 30, "SIGLOST"},
              {"A001", "Ah Kow Trading", "INV0004", QDate(2024, 1, 6), 40, ""}});
    report::Report r;
    r.setTemplate(report::parseTemplate(R"({
      "pipeline": "pDbsumsales",
      "bands": [ { "type": "detail", "height": 12, "elements": [
        { "type": "field", "name": "dbtInvno", "field": "invno", "x": 0, "y": 0, "width": 25, "height": 4 },
        { "type": "image", "name": "imgSig", "field": "sigfile", "x": 30, "y": 0, "width": 30, "height": 10 }
      ] } ] })"));
    bind(r);
    const QString text = textOf(r);
    const QStringList images = text.split(QLatin1Char('\n')).filter(QStringLiteral("|image|"));
    ASSERT_EQ(images.size(), 2) << text.toStdString();
    EXPECT_TRUE(images[0].endsWith(QLatin1String("|image|SIGAHMAD.jpg")));
    EXPECT_TRUE(images[1].endsWith(QLatin1String("|image|logo.png")));
    // A missing image is reported by its resolved path, with .jpg added and under the temp folder.
    // The row with an empty name is neither printed nor reported.
    EXPECT_EQ(result.missingImages, QStringList{tmp.path() + QStringLiteral("/SIGLOST.jpg")});

    // The PDF carries the found images.
    const QString pdf = tmp.path() + QStringLiteral("/images.pdf");
    report::PdfDevice dev(pdf);
    r.printTo(dev);
    const QString list = reporttest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // pdfimages -list prints two heading lines and then one line per image, so 2 + 2 means the two
    // found images.
    EXPECT_EQ(list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2 + 2) << list.toStdString();
}

TEST_F(Layout, SubReportPrintsTheDetailRowsOfEachMasterRowBeneathIt)
{
    addSales({{"A001", "Ah Kow Trading", "INV0001", QDate(2024, 1, 3), 10, nullptr},
              {"A001", "Ah Kow Trading", "INV0002", QDate(2024, 1, 4), 20, nullptr},
              {"A001", "Ah Kow Trading", "INV0003", QDate(2024, 1, 5), 30, nullptr},
              {"B002", "Bintang Hardware", "INV0004", QDate(2024, 1, 6), 40, nullptr}});
    db::Query customers(tmp.path(), QStringLiteral("select distinct arpcode, arpname from sales order by arpcode"));
    // The detail query has a :cArpcode parameter. The sub-report's params fill it from the master
    // row's arpcode for each customer.
    db::Query invoices(tmp.path(), QStringLiteral("select invno, netamt from sales where arpcode=:cArpcode order by invno"));
    report::QueryPipeline master(QStringLiteral("pDbcustlist"), customers);
    // The pipeline names given here are the ones the template refers to.
    report::QueryPipeline detail(QStringLiteral("pDbdetsales"), invoices);
    report::Report r;
    r.setTemplate(report::parseTemplate(R"({
      "pipeline": "pDbcustlist",
      "bands": [
        { "type": "detail", "height": 14, "elements": [
          { "type": "field", "name": "dbtArpcode", "field": "arpcode", "x": 0, "y": 0, "width": 25, "height": 5 },
          { "type": "subreport", "name": "subInvoices", "pipeline": "pDbdetsales", "params": { "cArpcode": "arpcode" },
            "x": 10, "y": 5, "width": 100, "height": 4,
            "bands": [
              { "type": "detail", "height": 4, "elements": [
                { "type": "field", "name": "dbtInvno", "field": "invno", "x": 0, "y": 0, "width": 25, "height": 4 },
                { "type": "field", "name": "dbtNetamt", "field": "netamt", "format": "#,0.00", "x": 30, "y": 0,
                  "width": 20, "height": 4, "align": "right" } ] },
              { "type": "summary", "height": 4, "elements": [
                { "type": "calc", "name": "varSub", "field": "netamt", "format": "#,0.00", "x": 30, "y": 0,
                  "width": 20, "height": 4, "align": "right" } ] } ] },
          { "type": "text", "name": "lblEnd", "text": "end", "x": 0, "y": 10, "width": 20, "height": 4 }
        ] } ] })"));
    r.setPipeline(&master);
    // The detail pipeline is registered with the report, so the sub-report can find it by name.
    r.pipelines().add(detail);
    const QString text = textOf(r);
    QStringList got;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Each line is reduced to band|x,y|text, so the expected list reads position by position.
        got << line.section(QLatin1Char('|'), 1, 1) + QLatin1Char('|') + line.section(QLatin1Char('|'), 3, 3) +
                   QLatin1Char('|') + textField(line);
    }
    // The sub-report sits 10 mm in from the master band and its rows run
    // from its top; the master's elements below it follow them, keeping
    // their distance (1 mm) from the sub-report's designed space, and the
    // band's remaining height (5 mm) before the next master row.
    EXPECT_EQ(got, (QStringList{
                       "detail|10.0,10.0|A001",
                       "subreport:detail|20.0,15.0|INV0001",
                       "subreport:detail|50.0,15.0|10.00",
                       "subreport:detail|20.0,19.0|INV0002",
                       "subreport:detail|50.0,19.0|20.00",
                       "subreport:detail|20.0,23.0|INV0003",
                       "subreport:detail|50.0,23.0|30.00",
                       "subreport:summary|50.0,27.0|60.00",
                       "detail|10.0,32.0|end",
                       "detail|10.0,36.0|B002",
                       "subreport:detail|20.0,41.0|INV0004",
                       "subreport:detail|50.0,41.0|40.00",
                       "subreport:summary|50.0,45.0|40.00",
                       "detail|10.0,50.0|end",
                   }));
}

TEST(TemplateFormat, SampleSurvivesSavingAndFilesAreFoundWithoutCase)
{
    // The name is looked up without regard to case, and the file's real name is returned.
    const QString path = report::findFileNoCase(reporttest::templatesDir(), QStringLiteral("repsample.RTM"));
    ASSERT_TRUE(path.endsWith(QLatin1String("/repSample.rtm")));
    EXPECT_TRUE(report::findFileNoCase(reporttest::templatesDir(), QStringLiteral("nosuch.rtm")).isEmpty());
    const report::Template t = report::loadTemplateFile(path);
    EXPECT_EQ(t.body.groups.size(), 1u);
    EXPECT_EQ(t.body.bands.size(), 7u);
    const QByteArray saved = report::templateToJson(t);
    // Saving, reading and saving again gives the same bytes, so nothing is lost or reordered in a
    // round trip.
    EXPECT_EQ(report::templateToJson(report::parseTemplate(saved)), saved);
    const report::Template again = report::parseTemplate(saved);
    EXPECT_EQ(again.page, t.page);
    EXPECT_EQ(again.body.band(report::BandType::Detail)->elements[2].format, QStringLiteral("#,0.00 ;(#,0.00)"));
}

TEST(TemplateFormat, SavingNeverWritesThroughALink)
{
    testsupport::TempFolder tmp;
    const report::Template t = report::loadTemplateFile(report::findFileNoCase(reporttest::templatesDir(), QStringLiteral("repSample.rtm")));
    const QString victim = tmp.path() + QStringLiteral("/victim");
    testsupport::writeFile(victim, "kept");
    const QString saved = tmp.path() + QStringLiteral("/repSample.rtm");
    // The link stands where the template would be saved. Saving must refuse it rather than write
    // into the file it points at.
    ASSERT_TRUE(QFile::link(victim, saved));
    try {
        report::saveTemplateFile(t, saved);
        ADD_FAILURE() << "saved through the link";
    } catch (const report::TemplateError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("is a symbolic link"))) << e.what();
    }
    EXPECT_EQ(testsupport::readFile(victim), QByteArray("kept"));
    // Once the link is removed, the same path saves as a plain file and reads back.
    ASSERT_TRUE(QFile::remove(saved));
    report::saveTemplateFile(t, saved);
    EXPECT_EQ(report::loadTemplateFile(saved).body.groups.size(), 1u);
}

TEST(TemplateFormat, FaultsAreReportedWithWhatIsWrong)
{
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"bands":[{"type":"middle"}]})", "Unknown band type \"middle\""},
        {R"({"bands":[{"type":"groupHeader","group":"x"}]})", "Band for unknown group \"x\""},
        {R"({"bands":[{"type":"detail"},{"type":"detail"}]})", "Two detail bands"},
        {R"({"bands":[{"type":"detail","elements":[{"type":"calc","name":"v"}]}]})", "Sum v names no field"},
        {R"({"bands":[{"type":"detail","elements":[{"type":"system","value":"weekday"}]}]})", "Unknown system value"},
        {R"({"bands":[{"type":"detail","elements":[{"type":"subreport","pipeline":"a"},{"type":"subreport","pipeline":"b"}]}]})",
         "at most one sub-report"},
        {R"({"page":{"height":20,"margins":{"top":10,"bottom":10}}})", "no room between its margins"},
    };
    // Each case must throw TemplateError with the expected words. A parse that returns normally is
    // a failure.
    for (const auto& c : cases) {
        try {
            report::parseTemplate(c.json);
            ADD_FAILURE() << c.json;
        } catch (const report::TemplateError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.message))) << e.what();
        }
    }
}

TEST(ImageFiles, ANameWithoutExtensionGetsJpg)
{
    // A bare name is placed in the given folder with .jpg added. A path with an extension stays as
    // it is, and a blank name gives an empty string.
    EXPECT_EQ(report::imageFileName(QStringLiteral("SIG"), QStringLiteral("/co")), QStringLiteral("/co/SIG.jpg"));
    EXPECT_EQ(report::imageFileName(QStringLiteral("/sig/a.PNG"), QStringLiteral("/co")), QStringLiteral("/sig/a.PNG"));
    EXPECT_EQ(report::imageFileName(QStringLiteral("  "), QStringLiteral("/co")), QString());
}

namespace {

// A template grouping the sales by customer Levels times over, each level
// with a header and a footer of its own.
QByteArray groupLevelsTemplate(int Levels, bool SameName = false)
{
    // Each level groups on arpcode and gets a header and a footer with one element, named by band
    // type and level (for example "groupFooter3"). SameName names every group "g".
    QJsonArray groups, bands;
    for (int i = 0; i < Levels; ++i) {
        const QString name = SameName ? QStringLiteral("g") : QStringLiteral("g%1").arg(i);
        groups.append(QJsonObject{{"name", name}, {"field", "arpcode"}});
        for (const char* type : {"groupHeader", "groupFooter"}) {
            bands.append(QJsonObject{{"type", type},
                                     {"group", name},
                                     {"height", 4},
                                     {"elements", QJsonArray{QJsonObject{{"type", "field"},
                                                                         {"name", QStringLiteral("%1%2").arg(QLatin1String(type)).arg(i)},
                                                                         {"field", "arpcode"},
                                                                         {"x", 0},
                                                                         {"y", 0},
                                                                         {"width", 20},
                                                                         {"height", 4}}}}});
        }
    }
    bands.append(QJsonObject{{"type", "detail"},
                             {"height", 4},
                             {"elements", QJsonArray{QJsonObject{
                                              {"type", "field"}, {"name", "dbtInvno"}, {"field", "invno"}, {"x", 0}, {"y", 0}, {"width", 20}, {"height", 4}}}}});
    // The detail band comes after all the group bands, and everything reads from pDbsumsales.
    return QJsonDocument(QJsonObject{{"pipeline", "pDbsumsales"}, {"groups", groups}, {"bands", bands}}).toJson();
}

}  // namespace

// A damaged template that repeats its groups level upon level is refused by
// name when it is read, however deep (its layout would grow with every
// level); so is one that names a group twice, and JSON nested past any
// template's depth is refused, not followed down.
TEST(TemplateFormat, GroupsBeyondAnyReportsDepthAreRefusedWhenRead)
{
    // refusal returns the TemplateError text, or an empty string when the template is read.
    const auto refusal = [](const QByteArray& Json) {
        try {
            report::parseTemplate(Json);
        } catch (const report::TemplateError& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // Exactly kMaxGroupLevels levels are read, and one more level is refused.
    EXPECT_EQ(refusal(groupLevelsTemplate(report::kMaxGroupLevels)), QString());
    EXPECT_TRUE(refusal(groupLevelsTemplate(report::kMaxGroupLevels + 1)).contains(QLatin1String("levels of groups")));
    // The message states how many levels were asked for.
    EXPECT_TRUE(refusal(groupLevelsTemplate(3001)).contains(QLatin1String("3001 levels of groups")));
    EXPECT_TRUE(refusal(groupLevelsTemplate(2, true)).contains(QLatin1String("Group g is given twice")));
    // 200000 nested brackets are refused by the JSON parser itself as not valid JSON.
    const QByteArray deep = "{\"groups\":" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
    EXPECT_TRUE(refusal(deep).contains(QLatin1String("not valid JSON")));

    testsupport::TempFolder tmp;
    const QString file = tmp.path() + QStringLiteral("/repDeep.rtm");
    // When reading from a file, the refusal names the file's path.
    testsupport::writeFile(file, groupLevelsTemplate(3001));
    try {
        report::loadTemplateFile(file);
        ADD_FAILURE() << "read";
    } catch (const report::TemplateError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(file)) << e.what();
    }
}

namespace {

// Sets `path` (keys of nested objects) to `value` in the first object, depth
// first, whose `match` ("name=dbtConame", "type=detail") holds; an empty
// match is the template itself.
bool setWhere(QJsonValue& node, const QString& match, const QStringList& path, const QJsonValue& value)
{
    // QJsonArray and QJsonObject are values, so a changed child must be written back into its
    // parent, and the parent back into node.
    if (node.isArray()) {
        QJsonArray a = node.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            QJsonValue item = a[i];
            if (setWhere(item, match, path, value)) {
                a[i] = item;
                node = a;
                return true;
            }
        }
        return false;
    }
    if (!node.isObject()) return false;
    QJsonObject o = node.toObject();
    // match is "key=value", matched against one string member, and an empty match takes the node
    // itself. For example, "name=dbtConame" matches the object whose name is dbtConame.
    if (match.isEmpty() || o.value(match.section(QLatin1Char('='), 0, 0)).toString() == match.section(QLatin1Char('='), 1)) {
        // Walks the path, writing value at its last key. A missing level reads as an empty object
        // and is created. For example, {"font","family"} sets o["font"]["family"].
        const std::function<void(QJsonObject&, qsizetype)> set = [&](QJsonObject& in, qsizetype at) {
            if (at + 1 == path.size()) {
                in[path[at]] = value;
                return;
            }
            QJsonObject inner = in.value(path[at]).toObject();
            set(inner, at + 1);
            in[path[at]] = inner;
        };
        set(o, 0);
        node = o;
        return true;
    }
    // Children are searched depth first, in the object's key order, and the first match wins.
    for (auto it = o.begin(); it != o.end(); ++it) {
        QJsonValue child = it.value();
        if (setWhere(child, match, path, value)) {
            it.value() = child;
            node = o;
            return true;
        }
    }
    return false;
}

}  // namespace

// A damaged or hostile template whose font family, or a name the engine
// looks up, runs to thousands of characters is refused as it is read, with
// what is too long, rather than printed for a minute: each case is a
// shipped template with one value changed.
TEST(TemplateFormat, TextsLongerThanAnyRealOneAreRefusedWhenRead)
{
    const QString huge(100000, QLatin1Char('x'));
    // The prefix "pDbprefer.cogstno <> '" is 22 characters. With the closing quote, the condition
    // is 22 + 100000 + 1 = 100023 characters, the number the message gives.
    const QString hugeCondition = QStringLiteral("pDbprefer.cogstno <> '") + huge + QLatin1Char('\'');
    // The length is 22 + (kMaxConditionLength − 23) + 1 = kMaxConditionLength, which is exactly
    // the bound, so it is read.
    const QString longestCondition = QStringLiteral("pDbprefer.cogstno <> '") +
                                     QString(report::kMaxConditionLength - 23, QLatin1Char('x')) + QLatin1Char('\'');
    const struct {
        const char* file;
        QString match;
        QStringList path;
        QString value;
        QString refusal;  // how the message starts; empty: read
    } cases[] = {
        {"repGst3r.rtm", "", {"font", "family"}, huge,
         "The font family of the report is 100000 characters long; a font family has at most 255"},
        {"repGst3r.rtm", "name=dbtConame", {"font", "family"}, huge,
         "The font family of dbtConame is 100000 characters long; a font family has at most 255"},
        {"repGst3r.rtm", "name=dbtConame", {"font", "family"}, QString(report::kMaxNameLength + 1, QLatin1Char('x')),
         "The font family of dbtConame is 256 characters long"},
        {"repGst3r.rtm", "name=dbtConame", {"font", "family"}, QString(report::kMaxNameLength, QLatin1Char('x')), ""},
        {"repTrend.rtm", "name=ppTchart", {"font", "family"}, huge, "The font family of ppTchart is 100000"},
        {"repGst3r.rtm", "name=lblDotax", {"text"}, huge,
         "The text of lblDotax is 100000 characters long; a printed text has at most 4096"},
        {"repGst3r.rtm", "name=lblDotax", {"text"}, QString(report::kMaxTextLength, QLatin1Char('x')), ""},
        {"repGst3r.rtm", "", {"pipeline"}, huge, "The pipeline of the report is 100000"},
        {"repGst3r.rtm", "name=dbtCogstno", {"pipeline"}, huge, "The pipeline of dbtCogstno is 100000"},
        {"repGst3r.rtm", "name=subGst03", {"pipeline"}, huge, "The pipeline of subGst03 is 100000"},
        {"repGst3r.rtm", "name=dbtItem", {"field"}, huge, "The field of dbtItem is 100000"},
        {"repGst3r.rtm", "name=dbtAmt1", {"format"}, huge, "The format of dbtAmt1 is 100000"},
        {"repGst3r.rtm", "name=lblCogstno", {"condition"}, hugeCondition, "The condition of lblCogstno is 100023"},
        {"repGst3r.rtm", "name=lblCogstno", {"condition"}, longestCondition, ""},
        {"repInv.rtm", "type=detail", {"condition"}, hugeCondition, "The condition of the detail band of the report is"},
        {"repInv.rtm", "name=subGstsum", {"params", huge}, "invno", "A parameter of subGstsum is 100000"},
        {"repInv.rtm", "name=subGstsum", {"params", "invno"}, huge, "The master field of a parameter of subGstsum is"},
        {"repInv.rtm", "name=imgSignature", {"file"}, huge, "The image file of imgSignature is 100000"},
        {"repInv.rtm", "name=imgSignature", {"file"}, QString(report::kMaxPathLength, QLatin1Char('x')), ""},
        {"repInv.rtm", "name=linTop", {"fill"}, huge, "The fill of linTop is 100000"},
        {"repDlgr.rtm", "name=grp", {"name"}, huge, "The name of a group of the report is 100000"},
        {"repDlgr.rtm", "name=grp", {"field"}, huge, "The field of group grp is 100000"},
        {"repDlgr.rtm", "name=grp", {"newPageCondition"}, hugeCondition, "The new page condition of group grp is"},
        {"repDlgr.rtm", "type=groupHeader", {"group"}, huge, "The group of the groupHeader band of the report is"},
        {"repDlgr.rtm", "name=varGRunbal", {"group"}, huge, "The group of varGRunbal is 100000"},
        {"repTrend.rtm", "name=ppTchart", {"series"}, huge, "The series of ppTchart is 100000"},
        {"repTrend.rtm", "name=ppTchart", {"color"}, huge, "The colour of ppTchart is 100000"},
        {"repTrend.rtm", "name=ppTchart", {"title"}, huge, "The title of ppTchart is 100000"},
        {"repTrend.rtm", "name=ppTchart", {"xTitle"}, huge, "The bottom axis title of ppTchart is 100000"},
        {"repTrend.rtm", "name=ppTchart", {"yTitle"}, huge, "The left axis title of ppTchart is 100000"},
        {"repTrend.rtm", "name=ppTchart", {"labelField"}, huge, "The label field of ppTchart is 100000"},
    };
    for (const auto& c : cases) {
        // The path is cut to 40 characters because one case's key is the 100000-character text.
        const QString what = QLatin1String(c.file) + QLatin1Char(' ') + c.match + QLatin1Char(' ') + c.path.join(QLatin1Char('/')).left(40);
        QJsonValue json = QJsonDocument::fromJson(testsupport::readFile(QDir(reporttest::templatesDir()).filePath(QLatin1String(c.file))))
                              .object();
        // The template must hold the match. Otherwise the case would test nothing.
        ASSERT_TRUE(setWhere(json, c.match, c.path, c.value)) << what.toStdString();
        QString refusal;
        try {
            report::parseTemplate(QJsonDocument(json.toObject()).toJson());
        } catch (const report::TemplateError& e) {
            refusal = QString::fromUtf8(e.what());
        }
        // An empty expected refusal means the value is within its bound and the template is read.
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(refusal, QString()) << what.toStdString();
        } else {
            EXPECT_TRUE(refusal.startsWith(c.refusal)) << what.toStdString() << ": " << refusal.left(200).toStdString();
        }
    }
}

// The deepest template that is read lays out in proportion to its rows and
// levels: each customer opens every level's header and closes its footer.
TEST_F(Layout, TheDeepestGroupsATemplateMayHaveLayOutEachLevelOnce)
{
    // The 13 sample rows belong to three customers.
    addSampleSales();
    report::Report r;
    r.setTemplate(report::parseTemplate(groupLevelsTemplate(report::kMaxGroupLevels)));
    bind(r);
    const QString text = textOf(r);
    for (int i = 0; i < report::kMaxGroupLevels; ++i) {
        // Each of the three customers opens every level's header and closes its footer once. That
        // gives three lines per level and band, not a count growing with depth.
        EXPECT_EQ(linesOfElement(text, QStringLiteral("groupHeader%1").arg(i)).size(), 3) << i;
        EXPECT_EQ(linesOfElement(text, QStringLiteral("groupFooter%1").arg(i)).size(), 3) << i;
    }
    // Each of the 13 sample rows prints once, however many levels enclose it.
    EXPECT_EQ(linesOfElement(text, QStringLiteral("dbtInvno")).size(), 13);
}
