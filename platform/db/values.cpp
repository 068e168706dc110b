/*
 * Converts values between the forms the program edits and shows (QVariant dates, numbers,
 * booleans) and the forms stored in SQLite (dates as 'yyyy-mm-dd' text, booleans as 0 or 1, texts
 * cut to their field's size). storageValue() gives the stored form and fieldValue() reads it back.
 * editValue() checks a user's text and passes it through both, so an edit holds what a later read
 * would give. RawCell and PackedRow read a statement's columns once and copy them into compact
 * byte blocks that rows keep after the statement moves on. A thread-local list of tables, set by
 * RefuseCutTexts, makes refuseCutText() throw instead of letting storageValue() cut a text.
 */
#include "platform/db/values.h"

#include "platform/db/textfit.h"

#include "platform/db/decimal.h"
#include "platform/db/error.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace db {

namespace {

// Digits of a fixed-width number at p; -1 when any is not a digit.
int digits(const char* p, int n)
{
    // n is at most four at every call here, so v stays below 10000 and cannot overflow.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// 'yyyy-mm-dd' at the start of a text as stored; invalid when it is not
// one. The stored form is fixed, so reading it needs no format parser.
QDate storedDate(const char* p, int size)
{
    // Only the two dashes and the digits are checked here. QDate rejects an impossible month or
    // day such as 2024-13-01, so the result is invalid and the caller takes the general route.
    // Anything after the tenth character is ignored.
    if (size < 10 || p[4] != '-' || p[7] != '-') return QDate();
    const int y = digits(p, 4);
    const int m = digits(p + 5, 2);
    const int d = digits(p + 8, 2);
    if (y < 0 || m < 0 || d < 0) return QDate();
    return QDate(y, m, d);
}

// 'yyyy-mm-dd hh:mm:ss' exactly; invalid otherwise.
QDateTime storedDateTime(const char* p, int size)
{
    // The length must be exactly 19, so a stored value with milliseconds ('...:ss.zzz') is invalid
    // here and falls back to the general parser in fieldValue().
    if (size != 19 || p[10] != ' ' || p[13] != ':' || p[16] != ':') return QDateTime();
    const QDate date = storedDate(p, 10);
    const int h = digits(p + 11, 2);
    const int mi = digits(p + 14, 2);
    const int s = digits(p + 17, 2);
    if (!date.isValid() || h < 0 || mi < 0 || s < 0) return QDateTime();
    const QTime time(h, mi, s);
    if (!time.isValid()) return QDateTime();
    return QDateTime(date, time);
}

[[noreturn]] void conversionError(const QString& text, const char* what)
{
    // Thrown as ErrEngine with the text as typed, for example "'abc' is not a valid integer
    // value".
    throw Error(ErrEngine, QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

QString utf8(const char* p, int size)
{
    return QString::fromUtf8(p, size);
}

}  // namespace

bool textIsTrue(const QString& s)
{
    // Only "true" in any case, or "1", counts; "yes" or "T" give false.
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
}

bool isNull(const QVariant& v)
{
    // An invalid QVariant and a null one of a known type both count as null.
    return !v.isValid() || v.isNull();
}

bool isNumber(const QVariant& v)
{
    // Bool counts as a number here.
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

QDate parseDate(const QString& text)
{
    const QString s = text.trimmed();
    // ISO is tried on the first ten characters only, so "2024-03-05 10:30" still gives 5 March
    // 2024. The day-first forms must match the whole trimmed text: "05/03/2024" matches the first
    // and "5/3/2024" the second.
    const QDate iso = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (iso.isValid()) return iso;
    for (const char* fmt : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(fmt));
        if (d.isValid()) return d;
    }
    return QDate();
}

QDateTime parseDateTime(const QString& text)
{
    const QString s = text.trimmed();
    // The formats are tried in order and the first valid result wins. Text that is only a date,
    // like "05/03/2024", matches none of them and becomes that date at midnight below.
    for (const char* fmt : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "dd/MM/yyyy hh:mm:ss",
                            "dd/MM/yyyy hh:mm"}) {
        const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(fmt));
        if (d.isValid()) return d;
    }
    const QDate d = parseDate(s);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

namespace {

// Digits of a number into a fixed width, written without a format parser
// (rows are written by the hundred thousand).
void putDigits(char16_t* p, int value, int width)
{
    // Fills from the right and drops any higher digits: 7 at width 2 gives "07", and 2024 at width
    // 4 gives "2024".
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    }
}

}  // namespace

QString dateText(const QDate& date)
{
    if (!date.isValid()) return QString();
    // Years outside 0 to 9999 do not fit four digits and go through Qt's formatter instead.
    if (date.year() < 0 || date.year() > 9999) return date.toString(QStringLiteral("yyyy-MM-dd"));
    QString s(10, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(s.data());
    putDigits(p, date.year(), 4);
    p[4] = u'-';
    putDigits(p + 5, date.month(), 2);
    p[7] = u'-';
    putDigits(p + 8, date.day(), 2);
    return s;
}

QString dateTimeText(const QDateTime& dateTime)
{
    if (!dateTime.isValid()) return QString();
    const QDate d = dateTime.date();
    if (d.year() < 0 || d.year() > 9999) return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QTime t = dateTime.time();
    QString s = dateText(d);
    // The date's ten characters are kept and nine more are written after them, giving 'yyyy-mm-dd
    // hh:mm:ss'; milliseconds are dropped.
    s.resize(19);
    char16_t* p = reinterpret_cast<char16_t*>(s.data());
    p[10] = u' ';
    putDigits(p + 11, t.hour(), 2);
    p[13] = u':';
    putDigits(p + 14, t.minute(), 2);
    p[16] = u':';
    putDigits(p + 17, t.second(), 2);
    return s;
}

bool isIntegerType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::LargeInt || t == FieldType::AutoInc;
}

bool isNumberType(FieldType t)
{
    return isIntegerType(t) || t == FieldType::Float || t == FieldType::BCD;
}

std::optional<bool> parseBoolean(const QString& text, bool* empty)
{
    const QString s = text.trimmed();
    if (empty) *empty = s.isEmpty();
    if (s.isEmpty()) return std::nullopt;
    const QChar c = s.at(0).toUpper();
    // For words only the first letter decides, so "Yes" and "true" give true and "No" gives false.
    // Digits must be exactly "1" or "0": "10" gives nullopt, as does any other text.
    if (c == QLatin1Char('T') || c == QLatin1Char('Y') || s == QLatin1String("1")) return true;
    if (c == QLatin1Char('F') || c == QLatin1Char('N') || s == QLatin1String("0")) return false;
    return std::nullopt;
}

QString floatText(double v)
{
    // Fifteen significant digits are kept. An exponent is rewritten without its plus sign or
    // leading zeros, so 1e+20 becomes "1E20" and 1.5e-07 becomes "1.5E-7".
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

QString displayDateTimeText(const QDateTime& dt)
{
    if (!dt.isValid()) return QString();
    // A value at exactly midnight is shown as its date alone, e.g. "05/03/2024".
    if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString valueText(FieldType type, const QVariant& v)
{
    if (isNull(v)) return QString();
    // The variant's own type decides first. The field type matters only for a Boolean field given
    // a non-bool value, such as an integer, which shows as True or False.
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QDateTime:
            return displayDateTimeText(v.toDateTime());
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

QString textTooLong(const TableDef& table, const QVector<QPair<QString, QVariant>>& values)
{
    for (const auto& [name, value] : values) {
        const FieldDef* f = table.findField(name);
        // Unknown fields, non-String fields and nulls are skipped. Length counts QString
        // characters: a 12-character text for a field of size 10 gives the message, while exactly
        // 10 passes.
        if (!f || f->type != FieldType::String || isNull(value)) continue;
        const qsizetype length = value.toString().size();
        if (length <= f->size) continue;
        return QStringLiteral("The text for \"%1\" has %2 characters; the field keeps %3.").arg(f->name).arg(length).arg(f->size);
    }
    return QString();
}

namespace {

// The tables the guards on this thread name, in lower case.
thread_local QStringList refusingTables;

}  // namespace

// The previous list is saved and replaced, not extended, so an inner guard names only its own
// tables until its destructor restores the outer list.
RefuseCutTexts::RefuseCutTexts(const QStringList& tables) : before_(refusingTables)
{
    refusingTables.clear();
    for (const QString& t : tables) refusingTables << t.toLower();
}

RefuseCutTexts::~RefuseCutTexts()
{
    refusingTables = before_;
}

bool refusesCutTexts()
{
    return !refusingTables.isEmpty();
}

bool refusesCutTextsIn(const QString& table)
{
    return !refusingTables.isEmpty() && refusingTables.contains(table.toLower());
}

void refuseCutText(const TableDef& table, const QVector<QPair<QString, QVariant>>& values)
{
    // Does nothing unless a guard on this thread names the table; names are compared in lower
    // case.
    if (!refusesCutTextsIn(table.name)) return;
    const QString tooLong = textTooLong(table, values);
    if (!tooLong.isEmpty()) throw Error(ErrTextTooLong, tooLong);
}

QVariant storageValue(const FieldDef& f, const QVariant& value)
{
    if (isNull(value)) return QVariant();
    const bool text = value.typeId() == QMetaType::QString;
    switch (f.type) {
        case FieldType::String: {
            // Example: with size 5, "abcdefg" is stored as "abcde", then upper-cased when the
            // field asks for it.
            QString s = value.toString().left(f.size);
            if (f.upperCase) s = s.toUpper();
            return s;
        }
        case FieldType::Memo:
            return value.toString();
        case FieldType::Boolean:
            // Only "true" or "1" store 1; any other non-empty text stores 0, and blank text stores
            // null.
            if (text) {
                const QString s = value.toString().trimmed();
                if (s.isEmpty()) return QVariant();
                return textIsTrue(s) ? 1 : 0;
            }
            return value.toBool() ? 1 : 0;
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt:
        case FieldType::AutoInc:
            if (text && value.toString().trimmed().isEmpty()) return QVariant();
            // A double is rounded half away from zero (2.5 to 3, -2.5 to -3) rather than cut by
            // toLongLong.
            if (value.typeId() == QMetaType::Double) return static_cast<qlonglong>(std::llround(value.toDouble()));
            return value.toLongLong();
        case FieldType::Float:
            if (text && value.toString().trimmed().isEmpty()) return QVariant();
            return value.toDouble();
        case FieldType::BCD:
            if (text && value.toString().trimmed().isEmpty()) return QVariant();
            return bcdRound(value.toDouble(), f.size);
        case FieldType::Date: {
            if (value.typeId() == QMetaType::QDate) {
                const QDate d = value.toDate();
                return d.isValid() ? QVariant(dateText(d)) : QVariant();
            }
            if (value.typeId() == QMetaType::QDateTime) {
                const QDateTime d = value.toDateTime();
                return d.isValid() ? QVariant(dateText(d.date())) : QVariant();
            }
            const QString s = value.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            // Only the first ten characters are parsed. A text that no form accepts is stored
            // trimmed but otherwise as given.
            const QDate d = parseDate(s.left(10));
            return d.isValid() ? QVariant(dateText(d)) : QVariant(s);
        }
        case FieldType::DateTime:
            if (value.typeId() == QMetaType::QDateTime) {
                const QDateTime d = value.toDateTime();
                return d.isValid() ? QVariant(dateTimeText(d)) : QVariant();
            }
            if (value.typeId() == QMetaType::QDate) {
                const QDate d = value.toDate();
                return d.isValid() ? QVariant(dateText(d) + QStringLiteral(" 00:00:00")) : QVariant();
            }
            // Any other value is stored as its text, untrimmed, unless that text is blank.
            return value.toString().trimmed().isEmpty() ? QVariant() : QVariant(value.toString());
        case FieldType::Time:
            if (value.typeId() == QMetaType::QTime) return value.toTime().toString(QStringLiteral("hh:mm:ss"));
            return value.toString();
        case FieldType::Blob:
            return value.toByteArray();
        default:
            return value;
    }
}

QVariant editValue(const FieldDef& def, const QVariant& v)
{
    if (isNull(v)) return QVariant();
    const bool text = v.typeId() == QMetaType::QString;
    // s is the trimmed text and stays empty for non-text values; the checks below apply only to
    // text.
    const QString s = text ? v.toString().trimmed() : QString();
    switch (def.type) {
    case FieldType::Invalid:
    case FieldType::Blob:
        return v;
    case FieldType::Memo:
        return v.toString();
    case FieldType::String:
        // A String field with no positive size is never cut. Otherwise the value goes through
        // storageValue(), which cuts and upper-cases it, and back through fieldValue().
        if (def.size <= 0) return def.upperCase ? v.toString().toUpper() : valueText(def.type, v);
        return fieldValue(def, storageValue(def, text ? v : QVariant(valueText(def.type, v))));
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        if (text) {
            if (s.isEmpty()) return QVariant();
            bool ok = false;
            s.toLongLong(&ok);
            // The parse only validates here; "12.5" fails as an integer. The conversion itself
            // happens in storageValue() below.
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
            // A DateTime edit returns the parsed value directly, keeping any milliseconds. A Date
            // edit continues below, so storageValue() parses the text again.
            if (def.type == FieldType::DateTime) return parseDateTime(s);
        }
        break;
    case FieldType::Boolean:
        if (text) {
            if (s.isEmpty()) return QVariant();
            const std::optional<bool> b = parseBoolean(s);
            if (!b) conversionError(s, "boolean value");
            return *b;
        }
        break;
    default:
        break;
    }
    // The round trip gives the value a read of the stored form would return. For example, an
    // Integer field given the double 2.6 becomes 3.
    return fieldValue(def, storageValue(def, v));
}

QVariant fieldValue(const FieldDef& f, const QVariant& stored)
{
    if (isNull(stored)) return QVariant();
    switch (f.type) {
        case FieldType::Invalid:
            return stored;
        case FieldType::Boolean:
            return stored.toLongLong() != 0;
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt:
        case FieldType::AutoInc:
            return stored.toLongLong();
        case FieldType::Float:
        case FieldType::BCD:
            return stored.toDouble();
        case FieldType::Date: {
            // Only the first ten characters are read; an unreadable date reads as null.
            const QDate d = QDate::fromString(stored.toString().left(10), QStringLiteral("yyyy-MM-dd"));
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case FieldType::DateTime: {
            const QString s = stored.toString();
            // Three forms are tried in turn: with seconds, with milliseconds, then the date alone
            // at midnight. Anything else reads as null.
            QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (!d.isValid()) d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
            if (!d.isValid()) {
                const QDate dd = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
                if (dd.isValid()) d = QDateTime(dd, QTime(0, 0));
            }
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case FieldType::Time: {
            const QTime t = QTime::fromString(stored.toString(), QStringLiteral("hh:mm:ss"));
            return t.isValid() ? QVariant(t) : QVariant();
        }
        case FieldType::Blob:
            return stored.toByteArray();
        default:
            return stored.toString();
    }
}

// ---------------------------------------------------------------- raw cells

RawCell RawCell::ofColumn(sqlite3_stmt* stmt, int i)
{
    // One call into SQLite for the column, then its properties.
    sqlite3_value* v = sqlite3_column_value(stmt, i);
    // Any type other than the four shown becomes SQLITE_NULL. data points into SQLite's own
    // memory, which lasts only until the statement steps again or is reset, so callers copy the
    // cells into packed rows before that.
    RawCell c;
    c.type = sqlite3_value_type(v);
    switch (c.type) {
        case SQLITE_INTEGER:
            c.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            c.real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            // The text's bytes are asked for after the text, as SQLite wants.
            c.data = reinterpret_cast<const char*>(sqlite3_value_text(v));
            c.size = sqlite3_value_bytes(v);
            break;
        case SQLITE_BLOB:
            c.data = static_cast<const char*>(sqlite3_value_blob(v));
            c.size = sqlite3_value_bytes(v);
            break;
        default:
            c.type = SQLITE_NULL;
            break;
    }
    return c;
}

QVariant rawValue(const RawCell& c)
{
    switch (c.type) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(c.integer));
        case SQLITE_FLOAT:
            return QVariant(c.real);
        case SQLITE_TEXT:
            return QVariant(utf8(c.data, c.size));
        case SQLITE_BLOB:
            return QVariant(QByteArray(c.data, c.size));
        default:
            return QVariant();
    }
}

QVariant fieldValue(const FieldDef& f, const RawCell& c)
{
    // The forms the engine itself stores are read directly; anything else
    // (a number in a text column, a date written by hand) takes the general
    // route, so both give the same value.
    switch (c.type) {
        // For example, a date text with milliseconds, or one with month 13, fails the quick
        // readers below. It then falls to the general route at the end, where it is parsed again
        // or becomes null.
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER:
            switch (f.type) {
                case FieldType::Integer:
                case FieldType::SmallInt:
                case FieldType::LargeInt:
                case FieldType::AutoInc:
                case FieldType::Invalid:
                    return QVariant(static_cast<qlonglong>(c.integer));
                case FieldType::Boolean:
                    return QVariant(c.integer != 0);
                case FieldType::Float:
                case FieldType::BCD:
                    return QVariant(static_cast<double>(c.integer));
                default:
                    break;
            }
            break;
        case SQLITE_FLOAT:
            if (f.type == FieldType::Float || f.type == FieldType::BCD || f.type == FieldType::Invalid) return QVariant(c.real);
            break;
        case SQLITE_TEXT:
            switch (f.type) {
                case FieldType::String:
                case FieldType::Memo:
                case FieldType::Invalid:
                    return QVariant(utf8(c.data, c.size));
                case FieldType::Date: {
                    const QDate d = storedDate(c.data, c.size);
                    if (d.isValid()) return QVariant(d);
                    break;
                }
                case FieldType::DateTime: {
                    const QDateTime d = storedDateTime(c.data, c.size);
                    if (d.isValid()) return QVariant(d);
                    break;
                }
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return fieldValue(f, rawValue(c));
}

// ---------------------------------------------------------------- packed rows

// Layout: int32 count; per column one type byte; per column an int32 offset
// of its payload; the payloads (8 bytes for numbers, the bytes of texts and
// blobs, whose size is the distance to the next offset).

namespace {

// Offsets into a packed row of count columns. For three columns, the count sits at 0, the types at
// 4 to 6, and four offsets from 7 (one per column plus one marking the end). The payloads start at
// 4 + 3 + 16 = 23.
struct PackedHeader {
    static int typesAt() { return 4; }
    static int offsetsAt(int count) { return 4 + count; }
    static int payloadAt(int count) { return 4 + count + 4 * (count + 1); }
};

template <typename T>
void put(char* p, T v)
{
    // memcpy is used because offsets such as 7 above are not aligned for a direct int32 or int64
    // access.
    std::memcpy(p, &v, sizeof v);
}

template <typename T>
T get(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

namespace {

// A cell's packed bytes: numbers take eight whatever size the cell says.
qsizetype cellBytes(const RawCell& c)
{
    switch (c.type) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return 8;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return c.size;
        default:
            return 0;
    }
}

qsizetype packedSize(const std::vector<RawCell>& cells)
{
    qsizetype size = PackedHeader::payloadAt(static_cast<int>(cells.size()));
    for (const RawCell& c : cells) size += cellBytes(c);
    return size;
}

// Reads every cell of the row once; returns the packed size.
qsizetype readCells(sqlite3_stmt* stmt, int first, int count, std::vector<RawCell>& cells)
{
    // cells is resized rather than cleared, so a thread-local vector passed in keeps its storage
    // from row to row.
    cells.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) cells[static_cast<size_t>(i)] = RawCell::ofColumn(stmt, first + i);
    return packedSize(cells);
}

void writeCells(char* p, const std::vector<RawCell>& cells)
{
    const int count = static_cast<int>(cells.size());
    put<qint32>(p, count);
    // Each cell's offset is written before its bytes. A null cell takes no bytes, so its offset
    // equals the next one.
    int at = PackedHeader::payloadAt(count);
    for (int i = 0; i < count; ++i) {
        const RawCell& c = cells[static_cast<size_t>(i)];
        p[PackedHeader::typesAt() + i] = static_cast<char>(c.type);
        put<qint32>(p + PackedHeader::offsetsAt(count) + 4 * i, at);
        switch (c.type) {
            case SQLITE_INTEGER:
                put<qint64>(p + at, c.integer);
                break;
            case SQLITE_FLOAT:
                put<double>(p + at, c.real);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                if (c.size > 0) std::memcpy(p + at, c.data, static_cast<size_t>(c.size));
                break;
            default:
                break;
        }
        at += cellBytes(c);
    }
    // The closing offset marks the end of the last payload, so cell() can take a text's size as
    // the next offset minus its own.
    put<qint32>(p + PackedHeader::offsetsAt(count) + 4 * count, at);
}

}  // namespace

PackedRow PackedRow::fromStatement(sqlite3_stmt* stmt, int first, int count)
{
    // A row on its own takes only its own bytes: a row cache of these must
    // not hold a whole block per row.
    thread_local std::vector<RawCell> cells;
    // The reused thread-local vector saves an allocation per row. Its text pointers still point
    // into the statement, so the cells are written out here, before the statement steps again.
    const qsizetype size = readCells(stmt, first, count, cells);
    std::shared_ptr<char[]> chunk(new char[static_cast<size_t>(size)]);
    writeCells(chunk.get(), cells);
    PackedRow row;
    // data_ is taken before the move, so it still points at the block the row now owns.
    row.data_ = chunk.get();
    row.chunk_ = std::move(chunk);
    return row;
}

PackedRow PackedRows::add(sqlite3_stmt* stmt, int first, int count)
{
    thread_local std::vector<RawCell> cells;
    const qsizetype size = readCells(stmt, first, count, cells);
    return place(cells, size);
}

PackedRow PackedRows::add(const std::vector<RawCell>& cells)
{
    return place(cells, packedSize(cells));
}

PackedRow PackedRows::place(const std::vector<RawCell>& cells, qsizetype size)
{
    constexpr qsizetype kChunk = 64 * 1024;
    // Rows share a 64 KiB block until the next row does not fit: with 60000 bytes used, a row of
    // 8000 starts a new block. A row larger than the block gets a block of its own size. An
    // earlier block stays alive while any row still holds its shared pointer.
    if (!chunk_ || used_ + size > capacity_) {
        capacity_ = std::max(kChunk, size);
        chunk_ = std::shared_ptr<char[]>(new char[static_cast<size_t>(capacity_)]);
        used_ = 0;
    }
    char* p = chunk_.get() + used_;
    writeCells(p, cells);
    used_ += size;
    PackedRow row;
    row.chunk_ = chunk_;
    row.data_ = p;
    return row;
}

int PackedRow::size() const
{
    // A default row with no data has no columns.
    return data_ ? get<qint32>(data_) : 0;
}

RawCell PackedRow::cell(int column) const
{
    RawCell c;
    const int n = size();
    // A column out of range gives a default RawCell.
    if (column < 0 || column >= n) return c;
    const char* p = data_;
    c.type = p[PackedHeader::typesAt() + column];
    const int at = get<qint32>(p + PackedHeader::offsetsAt(n) + 4 * column);
    switch (c.type) {
        case SQLITE_INTEGER:
            c.integer = get<qint64>(p + at);
            break;
        case SQLITE_FLOAT:
            c.real = get<double>(p + at);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            c.data = p + at;
            // The size is the next offset minus this one: offsets 23 and 28 give a 5-byte text.
            c.size = get<qint32>(p + PackedHeader::offsetsAt(n) + 4 * (column + 1)) - at;
            break;
        default:
            break;
    }
    return c;
}

Row PackedRow::typed(const QVector<FieldDef>& fields) const
{
    Row r(fields.size());
    // fields[i] is taken as the definition of packed column i.
    for (int i = 0; i < fields.size(); ++i) r[i] = value(i, fields[i]);
    return r;
}

}  // namespace db
