#include "services/statements.h"

#include "platform/db/dataset.h"
#include "platform/ui/windowkit.h"

#include <QCoreApplication>
#include <QThread>

namespace svc {

CloseIfClosed::CloseIfClosed(db::DataSet& ds) : ds_(ds), wasOpen_(ds.active()) {}

CloseIfClosed::~CloseIfClosed()
{
    if (!wasOpen_ && ds_.active()) ds_.close();
}

namespace {

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

}  // namespace

// Only the main thread touches the cursor; on a job's worker this does nothing.
BusyCursor::BusyCursor() : active_(onMainThread()), previous_(active_ && ui::windowKit().busyCursor())
{
    if (active_) ui::windowKit().setBusyCursor(true);
}

BusyCursor::~BusyCursor()
{
    if (active_) ui::windowKit().setBusyCursor(previous_);
}

}  // namespace svc
