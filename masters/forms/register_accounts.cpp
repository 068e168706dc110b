#include "masters/forms/registermasterforms_p.h"

#include "platform/ui/registry.h"

// The windows of the chart of accounts, GL codes and types, tax codes, GST periods, asset categories and assets, banks and cheque numbers.
void RegisterAccountForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
