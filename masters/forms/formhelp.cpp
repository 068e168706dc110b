#include "masters/forms/formhelp.h"

#include "core/globals.h"
#include "services/moduleaccess.h"

namespace masterforms {

QString lookupCode(int LookupCode, const QString& Typed)
{
    HelpSelection = Typed;
    ShowLookup(LookupCode);
    return HelpSelection.isEmpty() ? Typed : HelpSelection;
}

QColor panelColour(PanelColour Colour)
{
    switch (Colour) {
    case PanelColour::Lime: return QColor(0x00, 0xFF, 0x00);
    case PanelColour::Yellow: return QColor(0xFF, 0xFF, 0x00);
    case PanelColour::Silver: return QColor(0xC0, 0xC0, 0xC0);
    }
    return QColor();
}

}  // namespace masterforms
