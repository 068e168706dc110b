/*
 * Builds a detail form's caption from its mode word and title, adding the record count only while
 * adding.
 */
#include "platform/ui/formmode.h"

namespace ui {

QString modeWord(FormMode mode)
{
    switch (mode) {
    case FormMode::Adding:
        return QStringLiteral("Adding");
    case FormMode::Changing:
        return QStringLiteral("Changing");
    case FormMode::Displaying:
        // Displaying, and any value outside the enum, falls through to "Displaying" after the
        // switch.
        break;
    }
    return QStringLiteral("Displaying");
}

QString formCaption(FormMode mode, const QString& title, int addCount)
{
    QString caption = modeWord(mode) + QLatin1Char(' ') + title;
    // With mode Adding, title "Item" and addCount 3, the caption is "Adding Item (Count: 3)".
    if (mode == FormMode::Adding) caption += QStringLiteral(" (Count: %1)").arg(addCount);
    return caption;
}

}  // namespace ui
