/*
 * Registers the three rebuild windows, each under its class name with ui::showForm instantiated
 * for that class; RegisterMaintenanceForms calls this before the housekeeping group.
 */
#include "maintenance/forms/registermaintenanceforms_p.h"

#include "maintenance/forms/frmclosegl.h"
#include "maintenance/forms/frmrebuild.h"
#include "maintenance/forms/frmrfshstk.h"
#include "platform/ui/registry.h"

void RegisterRebuildForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmClosegl"), &ui::showForm<TfrmClosegl>);
    Registry.add(QStringLiteral("TfrmRebuild"), &ui::showForm<TfrmRebuild>);
    Registry.add(QStringLiteral("TfrmRfshstk"), &ui::showForm<TfrmRfshstk>);
}
