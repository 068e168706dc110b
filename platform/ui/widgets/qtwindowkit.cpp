#include "platform/ui/widgets/qtwindowkit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QUrl>

#include <stdexcept>

namespace ui {

namespace {

constexpr int kWaitWidth = 400;
constexpr int kWaitHeight = 164;

WindowHandle handleOf(const QWidget* w)
{
    return reinterpret_cast<WindowHandle>(w);
}

// The text a key types when nothing else is held.
QString keyText(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    default:
        break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return QString(QChar(key - Qt::Key_A + 'a'));
    }
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        return QString(QChar(key));
    }
    return QString();
}

bool isKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// Swallows keyboard events while it is installed.
class KeyEater : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return isKeyEvent(event->type()); }
};

}  // namespace

QtWindowKit::QtWindowKit(QWidget* mainWindow) : main_(mainWindow) {}

QtWindowKit::~QtWindowKit()
{
    for (const QPointer<QLabel>& w : waits_) delete w.data();
    if (busy_) QApplication::restoreOverrideCursor();
}

void QtWindowKit::registerForm(const QString& formClass, FormFactory factory)
{
    forms_.insert(formClass.toLower(), std::move(factory));
}

WindowHandle QtWindowKit::showWaitMessage(const QString& text)
{
    // A window without a title bar but with a frame, owned by the main
    // window so that it stays in front of it.
    auto* w = new QLabel(text, main_.data(), Qt::Dialog | Qt::CustomizeWindowHint);
    w->setWindowTitle(text);
    w->setAlignment(Qt::AlignCenter);
    w->setWordWrap(true);
    w->setFrameStyle(QFrame::Box | QFrame::Plain);
    w->setLineWidth(1);
    w->resize(kWaitWidth, kWaitHeight);
    const QScreen* screen = main_ ? main_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect g = screen->geometry();
        w->move(g.x() + (g.width() - kWaitWidth) / 2, g.y() + (g.height() - kWaitHeight) / 2);
    }
    w->show();
    // The caller works on without handling events: paint now.
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    waits_.append(w);
    return handleOf(w);
}

void QtWindowKit::closeWaitMessage(WindowHandle window)
{
    for (int i = waits_.size() - 1; i >= 0; --i) {
        QLabel* w = waits_[i].data();
        if (!w) {
            waits_.removeAt(i);  // went with its owner
        } else if (handleOf(w) == window) {
            waits_.removeAt(i);
            delete w;
        }
    }
}

QLabel* QtWindowKit::waitWindow(WindowHandle window) const
{
    for (const QPointer<QLabel>& w : waits_) {
        if (w && handleOf(w.data()) == window) return w.data();
    }
    return nullptr;
}

void QtWindowKit::setBusyCursor(bool on)
{
    // The cursor belongs to the main thread. A routine running as a job on a
    // worker (a rebuild writing its user-log row) leaves it alone: its window
    // shows the job's busy sign through the runner instead.
    if (QThread::currentThread() != QApplication::instance()->thread()) return;
    if (on && !busy_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (!on && busy_) {
        QApplication::restoreOverrideCursor();
    }
    busy_ = on;
}

QVector<TopLevelWindow> QtWindowKit::topLevelWindows() const
{
    // Qt does not tell the stacking order: the active window is taken as the
    // topmost, then the other visible windows, then the hidden ones.
    QVector<TopLevelWindow> out;
    QWidget* active = QApplication::activeWindow();
    if (active) out.append({handleOf(active), active->windowTitle()});
    const QWidgetList all = QApplication::topLevelWidgets();
    for (int pass = 0; pass < 2; ++pass) {
        for (QWidget* w : all) {
            if (w == active || w->isVisible() != (pass == 0)) continue;
            out.append({handleOf(w), w->windowTitle()});
        }
    }
    return out;
}

void QtWindowKit::simulateKeyPress(int key)
{
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) return;
    const QString text = keyText(key);
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

void QtWindowKit::discardKeyMessages()
{
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyRelease);
    QCoreApplication::removePostedEvents(nullptr, QEvent::ShortcutOverride);
    // Keys still queued by the window system are delivered now, into the
    // filter, which drops them; the other waiting events are handled as usual.
    KeyEater eater;
    qApp->installEventFilter(&eater);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&eater);
}

int QtWindowKit::textWidth(const QString& text, const QFont& font) const
{
    return QFontMetrics(font).horizontalAdvance(text);
}

void QtWindowKit::showModalForm(const QString& formClass, const QString& caption)
{
    const auto it = forms_.constFind(formClass.toLower());
    if (it == forms_.constEnd() || !*it) {
        throw std::logic_error("No form is registered as " + formClass.toStdString());
    }
    QWidget* parent = QApplication::activeWindow();
    if (!parent) parent = main_.data();
    QDialog* form = (*it)(parent);
    if (!form) return;
    form->setWindowTitle(caption);
    form->exec();
    delete form;
}

void QtWindowKit::keepErrorBoxOnTop()
{
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->inherits("QMessageBox")) return;
    if (box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->show();  // a change of window flags hides the window
}

void QtWindowKit::openUrl(const QString& url)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

}  // namespace ui
