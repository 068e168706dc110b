#include "platform/ui/widgets/formhelp.h"

#include "platform/ui/lookup.h"

namespace ui {

QString lookupCode(int LookupCode, const QString& Typed)
{
    const LookupChoice choice = runLookup(LookupCode, Typed);
    return choice.code.isEmpty() ? Typed : choice.code.trimmed();
}

}  // namespace ui
