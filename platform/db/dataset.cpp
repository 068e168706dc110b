/*
 * Implements the dataset's cursor, field registry, edit states and change notifications on top of
 * the abstract row hooks (doOpen, rowCount, keyAt, readRow, doInsert and the rest) that Table and
 * Query supply. Every Field lives in owned_ for the dataset's lifetime, and setDataFields arranges
 * the open ones in fields_ with data fields first, so a field's slot indexes the current-row
 * buffer buf_. The cursor keeps the current row's key plus a cached position; posStale_ marks that
 * position for lookup by ensurePosition after the rows change. Editing saves the current row in
 * saved_, works in buf_, and post or cancel return to Browse. computeFields points field reads and
 * calculated writes at the row being built, and notify defers everything to one Reset while
 * controls are disabled.
 */
#include "platform/db/dataset.h"

#include "platform/db/connection.h"

#include "platform/db/dialect.h"
#include "platform/db/schema.h"

#include <algorithm>
#include <cmath>

namespace db {

// Example: " a ; ;b" gives ["a","b"]; an empty or all-blank list gives an empty list.
QStringList splitFieldList(const QString& list)
{
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// ================================================================ DataSet

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // Iterates a copy, so a listener that removes itself or others during the call leaves the loop
    // intact; Destroyed carries position -1.
    const auto ls = listeners_;
    for (const auto& l : ls) l.second(DataChange::Destroyed, -1);
}

Field* DataSet::makeField(const FieldDef& def, FieldKind kind)
{
    // Fields are freed only with the dataset, so the pointer returned stays valid across close and
    // reopen.
    owned_.push_back(std::unique_ptr<Field>(new Field(this, def, kind)));
    return owned_.back().get();
}

Field* DataSet::findField(const QString& name) const
{
    // While open only the open fields are searched; while closed every field ever made is, so
    // fields defined before the first open can be found. Names match case-insensitively ("ID"
    // finds "id").
    if (active()) {
        for (Field* f : fields_) {
            if (f->def_.name.compare(name, Qt::CaseInsensitive) == 0) return f;
        }
        return nullptr;
    }
    for (const auto& f : owned_) {
        if (f->def_.name.compare(name, Qt::CaseInsensitive) == 0) return f.get();
    }
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f) throw Error(ErrEngine, QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (Field* f : fields_) out << f->def_.name;
    return out;
}

Field& DataSet::defineField(const QString& name)
{
    // Any existing field with the name is returned, calculated or lookup ones included; a new one
    // has only a name until setDataFields gives it its definition.
    for (const auto& f : owned_) {
        if (f->def_.name.compare(name, Qt::CaseInsensitive) == 0) return *f;
    }
    FieldDef d;
    d.name = name;
    return *makeField(d, FieldKind::Data);
}

Field& DataSet::addCalculatedField(const QString& name, FieldType type, int size)
{
    // Slots are assigned only by setDataFields at open, so a field added to an open dataset could
    // never get one.
    if (active()) throw Error(ErrEngine, QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
    for (const auto& f : owned_) {
        if (f->def_.name.compare(name, Qt::CaseInsensitive) == 0) {
            throw Error(ErrEngine, QStringLiteral("Field '%1' already exists").arg(name));
        }
    }
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    return *makeField(d, FieldKind::Calculated);
}

Field& DataSet::addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                               DataSet* lookupDataSet, const QString& lookupKeyFields, const QString& lookupResultField)
{
    // Goes through the calculated path for the closed and duplicate checks, then turns the field
    // into a lookup.
    Field& f = addCalculatedField(name, type, size);
    f.kind_ = FieldKind::Lookup;
    f.keyFields_ = keyFields;
    f.lookupDataSet_ = lookupDataSet;
    f.lookupKeyFields_ = lookupKeyFields;
    f.lookupResultField_ = lookupResultField;
    return f;
}

void DataSet::setDataFields(const QVector<FieldDef>& defs)
{
    // Every slot is reset first, so a data field missing from this result ends with -1, and the
    // slot_ < 0 test below lets each field be claimed by one definition only: a duplicated name
    // gets a second, new field.
    for (const auto& f : owned_) f->slot_ = -1;
    fields_.clear();
    for (const FieldDef& d : defs) {
        Field* found = nullptr;
        for (const auto& f : owned_) {
            if (f->kind_ == FieldKind::Data && f->slot_ < 0 && f->def_.name.compare(d.name, Qt::CaseInsensitive) == 0) {
                found = f.get();
                break;
            }
        }
        if (!found) found = makeField(d, FieldKind::Data);
        // The definition from the result replaces any earlier one, while formats set on a
        // pre-defined field survive. Example: defs [id, name], a defined "NAME" and a calculated
        // "total" give id slot 0, NAME slot 1, total slot 2, dataCount_ 2.
        found->def_ = d;
        found->slot_ = static_cast<int>(fields_.size());
        fields_ << found;
    }
    dataCount_ = static_cast<int>(fields_.size());
    for (const auto& f : owned_) {
        if (f->kind_ == FieldKind::Data) continue;
        for (int i = 0; i < dataCount_; ++i) {
            if (fields_[i]->def_.name.compare(f->def_.name, Qt::CaseInsensitive) == 0) {
                throw Error(ErrEngine, QStringLiteral("Field '%1' is both a data field and a calculated field").arg(f->def_.name));
            }
        }
        f->slot_ = static_cast<int>(fields_.size());
        fields_ << f.get();
    }
    // hasComputed_ lets computeFields return at once and lets loadAt use the packed path.
    hasComputed_ = fields_.size() > dataCount_;
    setBuf(Row(fields_.size()));
}

FilterColumn DataSet::columnFor(const QString& name) const
{
    Field* f = findField(name);
    // Only open data fields map to a column, so search and filter conditions cannot name
    // calculated or lookup fields.
    if (!f || f->kind_ != FieldKind::Data || f->slot_ < 0) {
        throw Error(ErrEngine, QStringLiteral("Field '%1' not found").arg(name));
    }
    FilterColumn c;
    c.sql = dialect::quoteName(f->def_.name);
    c.type = f->def_.type;
    c.slot = f->slot_;
    return c;
}

QVariant DataSet::defaultValue(const FieldDef&) const
{
    return QVariant();
}

QVariant DataSet::normalizedValue(const FieldDef& def, const QVariant& v) const
{
    // Every value stored in a row (defaults, field writes, lookup results) passes through here for
    // its field definition.
    return editValue(def, v);
}

void DataSet::setFieldValue(Field& field, const QVariant& value)
{
    if (field.ds_ != this || field.slot_ < 0 || !active()) {
        throw Error(ErrEngine, QStringLiteral("Field '%1' is not open").arg(field.fieldName()));
    }
    // Calculated and lookup fields can be written only while computeFields has set calcTarget_,
    // that is from OnCalcFields, and the value goes into the row being computed.
    if (field.kind_ != FieldKind::Data) {
        if (!calcTarget_) throw Error(ErrEngine, QStringLiteral("Field '%1' cannot be modified").arg(field.fieldName()));
        (*calcTarget_)[field.slot_] = normalizedValue(field.def_, value);
        return;
    }
    // A data write from OnCalcFields would call computeFields again from inside itself.
    if (calcTarget_) throw Error(ErrEngine, QStringLiteral("Field '%1' cannot be modified while calculating").arg(field.fieldName()));
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        throw Error(ErrEngine, QStringLiteral("Dataset not in edit or insert mode"));
    }
    buf_[field.slot_] = normalizedValue(field.def_, value);
    // changed_ has dataCount_ entries and data slots lie below dataCount_; doUpdate and
    // refreshRecord use these marks.
    changed_[field.slot_] = true;
    modified_ = true;
    // Calculated and lookup fields are recomputed after every data write, so they follow the edit.
    computeFields(buf_);
}

void DataSet::checkActive() const
{
    if (!active()) throw Error(ErrEngine, QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ---------------------------------------------------------------- the current row

void DataSet::setBuf(const Row& row)
{
    buf_ = row;
    // A whole row replaces any packed row, so nothing stays pending.
    pendingCount_ = 0;
    packed_ = PackedRow();
}

void DataSet::setBufPacked(const PackedRow& packed)
{
    const int n = static_cast<int>(fields_.size());
    // The old values stay until overwritten: pending slots are never read.
    if (buf_.size() != n) buf_ = Row(n);
    packed_ = packed;
    // 1 marks a slot as not typed yet; all n start pending.
    pending_.assign(static_cast<size_t>(n), 1);
    pendingCount_ = n;
}

QVariant DataSet::currentValue(int slot) const
{
    // Reads the row active_ points at: buf_ normally, the row being built during computeFields.
    const Row& r = *active_;
    if (slot < 0 || slot >= r.size()) return QVariant();
    // Only buf_ is typed lazily. Example: 5 pending fields, reading slot 2 types that one value
    // and leaves 4 pending; when the count reaches 0 the packed row is released.
    if (pendingCount_ > 0 && active_ == &buf_ && pending_[static_cast<size_t>(slot)]) {
        buf_[slot] = packed_.value(slot, fields_[slot]->def_);
        pending_[static_cast<size_t>(slot)] = 0;
        if (--pendingCount_ == 0) packed_ = PackedRow();
    }
    return r.at(slot);
}

void DataSet::materialize() const
{
    // Needed before buf_ is copied whole (saved_, the row given to doDelete, recordAt), since
    // pending slots hold stale values.
    if (pendingCount_ == 0) return;
    for (int i = 0; i < buf_.size(); ++i) {
        if (pending_[static_cast<size_t>(i)]) buf_[i] = packed_.value(i, fields_[i]->def_);
    }
    pendingCount_ = 0;
    packed_ = PackedRow();
}

// ---------------------------------------------------------------- open/close

void DataSet::open()
{
    if (active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    doOpen();
    // Browse is set before the filter is applied, so active() is true during doFilterChanged; a
    // bad filter closes the rows again and restores Inactive before the error goes on.
    state_ = DataSetState::Browse;
    try {
        filterExpr_ = filtered_ ? FilterExpr::parse(filterText_) : FilterExpr();
        doFilterChanged();
    } catch (...) {
        doClose();
        state_ = DataSetState::Inactive;
        throw;
    }
    modified_ = false;
    posStale_ = false;
    if (rowCount() > 0) loadAt(0);
    else clearCurrent();
    // Open sets Bof even with rows; Eof only when there is no row.
    bof_ = true;
    eof_ = !hasCur_;
    notify(DataChange::Reset);
    if (AfterOpen) AfterOpen(*this);
    if (hasCur_ && AfterScroll) AfterScroll(*this);
}

void DataSet::close()
{
    // No Before event and no post: an edit in progress is simply dropped.
    if (!active()) return;
    doClose();
    state_ = DataSetState::Inactive;
    modified_ = false;
    hasCur_ = false;
    pos_ = -1;
    posStale_ = false;
    bof_ = eof_ = true;
    setBuf(Row());
    saved_.clear();
    original_.clear();
    notify(DataChange::Reset);
}

// ---------------------------------------------------------------- cursor

void DataSet::loadAt(int position)
{
    curKey_ = keyAt(position);
    hasCur_ = true;
    pos_ = position;
    posStale_ = false;
    // A row read as it is stored is typed field by field as the fields are
    // read: a walk that reads one field converts one value per row.
    if (!hasComputed_) {
        PackedRow packed;
        if (packedAt(position, packed)) {
            setBufPacked(packed);
            return;
        }
    }
    setBuf(fullRecord(rowAt(position)));
}

void DataSet::loadKey(qint64 key)
{
    // Used when a search found a key whose position is unknown: posStale_ makes ensurePosition
    // look it up later. A row that cannot be read gives an all-null buffer.
    const std::optional<Row> row = readRow(key);
    curKey_ = key;
    hasCur_ = true;
    posStale_ = true;
    setBuf(fullRecord(row.value_or(Row())));
}

void DataSet::clearCurrent()
{
    hasCur_ = false;
    pos_ = -1;
    posStale_ = false;
    setBuf(Row(fields_.size()));
}

void DataSet::rowsChanged()
{
    posStale_ = true;
}

int DataSet::ensurePosition()
{
    checkChanges();
    const bool browsing = state_ == DataSetState::Browse;
    const int n = rowCount();
    // The cached position is used when fresh and in range; an empty set with pos_ -1 also
    // qualifies.
    if (!posStale_ && pos_ < n && (pos_ >= 0 || n == 0)) return pos_;
    posStale_ = false;
    if (n == 0) {
        // While editing the buffer is the edit and is kept; only pos_ changes.
        if (browsing) clearCurrent();
        else pos_ = -1;
        return -1;
    }
    int p = hasCur_ ? positionOf(curKey_) : -1;
    // Example: pos_ 7, the current row deleted elsewhere, 5 rows left: p becomes 4 and, when
    // browsing, row 4 is loaded.
    if (p < 0) {
        // The row left the rows: the one now at its place becomes current.
        p = qBound(0, pos_, n - 1);
        if (browsing) {
            loadAt(p);
            return p;
        }
    }
    pos_ = p;
    return p;
}

Row DataSet::fullRecord(const Row& data)
{
    Row r(fields_.size());
    // Data values beyond what the row holds stay null; computed slots are filled afterwards.
    for (int i = 0; i < dataCount_ && i < data.size(); ++i) r[i] = data.at(i);
    computeFields(r);
    return r;
}

void DataSet::computeFields(Row& record)
{
    if (!hasComputed_) return;
    // Computed slots are cleared first, so a lookup skipped below or a field OnCalcFields leaves
    // alone ends null.
    for (int i = dataCount_; i < record.size(); ++i) record[i] = QVariant();
    const Row* savedActive = active_;
    Row* savedTarget = calcTarget_;
    active_ = &record;
    calcTarget_ = &record;
    // The destructor restores the previous pointers even when a lookup or handler throws, and
    // keeps nested calculation correct, as a lookup can compute another dataset's row.
    struct Restore {
        DataSet* ds;
        const Row* a;
        Row* t;
        ~Restore()
        {
            ds->active_ = a;
            ds->calcTarget_ = t;
        }
    } restore{this, savedActive, savedTarget};
    for (int i = dataCount_; i < fields_.size(); ++i) {
        Field* f = fields_[i];
        // A lookup dataset that is missing or closed leaves the field null.
        if (f->kind_ != FieldKind::Lookup || !f->lookupDataSet_ || !f->lookupDataSet_->active()) continue;
        QVariantList keys;
        bool anyNull = false;
        for (const QString& k : splitFieldList(f->keyFields_)) {
            // Key values are read through fieldByName, meaning from this record per the active_
            // redirection above, not from the current row.
            const QVariant v = fieldByName(k).value();
            anyNull = anyNull || isNull(v);
            keys << v;
        }
        // Any null key or no key fields at all skips the lookup; one key is passed as a plain
        // value, several as a QVariantList.
        if (anyNull || keys.isEmpty()) continue;
        record[i] = normalizedValue(f->def_, f->lookupDataSet_->lookup(
                                                 f->lookupKeyFields_, keys.size() == 1 ? keys.first() : QVariant(keys),
                                                 f->lookupResultField_));
    }
    // Lookup fields are filled before OnCalcFields, so the handler can read them.
    if (OnCalcFields) OnCalcFields(*this);
}

void DataSet::scrolled()
{
    // A stale position is sent as -1 so listeners do not act on an outdated index.
    notify(DataChange::Scrolled, posStale_ ? -1 : pos_);
    if (AfterScroll) AfterScroll(*this);
}

void DataSet::checkBrowseMode()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        // An edit with modified_ set is posted; one without is cancelled.
        if (modified_) post();
        else cancel();
    }
}

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    checkChanges();
    // Lets a paged list hold its first rows before they are counted.
    seekEnd(false);
    if (rowCount() > 0) loadAt(0);
    else clearCurrent();
    bof_ = true;
    eof_ = !hasCur_;
    scrolled();
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    checkChanges();
    seekEnd(true);
    const int n = rowCount();
    if (n > 0) loadAt(n - 1);
    else clearCurrent();
    eof_ = true;
    bof_ = !hasCur_;
    scrolled();
}

int DataSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    int p = ensurePosition();
    // Empty dataset: both flags set, nothing moved.
    if (p < 0) {
        bof_ = eof_ = true;
        return 0;
    }
    // Reading more rows can shift positions, so the current one is looked up again.
    if (distance != 0 && fetchToward(p, distance)) p = ensurePosition();
    const int n = rowCount();
    // Example: 10 rows, p 8, distance 5: target 13 sets Eof and clamps to 9, returning 1. On the
    // last row next() returns 0, keeps the row and sends no Scrolled.
    int target = p + distance;
    if (distance > 0) {
        bof_ = false;
        eof_ = target >= n;
        if (eof_) target = n - 1;
    } else if (distance < 0) {
        eof_ = false;
        bof_ = target < 0;
        if (bof_) target = 0;
    }
    if (target != p) {
        loadAt(target);
        scrolled();
    }
    return target - p;
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

bool DataSet::isEmpty()
{
    if (!active()) return true;
    // The row being inserted counts, so the dataset is not empty.
    if (state_ == DataSetState::Insert) return false;
    checkChanges();
    return !hasRows();
}

int DataSet::recordCount()
{
    if (!active()) return 0;
    checkChanges();
    return rowCount();
}

int DataSet::recNo()
{
    if (!active() || state_ == DataSetState::Insert) return -1;
    const int p = ensurePosition();
    return p < 0 ? -1 : p + 1;
}

void DataSet::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    checkChanges();
    const int n = rowCount();
    // A number outside 1..count is ignored without error.
    if (recNo < 1 || recNo > n) return;
    const int p = ensurePosition();
    bof_ = eof_ = false;
    if (p == recNo - 1) return;
    loadAt(recNo - 1);
    scrolled();
}

int DataSet::position()
{
    if (!active()) return -1;
    return ensurePosition();
}

Row DataSet::recordAt(int position)
{
    checkActive();
    if (position < 0 || position >= rowCount()) return Row();
    // The current row in Browse is served from buf_; any other position, or any row while editing,
    // is rebuilt from storage with its computed fields.
    if (state_ == DataSetState::Browse && !posStale_ && position == pos_) {
        materialize();
        return buf_;
    }
    return fullRecord(rowAt(position));
}

// ---------------------------------------------------------------- editing

template <typename Op>
void DataSet::withRetry(const ErrorEvent& handler, Op op)
{
    // A handler that keeps answering Retry for an error that does not go
    // away would hang the program; after a few tries the error stands.
    constexpr int kMaxRetries = 5;
    // The handler starts with Fail; Retry reruns op while tries < 5, so at most six runs. Abort
    // becomes db::Abort, and Fail, a missing handler or exhausted retries rethrow the original
    // error. Exceptions other than Error pass straight through.
    for (int tries = 0;; ++tries) {
        try {
            op();
            return;
        } catch (const Error& e) {
            DataAction action = DataAction::Fail;
            if (handler) handler(*this, e, action);
            if (action == DataAction::Retry && tries < kMaxRetries) continue;
            if (action == DataAction::Abort) throw Abort();
            throw;
        }
    }
}

void DataSet::beginInsert(bool append)
{
    checkActive();
    checkBrowseMode();
    if (BeforeInsert) BeforeInsert(*this);
    // -1 asks doInsert to add at the end; otherwise the new row goes before the current position.
    const int before = append ? -1 : ensurePosition();
    materialize();
    // Materialized first, so cancel restores real values.
    saved_ = buf_;
    Row r(fields_.size());
    for (int i = 0; i < dataCount_; ++i) r[i] = normalizedValue(fields_[i]->def_, defaultValue(fields_[i]->def_));
    setBuf(r);
    original_.clear();
    changed_ = QVector<bool>(dataCount_, false);
    state_ = DataSetState::Insert;
    insertBefore_ = before;
    try {
        if (OnNewRecord) OnNewRecord(*this);
        computeFields(buf_);
    } catch (...) {
        // A failing OnNewRecord or calculation returns to Browse on the saved row before the error
        // goes on.
        state_ = DataSetState::Browse;
        setBuf(saved_);
        modified_ = false;
        throw;
    }
    // Reset after OnNewRecord, so its values alone do not make checkBrowseMode post the row.
    modified_ = false;
    bof_ = eof_ = false;
    notify(DataChange::StateChanged, -1);
    if (AfterInsert) AfterInsert(*this);
    scrolled();
}

void DataSet::insert()
{
    beginInsert(false);
}

void DataSet::append()
{
    beginInsert(true);
}

void DataSet::edit()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    if (isEmpty()) {
        insert();
        return;
    }
    // The row the user sees is the one edited, even when it has left the
    // rows meanwhile (its re-read then reports it gone).
    if (!hasCur_) ensurePosition();
    // With no current row even after looking, edit does nothing.
    if (!hasCur_) return;
    if (BeforeEdit) BeforeEdit(*this);
    Row fresh;
    // The row is read again from storage, not taken from the buffer; if the read keeps failing the
    // state stays Browse.
    withRetry(OnEditError, [&] { fresh = rereadRow(curKey_); });
    setBuf(fullRecord(fresh));
    saved_ = buf_;
    // original_ is what doUpdate compares against and what refreshRecord replaces.
    original_ = fresh;
    changed_ = QVector<bool>(dataCount_, false);
    modified_ = false;
    state_ = DataSetState::Edit;
    notify(DataChange::StateChanged, posStale_ ? -1 : pos_);
    if (AfterEdit) AfterEdit(*this);
}

void DataSet::post()
{
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    if (BeforePost) BeforePost(*this);
    auto dataPart = [this] { return buf_.mid(0, dataCount_); };
    qint64 key = curKey_;
    // Inserts keep moved true, so a new row sends Reset unless bringIn already handled it.
    bool moved = true;
    if (state_ == DataSetState::Insert) {
        withRetry(OnPostError, [&] { key = doInsert(dataPart(), insertBefore_); });
    } else {
        // On failure state_ stays Edit or Insert and the buffer is kept, so the caller can retry
        // or cancel.
        withRetry(OnPostError, [&] { moved = doUpdate(curKey_, original_, dataPart(), changed_); });
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    hasCur_ = true;
    curKey_ = key;
    const std::optional<Row> stored = readRow(key);
    // The stored row is read back, so values the storage changed show; if it cannot be read the
    // posted data values are used.
    setBuf(fullRecord(stored.value_or(dataPart())));
    // bringIn having changed the rows means listeners were told already; a row that may have moved
    // gets Reset; otherwise RecordChanged for the position.
    if (bringIn(key)) {
        posStale_ = true;
    } else if (moved) {
        posStale_ = true;
        notify(DataChange::Reset);
    } else {
        notify(DataChange::RecordChanged, posStale_ ? -1 : pos_);
    }
    if (AfterPost) AfterPost(*this);
}

void DataSet::cancel()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    if (BeforeCancel) BeforeCancel(*this);
    state_ = DataSetState::Browse;
    modified_ = false;
    // A saved row of the wrong width (for instance none saved) gives an all-null row; curKey_ is
    // untouched, so a cancelled insert leaves the previous row current.
    setBuf(saved_.size() == fields_.size() ? saved_ : Row(fields_.size()));
    notify(DataChange::StateChanged, posStale_ ? -1 : pos_);
    if (AfterCancel) AfterCancel(*this);
}

void DataSet::deleteRecord()
{
    checkActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    // An edit is dropped, not posted, before its row is deleted.
    if (state_ == DataSetState::Edit) cancel();
    // The row the user sees is the one deleted, never the one that took its
    // place.
    if (!hasCur_) ensurePosition();
    if (!hasCur_) throw Error(ErrEngine, QStringLiteral("Cannot perform this operation on an empty dataset"));
    int p = positionOf(curKey_);
    // A current row no longer among the rows falls back to the cached position.
    if (p < 0) p = std::max(pos_, 0);
    if (BeforeDelete) BeforeDelete(*this);
    materialize();
    withRetry(OnDeleteError, [&] { doDelete(curKey_, buf_.mid(0, dataCount_)); });
    hasCur_ = false;
    const int n = rowCount();
    // Example: 5 rows, deleting position 4 leaves 4: p >= n, so row 3 is loaded with Eof set.
    if (n == 0) {
        clearCurrent();
        bof_ = eof_ = true;
    } else if (p >= n) {
        loadAt(n - 1);
        eof_ = true;
        bof_ = false;
    } else {
        loadAt(p);
        bof_ = eof_ = false;
    }
    notify(DataChange::Reset);
    if (AfterDelete) AfterDelete(*this);
    scrolled();
}

void DataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    doRefresh();
    posStale_ = true;
    const int p = ensurePosition();
    // Loads again even when ensurePosition kept the key, since the row's values may have changed.
    if (p >= 0) loadAt(p);
    // Both flags are set only when no row is left.
    bof_ = eof_ = p < 0;
    notify(DataChange::Reset);
}

void DataSet::refreshRecord()
{
    checkActive();
    if (state_ == DataSetState::Insert || !hasCur_) return;
    const Row fresh = rereadRow(curKey_);
    if (state_ == DataSetState::Edit) {
        original_ = fresh;
        for (int i = 0; i < dataCount_ && i < fresh.size(); ++i) {
            // Fields set during the edit keep their values; the others take the stored ones.
            if (!changed_[i]) buf_[i] = fresh[i];
        }
        computeFields(buf_);
        // saved_ follows too, so a cancel shows the row as stored now.
        saved_ = fullRecord(fresh);
        return;
    }
    setBuf(fullRecord(fresh));
    notify(DataChange::RecordChanged, posStale_ ? -1 : pos_);
}

// ---------------------------------------------------------------- searching

FilterExpr DataSet::keyCondition(const QString& keyFields, const QVariant& keyValues, LocateOptions options) const
{
    const QStringList names = splitFieldList(keyFields);
    QVariantList values;
    // One value or a QVariantList; a list with one item matches a single field.
    if (keyValues.typeId() == QMetaType::QVariantList) values = keyValues.toList();
    else values << keyValues;
    // Example: "a;b" with a single value gives 1 value for 2 names and throws.
    if (names.isEmpty() || names.size() != values.size()) {
        throw Error(ErrEngine, QStringLiteral("%1 key values given for the fields \"%2\"").arg(values.size()).arg(keyFields));
    }
    QVector<FilterExpr> parts;
    for (int i = 0; i < names.size(); ++i) {
        columnFor(names[i]);  // an unknown field fails here, before any search
        parts << FilterExpr::compare(names[i], CompareOp::Eq, values[i], options.testFlag(LocateOption::CaseInsensitive),
                                     options.testFlag(LocateOption::PartialKey));
    }
    return FilterExpr::allOf(parts);
}

bool DataSet::locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    // The condition is built first, so a bad field name or value count fails before any search.
    const FilterExpr cond = keyCondition(keyFields, keyValues, options);
    checkChanges();
    const std::optional<qint64> key = doFind(cond);
    if (!key) return false;
    moveToKey(*key);
    return true;
}

void DataSet::moveToKey(qint64 key)
{
    loadKey(key);
    // Lets a paged list hold the rows around the found row; its position is looked up later
    // through posStale_.
    bringIn(key);
    bof_ = eof_ = false;
    scrolled();
}

QVariant DataSet::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    if (!active()) return QVariant();
    // Always exact: no case or partial-key options. Neither the cursor nor buf_ is touched.
    const FilterExpr cond = keyCondition(keyFields, keyValues, {});
    checkChanges();
    const std::optional<qint64> key = doFind(cond);
    if (!key) return QVariant();
    const std::optional<Row> data = readRow(*key);
    if (!data) return QVariant();
    // Built with fullRecord, so calculated fields can be returned; an unknown result field throws.
    const Row rec = fullRecord(*data);
    QVariantList out;
    const QStringList names = splitFieldList(resultFields);
    for (const QString& n : names) out << rec.value(fieldByName(n).slot_);
    if (out.size() == 1) return out.first();
    return out;
}

// ---------------------------------------------------------------- filter

void DataSet::applyFilter()
{
    checkBrowseMode();
    // Reads filterText_ and filtered_ when called; turning the filter off applies an empty
    // expression, and the cursor goes back to the first row.
    filterExpr_ = filtered_ ? FilterExpr::parse(filterText_) : FilterExpr();
    doFilterChanged();
    posStale_ = true;
    notify(DataChange::Reset);
    first();
}

void DataSet::setFilter(const QString& text)
{
    filterText_ = text;
    // The text is stored either way but applied only while open and filtered.
    if (active() && filtered_) applyFilter();
}

void DataSet::setFiltered(bool filtered)
{
    if (filtered_ == filtered) return;
    filtered_ = filtered;
    if (active()) applyFilter();
}

// ---------------------------------------------------------------- bookmarks

Bookmark DataSet::getBookmark() const
{
    Bookmark b;
    b.key = curKey_;
    // A bookmark taken without a current row is invalid, and gotoBookmark then throws.
    b.valid = active() && hasCur_;
    return b;
}

void DataSet::gotoBookmark(const Bookmark& bookmark)
{
    checkActive();
    checkBrowseMode();
    checkChanges();
    // A row not among the held rows is brought in before its position is looked up.
    if (bookmark.valid && positionOf(bookmark.key) < 0) bringIn(bookmark.key);
    const int p = bookmark.valid ? positionOf(bookmark.key) : -1;
    if (p < 0) throw Error(ErrEngine, QStringLiteral("Record not found"));
    loadAt(p);
    bof_ = eof_ = false;
    scrolled();
}

bool DataSet::bookmarkValid(const Bookmark& bookmark)
{
    if (!active() || !bookmark.valid) return false;
    checkChanges();
    // hasKey also covers rows a paged list does not hold.
    return hasKey(bookmark.key);
}

// ---------------------------------------------------------------- observers

void DataSet::enableControls()
{
    // Extra enables at 0 are ignored; only the last enable delivers one Reset, and only when
    // something was suppressed.
    if (disabled_ > 0 && --disabled_ == 0 && pendingReset_) {
        pendingReset_ = false;
        notify(DataChange::Reset);
    }
}

int DataSet::addListener(Listener listener)
{
    // Ids start at 1 and are never reused, so removing a stale id does nothing.
    const int id = nextListener_++;
    listeners_ << qMakePair(id, std::move(listener));
    return id;
}

void DataSet::removeListener(int id)
{
    for (int i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].first == id) {
            listeners_.remove(i);
            return;
        }
    }
}

void DataSet::notify(DataChange change, int position)
{
    // While disabled, every kind of change collapses into one pending Reset.
    if (disabled_ > 0) {
        pendingReset_ = true;
        return;
    }
    const auto ls = listeners_;
    for (const auto& l : ls) l.second(change, position);
}

}  // namespace db
