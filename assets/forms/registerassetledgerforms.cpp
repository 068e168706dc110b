#include "assets/forms/frmasstranb.h"
#include "assets/forms/frmcgacalc.h"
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

template <typename Form>
int showTagged(const ui::WindowRequest& r)
{
    Form form(r.tag.value_or(0));
    if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
    return form.exec();
}

}  // namespace

// The asset transactions, the depreciation run and the capital goods
// adjustment.
void RegisterAssetLedgerForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmAsstranb"), &showPlain<TfrmAsstranb>);
    Registry.add(QStringLiteral("TfrmCompdepn"), &showPlain<TfrmCompdepn>);
    Registry.add(QStringLiteral("TfrmCgacalc"), &showPlain<TfrmCgacalc>);
    Registry.add(QStringLiteral("TfrmCgacalcd"), &showTagged<TfrmCgacalcd>);
}
