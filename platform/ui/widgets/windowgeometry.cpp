#include "platform/ui/widgets/windowgeometry.h"

#include "platform/ui/windowplacement.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
    QRect r = kept->geometry;
    r.setSize(r.size().expandedTo(window->minimumSize()));
    // A window kept on a screen that is gone comes back on the primary one.
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        if (!avail.intersects(r)) r.moveCenter(avail.center());
        if (r.right() > avail.right()) r.moveRight(avail.right());
        if (r.bottom() > avail.bottom()) r.moveBottom(avail.bottom());
        if (r.left() < avail.left()) r.moveLeft(avail.left());
        if (r.top() < avail.top()) r.moveTop(avail.top());
    }
    window->setGeometry(r);
    if (kept->maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

}  // namespace ui
