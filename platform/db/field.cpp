/*
 * Reads and writes one field of a dataset's current row. Each accessor converts the stored value
 * to the type it asks for. Reads go through the dataset by slot, and every write goes back through
 * the dataset's setFieldValue. A null reads as 0, false, an invalid date or empty text. Text that
 * cannot become the requested type throws an engine error. displayText turns a value into grid
 * text, using the field's display picture when one is set.
 */
#include "platform/db/dataset.h"

#include "platform/db/displayformat.h"

#include <cmath>

namespace db {

namespace {

[[noreturn]] void conversionError(const QString& text, const char* what)
{
    // The message names the text and the wanted kind, e.g. "'abc' is not a valid integer value".
    throw Error(ErrEngine, QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

}  // namespace

// ================================================================ Field

QVariant Field::value() const
{
    // A negative slot has no stored column behind it and reads as null.
    if (slot_ < 0) return QVariant();
    return ds_->currentValue(slot_);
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
    return valueText(def_.type, value());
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
        // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
        return std::llround(v.toDouble());
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        // Integer parsing comes first so that large values keep every digit. "2.5" fails it, falls
        // to the double parse and gives 3.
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
    // The 64-bit value is narrowed to int, so values outside int's range do not come back
    // unchanged.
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
        // Blank text reads as 0, but other text that does not parse throws and does not read as 0.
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
        // Blank text is false. Any other text goes through parseBoolean, and text it does not
        // recognise throws.
        const std::optional<bool> b = parseBoolean(s);
        if (!b) conversionError(s, "boolean value");
        return *b;
    }
    if (v.typeId() == QMetaType::Double) return v.toDouble() != 0;
    // Any other type is true when it is nonzero as an integer or when QVariant's toBool says true.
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
    // Anything that is not a date or a date-time is read as text and parsed.
    return parseDate(v.toString());
}

void Field::setAsDate(const QDate& value)
{
    // An invalid date is written as null rather than as an invalid QDate.
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (db::isNull(v)) return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    // A date alone reads as midnight of that day.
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
        // Boolean values return here before the picture is applied, so they are never formatted as
        // numbers.
        if (v.typeId() == QMetaType::Bool || t == FieldType::Boolean) return valueText(t, v);
        if (!displayFormat_.isEmpty()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            // The picture applies only when the value converts to double. Otherwise integer types
            // print as plain whole numbers and the rest go through valueText.
            if (ok) return formatFloat(displayFormat_, d);
        }
        if (isIntegerType(t)) return QString::number(v.toLongLong());
        return valueText(t, v);
    }
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!displayFormat_.isEmpty()) return formatDateTime(displayFormat_, dt);
        // With no picture, a date prints as dd/MM/yyyy and a date-time goes through
        // displayDateTimeText.
        return v.typeId() == QMetaType::QDate ? dt.date().toString(QStringLiteral("dd/MM/yyyy")) : displayDateTimeText(dt);
    }
    return valueText(t, v);
}

}  // namespace db
