/*
 * Registers the price table, bulk price change and opening-balance windows under their class
 * names. Each is opened through showForm, with no module code.
 */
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

// The windows of the price table, bulk price changes and the opening balances.
void RegisterPriceAndOpeningForms(ui::WindowRegistry& Registry)
{
    // Each string key is the class name, and each maps to showForm of that same class.
    Registry.add(QStringLiteral("TfrmGlob"), &ui::showForm<TfrmGlob>);
    Registry.add(QStringLiteral("TfrmGlobdet"), &ui::showForm<TfrmGlobdet>);
    Registry.add(QStringLiteral("TfrmArpob"), &ui::showForm<TfrmArpob>);
    Registry.add(QStringLiteral("TfrmArpobdet"), &ui::showForm<TfrmArpobdet>);
    Registry.add(QStringLiteral("TfrmStkob"), &ui::showForm<TfrmStkob>);
    Registry.add(QStringLiteral("TfrmPricebrow"), &ui::showForm<TfrmPricebrow>);
    Registry.add(QStringLiteral("TfrmPricedet"), &ui::showForm<TfrmPricedet>);
    Registry.add(QStringLiteral("TfrmStkobdet"), &ui::showForm<TfrmStkobdet>);
    // The bulk price change windows are registered here, alongside the price table and its detail
    // window.
    Registry.add(QStringLiteral("TfrmChgsp"), &ui::showForm<TfrmChgsp>);
    Registry.add(QStringLiteral("TfrmChgprice"), &ui::showForm<TfrmChgprice>);
    Registry.add(QStringLiteral("TfrmFastadd"), &ui::showForm<TfrmFastadd>);
    Registry.add(QStringLiteral("TfrmFastdele"), &ui::showForm<TfrmFastdele>);
}
