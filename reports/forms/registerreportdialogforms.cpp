#include "reports/forms/registerreportforms_p.h"

#include "platform/ui/registry.h"
#include "reports/forms/frmrepdlgr.h"
#include "reports/forms/frmreports.h"

void RegisterReportDialogForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmReports"), [](const ui::WindowRequest& Request) {
        TfrmReports form(Request.tag.value_or(0));
        if (!Request.caption.isEmpty()) form.setWindowTitle(Request.caption);
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmRepdlgr"), [](const ui::WindowRequest& Request) {
        TfrmRepdlgr form(Request.tag.value_or(0));
        if (!Request.caption.isEmpty()) form.setWindowTitle(Request.caption);
        return form.exec();
    });
}
