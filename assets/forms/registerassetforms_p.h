#pragma once
// Each group of windows registers itself; RegisterAssetForms calls them all.

namespace ui {
class WindowRegistry;
}

void RegisterAssetLedgerForms(ui::WindowRegistry& Registry);
void RegisterClaimForms(ui::WindowRegistry& Registry);
