#include "platform/ui/widgets/windowgeometry.h"

#include "platform/ui/windowplacement.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QList>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ui {

QString mainWindowSettingsFile()
{
    return QDir::current().filePath(QStringLiteral("tavin.ini"));
}

void saveWindowGeometry(const QWidget* window, const QString& iniFile, const QString& section)
{
    WindowPlacement p;
    p.maximized = window->isMaximized();
    p.geometry = p.maximized ? window->normalGeometry() : window->geometry();
    if (!p.geometry.isValid()) p.geometry = window->geometry();
    writeWindowPlacement(iniFile, section, p);
}

bool restoreWindowGeometry(QWidget* window, const QString& iniFile, const QString& section)
{
    const auto kept = readWindowPlacement(iniFile, section);
    if (!kept) return false;
    // A window that sets itself up as it is shown has changed its contents
    // since its layout last ran: its minimum size is the one it will have.
    if (window->layout()) window->layout()->activate();
    QRect r = kept->geometry;
    r.setSize(r.size().expandedTo(window->minimumSize()));
    // A window kept on a screen that is gone comes back on the primary one.
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        if (!avail.intersects(r)) r.moveCenter(avail.center());
        // The kept geometry is the client area's: a window kept at the top
        // of the screen would otherwise open with its title bar above it.
        r = frameKeptWithin(r, windowFrameMargins(window), avail);
    }
    window->setGeometry(r);
    if (kept->maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

QMargins windowFrameMargins(const QWidget* window)
{
    const auto margins = [](const QWidget* w) {
        const QRect f = w->frameGeometry(), g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    QMargins m = margins(window);
    if (!m.isNull()) return m;
    // Not framed yet (the window manager frames a window after it is
    // mapped): a framed window of the program's tells.
    QList<const QWidget*> others;
    if (window->parentWidget()) others << window->parentWidget()->window();
    others << QApplication::activeWindow();
    for (const QWidget* w : QApplication::topLevelWidgets()) others << w;
    for (const QWidget* other : others) {
        if (other && other != window && other->isVisible()) m = margins(other);
        if (!m.isNull()) return m;
    }
    // None framed yet (the first windows of a start): a title bar of the
    // style's height over a thin border.
    const QStyle* style = window->style();
    const int border = std::max(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window));
    return QMargins(border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) + border, border, border);
}

QRect frameKeptWithin(const QRect& client, const QMargins& frame, const QRect& avail)
{
    QRect f = client.marginsAdded(frame);
    // Left and top last, so that they win where the frame is larger.
    if (f.right() > avail.right()) f.moveRight(avail.right());
    if (f.bottom() > avail.bottom()) f.moveBottom(avail.bottom());
    if (f.left() < avail.left()) f.moveLeft(avail.left());
    if (f.top() < avail.top()) f.moveTop(avail.top());
    return f.marginsRemoved(frame);
}

void keepWindowOnScreen(QWidget* window)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The client area's geometry is placed as given whether or not the
    // window manager has framed the window yet.
    const QRect client = frameKeptWithin(window->geometry(), windowFrameMargins(window), screen->availableGeometry());
    if (client != window->geometry()) window->setGeometry(client);
}

}  // namespace ui
