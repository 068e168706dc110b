#pragma once
// Internal to platform/db: what the catalogue, the row writes and the
// repair share about where a program table lives (schema.h is the public
// side). A definition read once per connection is cached with the prepared
// inserts and updates of its rows; any schema change drops the cache, and a
// write that finds the layout changed by another connection reads it again.

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"

#include <memory>

namespace db::tablestore {

// The catalogue table of each file: one row per table made from a definition.
extern const QString kCatalog;

inline QString q(const QString& ident)
{
    return dialect::quoteName(ident);
}

// A text literal for DDL ('...' with quotes doubled).
QString lit(const QString& text);

// The statement of a bulk of inserts naming the same fields, prepared once.
struct InsertPlan {
    QStringList names;    // the field names as given
    QVector<int> places;  // index into the definition of each name; -1 RecordID
    QVector<int> fields;  // as places, with -2 for an AutoInc left out
    std::shared_ptr<Statement> statement;
};

// Where each of a list of field names lies in the definition, kept for the
// next list of the same names (a dataset writes the same ones every time).
struct NamePlaces {
    QStringList names;
    QVector<int> places;  // -1 when the definition has no such field
};

struct CachedTable {
    QString schema;
    TableDef def;
    InsertPlan insert;
    // Updates: the statement of each shape (fields set, fields compared and
    // whether each was read as null), prepared once.
    NamePlaces updateSets;
    NamePlaces updateOriginals;
    QHash<QVector<int>, std::shared_ptr<Statement>> updates;
};

// The places of the names in values, from memo when the names are the same.
const QVector<int>& placesOf(const TableDef& def, const FieldValues& values, NamePlaces& memo);

struct DefCache {
    QHash<QString, CachedTable> tables;  // key: lower-case table name as given
    // The last name looked up and its entry: a caller writing row after row
    // to one table hashes its name once. Reset whenever tables changes.
    QString lastName;
    CachedTable* last = nullptr;
    // The connection's schema generation the entries were read in.
    quint64 generation = 0;
};

DefCache& cacheOf(Connection& conn);
// Drops the cached layouts after a change of a table.
void forget(Connection& conn, const QString& table);

void ensureCatalog(Connection& conn, const QString& schema);
bool schemaHasTable(Connection& conn, const QString& schema, const QString& table);
// A table of another folder named by its path, as statements name one
// ("/folder/colist.dat", quoted or not): set only for such a name.
struct FolderTable {
    QString folder;
    QString name;  // lower case, without ".dat"
};
bool folderTableOf(const QString& table, FolderTable* out);
// The schema of a program table; throws the password error when the table
// may be in an encrypted file that is not open. A table named by its
// folder's path is in that folder's files, attached to the connection.
QString schemaForTable(Connection& conn, const QString& table, bool mustExist);
// The SQLite name of a program table ("\memory\x" gives x,
// "/folder/x.dat" x).
QString baseName(const QString& table);
const TableDef& cachedDef(Connection& conn, const QString& table, QString* schemaOut);
CachedTable& cachedEntry(Connection& conn, const QString& table);

// Runs a row write; when the cached layout was stale (the table was changed
// by another connection) the cache is dropped and the write tried once more.
template <typename F>
auto withFreshLayout(Connection& conn, const QString& table, F&& write)
{
    try {
        return write();
    } catch (const Error& e) {
        const bool layout = e.code() == ErrNoTable || e.message().contains(QLatin1String("no such column")) ||
                            e.message().contains(QLatin1String("has no column"));
        if (!layout) throw;
        forget(conn, table);
        return write();
    }
}

}  // namespace db::tablestore
