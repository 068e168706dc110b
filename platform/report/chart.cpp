#include "platform/report/chart.h"

#include "platform/db/decimal.h"
#include "platform/report/layout.h"

#include <QApplication>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace report {

QString Chart::describe() const
{
    QStringList points;
    for (const ChartPoint& p : series.points) points << p.label + QLatin1Char('=') + db::formatGeneral(p.value, 15);
    QString text;
    if (!title.isEmpty()) text = title + QLatin1String(" - ");
    return text + series.name + QLatin1Char(' ') + series.color.name() + QLatin1Char(' ') + xTitle + QLatin1Char('/') +
           yTitle + QLatin1String(": ") + points.join(QLatin1String("; "));
}

void paintChart(QPainter& painter, const QRectF& target, double pixelsPerMm, const Chart& c, const QFont& font)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw OutputError("A chart prints only in a program with a QApplication");
    }
    // The chart is laid out at screen resolution, in a scene as large as
    // the element on a 96 dpi screen, and drawn scaled into the target.
    // Its fonts are sized in the scene's pixels, so that they scale with the
    // rest instead of being sized again by the printer's resolution.
    constexpr double kScenePerMm = 96 / 25.4;
    const QRectF source(0, 0, target.width() / pixelsPerMm * kScenePerMm, target.height() / pixelsPerMm * kScenePerMm);
    QFont f = font;
    f.setPixelSize(std::max(1, qRound(font.pointSizeF() * 96 / 72)));
    QFont titleFont = f;
    titleFont.setBold(true);

    QGraphicsScene scene;  // owns the chart, which owns its series and axes
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    // The element's rectangle is the chart's: no frame of empty space.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setTitle(c.title);
    chart->setTitleFont(titleFont);
    chart->legend()->setVisible(c.legend);
    chart->legend()->setFont(f);

    auto* line = new QLineSeries;
    line->setName(c.series.name);
    line->setPen(QPen(c.series.color, 2));
    QStringList labels;
    double lo = 0, hi = 0;
    for (size_t i = 0; i < c.series.points.size(); ++i) {
        const ChartPoint& p = c.series.points[i];
        line->append(static_cast<double>(i), p.value);
        // Equal labels would be one category: each point keeps its place.
        QString label = p.label;
        while (labels.contains(label)) label += QLatin1Char(' ');
        labels << label;
        lo = i == 0 ? p.value : std::min(lo, p.value);
        hi = i == 0 ? p.value : std::max(hi, p.value);
    }
    chart->addSeries(line);

    auto* x = new QBarCategoryAxis;
    x->append(labels);
    x->setTitleText(c.xTitle);
    x->setTitleFont(f);
    x->setLabelsFont(f);
    auto* y = new QValueAxis;
    if (lo == hi) {
        // A flat line (or none) still gets a scale around its value.
        lo -= 1;
        hi += 1;
    }
    y->setRange(lo, hi);
    y->applyNiceNumbers();
    // Whole amounts, unless the scale is too fine to tell them apart.
    y->setLabelFormat(y->max() - y->min() >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    y->setTitleText(c.yTitle);
    y->setTitleFont(f);
    y->setLabelsFont(f);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    line->attachAxis(x);
    line->attachAxis(y);

    scene.addItem(chart);
    chart->setGeometry(source);
    scene.render(&painter, target, source, Qt::IgnoreAspectRatio);
}

}  // namespace report
