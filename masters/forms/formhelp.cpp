/*
 * Keeps a process-wide map from a lower-cased table name to the list a browse window is showing,
 * and turns a PanelColour into its colour.
 */
#include "masters/forms/formhelp.h"

#include <QHash>

namespace masterforms {

namespace {
QHash<QString, db::DataSet*>& shownLists()
{
    static QHash<QString, db::DataSet*> lists;
    return lists;
}
}  // namespace

db::DataSet* shownList(const QString& table)
{
    // Keys are lower-cased, so "ARDATA" and "ardata" find the same list.
    return shownLists().value(table.toLower(), nullptr);
}

void setShownList(const QString& table, db::DataSet* list)
{
    // Passing nullptr removes the entry, so shownList goes back to nullptr for that table.
    if (list) shownLists().insert(table.toLower(), list);
    else shownLists().remove(table.toLower());
}

QColor panelColour(PanelColour Colour)
{
    switch (Colour) {
    case PanelColour::Lime: return QColor(0x00, 0xFF, 0x00);
    case PanelColour::Yellow: return QColor(0xFF, 0xFF, 0x00);
    case PanelColour::Silver: return QColor(0xC0, 0xC0, 0xC0);
    }
    // A value outside the switch gives an invalid QColor.
    return QColor();
}

}  // namespace masterforms
