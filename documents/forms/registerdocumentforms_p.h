#pragma once
// Each group of windows registers itself; RegisterDocumentForms calls them all.

namespace ui {
class WindowRegistry;
}

void RegisterEntryForms(ui::WindowRegistry& Registry);
void RegisterManagerForms(ui::WindowRegistry& Registry);
void RegisterConsignmentForms(ui::WindowRegistry& Registry);
