/*
 * Keeps one program-wide access check in a function-local static that setAccessCheck replaces and
 * checkAccess consults.
 */
#include "platform/ui/access.h"

namespace ui {

namespace {
AccessCheck& current()
{
    static AccessCheck check;
    return check;
}
}  // namespace

void setAccessCheck(AccessCheck check)
{
    current() = std::move(check);
}

bool checkAccess(int moduleCode)
{
    const AccessCheck& c = current();
    // An empty std::function means nothing is installed, so the answer is false.
    return c ? c(moduleCode) : false;
}

}  // namespace ui
