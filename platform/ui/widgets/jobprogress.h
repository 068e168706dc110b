#pragma once
// For a window that runs a job on its own job runner without being a job
// window: the job's status texts and gauge shown through the window's
// progress view (its status panel or label and its gauge), as the view
// shows a routine's progress on the window's own thread.

#include "platform/ui/jobrunner.h"
#include "platform/ui/widgets/progressview.h"

namespace ui {

// Connects Runner's status and gauge hand-overs to View for as long as
// Context lives.
void showJobProgress(JobRunner* Runner, QObject* Context, const ProgressView& View);

}  // namespace ui
