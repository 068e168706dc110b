#include "platform/report/page.h"

#include <QFont>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

#include <list>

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

namespace {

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
    const Font* lastFont = nullptr;
    for (const Item& it : page.items) {
        switch (it.kind) {
        case ItemKind::Text: {
            // Most items share a font or two: set it only when it changes.
            if (!lastFont || !(*lastFont == it.font)) {
                painter.setFont(toQFont(it.font));
                lastFont = &it.font;
            }
            painter.setPen(Qt::black);
            const int h = it.align == Align::Right ? Qt::AlignRight : it.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            for (int i = 0; i < it.lines.size(); ++i) {
                const QRectF line(it.rect.x(), it.rect.y() + i * it.lineHeight, it.rect.width(), it.lineHeight);
                // The layout fitted each line to its element; what might still
                // reach past the box (a glyph's overhang) is clipped at it.
                painter.drawText(r(line), h | Qt::AlignTop | Qt::TextSingleLine, it.lines[i]);
            }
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
