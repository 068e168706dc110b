#include "platform/db/cursor.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"

#include <sqlite3.h>

#include <optional>

namespace db {

namespace {

FieldDef makeDef(const QString& name, FieldType type)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.typeText = fieldTypeName(type);
    return d;
}

// The type of a result column: the field it comes from when a table
// definition knows it (certain), else the type its expression as written
// gives (hint, certain too), else the declared type.
struct ColumnType {
    FieldDef def;
    bool certain = false;
};

ColumnType columnType(Connection& conn, sqlite3_stmt* st, int i, const QString& name,
                      QHash<QString, std::optional<TableDef>>& defs, const FieldDef& hint)
{
    const bool hinted = hint.type != FieldType::Invalid;
    const char* dbName = sqlite3_column_database_name(st, i);
    const char* table = sqlite3_column_table_name(st, i);
    const char* origin = sqlite3_column_origin_name(st, i);
    if (dbName && table && origin) {
        const QString schema = QString::fromUtf8(dbName);
        const QString t = QString::fromUtf8(table);
        const QString key = schema.toLower() + QLatin1Char('.') + t.toLower();
        if (!defs.contains(key)) {
            std::optional<TableDef> d;
            try {
                if (schema == QLatin1String("main") || schema == QLatin1String("sec")) {
                    d = readTableDef(conn, t);
                } else if (schema == QLatin1String("mem")) {
                    d = readTableDef(conn, QStringLiteral("\\memory\\") + t);
                } else if (schema == QLatin1String("prg") && !Session::programDir().isEmpty()) {
                    d = readTableDef(*Connection::forFolder(Session::programDir()), t);
                }
            } catch (const Error&) {
                d.reset();
            }
            defs.insert(key, d);
        }
        const std::optional<TableDef>& d = defs[key];
        if (d) {
            const FieldDef* f = d->findField(QString::fromUtf8(origin));
            // A Memo here may be a column SQL made without a definition (a
            // table made by select into): its expression knows better.
            if (f && !(f->type == FieldType::Memo && hinted)) {
                ColumnType c;
                c.def = *f;
                c.def.name = name;
                c.def.defaultValue = QString();
                // A Memo here may be a column SQL made without a definition.
                c.certain = f->type != FieldType::Memo;
                return c;
            }
        }
    }
    if (hinted) {
        ColumnType c;
        c.def = hint;
        c.def.name = name;
        c.certain = true;
        return c;
    }
    const QString decl = QString::fromUtf8(sqlite3_column_decltype(st, i)).toUpper();
    FieldType type = FieldType::Invalid;
    if (decl.contains(QLatin1String("INT"))) type = FieldType::Integer;
    else if (decl.contains(QLatin1String("BOOL"))) type = FieldType::Boolean;
    else if (decl.contains(QLatin1String("DATETIME")) || decl.contains(QLatin1String("TIMESTAMP"))) type = FieldType::DateTime;
    else if (decl.contains(QLatin1String("DATE"))) type = FieldType::Date;
    else if (decl.contains(QLatin1String("CHAR")) || decl.contains(QLatin1String("TEXT")) || decl.contains(QLatin1String("CLOB"))) type = FieldType::String;
    else if (decl.contains(QLatin1String("REAL")) || decl.contains(QLatin1String("FLOA")) || decl.contains(QLatin1String("DOUB")) ||
             decl.contains(QLatin1String("NUM")) || decl.contains(QLatin1String("DEC"))) type = FieldType::Float;
    else if (decl.contains(QLatin1String("BLOB"))) type = FieldType::Blob;
    ColumnType c;
    c.def = makeDef(name, type);
    return c;
}

// The columns of the tables a statement names, from their definitions, for
// typing the expressions of its result. A Memo may be a column SQL made
// without a definition, so it says nothing.
dialect::ColumnTypes tableColumnTypes(Connection& conn, QHash<QString, std::optional<TableDef>>& defs)
{
    return [&conn, &defs](const dialect::TableRef& t, const QString& column) {
        const QString key = (t.memory ? QStringLiteral("\\memory\\") : t.folder + QLatin1Char('|')) + t.name.toLower();
        if (!defs.contains(key)) {
            std::optional<TableDef> d;
            try {
                if (t.memory)
                    d = readTableDef(conn, QStringLiteral("\\memory\\") + t.name);
                else if (t.folder.isEmpty() || canonicalFolder(t.folder) == conn.folder())
                    d = readTableDef(conn, t.name);
                else
                    d = readTableDef(*Connection::forFolder(t.folder), t.name);
            } catch (const Error&) {
                d.reset();
            }
            defs.insert(key, d);
        }
        const std::optional<TableDef>& d = defs[key];
        const FieldDef* f = d ? d->findField(column) : nullptr;
        return f && f->type != FieldType::Memo ? *f : FieldDef();
    };
}

// The hint of each result column from the items of the select list: items
// before a "*" by position from the start, those after it from the end. An
// item named otherwise than its column is left out.
QVector<FieldDef> alignHints(const QVector<FieldDef>& items, const QStringList& columns)
{
    QVector<FieldDef> out(columns.size());
    int firstStar = -1;
    int lastStar = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].name != QLatin1String("*")) continue;
        if (firstStar < 0) firstStar = i;
        lastStar = i;
    }
    if (firstStar < 0 && items.size() != columns.size()) return out;
    auto place = [&](int item, int column) {
        if (column < 0 || column >= columns.size()) return;
        const FieldDef& h = items[item];
        if (!h.name.isEmpty() && h.name.compare(columns[column], Qt::CaseInsensitive) != 0) return;
        out[column] = h;
    };
    for (int i = 0; i < (firstStar < 0 ? items.size() : firstStar); ++i) place(i, i);
    if (firstStar >= 0) {
        for (int i = lastStar + 1; i < items.size(); ++i)
            place(i, static_cast<int>(columns.size() - (items.size() - i)));
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- result columns

QVector<ResultColumn> resultColumns(Connection& conn, Statement& st, const QString& dialectSql)
{
    QStringList columns;
    for (int i = 0; i < st.columnCount(); ++i) columns << st.columnName(i);
    QHash<QString, std::optional<TableDef>> tableDefs;
    const QVector<FieldDef> hints =
        alignHints(dialect::resultColumnHints(dialectSql, tableColumnTypes(conn, tableDefs)), columns);
    QHash<QString, std::optional<TableDef>> defs;
    QStringList names;
    QVector<ResultColumn> out;
    for (int i = 0; i < columns.size(); ++i) {
        QString name = columns[i];
        if (names.contains(name, Qt::CaseInsensitive)) {
            int n = 1;
            while (names.contains(QStringLiteral("%1_%2").arg(name).arg(n), Qt::CaseInsensitive)) ++n;
            name = QStringLiteral("%1_%2").arg(name).arg(n);
        }
        names << name;
        const ColumnType t = columnType(conn, st.handle(), i, name, defs, hints[i]);
        out << ResultColumn{t.def, t.certain};
    }
    return out;
}

Result readResult(Connection& conn, Statement& st, const QString& dialectSql)
{
    Result r;
    for (const ResultColumn& c : resultColumns(conn, st, dialectSql)) {
        r.columns << c.def.name;
        r.fields << c.def;
    }
    const int n = static_cast<int>(r.fields.size());
    sqlite3_stmt* h = st.handle();
    while (st.step()) {
        Row row(n);
        for (int i = 0; i < n; ++i) row[i] = fieldValue(r.fields[i], RawCell::ofColumn(h, i));
        r.rows.append(std::move(row));
    }
    return r;
}

// ---------------------------------------------------------------- Cursor

Cursor::Cursor(Database& database, const QString& dialectSql, const QVariantMap& params)
{
    hold_ = database.connectionPtr();
    start(*hold_, dialectSql, params);
}

Cursor::Cursor(const QString& databaseName, const QString& dialectSql, const QVariantMap& params)
{
    hold_ = connectionFor(databaseName);
    start(*hold_, dialectSql, params);
}

Cursor::Cursor(Connection& conn, const QString& dialectSql, const QVariantMap& params)
{
    start(conn, dialectSql, params);
}

Cursor::~Cursor() = default;

void Cursor::start(Connection& conn, const QString& dialectSql, const QVariantMap& params)
{
    st_ = prepareSql(conn, dialectSql, params, &rowsAffected_);
    if (!st_) return;
    for (const ResultColumn& c : resultColumns(conn, *st_, dialectSql)) {
        columns_ << c.def.name;
        fields_ << c.def;
        certain_ << c.certain;
    }
}

bool Cursor::next()
{
    if (!st_) return false;
    onRow_ = st_->step();
    if (!onRow_) st_.reset();
    return onRow_;
}

void Cursor::close()
{
    st_.reset();
    onRow_ = false;
}

int Cursor::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QVariant Cursor::value(int column) const
{
    if (!onRow_ || column < 0 || column >= fields_.size()) return QVariant();
    return fieldValue(fields_[column], RawCell::ofColumn(st_->handle(), column));
}

QVariant Cursor::value(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0) throw Error(ErrEngine, QStringLiteral("Field '%1' not found").arg(name));
    return value(i);
}

bool Cursor::isNull(int column) const
{
    if (!onRow_ || column < 0 || column >= fields_.size()) return true;
    return sqlite3_column_type(st_->handle(), column) == SQLITE_NULL;
}

Row Cursor::row() const
{
    Row r(fields_.size());
    if (!onRow_) return r;
    sqlite3_stmt* h = st_->handle();
    for (int i = 0; i < fields_.size(); ++i) r[i] = fieldValue(fields_[i], RawCell::ofColumn(h, i));
    return r;
}

PackedRow Cursor::packedRow()
{
    if (!onRow_) return PackedRow();
    return packer_.add(st_->handle(), 0, static_cast<int>(fields_.size()));
}

}  // namespace db
