/*
 * Offers to add a payment type or salesman name the lookup combo lacks. On Yes, it sets the shared
 * OpenedFromForm and NotInListValue globals around opening the matching add window, then reopens
 * that code table's query, reloads the combo and selects the row named Text.
 */
#include "documents/forms/notinlistcodes.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"

bool AddCodeNotInList(ui::LookupCombo* Combo, const QString& Text, bool Payment)
{
    if (!ui::askYesNo((Payment ? QStringLiteral("Payment type") : QStringLiteral("Salesman")) +
                          QStringLiteral(" not found. Do you wish to add?"),
                      false, QStringLiteral("Confirm")))
        return false;
    OpenedFromForm = true;
    NotInListValue = Text;
    if (Payment) {
        CodeTableModule = mod::ManagePaymentTypes;
        ui::OpenWindow(QStringLiteral("TfrmAreadet"), mod::AddPaymentTypes);
    } else {
        ui::OpenWindow(QStringLiteral("TfrmSpdet"), mod::AddSalesmenData);
    }
    OpenedFromForm = false;
    db::DataSet& q = Payment ? static_cast<db::DataSet&>(dtaQry3->qryPaytype) : dtaQry3->qrySp;
    q.close();
    q.open();
    Combo->reload();
    // If the add window was cancelled or saved under another name, no row is named Text: false is
    // returned, but the list has already been refreshed.
    if (!q.locate(QStringLiteral("name"), Text)) return false;
    Combo->setKeyValue(q.fieldByName(QStringLiteral("record")).asInteger());
    return true;
}
