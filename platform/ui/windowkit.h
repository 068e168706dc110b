#pragma once
// The window side of the program's plain routines: the wait window, the
// hourglass, top-level windows, synthetic and discarded keys, text widths,
// modal forms opened by class name and the browser. Routines call
// ui::windowKit() and stay free of Qt Widgets, so they run headless. The
// program installs the kit that shows real windows (platform/ui/widgets);
// without one, a recording kit is in use: it keeps track of what it was asked
// to do, and tests install their own to check those calls.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>

class QFont;

namespace ui {

// Identifies a window the kit made or found; 0 is no window.
using WindowHandle = quintptr;

struct TopLevelWindow {
    WindowHandle handle = 0;
    QString title;
};

class WindowKit {
public:
    virtual ~WindowKit() = default;

    // A 400 x 164 pixel window centred on the screen, owned by the main
    // window, showing text centred; painted before this returns, because the
    // caller then works without handling events. Returns its handle.
    virtual WindowHandle showWaitMessage(const QString& text) = 0;
    // Destroys a wait window; an unknown handle or 0 is ignored.
    virtual void closeWaitMessage(WindowHandle window) = 0;

    // The hourglass cursor over the whole program (on) or the normal one.
    virtual bool busyCursor() const = 0;
    virtual void setBusyCursor(bool on) = 0;

    // The program's top-level windows, topmost first, hidden ones included.
    virtual QVector<TopLevelWindow> topLevelWindows() const = 0;

    // A press and a release of a key (a Qt::Key) sent to the focused control.
    virtual void simulateKeyPress(int key) = 0;
    // Drops every keyboard event waiting to be handled.
    virtual void discardKeyMessages() = 0;

    // Width in pixels of text drawn with the font.
    virtual int textWidth(const QString& text, const QFont& font) const = 0;

    // Creates the form registered under the class name, gives it the
    // caption as its title, shows it modally and frees it.
    virtual void showModalForm(const QString& formClass, const QString& caption) = 0;

    // Makes the error box on screen a topmost window, unless it is one.
    virtual void keepErrorBoxOnTop() = 0;

    // Opens an address in the desktop's web browser; nothing happens when
    // none can be started.
    virtual void openUrl(const QString& url) = 0;
};

// The kit in use; a recording one until the program installs its own.
WindowKit& windowKit();
// Installs a kit (not owned; nullptr goes back to the recording one).
void setWindowKit(WindowKit* kit);

// Installs a kit for the lifetime of the guard and restores the one before.
class WindowKitScope {
public:
    explicit WindowKitScope(WindowKit* kit);
    ~WindowKitScope();
    WindowKitScope(const WindowKitScope&) = delete;
    WindowKitScope& operator=(const WindowKitScope&) = delete;

private:
    WindowKit* previous_;
};

// A kit without a display. Wait windows are kept as open windows (their text
// is their title, so they are among the top-level windows); the hourglass is
// a flag; text is measured at a fixed pitch of charWidth() pixels per
// character; a modal form runs the opener set for its class, if any. Every
// call is recorded.
class RecordingWindowKit : public WindowKit {
public:
    struct Call {
        QString what;  // the method's name, as "showWaitMessage"
        QString text;  // text, caption, title part or address
        qint64 value = 0;  // handle, key or on/off
        QString formClass;  // showModalForm's form
    };
    using FormOpener = std::function<void(const QString& caption)>;

    WindowHandle showWaitMessage(const QString& text) override;
    void closeWaitMessage(WindowHandle window) override;
    bool busyCursor() const override { return busy_; }
    void setBusyCursor(bool on) override;
    QVector<TopLevelWindow> topLevelWindows() const override;
    void simulateKeyPress(int key) override;
    void discardKeyMessages() override;
    int textWidth(const QString& text, const QFont& font) const override;
    void showModalForm(const QString& formClass, const QString& caption) override;
    void keepErrorBoxOnTop() override;
    void openUrl(const QString& url) override;

    // A window of the program other than a wait window (say, the main window).
    WindowHandle addWindow(const QString& title);
    // What a modal form of the class does while it is "shown".
    void setFormOpener(const QString& formClass, FormOpener opener);
    void setCharWidth(int pixels) { charWidth_ = pixels; }
    int charWidth() const { return charWidth_; }

    const QVector<Call>& calls() const { return calls_; }
    // The names of the calls, in order.
    QStringList callNames() const;
    void clear() { calls_.clear(); }

private:
    void record(const QString& what, const QString& text, qint64 value, const QString& formClass = QString()) const;

    QVector<TopLevelWindow> windows_;  // topmost first
    QVector<QPair<QString, FormOpener>> openers_;
    WindowHandle nextHandle_ = 1;
    bool busy_ = false;
    int charWidth_ = 7;
    mutable QVector<Call> calls_;
};

}  // namespace ui
