#pragma once
// The GL code lookup (9000155) behind F2 in the GL code fields of the
// master forms.

#include <QString>

class QWidget;
namespace ui {
class CodeEdit;
}

// Opens the lookup on the row of the typed code (the dialog reads the text
// to start from in HelpSelection) and returns the code chosen; empty when
// the dialog was closed without a choice (it then leaves slot 1 at 2 and
// HelpSelection as it was, which is no choice).
QString ChooseGlCode(const QString& Typed);

// A GL code field named Name: typed in upper case, F2 chooses the code
// through ChooseGlCode.
ui::CodeEdit* GlCodeEdit(QWidget* Parent, const char* Name);
