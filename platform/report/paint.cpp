#include "platform/report/page.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>

namespace report {

QFont toQFont(const Font& f)
{
    QFont font(f.family);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    // Unhinted glyphs keep the widths the layout measured at every size.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    // Letters are drawn one glyph each, without ligatures ("ffi" as one
    // glyph), so that the text read back from a PDF is the text as typed
    // and a search for it finds it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont textFont(const Font& f)
{
    QFont font = toQFont(f);
    font.setPixelSize(static_cast<int>(std::lround(f.size * TextDpi / 72)));
    return font;
}

namespace {

// Draws one line of text in its box (in TextDpi units), in the painter's
// font where it fits, else in the largest smaller size at which it does: a
// figure cut at its box's edge reads as another figure.
void drawLineWhole(QPainter& painter, const QFontMetricsF& metrics, const QRectF& box, int flags, const QString& line)
{
    const double room = box.width() + 0.5;  // half a unit for rounding, as the layout allows
    const double width = metrics.horizontalAdvance(line);
    if (width <= room) {
        painter.drawText(box, flags, line);
        return;
    }
    const QFont own = painter.font();
    QFont smaller = own;
    // Widths grow with the size, near enough in proportion.
    int size = std::min(own.pixelSize() - 1, static_cast<int>(own.pixelSize() * room / width));
    for (; size > 1; --size) {
        smaller.setPixelSize(size);
        if (QFontMetricsF(smaller, painter.device()).horizontalAdvance(line) <= room) break;
    }
    smaller.setPixelSize(std::max(1, size));
    painter.setFont(smaller);
    painter.drawText(box, flags, line);
    painter.setFont(own);
}

// The last images drawn: a signature or logo repeats on every page.
const QImage& cachedImage(const QString& path)
{
    static std::list<std::pair<QString, QImage>> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == path) {
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    cache.emplace_front(path, reader.read());
    if (cache.size() > 8) cache.pop_back();
    return cache.front().second;
}

}  // namespace

void paintPage(QPainter& painter, const Page& page)
{
    const double s = painter.device()->logicalDpiX() / 25.4;  // device pixels per mm
    auto r = [s](const QRectF& mm) { return QRectF(mm.x() * s, mm.y() * s, mm.width() * s, mm.height() * s); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Text is drawn in TextDpi units, scaled to the device's pixels.
    constexpr double unitsPerMm = TextDpi / 25.4;
    const QTransform pageTransform = painter.transform();
    const QTransform textTransform = QTransform::fromScale(s / unitsPerMm, s / unitsPerMm) * pageTransform;
    const Font* lastFont = nullptr;
    std::optional<QFontMetricsF> metrics;
    for (const Item& it : page.items) {
        switch (it.kind) {
        case ItemKind::Text: {
            // Most items share a font or two: set it only when it changes.
            if (!lastFont || !(*lastFont == it.font)) {
                painter.setFont(textFont(it.font));
                metrics.emplace(painter.font(), painter.device());
                lastFont = &it.font;
            }
            painter.setPen(Qt::black);
            painter.setTransform(textTransform);
            const int h = it.align == Align::Right ? Qt::AlignRight : it.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            for (int i = 0; i < it.lines.size(); ++i) {
                const QRectF line(it.rect.x() * unitsPerMm, (it.rect.y() + i * it.lineHeight) * unitsPerMm,
                                  it.rect.width() * unitsPerMm, it.lineHeight * unitsPerMm);
                // The layout fitted each line to its element; a line that
                // still reaches past it is drawn smaller, and only a glyph's
                // overhang is clipped at the box.
                drawLineWhole(painter, *metrics, line, h | Qt::AlignTop | Qt::TextSingleLine, it.lines[i]);
            }
            painter.setTransform(pageTransform);
            break;
        }
        case ItemKind::Line:
            painter.setPen(QPen(Qt::black, it.lineWidth * s, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(it.rect.left() * s, it.rect.top() * s), QPointF(it.rect.right() * s, it.rect.bottom() * s));
            break;
        case ItemKind::Box:
            painter.setPen(it.lineWidth > 0 ? QPen(Qt::black, it.lineWidth * s) : QPen(Qt::NoPen));
            painter.setBrush(it.fill.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(QColor::fromString(it.fill)));
            painter.drawRect(r(it.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case ItemKind::Image: {
            const QImage& img = cachedImage(it.imageFile);
            if (img.isNull()) break;
            // Scaled to fit the element, keeping its proportions, centred.
            QSizeF size = QSizeF(img.size()).scaled(it.rect.size(), Qt::KeepAspectRatio);
            const QRectF target(it.rect.x() + (it.rect.width() - size.width()) / 2,
                                it.rect.y() + (it.rect.height() - size.height()) / 2, size.width(), size.height());
            painter.drawImage(r(target), img);
            break;
        }
        case ItemKind::Chart:
            if (it.chart) paintChart(painter, r(it.rect), s, *it.chart, toQFont(it.font));
            lastFont = nullptr;  // the chart sets fonts of its own
            break;
        }
    }
    painter.restore();
}

}  // namespace report
