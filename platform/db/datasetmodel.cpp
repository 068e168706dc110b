/*
 * Presents a dataset as a flat Qt table in which each model row maps to a dataset position, either
 * one-to-one or through order_ when sorted, and cells are read through a small cache of records
 * keyed by position. The dataset's listener drives all updates: resets and rewritten records
 * re-read rows, fetched pages insert rows at the top or bottom, and destruction detaches the
 * model. Sorting reads each record's key once and keeps persistent indexes on the same dataset
 * positions. Edits are accepted only in the editable column and go through the dataset's cursor
 * with edit, set and post.
 */
#include "platform/db/datasetmodel.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace db {

namespace {

// When the cache reaches this size it is emptied whole rather than trimmed entry by entry.
constexpr int kCachedRows = 2048;

// Grid order: nulls first, numbers by value, dates by time, text ignoring case.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = isNull(a);
    const bool bn = isNull(b);
    // Nulls are equal to each other and sort before any other value.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    }
    // Any other pairing, such as a date against a number, is compared as case-insensitive text, so
    // "abc" sorts before "ABD".
    const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool truth(const QVariant& v)
{
    // Text is true when, trimmed and upper-cased, it starts with T or Y or is exactly "1": " yes"
    // is true, while "10" and "N" are false.
    if (isNull(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('Y')) || s == QLatin1String("1");
    }
    return v.toBool();
}

}  // namespace

DatasetModel::DatasetModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), ds_(dataSet)
{
    // The callback captures this, so the destructor removes it; after a Destroyed change ds_ is
    // null and removal is skipped.
    if (ds_) listener_ = ds_->addListener([this](DataChange c, int p) { changed(c, p); });
    reload();
}

DatasetModel::~DatasetModel()
{
    if (ds_) ds_->removeListener(listener_);
}

void DatasetModel::setColumns(const QStringList& fieldNames, const QStringList& headers)
{
    // A reset is needed because the column count and the sort field can both change; reload
    // re-reads the row count and sorts again against the new columns.
    beginResetModel();
    fields_ = fieldNames;
    headers_ = headers;
    reload();
    endResetModel();
}

QStringList DatasetModel::columnFields() const
{
    if (!fields_.isEmpty() || !ds_) return fields_;
    return ds_->fieldNames();
}

void DatasetModel::setEditableColumn(int column)
{
    editable_ = column;
    // flags() depends on editable_, so views are told that every cell changed.
    if (rows_ > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

Field* DatasetModel::columnField(int column) const
{
    if (!ds_ || column < 0) return nullptr;
    // Without an explicit list, the column number is the dataset's field index, and it is valid
    // only while the dataset is active.
    if (fields_.isEmpty()) return ds_->active() && column < ds_->fieldCount() ? &ds_->field(column) : nullptr;
    if (column >= fields_.size()) return nullptr;
    Field* f = ds_->findField(fields_[column]);
    // A listed name that is not found, or whose field has a negative index, gives null, and the
    // column shows empty.
    return f && f->index() >= 0 ? f : nullptr;
}

int DatasetModel::positionOfRow(int row) const
{
    if (row < 0 || row >= rows_) return -1;
    return order_.isEmpty() ? row : order_.value(row, -1);
}

int DatasetModel::rowOfPosition(int position) const
{
    if (position < 0 || position >= rows_) return -1;
    // This is a linear search over order_, and it gives -1 when the position is absent.
    return order_.isEmpty() ? position : static_cast<int>(order_.indexOf(position));
}

const Row& DatasetModel::record(int position) const
{
    auto it = cache_.constFind(position);
    if (it != cache_.constEnd()) return it.value();
    // The returned reference can be invalidated by a later insert or clear, so callers copy the
    // value at once, as data() does.
    if (cache_.size() >= kCachedRows) cache_.clear();
    return cache_.insert(position, ds_->recordAt(position)).value();
}

void DatasetModel::reload()
{
    cache_.clear();
    rows_ = ds_ && ds_->active() ? ds_->recordCount() : 0;
    applySort();
}

void DatasetModel::applySort()
{
    order_.clear();
    Field* f = columnField(sortColumn_);
    // With no sort column there is no field, so order_ stays empty and rows map straight to
    // positions.
    if (!f || rows_ == 0) return;
    const int slot = f->index();
    QVector<QPair<QVariant, int>> keys;
    keys.reserve(rows_);
    // Keys are read with recordAt directly, bypassing the cache, which means one read per record.
    for (int p = 0; p < rows_; ++p) keys << qMakePair(ds_->recordAt(p).value(slot), p);
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    // The comparison is stable in both directions because descending uses c > 0 instead of
    // reversing the list: keys 2,1,2 at positions 0,1,2 come out descending as 0,2,1.
    std::stable_sort(keys.begin(), keys.end(), [descending](const auto& x, const auto& y) {
        const int c = compareValues(x.first, y.first);
        return descending ? c > 0 : c < 0;
    });
    order_.reserve(rows_);
    for (const auto& k : keys) order_ << k.second;
}

void DatasetModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    // Persistent indexes are saved as dataset positions before the order changes, then mapped to
    // their new rows, so selections follow their records.
    const QModelIndexList before = persistentIndexList();
    QVector<int> positions;
    for (const QModelIndex& i : before) positions << positionOfRow(i.row());
    sortColumn_ = column;
    sortOrder_ = order;
    applySort();
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        const int row = rowOfPosition(positions[i]);
        after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void DatasetModel::changed(DataChange change, int position)
{
    switch (change) {
    case DataChange::Destroyed:
        beginResetModel();
        // Clearing ds_ here also stops the destructor from removing a listener from a dataset that
        // no longer exists.
        ds_ = nullptr;
        rows_ = 0;
        order_.clear();
        cache_.clear();
        endResetModel();
        return;
    case DataChange::Reset:
        beginResetModel();
        reload();
        endResetModel();
        return;
    case DataChange::RecordChanged:
        // A negative position means the changed record is unknown, so every cached row is dropped.
        if (position < 0) {
            cache_.clear();
        } else {
            cache_.remove(position);
        }
        // The new value may move the row; sort() emits its own layout signals.
        if (sortColumn_ >= 0) sort(sortColumn_, sortOrder_);
        if (rows_ > 0 && columnCount() > 0) {
            const int row = rowOfPosition(position);
            // A negative position maps to row -1 here, so the whole grid is repainted.
            if (row < 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
            else emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        return;
    case DataChange::RowsFetched:
        rowsFetched(position);
        return;
    case DataChange::Scrolled:
    case DataChange::StateChanged:
        return;
    }
}

void DatasetModel::rowsFetched(int before)
{
    const int n = ds_ && ds_->active() ? ds_->recordCount() : 0;
    before = std::max(before, 0);
    // before counts rows read in front of the current ones. A sorted model must rebuild order_,
    // and a count below rows_ + before means rows were dropped, so both cases reset instead of
    // inserting.
    if (sortColumn_ >= 0 || n < rows_ + before) {
        beginResetModel();
        reload();
        endResetModel();
        return;
    }
    if (before > 0) {
        beginInsertRows(QModelIndex(), 0, before - 1);
        rows_ += before;
        cache_.clear();  // positions moved
        endInsertRows();
    }
    // For example, with rows_ 100, before 20 and n 150, rows 0..19 are inserted first and then
    // rows 120..149.
    if (n > rows_) {
        beginInsertRows(QModelIndex(), rows_, n - 1);
        rows_ = n;
        endInsertRows();
    }
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && ds_ && ds_->active() && ds_->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent)) ds_->fetchMore();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // This returns the count held since the last reload or insert, not the dataset's live
    // recordCount.
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !ds_) return 0;
    if (!fields_.isEmpty()) return static_cast<int>(fields_.size());
    return ds_->active() ? ds_->fieldCount() : 0;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!ds_ || !ds_->active() || !index.isValid() || index.row() >= rows_) return QVariant();
    Field* f = columnField(index.column());
    if (!f) return QVariant();
    const int position = positionOfRow(index.row());
    if (position < 0) return QVariant();
    const QVariant v = record(position).value(f->index());
    const bool boolean = f->dataType() == FieldType::Boolean;
    switch (role) {
    case Qt::DisplayRole:
        // Boolean cells show no text, only their check state.
        return boolean ? QVariant() : QVariant(f->displayText(v));
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (boolean) return truth(v) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Row headers number rows from 1 in model order, not in dataset position order.
    if (orientation == Qt::Vertical) return section + 1;
    // An empty header falls back to the field name.
    if (section < headers_.size() && !headers_[section].isEmpty()) return headers_[section];
    const QStringList names = columnFields();
    return names.value(section);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == editable_) {
        Field* field = columnField(index.column());
        if (field && field->dataType() == FieldType::Boolean) f |= Qt::ItemIsUserCheckable;
        else if (field) f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!ds_ || !ds_->active() || !index.isValid() || index.column() != editable_) return false;
    Field* f = columnField(index.column());
    if (!f) return false;
    QVariant v;
    // A check state becomes a bool, true only for Qt::Checked.
    if (f->dataType() == FieldType::Boolean && role == Qt::CheckStateRole) v = value.toInt() == Qt::Checked;
    else if (role == Qt::EditRole) v = value;
    else return false;
    const int position = positionOfRow(index.row());
    if (position < 0) return false;
    try {
        // setRecNo is 1-based while positions are 0-based; the dataset's cursor stays on this
        // record afterwards.
        ds_->setRecNo(position + 1);
        ds_->edit();
        f->setValue(v);
        ds_->post();
    } catch (const Error& e) {
        ds_->cancel();
        emit postFailed(e.message());
        return false;
    } catch (const Abort&) {
        ds_->cancel();
        return false;
    }
    return true;
}

}  // namespace db
