#include "assets/forms/registerassetforms_p.h"

#include "platform/ui/registry.h"

void RegisterAssetLedgerForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
