#pragma once
// Keeps a window's position and size in an INI settings file through
// platform/ui/windowplacement.h. The main window's is kept in "tavin.ini"
// in the working folder, section "frmMain".

#include <QString>

class QWidget;

namespace ui {

// "tavin.ini" in the working folder, and its section of the main window.
QString mainWindowSettingsFile();
inline QString mainWindowSection() { return QStringLiteral("frmMain"); }

// The window's normal geometry and whether it is maximised.
void saveWindowGeometry(const QWidget* window, const QString& iniFile, const QString& section);
// Puts the window where it was kept: within the screen, no smaller than its
// minimum size, maximised when it was. False (window untouched) when
// nothing is kept.
bool restoreWindowGeometry(QWidget* window, const QString& iniFile, const QString& section);

}  // namespace ui
