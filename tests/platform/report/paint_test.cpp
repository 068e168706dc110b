// Text painted on a page shows whole, in the preview as on paper: a figure
// the layout fitted to its box keeps to it at the screen's resolution too,
// and a line reaching past its box is drawn smaller, never cut at its edge
// (a right-aligned negative figure cut on its left loses its minus sign and
// reads as a positive one).

#include "platform/report/widgets/viewer.h"
#include "tests/platform/report/reportfixture.h"
#include "tests/support/figureink.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>

using reporttest::ReportFixture;

namespace {

const QString kFigure = QStringLiteral("-1,234,560,141.19");

QImage imageAt(double dpi, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    return image;
}

// The width of Text in Font on paper (mm), as the layout measures it.
double paperWidth(const QString& text, const report::Font& font)
{
    const QImage device = imageAt(1200, QSize(8, 8));
    return QFontMetricsF(report::toQFont(font), &device).horizontalAdvance(text) * 25.4 / 1200;
}

using Draw = std::function<QImage(const report::Page&)>;

// The ink Draw puts on a page for Item alone: the pixels that differ from the
// blank page's, over the columns they cover.
QImage inkOf(const Draw& draw, const report::Item& item)
{
    report::Page page;
    page.number = 1;
    const QImage blank = draw(page).convertToFormat(QImage::Format_RGB32);
    page.items.push_back(item);
    const QImage drawn = draw(page).convertToFormat(QImage::Format_RGB32);
    QImage marks(drawn.size(), QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const bool ink = drawn.pixel(x, y) != blank.pixel(x, y) && qGray(drawn.pixel(x, y)) < 160;
            marks.setPixel(x, y, ink ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
    return testsupport::inkColumns(marks, [](QRgb p) { return qGray(p) < 128; });
}

// A crop of the page, Area (mm), painted as the PDF and printer devices
// paint it, at `dpi`.
Draw paper(const QRectF& area, double dpi)
{
    return [area, dpi](const report::Page& page) {
        const double px = dpi / 25.4;
        QImage image = imageAt(dpi, QSize(static_cast<int>(area.width() * px), static_cast<int>(area.height() * px)));
        QPainter painter(&image);
        painter.translate(-area.x() * px, -area.y() * px);
        report::paintPage(painter, page);
        return image;
    };
}

// Whether the ink's first glyph (its columns up to the first without ink) is
// a minus sign: a bar in the middle of the figure's height, not at its foot
// (a comma) nor over its height (a digit, or the part of one a cut leaves).
bool startsWithAMinus(const QImage& ink)
{
    if (ink.isNull()) return false;
    const auto inkAt = [&](int x, int y) { return qGray(ink.pixel(x, y)) < 128; };
    int top = ink.height(), bottom = -1, barTop = ink.height(), barBottom = -1;
    bool inBar = true;
    for (int x = 0; x < ink.width(); ++x) {
        bool any = false;
        for (int y = 0; y < ink.height(); ++y) {
            if (!inkAt(x, y)) continue;
            any = true;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (inBar) {
                barTop = std::min(barTop, y);
                barBottom = std::max(barBottom, y);
            }
        }
        if (!any) inBar = false;
    }
    const int quarter = (bottom - top + 1) / 4;
    return barBottom >= 0 && barTop > top + quarter && barBottom < bottom - quarter;
}

class PaintedText : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The preview's page viewer as it stands in a maximized window at
        // 1366x768, at its own zoom (the page's width).
        viewer.resize(1340, 640);
        viewer.show();
    }

    Draw preview(const report::PageSetup& setup)
    {
        return [this, setup](const report::Page& page) {
            report::PageList pages;
            pages.setPageSetup(setup);
            pages.append(page);
            viewer.setPages(pages);
            return viewer.renderCurrentPage();
        };
    }

    report::Viewer viewer;
};

}  // namespace

// A negative figure as wide as its box, and one the layout printed smaller
// to fit a narrower box: painted in the preview, each shows the same ink as
// in a box with room to spare, minus sign and all; on paper too.
TEST_F(PaintedText, AFigureFittedToItsBoxOnPaperShowsWholeInThePreview)
{
    addSales({{"B002", "Bintang Hardware", "INV0001", QDate(2024, 1, 5), -1234560141.19, nullptr}});
    report::Font font;
    font.size = 8;
    const double fits = paperWidth(kFigure, font);
    report::Report r;
    r.setTemplate(report::parseTemplate(QStringLiteral(R"({
      "pipeline": "pDbsumsales", "font": { "size": 8 },
      "bands": [
        { "type": "detail", "height": 6, "elements": [
          { "type": "field", "name": "dbtNetamt", "field": "netamt", "format": "#,0.00", "x": 60, "y": 1, "width": %1,
            "height": 4, "align": "right" },
          { "type": "field", "name": "dbtNarrow", "field": "netamt", "format": "#,0.00", "x": 120, "y": 1, "width": %2,
            "height": 4, "align": "right" } ] },
        { "type": "summary", "height": 6, "elements": [
          { "type": "calc", "name": "varTotal", "field": "netamt", "format": "#,0.00", "x": 60, "y": 1, "width": %1,
            "height": 4, "align": "right" } ] } ] })")
                                            .arg(fits, 0, 'f', 6)
                                            .arg(fits * 0.91, 0, 'f', 6)
                                            .toUtf8()));
    bind(r);
    report::PageList pages;
    pages.setPageSetup(r.templ().page);
    r.renderPages(pages);
    ASSERT_EQ(pages.pageCount(), 1);
    std::vector<report::Item> figures;
    for (const report::Item& it : pages.page(0).items) {
        if (it.text() == kFigure) figures.push_back(it);
    }
    ASSERT_EQ(figures.size(), 3u);

    for (const report::Item& it : figures) {
        SCOPED_TRACE(it.name.toStdString());
        EXPECT_EQ(it.font.size < 8, it.name == QLatin1String("dbtNarrow")) << "only the narrow box prints the figure smaller";
        report::Item roomy = it;
        roomy.rect.setLeft(it.rect.left() - 40);
        const QRectF area = roomy.rect.adjusted(-2, -2, 2, 2);
        for (const auto& [where, draw] : {std::pair{"preview", preview(pages.pageSetup())}, std::pair{"paper", paper(area, 1200)}}) {
            SCOPED_TRACE(where);
            const QImage shown = inkOf(draw, it);
            const QImage whole = inkOf(draw, roomy);
            ASSERT_FALSE(whole.isNull());
            EXPECT_FALSE(testsupport::isCutOnTheLeft(shown, whole));
            EXPECT_EQ(shown, whole);
        }
    }
}

// A line wider than its box even on paper (no layout leaves one, but a
// page painted is never trusted to fit) is drawn smaller within its box,
// never cut at its edge: its first glyph is the minus sign.
TEST_F(PaintedText, ALineWiderThanItsBoxIsDrawnSmallerWithinIt)
{
    report::Font font;
    font.size = 8;
    report::Item it;
    it.name = QStringLiteral("dbtNetamt");
    it.font = font;
    it.align = report::Align::Right;
    it.lines = QStringList{kFigure};
    it.lineHeight = 4;
    it.rect = QRectF(60, 30, paperWidth(kFigure, font) * 0.75, it.lineHeight);
    report::PageSetup setup;
    const double previewPx = viewer.calculatedZoom() / 100.0 * viewer.logicalDpiX() / 25.4;
    const struct {
        const char* where;
        Draw draw;
        double pxPerMm;
    } cases[] = {{"preview", preview(setup), previewPx}, {"paper", paper(it.rect.adjusted(-20, -2, 2, 2), 1200), 1200 / 25.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QImage ink = inkOf(c.draw, it);
        EXPECT_TRUE(startsWithAMinus(ink));
        EXPECT_LE(ink.width(), it.rect.width() * c.pxPerMm + 2) << "within its box";
    }
}
