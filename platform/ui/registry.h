#pragma once
// The window registry. Every function window of the program is opened by its
// form class name ("TfrmSpbrow") through this registry, never by including the
// subsystem that owns it: each subsystem's forms library exports one
// Register...Forms(registry) function that the program calls explicitly at
// start (self-registering statics would be dropped by the linker from static
// libraries), and the main window's dispatch, the lookup dialog and the forms
// of one subsystem that open a window of another go through open().
//
// Opening goes through a hook first, so that a test can answer a window that
// another window opens (record the request, set the values the window would
// leave, return its modal result) without a display or the real window.
//
// QtCore only: an opener creates its own dialog, shows it modally and frees
// it; the registry never sees a widget.

#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>

namespace ui {

// The modal results the program's windows end with.
constexpr int ModalCancel = 2;
constexpr int ModalOk = 1;

// One request to open a window: its form class, the Tag it is given (none
// when the opener sets no Tag), the caption the opener gives it (empty
// keeps the window's own) and what the opener hands a window of another
// subsystem (a pointer to a value the opener owns and reads back after;
// empty when it hands nothing).
struct WindowRequest {
    QString formClass;
    std::optional<int> tag;
    QString caption;
    std::any context = {};
};

// Creates the window, gives it the request's Tag and caption, shows it
// modally, frees it and returns its modal result.
using WindowOpener = std::function<int(const WindowRequest& Request)>;

// Answers a request in place of the window: a modal result, or nothing to
// let the registered window open.
using WindowHook = std::function<std::optional<int>(const WindowRequest& Request)>;

namespace detail {

// Builds Form from the request's Tag (DefaultTag when none is given) when
// Form is built from a number, else with no argument; gives it the request's
// caption when there is one, shows it modally and returns what exec() gives.
template <typename Form>
int execForm(const WindowRequest& Request, int DefaultTag)
{
    const auto run = [&Request](Form& form) {
        if (!Request.caption.isEmpty()) form.setWindowTitle(Request.caption);
        return form.exec();
    };
    if constexpr (std::is_constructible_v<Form, int>) {
        Form form(Request.tag.value_or(DefaultTag));
        return run(form);
    } else {
        Form form;
        return run(form);
    }
}

}  // namespace detail

// What QDialog::exec() gives for an accepted dialog (this header names no
// widgets).
constexpr int DialogAccepted = 1;

// The opener most windows register: the window built from the request's Tag
// (DefaultTag when none is given) and caption, shown modally; returns what
// exec() gives. Form is used only through setWindowTitle and exec, so this
// header needs no widgets.
template <typename Form, int DefaultTag = 0>
int showForm(const WindowRequest& Request)
{
    return detail::execForm<Form>(Request, DefaultTag);
}

// The opener of a window that ends with accept() or reject(), opened as
// showForm does: an accepted window gives ModalOk, any other end
// ModalCancel.
template <typename Form, int DefaultTag = 0>
int showOkCancel(const WindowRequest& Request)
{
    return detail::execForm<Form>(Request, DefaultTag) == DialogAccepted ? ModalOk : ModalCancel;
}

class WindowRegistry {
public:
    // Registers (or replaces) the opener of a form class. Names are compared
    // exactly ("TfrmSpbrow").
    void add(const QString& FormClass, WindowOpener Opener);
    // Whether a window of the class is built and registered.
    bool has(const QString& FormClass) const;
    // The opener registered for the class (empty when none), so that a
    // variant of a window can be put in front of it.
    WindowOpener opener(const QString& FormClass) const;
    // Every registered class, sorted.
    QStringList formClasses() const;
    // Forgets every opener (tests).
    void clear();

    // Opens the window of the request: the hook answers first when it gives
    // a result, else the registered opener runs. A class nobody registered
    // (and the hook did not answer) throws std::logic_error, since callers
    // offer only the functions whose windows are built.
    int open(const WindowRequest& Request) const;

private:
    std::map<QString, WindowOpener> openers_;
};

// The program's registry.
WindowRegistry& windowRegistry();

// Shorthand: windowRegistry().open({FormClass, Tag, Caption}).
int OpenWindow(const QString& FormClass, std::optional<int> Tag = std::nullopt, const QString& Caption = QString());

// What a window ended with, as a value: its modal result, the record it
// saved and the text chosen in it. The record and the text are read where
// the program's windows leave them (the program installs the reader); the
// caller reads this value instead of those places.
struct WindowResult {
    int modalResult = ModalCancel;
    qint64 record = 0;
    QString chosen;
    bool accepted() const { return modalResult == ModalOk; }
};
using WindowResultReader = std::function<void(WindowResult& Result)>;
void setWindowResultReader(WindowResultReader Reader);

// Opens a window as OpenWindow does (the hook answers first) and returns
// what happened.
WindowResult RunWindow(const QString& FormClass, std::optional<int> Tag = std::nullopt, const QString& Caption = QString());

// The hook in use (none by default).
void setWindowHook(WindowHook Hook);
const WindowHook& windowHook();

// Installs a hook for the lifetime of the guard and restores the one before.
class WindowHookScope {
public:
    explicit WindowHookScope(WindowHook Hook);
    ~WindowHookScope();
    WindowHookScope(const WindowHookScope&) = delete;
    WindowHookScope& operator=(const WindowHookScope&) = delete;

private:
    WindowHook previous_;
};

}  // namespace ui
