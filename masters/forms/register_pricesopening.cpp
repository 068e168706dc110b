#include "masters/forms/registermasterforms_p.h"

#include "masters/forms/frmglob.h"
#include "masters/forms/frmglobdet.h"
#include "platform/ui/registry.h"

namespace {

template <typename Form>
int showPlain(const ui::WindowRequest& r)
{
    Form form;
    if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
    return form.exec();
}

template <typename Form>
int showTagged(const ui::WindowRequest& r)
{
    Form form(r.tag.value_or(0));
    if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
    return form.exec();
}

}  // namespace

// The windows of the price table, bulk price changes and the opening balances.
void RegisterPriceAndOpeningForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmGlob"), &showPlain<TfrmGlob>);
    Registry.add(QStringLiteral("TfrmGlobdet"), &showTagged<TfrmGlobdet>);
}
