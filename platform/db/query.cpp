#include "platform/db/query.h"

#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

#include <exception>

namespace db {

namespace {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Installs OnProgress as the connection's progress handler while a
// statement runs. A handler that returns false (or throws) interrupts it.
class ProgressScope {
public:
    ProgressScope(Connection& conn, const std::function<bool()>& handler) : db_(conn.handle()), handler_(handler)
    {
        if (handler_) sqlite3_progress_handler(db_, 10000, &ProgressScope::callback, this);
    }
    ~ProgressScope()
    {
        if (handler_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // After the statement failed: the handler's own exception, or Abort when
    // it asked to stop.
    void rethrowIfStopped() const
    {
        if (error_) std::rethrow_exception(error_);
        if (stopped_) throw Abort();
    }

private:
    static int callback(void* p)
    {
        auto* self = static_cast<ProgressScope*>(p);
        try {
            if (!self->handler_()) {
                self->stopped_ = true;
                return 1;
            }
        } catch (...) {
            self->error_ = std::current_exception();
            return 1;
        }
        return 0;
    }

    sqlite3* db_;
    const std::function<bool()>& handler_;
    bool stopped_ = false;
    std::exception_ptr error_;
};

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

// The type of a column no definition or declaration decides, from its values.
FieldType typeOfValues(const QVector<Row>& rows, int column)
{
    for (const Row& r : rows) {
        const QVariant& v = r.at(column);
        if (isNull(v)) continue;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return FieldType::Integer;
        case QMetaType::Double:
            return FieldType::Float;
        case QMetaType::QByteArray:
            return FieldType::Blob;
        default:
            return FieldType::String;
        }
    }
    return FieldType::String;
}

// Text columns holding nothing but dates (or date-times) as stored.
FieldType temporalText(const QVector<Row>& rows, int column)
{
    FieldType found = FieldType::Invalid;
    for (const Row& r : rows) {
        const QVariant& v = r.at(column);
        if (isNull(v)) continue;
        if (v.typeId() != QMetaType::QString) return FieldType::Invalid;
        const QString s = v.toString();
        FieldType t = FieldType::Invalid;
        if (s.size() == 10 && QDate::fromString(s, QStringLiteral("yyyy-MM-dd")).isValid()) t = FieldType::Date;
        else if (s.size() == 19 && QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid()) t = FieldType::DateTime;
        if (t == FieldType::Invalid || (found != FieldType::Invalid && found != t)) return FieldType::Invalid;
        found = t;
    }
    return found;
}

}  // namespace

// ================================================================ SqlText

void SqlText::clear()
{
    lines_.clear();
    owner_->sqlChanged();
}

void SqlText::add(const QString& line)
{
    lines_ << line;
    owner_->sqlChanged();
}

void SqlText::setText(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    lines_ = t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
    owner_->sqlChanged();
}

// ================================================================ Query

Query::Query() : sql_(this) {}

Query::Query(const QString& databaseName, const QString& sql) : databaseName_(databaseName), sql_(this)
{
    if (!sql.isEmpty()) sql_.setText(sql);
}

Query::~Query()
{
    try {
        close();
    } catch (...) {
    }
}

void Query::setDatabaseName(const QString& name)
{
    if (active()) throw Error(ErrEngine, QStringLiteral("Cannot perform this operation on an open dataset"));
    databaseName_ = name;
    conn_.reset();
}

Connection& Query::connection()
{
    // Looked up again whenever the query is closed: the named database may
    // have been pointed at another company folder meanwhile.
    if (!conn_ || !active()) conn_ = connectionFor(databaseName_);
    return *conn_;
}

void Query::sqlChanged()
{
    close();
    prepared_ = false;
    QStringList names;
    for (const dialect::Token& t : dialect::tokenize(sqlText())) {
        if (t.kind != dialect::Token::Param) continue;
        const QString n = t.text.mid(1);
        if (!n.isEmpty() && !names.contains(n, Qt::CaseInsensitive)) names << n;
    }
    std::vector<std::unique_ptr<Param>> kept;
    for (const QString& n : names) {
        std::unique_ptr<Param> p;
        for (auto& old : params_) {
            if (old && old->name_.compare(n, Qt::CaseInsensitive) == 0) {
                p = std::move(old);
                break;
            }
        }
        if (!p) p.reset(new Param(n));
        kept.push_back(std::move(p));
    }
    params_ = std::move(kept);
}

bool Query::replaceSql(const QString& phrase, const QString& replacement)
{
    const QString text = sqlText();
    const qsizetype at = phrase.isEmpty() ? -1 : text.indexOf(phrase);
    if (at < 0) return false;
    if (!savedSql_) savedSql_ = text;
    QString t = text;
    t.replace(at, phrase.size(), replacement);
    sql_.setText(t);
    return true;
}

void Query::restoreSql()
{
    if (!savedSql_) return;
    const QString t = *savedSql_;
    savedSql_.reset();
    sql_.setText(t);
}

Param* Query::findParam(const QString& name)
{
    const QString n = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (auto& p : params_) {
        if (p->name_.compare(n, Qt::CaseInsensitive) == 0) return p.get();
    }
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    Param* p = findParam(name);
    if (!p) throw Error(ErrEngine, QStringLiteral("Parameter '%1' not found").arg(name), sqlText());
    return *p;
}

QVariantMap Query::paramValues() const
{
    QVariantMap m;
    for (const auto& p : params_) m.insert(p->name_, p->value_);
    return m;
}

void Query::prepare()
{
    Connection& c = connection();
    const QVector<dialect::Rewritten> statements = dialect::rewriteScript(sqlText(), folderResolver(c));
    if (statements.size() == 1 &&
        (statements.first().kind == dialect::Kind::Query || statements.first().kind == dialect::Kind::Command)) {
        try {
            Statement st(c, statements.first().sql);
        } catch (const Error& e) {
            throw Error(e.code(), e.message(), sqlText());
        }
    }
    prepared_ = true;
}

void Query::execSql()
{
    Connection& c = connection();
    rowsAffected_ = 0;
    ProgressScope scope(c, OnProgress);
    try {
        runSql(c, sqlText(), paramValues(), &rowsAffected_);
    } catch (const Error&) {
        scope.rethrowIfStopped();
        throw;
    }
}

void Query::load()
{
    Connection& c = connection();
    qint64 affected = 0;
    QVector<Row> raw;
    QVector<ColumnType> types;
    {
        ProgressScope scope(c, OnProgress);
        try {
            std::unique_ptr<Statement> st = prepareSql(c, sqlText(), paramValues(), &affected);
            if (!st) throw Error(ErrEngine, QStringLiteral("The statement gives no result to open"), sqlText());
            QHash<QString, std::optional<TableDef>> defs;
            QStringList columns;
            for (int i = 0; i < st->columnCount(); ++i) columns << st->columnName(i);
            QHash<QString, std::optional<TableDef>> tableDefs;
            const QVector<FieldDef> hints =
                alignHints(dialect::resultColumnHints(sqlText(), tableColumnTypes(c, tableDefs)), columns);
            QStringList names;
            for (int i = 0; i < st->columnCount(); ++i) {
                QString name = columns[i];
                if (names.contains(name, Qt::CaseInsensitive)) {
                    int n = 1;
                    while (names.contains(QStringLiteral("%1_%2").arg(name).arg(n), Qt::CaseInsensitive)) ++n;
                    name = QStringLiteral("%1_%2").arg(name).arg(n);
                }
                names << name;
                types << columnType(c, st->handle(), i, name, defs, hints[i]);
            }
            while (st->step()) raw << st->row();
        } catch (const Error&) {
            scope.rethrowIfStopped();
            throw;
        }
    }
    QVector<FieldDef> fieldDefs;
    for (int i = 0; i < types.size(); ++i) {
        FieldDef d = types[i].def;
        if (d.type == FieldType::Invalid) d = makeDef(d.name, typeOfValues(raw, i));
        if (!types[i].certain && (d.type == FieldType::String || d.type == FieldType::Memo)) {
            const FieldType t = temporalText(raw, i);
            if (t != FieldType::Invalid) d = makeDef(d.name, t);
        }
        fieldDefs << d;
    }
    rows_.clear();
    rows_.reserve(raw.size());
    nextId_ = 1;
    for (const Row& r : raw) {
        Row v(fieldDefs.size());
        for (int i = 0; i < fieldDefs.size(); ++i) v[i] = fieldValue(fieldDefs[i], r.value(i));
        rows_.append({nextId_++, v});
    }
    indexValid_ = false;
    rowsAffected_ = affected;
    setDataFields(fieldDefs);
    visible_.clear();
    for (int i = 0; i < rows_.size(); ++i) visible_ << i;
}

void Query::doOpen()
{
    try {
        load();
    } catch (...) {
        rows_.clear();
        visible_.clear();
        throw;
    }
}

void Query::doClose()
{
    rows_.clear();
    visible_.clear();
    index_.clear();
    indexValid_ = false;
}

void Query::doRefresh()
{
    load();
    rebuildVisible();
}

// ---------------------------------------------------------------- snapshot rows

int Query::indexOf(qint64 key)
{
    if (!indexValid_) {
        index_.clear();
        for (int i = 0; i < rows_.size(); ++i) index_.insert(rows_[i].id, i);
        indexValid_ = true;
    }
    return index_.value(key, -1);
}

void Query::rebuildVisible()
{
    const FilterExpr f = activeFilter().bind([this](const QString& n) { return columnFor(n); });
    visible_.clear();
    for (int i = 0; i < rows_.size(); ++i) {
        if (f.matches(rows_[i].values)) visible_ << i;
    }
}

qint64 Query::keyAt(int position)
{
    if (position < 0 || position >= visible_.size()) return 0;
    return rows_[visible_[position]].id;
}

int Query::positionOf(qint64 key)
{
    const int idx = indexOf(key);
    return idx < 0 ? -1 : static_cast<int>(visible_.indexOf(idx));
}

std::optional<Row> Query::readRow(qint64 key)
{
    const int idx = indexOf(key);
    if (idx < 0) return std::nullopt;
    return rows_[idx].values;
}

Row Query::rereadRow(qint64 key)
{
    const int idx = indexOf(key);
    if (idx < 0) throw Error(ErrEngine, QStringLiteral("Record not found"));
    return rows_[idx].values;
}

qint64 Query::doInsert(const Row& values, int beforePosition)
{
    const int idx = beforePosition >= 0 && beforePosition < visible_.size() ? visible_[beforePosition] : static_cast<int>(rows_.size());
    const qint64 id = nextId_++;
    rows_.insert(idx, {id, values});
    indexValid_ = false;
    rebuildVisible();
    return id;
}

bool Query::doUpdate(qint64 key, const Row&, const Row& values, const QVector<bool>&)
{
    const int idx = indexOf(key);
    if (idx < 0) throw Error(ErrEngine, QStringLiteral("Record not found"));
    rows_[idx].values = values;
    if (activeFilter().isEmpty()) return false;
    const bool shown = visible_.contains(idx);
    const bool matches = activeFilter().bind([this](const QString& n) { return columnFor(n); }).matches(values);
    if (shown == matches) return false;
    rebuildVisible();
    return true;
}

void Query::doDelete(qint64 key, const Row&)
{
    const int idx = indexOf(key);
    if (idx < 0) throw Error(ErrEngine, QStringLiteral("Record not found"));
    rows_.remove(idx);
    indexValid_ = false;
    rebuildVisible();
}

std::optional<qint64> Query::doFind(const FilterExpr& condition)
{
    const FilterExpr c = condition.bind([this](const QString& n) { return columnFor(n); });
    for (int i : visible_) {
        if (c.matches(rows_[i].values)) return rows_[i].id;
    }
    return std::nullopt;
}

void Query::doFilterChanged()
{
    rebuildVisible();
}

}  // namespace db
