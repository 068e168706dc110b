#include "masters/forms/registermasterforms_p.h"

#include "masters/forms/frmarpob.h"
#include "masters/forms/frmarpobdet.h"
#include "masters/forms/frmbulkprices.h"
#include "masters/forms/frmglob.h"
#include "masters/forms/frmglobdet.h"
#include "masters/forms/frmpricebrow.h"
#include "masters/forms/frmpricedet.h"
#include "masters/forms/frmstkob.h"
#include "masters/forms/frmstkobdet.h"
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
    Registry.add(QStringLiteral("TfrmArpob"), &showTagged<TfrmArpob>);
    Registry.add(QStringLiteral("TfrmArpobdet"), &showTagged<TfrmArpobdet>);
    Registry.add(QStringLiteral("TfrmStkob"), &showPlain<TfrmStkob>);
    Registry.add(QStringLiteral("TfrmPricebrow"), &showPlain<TfrmPricebrow>);
    Registry.add(QStringLiteral("TfrmPricedet"), &showTagged<TfrmPricedet>);
    Registry.add(QStringLiteral("TfrmStkobdet"), &showTagged<TfrmStkobdet>);
    Registry.add(QStringLiteral("TfrmChgsp"), &showPlain<TfrmChgsp>);
    Registry.add(QStringLiteral("TfrmChgprice"), &showPlain<TfrmChgprice>);
    Registry.add(QStringLiteral("TfrmFastadd"), &showPlain<TfrmFastadd>);
    Registry.add(QStringLiteral("TfrmFastdele"), &showPlain<TfrmFastdele>);
}
