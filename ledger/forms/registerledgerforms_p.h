#pragma once
// Each group of windows registers itself; RegisterLedgerForms calls them all.

namespace ui {
class WindowRegistry;
}

void RegisterTransactionForms(ui::WindowRegistry& Registry);
void RegisterBankAndGstForms(ui::WindowRegistry& Registry);
