#include "masters/forms/formhelp.h"

#include "core/globals.h"
#include "services/moduleaccess.h"

#include <QPixmap>
#include <QWidget>

namespace masterforms {

QString lookupCode(int LookupCode, const QString& Typed)
{
    HelpSelection = Typed;
    ShowLookup(LookupCode);
    return HelpSelection.isEmpty() ? Typed : HelpSelection.trimmed();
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

bool saveShot(QWidget* Widget, const QString& Path) { return Widget->grab().save(Path, "PNG"); }

}  // namespace masterforms
