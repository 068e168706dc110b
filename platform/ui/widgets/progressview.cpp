#include "platform/ui/widgets/progressview.h"

#include "platform/ui/widgets/statusbar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>

namespace ui {

namespace {

bool onMainThread()
{
    return QCoreApplication::instance() == nullptr ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs Fn on the main thread: at once there, queued from any other.
template <typename Fn>
void onMain(QObject* context, Fn fn)
{
    if (onMainThread()) {
        fn();
    } else if (context) {
        QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
    }
}

void showText(QLabel* label, const QString& text)
{
    if (!label || label->text() == text) return;
    label->setText(text);
    label->repaint();
}

void showGauge(QProgressBar* gauge, int position, int maximum)
{
    if (!gauge) return;
    const int max = qMax(0, maximum);
    const int pos = qBound(0, position, max);
    const int oldMax = gauge->maximum();
    // Repainting for every line of a long save would cost more than the
    // line: the gauge is painted again only when it moves by a hundredth.
    const int before = oldMax > 0 ? static_cast<int>(qint64(gauge->value()) * 100 / oldMax) : -1;
    if (gauge->minimum() != 0 || oldMax != max) gauge->setRange(0, max);
    if (gauge->value() == pos && oldMax == max) return;
    gauge->setValue(pos);
    const int after = max > 0 ? static_cast<int>(qint64(pos) * 100 / max) : -1;
    if (after != before || oldMax != max) gauge->repaint();
}

}  // namespace

ProgressView::ProgressView(StatusBar* bar, int panel, QProgressBar* gauge)
    : bar_(bar), panel_(panel), gauge_(gauge)
{
}

QLabel* ProgressView::label() const
{
    if (label_) return label_.data();
    return bar_ ? bar_->panel(panel_) : nullptr;
}

ProgressView::ProgressView(QLabel* label, QProgressBar* gauge) : label_(label), gauge_(gauge) {}

// The queued calls hold the widgets by guarded pointers, never the view,
// which may be gone by the time they run.
void ProgressView::step(const QString& text)
{
    onMain(label(), [l = QPointer<QLabel>(label()), text] { showText(l.data(), text); });
}

void ProgressView::position(int position, int maximum)
{
    onMain(gauge_.data(), [g = gauge_, position, maximum] { showGauge(g.data(), position, maximum); });
}

void ProgressView::pulse()
{
    onMain(gauge_.data(), [g = gauge_] {
        if (!g) return;
        // A gauge that showed a position out of another maximum starts over.
        if (g->minimum() != 0 || g->maximum() != 100) {
            g->setRange(0, 100);
            g->setValue(0);
        }
        g->setValue(g->value() >= 95 ? 5 : g->value() + 5);
        g->repaint();
    });
}

void ProgressView::logLine(const QString& line)
{
    if (!log_) return;
    if (onMainThread()) {
        log_(line);
    } else if (QLabel* l = label()) {
        QMetaObject::invokeMethod(l, [h = log_, line] { h(line); }, Qt::QueuedConnection);
    }
}

void ProgressView::clear()
{
    onMain(label(), [l = QPointer<QLabel>(label()), g = gauge_] {
        showText(l.data(), QString());
        if (g) {
            g->setRange(0, 100);
            g->setValue(0);
            g->repaint();
        }
    });
}

StatusLine makeStatusLine(QWidget* parent, const QString& text)
{
    StatusLine line;
    // The row is a layout of no widget until the window adds it to one of
    // its own; one never added goes with the window. Made before the text
    // and the gauge, the keeper goes before them, while the row's items
    // still stand for live widgets.
    auto* keeper = new QObject(parent);
    line.text = new QLabel(text, parent);
    line.text->setObjectName(QStringLiteral("staStatus"));
    line.gauge = new QProgressBar(parent);
    line.gauge->setTextVisible(false);
    line.gauge->setMaximumHeight(10);
    line.gauge->setValue(0);
    line.row = new QHBoxLayout;
    line.row->addWidget(line.text, 1);
    line.row->addWidget(line.gauge);
    QObject::connect(keeper, &QObject::destroyed, [row = QPointer<QHBoxLayout>(line.row)] {
        if (row && !row->parent()) delete row.data();
    });
    return line;
}

}  // namespace ui
