#pragma once
// Statements in the program's SQL dialect, run on a connection: each
// statement of a script is rewritten (dialect.h), the folders it names by
// path are attached, and it runs in order. The DDL statements change the
// table definitions kept by the engine (schema.h) rather than SQLite's
// tables alone. No transaction of its own: inside the caller's transaction
// a failure leaves it to the caller's rollback; outside, the statements
// before the failing one stay done.

#include "platform/db/database.h"
#include "platform/db/dialect.h"

#include <QVariantMap>

#include <memory>

namespace db {

// Runs a script of one or more statements joined by ";". The result is that
// of the last select of the script (a select into gives the rows of the
// table it made); empty when the script has none. rowsAffected receives the
// rows written by the last insert, update, delete or select into. Named
// parameters (":cName") take their values from params, whose keys may be
// given with or without the colon (case does not matter); a parameter
// without a value is null. Throws db::Error with SQLite's message and the
// failing statement as written.
// The rows are typed as a Cursor types them (cursor.h).
Result runSql(Connection& conn, const QString& dialectSql, const QVariantMap& params = {},
              qint64* rowsAffected = nullptr);
Result runSql(Database& database, const QString& dialectSql, const QVariantMap& params = {},
              qint64* rowsAffected = nullptr);

// Runs a script as runSql does for a caller that reads no rows: a select
// into makes its table without reading it back, which on a large work table
// costs as much time and memory as making it.
void execSql(Connection& conn, const QString& dialectSql, const QVariantMap& params = {},
             qint64* rowsAffected = nullptr);

// What a script typed by a user (the ad-hoc query) may do. While a
// ScriptGuard holds the limits on a connection, every statement the script
// itself consists of is checked by SQLite's authorizer as it is prepared;
// the engine's own work for the script (savepoints, the catalog, making the
// table of a select into) is not. The script may not begin, end or split a
// transaction (the caller's transaction stays the only one), attach or
// detach files, vacuum, set any PRAGMA or run one outside the read-only
// ones a query needs, write the schema table, create, change or drop any
// table, index, view or trigger but the scratch tables, name the tables of
// another folder than its own and the program folder, or touch the hidden
// columns. A refused statement throws db::Error (ErrAuthorization).
struct ScriptLimits {
    // Tables (any case) the script may create, replace, alter or drop; a
    // name ending in "*" covers every table beginning with the rest.
    QStringList scratchTables;
    // "table.column" (any case) that the script may neither read nor write;
    // as an insert names no columns to the check, such a table takes no
    // inserts from the script.
    QStringList hiddenColumns;

    bool isScratch(const QString& table) const;
    bool isHidden(const QString& table, const QString& column) const;
    bool hidesAnyOf(const QString& table) const;
};

// Sets the limits on the calling thread's connection of the database for
// its lifetime.
class ScriptGuard {
public:
    ScriptGuard(Database& database, ScriptLimits limits);
    ~ScriptGuard();
    ScriptGuard(const ScriptGuard&) = delete;
    ScriptGuard& operator=(const ScriptGuard&) = delete;

private:
    std::shared_ptr<Connection> conn_;
    ScriptLimits limits_;
};

// A parameter value as the dialect binds it: a date (or date-time) before
// 01/01/1900 is the empty date, null; other values as Statement binds them.
QVariant sqlParameterValue(const QVariant& value);

// The folder resolver of a connection: attaches the folder when needed.
dialect::FolderResolver folderResolver(Connection& conn);

}  // namespace db
