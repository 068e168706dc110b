#include "platform/ui/widgets/formhelp.h"

#include "platform/ui/lookup.h"

#include <QPixmap>
#include <QWidget>

namespace ui {

QString lookupCode(int LookupCode, const QString& Typed)
{
    const LookupChoice choice = runLookup(LookupCode, Typed);
    return choice.code.isEmpty() ? Typed : choice.code.trimmed();
}

bool saveShot(QWidget* Widget, const QString& Path) { return Widget->grab().save(Path, "PNG"); }

}  // namespace ui
