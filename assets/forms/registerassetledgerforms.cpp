/*
 * Registers the four asset ledger windows, each under its own class name, so the shared window
 * registry opens them by name through the common showForm helper.
 */
#include "assets/forms/frmasstranb.h"
#include "assets/forms/frmcgacalc.h"
#include "assets/forms/frmcompdepn.h"
#include "assets/forms/registerassetforms_p.h"

#include "platform/ui/registry.h"

// The asset transactions, the depreciation run and the capital goods
// adjustment.
void RegisterAssetLedgerForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmAsstranb"), &ui::showForm<TfrmAsstranb>);
    Registry.add(QStringLiteral("TfrmCompdepn"), &ui::showForm<TfrmCompdepn>);
    Registry.add(QStringLiteral("TfrmCgacalc"), &ui::showForm<TfrmCgacalc>);
    Registry.add(QStringLiteral("TfrmCgacalcd"), &ui::showForm<TfrmCgacalcd>);
}
