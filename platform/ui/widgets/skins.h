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

}  // namespace ui
