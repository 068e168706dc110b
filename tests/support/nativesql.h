#pragma once
// Statements in SQLite's own words that the program's dialect has no use for
// (triggers that make a write fail on purpose), run on a named database.

#include "platform/db/connection.h"
#include "platform/db/database.h"

#include <QString>

namespace testsupport {

inline void execNative(const QString& databaseName, const QString& sql)
{
    db::connectionFor(databaseName)->exec(sql);
}

}  // namespace testsupport
