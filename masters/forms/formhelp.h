#pragma once
// The colour of the opening-balance windows' status panels.

#include "masters/glopening.h"

#include <QColor>

namespace masterforms {

// The colour of a status panel.
QColor panelColour(PanelColour Colour);

}  // namespace masterforms
