#include "platform/db/cursor.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"

#include <sqlite3.h>

#include <optional>

namespace db {

// ---------------------------------------------------------------- result columns

namespace {

QVector<ResultColumn> typedColumns(Connection& conn, Statement& st, const QString& dialectSql)
{

    // Each column's type from the table definitions and the statement as
    // written, never from the rows it happens to hold.
    const QVector<FieldDef> types = dialect::resultColumnTypes(st.handle(), dialectSql, dialect::columnTypes(conn));
    QStringList names;
    QVector<ResultColumn> out;
    for (FieldDef d : types) {
        QString name = d.name;
        if (names.contains(name, Qt::CaseInsensitive)) {
            int n = 1;
            while (names.contains(QStringLiteral("%1_%2").arg(name).arg(n), Qt::CaseInsensitive)) ++n;
            name = QStringLiteral("%1_%2").arg(name).arg(n);
        }
        names << name;
        d.name = name;
        d.defaultValue = QString();
        out << ResultColumn{d, true};
    }
    return out;
}

}  // namespace

QVector<ResultColumn> resultColumns(Connection& conn, Statement& st, const QString& dialectSql)
{
    // The same statement as written over the same SQLite text gives the same
    // columns until the schema changes.
    const QString key = QStringLiteral("columns:") + dialectSql + QChar(0) + st.sql();
    if (const auto kept = conn.keptWork(key)) return *static_cast<const QVector<ResultColumn>*>(kept.get());
    auto columns = std::make_shared<QVector<ResultColumn>>(typedColumns(conn, st, dialectSql));
    conn.keepWork(key, columns);
    return *columns;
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

void Cursor::readAll()
{
    // Read at once and let go: a statement left part-read would keep the
    // folder's files locked for as long as the caller waits between rows.
    std::unique_ptr<Statement> st = std::move(st_);
    const int n = static_cast<int>(fields_.size());
    PackedRows packer;
    sqlite3_stmt* h = st->handle();
    try {
        while (st->step()) rows_.push_back(packer.add(h, 0, n));
    } catch (...) {
        rows_.clear();  // never a part of the result as if it were the whole
        throw;
    }
}

bool Cursor::next()
{
    if (streamed_ && st_) {
        bool row = false;
        try {
            row = st_->step();
        } catch (...) {
            close();
            throw;
        }
        if (!row) {
            close();
            return false;
        }
        rows_.assign(1, packer_.add(st_->handle(), 0, static_cast<int>(fields_.size())));
        at_ = 0;
        onRow_ = true;
        return true;
    }
    if (st_) readAll();
    if (onRow_) rows_[static_cast<size_t>(at_)] = PackedRow();  // passed: its block may go
    ++at_;
    onRow_ = at_ < static_cast<qsizetype>(rows_.size());
    if (!onRow_) close();
    return onRow_;
}

void Cursor::close()
{
    st_.reset();
    std::vector<PackedRow>().swap(rows_);
    at_ = 0;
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
    return current().value(column, fields_[column]);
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
    return current().cell(column).type == SQLITE_NULL;
}

Row Cursor::row() const
{
    if (!onRow_) return Row(fields_.size());
    return current().typed(fields_);
}

PackedRow Cursor::packedRow()
{
    if (!onRow_) return PackedRow();
    return current();
}

}  // namespace db
