// The window's end of a routine's progress: status panel and gauge shown at
// once on the main thread, queued from another thread, cleared afterwards.

#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QThread>
#include <QWidget>

namespace {

struct Window {
    Window()
    {
        bar.addPanel(ui::StatusBar::Panel::Text, 0);
        bar.setPanelText(0, "");
    }
    ui::StatusBar bar;
    QProgressBar gauge;
    ui::ProgressView view{&bar, 0, &gauge};
};

TEST(ProgressView, MainThreadReportsShowAtOnceAndClearBackToReady)
{
    Window w;
    QStringList log;
    w.view.setLogHandler([&](const QString& l) { log << l; });
    const ui::Progress p{w.view};
    p.step("Posting Body Data...");
    EXPECT_EQ(w.bar.panelText(0), "Posting Body Data...");
    for (int i = 0; i <= 3; ++i) {
        p.position(i, 3);
        EXPECT_EQ(w.gauge.maximum(), 3);
        EXPECT_EQ(w.gauge.value(), i);
    }
    p.position(7, 3);  // never past its maximum
    EXPECT_EQ(w.gauge.value(), 3);
    // A query of unknown length: the gauge goes round in twentieths.
    QList<int> pulses;
    for (int i = 0; i < 21; ++i) {
        p.pulse();
        pulses << w.gauge.value();
    }
    EXPECT_EQ(w.gauge.maximum(), 100);
    EXPECT_EQ(pulses.first(), 5);
    EXPECT_EQ(pulses.at(18), 95);
    EXPECT_EQ(pulses.at(19), 5);
    p.logLine("Asset 1");
    EXPECT_EQ(log, QStringList{"Asset 1"});
    w.view.clear();
    EXPECT_EQ(w.bar.panelText(0), "");
    EXPECT_EQ(w.gauge.value(), 0);
}

TEST(ProgressView, ReportsFromAWorkerAreQueuedToTheMainThread)
{
    Window w;
    QThread* worker = QThread::create([&w] {
        w.view.step("Processing Asset A001...");
        w.view.position(2, 2);
    });
    worker->start();
    worker->wait();
    delete worker;
    // Nothing is touched from the worker; the main thread shows it.
    EXPECT_EQ(w.bar.panelText(0), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(w.bar.panelText(0), "Processing Asset A001...");
    EXPECT_EQ(w.gauge.value(), 2);
}

TEST(ProgressView, AStatusLineIsTheTextBesideASlimGaugeThatAViewReportsInto)
{
    QWidget window;
    const ui::StatusLine line = ui::makeStatusLine(&window, "Ready");
    ASSERT_EQ(line.row->count(), 2);
    EXPECT_EQ(line.row->itemAt(0)->widget(), line.text);
    EXPECT_EQ(line.row->stretch(0), 1);  // the text takes the room left
    EXPECT_EQ(line.row->itemAt(1)->widget(), line.gauge);
    EXPECT_EQ(window.findChild<QLabel*>("staStatus"), line.text);
    EXPECT_EQ(line.text->text(), "Ready");
    EXPECT_FALSE(line.gauge->isTextVisible());
    EXPECT_EQ(line.gauge->value(), 0);

    ui::ProgressView view(line.text, line.gauge);
    view.step("Printing cheque 000123...");
    view.position(1, 4);
    EXPECT_EQ(line.text->text(), "Printing cheque 000123...");
    EXPECT_EQ(line.gauge->value(), 1);
    EXPECT_EQ(line.gauge->maximum(), 4);
    EXPECT_TRUE(ui::makeStatusLine(&window).text->text().isEmpty());
}

}  // namespace
