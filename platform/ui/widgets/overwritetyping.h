#pragma once
// Type-over in a text box of a window that is not a detail form (job and
// confirmation windows): a typed key replaces the character at the caret,
// unless the keyboard's Insert toggle is on, the key is Backspace or text is
// selected. Detail forms give their fields this themselves.

class QLineEdit;

namespace ui {

void SetOverwriteTyping(QLineEdit* Edit);

}  // namespace ui
