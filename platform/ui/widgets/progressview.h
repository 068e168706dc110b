#pragma once
// Connects a routine's progress to a window: the step text goes to a status
// bar panel, the position to a gauge, log lines to a handler of the
// window's. A routine that runs on the main thread (a save) keeps the event
// loop from running, so a changed text or gauge is painted at once with
// repaint(): the user sees the step without any input being taken in the
// middle of the save. Reports from another thread are queued to the main
// thread, which is the only one that touches the widgets.

#include "platform/sys/progress.h"

#include <QPointer>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QWidget;

namespace ui {

class StatusBar;

class ProgressView : public ProgressSink {
public:
    // Panel is the status bar's text panel; Gauge may be null.
    ProgressView(StatusBar* bar, int panel, QProgressBar* gauge = nullptr);
    ProgressView(QLabel* label, QProgressBar* gauge = nullptr);

    void setLogHandler(std::function<void(const QString&)> handler) { log_ = std::move(handler); }

    void step(const QString& text) override;
    void position(int position, int maximum) override;
    void logLine(const QString& line) override;
    // The gauge steps by a twentieth and starts again near the beginning.
    void pulse() override;

    // Back to the ready state: empty text, gauge at 0.
    void clear();

private:
    // The panel is looked up when a report comes, so a view may be made
    // before its status bar has its panels.
    QLabel* label() const;

    QPointer<StatusBar> bar_;
    int panel_ = 0;
    QPointer<QLabel> label_;
    QPointer<QProgressBar> gauge_;
    std::function<void(const QString&)> log_;
};

// A window's status line: the status text ("staStatus"), stretched, and a
// slim gauge without a percentage beside it, in a row the window adds to its
// layout (one never added is freed with the parent); a ProgressView over
// text and gauge reports into it.
struct StatusLine {
    QLabel* text = nullptr;
    QProgressBar* gauge = nullptr;
    QHBoxLayout* row = nullptr;
};
StatusLine makeStatusLine(QWidget* parent, const QString& text = QString());

}  // namespace ui
