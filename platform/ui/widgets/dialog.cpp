/*
 * Implements the dialog base, whose destructor runs after the derived window's and first cuts
 * every handler connected into the window, before the shared widget teardown can reach it.
 */
#include "platform/ui/widgets/dialog.h"

#include <QCoreApplication>
#include <QWidget>

namespace ui {

void detachHandlers(QWidget* window)
{
    if (!window) return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::disconnect(app, nullptr, window, nullptr);
        app->removeEventFilter(window);
    }
    QObject::disconnect(window, nullptr, window, nullptr);
    // findChildren searches recursively by default, so widgets nested at any depth are detached
    // too.
    for (QObject* inside : window->findChildren<QObject*>()) {
        QObject::disconnect(inside, nullptr, window, nullptr);
        inside->removeEventFilter(window);
    }
}

Dialog::Dialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

Dialog::~Dialog()
{
    detachHandlers(this);
}

}  // namespace ui
