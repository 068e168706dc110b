#include "platform/db/schema.h"

#include "platform/db/tablestore.h"

#include <algorithm>
#include <limits>

namespace db {

using namespace tablestore;

bool quickCheck(Connection& conn, QString* message)
{
    const Result r = conn.select(QStringLiteral("PRAGMA quick_check"));
    // Only the first line counts: a single "ok" means sound, and an empty result gives an empty
    // message and false.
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
    // integrity_check gives one line per problem, so the file is sound only when the sole line is
    // "ok".
    return lines.size() == 1 && lines.first() == QLatin1String("ok");
}

void reindex(Connection& conn, const QString& table)
{
    // An empty table name reindexes every index of the connection.
    if (table.isEmpty()) {
        conn.exec(QStringLiteral("REINDEX"));
        return;
    }
    const QString schema = schemaForTable(conn, table, true);
    // Qualified by the schema that holds the table, so the statement reaches that attached
    // database.
    conn.exec(QStringLiteral("REINDEX %1.%2").arg(q(schema), q(baseName(table))));
}

void rebuildTable(Connection& conn, const QString& table)
{
    // The table is rebuilt from the definition read back from it.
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

QString schemaOf(Connection& conn, const QString& table)
{
    return conn.schemaOf(table);
}

bool tableSound(Connection& conn, const QString& table)
{
    try {
        const QString schema = conn.schemaOf(table);
        // An empty schema means the table was not found; any Error while checking also counts as
        // unsound.
        if (schema.isEmpty()) return false;
        const Result r = conn.select(QStringLiteral("PRAGMA %1.integrity_check(%2)").arg(q(schema), q(table)));
        return r.rows.size() == 1 && r.rows.first().value(0).toString() == QLatin1String("ok");
    } catch (const Error&) {
        return false;
    }
}

namespace {

// Every row of the table that can still be read, in RecordID order, with
// its RecordID first. Rows are read in blocks; where a block meets a damaged
// part of the file, the rows are looked up one by one until reading in
// blocks works again, so that only the rows stored in the damaged part are
// left behind.
QVector<Row> readableRows(Connection& conn, const QString& schema, const QString& table, const QStringList& columns)
{
    const QString from = q(schema) + QLatin1Char('.') + q(table);
    const QString select =
        QStringLiteral("SELECT rowid, ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
    const auto maxOf = [&](const QString& sql, const QVariantList& params) -> qint64 {
        try {
            return conn.scalar(sql, params).toLongLong();
        } catch (const Error&) {
            // 0 when the lookup fails, for instance when the schema has no sqlite_sequence table.
            return 0;
        }
    };
    // The highest known RecordID, from the rows or the AUTOINCREMENT counter, bounds the
    // one-by-one scan.
    qint64 last = std::max(maxOf(QStringLiteral("SELECT max(rowid) FROM ") + from, {}),
                           maxOf(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(q(schema)), {table}));
    constexpr int kBlock = 200;
    QVector<Row> rows;
    // Starting at the smallest value lets the first block include negative rowids.
    qint64 after = std::numeric_limits<qint64>::min();
    bool anyRead = false;
    for (;;) {
        try {
            const Result r =
                conn.select(select + QStringLiteral(" WHERE rowid > ? ORDER BY rowid LIMIT %1").arg(kBlock), {after});
            for (const Row& row : r.rows) rows << row;
            if (!r.rows.isEmpty()) {
                after = r.rows.last().value(0).toLongLong();
                anyRead = true;
            }
            // A block shorter than 200 rows means the table's end was reached.
            if (r.rows.size() < kBlock) break;
            continue;
        } catch (const Error&) {
        }
        // One by one past the damaged part.
        if (!anyRead && after == std::numeric_limits<qint64>::min()) after = 0;
        // With after at 500 and last at 450, the bound becomes 10500, so the scan still tries the
        // next 10000 RecordIDs.
        if (last <= after) last = after + 10000;
        bool resumed = false;
        // Stops at the first row found, and block reading resumes after that row.
        while (!resumed && after < last) {
            ++after;
            try {
                const Result r = conn.select(select + QStringLiteral(" WHERE rowid = ?"), {after});
                if (!r.rows.isEmpty()) {
                    rows << r.rows.first();
                    resumed = true;
                }
            } catch (const Error&) {
            }
        }
        // No row up to the bound ends the read.
        if (!resumed) break;
    }
    return rows;
}

}  // namespace

int salvageTable(Connection& conn, const QString& table)
{
    // The definition is read before the table's entries are deleted, which makes it unreadable.
    const TableDef def = readTableDef(conn, table);
    const QString schema = conn.schemaOf(table);
    if (schema.isEmpty()) throw Error(ErrNoTable, QStringLiteral("Table \"%1\" does not exist").arg(table));
    QStringList columns;
    for (const FieldDef& f : def.fields) columns << q(f.name);
    const QVector<Row> rows = readableRows(conn, schema, table, columns);
    // Kept so the counter can be put back and new rows do not reuse numbers of rows that were
    // lost.
    const qint64 lastAuto = def.autoIncField() ? lastAutoInc(conn, table) : 0;
    {
        Transaction tx(conn);
        // The damaged pages cannot be read, so the table cannot be dropped
        // the usual way: its entries leave the file's schema, and the pages
        // they held are given back by the vacuum below.
        conn.exec(QStringLiteral("PRAGMA writable_schema=ON"));
        try {
            conn.execute(QStringLiteral("DELETE FROM %1.sqlite_master WHERE tbl_name = ?").arg(q(schema)), {table});
        } catch (...) {
            // The schema is made read-only again even when the delete fails.
            conn.exec(QStringLiteral("PRAGMA writable_schema=RESET"));
            throw;
        }
        conn.exec(QStringLiteral("PRAGMA writable_schema=RESET"));
        conn.schemaChanged();
        forget(conn, table);
        createTable(conn, def);
        const bool autoIncKey = def.autoIncField() != nullptr;
        QStringList marks;
        // Without an AutoInc key, the RecordID is written explicitly as an extra column: three
        // fields give "rowid, a, b, c" and four marks. With one, each row's leading RecordID is
        // skipped and the AutoInc field carries its number.
        for (int i = 0; i < columns.size() + (autoIncKey ? 0 : 1); ++i) marks << QStringLiteral("?");
        const QString insert =
            QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                .arg(q(schema), q(table),
                     (autoIncKey ? QString() : QStringLiteral("rowid, ")) + columns.join(QStringLiteral(", ")),
                     marks.join(QStringLiteral(", ")));
        for (const Row& row : rows) {
            QVariantList values;
            for (int i = autoIncKey ? 1 : 0; i < row.size(); ++i) values << row.at(i);
            conn.execute(insert, values);
        }
        // The counter is only ever raised, never lowered below what the reinserted rows set.
        if (lastAuto > lastAutoInc(conn, table)) setLastAutoInc(conn, table, lastAuto);
        tx.commit();
    }
    try {
        // Run after the commit, since SQLite cannot vacuum inside a transaction.
        conn.exec(QStringLiteral("VACUUM ") + q(schema));
    } catch (const Error&) {
        // The pages stay unused in the file until a later vacuum; the table
        // itself is whole.
    }
    // The number of rows put back, which may be fewer than the table held.
    return static_cast<int>(rows.size());
}

QString schemaOf(Database& database, const QString& table)
{
    return schemaOf(database.connection(), table);
}

bool tableSound(Database& database, const QString& table)
{
    return tableSound(database.connection(), table);
}

int salvageTable(Database& database, const QString& table)
{
    return salvageTable(database.connection(), table);
}

}  // namespace db
