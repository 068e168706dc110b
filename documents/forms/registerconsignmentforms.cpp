#include "documents/forms/registerdocumentforms_p.h"

#include "documents/forms/frmarpglb.h"
#include "documents/forms/frmassigncsnc.h"
#include "documents/forms/frmcsn.h"
#include "documents/forms/frmcsndet.h"
#include "documents/forms/frmcsndet2.h"
#include "documents/forms/frmgencsn.h"
#include "documents/forms/frmgetcsncsale.h"
#include "documents/forms/frmarpgldet.h"
#include "documents/forms/frmseleinv.h"
#include "documents/forms/frmseleinvadd.h"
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

// The consignment windows and the invoice applications of GL transactions.
void RegisterConsignmentForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmArpglb"), &showTagged<TfrmArpglb>);
    Registry.add(QStringLiteral("TfrmArpgldet"), &showTagged<TfrmArpgldet>);
    Registry.add(QStringLiteral("TfrmSeleinv"), &showTagged<TfrmSeleinv>);
    Registry.add(QStringLiteral("TfrmSeleinvadd"), &showTagged<TfrmSeleinvadd>);
    Registry.add(QStringLiteral("TfrmCsn"), &showTagged<TfrmCsn>);
    Registry.add(QStringLiteral("TfrmCsndet"), &showTagged<TfrmCsndet>);
    Registry.add(QStringLiteral("TfrmCsndet2"), &showTagged<TfrmCsndet2>);
    Registry.add(QStringLiteral("TfrmGencsn"), &showTagged<TfrmGencsn>);
    Registry.add(QStringLiteral("TfrmGetcsncsale"), &showTagged<TfrmGetcsncsale>);
    Registry.add(QStringLiteral("TfrmAssigncsnc"), &showTagged<TfrmAssigncsnc>);
}
