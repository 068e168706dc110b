#include "ledger/forms/registerledgerforms_p.h"

#include "core/modulecodes.h"
#include "ledger/forms/frmbatch.h"
#include "ledger/forms/frmbatchdet.h"
#include "ledger/forms/frmgltranb.h"
#include "ledger/forms/frmgltrand.h"
#include "ledger/forms/frmgltrand2.h"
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

// The batches and the GL transactions.
void RegisterTransactionForms(ui::WindowRegistry& Registry)
{
    addForm<TfrmBatch>(Registry, "TfrmBatch", mod::ManageBatches);
    addForm<TfrmBatchdet>(Registry, "TfrmBatchdet", mod::DisplayBatches);
    addForm<TfrmGltranb>(Registry, "TfrmGltranb", mod::ManageGLTransactions);
    addForm<TfrmGltrand>(Registry, "TfrmGltrand", mod::DisplayGLTransactions);
    addForm<TfrmGltrand2>(Registry, "TfrmGltrand2", 2008115);
}
