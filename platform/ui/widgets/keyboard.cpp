/*
 * An application-wide event filter reads key presses and updates the Insert, Caps Lock and Num
 * Lock states of keyboardstate.h; it never consumes an event. installKeyboardWatcher puts one such
 * filter, parented to the application, in place.
 */
#include "platform/ui/widgets/keyboard.h"

#include "platform/ui/keyboardstate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

class KeyboardWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key the focus widget leaves is offered to its parents, each
        // delivery passing this filter; only the first one counts.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // The same event object and timestamp arriving at the parent of the last receiver is taken
        // as the same key passed up.
        const bool propagated = key == last_ && key->timestamp() == lastTime_ && receiver_ &&
                                receiver_->parentWidget() == widget;
        last_ = key;
        lastTime_ = key->timestamp();
        receiver_ = widget;
        if (!propagated) seen(*key);
        return false;
    }

private:
    static void seen(const QKeyEvent& key)
    {
        if (key.isAutoRepeat()) return;
        switch (key.key()) {
        case Qt::Key_Insert:
            // A keypad Insert with Num Lock on types a digit instead, so it leaves the toggle
            // alone.
            if (!(key.modifiers() & Qt::KeypadModifier) || !numLock()) setInsertToggle(!insertToggle());
            return;
        case Qt::Key_CapsLock:
            setCapsLock(!capsLock());
            return;
        case Qt::Key_NumLock:
            setNumLock(!numLock());
            return;
        default:
            break;
        }
        const QString text = key.text();
        if (key.modifiers() & Qt::KeypadModifier) {
            if (text.size() == 1 && text.at(0).isDigit()) {
                setNumLock(true);
            } else if (key.key() >= Qt::Key_Home && key.key() <= Qt::Key_PageDown) {
                setNumLock(false);
            }
            return;
        }
        // Letters whose upper and lower forms match say nothing. For example, "A" without Shift
        // gives true != false, so Caps Lock on; "a" with Shift gives false != true, also on.
        if (text.size() == 1 && text.at(0).isLetter() && text.at(0).toUpper() != text.at(0).toLower()) {
            const bool shift = key.modifiers() & Qt::ShiftModifier;
            setCapsLock(text.at(0).isUpper() != shift);
        }
    }

    const QKeyEvent* last_ = nullptr;
    quint64 lastTime_ = 0;
    QPointer<QWidget> receiver_;
};

}  // namespace

void installKeyboardWatcher()
{
    static QPointer<QObject> watcher;
    // The QPointer makes a repeat call do nothing while the filter lives. With no application
    // object nothing is installed.
    if (watcher || !qApp) return;
    watcher = new KeyboardWatcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
}

}  // namespace ui
