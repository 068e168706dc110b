/*
 * Builds the GL code field and its lookup: the field is an upper-case CodeEdit whose lookup opens
 * the chart of accounts on the trimmed typed code.
 */
#include "platform/ui/widgets/glcodeedit.h"

#include "platform/ui/lookup.h"
#include "platform/ui/widgets/edits.h"

namespace ui {

QString ChooseGlCode(const QString& Typed)
{
    const LookupChoice choice = runLookup(GlCodeLookup, Typed.trimmed());
    // The result depends on choice.chosen, not on the code: a lookup closed without a choice
    // yields an empty string.
    return choice.chosen ? choice.code.trimmed() : QString();
}

CodeEdit* GlCodeEdit(QWidget* Parent, const char* Name)
{
    auto* e = new CodeEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setUpperCase(true);
    e->setLookup([](const QString& text) { return ChooseGlCode(text); });
    return e;
}

}  // namespace ui
