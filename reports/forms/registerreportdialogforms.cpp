#include "reports/forms/registerreportforms_p.h"

#include "platform/ui/registry.h"

void RegisterReportDialogForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
