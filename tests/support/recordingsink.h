#pragma once
// A progress sink that notes what a routine reports, in order: each step as
// its text, each gauge position as "position/maximum", each log line as
// "log:" + the line.

#include "platform/sys/progress.h"

#include <QStringList>

namespace testsupport {

struct RecordingSink : ui::ProgressSink {
    void step(const QString& text) override { seen << text; }
    void position(int position, int maximum) override { seen << QStringLiteral("%1/%2").arg(position).arg(maximum); }
    void logLine(const QString& line) override { seen << QStringLiteral("log:") + line; }
    QStringList seen;
};

}  // namespace testsupport
