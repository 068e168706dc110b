#include "masters/forms/registermasterforms_p.h"

#include "masters/forms/frmareadet.h"
#include "masters/forms/frmarpcode.h"
#include "masters/forms/frmspbrow.h"
#include "masters/forms/frmspdet.h"
#include "masters/forms/frmsrchbcode.h"
#include "masters/forms/frmstockdet.h"
#include "platform/ui/registry.h"

namespace {

template <typename Form>
void addForm(ui::WindowRegistry& Registry, const char* FormClass)
{
    Registry.add(QString::fromLatin1(FormClass), [](const ui::WindowRequest& r) {
        Form form(r.tag.value_or(0));
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
}

}  // namespace

// The windows of the code-table browser, code tables, parties, shipping addresses, stock items and the stock search.
void RegisterCodeTableForms(ui::WindowRegistry& Registry)
{
    addForm<TfrmSpbrow>(Registry, "TfrmSpbrow");
    addForm<TfrmSpdet>(Registry, "TfrmSpdet");
    addForm<TfrmAreadet>(Registry, "TfrmAreadet");
    addForm<TfrmArpcode>(Registry, "TfrmArpcode");
    addForm<TfrmSrchbcode>(Registry, "TfrmSrchbcode");
    addForm<TfrmStockdet>(Registry, "TfrmStockdet");
}
