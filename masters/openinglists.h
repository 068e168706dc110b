#pragma once
// Reading the in-memory working lists of the opening-balance windows: the
// rows are walked by position, so the list keeps its current row.

#include "platform/db/dataset.h"
#include "services/childrows.h"

#include <QVariant>

#include <functional>

namespace openinglist {

// Calls Each with a reader of the named field for every row, in list order.
using FieldReader = std::function<QVariant(const QString& Field)>;
void forEachRow(db::DataSet& List, const std::function<void(const FieldReader& Value)>& Each);

// The sum of a numeric field over every row.
double sum(db::DataSet& List, const QString& Field);

// Every row of the list as a save holds it against the rows read: its
// `record` (null for a row added since the list was read) and the fields
// Fields, keyed by their names in lower case.
cdata::ChildRows rows(db::DataSet& List, const QStringList& Fields);

// The value of the field named Field among Values; null when it is not there.
QVariant valueOf(const db::FieldValues& Values, const char* Field);

}  // namespace openinglist
