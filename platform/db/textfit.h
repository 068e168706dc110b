#pragma once
// Whether texts fit the fields they are saved in. storageValue() cuts a
// text to its field's size; a save a user starts asks here first and
// refuses rather than let a text be cut.

#include "platform/db/tabledef.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace db {

// What a save of Values into Table would cut: a message naming the first
// text longer than its field keeps, empty when every text fits.
QString textTooLong(const TableDef& table, const QVector<QPair<QString, QVariant>>& values);

}  // namespace db
