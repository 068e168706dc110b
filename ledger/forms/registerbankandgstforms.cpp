#include "ledger/forms/frmbankrec.h"
#include "ledger/forms/frmbdebts.h"
#include "ledger/forms/frmchqform.h"
#include "ledger/forms/frmexpgaf.h"
#include "ledger/forms/frmmanchq.h"
#include "ledger/forms/frmpbankrec.h"
#include "ledger/forms/frmprnchq.h"
#include "ledger/forms/registerledgerforms_p.h"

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

// Bank reconciliation, cheque writing, GST bad debts and the GST audit file.
void RegisterBankAndGstForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmBankrec"), &showPlain<TfrmBankrec>);
    Registry.add(QStringLiteral("TfrmPbankrec"), [](const ui::WindowRequest& r) {
        TfrmPbankrec form(CurrentBankRecStatement().bankCode, CurrentBankRecStatement().endDate);
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmExpgaf"), &showPlain<TfrmExpgaf>);
    Registry.add(QStringLiteral("TfrmBdebts"), &showPlain<TfrmBdebts>);
    Registry.add(QStringLiteral("TfrmBdebtsdet"), &showTagged<TfrmBdebtsdet>);
    Registry.add(QStringLiteral("TfrmPrnchq"), &showPlain<TfrmPrnchq>);
    Registry.add(QStringLiteral("TfrmManchq"), &showTagged<TfrmManchq>);
    Registry.add(QStringLiteral("TfrmChqform"), &showPlain<TfrmChqform>);
}
