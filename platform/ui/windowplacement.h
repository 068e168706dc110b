#pragma once
// A window's position and size kept in an INI settings file (the main
// window's in "tavin.ini", section "frmMain", in the working folder), shared
// by every workstation that starts the program from that folder.

#include <QRect>
#include <QString>

#include <optional>

namespace ui {

struct WindowPlacement {
    QRect geometry;  // the normal (not maximised) frame-less geometry
    bool maximized = false;
};

// The placement kept in the section; nothing when the file or the section
// holds none, or when it holds an empty size.
std::optional<WindowPlacement> readWindowPlacement(const QString& iniFile, const QString& section);
void writeWindowPlacement(const QString& iniFile, const QString& section, const WindowPlacement& placement);

}  // namespace ui
