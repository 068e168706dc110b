#pragma once
// Keeps a window's position and size in an INI settings file through
// platform/ui/windowplacement.h. The main window's is kept in "tavin.ini"
// in the working folder, section "frmMain".

#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;

namespace ui {

// "tavin.ini" in the working folder, and its section of the main window.
QString mainWindowSettingsFile();
inline QString mainWindowSection() { return QStringLiteral("frmMain"); }

// The window's normal geometry and whether it is maximised.
void saveWindowGeometry(const QWidget* window, const QString& iniFile, const QString& section);
// Puts the window where it was kept: its whole frame within the screen, no
// smaller than the minimum size its layout gives it now, maximised when it
// was. False (window untouched) when nothing is kept.
bool restoreWindowGeometry(QWidget* window, const QString& iniFile, const QString& section);

// The window frame's margins (title bar and borders) around the window's
// client area: its own once the window system has framed it, else those of
// another framed window of the program (the frames are alike), else a title
// bar of the style's height over a thin border.
QMargins windowFrameMargins(const QWidget* window);
// Client moved, never resized, so that its frame (Client grown by Frame)
// lies within Avail. Where it is larger than Avail the title bar's corner
// stays within, so the window can still be dragged.
QRect frameKeptWithin(const QRect& client, const QMargins& frame, const QRect& avail);
// Moves the window so that its whole frame lies within the available
// geometry of its screen (a maximised or minimised one stays as it is).
void keepWindowOnScreen(QWidget* window);

}  // namespace ui
