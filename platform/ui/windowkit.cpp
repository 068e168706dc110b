/*
 * Holds one process-wide WindowKit pointer that windowKit() returns, or a function-local static
 * RecordingWindowKit when no pointer is set. WindowKitScope installs a kit for its lifetime and
 * puts back the previous pointer when destroyed, so scopes nest when they end in reverse order.
 * RecordingWindowKit appends every call to calls_, keeps a list of top-level windows newest first,
 * and hands showModalForm to openers registered by form class.
 */
#include "platform/ui/windowkit.h"

namespace ui {

namespace {

// Not owned here. Setting it to null makes windowKit() return the fallback again.
WindowKit* g_kit = nullptr;

RecordingWindowKit& fallback()
{
    // Built on first use and shared for the rest of the run, so every caller without a kit adds to
    // the same call log.
    static RecordingWindowKit kit;
    return kit;
}

}  // namespace

WindowKit& windowKit()
{
    return g_kit ? *g_kit : fallback();
}

void setWindowKit(WindowKit* kit)
{
    g_kit = kit;
}

// The destructor restores previous_ unconditionally, so a setWindowKit made while the scope is
// alive is undone when it ends.
WindowKitScope::WindowKitScope(WindowKit* kit) : previous_(g_kit)
{
    g_kit = kit;
}

WindowKitScope::~WindowKitScope()
{
    g_kit = previous_;
}

// ---------------------------------------------------------------- RecordingWindowKit

WindowHandle RecordingWindowKit::showWaitMessage(const QString& text)
{
    const WindowHandle h = nextHandle_++;
    // Index 0 is always the newest wait message, while addWindow appends to the end.
    windows_.prepend({h, text});  // a new window comes up on top
    record(QStringLiteral("showWaitMessage"), text, static_cast<qint64>(h));
    return h;
}

void RecordingWindowKit::closeWaitMessage(WindowHandle window)
{
    record(QStringLiteral("closeWaitMessage"), QString(), static_cast<qint64>(window));
    for (int i = 0; i < windows_.size(); ++i) {
        // Handle 0 is recorded but never removed. Only the first window with a matching handle is
        // removed, and an unknown handle leaves the list unchanged.
        if (windows_[i].handle == window && window != 0) {
            windows_.remove(i);
            return;
        }
    }
}

void RecordingWindowKit::setBusyCursor(bool on)
{
    record(QStringLiteral("setBusyCursor"), QString(), on ? 1 : 0);
    busy_ = on;
}

QVector<TopLevelWindow> RecordingWindowKit::topLevelWindows() const
{
    return windows_;
}

void RecordingWindowKit::simulateKeyPress(int key)
{
    record(QStringLiteral("simulateKeyPress"), QString(), key);
}

void RecordingWindowKit::discardKeyMessages()
{
    record(QStringLiteral("discardKeyMessages"), QString(), 0);
}

int RecordingWindowKit::textWidth(const QString& text, const QFont&) const
{
    record(QStringLiteral("textWidth"), text, 0);
    // Each character counts the same and the font is ignored, e.g. five characters with charWidth_
    // 7 give 35.
    return static_cast<int>(text.size()) * charWidth_;
}

void RecordingWindowKit::showModalForm(const QString& formClass, const QString& caption)
{
    record(QStringLiteral("showModalForm"), caption, 0, formClass);
    for (const auto& o : openers_) {
        // The match ignores letter case and stops at the first one. An entry holding an empty
        // opener still ends the search, and the call is logged even when no opener matches.
        if (o.first.compare(formClass, Qt::CaseInsensitive) == 0) {
            if (o.second) o.second(caption);
            return;
        }
    }
}

void RecordingWindowKit::keepErrorBoxOnTop()
{
    record(QStringLiteral("keepErrorBoxOnTop"), QString(), 0);
}

void RecordingWindowKit::openUrl(const QString& url)
{
    record(QStringLiteral("openUrl"), url, 0);
}

void RecordingWindowKit::record(const QString& what, const QString& text, qint64 value, const QString& formClass) const
{
    Call c;
    c.what = what;
    c.text = text;
    c.value = value;
    c.formClass = formClass;
    calls_.append(c);
}

WindowHandle RecordingWindowKit::addWindow(const QString& title)
{
    const WindowHandle h = nextHandle_++;
    windows_.append({h, title});
    return h;
}

void RecordingWindowKit::setFormOpener(const QString& formClass, FormOpener opener)
{
    for (auto& o : openers_) {
        if (o.first.compare(formClass, Qt::CaseInsensitive) == 0) {
            // Replacing the opener keeps the key as it was first registered, so the stored
            // spelling of formClass does not change.
            o.second = std::move(opener);
            return;
        }
    }
    openers_.append({formClass, std::move(opener)});
}

QStringList RecordingWindowKit::callNames() const
{
    QStringList out;
    for (const auto& c : calls_) out << c.what;
    return out;
}

}  // namespace ui
