/*
 * Adds eleven windows to the registry, each under its class name and paired with ui::showForm
 * instantiated for that same class, so the string and the template argument must be kept in step
 * when a window is renamed or added.
 */
#include "maintenance/forms/registermaintenanceforms_p.h"

#include "maintenance/forms/frmbackup.h"
#include "maintenance/forms/frmchgdate.h"
#include "maintenance/forms/frmclearsales.h"
#include "maintenance/forms/frmdrilldown.h"
#include "maintenance/forms/frmimpcsn.h"
#include "maintenance/forms/frmimpqodata.h"
#include "maintenance/forms/frmimpubs.h"
#include "maintenance/forms/frmreset.h"
#include "maintenance/forms/frmupdreport.h"
#include "maintenance/forms/frmvaq.h"
#include "platform/ui/registry.h"

// Backup and restore, the program date, resets and clearing of data.
void RegisterHousekeepingForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmBackup"), &ui::showForm<TfrmBackup>);
    Registry.add(QStringLiteral("TfrmChgdate"), &ui::showForm<TfrmChgdate>);
    Registry.add(QStringLiteral("TfrmReset"), &ui::showForm<TfrmReset>);
    Registry.add(QStringLiteral("TfrmClearsales"), &ui::showForm<TfrmClearsales>);
    Registry.add(QStringLiteral("TfrmUpdreport"), &ui::showForm<TfrmUpdreport>);
    // The script window and its list of searchable tables and fields each get their own entry; the
    // help list is added last, after the other windows.
    Registry.add(QStringLiteral("TfrmVaq"), &ui::showForm<TfrmVaq>);
    Registry.add(QStringLiteral("TfrmImpcsn"), &ui::showForm<TfrmImpcsn>);
    Registry.add(QStringLiteral("TfrmImpubs"), &ui::showForm<TfrmImpubs>);
    Registry.add(QStringLiteral("TfrmImpqodata"), &ui::showForm<TfrmImpqodata>);
    Registry.add(QStringLiteral("TfrmDrilldown"), &ui::showForm<TfrmDrilldown>);
    Registry.add(QStringLiteral("TfrmVaqhelp"), &ui::showForm<TfrmVaqhelp>);
}
