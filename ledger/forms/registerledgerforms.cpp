/*
 * Registers the ledger windows by running each group's registration function in turn.
 */
#include "ledger/forms/registerledgerforms.h"

#include "ledger/forms/registerledgerforms_p.h"

void RegisterLedgerForms(ui::WindowRegistry& Registry)
{
    RegisterTransactionForms(Registry);
    RegisterBankAndGstForms(Registry);
}
