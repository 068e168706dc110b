#include "platform/ui/widgets/figures.h"

#include "platform/db/decimal.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QRect>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace ui {

double widestEntry(int decimals)
{
    const int places = std::max(decimals, 0);
    // Quantities and unit amounts carry more decimals and fewer whole digits.
    const int whole = places > 2 ? 7 : 10;
    return std::pow(10.0, whole) - std::pow(10.0, -places);
}

int pictureDecimals(const QString& picture)
{
    if (picture.isEmpty()) return -1;
    // The picture shows its decimals on a figure that has more of them.
    static const QRegularExpression figure(QStringLiteral("[0-9][0-9,]*(?:\\.([0-9]+))?"));
    const QRegularExpressionMatch m = figure.match(db::formatPicture(picture, 1.11111111));
    return m.hasMatch() ? static_cast<int>(m.capturedLength(1)) : -1;
}

int widestFigureWidth(const QFontMetrics& metrics, const QString& picture, double widest)
{
    const int decimals = pictureDecimals(picture);
    if (decimals < 0) return 0;
    const double w = widest > 0 ? widest : widestEntry(decimals);
    // A picture may show either sign wider (a negative in brackets, a
    // positive with a blank where the bracket goes).
    return std::max(metrics.horizontalAdvance(db::formatPicture(picture, w)),
                    metrics.horizontalAdvance(db::formatPicture(picture, -w)));
}

void fitFigureColumn(QTableView* table, int column, const QString& picture)
{
    table->setWordWrap(false);
    QHeaderView* header = table->horizontalHeader();
    // The item's text margins on both sides and the grid line.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 2;
    const int need = widestFigureWidth(table->fontMetrics(), picture) + margins;
    if (header->sectionSize(column) < need) header->resizeSection(column, need);
}

FigureFit fitFigure(const QString& text, const QFont& font, int width)
{
    FigureFit fit{text, font};
    const auto fits = [&](const QFont& f) { return QFontMetricsF(f).horizontalAdvance(text) <= width; };
    if (fits(font)) return fit;
    // The largest smaller size that fits, down to half the figure's own (and
    // no smaller than 4 points).
    const bool points = font.pointSizeF() > 0;
    const double own = points ? font.pointSizeF() : font.pixelSize();
    const double step = points ? 0.5 : 1.0;
    const double least = points ? std::max(4.0, own / 2) : std::max(5.0, own / 2);
    for (double size = own - step; size >= least; size -= step) {
        QFont f = font;
        if (points) f.setPointSizeF(size);
        else f.setPixelSize(static_cast<int>(size));
        if (fits(f)) {
            fit.font = f;
            fit.smaller = true;
            return fit;
        }
    }
    const double mark = QFontMetricsF(font).horizontalAdvance(QLatin1Char('#'));
    fit.text = QString(std::max(1, static_cast<int>(width / mark)), QLatin1Char('#'));
    fit.marks = true;
    return fit;
}

FigureFit drawFigure(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text)
{
    const FigureFit fit = fitFigure(text, painter.font(), rect.width());
    painter.save();
    painter.setFont(fit.font);
    painter.drawText(rect, static_cast<int>(alignment | Qt::TextSingleLine), fit.text);
    painter.restore();
    return fit;
}

}  // namespace ui
