#include "app/forms/registerappforms.h"

#include "app/forms/frmabout.h"
#include "app/forms/frmaccess.h"
#include "app/forms/frmprefer.h"
#include "masters/forms/registermasterforms.h"
#include "platform/ui/registry.h"
#include "services/moduleaccess.h"

void RegisterAppForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmAbout"), [](const ui::WindowRequest& r) {
        TfrmAbout* previous = frmAbout;
        TfrmAbout form(r.tag.value_or(1));
        frmAbout = &form;
        const int result = form.exec();
        frmAbout = previous;
        return result;
    });
    Registry.add(QStringLiteral("TfrmAccess"), [](const ui::WindowRequest& r) {
        TfrmAccess form(r.tag.value_or(0));
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmPrefer"), [](const ui::WindowRequest&) {
        TfrmPrefer form;
        return form.exec();
    });
}

void RegisterProgramForms(ui::WindowRegistry& Registry)
{
    RegisterAppForms(Registry);
    RegisterMasterForms(Registry);
}

void InstallAppFormHooks()
{
    AccessDialogHook = [](int ModuleCode) { ui::OpenWindow(QStringLiteral("TfrmAccess"), ModuleCode); };
}
