#pragma once
// The GL code field of the entry windows: typed in upper case, F2 opens the
// GL code lookup on the typed code.

#include <QString>

class QWidget;

namespace ui {

class CodeEdit;

// The lookup of the chart of accounts.
constexpr int GlCodeLookup = 9000155;

// Opens the GL code lookup on the typed code; the code chosen, empty when
// the lookup was closed without a choice.
QString ChooseGlCode(const QString& Typed);

// A GL code field named Name: typed in upper case, F2 chooses the code
// through ChooseGlCode.
CodeEdit* GlCodeEdit(QWidget* Parent, const char* Name);

}  // namespace ui
