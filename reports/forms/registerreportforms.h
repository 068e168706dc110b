#pragma once
// The windows of this subsystem, registered by form class name.

namespace ui {
class WindowRegistry;
}

void RegisterReportForms(ui::WindowRegistry& Registry);
