#include "documents/forms/registerdocumentforms_p.h"

#include "documents/forms/frmrctbrow.h"
#include "documents/forms/frmrctdet.h"
#include "documents/forms/frmrctdet2.h"
#include "documents/forms/frmsearch.h"
#include "documents/documentoperations.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"

namespace {

// The document manager serves only the kinds it knows; a menu item of any
// other Tag (the stock receipts) must not open it as another kind's manager
// under a right given for something else.
int showManager(const ui::WindowRequest& r)
{
    if (!ManagerKindOfTag(r.tag.value_or(0))) {
        ui::showWarning(QStringLiteral("These documents cannot be managed in this window"));
        return ui::ModalCancel;
    }
    return ui::showForm<TfrmRctbrow>(r);
}

// The search hands its choice to the place its opener handed with the
// request (an opener that hands none gets nothing back).
int showSearch(const ui::WindowRequest& r)
{
    TfrmSearch form(r.tag.value_or(0));
    if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
    const int result = form.exec();
    TransactionSearchChoice* const* handed = std::any_cast<TransactionSearchChoice*>(&r.context);
    if (handed && *handed) **handed = form.choice();
    return result;
}

}  // namespace

// The document manager's windows and the stock adjustment entry.
void RegisterManagerForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmRctbrow"), &showManager);
    Registry.add(QStringLiteral("TfrmRctdet"), &ui::showForm<TfrmRctdet>);
    Registry.add(QStringLiteral("TfrmRctdet2"), &ui::showForm<TfrmRctdet2>);
    Registry.add(QStringLiteral("TfrmSearch"), &showSearch);
}
