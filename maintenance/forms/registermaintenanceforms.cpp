/*
 * Registers the rebuild group's windows first, then the housekeeping group's, into one registry.
 */
#include "maintenance/forms/registermaintenanceforms.h"

#include "maintenance/forms/registermaintenanceforms_p.h"

void RegisterMaintenanceForms(ui::WindowRegistry& Registry)
{
    RegisterRebuildForms(Registry);
    RegisterHousekeepingForms(Registry);
}
