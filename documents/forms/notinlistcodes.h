#pragma once
// A payment type or salesman typed into a document header's list box that
// the list does not hold: the user may add it through the code table's own
// window, after which the list is read again.

#include <QString>

namespace ui {
class LookupCombo;
}

// Asks whether to add Text as a payment type (Payment) or a salesman and, on
// Yes, opens the add window (TfrmAreadet on the payment types, TfrmSpdet)
// through the window registry with Text offered as the new name. The list of
// Combo is then read again and the row named Text selected. True when it was
// selected; false when the user declined or no such row was added.
bool AddCodeNotInList(ui::LookupCombo* Combo, const QString& Text, bool Payment);
