#pragma once
// Statements in SQLite's own words that the program's dialect has no use for
// (triggers that make a write fail on purpose, SQLite's own pragma tables),
// run on a named database or read from a database.

#include "platform/db/connection.h"
#include "platform/db/database.h"

#include <QString>

namespace testsupport {

inline void execNative(const QString& databaseName, const QString& sql)
{
    db::connectionFor(databaseName)->exec(sql);
}

inline void execNative(db::Database& database, const QString& sql)
{
    database.connection().exec(sql);
}

inline db::Result selectNative(db::Database& database, const QString& sql, const QVariantList& params = {})
{
    return database.connection().select(sql, params);
}

}  // namespace testsupport
