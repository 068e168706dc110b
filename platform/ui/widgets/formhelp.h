#pragma once
// Small pieces the entry windows share.

#include <QString>

namespace ui {

// The lookup dialog for the code, preset with Typed; the code then chosen,
// or Typed when nothing was chosen.
QString lookupCode(int LookupCode, const QString& Typed);

}  // namespace ui
