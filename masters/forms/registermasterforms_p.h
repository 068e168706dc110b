#pragma once
// The three groups of master-file windows register themselves through one
// function each: code tables, parties and stock; the chart of accounts,
// tax codes, banks and assets; prices and opening balances.

namespace ui {
class WindowRegistry;
}

void RegisterCodeTableForms(ui::WindowRegistry& Registry);
void RegisterAccountForms(ui::WindowRegistry& Registry);
void RegisterPriceAndOpeningForms(ui::WindowRegistry& Registry);
