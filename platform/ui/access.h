#pragma once
// The module access check the widget kit asks before a browse form's
// operation opens anything. The program installs its check (the user's
// rights for a module code, with the login prompt where it applies) at
// start-up. Until one is installed every code is refused, so that a program
// that forgot to install it opens nothing rather than everything.

#include <functional>

namespace ui {

using AccessCheck = std::function<bool(int moduleCode)>;

void setAccessCheck(AccessCheck check);
// The installed check's answer; false when none is installed.
bool checkAccess(int moduleCode);

}  // namespace ui
