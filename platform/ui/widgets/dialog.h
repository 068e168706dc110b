#pragma once
// The base of every window of the program that is a dialog, and the rule it
// keeps: no handler of a window runs on a window being destroyed.
//
// A window connects its fields' signals (editingFinished, textChanged, a
// combo box's index), the application's focusChanged and its own signals to
// handlers that run in the window's context. Qt cuts those connections only
// at the very end of the window's destruction, after its widgets are gone;
// before that, the part of the destructor that every widget shares moves the
// focus out of the window (focusChanged, a field's focus-out and with it its
// editingFinished), hides the window and deletes its widgets (a list losing
// its rows, a combo box losing its items). A handler reached then runs on an
// object whose own part has already been destroyed. So the kit cuts them when
// the window's destruction begins, right after the window's own destructor.

#include <QDialog>

class QWidget;

namespace ui {

// Cuts every connection that would run a handler in the window's context
// from the application, from the window itself and from any object inside
// it, and takes the window off those objects' event filters. Connections
// between the objects inside, and to receivers elsewhere, stay. For a window
// that is no ui::Dialog (the main window): its destructor calls this first.
void detachHandlers(QWidget* window);

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Runs after the derived window's destructor: detachHandlers(this).
    ~Dialog() override;
};

}  // namespace ui
