#pragma once
// Small pieces the entry windows share.

#include <QString>

class QLabel;
class QWidget;

namespace ui {

class CodeEdit;

// The lookup dialog for the code, preset with Typed; the code then chosen,
// or Typed when nothing was chosen.
QString lookupCode(int LookupCode, const QString& Typed);

// A label whose hot key moves to Buddy.
QLabel* BuddyLabel(QWidget* Parent, const QString& Text, QWidget* Buddy);

// An upper-case code box named Name, at most MaxWidth wide, whose F2 opens
// the lookup LookupCode.
CodeEdit* LookupCodeEdit(QWidget* Parent, const char* Name, int LookupCode, int MaxWidth = 140);

}  // namespace ui
