/*
 * Registers five report windows under their class names. Each is opened through ui::showForm with
 * no handler of its own; callers open them by these exact names.
 */
#include "reports/forms/registerreportforms_p.h"

#include "platform/ui/registry.h"
#include "reports/forms/frmrepdlgr.h"
#include "reports/forms/frmreports.h"
#include "reports/forms/frmreporttexts.h"

void RegisterReportDialogForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmReports"), &ui::showForm<TfrmReports>);
    Registry.add(QStringLiteral("TfrmRepdlgr"), &ui::showForm<TfrmRepdlgr>);
    Registry.add(QStringLiteral("TfrmStmtremarks"), &ui::showForm<TfrmStmtremarks>);
    Registry.add(QStringLiteral("TfrmChgLetter"), &ui::showForm<TfrmChgLetter>);
    Registry.add(QStringLiteral("TfrmEmaillog"), &ui::showForm<TfrmEmaillog>);
}
