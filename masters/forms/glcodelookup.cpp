/*
 * Ties the GL code fields to the lookup. ChooseGlCode puts the trimmed typed text in
 * HelpSelection, presets the dialog result to 2 and runs the lookup. GlCodeEdit builds an
 * upper-case CodeEdit whose lookup calls ChooseGlCode.
 */
#include "masters/forms/glcodelookup.h"

#include "core/globals.h"
#include "platform/ui/widgets/edits.h"
#include "services/moduleaccess.h"

QString ChooseGlCode(const QString& Typed)
{
    HelpSelection = Typed.trimmed();
    // Without a dialog to answer, nothing was chosen.
    Settings[slot::DialogResult] = 2;
    ShowLookup(9000155);
    // Only a result of 1 counts as a choice, and the code returned is then HelpSelection, trimmed.
    if (Settings[slot::DialogResult].toInt() != 1) return QString();
    return HelpSelection.trimmed();
}

ui::CodeEdit* GlCodeEdit(QWidget* Parent, const char* Name)
{
    auto* e = new ui::CodeEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setUpperCase(true);
    e->setLookup([](const QString& text) { return ChooseGlCode(text); });
    return e;
}
