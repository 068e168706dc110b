/*
 * Keeps one window function in a function-local static. setDesignerWindow replaces it,
 * designerWindow reads it, and showModal calls it on the designer once a report is set.
 */
#include "platform/report/designer.h"

#include <stdexcept>

namespace report {

namespace {
DesignerWindowFunction& windowSlot()
{
    static DesignerWindowFunction w;
    return w;
}
}  // namespace

void setDesignerWindow(DesignerWindowFunction window)
{
    windowSlot() = std::move(window);
}

const DesignerWindowFunction& designerWindow()
{
    return windowSlot();
}

void Designer::showModal()
{
    if (!report_) throw std::logic_error("The designer has no report");
    if (!windowSlot()) throw std::logic_error("No designer window is registered");
    windowSlot()(*this);
}

}  // namespace report
