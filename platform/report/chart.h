#pragma once
// The data of a chart element: one line series of labelled points, and the
// chart as laid out on a page.

#include <QColor>
#include <QString>

class QFont;
class QPainter;
class QRectF;

#include <vector>

namespace report {

struct ChartPoint {
    QString label;
    double value = 0;
    bool operator==(const ChartPoint&) const = default;
};

struct ChartSeries {
    QString name;
    QColor color = Qt::red;
    std::vector<ChartPoint> points;
    void clear() { points.clear(); }
    void add(double value, const QString& label) { points.push_back({label, value}); }
};

// A chart as printed: its titles and the series at the moment it printed.
struct Chart {
    QString title;
    QString xTitle;  // the bottom axis
    QString yTitle;  // the left axis
    bool legend = true;
    ChartSeries series;

    // One line for the text device: the series, its colour, the axes and
    // every point, "Series1 #ff0000 Fiscal Periods/Amounts: Jan=100; Feb=-5".
    QString describe() const;
};

// Paints `chart` with Qt Charts into `target`, in device pixels of the
// painter (a millimetre being `pixelsPerMm` of them), its texts in `font`.
// Qt Charts draws through the widget classes, so this needs a QApplication;
// without one it throws OutputError.
void paintChart(QPainter& painter, const QRectF& target, double pixelsPerMm, const Chart& chart, const QFont& font);

}  // namespace report
