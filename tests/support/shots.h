#pragma once
// A window's rendering saved as a PNG, to look at a window as a user would
// see it when a test shows it offscreen.
//
// A picture named without a folder goes into the folder LEDGRO_SHOTS names,
// else into "shots" in the build folder: never into the source tree, since
// the tests may be started from anywhere.

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QString>
#include <QWidget>

#ifndef LEDGRO_SHOTS_DIR
#error "the test support library names the pictures' folder"
#endif

namespace testsupport {

inline QString shotPath(const QString& Path)
{
    if (QFileInfo(Path).isAbsolute()) return Path;
    QString folder = qEnvironmentVariable("LEDGRO_SHOTS");
    if (folder.isEmpty()) folder = QStringLiteral(LEDGRO_SHOTS_DIR);
    QDir().mkpath(folder);
    return QDir(folder).filePath(Path);
}

inline bool saveShot(QWidget* Widget, const QString& Path)
{
    return Widget->grab().save(shotPath(Path), "PNG");
}

}  // namespace testsupport
