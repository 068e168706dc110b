#include "reports/forms/registerreportforms_p.h"

#include "core/modulecodes.h"
#include "platform/ui/registry.h"
#include "reports/forms/frmbspl.h"
#include "reports/forms/frmbudget.h"
#include "reports/forms/frmformdet.h"
#include "reports/forms/frmformed.h"
#include "reports/forms/frmlastyear.h"
#include "reports/forms/frmpvr.h"
#include "services/voucherchoice.h"

namespace {

// The voucher window, given the transaction its opener handed, if any.
int showVouchers(const ui::WindowRequest& r)
{
    const VoucherChoice* const* handed = std::any_cast<const VoucherChoice*>(&r.context);
    TfrmPvr form(r.tag.value_or(mod::PrintGLTransactions), handed ? *handed : nullptr);
    if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
    return form.exec() == ui::DialogAccepted ? ui::ModalOk : ui::ModalCancel;
}

}  // namespace

// The profit and loss account and balance sheet dialog, the financial-statement format editor and its detail form, budgets, last year's balances and vouchers.
void RegisterStatementForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmFormed"), &ui::showOkCancel<TfrmFormed, mod::ManageFinancialStatementFormats>);
    Registry.add(QStringLiteral("TfrmFormdet"), &ui::showOkCancel<TfrmFormdet, mod::DisplayFinancialStatementFormats>);
    Registry.add(QStringLiteral("TfrmBspl"), &ui::showOkCancel<TfrmBspl, mod::PrintProfitAndLossAccount>);
    Registry.add(QStringLiteral("TfrmBudget"), &ui::showOkCancel<TfrmBudget>);
    Registry.add(QStringLiteral("TfrmLastyear"), &ui::showOkCancel<TfrmLastyear>);
    Registry.add(QStringLiteral("TfrmPvr"), &showVouchers);
}
