/*
 * Registers every master-file window by calling the three group registrars in turn.
 */
#include "masters/forms/registermasterforms.h"

#include "masters/forms/registermasterforms_p.h"

void RegisterMasterForms(ui::WindowRegistry& Registry)
{
    RegisterCodeTableForms(Registry);
    RegisterAccountForms(Registry);
    RegisterPriceAndOpeningForms(Registry);
}
