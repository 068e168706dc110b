#include "reports/forms/registerreportforms_p.h"

#include "platform/ui/registry.h"
#include "reports/forms/frmrepdlgr.h"
#include "reports/forms/frmreports.h"
#include "reports/forms/frmreporttexts.h"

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
    Registry.add(QStringLiteral("TfrmStmtremarks"), [](const ui::WindowRequest&) {
        TfrmStmtremarks form;
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmChgLetter"), [](const ui::WindowRequest&) {
        TfrmChgLetter form;
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmEmaillog"), [](const ui::WindowRequest&) {
        TfrmEmaillog form;
        return form.exec();
    });
}
