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

// Backup and restore, the program date, resets and clearing of data.
void RegisterHousekeepingForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmBackup"), &showTagged<TfrmBackup>);
    Registry.add(QStringLiteral("TfrmChgdate"), &showTagged<TfrmChgdate>);
    Registry.add(QStringLiteral("TfrmReset"), &showPlain<TfrmReset>);
    Registry.add(QStringLiteral("TfrmClearsales"), &showTagged<TfrmClearsales>);
    Registry.add(QStringLiteral("TfrmUpdreport"), &showPlain<TfrmUpdreport>);
    Registry.add(QStringLiteral("TfrmVaq"), &showTagged<TfrmVaq>);
    Registry.add(QStringLiteral("TfrmImpcsn"), &showTagged<TfrmImpcsn>);
    Registry.add(QStringLiteral("TfrmImpubs"), &showTagged<TfrmImpubs>);
    Registry.add(QStringLiteral("TfrmImpqodata"), &showTagged<TfrmImpqodata>);
    Registry.add(QStringLiteral("TfrmDrilldown"), &showTagged<TfrmDrilldown>);
    Registry.add(QStringLiteral("TfrmVaqhelp"), &showPlain<TfrmVaqhelp>);
}
