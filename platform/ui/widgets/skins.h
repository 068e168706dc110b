#pragma once
// The program's two skins, "Snow Leopard (internal)" (the one it starts
// with) and "Notes Leather (internal)", as application style sheets. A
// field marked by a detail form keeps its yellow under either skin (the
// mark is the field's own style sheet, which wins over the skin's).

#include <QString>
#include <QStringList>

namespace ui {

QString snowLeopardSkin();   // "Snow Leopard (internal)"
QString notesLeatherSkin();  // "Notes Leather (internal)"
QStringList skinNames();
// The style sheet of a skin; empty for a name that is none.
QString skinStyleSheet(const QString& name);
// Applies a skin to the application; false (nothing changed) for an
// unknown name.
bool applySkin(const QString& name);
// The skin applied last; empty before any.
QString currentSkin();

// The room a group box's title takes beside its text under either skin: the
// title is set in 8 pixels from the box's left end with 3 pixels of padding
// each side, and as much again is left free before the box's right end.
// Qt sizes a group box for the bare text, so a long title would be cut off.
constexpr int GroupTitleRoom = 2 * (8 + 3) + 3;

}  // namespace ui
