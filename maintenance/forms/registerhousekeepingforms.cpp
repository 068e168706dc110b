#include "maintenance/forms/registermaintenanceforms_p.h"

#include "platform/ui/registry.h"

void RegisterHousekeepingForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
