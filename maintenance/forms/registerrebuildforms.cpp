#include "maintenance/forms/registermaintenanceforms_p.h"

#include "platform/ui/registry.h"

void RegisterRebuildForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
