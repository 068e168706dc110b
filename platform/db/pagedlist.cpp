/*
 * Gives a large select as a cursor that holds only a run of consecutive rows in the list's order,
 * and reads more a page at a time. doOpen prepares the select once to learn its columns, the key
 * column and the order parts, always ending the order with the key. Every page is a fresh
 * statement over the select: keyCondition turns the order values of an anchor row into a
 * condition, and readWhere, readPage and holdAround run it and reset it before returning. The rows
 * held live in rows_, with index_ and frontSeq_ mapping keys to positions, and found_ keeps the
 * last search hit so that the move to it can skip a second read. Writes go to the update table
 * through tableSlot_ and then adjust or refill the rows held.
 */
#include "platform/db/pagedlist.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"

#include <sqlite3.h>

#include <algorithm>

namespace db {

namespace {

// Used by the setters that change the statement's shape, so that they only work while the list is
// closed.
[[noreturn]] void openError()
{
    throw Error(ErrEngine, QStringLiteral("Cannot perform this operation on an open dataset"));
}

// Names the bound value of order part `part`; the ":pl__" prefix is what bindAll looks for to tell
// these apart from the select's own parameters.
QString keyName(int part)
{
    return QStringLiteral(":pl__k%1").arg(part);
}

}  // namespace

PagedList::PagedList() = default;

PagedList::PagedList(const QString& databaseName, const QString& sql) : databaseName_(databaseName), sql_(sql) {}

PagedList::~PagedList()
{
    // Exceptions from close are swallowed here, because a destructor must not throw.
    try {
        close();
    } catch (...) {
    }
}

void PagedList::setDatabaseName(const QString& name)
{
    if (active()) openError();
    databaseName_ = name;
    // Drops the connection so that connection() opens the newly named database on its next call.
    conn_.reset();
}

void PagedList::setSqlText(const QString& sql)
{
    if (active()) openError();
    sql_ = sql;
}

void PagedList::setParam(const QString& name, const QVariant& value)
{
    QString n = name;
    // The leading colon is stripped, so that "nBatch" and ":nBatch" set the same entry.
    if (n.startsWith(QLatin1Char(':'))) n.remove(0, 1);
    params_.insert(n, value);
}

QVariant PagedList::param(const QString& name) const
{
    QString n = name;
    if (n.startsWith(QLatin1Char(':'))) n.remove(0, 1);
    return params_.value(n);
}

void PagedList::setOrder(const QString& fields)
{
    if (active()) openError();
    order_ = fields;
}

void PagedList::setKeyField(const QString& name)
{
    if (active()) openError();
    keyField_ = name;
}

void PagedList::setUpdateTable(const QString& table)
{
    if (active()) openError();
    updateTable_ = table;
}

void PagedList::setPageSize(int rows)
{
    // Values below 2 become 2, so that holdAround's pageSize_ / 2 rows before the anchor is never
    // 0.
    pageSize_ = std::max(2, rows);
}

Connection& PagedList::connection()
{
    // The connection is opened lazily and then kept until the name changes, open fails, or the
    // list closes.
    if (!conn_) conn_ = connectionFor(databaseName_);
    return *conn_;
}

// ---------------------------------------------------------------- open

void PagedList::doOpen()
{
    Connection& c = connection();
    try {
        QVector<ResultColumn> columns;
        QStringList names;
        {
            // The statement only serves to read the columns; its block ends before the work below,
            // so it is destroyed early.
            std::unique_ptr<Statement> st = prepareSql(c, sql_, params_);
            if (!st) throw Error(ErrEngine, QStringLiteral("The statement gives no result to open"), sql_);
            inner_ = st->sql();
            columns = resultColumns(c, *st, sql_);
            for (int i = 0; i < st->columnCount(); ++i) names << st->columnName(i);
        }
        defs_.clear();
        for (const ResultColumn& col : columns) defs_ << col.def;
        columnSql_.clear();
        for (const QString& n : names) columnSql_ << dialect::quoteName(n);

        // Matching ignores case; a name that two result columns share throws instead of picking
        // one of them, because an order or key on it would be ambiguous.
        auto columnOf = [&](const QString& name) {
            int found = -1;
            for (int i = 0; i < names.size(); ++i) {
                if (names[i].compare(name, Qt::CaseInsensitive) != 0) continue;
                if (found >= 0) throw Error(ErrEngine, QStringLiteral("The list's column '%1' is not unique").arg(name), sql_);
                found = i;
            }
            if (found < 0) throw Error(ErrEngine, QStringLiteral("Field '%1' not found in the list").arg(name), sql_);
            return found;
        };
        keyColumn_ = columnOf(keyField_);
        parts_.clear();
        for (const QString& item : splitFieldList(order_)) {
            QStringList words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            OrderPart part;
            if (words.size() == 2 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0) {
                part.descending = true;
            } else if (words.size() == 2 && words[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0) {
            } else if (words.size() != 1) {
                throw Error(ErrEngine, QStringLiteral("'%1' is no column of an order").arg(item), sql_);
            }
            part.column = columnOf(words[0]);
            part.sql = columnSql_[part.column];
            // Example: with order "date desc;record desc;invno" and key "record", only "date desc"
            // is taken here; "invno" is dropped, and the key is appended below.
            if (part.column == keyColumn_) break;  // the key tells the rows apart: nothing after it counts
            parts_ << part;
        }
        // The key is always the last part, so that no two rows compare equal and "after the
        // anchor" is exact.
        if (parts_.isEmpty() || parts_.last().column != keyColumn_) {
            OrderPart key;
            key.column = keyColumn_;
            key.sql = columnSql_[keyColumn_];
            // A key already named in the order keeps its direction.
            for (const QString& item : splitFieldList(order_)) {
                const QStringList words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (words.value(0).compare(keyField_, Qt::CaseInsensitive) == 0) {
                    // When the order names the key more than once, the last mention decides; when
                    // it does not name the key, the key stays ascending.
                    key.descending = words.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
                }
            }
            parts_ << key;
        }

        tableSlot_ = QVector<int>(defs_.size(), -1);
        tableDefs_.clear();
        if (!updateTable_.isEmpty()) {
            const TableDef def = readTableDef(c, updateTable_);
            tableDefs_ = def.fields;
            for (int i = 0; i < defs_.size(); ++i) {
                // Columns the select computes or takes from another table
                // keep their own name apart; a column named as a field of the
                // table is that field.
                const int f = def.fieldIndex(names[i]);
                // Only the first column that matches a field is given it; a later column with the
                // same name keeps -1 and is not written.
                if (f >= 0 && !tableSlot_.contains(f)) tableSlot_[i] = f;
            }
        }
        setDataFields(defs_);
        found_.reset();
        rows_.clear();
        indexValid_ = false;
        atStart_ = atEnd_ = true;
    } catch (...) {
        // A failed open gives up its connection, so that the next open starts again from the
        // database name.
        conn_.reset();
        throw;
    }
}

void PagedList::doClose()
{
    found_.reset();
    rows_.clear();
    index_.clear();
    indexValid_ = false;
    atStart_ = atEnd_ = true;
    conn_.reset();
}

// ---------------------------------------------------------------- statements

QString PagedList::orderBy(bool reversed) const
{
    QStringList out;
    // A part is descending when its own direction and `reversed` differ. Example: for parts date
    // desc, record asc, reversed gives "date, record DESC".
    for (const OrderPart& p : parts_) out << p.sql + ((p.descending != reversed) ? QStringLiteral(" DESC") : QString());
    return out.join(QStringLiteral(", "));
}

QString PagedList::baseWhere(QVariantList& positional) const
{
    positional = filterParams_;
    // "1" stands for no filter, so that callers can always append " AND ..." to it.
    return filterSql_.isEmpty() ? QStringLiteral("1") : filterSql_;
}

// The rows after (or before) the anchor row in the list's order, as a
// condition on the order columns. SQLite puts nulls before every value, so
// an ascending column after a null goes on with every non-null value and a
// descending one ends with its nulls. The leading column is compared as a
// range where it can be, so that an index on it is used.
QString PagedList::keyCondition(From from, const PackedRow& anchor, QVariantMap& values, bool* nullsFollow) const
{
    // After and AtOrAfter both move forward; only Before moves against the order.
    const bool forward = from != From::Before;
    if (nullsFollow) *nullsFollow = false;
    QString rest;
    // The condition is built from the last part inward, each earlier part wrapping the one after
    // it. Example: for date asc, record asc, From::After gives (date >= k0 AND (date > k0 OR
    // (record > k1))).
    for (int i = static_cast<int>(parts_.size()) - 1; i >= 0; --i) {
        const OrderPart& p = parts_[i];
        const QVariant v = rawValue(anchor.cell(p.column));
        const QString name = keyName(i);
        // Every part's value is put in the map, even when the condition built does not use it;
        // bindAll binds only the names that appear in the statement.
        values.insert(name, v);
        const bool up = forward != p.descending;  // moving towards larger values
        const bool last = i == parts_.size() - 1;
        const QString& c = p.sql;
        if (last) {
            // Only the innermost comparison can include the anchor itself; the outer parts always
            // need a strict step or an equal value.
            const bool inclusive = from == From::AtOrAfter;
            // This is the case where the order is the key alone and the read moves toward smaller
            // values.
            if (i == 0 && !up && !isNull(v)) {
                // The leading column alone: a range; its nulls are read
                // apart (nullsFollow).
                if (nullsFollow) *nullsFollow = true;
                rest = QStringLiteral("(%1 %2 %3)").arg(c, inclusive ? QStringLiteral("<=") : QStringLiteral("<"), name);
                continue;
            }
            if (isNull(v)) {
                // A null key: rows with a value come after it going up.
                rest = up ? QStringLiteral("(%1 IS NOT NULL%2)").arg(c, inclusive ? QStringLiteral(" OR %1 IS NULL").arg(c) : QString())
                          : (inclusive ? QStringLiteral("(%1 IS NULL)").arg(c) : QStringLiteral("0"));
            } else {
                const QString op = up ? (inclusive ? QStringLiteral(">=") : QStringLiteral(">"))
                                      : (inclusive ? QStringLiteral("<=") : QStringLiteral("<"));
                rest = up ? QStringLiteral("(%1 %2 %3)").arg(c, op, name)
                          : QStringLiteral("(%1 %2 %3 OR %1 IS NULL)").arg(c, op, name);
            }
            continue;
        }
        // Going up from a null, every non-null value follows, and so do the nulls that tie with
        // it, provided the inner parts place them after. Going down from a null, only the nulls
        // that tie can follow.
        if (isNull(v)) {
            rest = up ? QStringLiteral("(%1 IS NOT NULL OR (%1 IS NULL AND %2))").arg(c, rest)
                      : QStringLiteral("(%1 IS NULL AND %2)").arg(c, rest);
        } else if (up) {
            // The leading >= is redundant with the OR, but it gives SQLite a range it can take
            // from an index.
            rest = QStringLiteral("(%1 >= %2 AND (%1 > %2 OR %3))").arg(c, name, rest);
        } else if (i == 0) {
            // Towards the nulls on the leading column: a range the index
            // can serve (an OR with the nulls would scan the whole index);
            // the nulls, which all lie beyond, are read apart.
            if (nullsFollow) *nullsFollow = true;
            rest = QStringLiteral("(%1 <= %2 AND (%1 < %2 OR %3))").arg(c, name, rest);
        } else {
            // On a later part no range is needed, so the nulls, which come last going down, are
            // included in the same condition.
            rest = QStringLiteral("(%1 < %2 OR %1 IS NULL OR (%1 = %2 AND %3))").arg(c, name, rest);
        }
    }
    return rest;
}

void PagedList::bindAll(Statement& st, const QVariantMap& named, const QVariantList& positional) const
{
    // The select's own named parameters are bound first. The loop then fills nameless "?" from
    // `positional`, in the order they occur in the statement, and the ":pl__" names from `named`.
    bindParameters(st, params_);
    int next = 0;
    for (int i = 1; i <= st.parameterCount(); ++i) {
        const QString n = st.parameterName(i);
        if (n.isEmpty()) {
            st.bind(i, positional.value(next++));
        } else if (n.startsWith(QLatin1String(":pl__"))) {
            st.bind(i, named.value(n));
        }
    }
}

std::vector<PagedList::Held> PagedList::readWhere(const QString& condition, const QVariantMap& named, bool reversed, int count)
{
    QVariantList positional;
    QString where = baseWhere(positional);
    if (!condition.isEmpty()) where += QStringLiteral(" AND ") + condition;
    // The count is written into the text rather than bound. The select is wrapped as a subquery,
    // so that its result column names can be used in the condition and in the order.
    Statement st(*conn_, QStringLiteral("SELECT * FROM (%1) AS \"pl__q\" WHERE %2 ORDER BY %3 LIMIT %4")
                             .arg(inner_, where, orderBy(reversed), QString::number(count)));
    bindAll(st, named, positional);
    std::vector<Held> out;
    const int n = static_cast<int>(defs_.size());
    PackedRows packer;
    try {
        while (st.step()) {
            Held h;
            // The key is read as a 64-bit integer straight from the key column, whatever that
            // column's declared type.
            h.key = sqlite3_column_int64(st.handle(), keyColumn_);
            h.row = packer.add(st.handle(), 0, n);
            out.push_back(std::move(h));
        }
    } catch (...) {
        // The statement is reset on failure as well, so that no read lock outlives the call.
        st.reset();
        throw;
    }
    st.reset();
    return out;
}

std::vector<PagedList::Held> PagedList::readPage(From from, const PackedRow* anchor, int count)
{
    // End and Before read against the order, so that a LIMIT takes the rows nearest the end or the
    // anchor; the reverse at the end puts them back in list order.
    const bool reversed = from == From::End || from == From::Before;
    QVariantMap named;
    bool nullsFollow = false;
    const QString cond = anchor && from != From::Start && from != From::End ? keyCondition(from, *anchor, named, &nullsFollow)
                                                                            : QString();
    std::vector<Held> out = readWhere(cond, named, reversed, count);
    if (nullsFollow && static_cast<int>(out.size()) < count) {
        // The rows with a null leading column all lie beyond the condition's rows, so they fill
        // the rest of the page. Example: count 100 with 60 from the condition reads up to 40
        // nulls.
        for (Held& h : readWhere(nullRegion(), {}, reversed, count - static_cast<int>(out.size()))) out.push_back(std::move(h));
    }
    if (reversed) std::reverse(out.begin(), out.end());
    return out;
}

QString PagedList::nullRegion() const
{
    // No anchor bound is needed here: this is only used when the anchor's leading value is not
    // null and the read moves toward the nulls, so every null row lies beyond it.
    return QStringLiteral("(%1 IS NULL)").arg(parts_.first().sql);
}

std::optional<PackedRow> PagedList::readByKey(qint64 key)
{
    // A search that just found this key returns its row without a second read.
    if (found_ && found_->key == key) return found_->row;
    QVariantList positional;
    const QString where = baseWhere(positional);
    // The row is also checked against the filter, so that a row the filter leaves out is not
    // found.
    Statement st(*conn_, QStringLiteral("SELECT * FROM (%1) AS \"pl__q\" WHERE %2 = :pl__key AND %3 LIMIT 1")
                             .arg(inner_, columnSql_[keyColumn_], where));
    bindAll(st, {{QStringLiteral(":pl__key"), key}}, positional);
    std::optional<PackedRow> out;
    try {
        if (st.step()) out = PackedRow::fromStatement(st.handle(), 0, static_cast<int>(defs_.size()));
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return out;
}

// ---------------------------------------------------------------- the rows held

void PagedList::rebuildIndex()
{
    index_.clear();
    index_.reserve(static_cast<qsizetype>(rows_.size()));
    // Places restart at the positions themselves; fetchBefore then lowers frontSeq_ for rows added
    // at the front.
    frontSeq_ = 0;
    for (size_t i = 0; i < rows_.size(); ++i) index_.insert(rows_[i].key, static_cast<qint64>(i));
    indexValid_ = true;
}

void PagedList::changedRows(int before)
{
    // The index follows rows read on at either end (fetchMore, fetchBefore).
    rowsChanged();
    // `before` is the number of rows added at the front (0 from fetchMore), so that listeners can
    // shift their positions.
    notify(DataChange::RowsFetched, before);
}

void PagedList::holdFromStart()
{
    std::vector<Held> page = readPage(From::Start, nullptr, pageSize_);
    atStart_ = true;
    // A short page means the list ended. Example: with pageSize_ 100, a page of 37 rows sets
    // atEnd_.
    atEnd_ = static_cast<int>(page.size()) < pageSize_;
    rows_.assign(std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    indexValid_ = false;
}

bool PagedList::holdAround(const PackedRow& anchor)
{
    // One statement for both sides, so that a jump takes the folder's read
    // lock once: the rows before the anchor (nearest first) and a page from
    // it, told apart by the first column.
    const int before = pageSize_ / 2;
    QVariantList positional;
    const QString where = baseWhere(positional);
    // The filter's "?" appear once in each half of the union, so its values are bound twice, in
    // statement order.
    positional += positional;
    QVariantMap named;
    bool headNulls = false;
    const QString head = keyCondition(From::Before, anchor, named, &headNulls);
    bool tailNulls = false;
    // Both conditions write the same keyName entries with the same anchor values, so sharing
    // `named` loses nothing.
    const QString tail = keyCondition(From::AtOrAfter, anchor, named, &tailNulls);
    Statement st(*conn_, QStringLiteral("SELECT 0, * FROM (SELECT * FROM (%1) AS \"pl__q\" WHERE %2 AND %3 ORDER BY %4 LIMIT %5) "
                                        "UNION ALL SELECT 1, * FROM (SELECT * FROM (%1) AS \"pl__q\" WHERE %2 AND %6 ORDER BY %7 LIMIT %8)")
                             .arg(inner_, where, head, orderBy(true), QString::number(before), tail, orderBy(false),
                                  QString::number(pageSize_)));
    bindAll(st, named, positional);
    std::vector<Held> headRows;
    std::vector<Held> tailRows;
    const int n = static_cast<int>(defs_.size());
    PackedRows packer;
    try {
        while (st.step()) {
            Held h;
            // Every column is shifted by one because of the leading 0/1 tag, which tells the two
            // halves apart.
            h.key = sqlite3_column_int64(st.handle(), keyColumn_ + 1);
            h.row = packer.add(st.handle(), 1, n);
            (sqlite3_column_int(st.handle(), 0) == 0 ? headRows : tailRows).push_back(std::move(h));
        }
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    // The anchor is included in the tail, so an empty tail means no row now lies at or after the
    // anchor's place.
    if (tailRows.empty()) return false;  // the row is not in the list
    if (tailNulls && static_cast<int>(tailRows.size()) < pageSize_) {
        for (Held& h : readWhere(nullRegion(), {}, false, pageSize_ - static_cast<int>(tailRows.size()))) tailRows.push_back(std::move(h));
    }
    if (headNulls && static_cast<int>(headRows.size()) < before) {
        for (Held& h : readWhere(nullRegion(), {}, true, before - static_cast<int>(headRows.size()))) headRows.push_back(std::move(h));
    }
    // The head is read nearest first, so it is reversed into rows_. A head shorter than `before`
    // means the start of the list was reached.
    atStart_ = static_cast<int>(headRows.size()) < before;
    atEnd_ = static_cast<int>(tailRows.size()) < pageSize_;
    rows_.clear();
    for (auto it = headRows.rbegin(); it != headRows.rend(); ++it) rows_.push_back(std::move(*it));
    for (Held& h : tailRows) rows_.push_back(std::move(h));
    indexValid_ = false;
    return true;
}

int PagedList::fetchMore()
{
    if (!active() || atEnd_) return 0;
    std::vector<Held> page = rows_.empty() ? readPage(From::Start, nullptr, pageSize_)
                                           : readPage(From::After, &rows_.back().row, pageSize_);
    // atEnd_ is judged on the page as read, before any repeated rows are dropped.
    atEnd_ = static_cast<int>(page.size()) < pageSize_;
    // A row another workstation moved since it was read may come again:
    // it is held once, where it was.
    if (!indexValid_) rebuildIndex();
    int added = 0;
    for (Held& h : page) {
        if (index_.contains(h.key)) continue;
        // The place is frontSeq_ plus the position. Example: frontSeq_ -3 with 10 rows gives place
        // 7, which positionOf turns back into position 10.
        index_.insert(h.key, frontSeq_ + static_cast<qint64>(rows_.size()));
        rows_.push_back(std::move(h));
        ++added;
    }
    if (added > 0) changedRows(0);
    return added;
}

int PagedList::fetchBefore()
{
    if (!active() || atStart_ || rows_.empty()) return 0;
    std::vector<Held> page = readPage(From::Before, &rows_.front().row, pageSize_);
    atStart_ = static_cast<int>(page.size()) < pageSize_;
    if (!indexValid_) rebuildIndex();
    int added = 0;
    // The page is walked nearest first, each row taking the next lower place. Example: from
    // frontSeq_ 0, rows a,b,c take c -1, b -2, a -3, and positionOf(a) is then 0.
    for (auto it = page.rbegin(); it != page.rend(); ++it) {
        if (index_.contains(it->key)) continue;
        index_.insert(it->key, --frontSeq_);
        rows_.push_front(std::move(*it));
        ++added;
    }
    if (added > 0) changedRows(added);
    return added;
}

bool PagedList::fetchToward(int position, int distance)
{
    int got = 0;
    if (distance > 0) {
        while (!atEnd_ && position + distance >= static_cast<int>(rows_.size())) {
            const int n = fetchMore();
            // A page that adds nothing although the list goes on (every row already held) stops
            // the loop instead of reading the same page again.
            if (n == 0 && !atEnd_) break;
            got += n;
        }
    } else if (distance < 0) {
        int p = position;
        while (!atStart_ && p + distance < 0) {
            const int n = fetchBefore();
            if (n == 0 && !atStart_) break;
            // Rows added at the front shift the position. Example: position 5 with distance -20
            // needs rows; after 100 rows come in, p is 105 and the loop stops.
            p += n;
            got += n;
        }
    }
    return got > 0;
}

bool PagedList::seekEnd(bool last)
{
    // When the rows held already reach that end, nothing is read and the cursor can move within
    // them.
    if (last ? atEnd_ : atStart_) return false;
    if (last) {
        std::vector<Held> page = readPage(From::End, nullptr, pageSize_);
        atEnd_ = true;
        // The last page is read against the order and reversed, so it ends at the list's last row;
        // only a short page reaches the start.
        atStart_ = static_cast<int>(page.size()) < pageSize_;
        rows_.assign(std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    } else {
        holdFromStart();
    }
    indexValid_ = false;
    rowsChanged();
    notify(DataChange::Reset);
    return true;
}

bool PagedList::bringIn(qint64 key)
{
    // A row already held is not read again; any stale search hit is dropped either way.
    if (positionOf(key) >= 0) {
        found_.reset();
        return false;
    }
    const std::optional<PackedRow> row = readByKey(key);
    // found_ serves only the read just done, since the rows around the row are then held.
    found_.reset();
    if (!row || !holdAround(*row)) return false;
    rowsChanged();
    notify(DataChange::Reset);
    return true;
}

bool PagedList::hasKey(qint64 key)
{
    return positionOf(key) >= 0 || readByKey(key).has_value();
}

qint64 PagedList::keyAt(int position)
{
    // Positions outside the rows held give key 0.
    if (position < 0 || position >= static_cast<int>(rows_.size())) return 0;
    return rows_[static_cast<size_t>(position)].key;
}

int PagedList::positionOf(qint64 key)
{
    // The index is rebuilt lazily after any change that invalidated it.
    if (!indexValid_) rebuildIndex();
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? -1 : static_cast<int>(it.value() - frontSeq_);
}

bool PagedList::packedAt(int position, PackedRow& row)
{
    if (position < 0 || position >= static_cast<int>(rows_.size())) return false;
    row = rows_[static_cast<size_t>(position)].row;
    return true;
}

std::optional<Row> PagedList::readRow(qint64 key)
{
    const int p = positionOf(key);
    if (p >= 0) return rows_[static_cast<size_t>(p)].row.typed(defs_);
    const std::optional<PackedRow> r = readByKey(key);
    if (!r) return std::nullopt;
    return r->typed(defs_);
}

Row PagedList::rereadRow(qint64 key)
{
    // The search hit is dropped first, so that the row is really read again rather than taken from
    // it.
    found_.reset();
    const std::optional<PackedRow> r = readByKey(key);
    if (!r) {
        throw recordDeletedError(updateTable_);
    }
    return r->typed(defs_);
}

// ---------------------------------------------------------------- writes

void PagedList::checkWritable() const
{
    if (updateTable_.isEmpty()) throw Error(ErrEngine, QStringLiteral("The list cannot be modified: it names no table to write"));
}

FieldValues PagedList::tableValues(const Row& values, const QVector<bool>* only) const
{
    FieldValues out;
    for (int i = 0; i < defs_.size(); ++i) {
        const int f = tableSlot_.value(i, -1);
        if (f < 0) continue;
        if (only && !only->value(i)) continue;
        const FieldDef& def = tableDefs_[f];
        const QVariant v = values.value(i);
        if (!only && def.type == FieldType::AutoInc && isNull(v)) continue;
        out << qMakePair(def.name, v);
    }
    return out;
}

// The position to insert before is not used: where the row lands is decided by the order.
qint64 PagedList::doInsert(const Row& values, int)
{
    found_.reset();
    checkWritable();
    return insertRow(*conn_, updateTable_, tableValues(values, nullptr));
}

bool PagedList::doUpdate(qint64 key, const Row& original, const Row& values, const QVector<bool>& changed)
{
    found_.reset();
    checkWritable();
    updateRow(*conn_, updateTable_, key, tableValues(original, nullptr), tableValues(values, &changed));
    const int p = positionOf(key);
    bool moved = false;
    for (const OrderPart& part : parts_) moved = moved || changed.value(part.column);
    // Any filter may drop the edited row, so the row is treated as moved whenever a filter is set.
    if (!filterSql_.isEmpty()) moved = true;
    // Returns true when the row is not held after the call, false when it was refreshed in place.
    if (p < 0) return true;
    // The row is read again through the select (joined columns too); it
    // stays where it is unless its order changed, in which case the rows
    // around its new place are held (bringIn, from Post).
    const std::optional<PackedRow> fresh = readByKey(key);
    if (!fresh || moved) {
        rows_.erase(rows_.begin() + p);
        indexValid_ = false;
        rowsChanged();
        // When the last held row leaves while the list holds more rows elsewhere, the list is held
        // again from its start.
        if (rows_.empty() && !(atStart_ && atEnd_)) holdFromStart();
        return true;
    }
    rows_[static_cast<size_t>(p)].row = *fresh;
    return false;
}

void PagedList::doDelete(qint64 key, const Row& original)
{
    found_.reset();
    checkWritable();
    deleteRow(*conn_, updateTable_, key, tableValues(original, nullptr));
    const int p = positionOf(key);
    if (p < 0) return;
    // A copy of the deleted row is kept, because its order values anchor the refill below.
    const PackedRow gone = rows_[static_cast<size_t>(p)].row;
    rows_.erase(rows_.begin() + p);
    indexValid_ = false;
    rowsChanged();
    // The rows held went with it: the rows after it are read, else the ones
    // before.
    if (rows_.empty() && !(atStart_ && atEnd_)) {
        std::vector<Held> page = readPage(From::After, &gone, pageSize_);
        if (page.empty()) {
            atEnd_ = true;
            page = readPage(From::Before, &gone, pageSize_);
            atStart_ = static_cast<int>(page.size()) < pageSize_;
        } else {
            atStart_ = false;
            atEnd_ = static_cast<int>(page.size()) < pageSize_;
        }
        rows_.assign(std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    }
}

// ---------------------------------------------------------------- searching, filter, refresh

std::optional<qint64> PagedList::doFind(const FilterExpr& condition)
{
    QVariantList positional;
    const QString where = baseWhere(positional);
    // The search's "?" values follow the filter's in `positional`, matching their order in the
    // statement.
    const QString cond = condition.bind([this](const QString& n) { return columnFor(n); }).toSql(positional);
    Statement st(*conn_, QStringLiteral("SELECT * FROM (%1) AS \"pl__q\" WHERE %2 AND (%3) ORDER BY %4 LIMIT 1")
                             .arg(inner_, where, cond, orderBy(false)));
    bindAll(st, {}, positional);
    // The row found is kept: a search is followed by a move to it, which
    // then reads nothing more than the rows around it.
    found_.reset();
    try {
        if (st.step()) {
            found_ = Held{sqlite3_column_int64(st.handle(), keyColumn_),
                          PackedRow::fromStatement(st.handle(), 0, static_cast<int>(defs_.size()))};
        }
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    if (!found_) return std::nullopt;
    return found_->key;
}

void PagedList::doFilterChanged()
{
    found_.reset();
    filterParams_.clear();
    filterSql_.clear();
    const FilterExpr& f = activeFilter();
    const QString sql = f.bind([this](const QString& n) { return columnFor(n); }).toSql(filterParams_);
    // A filter that gives no text or only "1" leaves filterSql_ empty, so no filter is applied.
    if (!sql.trimmed().isEmpty() && sql != QLatin1String("1")) filterSql_ = QStringLiteral("(%1)").arg(sql);
    holdFromStart();
}

void PagedList::doRefresh()
{
    found_.reset();
    // The rows around the current one are read again; where it has gone,
    // the list starts over.
    const qint64 key = recordId();
    std::optional<PackedRow> anchor;
    // The current row is read again only when it is held; a row that has left the list gives no
    // anchor, and the list then starts over.
    if (key >= 0 && positionOf(key) >= 0) anchor = readByKey(key);
    if (!anchor || !holdAround(*anchor)) holdFromStart();
    rowsChanged();
}

}  // namespace db
