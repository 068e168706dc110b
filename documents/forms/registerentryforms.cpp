/*
 * Registers the document entry form, its line form and their dialogs, each through showOkCancel,
 * some with a numeric second template argument. AddClaimInvoiceVariant adds a further registration
 * keyed on the TfrmSalesdet class name.
 */
#include "documents/forms/registerdocumentforms_p.h"

#include "documents/forms/documentdialogs.h"
#include "documents/forms/frmclaiminvoice.h"
#include "documents/forms/frmsalesd2.h"
#include "documents/forms/frmsalesdet.h"
#include "platform/ui/registry.h"

// The document entry form, its line form and their dialogs.
void RegisterEntryForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmSalesdet"), &ui::showOkCancel<TfrmSalesdet, 1000915>);
    AddClaimInvoiceVariant(Registry, "TfrmSalesdet");
    Registry.add(QStringLiteral("TfrmSalesd2"), &ui::showOkCancel<TfrmSalesd2, 1000960>);
    Registry.add(QStringLiteral("TfrmCashdr"), &ui::showOkCancel<TfrmCashdr>);
    Registry.add(QStringLiteral("TfrmSohlp"), &ui::showOkCancel<TfrmSohlp>);
    Registry.add(QStringLiteral("TfrmPricechk"), &ui::showOkCancel<TfrmPricechk>);
    Registry.add(QStringLiteral("TfrmForex"), &ui::showOkCancel<TfrmForex, 1000960>);
    Registry.add(QStringLiteral("TfrmGstamt"), &ui::showOkCancel<TfrmGstamt, 1000915>);
}
