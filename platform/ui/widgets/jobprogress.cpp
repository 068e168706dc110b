/*
 * Feeds a job runner's status and gauge signals into a copy of the given progress view, keeping
 * the gauge maximum between signals.
 */
#include "platform/ui/widgets/jobprogress.h"

#include <memory>

namespace ui {

void showJobProgress(JobRunner* Runner, QObject* Context, const ProgressView& View)
{
    auto view = std::make_shared<ProgressView>(View);
    // The maximum comes once and the positions after it.
    auto maximum = std::make_shared<int>(100);
    QObject::connect(Runner, &JobRunner::status, Context, [view](const QString& Text) { view->step(Text); });
    QObject::connect(Runner, &JobRunner::gauge, Context, [view, maximum](GaugeCommand Command, int Value) {
        switch (Command) {
        case GaugeCommand::Max:
            *maximum = Value;
            break;
        case GaugeCommand::Progress:
            view->position(Value, *maximum);
            break;
        case GaugeCommand::Done:
            view->position(*maximum, *maximum);
            break;
        }
    });
}

}  // namespace ui
