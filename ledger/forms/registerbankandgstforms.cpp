/*
 * Adds the bank and GST windows to the registry under their class names. Most are opened through
 * the generic ui::showForm. TfrmPbankrec is built by hand because its constructor needs the
 * current statement's bank code and end date.
 */
#include "ledger/forms/frmbankrec.h"
#include "ledger/forms/frmbdebts.h"
#include "ledger/forms/frmchqform.h"
#include "ledger/forms/frmexpgaf.h"
#include "ledger/forms/frmmanchq.h"
#include "ledger/forms/frmpbankrec.h"
#include "ledger/forms/frmprnchq.h"
#include "ledger/forms/registerledgerforms_p.h"

#include "platform/ui/registry.h"

// Bank reconciliation, cheque writing, GST bad debts and the GST audit file.
void RegisterBankAndGstForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmBankrec"), &ui::showForm<TfrmBankrec>);
    // Runs the form modally and returns the result of exec(). A non-empty caption in the request
    // replaces the window title.
    Registry.add(QStringLiteral("TfrmPbankrec"), [](const ui::WindowRequest& r) {
        TfrmPbankrec form(CurrentBankRecStatement().bankCode, CurrentBankRecStatement().endDate);
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmExpgaf"), &ui::showForm<TfrmExpgaf>);
    Registry.add(QStringLiteral("TfrmBdebts"), &ui::showForm<TfrmBdebts>);
    Registry.add(QStringLiteral("TfrmBdebtsdet"), &ui::showForm<TfrmBdebtsdet>);
    Registry.add(QStringLiteral("TfrmPrnchq"), &ui::showForm<TfrmPrnchq>);
    Registry.add(QStringLiteral("TfrmManchq"), &ui::showForm<TfrmManchq>);
    Registry.add(QStringLiteral("TfrmChqform"), &ui::showForm<TfrmChqform>);
}
