#include "platform/db/tablestore.h"

#include <QFile>

namespace db::tablestore {

const QString kCatalog = QStringLiteral("ledgro_catalog");

QString lit(const QString& text)
{
    QString t = text;
    t.replace('\'', QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

DefCache& cacheOf(Connection& conn)
{
    auto& slot = conn.layoutCache();
    if (!slot) slot = std::make_shared<DefCache>();
    return *static_cast<DefCache*>(slot.get());
}

void forget(Connection& conn, const QString& table)
{
    Q_UNUSED(table);
    // Memory and program tables can share a base name; drop every entry.
    DefCache& c = cacheOf(conn);
    c.tables.clear();
    c.last = nullptr;
    c.lastName.clear();
}

void ensureCatalog(Connection& conn, const QString& schema)
{
    // Looked up first: even a "create if not exists" counts as a schema
    // change for the statements the connection keeps.
    if (schemaHasTable(conn, schema, kCatalog)) return;
    conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (name TEXT PRIMARY KEY, description TEXT, "
                             "locale INTEGER, major INTEGER, minor INTEGER, encrypted INTEGER, definition TEXT)")
                  .arg(q(schema), kCatalog));
}

bool schemaHasTable(Connection& conn, const QString& schema, const QString& table)
{
    return conn.scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' AND name = ?")
                           .arg(q(schema)),
                       {table})
               .toInt() > 0;
}

bool folderTableOf(const QString& table, FolderTable* out)
{
    QString path = table;
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    if (isMemoryName(path)) return false;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return false;
    QString file = path.mid(slash + 1);
    if (file.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) file.chop(4);
    if (out) {
        out->folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
        out->name = file.toLower();
    }
    return true;
}

// The schema of a program table; throws the password error when the table
// may be in an encrypted file that is not open.
QString schemaForTable(Connection& conn, const QString& table, bool mustExist)
{
    if (FolderTable there; folderTableOf(table, &there)) {
        // "schema"."name", the folder's encrypted file looked in too.
        const QString qualified = conn.qualifiedTable(there.folder, there.name);
        const QString schema = qualified.mid(1, qualified.indexOf(QLatin1String("\".")) - 1);
        if (schemaHasTable(conn, schema, there.name)) return schema;
        if (!mustExist) return QString();
        throw Error(ErrNoTable, QStringLiteral("Table \"%1\" does not exist in \"%2\"").arg(there.name, there.folder));
    }
    if (isMemoryName(table)) return QStringLiteral("mem");
    if (schemaHasTable(conn, QStringLiteral("main"), table)) return QStringLiteral("main");
    if (conn.secureAvailable() && schemaHasTable(conn, QStringLiteral("sec"), table)) return QStringLiteral("sec");
    if (schemaHasTable(conn, QStringLiteral("mem"), table)) return QStringLiteral("mem");
    if (mustExist) {
        if (!conn.secureAvailable() && QFile::exists(conn.folder() + QStringLiteral("/secure.dat"))) {
            throw Error(ErrBadKey, QStringLiteral("Table \"%1\" not found: %2").arg(table, conn.secureError()));
        }
        throw Error(ErrNoTable, QStringLiteral("Table \"%1\" does not exist in \"%2\"").arg(table, conn.folder()));
    }
    return QString();
}

QString baseName(const QString& table)
{
    if (FolderTable there; folderTableOf(table, &there)) return there.name;
    return isMemoryName(table) ? memoryBaseName(table) : table;
}

CachedTable& cachedEntry(Connection& conn, const QString& table)
{
    auto& c = cacheOf(conn);
    if (!conn.inTransaction()) conn.noteSchemaWorkElsewhere();
    // Another folder's file is let go when a transaction begins: attached
    // again first (which drops what was cached), so that nothing kept
    // names a schema that is gone.
    FolderTable there;
    const bool elsewhere = folderTableOf(table, &there);
    if (elsewhere) conn.schemaForFolder(there.folder);
    if (c.generation != conn.schemaGeneration()) {
        // Definitions may have changed (here or through another connection).
        c.tables.clear();
        c.last = nullptr;
        c.generation = conn.schemaGeneration();
    }
    if (c.last && c.lastName == table) return *c.last;
    auto it = c.tables.find(table);
    if (it == c.tables.end()) {
        // A folder's path keeps its case.
        const QString key = elsewhere ? table : table.toLower();
        it = c.tables.find(key);
        if (it == c.tables.end()) {
            CachedTable entry;
            entry.schema = schemaForTable(conn, table, true);
            entry.def = readTableDef(conn, table);
            c.last = nullptr;  // an insert may move every entry
            it = c.tables.insert(key, entry);
        }
    }
    c.lastName = table;
    c.last = &*it;
    return *it;
}

const QVector<int>& placesOf(const TableDef& def, const FieldValues& values, NamePlaces& memo)
{
    bool same = memo.names.size() == values.size();
    for (int i = 0; same && i < values.size(); ++i) same = memo.names[i] == values[i].first;
    if (!same) {
        memo.names.clear();
        memo.places.clear();
        for (const auto& [name, value] : values) {
            memo.names << name;
            memo.places << def.fieldIndex(name);
        }
    }
    return memo.places;
}

const TableDef& cachedDef(Connection& conn, const QString& table, QString* schemaOut)
{
    const CachedTable& entry = cachedEntry(conn, table);
    if (schemaOut) *schemaOut = entry.schema;
    return entry.def;
}

}  // namespace db::tablestore
