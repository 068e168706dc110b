#include "maintenance/forms/registermaintenanceforms_p.h"

#include "maintenance/forms/frmclosegl.h"
#include "maintenance/forms/frmrebuild.h"
#include "maintenance/forms/frmrfshstk.h"
#include "platform/ui/registry.h"

namespace {

template <typename Form>
int showTagged(const ui::WindowRequest& r)
{
    Form form(r.tag.value_or(0));
    if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
    return form.exec();
}

}  // namespace

void RegisterRebuildForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmClosegl"), &showTagged<TfrmClosegl>);
    Registry.add(QStringLiteral("TfrmRebuild"), &showTagged<TfrmRebuild>);
    Registry.add(QStringLiteral("TfrmRfshstk"), &showTagged<TfrmRfshstk>);
}
