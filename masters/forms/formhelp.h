#pragma once
// Small pieces shared by the price and opening-balance windows.

#include "masters/glopening.h"

#include <QColor>
#include <QString>

namespace masterforms {

// The lookup dialog for the code, preset with Typed; the code then chosen,
// or Typed when nothing was chosen.
QString lookupCode(int LookupCode, const QString& Typed);

// The colour of a status panel.
QColor panelColour(PanelColour Colour);

}  // namespace masterforms
