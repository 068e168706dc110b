#pragma once
// Statements of the master-file routines on "MyData", the company folder.

#include "platform/db/database.h"

#include <QVariantMap>

namespace masterdata {

// The company folder's database; throws db::Error when it is not set up.
db::Database& company();
// A statement or script in the program's dialect; returns the rows written
// by its last write.
qint64 exec(const QString& Sql, const QVariantMap& Params = {});
db::Result select(const QString& Sql, const QVariantMap& Params = {});
// The first value of the first row; an invalid QVariant when there is none.
QVariant scalar(const QString& Sql, const QVariantMap& Params = {});

}  // namespace masterdata
