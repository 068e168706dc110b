/*
 * Registers every group of document windows with one registry, in the order entry, manager,
 * consignment.
 */
#include "documents/forms/registerdocumentforms.h"

#include "documents/forms/registerdocumentforms_p.h"

void RegisterDocumentForms(ui::WindowRegistry& Registry)
{
    RegisterEntryForms(Registry);
    RegisterManagerForms(Registry);
    RegisterConsignmentForms(Registry);
}
