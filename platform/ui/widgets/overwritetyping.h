#pragma once
// Type-over in a text box of a window that is not a detail form (job and
// confirmation windows): a typed key replaces the character at the caret,
// unless the keyboard's Insert toggle is on, the key is Backspace or text is
// selected. Detail forms give their fields this themselves.

class QLineEdit;
class QWidget;

namespace ui {

void SetOverwriteTyping(QLineEdit* Edit);

// The typed confirmation of a job window ("YES"), named Name: three
// characters, always in capitals (also when set), typed over.
QLineEdit* MakeConfirmEdit(QWidget* Parent, const char* Name);

}  // namespace ui
