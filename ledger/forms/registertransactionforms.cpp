#include "ledger/forms/registerledgerforms_p.h"

#include "platform/ui/registry.h"

void RegisterTransactionForms(ui::WindowRegistry& Registry)
{
    (void)Registry;
}
