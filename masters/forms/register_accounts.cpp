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

#include <QDialog>

namespace {

// Shows a window of the class modally with the request's Tag (Default when
// none is given) and caption, frees it and gives its modal result.
template <typename Form>
void addForm(ui::WindowRegistry& Registry, const char* FormClass, int DefaultTag = 0)
{
    Registry.add(QString::fromLatin1(FormClass), [DefaultTag](const ui::WindowRequest& r) {
        Form form(r.tag.value_or(DefaultTag));
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec() == QDialog::Accepted ? ui::ModalOk : ui::ModalCancel;
    });
}

}  // namespace

// The windows of the chart of accounts, GL codes and types, tax codes, GST periods, asset categories and assets, banks and cheque numbers.
void RegisterAccountForms(ui::WindowRegistry& Registry)
{
    addForm<TfrmMaingl>(Registry, "TfrmMaingl");
    addForm<TfrmGlcode>(Registry, "TfrmGlcode", mod::DisplayGLCodes);
    addForm<TfrmCwbank>(Registry, "TfrmCwbank", mod::DisplayBanksForChequeWriting);
    addForm<TfrmAllochq>(Registry, "TfrmAllochq");
    addForm<TfrmGltypedet>(Registry, "TfrmGltypedet", mod::AddGLTransactionTypes);
    addForm<TfrmAcatdet>(Registry, "TfrmAcatdet", mod::AddAssetCategories);
    addForm<TfrmAssetdet>(Registry, "TfrmAssetdet", mod::AddAssets);
    addForm<TfrmTaxdet>(Registry, "TfrmTaxdet", mod::DisplayTaxCodes);
    addForm<TfrmGstsub>(Registry, "TfrmGstsub");
    addForm<TfrmGstsubdet>(Registry, "TfrmGstsubdet", mod::DisplayGSTSubmissionData);
}
