#pragma once
// The colour of the opening-balance windows' status panels.

#include "masters/glopening.h"

#include <QColor>
#include <QString>

namespace db {
class DataSet;
}

namespace masterforms {

// The list a browse window shows of a table while it is open: the detail
// windows it opens work on that list's current row and page through it.
// nullptr when no browse window shows the table.
db::DataSet* shownList(const QString& table);
// Set by the browse window (nullptr when it closes).
void setShownList(const QString& table, db::DataSet* list);

// The colour of a status panel.
QColor panelColour(PanelColour Colour);

}  // namespace masterforms
