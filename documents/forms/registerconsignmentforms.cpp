/*
 * Registers the GL-transaction invoice-application windows and the consignment windows by class
 * name. Most go through the generic showForm. TfrmArpglb is built from an
 * InvoiceApplicationRequest that a caller places in the request context.
 */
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

// The consignment windows and the invoice applications of GL transactions.
void RegisterConsignmentForms(ui::WindowRegistry& Registry)
{
    // The GL transaction window hands its applications in the request.
    Registry.add(QStringLiteral("TfrmArpglb"), [](const ui::WindowRequest& Request) {
        // any_cast on a pointer yields null when the context is empty or holds another type. So an
        // opening by name, or one with a null request pointer, falls back to the generic form.
        InvoiceApplicationRequest* const* handed = std::any_cast<InvoiceApplicationRequest*>(&Request.context);
        if (!handed || !*handed) return ui::showForm<TfrmArpglb>(Request);
        TfrmArpglb form(**handed);
        // A caption handed in the request replaces the form's own title.
        if (!Request.caption.isEmpty()) form.setWindowTitle(Request.caption);
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmArpgldet"), &ui::showForm<TfrmArpgldet>);
    Registry.add(QStringLiteral("TfrmSeleinv"), &ui::showForm<TfrmSeleinv>);
    Registry.add(QStringLiteral("TfrmSeleinvadd"), &ui::showForm<TfrmSeleinvadd>);
    Registry.add(QStringLiteral("TfrmCsn"), &ui::showForm<TfrmCsn>);
    Registry.add(QStringLiteral("TfrmCsndet"), &ui::showForm<TfrmCsndet>);
    Registry.add(QStringLiteral("TfrmCsndet2"), &ui::showForm<TfrmCsndet2>);
    Registry.add(QStringLiteral("TfrmGencsn"), &ui::showForm<TfrmGencsn>);
    Registry.add(QStringLiteral("TfrmGetcsncsale"), &ui::showForm<TfrmGetcsncsale>);
    Registry.add(QStringLiteral("TfrmAssigncsnc"), &ui::showForm<TfrmAssigncsnc>);
}
