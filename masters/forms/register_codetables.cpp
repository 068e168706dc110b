#include "masters/forms/registermasterforms_p.h"

#include "platform/ui/registry.h"

// The windows of the code-table browser, code tables, parties, shipping addresses, stock items and the stock search.
void RegisterCodeTableForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
