#include "documents/forms/registerdocumentforms_p.h"

#include "documents/forms/frmrctbrow.h"
#include "documents/forms/frmrctdet.h"
#include "documents/forms/frmrctdet2.h"
#include "documents/forms/frmsearch.h"
#include "platform/ui/registry.h"

namespace {

template <typename Form>
int showTagged(const ui::WindowRequest& r)
{
    Form form(r.tag.value_or(0));
    if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
    return form.exec();
}

}  // namespace

// The document manager's windows and the stock adjustment entry.
void RegisterManagerForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmRctbrow"), &showTagged<TfrmRctbrow>);
    Registry.add(QStringLiteral("TfrmRctdet"), &showTagged<TfrmRctdet>);
    Registry.add(QStringLiteral("TfrmRctdet2"), &showTagged<TfrmRctdet2>);
    Registry.add(QStringLiteral("TfrmSearch"), &showTagged<TfrmSearch>);
}
