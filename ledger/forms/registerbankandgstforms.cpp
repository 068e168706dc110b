#include "ledger/forms/registerledgerforms_p.h"

#include "platform/ui/registry.h"

void RegisterBankAndGstForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
