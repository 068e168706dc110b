#include "documents/forms/registerdocumentforms_p.h"

#include "platform/ui/registry.h"

void RegisterEntryForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
