/*
 * Runs scripts written in the program's SQL dialect against SQLite. The script is split into
 * statements, and each is rewritten into SQLite SQL when its turn comes. A Runner then dispatches
 * it by kind: queries and commands go straight to SQLite, while table and index DDL either goes
 * through the stored table definitions (createTable, redefineTable, dropTable) or, for tables
 * without one, through SQLite's own DDL, rebuilding and copying the table when a type or key
 * changes. The Runner carries the connection, the parameters, the affected-row count and the last
 * select-into table across the statements of one script. ScriptGuard installs ScriptLimits that
 * checkLimits and the connection's authorizer enforce, and ScriptStatement turns that check on
 * only while a statement is being prepared.
 */
#include "platform/db/sql.h"

#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/scriptrun.h"
#include "platform/db/tablestore.h"
#include "platform/db/textfit.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace db {

using dialect::AlterClause;
using dialect::Kind;
using dialect::quoteName;
using dialect::Rewritten;
using dialect::TableRef;

namespace {

// sqlParameterValue binds NULL in place of any date or date-time before this day, and in place of
// an invalid one.
const QDate kFirstDate(1900, 1, 1);

// ---------------------------------------------------------------- tables

QString qualified(const QString& schema, const QString& name)
{
    // Each part is quoted on its own through quoteName and joined with a dot, giving the
    // schema-qualified form that DDL and copy statements use.
    return quoteName(schema) + QLatin1Char('.') + quoteName(name);
}

// The name of a table of the schema as stored (names compare without case),
// empty when the schema has no such table.
QString storedName(Connection& conn, const QString& schema, const QString& name)
{
    // The COLLATE NOCASE match returns the stored spelling, so "orders" finds "Orders". Callers
    // then use that spelling in the SQL they build.
    return conn
        .scalar(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE")
                    .arg(quoteName(schema)),
                {name})
        .toString();
}

// True when the engine keeps a definition of the table (fields with their
// types, indexes); false for result and memory tables made by SQL alone.
bool hasStoredDefinition(Connection& conn, const QString& schema, const QString& name)
{
    // Tables of the mem schema never have a stored definition, so no catalog lookup is made for
    // them.
    if (schema == QLatin1String("mem")) return false;
    static const QString catalog = QStringLiteral("ledgro_catalog");
    // A schema that has no catalog table at all cannot be queried for it, so the catalog's
    // presence is checked first.
    if (storedName(conn, schema, catalog).isEmpty()) return false;
    // The table counts as defined when at least one catalog row carries its name.
    return conn.scalar(QStringLiteral("SELECT count(*) FROM %1.%2 WHERE name = ?").arg(quoteName(schema), catalog),
                       {name})
               .toInt() > 0;
}

// Where a DDL statement's table lives. A table of another folder named by
// path is changed through that folder's own connection, so that the
// folder's definitions stay in step.
struct Target {
    // Keeps another folder's connection open for as long as the Target lives. It stays empty when
    // the table is local.
    std::shared_ptr<Connection> hold;
    // Points either at the caller's connection or at the connection held in hold. All the DDL
    // helpers go through it.
    Connection* conn = nullptr;
    QString schema;
    QString name;
    bool memory = false;
    // Set only when storedName found the table; name then holds the stored spelling.
    bool exists = false;
    bool defined = false;  // the engine keeps its definition

    // The quoted schema.name that is spliced into generated SQL.
    QString sql() const { return qualified(schema, name); }
};

// A memory reference is looked up only in mem. Any other reference first switches to the named
// folder's own connection when that folder differs from this one, then searches main and then sec,
// and the first hit wins. When neither schema has the table, schema stays main and name stays as
// written, so a CREATE makes it in main.
Target resolve(Connection& conn, const TableRef& ref)
{
    Target t;
    t.conn = &conn;
    t.name = ref.name;
    if (ref.memory) {
        t.memory = true;
        t.schema = QStringLiteral("mem");
        const QString stored = storedName(conn, t.schema, ref.name);
        t.exists = !stored.isEmpty();
        if (t.exists) t.name = stored;
        return t;
    }
    // A folder path that canonicalizes to the connection's own folder is treated as local, so no
    // second connection is opened.
    if (!ref.folder.isEmpty() && canonicalFolder(ref.folder) != conn.folder()) {
        t.hold = Connection::forFolder(ref.folder);
        t.conn = t.hold.get();
    }
    QStringList schemas{QStringLiteral("main")};
    // sec is searched only when the connection reports its secure file available; a name present
    // in both schemas resolves to main.
    if (t.conn->secureAvailable()) schemas << QStringLiteral("sec");
    t.schema = QStringLiteral("main");
    for (const auto& s : schemas) {
        const QString stored = storedName(*t.conn, s, ref.name);
        if (!stored.isEmpty()) {
            t.schema = s;
            t.name = stored;
            t.exists = true;
            break;
        }
    }
    // The catalog is consulted only for tables that exist, so defined is always false when exists
    // is false.
    t.defined = t.exists && hasStoredDefinition(*t.conn, t.schema, t.name);
    return t;
}

[[noreturn]] void noTable(const TableRef& ref)
{
    throw Error(ErrNoTable, QStringLiteral("Table \"%1\" does not exist").arg(ref.name));
}

[[noreturn]] void badDefinition(const QString& message)
{
    throw Error(ErrBadDefinition, message);
}

// ---------------------------------------------------------------- raw DDL

// Tables without a stored definition (memory tables, result tables) are
// changed with SQLite's own DDL.

QString sqliteType(FieldType type)
{
    // Maps each field type to a SQLite type name: whole-number and Boolean types to INTEGER, Float
    // and BCD to REAL, Blob to BLOB, and every other FieldType to TEXT.
    switch (type) {
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt:
        case FieldType::Boolean:
        case FieldType::AutoInc:
            return QStringLiteral("INTEGER");
        case FieldType::Float:
        case FieldType::BCD:
            return QStringLiteral("REAL");
        case FieldType::Blob:
            return QStringLiteral("BLOB");
        default:
            return QStringLiteral("TEXT");
    }
}

// SQLite's DEFAULT value for a field, empty when none.
QString defaultSql(const FieldDef& f)
{
    // A field without a default gets no DEFAULT clause. The trimmed text is checked per type, so "
    // 12 " counts as a number.
    if (!f.hasDefault()) return QString();
    const QString d = f.defaultValue.trimmed();
    switch (f.type) {
        // "true" in any case, or "1", gives 1, and any other non-empty text gives 0. For example,
        // "yes" becomes 0.
        case FieldType::Boolean:
            if (d.isEmpty()) return QString();
            return d.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || d == QLatin1String("1")
                       ? QStringLiteral("1")
                       : QStringLiteral("0");
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt:
        case FieldType::Float:
        // A numeric default is kept as written only when it parses as a double. "12.5" stays as it
        // is, and "abc" leaves the column with no DEFAULT.
        case FieldType::BCD: {
            bool ok = false;
            d.toDouble(&ok);
            return ok ? d : QString();
        }
        // An AutoInc field never has a DEFAULT, as its values come from the row key.
        case FieldType::AutoInc:
            return QString();
        default:
            // The two keywords are matched without case and emitted as SQLite's own CURRENT_DATE
            // and CURRENT_TIMESTAMP, so the value is taken when the row is inserted.
            if (d.compare(QLatin1String("current_date"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("CURRENT_DATE");
            if (d.compare(QLatin1String("current_timestamp"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("CURRENT_TIMESTAMP");
            // Any other text becomes a literal through tablestore::lit, made from the untrimmed
            // defaultValue.
            return tablestore::lit(f.defaultValue);
    }
}

// One column as SQLite sees it. It describes both the live table (from currentColumns) and the
// planned shape of a rebuilt one.
struct RawColumn {
    QString name;
    QString type;
    QString defaultValue;  // SQL text, empty for none
    QString source;        // the column the data comes from, empty for a new one
    int pk = 0;            // position in the primary key, 0 outside it
};

// Builds one column declaration. The inline PRIMARY KEY AUTOINCREMENT is added only on request,
// because SQLite accepts AUTOINCREMENT only on a single INTEGER PRIMARY KEY column declaration.
QString columnSql(const RawColumn& c, bool autoIncrement)
{
    QString s = quoteName(c.name) + QLatin1Char(' ') + c.type;
    if (autoIncrement) s += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (!c.defaultValue.isEmpty()) s += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return s;
}

QString createSql(const QString& table, const QVector<RawColumn>& cols, bool autoIncrement)
{
    QStringList defs;
    QStringList key;
    // The key columns are gathered as pointers into cols, then sorted by pk so the key lists them
    // in key order.
    QVector<const RawColumn*> pk;
    for (const auto& c : cols) {
        if (c.pk > 0) pk << &c;
    }
    std::sort(pk.begin(), pk.end(), [](const RawColumn* a, const RawColumn* b) { return a->pk < b->pk; });
    // The key goes inline only when AUTOINCREMENT is wanted, the key has exactly one column and
    // that column's type is INTEGER. A key of (RecordID INTEGER) goes inline; a key of (A, B)
    // becomes a table-level constraint and AUTOINCREMENT is dropped.
    const bool rowidKey =
        autoIncrement && pk.size() == 1 && pk.first()->type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    // With rowidKey true exactly one column has pk > 0, so the inline clause lands on that column
    // alone.
    for (const auto& c : cols) defs << columnSql(c, rowidKey && c.pk > 0);
    // A composite or non-integer key is declared as a trailing PRIMARY KEY (...) constraint in key
    // position order.
    if (!rowidKey && !pk.isEmpty()) {
        for (const auto* c : pk) key << quoteName(c->name);
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QStringLiteral(", ")));
}

QVector<RawColumn> rawColumns(const TableDef& def)
{
    QVector<RawColumn> cols;
    QStringList key;
    // The key comes from the indexes marked primary; when several are marked, the last one wins
    // because the loop overwrites key.
    for (const auto& i : def.indexes) {
        if (i.primary) key = i.fields;
    }
    for (const auto& f : def.fields) {
        RawColumn c{f.name, sqliteType(f.type), defaultSql(f), QString(), 0};
        // An AutoInc field is always given key position 1 and is skipped by the primary-index
        // match below. For a key [Code, Date], Code gets pk 1 and Date gets pk 2, matched without
        // case.
        if (f.type == FieldType::AutoInc) c.pk = 1;
        for (int k = 0; k < key.size(); ++k) {
            if (f.type != FieldType::AutoInc && key[k].compare(f.name, Qt::CaseInsensitive) == 0) c.pk = k + 1;
        }
        cols << c;
    }
    return cols;
}

void createRaw(const Target& t, const TableDef& def)
{
    // AUTOINCREMENT is requested whenever the definition has an AutoInc field; createSql decides
    // whether it can actually be declared.
    bool autoInc = def.autoIncField() != nullptr;
    t.conn->exec(createSql(t.sql(), rawColumns(def), autoInc));
}

QVector<RawColumn> currentColumns(const Target& t)
{
    QVector<RawColumn> cols;
    const Result r = t.conn->select(QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?, ?)"),
                                    {t.name, t.schema});
    for (const auto& row : r.rows) {
        // source is set to the column's own name, so a rebuild copies every existing column unless
        // a clause removes or renames it.
        cols << RawColumn{row[0].toString(), row[1].toString(), row[2].toString(), row[0].toString(), row[3].toInt()};
    }
    return cols;
}

int findColumn(const QVector<RawColumn>& cols, const QString& name)
{
    // Matches without case and returns the first match, or -1 when there is none.
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// Applies the clauses to an in-memory column list. Renames are carried out on the live table at
// once. At the end, added columns are either appended with ADD COLUMN or the whole table is
// rebuilt with the planned columns.
void alterRawSteps(const Target& t, const QVector<AlterClause>& clauses)
{
    QVector<RawColumn> cols = currentColumns(t);
    // The original CREATE text is read only to learn whether AUTOINCREMENT was declared, so that a
    // rebuild keeps it.
    const QString oldSql =
        t.conn
            ->scalar(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type='table' AND name = ?")
                         .arg(quoteName(t.schema)),
                     {t.name})
            .toString();
    bool autoInc = oldSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    bool rebuild = false;
    // New columns are kept apart so they can be appended in place when nothing forces a rebuild.
    // Their empty source means a rebuild does not copy into them, and they take their defaults.
    QVector<RawColumn> added;
    // badDefinition always throws, so a clause that reaches missing never goes on to index cols
    // with -1.
    auto missing = [&](const QString& name) {
        badDefinition(QStringLiteral("Field \"%1\" does not exist in table \"%2\"").arg(name, t.name));
    };
    for (const auto& c : clauses) {
        // The key clauses carry no column name and get -1 here.
        const int i = c.column.isEmpty() ? -1 : findColumn(cols, c.column);
        switch (c.op) {
            case AlterClause::Add:
                if (i >= 0) {
                    // A conditional add of a column that already exists is skipped without error.
                    if (c.conditional) break;
                    badDefinition(QStringLiteral("Field \"%1\" already exists in table \"%2\"").arg(c.column, t.name));
                }
                // New columns go to the end of the list, with no source and outside the key.
                cols << RawColumn{c.field.name, sqliteType(c.field.type), defaultSql(c.field), QString(), 0};
                added << cols.last();
                break;
            case AlterClause::Redefine:
                if (i < 0) {
                    if (c.conditional) break;
                    missing(c.column);
                }
                // The column is renamed only when the new name differs by more than letter case; a
                // case-only rename leaves it untouched.
                if (!c.newName.isEmpty() && c.newName.compare(cols[i].name, Qt::CaseInsensitive) != 0) {
                    if (findColumn(cols, c.newName) >= 0) {
                        badDefinition(
                            QStringLiteral("Field \"%1\" already exists in table \"%2\"").arg(c.newName, t.name));
                    }
                    // Renamed in place, so that the indexes on it follow.
                    t.conn->exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                                     .arg(t.sql(), quoteName(cols[i].name), quoteName(c.newName)));
                    // Both name and source change, because the live table now has the new name and
                    // a later copy must read from it.
                    cols[i].name = c.newName;
                    cols[i].source = c.newName;
                }
                // SQLite cannot change a column's type in place, so a type forces a rebuild, and
                // the default is recomputed for the new type.
                if (c.hasType) {
                    cols[i].type = sqliteType(c.field.type);
                    cols[i].defaultValue = defaultSql(c.field);
                    rebuild = true;
                }
                break;
            case AlterClause::Drop:
                if (i < 0) {
                    if (c.conditional) break;
                    missing(c.column);
                }
                // Once removed from the list, the column is neither declared nor copied by the
                // rebuild.
                cols.remove(i);
                rebuild = true;
                break;
            case AlterClause::RedefinePrimaryKey:
            case AlterClause::DropPrimaryKey:
                // Every key position is cleared first. For RedefinePrimaryKey the listed fields
                // are then numbered from 1 in list order. RecordID may be listed without being a
                // column: keys [RecordID, Code] give Code pk 1. DropPrimaryKey leaves the table
                // with no declared key.
                for (auto& col : cols) col.pk = 0;
                if (c.op == AlterClause::RedefinePrimaryKey) {
                    int pos = 0;
                    for (const auto& k : c.keyFields) {
                        const int j = findColumn(cols, k);
                        if (j >= 0)
                            cols[j].pk = ++pos;
                        else if (k.compare(QLatin1String("RecordID"), Qt::CaseInsensitive) != 0)
                            missing(k);
                    }
                }
                // Any key change drops AUTOINCREMENT from the rebuilt table.
                autoInc = false;
                rebuild = true;
                break;
        }
    }
    // No rebuild is needed here: added columns are appended in clause order, and any renames are
    // already done.
    if (!rebuild) {
        for (const auto& c : added) {
            t.conn->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.sql(), columnSql(c, false)));
        }
        return;
    }
    // Rebuilt under a new name and copied, as SQLite cannot change a
    // column's type or key in place; the rows keep their row numbers.
    const QString tmpName = t.name + QStringLiteral("__redefine");
    // The indexes to make again: those whose columns all remain.
    QStringList indexSql;
    // Only indexes with SQL text are read. Those SQLite makes itself for key or UNIQUE constraints
    // have NULL sql and come back with the new CREATE.
    const Result indexes = t.conn->select(
        QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type='index' AND tbl_name = ? AND sql IS NOT NULL")
            .arg(quoteName(t.schema)),
        {t.name});
    for (const auto& row : indexes.rows) {
        const Result used =
            t.conn->select(QStringLiteral("SELECT name FROM pragma_index_info(?, ?)"), {row[0], t.schema});
        bool kept = true;
        for (const auto& u : used.rows) {
            if (u[0].isNull() || findColumn(cols, u[0].toString()) < 0) kept = false;
        }
        if (kept) indexSql << row[1].toString();
    }
    // rowid is copied first so that rows keep their numbers, and only columns with a source are
    // copied.
    QStringList into{QStringLiteral("rowid")};
    QStringList from{QStringLiteral("rowid")};
    for (const auto& c : cols) {
        if (c.source.isEmpty()) continue;
        into << quoteName(c.name);
        from << quoteName(c.source);
    }
    // The steps run in this order: create the copy, fill it, drop the old table, rename the copy.
    // Dropping the old table also drops its indexes, which is why their SQL was read beforehand.
    t.conn->exec(createSql(qualified(t.schema, tmpName), cols, autoInc));
    t.conn->exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                     .arg(qualified(t.schema, tmpName), into.join(QStringLiteral(", ")),
                          from.join(QStringLiteral(", ")), t.sql()));
    t.conn->exec(QStringLiteral("DROP TABLE %1").arg(t.sql()));
    t.conn->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(qualified(t.schema, tmpName), quoteName(t.name)));
    // The regex inserts the quoted schema and a dot before the index name and keeps any UNIQUE and
    // IF NOT EXISTS. In schema sec, "CREATE UNIQUE INDEX ix ON t (a)" becomes CREATE UNIQUE INDEX,
    // then the quoted sec, a dot, and ix.
    for (QString sql : indexSql) {
        sql.replace(QRegularExpression(QStringLiteral("^CREATE (UNIQUE )?INDEX (IF NOT EXISTS )?"),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("CREATE \\1INDEX %1.").arg(quoteName(t.schema)));
        t.conn->exec(sql);
    }
}

// Tables without a stored definition are changed with SQLite's own DDL, all
// clauses or none.
void alterRaw(const Target& t, const QVector<AlterClause>& clauses)
{
    // commit is reached only when every step has succeeded; a throwing clause leaves the
    // transaction uncommitted.
    Transaction tx(*t.conn, Transaction::Deferred);
    alterRawSteps(t, clauses);
    tx.commit();
}

// ---------------------------------------------------------------- defined tables

bool sameField(const FieldDef& a, const FieldDef& b)
{
    // Names are compared case-sensitively. Defaults are compared only when both fields have one.
    return a.name == b.name && a.type == b.type && a.size == b.size && a.upperCase == b.upperCase &&
           a.hasDefault() == b.hasDefault() && (!a.hasDefault() || a.defaultValue == b.defaultValue);
}

bool sameIndex(const IndexDef& a, const IndexDef& b)
{
    return a.name == b.name && a.fields == b.fields && a.primary == b.primary && a.unique == b.unique &&
           a.descending == b.descending && a.descendingFields == b.descendingFields &&
           a.caseInsensitive == b.caseInsensitive;
}

bool sameDef(const TableDef& a, const TableDef& b)
{
    // The comparison is positional, so the same fields or indexes in another order count as a
    // change.
    if (a.fields.size() != b.fields.size() || a.indexes.size() != b.indexes.size()) return false;
    for (int i = 0; i < a.fields.size(); ++i) {
        if (!sameField(a.fields[i], b.fields[i])) return false;
    }
    for (int i = 0; i < a.indexes.size(); ++i) {
        if (!sameIndex(a.indexes[i], b.indexes[i])) return false;
    }
    return true;
}

void replacePrimary(TableDef& def, const QStringList& fields)
{
    // Removes every primary index and puts the new one first. primaryIndex takes one string, so
    // {Code, Date} is passed as "Code;Date".
    for (int i = def.indexes.size() - 1; i >= 0; --i) {
        if (def.indexes[i].primary) def.indexes.remove(i);
    }
    def.indexes.prepend(primaryIndex(fields.join(QLatin1Char(';'))));
}

// Applies all clauses to a copy of the stored definition and writes only after the loop. A bad
// clause therefore throws before anything in the table changes.
void alterDefined(const Target& t, const QVector<AlterClause>& clauses)
{
    Connection& conn = *t.conn;
    const TableDef before = readTableDef(conn, t.name);
    TableDef def = before;
    QVector<QPair<QString, QString>> renamed;  // old name, new name
    for (const auto& c : clauses) {
        const int i = c.column.isEmpty() ? -1 : def.fieldIndex(c.column);
        switch (c.op) {
            case AlterClause::Add:
                if (i >= 0) {
                    if (c.conditional) break;
                    badDefinition(QStringLiteral("Field \"%1\" already exists in table \"%2\"").arg(c.column, t.name));
                }
                def.fields << c.field;
                break;
            case AlterClause::Redefine: {
                if (i < 0) {
                    if (c.conditional) break;
                    badDefinition(QStringLiteral("Field \"%1\" does not exist in table \"%2\"").arg(c.column, t.name));
                }
                const FieldDef old = def.fields[i];
                // Without a new type, the field keeps every old setting and only its name may
                // change.
                FieldDef f = c.hasType ? c.field : old;
                // Capitals are a setting of the field that a new type keeps.
                if (c.hasType && f.type == FieldType::String && old.upperCase) f.upperCase = true;
                if (!c.newName.isEmpty() && c.newName.compare(old.name, Qt::CaseInsensitive) != 0) {
                    if (def.fieldIndex(c.newName) >= 0) {
                        badDefinition(
                            QStringLiteral("Field \"%1\" already exists in table \"%2\"").arg(c.newName, t.name));
                    }
                    f.name = c.newName;
                    renamed << qMakePair(old.name, c.newName);
                    // A renamed field is also renamed in every index's field and descending lists,
                    // matched without case, so the indexes follow it.
                    for (auto& idx : def.indexes) {
                        for (auto& fn : idx.fields) {
                            if (fn.compare(old.name, Qt::CaseInsensitive) == 0) fn = c.newName;
                        }
                        for (auto& fn : idx.descendingFields) {
                            if (fn.compare(old.name, Qt::CaseInsensitive) == 0) fn = c.newName;
                        }
                    }
                } else {
                    // With no rename, or a case-only one, the field keeps its stored spelling.
                    f.name = old.name;
                }
                def.fields[i] = f;
                break;
            }
            case AlterClause::Drop: {
                if (i < 0) {
                    if (c.conditional) break;
                    badDefinition(QStringLiteral("Field \"%1\" does not exist in table \"%2\"").arg(c.column, t.name));
                }
                const QString name = def.fields[i].name;
                def.fields.remove(i);
                // Dropping a field removes every index that uses it. If one of them was primary,
                // the key falls back to RecordID.
                bool primaryGone = false;
                for (int k = def.indexes.size() - 1; k >= 0; --k) {
                    if (def.indexes[k].fields.contains(name, Qt::CaseInsensitive)) {
                        primaryGone = primaryGone || def.indexes[k].primary;
                        def.indexes.remove(k);
                    }
                }
                if (primaryGone) replacePrimary(def, {QStringLiteral("RecordID")});
                break;
            }
            case AlterClause::RedefinePrimaryKey:
                // The given key fields replace any earlier primary index.
                replacePrimary(def, c.keyFields);
                break;
            case AlterClause::DropPrimaryKey:
                replacePrimary(def, {QStringLiteral("RecordID")});
                break;
        }
    }
    if (sameDef(before, def)) return;  // an upgrade run again changes nothing
    // Without renames, one redefineTable carries every change.
    if (renamed.isEmpty()) {
        redefineTable(conn, def);
        return;
    }
    // A renamed field keeps its values: the new field is added beside the
    // old one, filled from it, and the old one dropped.
    TableDef both = def;
    // The old renamed fields are taken from before, as def no longer has their names. Renaming Qty
    // to Amount: the first pass has both Amount and Qty, the UPDATE sets Amount = Qty, and the
    // last pass drops Qty.
    for (const auto& [oldName, newName] : renamed) {
        const FieldDef* f = before.findField(oldName);
        if (f) both.fields << *f;
    }
    redefineTable(conn, both);
    QStringList sets;
    for (const auto& [oldName, newName] : renamed)
        sets << QStringLiteral("%1 = %2").arg(quoteName(newName), quoteName(oldName));
    // All renames are filled in one UPDATE over every row.
    conn.exec(QStringLiteral("UPDATE %1 SET %2").arg(t.sql(), sets.join(QStringLiteral(", "))));
    redefineTable(conn, def);
}

int findIndex(const TableDef& def, const QString& name)
{
    // Index names are matched without case; the function returns -1 when there is no match.
    for (int i = 0; i < def.indexes.size(); ++i) {
        if (def.indexes[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- runner

// The first word of a statement, lower case ("insert", "update" ...).
QString leadingWord(const QString& sql)
{
    // Text starting with '-' or '/' is passed to the tokenizer and its first token is used.
    // Otherwise letters are read up to the first non-letter, so "  Insert into t" gives "insert"
    // and "(select ..." gives an empty string.
    const QString t = sql.trimmed();
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('/'))) {
        const auto tokens = dialect::tokenize(t);
        return tokens.isEmpty() ? QString() : tokens.first().text.toLower();
    }
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isLetter()) ++n;
    return t.left(n).toLower();
}

[[noreturn]] void refused(const QString& what, const QString& statement)
{
    // The refusal carries the statement text, so the caller can show which statement it was.
    throw Error(ErrAuthorization, QStringLiteral("The statement is not allowed here (%1)").arg(what), statement);
}

// Marks the preparation of a statement of a user's script, which the
// connection's authorizer then checks against the script's limits.
class ScriptStatement {
public:
    // The check is turned on only when limits are installed, and the destructor always turns it
    // off. Callers hold it in a std::optional and reset it right after the Statement is built, so
    // binding and stepping run unchecked.
    explicit ScriptStatement(Connection& conn) : conn_(conn) { conn_.setCheckingScript(conn_.scriptLimits() != nullptr); }
    ~ScriptStatement() { conn_.setCheckingScript(false); }
    ScriptStatement(const ScriptStatement&) = delete;
    ScriptStatement& operator=(const ScriptStatement&) = delete;

private:
    Connection& conn_;
};

// Runs the statements of one script on one connection. params_ is a reference, so the caller's map
// must outlive the Runner. affected_ is overwritten by each insert, update, delete and
// select-into, so it reports the last one.
class Runner {
public:
    Runner(Connection& conn, const QVariantMap& params) : conn_(conn), params_(params) {}

    qint64 affected() const { return affected_; }

    // A select or command is rewritten once per text until the schema
    // changes (the rewrite reads the table definitions). One that names a
    // folder by path is rewritten each time, as the schema a folder is
    // attached under lasts only until the next transaction starts.
    Rewritten rewrite(const QString& statement)
    {
        // The cache key is the statement text with a prefix, so identical texts share one kept
        // rewrite on the connection.
        const QString key = QStringLiteral("rewrite:") + statement;
        if (const auto kept = conn_.keptWork(key)) return *static_cast<const Rewritten*>(kept.get());
        // resolved becomes true when the rewrite calls back for a folder, that is, when the
        // statement names one. Such rewrites are never kept.
        bool resolved = false;
        const dialect::FolderResolver resolver = folderResolver(conn_);
        const ScriptLimits* limits = conn_.scriptLimits();
        Rewritten r;
        try {
            r = dialect::rewriteStatement(
                statement,
                [&](const QString& folder, const QString& table) {
                    resolved = true;
                    // A user's script reaches its own folder's tables and
                    // the program folder's, never a file elsewhere (naming
                    // one would attach it).
                    if (limits) {
                        const QString canon = canonicalFolder(folder);
                        const QString prg = Session::programDir();
                        // The program folder is allowed only when programDir returns a non-empty
                        // path; any other folder than the connection's own is refused.
                        if (canon != conn_.folder() && (prg.isEmpty() || canon != canonicalFolder(prg))) {
                            refused(QStringLiteral("another folder"), statement);
                        }
                    }
                    return resolver(folder, table);
                },
                dialect::columnTypes(conn_));
        } catch (const Error& e) {
            // Rewrite errors are thrown again with the statement text attached.
            throw Error(e.code(), e.message(), statement);
        }
        // Only Query and Command rewrites are kept. DDL kinds are rewritten on every run.
        if (!resolved && (r.kind == Kind::Query || r.kind == Kind::Command)) {
            conn_.keepWork(key, std::make_shared<Rewritten>(r));
        }
        return r;
    }

    // Under a script's limits: the statements the engine carries out itself
    // rather than through SQLite's own preparation are checked here.
    void checkLimits(const Rewritten& s) const
    {
        const ScriptLimits* limits = conn_.scriptLimits();
        if (!limits) return;
        // SQLite's authorizer is not asked about VACUUM, which can write a
        // whole file (the encrypted one too) anywhere.
        if (leadingWord(s.sql) == QLatin1String("vacuum") || leadingWord(s.text) == QLatin1String("vacuum")) {
            refused(QStringLiteral("vacuum"), s.text);
        }
        switch (s.kind) {
            case Kind::SelectInto:
            case Kind::CreateTable:
            case Kind::AlterTable:
            case Kind::CreateIndex:
            case Kind::DropIndex:
            case Kind::DropTable:
                // Making, changing or dropping a table is allowed only for a scratch name in this
                // connection's folder, or with no folder named. With scratch entry "tmp_*",
                // tmp_orders passes, but tmp_ alone fails, and so does tmp_orders in another
                // folder.
                if (!limits->isScratch(s.table.name) ||
                    (!s.table.folder.isEmpty() && canonicalFolder(s.table.folder) != conn_.folder())) {
                    refused(QStringLiteral("only the scratch tables may be made, changed or dropped"), s.text);
                }
                return;
            default:
                return;
        }
    }

    // Runs one statement; a select's rows go to result when given.
    void run(const Rewritten& s, Result* result)
    {
        // Errors are thrown again carrying the dialect text unless they already carry it, so the
        // caller sees the statement as written rather than the rewritten SQL.
        checkLimits(s);
        try {
            dispatch(s, result);
        } catch (const Error& e) {
            if (e.sql() == s.text) throw;
            throw Error(e.code(), e.message(), s.text);
        }
    }

    // For a select-into, the table is made and filled first, and the returned statement reads it
    // back. Any other select is prepared under the script check and bound but not stepped.
    std::unique_ptr<Statement> prepare(const Rewritten& s)
    {
        checkLimits(s);
        try {
            if (s.kind == Kind::SelectInto) {
                selectInto(s, nullptr);
                return std::make_unique<Statement>(conn_, QStringLiteral("SELECT * FROM ") + target_.sql());
            }
            ScriptStatement checked(conn_);
            auto st = std::make_unique<Statement>(conn_, s.sql);
            bindParameters(*st, params_);
            return st;
        } catch (const Error& e) {
            if (e.sql() == s.text) throw;
            throw Error(e.code(), e.message(), s.text);
        }
    }

private:
    void dispatch(const Rewritten& s, Result* result)
    {
        switch (s.kind) {
            case Kind::Empty:
                return;
            case Kind::Query:
                query(s.sql, result, s.text);
                return;
            case Kind::Command:
                command(s);
                return;
            case Kind::SelectInto:
                selectInto(s, result);
                return;
            case Kind::CreateTable:
                createTableStatement(s);
                return;
            case Kind::AlterTable: {
                // Tables with a stored definition are altered through it; all others go through
                // SQLite's own DDL.
                const Target t = resolve(conn_, s.table);
                if (!t.exists) noTable(s.table);
                if (t.defined)
                    alterDefined(t, s.clauses);
                else
                    alterRaw(t, s.clauses);
                return;
            }
            case Kind::CreateIndex:
                createIndex(s);
                return;
            case Kind::DropIndex:
                dropIndex(s);
                return;
            case Kind::DropTable: {
                const Target t = resolve(conn_, s.table);
                if (!t.exists) {
                    if (s.ifExists) return;
                    noTable(s.table);
                }
                // A defined table is dropped through dropTable on its own connection, and a raw
                // one with a plain DROP TABLE.
                if (t.defined)
                    dropTable(*t.conn, t.name);
                else
                    t.conn->exec(QStringLiteral("DROP TABLE %1").arg(t.sql()));
                return;
            }
            case Kind::RepairTable: {
                const Target t = resolve(conn_, s.table);
                if (!t.exists) {
                    if (s.ifExists) return;
                    noTable(s.table);
                }
                // Repairing a table rebuilds all of its indexes with REINDEX.
                t.conn->exec(QStringLiteral("REINDEX %1").arg(t.sql()));
                return;
            }
        }
    }

    // hintText: the statement as written, whose expressions type the
    // result's computed columns.
    void query(const QString& sql, Result* result, const QString& hintText)
    {
        // Only preparation runs under the script check. Without a result, the statement is stepped
        // to its end and its rows are discarded.
        std::optional<ScriptStatement> checked(std::in_place, conn_);
        Statement st(conn_, sql);
        checked.reset();
        bindParameters(st, params_);
        if (!result) {
            while (st.step()) {
            }
            return;
        }
        *result = readResult(conn_, st, hintText);
    }

    void command(const Rewritten& s)
    {
        std::optional<ScriptStatement> checked(std::in_place, conn_);
        Statement st(conn_, s.sql);
        checked.reset();
        bindParameters(st, params_);
        while (st.step()) {
        }
        const QString first = leadingWord(s.sql);
        // Only insert, update and delete set affected_; other commands leave the count from
        // earlier statements.
        if (first == QLatin1String("insert") || first == QLatin1String("update") || first == QLatin1String("delete")) {
            affected_ = conn_.changes();
        }
        // "rollback to" a savepoint undoes rows without SQLite's hook.
        if (first == QLatin1String("rollback")) conn_.noteRollback();
    }

    // select ... into t: the table made from the result, replacing one of
    // that name.
    void selectInto(const Rewritten& s, Result* result)
    {
        // For a table in another folder, any stored definition is dropped through that folder's
        // connection. The table is then made through this connection, in the schema the rewrite
        // set for that attached file.
        Target t;
        if (!s.table.folder.isEmpty() && canonicalFolder(s.table.folder) != conn_.folder()) {
            // The table goes into that folder's file, attached here.
            const Target there = resolve(conn_, s.table);
            if (there.defined) dropTable(*there.conn, there.name);
            t.conn = &conn_;
            t.schema = s.table.schema;
            t.name = s.table.name;
        } else {
            t = resolve(conn_, s.table);
            if (t.defined) dropTable(*t.conn, t.name);
        }
        // Any raw table of that name is dropped too, so the new table always starts empty.
        conn_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t.sql()));
        // The new table declares each column as the column it comes from, or
        // as its expression types it, so that dates, Booleans and amounts
        // read back as such.
        QStringList cols;
        {
            std::optional<ScriptStatement> checked(std::in_place, conn_);
            // The probe statement is only prepared, to read column names and types, and is never
            // stepped.
            Statement probe(conn_, s.sql);
            checked.reset();
            const QVector<FieldDef> types = dialect::resultColumnTypes(probe.handle(), s.text, dialect::columnTypes(conn_));
            QSet<QString> used;
            for (int i = 0; i < probe.columnCount(); ++i) {
                QString name = probe.columnName(i);
                // Duplicate names, compared without case, get a ":n" suffix. Columns Total, Total
                // and TOTAL become Total, Total:1 and TOTAL:2.
                for (int n = 1; used.contains(name.toLower()); ++n) name = probe.columnName(i) + QStringLiteral(":%1").arg(n);
                used.insert(name.toLower());
                // SQLite gives a declared type only for direct column references. Expressions fall
                // back to the type the dialect infers from the statement text.
                QString decl = QString::fromUtf8(sqlite3_column_decltype(probe.handle(), i));
                if (decl.isEmpty()) decl = dialect::declaredResultType(types[i]);
                QString quoted = name;
                // Double quotes inside the name are doubled so it stays one quoted identifier.
                quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
                cols << (QLatin1Char('"') + quoted + QLatin1Char('"') + (decl.isEmpty() ? QString() : QLatin1Char(' ') + decl));
            }
        }
        conn_.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(t.sql(), cols.join(QStringLiteral(", "))));
        std::optional<ScriptStatement> checked(std::in_place, conn_);
        // The same select runs again as the source of an INSERT, bound with the same parameters.
        Statement st(conn_, QStringLiteral("INSERT INTO %1 %2").arg(t.sql(), s.sql));
        checked.reset();
        bindParameters(st, params_);
        while (st.step()) {
        }
        // Kept so that prepare can return a statement reading this table back.
        target_ = t;
        // The insert wrote every row of the new table, and nothing else.
        affected_ = conn_.changes();
        // With a result, the rows are read back from the new table, and s.text types its computed
        // columns.
        if (result) query(QStringLiteral("SELECT * FROM %1").arg(t.sql()), result, s.text);
    }

    void createTableStatement(const Rewritten& s)
    {
        // If the table exists, the statement either returns (if not exists) or throws, so creation
        // always uses the name as written.
        const Target t = resolve(conn_, s.table);
        if (t.exists) {
            if (s.ifNotExists) return;
            badDefinition(QStringLiteral("Table \"%1\" already exists").arg(s.table.name));
        }
        TableDef def = s.def;
        def.name = t.name;
        // Memory tables get plain SQLite DDL. Others go through createTable on the resolved
        // connection, which may be another folder's.
        if (t.memory)
            createRaw(t, def);
        else
            createTable(*t.conn, def);
    }

    void createIndex(const Rewritten& s)
    {
        const Target t = resolve(conn_, s.table);
        if (!t.exists) noTable(s.table);
        // For a defined table, the index is appended to the stored definition and applied through
        // redefineTable.
        if (t.defined) {
            TableDef def = readTableDef(*t.conn, t.name);
            if (findIndex(def, s.index.name) >= 0) {
                if (s.ifNotExists) return;
                badDefinition(QStringLiteral("Index \"%1\" already exists in table \"%2\"").arg(s.index.name, t.name));
            }
            def.indexes << s.index;
            redefineTable(*t.conn, def);
            return;
        }
        QStringList cols;
        for (const auto& f : s.index.fields) {
            QString c = quoteName(f);
            if (s.index.caseInsensitive) c += QStringLiteral(" COLLATE NOCASE");
            // Each field gets COLLATE NOCASE when the index is case-insensitive. It gets DESC only
            // when it appears in descendingFields with the same spelling.
            if (s.index.descendingFields.contains(f)) c += QStringLiteral(" DESC");
            cols << c;
        }
        // The SQLite index name comes from indexSqlName on the table and index names, qualified
        // with the table's schema. IF NOT EXISTS is left to SQLite.
        t.conn->exec(QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
                         .arg(s.index.unique ? QStringLiteral("UNIQUE ") : QString(),
                              s.ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
                              qualified(t.schema, dialect::indexSqlName(t.name, s.index.name)), quoteName(t.name),
                              cols.join(QStringLiteral(", "))));
    }

    void dropIndex(const Rewritten& s)
    {
        const Target t = resolve(conn_, s.table);
        if (!t.exists) {
            if (s.ifExists) return;
            noTable(s.table);
        }
        // For a defined table, the index is removed from the stored definition and the table is
        // redefined. A raw index is dropped by its built name.
        if (t.defined) {
            TableDef def = readTableDef(*t.conn, t.name);
            const int i = findIndex(def, s.index.name);
            if (i < 0) {
                if (s.ifExists) return;
                badDefinition(QStringLiteral("Index \"%1\" does not exist in table \"%2\"").arg(s.index.name, t.name));
            }
            def.indexes.remove(i);
            redefineTable(*t.conn, def);
            return;
        }
        t.conn->exec(QStringLiteral("DROP INDEX %1%2")
                         .arg(s.ifExists ? QStringLiteral("IF EXISTS ") : QString(),
                              qualified(t.schema, dialect::indexSqlName(t.name, s.index.name))));
    }

    Connection& conn_;
    const QVariantMap& params_;
    qint64 affected_ = 0;
    Target target_;
};

}  // namespace

bool ScriptLimits::isScratch(const QString& table) const
{
    // An entry ending in '*' is a prefix that matches only longer names, without case: "tmp*"
    // matches "TmpA" but not "tmp". A bare "*" and empty entries match nothing. Any other entry
    // must equal the name, without case.
    for (const QString& name : scratchTables) {
        if (name.endsWith(QLatin1Char('*'))) {
            const QString prefix = name.chopped(1);
            if (!prefix.isEmpty() && table.startsWith(prefix, Qt::CaseInsensitive) && table.size() > prefix.size()) return true;
        } else if (!name.isEmpty() && table.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool ScriptLimits::isHidden(const QString& table, const QString& column) const
{
    // Hidden columns are listed as "table.column" and compared without case.
    const QString key = table + QLatin1Char('.') + column;
    for (const QString& h : hiddenColumns) {
        if (h.compare(key, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool ScriptLimits::hidesAnyOf(const QString& table) const
{
    // True when any hidden entry starts with "table.", compared without case.
    const QString prefix = table + QLatin1Char('.');
    for (const QString& h : hiddenColumns) {
        if (h.startsWith(prefix, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// The limits are stored inside the guard and the connection gets a pointer to them, so the guard
// must outlive every statement run under it. The destructor clears both the limits and the
// checking flag.
ScriptGuard::ScriptGuard(Database& database, ScriptLimits limits)
    : conn_(database.connectionPtr()), limits_(std::move(limits))
{
    conn_->setScriptLimits(&limits_);
}

ScriptGuard::~ScriptGuard()
{
    conn_->setScriptLimits(nullptr);
    conn_->setCheckingScript(false);
}

namespace {

// A nonzero return makes SQLite interrupt the statement that is running.
int scriptStopCheck(void* stop)
{
    return (*static_cast<const std::function<bool()>*>(stop))() ? 1 : 0;
}

}  // namespace

ScriptStop::ScriptStop(Database& database, std::function<bool()> StopRequested)
    : conn_(database.connectionPtr()), stop_(std::move(StopRequested))
{
    // SQLite calls the handler about every 4000 virtual machine instructions. A connection has one
    // progress handler, so installing it replaces any earlier one, and the destructor clears it
    // only when one was set.
    if (stop_) sqlite3_progress_handler(conn_->handle(), 4000, &scriptStopCheck, &stop_);
}

ScriptStop::~ScriptStop()
{
    if (stop_) sqlite3_progress_handler(conn_->handle(), 0, nullptr, nullptr);
}

// Returns true only for a script with at least one non-empty statement, where every such statement
// is a Query that SQLite reports read-only. Statements are prepared but never run. Any error,
// including a refusal under script limits, gives false.
bool scriptOnlyReads(Database& database, const QString& dialectSql)
{
    Connection& conn = database.connection();
    const QVariantMap noParams;
    Runner runner(conn, noParams);
    try {
        bool any = false;
        for (const QString& text : dialect::splitStatements(dialectSql)) {
            const Rewritten s = runner.rewrite(text);
            if (s.kind == Kind::Empty) continue;
            if (s.kind != Kind::Query) return false;
            std::optional<ScriptStatement> checked(std::in_place, conn);
            const Statement st(conn, s.sql);
            if (!sqlite3_stmt_readonly(st.handle())) return false;
            any = true;
        }
        return any;
    } catch (const Error&) {
        return false;
    }
}

QVariant sqlParameterValue(const QVariant& value)
{
    // A date or date-time before kFirstDate, or an invalid one, becomes a null QVariant. Every
    // other value passes through unchanged.
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return d.isValid() && d >= kFirstDate ? value : QVariant();
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime d = value.toDateTime();
        return d.isValid() && d.date() >= kFirstDate ? value : QVariant();
    }
    return value;
}

namespace {

// A parameter's value as bindParameters finds it: its name as marked, else
// bare, else bare in any letter case.
std::optional<QVariant> parameterValue(const QVariantMap& params, const QString& marked)
{
    // Follows the lookup of bindParameters but always tries the marked name first. ":qty" tries
    // ":qty", then "qty", then any key equal to "qty" without case after dropping a leading ':'.
    if (const auto it = params.find(marked); it != params.end()) return it.value();
    const QString bare = marked.mid(1);
    if (const auto it = params.find(bare); it != params.end()) return it.value();
    for (auto k = params.begin(); k != params.end(); ++k) {
        QString key = k.key();
        if (key.startsWith(QLatin1Char(':'))) key.remove(0, 1);
        if (key.compare(bare, Qt::CaseInsensitive) == 0) return k.value();
    }
    return std::nullopt;
}

// The tokens of Tokens from At up to the next comma or To at the same depth
// of parentheses; At is left on that comma or To.
QVector<dialect::Token> upTo(const QVector<dialect::Token>& tokens, int& at, const char* to)
{
    // Parentheses raise and lower the depth, and only a comma or the stopper at depth 0 ends the
    // run. A Punct stopper matches punctuation and a word stopper matches a word. In "f(a, b), c"
    // the run stops at the comma after ")".
    QVector<dialect::Token> out;
    int depth = 0;
    for (; at < tokens.size(); ++at) {
        const dialect::Token& t = tokens[at];
        if (depth == 0 && (t.isPunct(",") || (t.kind == dialect::Token::Punct ? t.isPunct(to) : t.isWord(to)))) break;
        if (t.isPunct("(")) ++depth;
        if (t.isPunct(")")) --depth;
        out << t;
    }
    return out;
}

QString nameOf(const dialect::Token& t)
{
    // Quoted identifiers are taken without their quotes, and anything else as written.
    return t.kind == dialect::Token::Quoted ? t.unquoted() : t.text;
}

// The fields a statement INSERT INTO t (f, ...) VALUES (:p, ...) or
// UPDATE t SET f = :p, ... [WHERE ...] writes from a parameter, with the
// parameter's value; empty for any other statement. Table: t.
FieldValues parameterWrites(const QString& text, const QVariantMap& params, QString& table)
{
    // Only a field that is a single token assigned from a single parameter token is recorded, and
    // only when that parameter has a value. Other pairs are skipped.
    const QVector<dialect::Token> tokens = dialect::tokenize(text);
    FieldValues out;
    const auto add = [&](const QVector<dialect::Token>& field, const QVector<dialect::Token>& value) {
        if (field.size() != 1 || value.size() != 1 || value[0].kind != dialect::Token::Param) return;
        if (const std::optional<QVariant> v = parameterValue(params, value[0].text)) out.append({nameOf(field[0]), *v});
    };
    // INSERT INTO t (A, B) VALUES (:a, 5) yields A with the value of :a only. B is skipped because
    // its value is not a parameter.
    if (tokens.size() > 4 && tokens[0].isWord("insert") && tokens[1].isWord("into") && tokens[3].isPunct("(")) {
        table = nameOf(tokens[2]);
        int at = 4;
        QVector<QVector<dialect::Token>> fields;
        while (at < tokens.size() && !tokens[at].isPunct(")")) {
            fields << upTo(tokens, at, ")");
            if (at < tokens.size() && tokens[at].isPunct(",")) ++at;
        }
        // Anything other than VALUES ( after the field list, such as INSERT ... SELECT, yields no
        // writes.
        if (at + 2 >= tokens.size() || !tokens[at + 1].isWord("values") || !tokens[at + 2].isPunct("(")) return {};
        at += 3;
        for (const auto& field : fields) {
            const QVector<dialect::Token> value = upTo(tokens, at, ")");
            add(field, value);
            if (at < tokens.size() && tokens[at].isPunct(",")) ++at;
        }
    } else if (tokens.size() > 3 && tokens[0].isWord("update") && tokens[2].isWord("set")) {
        table = nameOf(tokens[1]);
        int at = 3;
        while (at < tokens.size() && !tokens[at].isWord("where")) {
            QVector<dialect::Token> set = upTo(tokens, at, "where");
            const qsizetype eq = std::find_if(set.begin(), set.end(), [](const dialect::Token& t) { return t.isPunct("="); }) - set.begin();
            if (eq < set.size()) add(set.mid(0, eq), set.mid(eq + 1));
            if (at < tokens.size() && tokens[at].isPunct(",")) ++at;
        }
    }
    return out;
}

// A statement of a user's save that would cut a text of a table the save
// refuses cut texts in is refused before it runs (textfit.h).
void refuseCutTextOfStatement(Connection& conn, const QString& text, const QVariantMap& params)
{
    // Only insert and update statements with recorded parameter writes, into a table that refuses
    // cut texts, reach the definition check.
    if (!refusesCutTexts()) return;
    const QString word = leadingWord(text);
    if (word != QLatin1String("insert") && word != QLatin1String("update")) return;
    QString table;
    const FieldValues writes = parameterWrites(text, params, table);
    if (writes.isEmpty() || !refusesCutTextsIn(table)) return;
    const TableDef* def = nullptr;
    try {
        // refuseCutText then checks the parameter values against the cached definition and may
        // throw.
        def = &tablestore::cachedDef(conn, table, nullptr);
    } catch (const Error&) {
        return;  // a table the engine keeps no definition of: the statement itself says what is wrong
    }
    refuseCutText(*def, writes);
}

}  // namespace

void bindParameters(Statement& st, const QVariantMap& params)
{
    // SQLite numbers parameters from 1, and each name includes its prefix character, so raw + 1 is
    // the bare name.
    const int count = st.parameterCount();
    if (count == 0) return;
    // Callers name their values without the ':' almost always; the marked
    // name is looked up first only when some value is given that way.
    bool marked = false;
    // The scan stops at the first key that starts with ':', '@' or '$'.
    for (auto k = params.begin(); k != params.end() && !marked; ++k) {
        marked = k.key().startsWith(QLatin1Char(':')) || k.key().startsWith(QLatin1Char('@')) ||
                 k.key().startsWith(QLatin1Char('$'));
    }
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st.handle(), i);
        // Nameless '?' parameters, whose name is null, and names that are only one character are
        // skipped.
        if (!raw || !raw[0] || !raw[1]) continue;
        const QString bare = QString::fromUtf8(raw + 1);
        auto it = params.end();
        if (marked) it = params.find(QString::fromUtf8(raw));
        if (it == params.end()) it = params.find(bare);
        if (it == params.end()) {
            // Last resort: a case-insensitive match with a leading ':' stripped from the key, so
            // ":qty" in the SQL finds the key "Qty" or ":QTY".
            for (auto k = params.begin(); k != params.end(); ++k) {
                QString key = k.key();
                if (key.startsWith(QLatin1Char(':'))) key.remove(0, 1);
                if (key.compare(bare, Qt::CaseInsensitive) == 0) {
                    it = k;
                    break;
                }
            }
        }
        // A parameter with no matching key is left unbound, which SQLite treats as NULL.
        if (it != params.end()) st.bind(i, sqlParameterValue(it.value()));
    }
}

dialect::FolderResolver folderResolver(Connection& conn)
{
    // Captures conn by reference, so the returned function must not outlive the connection.
    return [&conn](const QString& folder, const QString& table) {
        // qualifiedTable gives "schema"."table", looking in the folder's
        // encrypted file too.
        const QString q = conn.qualifiedTable(folder, table);
        const int end = q.indexOf(QLatin1String("\"."));
        // The schema is the text between the first quote and the first '".': a schema sec gives
        // sec. When that pattern is missing, schemaForFolder is used instead.
        return end > 1 ? q.mid(1, end - 1) : conn.schemaForFolder(folder);
    };
}

Result runSql(Connection& conn, const QString& dialectSql, const QVariantMap& params, qint64* rowsAffected)
{
    // Each select overwrites result, so the returned Result holds the rows of the last select in
    // the script.
    Runner runner(conn, params);
    Result result;
    // Each statement is rewritten when its turn comes: a folder attached for
    // a later statement must not stop the earlier ones.
    for (const QString& text : dialect::splitStatements(dialectSql)) {
        // The cut-text check runs before the rewrite, on the statement as written.
        refuseCutTextOfStatement(conn, text, params);
        const Rewritten s = runner.rewrite(text);
        runner.run(s, s.isSelect() ? &result : nullptr);
    }
    if (rowsAffected) *rowsAffected = runner.affected();
    return result;
}

Result runSql(Database& database, const QString& dialectSql, const QVariantMap& params, qint64* rowsAffected)
{
    // Forwards to the connection-based runSql with the database's connection.
    return runSql(database.connection(), dialectSql, params, rowsAffected);
}

void execSql(Connection& conn, const QString& dialectSql, const QVariantMap& params, qint64* rowsAffected)
{
    // Like runSql, but no rows are kept: selects are stepped to their end and discarded.
    Runner runner(conn, params);
    for (const QString& text : dialect::splitStatements(dialectSql)) {
        refuseCutTextOfStatement(conn, text, params);
        const Rewritten s = runner.rewrite(text);
        runner.run(s, nullptr);
    }
    if (rowsAffected) *rowsAffected = runner.affected();
}

std::unique_ptr<Statement> prepareSql(Connection& conn, const QString& dialectSql, const QVariantMap& params,
                                      qint64* rowsAffected)
{
    Runner runner(conn, params);
    const QStringList statements = dialect::splitStatements(dialectSql);
    std::unique_ptr<Statement> st;
    // Every statement but the last is run. The last one, when it is a select, is prepared and
    // returned unstepped; otherwise it is run and the function returns null, as it does for an
    // empty script.
    for (int i = 0; i < statements.size(); ++i) {
        const Rewritten s = runner.rewrite(statements[i]);
        if (i == statements.size() - 1 && s.isSelect()) {
            st = runner.prepare(s);
        } else {
            runner.run(s, nullptr);
        }
    }
    if (rowsAffected) *rowsAffected = runner.affected();
    return st;
}

}  // namespace db
