#include "reports/forms/registerreportforms_p.h"

#include "core/modulecodes.h"
#include "platform/ui/registry.h"
#include "reports/forms/frmbspl.h"
#include "reports/forms/frmbudget.h"
#include "reports/forms/frmformdet.h"
#include "reports/forms/frmformed.h"
#include "reports/forms/frmlastyear.h"
#include "reports/forms/frmpvr.h"

#include <QDialog>

namespace {

template <typename Form>
void addForm(ui::WindowRegistry& Registry, const char* FormClass, int DefaultTag)
{
    Registry.add(QString::fromLatin1(FormClass), [DefaultTag](const ui::WindowRequest& r) {
        Form form(r.tag.value_or(DefaultTag));
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec() == QDialog::Accepted ? ui::ModalOk : ui::ModalCancel;
    });
}

}  // namespace

// The profit and loss account and balance sheet dialog, the financial-statement format editor and its detail form, budgets, last year's balances and vouchers.
void RegisterStatementForms(ui::WindowRegistry& Registry)
{
    addForm<TfrmFormed>(Registry, "TfrmFormed", mod::ManageFinancialStatementFormats);
    addForm<TfrmFormdet>(Registry, "TfrmFormdet", mod::DisplayFinancialStatementFormats);
    addForm<TfrmBspl>(Registry, "TfrmBspl", mod::PrintProfitAndLossAccount);
    addForm<TfrmBudget>(Registry, "TfrmBudget", 0);
    addForm<TfrmLastyear>(Registry, "TfrmLastyear", 0);
    addForm<TfrmPvr>(Registry, "TfrmPvr", mod::PrintGLTransactions);
}
