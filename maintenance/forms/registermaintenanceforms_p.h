#pragma once
// Each group of windows registers itself; RegisterMaintenanceForms calls them all.

namespace ui {
class WindowRegistry;
}

void RegisterRebuildForms(ui::WindowRegistry& Registry);
void RegisterHousekeepingForms(ui::WindowRegistry& Registry);
