#pragma once
// Reading the in-memory working lists of the opening-balance windows: the
// rows are walked by position, so the list keeps its current row.

#include "platform/db/dataset.h"

#include <QVariant>

#include <functional>

namespace openinglist {

// Calls Each with a reader of the named field for every row, in list order.
using FieldReader = std::function<QVariant(const QString& Field)>;
void forEachRow(db::DataSet& List, const std::function<void(const FieldReader& Value)>& Each);

// The sum of a numeric field over every row.
double sum(db::DataSet& List, const QString& Field);

}  // namespace openinglist
