/*
 * Maps the class names of the account master windows to the functions that open them. Each entry
 * registers a showOkCancel instantiation. Most entries pass a module code from mod:: as the second
 * template argument; TfrmMaingl, TfrmAllochq and TfrmGstsub pass none.
 */
#include "masters/forms/registermasterforms_p.h"

#include "core/modulecodes.h"
#include "masters/forms/frmassetdet.h"
#include "masters/forms/frmcwbank.h"
#include "masters/forms/frmglcode.h"
#include "masters/forms/frmgltypedet.h"
#include "masters/forms/frmgstsub.h"
#include "masters/forms/frmtaxdet.h"
#include "masters/forms/frmmaingl.h"
#include "platform/ui/registry.h"

// The windows of the chart of accounts, GL codes and types, tax codes, GST periods, asset categories and assets, banks and cheque numbers.
void RegisterAccountForms(ui::WindowRegistry& Registry)
{
    // The string is the key the registry opens the window by, so it has to match the class name
    // callers ask for.
    Registry.add(QStringLiteral("TfrmMaingl"), &ui::showOkCancel<TfrmMaingl>);
    Registry.add(QStringLiteral("TfrmGlcode"), &ui::showOkCancel<TfrmGlcode, mod::DisplayGLCodes>);
    Registry.add(QStringLiteral("TfrmCwbank"), &ui::showOkCancel<TfrmCwbank, mod::DisplayBanksForChequeWriting>);
    Registry.add(QStringLiteral("TfrmAllochq"), &ui::showOkCancel<TfrmAllochq>);
    Registry.add(QStringLiteral("TfrmGltypedet"), &ui::showOkCancel<TfrmGltypedet, mod::AddGLTransactionTypes>);
    Registry.add(QStringLiteral("TfrmAcatdet"), &ui::showOkCancel<TfrmAcatdet, mod::AddAssetCategories>);
    Registry.add(QStringLiteral("TfrmAssetdet"), &ui::showOkCancel<TfrmAssetdet, mod::AddAssets>);
    // A single entry serves all three uses of the tax code form; the form chooses add, change or
    // display from its Tag.
    Registry.add(QStringLiteral("TfrmTaxdet"), &ui::showOkCancel<TfrmTaxdet, mod::DisplayTaxCodes>);
    Registry.add(QStringLiteral("TfrmGstsub"), &ui::showOkCancel<TfrmGstsub>);
    Registry.add(QStringLiteral("TfrmGstsubdet"), &ui::showOkCancel<TfrmGstsubdet, mod::DisplayGSTSubmissionData>);
}
