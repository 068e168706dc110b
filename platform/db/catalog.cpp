/*
 * Creates, reads, changes and drops tables on an SQLite connection, and keeps each table's
 * definition as compact JSON in a catalogue table of the schema that holds it: main, sec for
 * encrypted tables, and mem for memory tables, which get no catalogue row. createTable turns a
 * TableDef into a CREATE TABLE statement, its indexes and two triggers. The triggers repair rows
 * after each insert or update: string length and upper case, BCD rounding, empty text as null, and
 * booleans as 0 or 1. readTableDef reads the catalogue row back through fromJson. For tables
 * without a row, it maps the declared column types, which sqlType writes so that
 * fieldTypeOfDeclared can read them back. Each change runs inside a Transaction and then calls
 * forget for the table.
 */
#include "platform/db/schema.h"

#include "platform/db/decimal.h"
#include "platform/db/tablestore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace db {

using namespace tablestore;

namespace {

// The declared SQLite type of a field. The affinity word comes first (TEXT,
// INTEGER, REAL ...); the rest names the field's own type, so that a table
// copied from a result (select ... into) can declare its columns alike and
// be read back with the same types.
QString sqlType(const FieldDef& f)
{
    // Example: String of size 30 gives "VARCHAR(30)" and BCD of size 4 gives "REAL BCD(4)".
    // AutoInc maps to INTEGER here, but createStatements declares the table's AutoInc column
    // itself. SmallInt and LargeInt read back as Integer, and any unlisted type gives TEXT, which
    // fieldTypeOfDeclared reads back as Memo.
    switch (f.type) {
        case FieldType::String:
            return QStringLiteral("VARCHAR(%1)").arg(f.size);
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt:
        case FieldType::AutoInc:
            return QStringLiteral("INTEGER");
        case FieldType::Boolean:
            return QStringLiteral("BOOLEAN");
        case FieldType::Float:
            return QStringLiteral("FLOAT");
        case FieldType::BCD:
            return QStringLiteral("REAL BCD(%1)").arg(f.size);
        case FieldType::Date:
            return QStringLiteral("TEXT DATE");
        case FieldType::DateTime:
            return QStringLiteral("TEXT DATETIME");
        case FieldType::Time:
            return QStringLiteral("TEXT TIME");
        case FieldType::Blob:
            return QStringLiteral("BLOB");
        default:
            return QStringLiteral("TEXT");
    }
}

// The SQL DEFAULT clause for a field, empty when the text gives no value.
QString defaultClause(const FieldDef& f)
{
    // An unparsable default gives no clause rather than an error, so the column then has no
    // default at all.
    if (!f.hasDefault()) return QString();
    const QString d = f.defaultValue;
    switch (f.type) {
        case FieldType::Boolean:
            if (d.trimmed().isEmpty()) return QString();
            return QStringLiteral(" DEFAULT ") + (textIsTrue(d.trimmed()) ? QStringLiteral("1") : QStringLiteral("0"));
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt: {
            bool ok = false;
            // Example: " 12 " gives " DEFAULT 12", while "12a" gives nothing.
            const qlonglong v = d.trimmed().toLongLong(&ok);
            return ok ? QStringLiteral(" DEFAULT %1").arg(v) : QString();
        }
        case FieldType::Float:
        case FieldType::BCD: {
            bool ok = false;
            double v = d.trimmed().toDouble(&ok);
            if (!ok) return QString();
            // A BCD default is rounded with bcdRound to the field's size, the same rounding the
            // triggers apply to stored values, and is written with 17 significant digits so the
            // double is not cut short.
            if (f.type == FieldType::BCD) v = bcdRound(v, f.size);
            return QStringLiteral(" DEFAULT ") + QString::number(v, 'g', 17);
        }
        // The AutoInc column is the rowid and is numbered by SQLite, so it takes no default.
        case FieldType::AutoInc:
            return QString();
        case FieldType::Date: {
            // A date that parses is written as the date text dateText makes; only when it does not
            // parse is the text checked for the keyword current_date, in any case.
            const QString dt = dateText(parseDate(d.trimmed()));
            if (!dt.isEmpty()) return QStringLiteral(" DEFAULT ") + lit(dt);
            if (d.trimmed().compare(QLatin1String("current_date"), Qt::CaseInsensitive) == 0) {
                return QStringLiteral(" DEFAULT CURRENT_DATE");
            }
            return QString();
        }
        case FieldType::DateTime:
            // Only current_timestamp is recognised; any other non-empty text is written as a
            // literal without being checked.
            if (d.trimmed().compare(QLatin1String("current_timestamp"), Qt::CaseInsensitive) == 0) {
                return QStringLiteral(" DEFAULT CURRENT_TIMESTAMP");
            }
            return d.trimmed().isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + lit(d.trimmed());
        case FieldType::String: {
            // The default obeys the same rules as the triggers: cut to the size, then upper-cased,
            // so "abcd" in an upper-case String(3) gives 'ABC'.
            QString v = d.left(f.size);
            if (f.upperCase) v = v.toUpper();
            return QStringLiteral(" DEFAULT ") + lit(v);
        }
        default:
            return QStringLiteral(" DEFAULT ") + lit(d);
    }
}

// Holds the fields and indexes only; description, locale, versions and the encrypted flag go into
// their own catalogue columns in writeCatalog. The keys "default" and "upper" are written only
// when set, which fromJson relies on.
QJsonObject toJson(const TableDef& def)
{
    QJsonArray fields;
    for (const auto& f : def.fields) {
        QJsonObject o;
        o[QStringLiteral("name")] = f.name;
        o[QStringLiteral("type")] = fieldTypeName(f.type);
        o[QStringLiteral("size")] = f.size;
        if (f.hasDefault()) o[QStringLiteral("default")] = f.defaultValue;
        if (f.upperCase) o[QStringLiteral("upper")] = true;
        fields.append(o);
    }
    QJsonArray indexes;
    for (const auto& i : def.indexes) {
        QJsonObject o;
        o[QStringLiteral("name")] = i.name;
        o[QStringLiteral("fields")] = QJsonArray::fromStringList(i.fields);
        o[QStringLiteral("primary")] = i.primary;
        o[QStringLiteral("unique")] = i.unique;
        o[QStringLiteral("descending")] = i.descending;
        o[QStringLiteral("descendingFields")] = QJsonArray::fromStringList(i.descendingFields);
        o[QStringLiteral("caseInsensitive")] = i.caseInsensitive;
        o[QStringLiteral("compression")] = i.compression;
        indexes.append(o);
    }
    QJsonObject o;
    o[QStringLiteral("fields")] = fields;
    o[QStringLiteral("indexes")] = indexes;
    return o;
}

// A value that is not an array gives an empty list.
QStringList toStringList(const QJsonValue& v)
{
    QStringList l;
    for (const auto& x : v.toArray()) l << x.toString();
    return l;
}

// Rebuilds the type text in the form field() parses: {"type":"String","size":20,"upper":true}
// becomes "String(20) upper case". Missing keys read as false, 0 or empty.
TableDef fromJson(const QString& name, const QJsonObject& o)
{
    TableDef def;
    def.name = name;
    for (const auto& v : o[QStringLiteral("fields")].toArray()) {
        const QJsonObject f = v.toObject();
        QString typeText = f[QStringLiteral("type")].toString();
        const int size = f[QStringLiteral("size")].toInt();
        if (typeText == QLatin1String("String") || typeText == QLatin1String("BCD")) {
            typeText += QStringLiteral("(%1)").arg(size);
        }
        if (f[QStringLiteral("upper")].toBool()) typeText += QStringLiteral(" upper case");
        // A default text is passed only when the JSON holds one, matching toJson, which writes it
        // only when hasDefault() is true.
        FieldDef fd = f.contains(QStringLiteral("default")) ? field(f[QStringLiteral("name")].toString(), typeText,
                                                                    f[QStringLiteral("default")].toString())
                                                            : field(f[QStringLiteral("name")].toString(), typeText);
        // The stored size is set directly, so types whose text carries no size still keep theirs.
        fd.size = size;
        def.fields.append(fd);
    }
    for (const auto& v : o[QStringLiteral("indexes")].toArray()) {
        const QJsonObject i = v.toObject();
        IndexDef id;
        id.name = i[QStringLiteral("name")].toString();
        id.fields = toStringList(i[QStringLiteral("fields")]);
        id.primary = i[QStringLiteral("primary")].toBool();
        id.unique = i[QStringLiteral("unique")].toBool();
        id.descending = i[QStringLiteral("descending")].toBool();
        id.descendingFields = toStringList(i[QStringLiteral("descendingFields")]);
        id.caseInsensitive = i[QStringLiteral("caseInsensitive")].toBool();
        id.compression = i[QStringLiteral("compression")].toString();
        def.indexes.append(id);
    }
    return def;
}

// Stores the definition in the catalogue of the table's file.
void writeCatalog(Connection& conn, const QString& schema, const TableDef& def)
{
    // The catalogue must exist in this schema before the insert. The encrypted flag is stored as 1
    // or 0.
    ensureCatalog(conn, schema);
    conn.execute(QStringLiteral("INSERT OR REPLACE INTO %1.%2 (name, description, locale, major, minor, encrypted, "
                                "definition) VALUES (?, ?, ?, ?, ?, ?, ?)")
                     .arg(q(schema), kCatalog),
                 {def.name, def.description, def.locale, def.userMajorVersion, def.userMinorVersion,
                  def.encrypted ? 1 : 0, QString::fromUtf8(QJsonDocument(toJson(def)).toJson(QJsonDocument::Compact))});
}

// For each field with a rule, builds a condition that a row breaks it and an assignment that
// repairs it. Both triggers fire only when some condition holds, and then rewrite that row by
// rowid with all assignments. Example: for String(5) Name, the condition is length(NEW."Name") > 5
// and the repair is "Name" = substr("Name",1,5). The repaired row meets no condition any more.
QStringList triggerStatements(const QString& schema, const TableDef& def)
{
    QStringList conds;
    QStringList sets;
    for (const auto& f : def.fields) {
        const QString c = q(f.name);
        if (f.type == FieldType::String) {
            QString expr = QStringLiteral("substr(%1,1,%2)").arg(c).arg(f.size);
            if (f.upperCase) {
                expr = QStringLiteral("upper(%1)").arg(expr);
                // Comparing with the upper-cased first size characters also catches a value that
                // is too long, so no separate length test is needed here.
                conds << QStringLiteral("NEW.%1 <> upper(substr(NEW.%1,1,%2))").arg(c).arg(f.size);
            } else {
                conds << QStringLiteral("length(NEW.%1) > %2").arg(c).arg(f.size);
            }
            sets << QStringLiteral("%1 = %2").arg(c, expr);
        } else if (f.type == FieldType::BCD) {
            // bcdround is an SQL function that the connection must provide; '' is turned into NULL
            // before rounding, so an empty BCD value becomes null.
            conds << QStringLiteral("NEW.%1 <> bcdround(NEW.%1,%2) OR NEW.%1 = ''").arg(c).arg(f.size);
            sets << QStringLiteral("%1 = bcdround(NULLIF(%1, ''),%2)").arg(c).arg(f.size);
        } else if (f.type == FieldType::Date || f.type == FieldType::DateTime || f.type == FieldType::Time ||
                   f.type == FieldType::Integer || f.type == FieldType::SmallInt || f.type == FieldType::LargeInt ||
                   f.type == FieldType::Float) {
            // An empty text is no value: a date or number written as '' is null.
            conds << QStringLiteral("NEW.%1 = ''").arg(c);
            sets << QStringLiteral("%1 = NULLIF(%1, '')").arg(c);
        } else if (f.type == FieldType::Boolean) {
            // Only values other than null, 0 and 1 are rewritten: 'true', 't' and 'yes' become 1;
            // 'false', 'f', 'no' and '' become 0; any other non-zero value, such as 2, becomes 1.
            conds << QStringLiteral("(NEW.%1 IS NOT NULL AND NEW.%1 NOT IN (0,1))").arg(c);
            sets << QStringLiteral(
                        "%1 = CASE WHEN %1 IS NULL THEN NULL WHEN lower(%1) IN ('true','t','yes') THEN 1 "
                        "WHEN lower(%1) IN ('false','f','no','') THEN 0 WHEN %1 <> 0 THEN 1 ELSE 0 END")
                        .arg(c);
        }
    }
    // A table without rule fields gets no triggers.
    if (conds.isEmpty()) return {};
    const QString when = conds.join(QStringLiteral(" OR "));
    const QString set = sets.join(QStringLiteral(", "));
    const QString t = q(def.name);
    QStringList out;
    // The insert and update triggers share the same condition and assignments and are named after
    // the table, which lets redefineTable drop and recreate them together.
    out << QStringLiteral(
               "CREATE TRIGGER %1.%2 AFTER INSERT ON %3 WHEN %4 BEGIN UPDATE %3 SET %5 WHERE rowid = NEW.rowid; END")
               .arg(q(schema), q(def.name + QStringLiteral("__rules_ins")), t, when, set);
    out << QStringLiteral(
               "CREATE TRIGGER %1.%2 AFTER UPDATE ON %3 WHEN %4 BEGIN UPDATE %3 SET %5 WHERE rowid = NEW.rowid; END")
               .arg(q(schema), q(def.name + QStringLiteral("__rules_upd")), t, when, set);
    return out;
}

// Returns one CREATE INDEX statement for each index that needs a column. n counts skipped indexes
// too, so an unnamed index takes its position: an unnamed second index of Orders is named
// Orders__primary2.
QStringList indexStatements(const QString& schema, const TableDef& def)
{
    QStringList out;
    int n = 0;
    for (const auto& i : def.indexes) {
        ++n;
        QStringList cols;
        for (const auto& fn : i.fields) {
            // Every SQLite index ends in the rowid, so "RecordID" needs no column.
            if (fn.compare(QLatin1String("RecordID"), Qt::CaseInsensitive) == 0) continue;
            const FieldDef* f = def.findField(fn);
            // The field's own spelling is used when findField finds it, otherwise the name as
            // written in the index.
            QString col = q(f ? f->name : fn);
            if (i.caseInsensitive) col += QStringLiteral(" COLLATE NOCASE");
            bool desc = false;
            // Listed descendingFields mark single columns; the descending flag turns every column
            // descending only when that list is empty.
            for (const auto& d : i.descendingFields) {
                if (d.compare(fn, Qt::CaseInsensitive) == 0) desc = true;
            }
            if (i.descending && i.descendingFields.isEmpty()) desc = true;
            if (desc) col += QStringLiteral(" DESC");
            cols << col;
        }
        if (cols.isEmpty()) continue;  // on the row identifier alone
        // A primary index on the AutoInc field alone is skipped because that column is already
        // INTEGER PRIMARY KEY.
        if (i.primary && cols.size() == 1) {
            const FieldDef* f = def.findField(i.fields.first());
            if (f && f->type == FieldType::AutoInc) continue;  // the AutoInc field is the rowid
        }
        const QString name =
            def.name + QStringLiteral("__") + (i.name.isEmpty() ? QStringLiteral("primary%1").arg(n) : i.name);
        // Every index already ends in the rowid, so rows are unique over fields that include
        // RecordID. A UNIQUE index on the other columns alone would demand more than that, so the
        // index is made plain.
        const bool unique = i.unique && !i.fields.contains(QStringLiteral("RecordID"), Qt::CaseInsensitive);
        out << QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                   .arg(unique ? QStringLiteral("UNIQUE ") : QString(), q(schema), q(name), q(def.name),
                        cols.join(QStringLiteral(", ")));
    }
    return out;
}

// Writes the table, then its indexes, then its triggers. The AutoInc field is found by address, so
// only that one field becomes INTEGER PRIMARY KEY AUTOINCREMENT. That makes it the rowid and makes
// SQLite keep its counter in sqlite_sequence, where lastAutoInc reads it.
QStringList createStatements(const QString& schema, const TableDef& def)
{
    QStringList cols;
    const FieldDef* autoInc = def.autoIncField();
    for (const auto& f : def.fields) {
        if (&f == autoInc) {
            cols << q(f.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
            continue;
        }
        cols << q(f.name) + QLatin1Char(' ') + sqlType(f) + defaultClause(f);
    }
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(q(schema), q(def.name), cols.join(QStringLiteral(", ")));
    out << indexStatements(schema, def);
    out << triggerStatements(schema, def);
    return out;
}

}  // namespace

QString declaredType(const FieldDef& field)
{
    return sqlType(field);
}

// Example: "VARCHAR(40)" gives "String(40)", while VARCHAR without a size falls through to "Memo".
// DATETIME is tested before DATE and TIME because it contains both words. BCD is tested before
// REAL because "REAL BCD(n)" holds both.
QString fieldTypeOfDeclared(const QString& declared)
{
    static const QRegularExpression sized(QStringLiteral(R"(\((\d+)\))"));
    const QString t = declared.trimmed().toUpper();
    const auto m = sized.match(t);
    const QString size = m.hasMatch() ? m.captured(1) : QString();
    if (t.startsWith(QLatin1String("VARCHAR")) && !size.isEmpty()) return QStringLiteral("String(%1)").arg(size);
    if (t.contains(QLatin1String("BCD")) && !size.isEmpty()) return QStringLiteral("BCD(%1)").arg(size);
    if (t == QLatin1String("BOOLEAN")) return QStringLiteral("Boolean");
    if (t.contains(QLatin1String("DATETIME"))) return QStringLiteral("DateTime");
    if (t.contains(QLatin1String("DATE"))) return QStringLiteral("Date");
    if (t.contains(QLatin1String("TIME"))) return QStringLiteral("Time");
    if (t.contains(QLatin1String("INT"))) return QStringLiteral("Integer");
    if (t.contains(QLatin1String("BLOB"))) return QStringLiteral("Blob");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")) ||
        t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")))
        return QStringLiteral("Float");
    return QStringLiteral("Memo");
}

// Both prefixes are 8 characters long, which memoryBaseName cuts off: "/memory/Temp" gives "Temp".
bool isMemoryName(const QString& table)
{
    return table.startsWith(QLatin1String("\\memory\\"), Qt::CaseInsensitive) ||
           table.startsWith(QLatin1String("/memory/"), Qt::CaseInsensitive);
}

QString memoryBaseName(const QString& table)
{
    return isMemoryName(table) ? table.mid(8) : table;
}

bool tableExists(Connection& conn, const QString& table)
{
    // A memory name is looked up only in mem; other names are looked up in main, then in sec when
    // the secure schema is available.
    if (isMemoryName(table)) return schemaHasTable(conn, QStringLiteral("mem"), memoryBaseName(table));
    if (schemaHasTable(conn, QStringLiteral("main"), table)) return true;
    if (conn.secureAvailable()) return schemaHasTable(conn, QStringLiteral("sec"), table);
    return false;
}

bool hasStoredDefinition(Connection& conn, const QString& table)
{
    // Memory tables never have a catalogue row. ensureCatalog runs before the count so that the
    // query also works on a file without a catalogue.
    if (isMemoryName(table)) return false;
    const QString schema = schemaForTable(conn, table, false);
    if (schema.isEmpty() || schema == QLatin1String("mem")) return false;
    ensureCatalog(conn, schema);
    return conn.scalar(QStringLiteral("SELECT count(*) FROM %1.%2 WHERE name = ?").arg(q(schema), kCatalog),
                       {baseName(table)})
               .toInt() > 0;
}

bool createTable(Connection& conn, const TableDef& def)
{
    // Validation comes before the existence check. Without the secure schema, an encrypted table
    // fails with ErrBadKey and the connection's secureError text.
    validateTableDef(def);
    // The name is checked across main and sec, so a table can exist only once whatever its schema.
    if (tableExists(conn, def.name)) return false;
    QString schema = QStringLiteral("main");
    if (def.encrypted) {
        if (!conn.secureAvailable()) {
            throw Error(ErrBadKey, QStringLiteral("Table %1: %2").arg(def.name, conn.secureError()));
        }
        schema = QStringLiteral("sec");
    }
    // Inside a savepoint, so that a failure leaves nothing half-created, and
    // inside the caller's transaction when one is open.
    Transaction tx(conn, Transaction::Deferred);
    ensureCatalog(conn, schema);
    for (const auto& s : createStatements(schema, def)) conn.exec(s);
    writeCatalog(conn, schema, def);
    tx.commit();
    // forget runs only after the commit, once the new table and its catalogue row are in place.
    forget(conn, def.name);
    return true;
}

void dropTable(Connection& conn, const QString& table)
{
    // A table that is not found is left alone without an error.
    const QString schema = schemaForTable(conn, table, false);
    if (schema.isEmpty()) return;
    const QString name = baseName(table);
    Transaction tx(conn, Transaction::Deferred);
    conn.exec(QStringLiteral("DROP TABLE %1.%2").arg(q(schema), q(name)));
    // For a file table, its catalogue row and its AutoInc counter row go as well, so a table
    // created later under the same name starts over.
    if (schema != QLatin1String("mem")) {
        ensureCatalog(conn, schema);
        conn.execute(QStringLiteral("DELETE FROM %1.%2 WHERE name = ?").arg(q(schema), kCatalog), {name});
        conn.execute(QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = ?").arg(q(schema)), {name});
    }
    tx.commit();
    forget(conn, name);
}

TableDef readTableDef(Connection& conn, const QString& table)
{
    const QString schema = schemaForTable(conn, table, true);
    const QString name = baseName(table);
    if (schema != QLatin1String("mem")) {
        ensureCatalog(conn, schema);
        const Result r =
            conn.select(QStringLiteral("SELECT name, description, locale, major, minor, encrypted, definition "
                                       "FROM %1.%2 WHERE name = ?")
                            .arg(q(schema), kCatalog),
                        {name});
        if (!r.rows.isEmpty()) {
            const Row& row = r.rows.first();
            // The name comes from the catalogue row; the other table parameters come from their
            // own columns, as writeCatalog stored them.
            TableDef def = fromJson(row[0].toString(), QJsonDocument::fromJson(row[6].toString().toUtf8()).object());
            def.description = row[1].toString();
            def.locale = row[2].toInt();
            def.userMajorVersion = row[3].toInt();
            def.userMinorVersion = row[4].toInt();
            def.encrypted = row[5].toInt() != 0;
            return def;
        }
    }
    // A table made by SQL alone (a result table, a memory table): its columns
    // as SQLite reports them.
    TableDef def;
    def.name = name;
    const Result cols = conn.select(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {name, schema});
    for (const auto& c : cols.rows) {
        const QString typeText = fieldTypeOfDeclared(c[1].toString());
        def.fields.append(field(c[0].toString(), typeText));
    }
    return def;
}

// The old definition and the AutoInc counter are read before anything changes. kept lists the new
// fields the old table also has; their values are copied, new fields get their defaults and
// dropped fields are lost.
void redefineTable(Connection& conn, const TableDef& def)
{
    validateTableDef(def);
    const QString schema = schemaForTable(conn, def.name, true);
    const QString tmp = def.name + QStringLiteral("__redefine");
    const TableDef old = readTableDef(conn, def.name);
    const qint64 lastAuto = lastAutoInc(conn, def.name);
    QStringList kept;
    for (const auto& f : def.fields) {
        if (old.findField(f.name)) kept << q(f.name);
    }
    // Fields are compared position by position, so merely reordering fields counts as a change and
    // takes the copying path.
    const auto sameFields = [&] {
        if (old.fields.size() != def.fields.size()) return false;
        for (int i = 0; i < def.fields.size(); ++i) {
            const FieldDef& a = old.fields[i];
            const FieldDef& b = def.fields[i];
            if (a.name != b.name || a.type != b.type || a.size != b.size || a.upperCase != b.upperCase ||
                a.hasDefault() != b.hasDefault() || a.defaultValue != b.defaultValue) {
                return false;
            }
        }
        return true;
    };
    if (sameFields()) {
        // Only the indexes or the table parameters change: no copy of the rows.
        {
            Transaction tx(conn, Transaction::Deferred);
            try {
                // Indexes with a null sql are made by SQLite for constraints and cannot be
                // dropped, so only declared indexes are rebuilt. The triggers stay, since they
                // depend on the fields alone.
                const Result objs = conn.select(
                    QStringLiteral(
                        "SELECT name FROM %1.sqlite_master WHERE tbl_name = ? AND type = 'index' AND sql IS NOT NULL")
                        .arg(q(schema)),
                    {def.name});
                for (const auto& o : objs.rows)
                    conn.exec(QStringLiteral("DROP INDEX %1.%2").arg(q(schema), q(o[0].toString())));
                for (const auto& st : indexStatements(schema, def)) conn.exec(st);
                writeCatalog(conn, schema, def);
                tx.commit();
            } catch (...) {
                // forget runs whether the change fails or succeeds.
                forget(conn, def.name);
                throw;
            }
        }
        forget(conn, def.name);
        return;
    }
    {
        Transaction tx(conn, Transaction::Deferred);
        try {
            // Renaming first frees the name for the new table. The old indexes and triggers follow
            // the renamed table and must be dropped, because their names come from the table name
            // and would clash with those that createStatements makes.
            conn.exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(q(schema), q(def.name), q(tmp)));
            // Old triggers and indexes go with the old table.
            const Result objs = conn.select(QStringLiteral("SELECT type, name FROM %1.sqlite_master WHERE tbl_name = ? AND "
                                                           "type IN ('index','trigger') AND sql IS NOT NULL")
                                                .arg(q(schema)),
                                            {tmp});
            for (const auto& o : objs.rows) {
                conn.exec(QStringLiteral("DROP %1 %2.%3").arg(o[0].toString().toUpper(), q(schema), q(o[1].toString())));
            }
            for (const auto& s : createStatements(schema, def)) conn.exec(s);
            if (!kept.isEmpty()) {
                // The rowid is copied along, so rows keep their identifiers and AutoInc values.
                conn.exec(QStringLiteral("INSERT INTO %1.%2 (rowid, %3) SELECT rowid, %3 FROM %1.%4")
                              .arg(q(schema), q(def.name), kept.join(QStringLiteral(", ")), q(tmp)));
            }
            conn.exec(QStringLiteral("DROP TABLE %1.%2").arg(q(schema), q(tmp)));
            // Removes the counter row left under the temporary name.
            conn.execute(QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = ?").arg(q(schema)), {tmp});
            ensureCatalog(conn, schema);
            writeCatalog(conn, schema, def);
            tx.commit();
        } catch (...) {
            forget(conn, def.name);
            throw;
        }
    }
    forget(conn, def.name);
    // The copy leaves the new counter at the highest copied rowid, which can be lower than before.
    // Example: the old counter was 120 with rows up to 100, the new one is 100, and it is set back
    // to 120. The counter is never lowered here.
    if (def.autoIncField() && lastAuto > lastAutoInc(conn, def.name)) setLastAutoInc(conn, def.name, lastAuto);
}

// Lists main, then sec, each sorted by name, leaving out SQLite's own tables and the catalogue;
// memory tables are not listed.
QStringList tableNames(Connection& conn)
{
    QStringList names;
    QStringList schemas{QStringLiteral("main")};
    if (conn.secureAvailable()) schemas << QStringLiteral("sec");
    for (const auto& s : schemas) {
        const Result r = conn.select(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                           "AND name <> '%2' ORDER BY name")
                .arg(q(s), kCatalog));
        for (const auto& row : r.rows) names << row[0].toString();
    }
    return names;
}

// Returns 0 when the schema has no sqlite_sequence yet or the table has no row in it.
qint64 lastAutoInc(Connection& conn, const QString& table)
{
    const QString schema = schemaForTable(conn, table, true);
    if (!schemaHasTable(conn, schema, QStringLiteral("sqlite_sequence"))) return 0;
    return conn
        .scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(q(schema)), {baseName(table)})
        .toLongLong();
}

// Updates the table's counter row and inserts one when no row was updated. It throws when the
// schema has no sqlite_sequence, that is, when no AutoInc table was ever made there.
void setLastAutoInc(Connection& conn, const QString& table, qint64 value)
{
    const QString schema = schemaForTable(conn, table, true);
    const QString name = baseName(table);
    if (!schemaHasTable(conn, schema, QStringLiteral("sqlite_sequence"))) {
        throw Error(ErrEngine, QStringLiteral("Table \"%1\" has no AutoInc field").arg(name));
    }
    if (conn.execute(QStringLiteral("UPDATE %1.sqlite_sequence SET seq = ? WHERE name = ?").arg(q(schema)),
                     {value, name}) == 0) {
        conn.execute(QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) VALUES (?, ?)").arg(q(schema)),
                     {name, value});
    }
}

// ---------------------------------------------------------------- on a database

bool tableExists(Database& database, const QString& table)
{
    // These overloads pass the database's connection on to the functions above, which do all the
    // work.
    return tableExists(database.connection(), table);
}


bool hasStoredDefinition(Database& database, const QString& table)
{
    return hasStoredDefinition(database.connection(), table);
}


bool createTable(Database& database, const TableDef& def)
{
    return createTable(database.connection(), def);
}


void dropTable(Database& database, const QString& table)
{
    return dropTable(database.connection(), table);
}


TableDef readTableDef(Database& database, const QString& table)
{
    return readTableDef(database.connection(), table);
}


void redefineTable(Database& database, const TableDef& def)
{
    return redefineTable(database.connection(), def);
}


QStringList tableNames(Database& database)
{
    return tableNames(database.connection());
}


qint64 lastAutoInc(Database& database, const QString& table)
{
    return lastAutoInc(database.connection(), table);
}


void setLastAutoInc(Database& database, const QString& table, qint64 value)
{
    return setLastAutoInc(database.connection(), table, value);
}


}  // namespace db
