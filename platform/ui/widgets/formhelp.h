#pragma once
// Small pieces the entry windows share.

#include <QString>

class QWidget;

namespace ui {

// The lookup dialog for the code, preset with Typed; the code then chosen,
// or Typed when nothing was chosen.
QString lookupCode(int LookupCode, const QString& Typed);

// A window's rendering as a PNG (for looking at a window in tests).
bool saveShot(QWidget* Widget, const QString& Path);

}  // namespace ui
