#pragma once
// The data of a chart element: one line series of labelled points.

#include <QColor>
#include <QString>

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

}  // namespace report
