#include "documents/forms/registerdocumentforms_p.h"

#include "documents/forms/documentdialogs.h"
#include "documents/forms/frmclaiminvoice.h"
#include "documents/forms/frmsalesd2.h"
#include "documents/forms/frmsalesdet.h"
#include "platform/ui/registry.h"

#include <QDialog>

namespace {

// Shows a window of the class modally with the request's Tag and caption,
// frees it and gives its modal result.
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

// The document entry form, its line form and their dialogs.
void RegisterEntryForms(ui::WindowRegistry& Registry)
{
    addForm<TfrmSalesdet>(Registry, "TfrmSalesdet", 1000915);
    AddClaimInvoiceVariant(Registry, "TfrmSalesdet");
    addForm<TfrmSalesd2>(Registry, "TfrmSalesd2", 1000960);
    addForm<TfrmCashdr>(Registry, "TfrmCashdr");
    addForm<TfrmSohlp>(Registry, "TfrmSohlp");
    addForm<TfrmPricechk>(Registry, "TfrmPricechk");
    addForm<TfrmForex>(Registry, "TfrmForex", 1000960);
    addForm<TfrmGstamt>(Registry, "TfrmGstamt", 1000915);
}
