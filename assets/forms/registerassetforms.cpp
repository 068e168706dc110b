/*
 * Registers all asset windows by calling each group's registration function.
 */
#include "assets/forms/registerassetforms.h"

#include "assets/forms/registerassetforms_p.h"

void RegisterAssetForms(ui::WindowRegistry& Registry)
{
    RegisterAssetLedgerForms(Registry);
    RegisterClaimForms(Registry);
}
