#pragma once
// A window's rendering saved as a PNG, to look at a window as a user would
// see it when a test shows it offscreen.

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testsupport {

inline bool saveShot(QWidget* Widget, const QString& Path)
{
    return Widget->grab().save(Path, "PNG");
}

}  // namespace testsupport
