/*
 * Runs a statement text through the dialect layer and keeps its whole result in memory, serving
 * the DataSet hooks from that snapshot. Any edit of the text through SqlText calls back into
 * sqlChanged, which closes the query and rebuilds the parameter list. load reads every row through
 * a Cursor under a ProgressScope and gives each row a running id. rows_ holds the data, visible_
 * holds the indexes of the rows that pass the active filter, and index_ maps ids to rows_ indexes,
 * rebuilt lazily after rows_ shifts. Inserts, edits and deletes change only rows_.
 */
#include "platform/db/query.h"

#include "platform/db/connection.h"
#include "platform/db/cursor.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

#include <exception>

namespace db {

namespace {

// Installs OnProgress as the connection's progress handler while a
// statement runs. A handler that returns false (or throws) interrupts it.
class ProgressScope {
public:
    // handler_ binds by reference to the caller's function (the query's OnProgress), so that
    // function must outlive the scope. SQLite calls callback about once every 10000 virtual
    // machine instructions, and only when a handler is set.
    ProgressScope(Connection& conn, const std::function<bool()>& handler) : db_(conn.handle()), handler_(handler)
    {
        if (handler_) sqlite3_progress_handler(db_, 10000, &ProgressScope::callback, this);
    }
    ~ProgressScope()
    {
        // Removed on destruction so that a later statement on the same connection never calls into
        // a destroyed scope.
        if (handler_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // After the statement failed: the handler's own exception, or Abort when
    // it asked to stop.
    void rethrowIfStopped() const
    {
        // error_ is checked first, so a handler that threw gets its own exception back rather than
        // Abort.
        if (error_) std::rethrow_exception(error_);
        if (stopped_) throw Abort();
    }

private:
    // Exceptions cannot pass through SQLite's C frames, so a throw is kept in error_. A nonzero
    // return interrupts the statement, which then fails with an Error that rethrowIfStopped
    // replaces.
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

}  // namespace

// ================================================================ SqlText

void SqlText::clear()
{
    lines_.clear();
    // The owner closes and recomputes its parameters on every change, including clear().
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
    // Dropping CR makes "a\r\nb" split into "a" and "b", as LF text does; an empty text gives no
    // lines rather than one empty line.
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
        // close() may throw, and an exception leaving a destructor would terminate the program.
        close();
    } catch (...) {
    }
}

void Query::setDatabaseName(const QString& name)
{
    if (active()) throw Error(ErrEngine, QStringLiteral("Cannot perform this operation on an open dataset"));
    databaseName_ = name;
    // The cached connection belongs to the old name; connection() looks it up again on next use.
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
    // The open snapshot belongs to the old text, so it is dropped first.
    close();
    prepared_ = false;
    // The parameters of a text, remembered per thread: a routine builds the
    // same statement line by line each time it runs.
    thread_local QHash<QString, QStringList> known;
    const QString text = sqlText();
    QStringList names;
    auto it = known.constFind(text);
    if (it != known.constEnd()) {
        names = it.value();
    } else {
        // A text without ':' cannot hold a parameter, so tokenizing is skipped and the list stays
        // empty.
        if (text.contains(QLatin1Char(':'))) {
            for (const dialect::Token& t : dialect::tokenize(text)) {
                if (t.kind != dialect::Token::Param) continue;
                const QString n = t.text.mid(1);
                // Names are kept once, case-insensitively, in order of first appearance: ":a ...
                // :A" gives the single parameter "a".
                if (!n.isEmpty() && !names.contains(n, Qt::CaseInsensitive)) names << n;
            }
        }
        // The cache is bounded by emptying it whole once it reaches 2048 texts.
        if (known.size() >= 2048) known.clear();
        known.insert(text, names);
    }
    std::vector<std::unique_ptr<Param>> kept;
    for (const QString& n : names) {
        std::unique_ptr<Param> p;
        for (auto& old : params_) {
            if (old && old->name_.compare(n, Qt::CaseInsensitive) == 0) {
                // The Param object itself is moved, so its value, and any pointer from findParam,
                // survive for a name the new text still uses. Params of vanished names are
                // destroyed with the old vector.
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
    // An empty phrase counts as absent, since indexOf would otherwise match it at 0.
    const qsizetype at = phrase.isEmpty() ? -1 : text.indexOf(phrase);
    if (at < 0) return false;
    // Only the first replacement saves the text: after replacing "A" with "B" and then "B" with
    // "C", restoreSql goes back to the text with "A".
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
    // Dropped before setText, so sqlReplaced() is false afterwards and a later replaceSql saves
    // afresh.
    savedSql_.reset();
    sql_.setText(t);
}

Param* Query::findParam(const QString& name)
{
    // Both ":cName" and "cName" find the parameter cName.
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
    const QVector<dialect::Rewritten> statements =
        dialect::rewriteScript(sqlText(), folderResolver(c), dialect::columnTypes(c));
    // Only a lone query or command is checked, by preparing a Statement that is discarded at once.
    // Scripts and other kinds are marked prepared without a check.
    if (statements.size() == 1 &&
        (statements.first().kind == dialect::Kind::Query || statements.first().kind == dialect::Kind::Command)) {
        try {
            Statement st(c, statements.first().sql);
        } catch (const Error& e) {
            // Rethrown with the statement text attached.
            throw Error(e.code(), e.message(), sqlText());
        }
    }
    prepared_ = true;
}

void Query::execSql()
{
    Connection& c = connection();
    // Reset before running, so a failed run reports 0.
    rowsAffected_ = 0;
    ProgressScope scope(c, OnProgress);
    try {
        db::execSql(c, sqlText(), paramValues(), &rowsAffected_);
    } catch (const Error&) {
        // When the progress handler stopped the run, its exception or Abort replaces SQLite's
        // interrupt error; otherwise the original error propagates.
        scope.rethrowIfStopped();
        throw;
    }
}

void Query::load()
{
    Connection& c = connection();
    QVector<SnapRow> rows;
    QVector<FieldDef> fieldDefs;
    qint64 affected = 0;
    // Results are built in locals, so members change only after the whole read succeeds. Ids start
    // at 1 and nextId_ continues from there for inserted rows.
    qint64 id = 1;
    {
        ProgressScope scope(c, OnProgress);
        try {
            Cursor cursor(c, sqlText(), paramValues());
            cursor.setSortMemoryLimit(sortLimit_);
            // A statement such as an UPDATE has no result set and cannot be opened.
            if (!cursor.hasResult()) throw Error(ErrEngine, QStringLiteral("The statement gives no result to open"), sqlText());
            fieldDefs = cursor.fields();
            affected = cursor.rowsAffected();
            while (cursor.next()) rows.append(SnapRow{id++, cursor.packedRow(), Row()});
        } catch (const Error&) {
            scope.rethrowIfStopped();
            throw;
        }
    }
    rows_ = std::move(rows);
    nextId_ = id;
    // Ids and positions are new, so the id index must be rebuilt.
    indexValid_ = false;
    rowsAffected_ = affected;
    setDataFields(fieldDefs);
    defs_ = fieldDefs;
    visible_.clear();
    visible_.reserve(rows_.size());
    // Every row starts visible; doRefresh filters it afterwards through rebuildVisible.
    for (int i = 0; i < rows_.size(); ++i) visible_ << i;
}

void Query::doOpen()
{
    try {
        load();
    } catch (...) {
        // Drops any rows still held, so a failed open leaves an empty snapshot.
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
    // Rebuilt on the first lookup after rows_ shifted, in one pass over all rows.
    if (!indexValid_) {
        index_.clear();
        for (int i = 0; i < rows_.size(); ++i) index_.insert(rows_[i].id, i);
        indexValid_ = true;
    }
    return index_.value(key, -1);
}

Row Query::typedRow(const SnapRow& row) const
{
    // An empty packed form marks a row that was edited or inserted, which holds its typed values.
    return row.packed.isEmpty() ? row.values : row.packed.typed(defs_);
}

Row Query::filterRow(const SnapRow& row, const QVector<int>& used) const
{
    if (row.packed.isEmpty()) return row.values;
    Row r(defs_.size());
    for (int s : used) {
        // Only the slots the condition uses are decoded from the packed form; slots outside the
        // row are skipped.
        if (s >= 0 && s < r.size()) r[s] = row.packed.value(s, defs_[s]);
    }
    return r;
}

QVector<int> Query::slotsOf(const FilterExpr& condition) const
{
    QVector<int> out;
    for (const QString& n : condition.fieldNames()) {
        const FilterColumn c = columnFor(n);
        if (!out.contains(c.slot)) out << c.slot;
    }
    return out;
}

void Query::rebuildVisible()
{
    const FilterExpr f = activeFilter().bind([this](const QString& n) { return columnFor(n); });
    visible_.clear();
    // Without a filter every row is shown in rows_ order.
    if (activeFilter().isEmpty()) {
        visible_.reserve(rows_.size());
        for (int i = 0; i < rows_.size(); ++i) visible_ << i;
        return;
    }
    const QVector<int> used = slotsOf(activeFilter());
    for (int i = 0; i < rows_.size(); ++i) {
        if (f.matches(filterRow(rows_[i], used))) visible_ << i;
    }
}

qint64 Query::keyAt(int position)
{
    // 0 for a position outside the visible rows; no row has that id, since ids start at 1.
    if (position < 0 || position >= visible_.size()) return 0;
    return rows_[visible_[position]].id;
}

int Query::positionOf(qint64 key)
{
    const int idx = indexOf(key);
    // -1 both for an unknown id and for a row the filter hides; visible_ is searched linearly.
    return idx < 0 ? -1 : static_cast<int>(visible_.indexOf(idx));
}

std::optional<Row> Query::readRow(qint64 key)
{
    const int idx = indexOf(key);
    if (idx < 0) return std::nullopt;
    return typedRow(rows_[idx]);
}

Row Query::rowAt(int position)
{
    if (position < 0 || position >= visible_.size()) return Row();
    return typedRow(rows_[visible_[position]]);
}

bool Query::packedAt(int position, PackedRow& row)
{
    if (position < 0 || position >= visible_.size()) return false;
    const SnapRow& r = rows_[visible_[position]];
    // Rows held only as typed values have no packed form to give.
    if (r.packed.isEmpty()) return false;
    row = r.packed;
    return true;
}

Row Query::rereadRow(qint64 key)
{
    const int idx = indexOf(key);
    if (idx < 0) throw Error(ErrEngine, QStringLiteral("Record not found"));
    return typedRow(rows_[idx]);
}

qint64 Query::doInsert(const Row& values, int beforePosition)
{
    // The new row goes before the row shown at beforePosition, else at the end. With visible_ [0,
    // 2, 5] and beforePosition 1, it enters rows_ at index 2.
    const int idx = beforePosition >= 0 && beforePosition < visible_.size() ? visible_[beforePosition] : static_cast<int>(rows_.size());
    const qint64 id = nextId_++;
    rows_.insert(idx, SnapRow{id, PackedRow(), values});
    indexValid_ = false;
    // Under a filter the new row is shown only if it matches.
    rebuildVisible();
    return id;
}

bool Query::doUpdate(qint64 key, const Row&, const Row& values, const QVector<bool>&)
{
    const int idx = indexOf(key);
    if (idx < 0) throw Error(ErrEngine, QStringLiteral("Record not found"));
    // An edited row is held typed from now on.
    rows_[idx].values = values;
    rows_[idx].packed = PackedRow();
    // The return says whether the visible rows changed; rows_ keeps its size, so the indexes in
    // visible_ stay valid.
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
    // Later rows shift down by one, so both the id index and visible_ are rebuilt.
    rows_.remove(idx);
    indexValid_ = false;
    rebuildVisible();
}

std::optional<qint64> Query::doFind(const FilterExpr& condition)
{
    const FilterExpr c = condition.bind([this](const QString& n) { return columnFor(n); });
    const QVector<int> used = slotsOf(condition);
    // Searches in shown order and only among shown rows, returning the first match.
    for (int i : visible_) {
        if (c.matches(filterRow(rows_[i], used))) return rows_[i].id;
    }
    return std::nullopt;
}

void Query::doFilterChanged()
{
    rebuildVisible();
}

}  // namespace db
