#pragma once
// The master-file windows, registered by form class name.

namespace ui {
class WindowRegistry;
}

void RegisterMasterForms(ui::WindowRegistry& Registry);
