#pragma once
// Each group of windows registers itself; RegisterReportForms calls them all.

namespace ui {
class WindowRegistry;
}

void RegisterReportDialogForms(ui::WindowRegistry& Registry);
void RegisterStatementForms(ui::WindowRegistry& Registry);
