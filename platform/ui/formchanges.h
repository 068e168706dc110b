#pragma once
// The changed state that entry forms hand from one level to the next. A
// document or list form (level Form) opens a line form (level Detail), which
// may open a dialog of its own (level Dialog). Each level has one
// program-wide flag - the program binds its own flags to the levels - and
// the kit keeps them:
// - a form's own edits set its level's flag (DetailForm::setFieldsChanged);
// - a form that saves clears its level's flag and sets the flag of the
//   level that opened it, then tells that level through formChanges()'s
//   signal, so the parent reacts (totals, the line count, its close
//   question) without reading the flag of a level below it.

#include <QObject>

namespace ui {

enum class FormLevel { None, Form, Detail, Dialog };

// The level that opens forms of this one (None above Form).
FormLevel parentLevel(FormLevel Level);

// The flag of a level: the one bound to it, else the kit's own. None has a
// flag of its own that nothing reads.
bool& changedFlag(FormLevel Level);
// Binds a level to the program's own flag (not owned; nullptr unbinds).
void bindChangedFlag(FormLevel Level, bool* Flag);

class FormChanges : public QObject {
    Q_OBJECT
public:
    // A form of the level below handed a saved change to Level: clears
    // the flag of From, sets the flag of its parent level and signals it.
    void handUp(FormLevel From);

signals:
    // A form of the level below Level saved a change into Level's data.
    void changed(ui::FormLevel Level);
};

FormChanges& formChanges();

}  // namespace ui
