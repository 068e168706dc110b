#include "platform/db/dataset.h"

#include "platform/db/displayformat.h"
#include "platform/db/schema.h"

#include <algorithm>
#include <cmath>

namespace db {

namespace {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool isNumberType(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::LargeInt || t == FieldType::AutoInc;
}

// Shortest text of up to 15 significant digits ("1E20" style exponents).
QString floatText(double v)
{
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exp = s.mid(e + 1);
        const bool neg = exp.startsWith(QLatin1Char('-'));
        if (exp.startsWith(QLatin1Char('+')) || neg) exp = exp.mid(1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp = exp.mid(1);
        s = s.left(e) + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    return s;
}

QDate parseDate(const QString& text)
{
    const QString s = text.trimmed();
    for (const char* fmt : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(s.left(fmt[0] == 'y' ? 10 : s.size()), QString::fromLatin1(fmt));
        if (d.isValid()) return d;
    }
    return QDate();
}

QDateTime parseDateTime(const QString& text)
{
    const QString s = text.trimmed();
    for (const char* fmt : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "dd/MM/yyyy hh:mm:ss",
                            "dd/MM/yyyy hh:mm"}) {
        const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(fmt));
        if (d.isValid()) return d;
    }
    const QDate d = parseDate(s);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QString dateTimeText(const QDateTime& dt)
{
    if (!dt.isValid()) return QString();
    if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// A value as text, the way AsString reads it.
QString plainText(FieldType type, const QVariant& v)
{
    if (isNull(v)) return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(v.toDouble());
    default:
        break;
    }
    if (type == FieldType::Boolean) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

[[noreturn]] void conversionError(const QString& text, const char* what)
{
    throw Error(ErrEngine, QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

QString quoteName(const QString& name)
{
    QString t = name;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

}  // namespace

QStringList splitFieldList(const QString& list)
{
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

std::shared_ptr<Connection> connectionFor(const QString& databaseName)
{
    if (databaseName.trimmed().isEmpty()) throw Error(ErrEngine, QStringLiteral("No database name given"));
    const Database* d = Database::find(databaseName);
    return Connection::forFolder(d ? d->directory() : databaseName);
}

// ================================================================ Field

QVariant Field::value() const
{
    if (slot_ < 0) return QVariant();
    const Row& r = ds_->activeRow();
    return slot_ < r.size() ? r.at(slot_) : QVariant();
}

void Field::setValue(const QVariant& value)
{
    ds_->setFieldValue(*this, value);
}

bool Field::isNull() const
{
    return db::isNull(value());
}

void Field::clear()
{
    setValue(QVariant());
}

QString Field::asString() const
{
    return plainText(def_.type, value());
}

void Field::setAsString(const QString& value)
{
    setValue(value);
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (db::isNull(v)) return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::llround(v.toDouble());
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        if (ok) return i;
        const double d = s.toDouble(&ok);
        if (ok) return std::llround(d);
        conversionError(s, "integer value");
    }
    default:
        return v.toLongLong();
    }
}

int Field::asInteger() const
{
    return static_cast<int>(asLargeInt());
}

void Field::setAsInteger(qint64 value)
{
    setValue(QVariant::fromValue<qlonglong>(value));
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (db::isNull(v)) return 0;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok) conversionError(s, "floating point value");
        return d;
    }
    return v.toDouble();
}

void Field::setAsFloat(double value)
{
    setValue(value);
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (db::isNull(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return false;
        const QChar c = s.at(0).toUpper();
        if (c == QLatin1Char('T') || c == QLatin1Char('Y') || s == QLatin1String("1")) return true;
        if (c == QLatin1Char('F') || c == QLatin1Char('N') || s == QLatin1String("0")) return false;
        conversionError(s, "boolean value");
    }
    if (v.typeId() == QMetaType::Double) return v.toDouble() != 0;
    return v.toLongLong() != 0 || v.toBool();
}

void Field::setAsBoolean(bool value)
{
    setValue(value);
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (db::isNull(v)) return QDate();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return parseDate(v.toString());
}

void Field::setAsDate(const QDate& value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (db::isNull(v)) return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return parseDateTime(v.toString());
}

void Field::setAsDateTime(const QDateTime& value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

QString Field::displayText(const QVariant& v) const
{
    if (db::isNull(v)) return QString();
    const FieldType t = def_.type;
    if (isNumberType(t) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::Int) {
        if (v.typeId() == QMetaType::Bool || t == FieldType::Boolean) return plainText(t, v);
        if (!displayFormat_.isEmpty()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) return formatFloat(displayFormat_, d);
        }
        if (isIntegerType(t)) return QString::number(v.toLongLong());
        return plainText(t, v);
    }
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!displayFormat_.isEmpty()) return formatDateTime(displayFormat_, dt);
        return v.typeId() == QMetaType::QDate ? dt.date().toString(QStringLiteral("dd/MM/yyyy")) : dateTimeText(dt);
    }
    return plainText(t, v);
}

// ================================================================ DataSet

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    const auto ls = listeners_;
    for (const auto& l : ls) l.second(DataChange::Destroyed, -1);
}

Field* DataSet::makeField(const FieldDef& def, FieldKind kind)
{
    owned_.push_back(std::unique_ptr<Field>(new Field(this, def, kind)));
    return owned_.back().get();
}

Field* DataSet::findField(const QString& name) const
{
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
    for (const auto& f : owned_) {
        if (f->def_.name.compare(name, Qt::CaseInsensitive) == 0) return *f;
    }
    FieldDef d;
    d.name = name;
    return *makeField(d, FieldKind::Data);
}

Field& DataSet::addCalculatedField(const QString& name, FieldType type, int size)
{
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
    hasComputed_ = fields_.size() > dataCount_;
    buf_ = Row(fields_.size());
}

FilterColumn DataSet::columnFor(const QString& name) const
{
    Field* f = findField(name);
    if (!f || f->kind_ != FieldKind::Data || f->slot_ < 0) {
        throw Error(ErrEngine, QStringLiteral("Field '%1' not found").arg(name));
    }
    FilterColumn c;
    c.sql = quoteName(f->def_.name);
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
    if (isNull(v)) return QVariant();
    const bool text = v.typeId() == QMetaType::QString;
    const QString s = text ? v.toString().trimmed() : QString();
    switch (def.type) {
    case FieldType::Invalid:
    case FieldType::Blob:
        return v;
    case FieldType::Memo:
        return v.toString();
    case FieldType::String:
        if (def.size <= 0) return def.upperCase ? v.toString().toUpper() : plainText(def.type, v);
        return fieldValue(def, storageValue(def, text ? v : QVariant(plainText(def.type, v))));
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        if (text) {
            if (s.isEmpty()) return QVariant();
            bool ok = false;
            s.toLongLong(&ok);
            if (!ok) conversionError(s, "integer value");
        }
        break;
    case FieldType::Float:
    case FieldType::BCD:
        if (text) {
            if (s.isEmpty()) return QVariant();
            bool ok = false;
            s.toDouble(&ok);
            if (!ok) conversionError(s, "floating point value");
        }
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        if (text) {
            if (s.isEmpty()) return QVariant();
            if (def.type == FieldType::Date ? !parseDate(s).isValid() : !parseDateTime(s).isValid()) conversionError(s, "date");
            if (def.type == FieldType::DateTime) return parseDateTime(s);
        }
        break;
    case FieldType::Boolean:
        if (text) {
            if (s.isEmpty()) return QVariant();
            const QChar c = s.at(0).toUpper();
            if (c == QLatin1Char('T') || c == QLatin1Char('Y') || s == QLatin1String("1")) return true;
            if (c == QLatin1Char('F') || c == QLatin1Char('N') || s == QLatin1String("0")) return false;
            conversionError(s, "boolean value");
        }
        break;
    default:
        break;
    }
    return fieldValue(def, storageValue(def, v));
}

void DataSet::setFieldValue(Field& field, const QVariant& value)
{
    if (field.ds_ != this || field.slot_ < 0 || !active()) {
        throw Error(ErrEngine, QStringLiteral("Field '%1' is not open").arg(field.fieldName()));
    }
    if (field.kind_ != FieldKind::Data) {
        if (!calcTarget_) throw Error(ErrEngine, QStringLiteral("Field '%1' cannot be modified").arg(field.fieldName()));
        (*calcTarget_)[field.slot_] = normalizedValue(field.def_, value);
        return;
    }
    if (calcTarget_) throw Error(ErrEngine, QStringLiteral("Field '%1' cannot be modified while calculating").arg(field.fieldName()));
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        throw Error(ErrEngine, QStringLiteral("Dataset not in edit or insert mode"));
    }
    buf_[field.slot_] = normalizedValue(field.def_, value);
    changed_[field.slot_] = true;
    modified_ = true;
    computeFields(buf_);
}

void DataSet::checkActive() const
{
    if (!active()) throw Error(ErrEngine, QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ---------------------------------------------------------------- open/close

void DataSet::open()
{
    if (active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    doOpen();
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
    bof_ = true;
    eof_ = !hasCur_;
    notify(DataChange::Reset);
    if (AfterOpen) AfterOpen(*this);
    if (hasCur_ && AfterScroll) AfterScroll(*this);
}

void DataSet::close()
{
    if (!active()) return;
    doClose();
    state_ = DataSetState::Inactive;
    modified_ = false;
    hasCur_ = false;
    pos_ = -1;
    posStale_ = false;
    bof_ = eof_ = true;
    buf_.clear();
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
    buf_ = fullRecord(rowAt(position));
}

void DataSet::loadKey(qint64 key)
{
    const std::optional<Row> row = readRow(key);
    curKey_ = key;
    hasCur_ = true;
    posStale_ = true;
    buf_ = fullRecord(row.value_or(Row()));
}

void DataSet::clearCurrent()
{
    hasCur_ = false;
    pos_ = -1;
    posStale_ = false;
    buf_ = Row(fields_.size());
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
    if (!posStale_ && pos_ < n && (pos_ >= 0 || n == 0)) return pos_;
    posStale_ = false;
    if (n == 0) {
        if (browsing) clearCurrent();
        else pos_ = -1;
        return -1;
    }
    int p = hasCur_ ? positionOf(curKey_) : -1;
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
    for (int i = 0; i < dataCount_ && i < data.size(); ++i) r[i] = data.at(i);
    computeFields(r);
    return r;
}

void DataSet::computeFields(Row& record)
{
    if (!hasComputed_) return;
    for (int i = dataCount_; i < record.size(); ++i) record[i] = QVariant();
    const Row* savedActive = active_;
    Row* savedTarget = calcTarget_;
    active_ = &record;
    calcTarget_ = &record;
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
        if (f->kind_ != FieldKind::Lookup || !f->lookupDataSet_ || !f->lookupDataSet_->active()) continue;
        QVariantList keys;
        bool anyNull = false;
        for (const QString& k : splitFieldList(f->keyFields_)) {
            const QVariant v = fieldByName(k).value();
            anyNull = anyNull || isNull(v);
            keys << v;
        }
        if (anyNull || keys.isEmpty()) continue;
        record[i] = normalizedValue(f->def_, f->lookupDataSet_->lookup(
                                                 f->lookupKeyFields_, keys.size() == 1 ? keys.first() : QVariant(keys),
                                                 f->lookupResultField_));
    }
    if (OnCalcFields) OnCalcFields(*this);
}

void DataSet::scrolled()
{
    notify(DataChange::Scrolled, posStale_ ? -1 : pos_);
    if (AfterScroll) AfterScroll(*this);
}

void DataSet::checkBrowseMode()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_) post();
        else cancel();
    }
}

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    checkChanges();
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
    const int p = ensurePosition();
    if (p < 0) {
        bof_ = eof_ = true;
        return 0;
    }
    const int n = rowCount();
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
    if (state_ == DataSetState::Insert) return false;
    checkChanges();
    return rowCount() == 0;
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
    if (state_ == DataSetState::Browse && !posStale_ && position == pos_) return buf_;
    return fullRecord(rowAt(position));
}

// ---------------------------------------------------------------- editing

template <typename Op>
void DataSet::withRetry(const ErrorEvent& handler, Op op)
{
    // A handler that keeps answering Retry for an error that does not go
    // away would hang the program; after a few tries the error stands.
    constexpr int kMaxRetries = 5;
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
    const int before = append ? -1 : ensurePosition();
    saved_ = buf_;
    Row r(fields_.size());
    for (int i = 0; i < dataCount_; ++i) r[i] = normalizedValue(fields_[i]->def_, defaultValue(fields_[i]->def_));
    buf_ = r;
    original_.clear();
    changed_ = QVector<bool>(dataCount_, false);
    state_ = DataSetState::Insert;
    insertBefore_ = before;
    try {
        if (OnNewRecord) OnNewRecord(*this);
        computeFields(buf_);
    } catch (...) {
        state_ = DataSetState::Browse;
        buf_ = saved_;
        modified_ = false;
        throw;
    }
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
    if (!hasCur_) return;
    if (BeforeEdit) BeforeEdit(*this);
    Row fresh;
    withRetry(OnEditError, [&] { fresh = rereadRow(curKey_); });
    buf_ = fullRecord(fresh);
    saved_ = buf_;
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
    bool moved = true;
    if (state_ == DataSetState::Insert) {
        withRetry(OnPostError, [&] { key = doInsert(dataPart(), insertBefore_); });
    } else {
        withRetry(OnPostError, [&] { moved = doUpdate(curKey_, original_, dataPart(), changed_); });
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    hasCur_ = true;
    curKey_ = key;
    const std::optional<Row> stored = readRow(key);
    buf_ = fullRecord(stored.value_or(dataPart()));
    if (moved) {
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
    buf_ = saved_;
    if (buf_.size() != fields_.size()) buf_ = Row(fields_.size());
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
    if (state_ == DataSetState::Edit) cancel();
    // The row the user sees is the one deleted, never the one that took its
    // place.
    if (!hasCur_) ensurePosition();
    if (!hasCur_) throw Error(ErrEngine, QStringLiteral("Cannot perform this operation on an empty dataset"));
    int p = positionOf(curKey_);
    if (p < 0) p = std::max(pos_, 0);
    if (BeforeDelete) BeforeDelete(*this);
    withRetry(OnDeleteError, [&] { doDelete(curKey_, buf_.mid(0, dataCount_)); });
    hasCur_ = false;
    const int n = rowCount();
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
    if (p >= 0) loadAt(p);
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
            if (!changed_[i]) buf_[i] = fresh[i];
        }
        computeFields(buf_);
        saved_ = fullRecord(fresh);
        return;
    }
    buf_ = fullRecord(fresh);
    notify(DataChange::RecordChanged, posStale_ ? -1 : pos_);
}

// ---------------------------------------------------------------- searching

FilterExpr DataSet::keyCondition(const QString& keyFields, const QVariant& keyValues, LocateOptions options) const
{
    const QStringList names = splitFieldList(keyFields);
    QVariantList values;
    if (keyValues.typeId() == QMetaType::QVariantList) values = keyValues.toList();
    else values << keyValues;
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
    bof_ = eof_ = false;
    scrolled();
}

QVariant DataSet::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    if (!active()) return QVariant();
    const FilterExpr cond = keyCondition(keyFields, keyValues, {});
    checkChanges();
    const std::optional<qint64> key = doFind(cond);
    if (!key) return QVariant();
    const std::optional<Row> data = readRow(*key);
    if (!data) return QVariant();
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
    filterExpr_ = filtered_ ? FilterExpr::parse(filterText_) : FilterExpr();
    doFilterChanged();
    posStale_ = true;
    notify(DataChange::Reset);
    first();
}

void DataSet::setFilter(const QString& text)
{
    filterText_ = text;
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
    b.valid = active() && hasCur_;
    return b;
}

void DataSet::gotoBookmark(const Bookmark& bookmark)
{
    checkActive();
    checkBrowseMode();
    checkChanges();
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
    return positionOf(bookmark.key) >= 0;
}

// ---------------------------------------------------------------- observers

void DataSet::enableControls()
{
    if (disabled_ > 0 && --disabled_ == 0 && pendingReset_) {
        pendingReset_ = false;
        notify(DataChange::Reset);
    }
}

int DataSet::addListener(Listener listener)
{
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
    if (disabled_ > 0) {
        pendingReset_ = true;
        return;
    }
    const auto ls = listeners_;
    for (const auto& l : ls) l.second(change, position);
}

}  // namespace db
