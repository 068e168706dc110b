/*
 * Table is a dataset over one engine table, read through the calling thread's SQLite connection.
 * Opening reads the table definition and its schema and builds the FROM target, the column list,
 * the sort order and the WHERE clause. Rows are addressed by position through ids_, the rowids of
 * the rows that pass the range and filter, kept in index order; ids_ is read again only after an
 * order, range, filter or write change makes it stale. Row contents come from a block of up to 128
 * rows around a position, then a per-row cache, then a one-row query. A stamp of SQLite's data
 * version, total changes and the connection's rollback count lets checkChanges drop all of this
 * when the data has changed outside the table's own writes.
 */
#include "platform/db/table.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>

namespace db {

namespace {

// Also the number of "?" marks in the IN statement that reads a block outside RecordID order.
constexpr int kBlock = 128;        // rows read at once
// When the cache reaches this many rows it is cleared as a whole rather than trimmed.
constexpr int kCacheRows = 8192;   // rows kept before the cache starts over

bool isRecordId(const QString& name)
{
    return name.compare(QLatin1String("RecordID"), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void openError()
{
    throw Error(ErrEngine, QStringLiteral("Cannot perform this operation on an open dataset"));
}

}  // namespace

Table::Table() = default;

Table::Table(const QString& databaseName, const QString& tableName) : databaseName_(databaseName), tableName_(tableName) {}

Table::~Table()
{
    // close() may throw, and an exception must not leave a destructor.
    try {
        close();
    } catch (...) {
    }
}

void Table::setDatabaseName(const QString& name)
{
    if (active()) openError();
    databaseName_ = name;
    // The connection belongs to the old database name; connection() fetches a new one on its next
    // call.
    conn_.reset();
}

void Table::setTableName(const QString& name)
{
    if (active()) openError();
    tableName_ = name;
}

Connection& Table::connection()
{
    if (!conn_) conn_ = connectionFor(databaseName_);
    return *conn_;
}

// ---------------------------------------------------------------- order

void Table::resolveOrder()
{
    QVector<OrderPart> order;
    // Returns the name as the definition spells it; RecordID is the rowid and needs no field.
    auto fieldName = [this](const QString& n) {
        if (isRecordId(n)) return QStringLiteral("RecordID");
        const FieldDef* f = def_.findField(n);
        if (!f) throw Error(ErrEngine, QStringLiteral("Field '%1' not found in table '%2'").arg(n, tableName_));
        return f->name;
    };
    // An explicit field list takes precedence over an index name; its fields sort ascending and
    // with case.
    if (!indexFieldNames_.trimmed().isEmpty()) {
        for (const QString& n : splitFieldList(indexFieldNames_)) {
            OrderPart p;
            p.name = fieldName(n);
            order << p;
        }
    } else {
        const IndexDef* idx = nullptr;
        for (const IndexDef& i : def_.indexes) {
            // An empty index name selects the primary index; if there is none the order falls back
            // to RecordID below.
            if (indexName_.isEmpty() ? i.primary : i.name.compare(indexName_, Qt::CaseInsensitive) == 0) {
                idx = &i;
                break;
            }
        }
        if (!idx && !indexName_.isEmpty()) {
            throw Error(ErrEngine, QStringLiteral("Index '%1' not found in table '%2'").arg(indexName_, tableName_));
        }
        if (idx) {
            for (const QString& f : idx->fields) {
                OrderPart p;
                p.name = fieldName(f);
                // The index-wide descending flag applies only when no per-field list exists: a
                // descending index on (A, B) listing only B sorts A ascending and B descending.
                p.descending = idx->descending && idx->descendingFields.isEmpty();
                for (const QString& d : idx->descendingFields) {
                    if (d.compare(f, Qt::CaseInsensitive) == 0) p.descending = true;
                }
                // RecordID is an integer and is never compared without case.
                p.noCase = idx->caseInsensitive && !isRecordId(f);
                order << p;
            }
        }
    }
    if (order.isEmpty()) {
        OrderPart p;
        p.name = QStringLiteral("RecordID");
        order << p;
    }
    // order_ is replaced only after every name has resolved, so a throw leaves the previous order
    // in place, which the rollbacks in setIndexName and setIndexFieldNames rely on.
    order_ = order;
}

QStringList Table::indexFields() const
{
    QStringList out;
    for (const OrderPart& p : order_) out << p.name;
    return out;
}

QString Table::orderSql() const
{
    QStringList parts;
    for (const OrderPart& p : order_) {
        QString c = isRecordId(p.name) ? QStringLiteral("rowid") : dialect::quoteName(p.name);
        if (p.noCase) c += QStringLiteral(" COLLATE NOCASE");
        if (p.descending) c += QStringLiteral(" DESC");
        parts << c;
    }
    // rowid is appended as a tie-breaker so rows with equal keys keep a fixed order between reads;
    // an order of a case-insensitive Name then Date descending gives the quoted Name COLLATE
    // NOCASE, the quoted Date DESC, then rowid.
    if (!isRecordId(order_.last().name)) parts << QStringLiteral("rowid");
    return parts.join(QStringLiteral(", "));
}

QString Table::columnsSql() const
{
    QStringList cols;
    for (const FieldDef& f : def_.fields) cols << dialect::quoteName(f.name);
    // With no fields the SELECT still needs a column, so the statement stays valid.
    return cols.isEmpty() ? QStringLiteral("NULL") : cols.join(QStringLiteral(", "));
}

void Table::orderChanged()
{
    checkBrowseMode();
    resolveOrder();
    // A range is stated in the old key's fields, so it no longer applies.
    rangeOn_ = false;
    rebuildWhere();
    idsValid_ = false;
    rowsChanged();
    notify(DataChange::Reset);
}

void Table::setIndexName(const QString& name)
{
    const QString oldName = indexName_;
    const QString oldFields = indexFieldNames_;
    indexName_ = name;
    indexFieldNames_.clear();
    // A closed table only stores the name; the order is resolved when it opens.
    if (!active()) return;
    try {
        orderChanged();
    } catch (...) {
        // The old names are restored and resolved again so order_ matches them.
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        resolveOrder();
        throw;
    }
}

void Table::setIndexFieldNames(const QString& fields)
{
    const QString oldName = indexName_;
    const QString oldFields = indexFieldNames_;
    indexFieldNames_ = fields;
    indexName_.clear();
    if (!active()) return;
    try {
        orderChanged();
    } catch (...) {
        // Same rollback as in setIndexName.
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        resolveOrder();
        throw;
    }
}

// ---------------------------------------------------------------- conditions

FilterColumn Table::columnFor(const QString& name) const
{
    // RecordID has no column of its own; filters reach it as the rowid, a large integer.
    if (isRecordId(name)) {
        FilterColumn c;
        c.sql = QStringLiteral("rowid");
        c.type = FieldType::LargeInt;
        return c;
    }
    return DataSet::columnFor(name);
}

// Rows at or after (lower) or at or before (upper) the key in index order,
// comparing the fields from `from` on (the ones before are equal already).
FilterExpr Table::keyBound(const QVariantList& values, int from, bool lower) const
{
    // Only as many fields as both the values and the order have take part; the expression is built
    // from the last of them back to from.
    const int k = std::min(static_cast<int>(values.size()), static_cast<int>(order_.size()));
    FilterExpr node;
    for (int i = k - 1; i >= from; --i) {
        const OrderPart& o = order_[i];
        const bool up = lower != o.descending;
        if (i == k - 1) {
            // The last field compares inclusively; earlier ones compare strictly, or equal and
            // then the rest. For order (A, B), values (1, 2), from 0, lower gives A > 1 OR (A = 1
            // AND B >= 2); a descending field swaps the operators.
            node = FilterExpr::compare(o.name, up ? CompareOp::Ge : CompareOp::Le, values[i], o.noCase);
        } else {
            node = FilterExpr::anyOf({FilterExpr::compare(o.name, up ? CompareOp::Gt : CompareOp::Lt, values[i], o.noCase),
                                      FilterExpr::allOf({FilterExpr::compare(o.name, CompareOp::Eq, values[i], o.noCase), node})});
        }
    }
    return node;
}

void Table::rebuildWhere()
{
    QVector<FilterExpr> parts;
    if (rangeOn_) {
        int eq = 0;
        // Leading fields that are equal in start and end become plain equality tests and the
        // bounds begin after them: start (5, 1) and end (5, 9) give A = 5, B >= 1 and B <= 9.
        while (eq < rangeStart_.size() && eq < rangeEnd_.size() && eq < order_.size() && rangeStart_[eq] == rangeEnd_[eq]) {
            parts << FilterExpr::compare(order_[eq].name, CompareOp::Eq, rangeStart_[eq], order_[eq].noCase);
            ++eq;
        }
        parts << keyBound(rangeStart_, eq, true) << keyBound(rangeEnd_, eq, false);
    }
    parts << activeFilter();
    const FilterExpr all = FilterExpr::allOf(parts);
    // doUpdate uses these names to tell whether a changed field can move a row out of the filtered
    // set.
    whereFields_ = all.fieldNames();
    whereParams_.clear();
    // toSql appends the bound values in the order of their placeholders in whereSql_.
    whereSql_ = all.bind([this](const QString& n) { return columnFor(n); }).toSql(whereParams_);
    // The RecordID block statement has whereSql_ built into it, so it must be prepared again.
    rangeBlock_.reset();
}

void Table::setRange(const QVariantList& startValues, const QVariantList& endValues)
{
    checkActive();
    checkBrowseMode();
    rangeStart_ = startValues;
    rangeEnd_ = endValues;
    rangeOn_ = true;
    rebuildWhere();
    idsValid_ = false;
    rowsChanged();
    notify(DataChange::Reset);
    first();
}

void Table::cancelRange()
{
    if (!rangeOn_) return;
    rangeOn_ = false;
    // A closed table only forgets the range.
    if (!active()) return;
    checkBrowseMode();
    rebuildWhere();
    idsValid_ = false;
    rowsChanged();
    notify(DataChange::Reset);
    first();
}

bool Table::findKey(const QVariantList& keyValues)
{
    checkActive();
    checkBrowseMode();
    // Between one value and one per order field; fewer values match on a leading part of the key.
    if (keyValues.isEmpty() || keyValues.size() > order_.size()) {
        throw Error(ErrEngine, QStringLiteral("%1 key values for an index of %2 fields").arg(keyValues.size()).arg(order_.size()));
    }
    QVector<FilterExpr> parts;
    for (int i = 0; i < keyValues.size(); ++i) {
        parts << FilterExpr::compare(order_[i].name, CompareOp::Eq, keyValues[i], order_[i].noCase);
    }
    // Stale state is dropped first so the position found matches ids_ afterwards.
    checkChanges();
    const std::optional<qint64> key = doFind(FilterExpr::allOf(parts));
    if (!key) return false;
    moveToKey(*key);
    return true;
}

void Table::findNearest(const QVariantList& keyValues)
{
    checkActive();
    checkBrowseMode();
    checkChanges();
    // The first row at or after the key in index order; when none exists the table moves to its
    // last row.
    const std::optional<qint64> key = doFind(keyBound(keyValues, 0, true));
    if (key) moveToKey(*key);
    else last();
}

// ---------------------------------------------------------------- rows

Table::Stamp Table::currentStamp() const
{
    Stamp s;
    // Without a connection the default stamp is returned.
    if (!conn_) return s;
    // The data version of the table's schema changes when another connection commits to that file;
    // total changes count this connection's writes; the rollback count covers rollbacks, which
    // undo writes without raising either.
    sqlite3_file_control(conn_->handle(), schemaUtf8_.constData(), SQLITE_FCNTL_DATA_VERSION, &s.dataVersion);
    s.changes = sqlite3_total_changes64(conn_->handle());
    s.rollbacks = conn_->rollbackCount();
    return s;
}

void Table::checkChanges()
{
    if (!conn_ || !active()) return;
    const Stamp s = currentStamp();
    if (s == stamp_) return;
    stamp_ = s;
    // Any change empties the cache, the block and the row list, since any row may have changed.
    cache_.clear();
    dropBlock();
    idsValid_ = false;
    rowsChanged();
}

void Table::ensureIds()
{
    if (idsValid_) return;
    ids_.clear();
    // The block is addressed by positions in ids_, so it cannot survive a new list.
    dropBlock();
    // Reads every rowid that passes the range and filter; this full read is the cost rowCount,
    // keyAt and positionOf pay once per stale list.
    Statement st(*conn_, QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3").arg(from_, whereSql_, orderSql()));
    for (int i = 0; i < whereParams_.size(); ++i) st.bind(i + 1, whereParams_[i]);
    while (st.step()) ids_ << sqlite3_column_int64(st.handle(), 0);
    idsValid_ = true;
}

int Table::rowCount()
{
    ensureIds();
    return static_cast<int>(ids_.size());
}

bool Table::hasRows()
{
    if (idsValid_) return !ids_.isEmpty();
    // After a write the row list is read again only when it is walked; an
    // edit that only asks whether there are rows must not read all of them.
    Statement st(*conn_, QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(from_, whereSql_));
    for (int i = 0; i < whereParams_.size(); ++i) st.bind(i + 1, whereParams_[i]);
    return st.step();
}

qint64 Table::keyAt(int position)
{
    ensureIds();
    // A position out of range gives 0.
    return ids_.value(position);
}

int Table::positionOf(qint64 key)
{
    ensureIds();
    // A rowid not in the list gives -1.
    return static_cast<int>(ids_.indexOf(key));
}

Row Table::fetchOne(qint64 key)
{
    // Prepared once per opening and reused for each key.
    if (!oneRow_) oneRow_ = std::make_unique<Statement>(*conn_, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columnsSql(), from_));
    Statement& st = *oneRow_;
    st.bind(1, key);
    PackedRow r;
    try {
        if (st.step()) r = PackedRow::fromStatement(st.handle(), 0, static_cast<int>(def_.fields.size()));
    } catch (...) {
        // The statement is reset even on failure so it holds no read lock.
        st.reset();
        throw;
    }
    st.reset();
    // The row no longer exists: its cached copy and the block go, and an empty Row says so.
    if (r.isEmpty()) {
        cache_.remove(key);
        dropBlock();
        return Row();
    }
    if (cache_.size() >= kCacheRows) cache_.clear();
    cache_.insert(key, r);
    return r.typed(def_.fields);
}

void Table::dropBlock()
{
    blockStart_ = -1;
    block_.clear();
}

const PackedRow* Table::blockRow(qint64 key) const
{
    if (blockStart_ < 0) return nullptr;
    for (int i = 0; i < block_.size(); ++i) {
        // An empty slot means the row was missing from the block's read, so the caller tries the
        // cache and a single read.
        if (ids_.value(blockStart_ + i) == key) return block_[i].isEmpty() ? nullptr : &block_[i];
    }
    return nullptr;
}

void Table::fetchBlock(int position)
{
    // Blocks are aligned to multiples of kBlock: position 300 gives start 256 and end min(384, row
    // count).
    const int start = position / kBlock * kBlock;
    const int end = std::min(start + kBlock, static_cast<int>(ids_.size()));
    dropBlock();
    if (start >= end) return;
    // The statements are prepared once per opening and reset after each
    // block, so that no read lock outlives the call.
    std::unique_ptr<Statement>* st = nullptr;
    // Only a single ascending RecordID order makes ids_ an ascending run of rowids.
    const bool byRowid = order_.size() == 1 && isRecordId(order_.first().name) && !order_.first().descending;
    if (byRowid) {
        // In RecordID order the block is a range of row numbers: one scan.
        st = &rangeBlock_;
        if (!*st) {
            *st = std::make_unique<Statement>(
                *conn_, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid BETWEEN ? AND ? AND (%3)")
                            .arg(columnsSql(), from_, whereSql_));
        }
        (*st)->bind(1, ids_[start]);
        (*st)->bind(2, ids_[end - 1]);
        // The filter is repeated because rowids between two kept ones may belong to rows the
        // filter drops.
        for (int i = 0; i < whereParams_.size(); ++i) (*st)->bind(i + 3, whereParams_[i]);
    } else {
        st = &keyBlock_;
        if (!*st) {
            QStringList marks;
            marks.fill(QStringLiteral("?"), kBlock);
            *st = std::make_unique<Statement>(*conn_, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
                                                          .arg(columnsSql(), from_, marks.join(QLatin1Char(','))));
        }
        // Unused marks repeat the last rowid so all kBlock placeholders are bound; a repeated
        // rowid in IN returns the row once.
        for (int i = 0; i < kBlock; ++i) (*st)->bind(i + 1, ids_[std::min(start + i, end - 1)]);
    }
    block_.resize(end - start);
    QHash<qint64, int> slotOf;
    if (!byRowid) {
        // IN returns rows in no set order, so each rowid is mapped to its slot.
        for (int i = start; i < end; ++i) slotOf.insert(ids_[i], i - start);
    }
    const int n = static_cast<int>(def_.fields.size());
    PackedRows packer;
    try {
        int next = 0;
        while ((*st)->step()) {
            const qint64 id = sqlite3_column_int64((*st)->handle(), 0);
            int slot = -1;
            if (byRowid) {
                while (next < block_.size() && ids_[start + next] < id) ++next;
                if (next < block_.size() && ids_[start + next] == id) slot = next++;
            } else {
                slot = slotOf.value(id, -1);
            }
            // Slots left empty mark rows that vanished since ids_ was read.
            if (slot >= 0) block_[slot] = packer.add((*st)->handle(), 1, n);
        }
    } catch (...) {
        (*st)->reset();
        dropBlock();
        throw;
    }
    (*st)->reset();
    // blockStart_ is set only after a complete read, so a failed read leaves no block.
    blockStart_ = start;
}

std::optional<Row> Table::readRow(qint64 key)
{
    // The block is checked first, then the cache, then a single read.
    if (const PackedRow* b = blockRow(key)) return b->typed(def_.fields);
    auto it = cache_.constFind(key);
    if (it != cache_.constEnd()) return it.value().typed(def_.fields);
    const Row r = fetchOne(key);
    // An empty Row means a missing row only when the table has fields; for a table without fields
    // an empty Row is the row.
    if (r.isEmpty() && !def_.fields.isEmpty()) return std::nullopt;
    return r;
}

Row Table::rowAt(int position)
{
    PackedRow row;
    return packedAt(position, row) ? row.typed(def_.fields) : Row();
}

bool Table::packedAt(int position, PackedRow& row)
{
    ensureIds();
    if (position < 0 || position >= ids_.size()) return false;
    // A position outside the current block reads the block that holds it, replacing the current
    // one.
    if (blockStart_ < 0 || position < blockStart_ || position >= blockStart_ + block_.size()) fetchBlock(position);
    if (blockStart_ < 0) return false;
    const PackedRow& r = block_[position - blockStart_];
    if (r.isEmpty()) return false;
    row = r;
    return true;
}

Row Table::rereadRow(qint64 key)
{
    const Row r = fetchOne(key);
    // A row gone from the table is reported as a deleted record.
    if (r.isEmpty() && !def_.fields.isEmpty()) {
        throw recordDeletedError(tableName_);
    }
    return r;
}

FieldValues Table::fieldValues(const Row& values, const QVector<bool>* only, bool original) const
{
    FieldValues out;
    out.reserve(def_.fields.size());
    for (int i = 0; i < def_.fields.size(); ++i) {
        const FieldDef& f = def_.fields[i];
        const QVariant v = values.value(i);
        // Columns with an empty declared type are left out of the original values passed to
        // updateRow and deleteRow.
        if (original && unchecked_.value(i)) continue;
        if (only) {
            // With a mask only the marked fields are written, as for the changed fields of an
            // update.
            if (!only->value(i)) continue;
        } else if (f.type == FieldType::AutoInc && isNull(v)) {
            continue;
        }
        out << qMakePair(f.name, v);
    }
    return out;
}

qint64 Table::doInsert(const Row& values, int)
{
    checkChanges();
    const qint64 id = insertRow(*conn_, tableName_, fieldValues(values, nullptr));
    // In RecordID order the new row's place in the row list is known: it is
    // patched in (when the range and filter keep it) instead of reading
    // every RecordID again. Other orders read the list again when needed.
    const bool byRowid = order_.size() == 1 && isRecordId(order_.first().name) && !order_.first().descending;
    if (idsValid_ && byRowid) {
        // Without a range or filter every row is kept; no need to ask.
        bool kept = true;
        if (whereSql_ != QLatin1String("1")) {
            Statement st(*conn_, QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ? AND (%2)").arg(from_, whereSql_));
            st.bind(1, id);
            for (int i = 0; i < whereParams_.size(); ++i) st.bind(i + 2, whereParams_[i]);
            kept = st.step() && sqlite3_column_int64(st.handle(), 0) > 0;
        }
        if (kept) {
            // ids_ is ascending here, so lower_bound finds the new row's place, and an id already
            // listed is not added twice.
            auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
            if (at == ids_.end() || *at != id) ids_.insert(at, id);
        }
        // Positions after the insert have shifted, so the block no longer matches.
        dropBlock();
    } else {
        idsValid_ = false;
    }
    // The stamp takes in this write so checkChanges does not treat it as an outside change and
    // drop the caches.
    stamp_ = currentStamp();
    return id;
}

bool Table::doUpdate(qint64 key, const Row& original, const Row& values, const QVector<bool>& changed)
{
    checkChanges();
    updateRow(*conn_, tableName_, key, fieldValues(original, nullptr, true), fieldValues(values, &changed));
    cache_.remove(key);
    dropBlock();
    // A list already stale counts as moved.
    bool moved = !idsValid_;
    for (int i = 0; i < def_.fields.size() && i < changed.size(); ++i) {
        if (!changed[i]) continue;
        const QString& name = def_.fields[i].name;
        // Changing a sort field or a filtered field can move the row or drop it from the set, so
        // the list must be read again.
        if (indexFields().contains(name, Qt::CaseInsensitive) || whereFields_.contains(name, Qt::CaseInsensitive)) moved = true;
    }
    if (moved) idsValid_ = false;
    stamp_ = currentStamp();
    return moved;
}

void Table::doDelete(qint64 key, const Row& original)
{
    checkChanges();
    deleteRow(*conn_, tableName_, key, fieldValues(original, nullptr, true));
    cache_.remove(key);
    dropBlock();
    // Removing the rowid keeps the list valid without reading it again.
    if (idsValid_) ids_.removeOne(key);
    stamp_ = currentStamp();
}

std::optional<qint64> Table::doFind(const FilterExpr& condition)
{
    // The WHERE text comes before the condition in the statement, so its values are bound first.
    QVariantList params = whereParams_;
    const QString cond = condition.bind([this](const QString& n) { return columnFor(n); }).toSql(params);
    Statement st(*conn_, QStringLiteral("SELECT rowid FROM %1 WHERE (%2) AND (%3) ORDER BY %4 LIMIT 1")
                             .arg(from_, whereSql_, cond, orderSql()));
    for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params[i]);
    if (!st.step()) return std::nullopt;
    return sqlite3_column_int64(st.handle(), 0);
}

void Table::doFilterChanged()
{
    rangeBlock_.reset();
    rebuildWhere();
    idsValid_ = false;
}

void Table::doRefresh()
{
    cache_.clear();
    dropBlock();
    idsValid_ = false;
    stamp_ = currentStamp();
}

QVariant Table::defaultValue(const FieldDef& f) const
{
    if (!f.hasDefault()) return QVariant();
    const QString d = f.defaultValue.trimmed();
    // An empty default gives null except for String and Memo, where an empty text is a value.
    if (d.isEmpty() && f.type != FieldType::String && f.type != FieldType::Memo) return QVariant();
    if (f.type == FieldType::Date && d.compare(QLatin1String("current_date"), Qt::CaseInsensitive) == 0) {
        return QDate::currentDate();
    }
    if (f.type == FieldType::DateTime && d.compare(QLatin1String("current_timestamp"), Qt::CaseInsensitive) == 0) {
        return QDateTime::currentDateTime();
    }
    // AutoInc has no default; the number is assigned on insert.
    if (f.type == FieldType::AutoInc) return QVariant();
    // The default text goes through the field's storage form and back, giving a value of the
    // field's own type.
    return fieldValue(f, storageValue(f, f.defaultValue));
}

// ---------------------------------------------------------------- open

void Table::doOpen()
{
    if (tableName_.trimmed().isEmpty()) throw Error(ErrEngine, QStringLiteral("No table name given"));
    conn_ = connectionFor(databaseName_);
    try {
        def_ = readTableDef(*conn_, tableName_);
        // An empty schema name means the table was not found on this connection.
        schema_ = conn_->schemaOf(tableName_);
        schemaUtf8_ = schema_.toUtf8();
        if (schema_.isEmpty()) {
            throw Error(ErrNoTable, QStringLiteral("Table \"%1\" does not exist in \"%2\"").arg(tableName_, conn_->folder()));
        }
        rangeBlock_.reset();
        keyBlock_.reset();
        oneRow_.reset();
        // A memory table is reached under its base name in its schema.
        from_ = dialect::quoteName(schema_) + QLatin1Char('.') + dialect::quoteName(isMemoryName(tableName_) ? memoryBaseName(tableName_) : tableName_);
        setDataFields(def_.fields);
        unchecked_ = QVector<bool>(def_.fields.size(), false);
        const Result cols = conn_->select(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"),
                                          {isMemoryName(tableName_) ? memoryBaseName(tableName_) : tableName_, schema_});
        for (const Row& c : cols.rows) {
            const int i = def_.fieldIndex(c.value(0).toString());
            // Columns declared without a type are marked unchecked, which fieldValues uses to
            // leave them out of the original values.
            if (i >= 0 && c.value(1).toString().trimmed().isEmpty()) unchecked_[i] = true;
        }
        rangeOn_ = false;
        resolveOrder();
        rebuildWhere();
        ids_.clear();
        idsValid_ = false;
        cache_.clear();
    // ids_, the cache and the block start empty and are read on first use.
    dropBlock();
        // The stamp is taken at open so only later changes count as outside ones.
        stamp_ = currentStamp();
    } catch (...) {
        // A failed open keeps no connection, so the table is left as it was before opening.
        conn_.reset();
        throw;
    }
}

void Table::doClose()
{
    rangeBlock_.reset();
    keyBlock_.reset();
    oneRow_.reset();
    ids_.clear();
    idsValid_ = false;
    cache_.clear();
    dropBlock();
    rangeOn_ = false;
    // Dropping the connection lets the next open fetch a connection for the current database name.
    conn_.reset();
}

}  // namespace db
