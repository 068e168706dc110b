#include "assets/forms/frmcompdepn.h"
#include "assets/forms/registerassetforms_p.h"

#include "platform/ui/registry.h"

namespace {

template <typename Form>
int showPlain(const ui::WindowRequest& r)
{
    Form form;
    if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
    return form.exec();
}

}  // namespace

// The asset transactions, the depreciation run and the capital goods
// adjustment.
void RegisterAssetLedgerForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmCompdepn"), &showPlain<TfrmCompdepn>);
}
