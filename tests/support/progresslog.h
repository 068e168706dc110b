#pragma once
// A progress sink that keeps what a window would show: the steps, the log
// lines (with "Done" and its suffix added to a line whose work is done) and
// the last position of the gauge.

#include "platform/sys/progress.h"

#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgressLog : ui::ProgressSink {
    QStringList steps;
    QStringList lines;
    int gauge = -1;
    int gaugeMax = -1;

    void step(const QString& Text) override { steps << Text; }
    void position(int Position, int Maximum) override
    {
        gauge = Position;
        gaugeMax = Maximum;
    }
    void logLine(const QString& Line) override { lines << Line; }
    void lineDone(const QString& Suffix) override
    {
        if (lines.isEmpty()) lines << QString();
        lines.last() += QStringLiteral("Done") + Suffix;
    }
};

}  // namespace testsupport
