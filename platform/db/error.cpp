/*
 * Builds an engine error whose what() text appends the SQL statement when one is given.
 */
#include "platform/db/error.h"

namespace db {

Error::Error(int code, const QString& message, const QString& sql)
    : std::runtime_error(
          (sql.isEmpty() ? message : message + QStringLiteral("\nSQL: ") + sql).toStdString()),
      code_(code),
      message_(message),
      sql_(sql)
{
}

}  // namespace db
