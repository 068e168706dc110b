#include "assets/forms/registerassetforms_p.h"

#include "platform/ui/registry.h"

void RegisterClaimForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
