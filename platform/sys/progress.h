#pragma once
// How a routine tells whoever runs it where it is: the step it has reached
// (the status text), its position out of a maximum (the gauge), and log
// lines. A routine receives a ui::Progress; a headless caller leaves it
// empty and every report costs one test of a pointer. A window connects its
// status bar and gauge through ui::ProgressView (platform/ui/widgets/
// progressview.h); a job on a worker thread reports through its JobReport,
// which is a sink too. It stands in the lowest platform library, so that
// the archive layer reports through it as every routine above does.

#include <QString>

namespace ui {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // A new step begins: its text replaces the status text.
    virtual void step(const QString& text) = 0;
    // The gauge: Position out of Maximum (0 <= Position <= Maximum).
    virtual void position(int position, int maximum) = 0;
    // A line for the window's log, where it has one; others ignore it.
    virtual void logLine(const QString& line) = 0;
    // The last log line's work is done: "Done" and the suffix are added to
    // that line, where the window keeps a log.
    virtual void lineDone(const QString& suffix) { (void)suffix; }
    // Work goes on whose end is not known (a long query): the gauge moves
    // round to show it is alive.
    virtual void pulse() {}
};

// What a routine receives: a sink or nothing. Cheap to copy and to call.
class Progress {
public:
    Progress() = default;
    Progress(ProgressSink* sink) : sink_(sink) {}  // NOLINT: implicit by design
    Progress(ProgressSink& sink) : sink_(&sink) {} // NOLINT

    void step(const QString& text) const
    {
        if (sink_) sink_->step(text);
    }
    void position(int position, int maximum) const
    {
        if (sink_) sink_->position(position, maximum);
    }
    void logLine(const QString& line) const
    {
        if (sink_) sink_->logLine(line);
    }
    void lineDone(const QString& suffix = QString()) const
    {
        if (sink_) sink_->lineDone(suffix);
    }
    void pulse() const
    {
        if (sink_) sink_->pulse();
    }
    bool connected() const { return sink_ != nullptr; }

private:
    ProgressSink* sink_ = nullptr;
};

}  // namespace ui
