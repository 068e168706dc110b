#pragma once
// The three modes of a detail form and the caption they give it: the mode
// word, a blank and the form's title; while adding, the caption ends in
// " (Count: n)", n counting the records added since the form opened (the one
// being entered included), so a form that saves and starts the next record
// shows how many it has taken.

#include <QString>

namespace ui {

enum class FormMode { Adding, Changing, Displaying };

// "Adding", "Changing" or "Displaying".
QString modeWord(FormMode mode);
// "Adding Salesman Data (Count: 1)", "Changing Salesman Data".
QString formCaption(FormMode mode, const QString& title, int addCount);

}  // namespace ui
