#include "masters/forms/registermasterforms_p.h"

#include "platform/ui/registry.h"

// The windows of the price table, bulk price changes and the opening balances.
void RegisterPriceAndOpeningForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
