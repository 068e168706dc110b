#include "platform/db/schema.h"

#include "platform/db/tablestore.h"

namespace db {

using namespace tablestore;

bool quickCheck(Connection& conn, QString* message)
{
    const Result r = conn.select(QStringLiteral("PRAGMA quick_check"));
    const QString first = r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString();
    if (message) *message = first;
    return first == QLatin1String("ok");
}

bool integrityCheck(Connection& conn, QString* message)
{
    const Result r = conn.select(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    for (const auto& row : r.rows) lines << row.value(0).toString();
    if (message) *message = lines.join('\n');
    return lines.size() == 1 && lines.first() == QLatin1String("ok");
}

void reindex(Connection& conn, const QString& table)
{
    if (table.isEmpty()) {
        conn.exec(QStringLiteral("REINDEX"));
        return;
    }
    const QString schema = schemaForTable(conn, table, true);
    conn.exec(QStringLiteral("REINDEX %1.%2").arg(q(schema), q(baseName(table))));
}

void rebuildTable(Connection& conn, const QString& table)
{
    redefineTable(conn, readTableDef(conn, table));
}

bool quickCheck(Database& database, QString* message)
{
    return quickCheck(database.connection(), message);
}


bool integrityCheck(Database& database, QString* message)
{
    return integrityCheck(database.connection(), message);
}


void reindex(Database& database, const QString& table)
{
    return reindex(database.connection(), table);
}


void rebuildTable(Database& database, const QString& table)
{
    return rebuildTable(database.connection(), table);
}

}  // namespace db
