#include "masters/forms/registermasterforms_p.h"

#include "masters/forms/frmareadet.h"
#include "masters/forms/frmarpcode.h"
#include "masters/forms/frmspbrow.h"
#include "masters/forms/frmspdet.h"
#include "masters/forms/frmsrchbcode.h"
#include "masters/forms/frmstockdet.h"
#include "platform/ui/registry.h"

// The windows of the code-table browser, code tables, parties, shipping addresses, stock items and the stock search.
void RegisterCodeTableForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmSpbrow"), &ui::showForm<TfrmSpbrow>);
    Registry.add(QStringLiteral("TfrmSpdet"), &ui::showForm<TfrmSpdet>);
    Registry.add(QStringLiteral("TfrmAreadet"), &ui::showForm<TfrmAreadet>);
    Registry.add(QStringLiteral("TfrmArpcode"), &ui::showForm<TfrmArpcode>);
    Registry.add(QStringLiteral("TfrmSrchbcode"), &ui::showForm<TfrmSrchbcode>);
    Registry.add(QStringLiteral("TfrmStockdet"), &ui::showForm<TfrmStockdet>);
}
