/*
 * Registers the report windows by calling both groups' registration functions in turn.
 */
#include "reports/forms/registerreportforms.h"

#include "reports/forms/registerreportforms_p.h"

void RegisterReportForms(ui::WindowRegistry& Registry)
{
    RegisterReportDialogForms(Registry);
    RegisterStatementForms(Registry);
}
