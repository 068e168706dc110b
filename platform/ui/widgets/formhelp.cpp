#include "platform/ui/widgets/formhelp.h"

#include "platform/ui/lookup.h"
#include "platform/ui/widgets/edits.h"

#include <QLabel>

namespace ui {

QString lookupCode(int LookupCode, const QString& Typed)
{
    const LookupChoice choice = runLookup(LookupCode, Typed);
    return choice.code.isEmpty() ? Typed : choice.code.trimmed();
}

QLabel* BuddyLabel(QWidget* Parent, const QString& Text, QWidget* Buddy)
{
    auto* l = new QLabel(Text, Parent);
    l->setBuddy(Buddy);
    return l;
}

CodeEdit* LookupCodeEdit(QWidget* Parent, const char* Name, int LookupCode, int MaxWidth)
{
    auto* e = new CodeEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setUpperCase(true);
    e->setMaximumWidth(MaxWidth);
    e->setLookup([LookupCode](const QString& Typed) { return lookupCode(LookupCode, Typed); });
    return e;
}

}  // namespace ui
