#include "masters/forms/formhelp.h"

namespace masterforms {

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
