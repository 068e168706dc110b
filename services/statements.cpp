#include "services/statements.h"

#include "platform/db/dataset.h"
#include "platform/ui/windowkit.h"

namespace svc {

CloseIfClosed::CloseIfClosed(db::DataSet& ds) : ds_(ds), wasOpen_(ds.active()) {}

CloseIfClosed::~CloseIfClosed()
{
    if (!wasOpen_ && ds_.active()) ds_.close();
}

BusyCursor::BusyCursor() : previous_(ui::windowKit().busyCursor())
{
    ui::windowKit().setBusyCursor(true);
}

BusyCursor::~BusyCursor()
{
    ui::windowKit().setBusyCursor(previous_);
}

}  // namespace svc
