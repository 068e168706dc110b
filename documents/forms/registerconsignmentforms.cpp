#include "documents/forms/registerdocumentforms_p.h"

#include "platform/ui/registry.h"

void RegisterConsignmentForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
