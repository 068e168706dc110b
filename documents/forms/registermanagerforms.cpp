#include "documents/forms/registerdocumentforms_p.h"

#include "platform/ui/registry.h"

void RegisterManagerForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
