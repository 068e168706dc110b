#include "reports/forms/registerreportforms_p.h"

#include "platform/ui/registry.h"

void RegisterStatementForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
