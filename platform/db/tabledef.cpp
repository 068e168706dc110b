/*
 * Turns the type text of the table lists into FieldDef values, builds index definitions from
 * semicolon-separated field lists, and checks whole definitions before a table is created. field()
 * matches the type text with one regular expression and looks the word up in kTypeNames, the same
 * table fieldTypeName reads the other way. A text of the wrong shape yields FieldType::Invalid
 * rather than an error. validateTableDef walks the fields, then the indexes, calling
 * validateFieldType (and through it defaultFits) for each field, and throws db::Error with
 * ErrBadDefinition at the first problem found.
 */
#include "platform/db/tabledef.h"

#include "platform/db/error.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

namespace db {

namespace {

struct TypeName {
    const char* text;
    FieldType type;
};

// Type words and their FieldType; field() matches a word case-insensitively against this list, and
// fieldTypeName maps back the first entry with the type.
constexpr TypeName kTypeNames[] = {
    {"String", FieldType::String},     {"Integer", FieldType::Integer},
    {"SmallInt", FieldType::SmallInt}, {"LargeInt", FieldType::LargeInt},
    {"Boolean", FieldType::Boolean},   {"Float", FieldType::Float},
    {"BCD", FieldType::BCD},           {"Date", FieldType::Date},
    {"Time", FieldType::Time},         {"DateTime", FieldType::DateTime},
    {"AutoInc", FieldType::AutoInc},   {"Memo", FieldType::Memo},
    {"Blob", FieldType::Blob},
};

}  // namespace

// A type with no entry here, Invalid included, gives "Invalid".
QString fieldTypeName(FieldType type)
{
    for (const auto& t : kTypeNames) {
        if (t.type == type) return QString::fromLatin1(t.text);
    }
    return QStringLiteral("Invalid");
}

FieldDef field(const QString& name, const QString& typeText)
{
    FieldDef f;
    f.name = name;
    f.typeText = typeText;
    // Captures the type word, an optional number in parentheses and an optional "upper case"
    // (spaces optional). For example, "String(10) upper case" gives String, size 10, upperCase
    // true.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z]+)\s*(?:\(\s*(\d+)\s*\))?\s*(upper\s*case)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(typeText);
    // No match leaves type Invalid and size 0.
    if (!m.hasMatch()) return f;
    const QString word = m.captured(1);
    for (const auto& t : kTypeNames) {
        if (word.compare(QLatin1String(t.text), Qt::CaseInsensitive) == 0) {
            f.type = t.type;
            break;
        }
    }
    // Only String and BCD take a number, so "Integer(4)" becomes Invalid. A BCD without one keeps
    // size 0.
    const bool sized = f.type == FieldType::String || f.type == FieldType::BCD;
    if (m.capturedLength(2) > 0) {
        if (!sized) {
            f.type = FieldType::Invalid;
            return f;
        }
        // Digits that overflow int give 0 from toInt, which validateFieldType then refuses for a
        // String.
        f.size = m.captured(2).toInt();
    } else if (f.type == FieldType::String) {
        f.type = FieldType::Invalid;  // a string needs its length
        return f;
    }
    f.upperCase = m.capturedLength(3) > 0;
    // "upper case" on any type but String, as in "Integer upper case", makes the field Invalid.
    if (f.upperCase && f.type != FieldType::String) f.type = FieldType::Invalid;
    return f;
}

FieldDef field(const QString& name, const QString& typeText, const QString& defaultValue)
{
    FieldDef f = field(name, typeText);
    // A null default becomes an empty one, so hasDefault() is true; defaultFits accepts an empty
    // default for every type.
    f.defaultValue = defaultValue.isNull() ? QStringLiteral("") : defaultValue;
    return f;
}

IndexDef primaryIndex(const QString& fieldList, const QString& compression)
{
    IndexDef i;
    // Empty parts are dropped, so "a;;b" gives two fields; an empty list is refused later as an
    // index with no fields.
    i.fields = fieldList.split(';', Qt::SkipEmptyParts);
    i.primary = true;
    i.unique = true;
    i.compression = compression.isEmpty() ? QStringLiteral("none") : compression;
    return i;
}

IndexDef index(const QString& nameAndField)
{
    // The index takes its field's name: index("arpcode") is index "arpcode" on field arpcode.
    return index(nameAndField, nameAndField);
}

IndexDef index(const QString& name, const QString& fieldList)
{
    IndexDef i;
    i.name = name;
    i.fields = fieldList.split(';', Qt::SkipEmptyParts);
    i.compression = QStringLiteral("none");
    return i;
}

IndexDef descendingIndex(const QString& name, const QString& fieldList, const QString& descendingFields)
{
    IndexDef i = index(name, fieldList);
    i.descending = true;
    // The descending fields are kept as a separate list and are not checked against the index's
    // fields.
    i.descendingFields = descendingFields.split(';', Qt::SkipEmptyParts);
    return i;
}

// Case-insensitive linear search returning the first match; validateTableDef refuses names
// differing only in case, so a checked definition has one match at most.
int TableDef::fieldIndex(const QString& fieldName) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

const FieldDef* TableDef::findField(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    return i < 0 ? nullptr : &fields[i];
}

const FieldDef* TableDef::autoIncField() const
{
    for (const auto& f : fields) {
        if (f.type == FieldType::AutoInc) return &f;
    }
    return nullptr;
}

static bool validName(const QString& name)
{
    // ASCII letter or underscore first, then letters, digits and underscores; length is checked by
    // the callers.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

bool defaultFits(const FieldDef& f)
{
    if (!f.hasDefault()) return true;
    const QString d = f.defaultValue.trimmed();
    // The text is trimmed first, so a default of only spaces counts as empty and fits.
    if (d.isEmpty()) return true;
    auto isWord = [&](const char* w) { return d.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    auto isDate = [](const QString& s) {
        // Formats are tried in order; "d/M/yyyy" also admits a one-digit day or month.
        for (const char* fmt : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"}) {
            if (QDate::fromString(s, QString::fromLatin1(fmt)).isValid()) return true;
        }
        return false;
    };
    auto isTime = [](const QString& s) {
        return QTime::fromString(s, QStringLiteral("hh:mm:ss")).isValid() ||
               QTime::fromString(s, QStringLiteral("hh:mm")).isValid();
    };
    switch (f.type) {
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt: {
            bool ok = false;
            // Any whole number that fits in 64 bits is accepted; "1.5" is refused, and a SmallInt
            // default is not checked against the smaller range.
            d.toLongLong(&ok);
            return ok;
        }
        case FieldType::Float:
        case FieldType::BCD: {
            // Accepts "5.", ".5", "+2" and "1e3"; a comma as decimal mark, as in "1,5", is
            // refused.
            static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
            return number.match(d).hasMatch();
        }
        case FieldType::Boolean:
            return isWord("true") || isWord("false") || d == QLatin1String("1") || d == QLatin1String("0");
        case FieldType::Date:
            return isWord("current_date") || isDate(d);
        case FieldType::DateTime: {
            // A DateTime is a date alone, or a date and a time split at the first space; the time
            // part is trimmed, so extra spaces between them are allowed.
            if (isWord("current_timestamp") || isDate(d)) return true;
            const int space = static_cast<int>(d.indexOf(QLatin1Char(' ')));
            return space > 0 && isDate(d.left(space)) && isTime(d.mid(space + 1).trimmed());
        }
        case FieldType::Time:
            return isWord("current_time") || isTime(d);
        case FieldType::String:
        case FieldType::Memo:
            return true;
        // AutoInc, Blob and Invalid fit no non-empty default.
        default:
            return false;
    }
}

void validateFieldType(const QString& table, const FieldDef& f)
{
    auto fail = [&](const QString& what) {
        // fail throws, so only the first problem found is reported.
        throw Error(ErrBadDefinition, QStringLiteral("Table %1: %2").arg(table, what));
    };
    if (f.type == FieldType::Invalid) {
        fail(QStringLiteral("field \"%1\" has an unknown type \"%2\"").arg(f.name, f.typeText));
    }
    // A String length must lie in 1..8192 and a BCD must have 0 to 4 decimals.
    if (f.type == FieldType::String && (f.size <= 0 || f.size > 8192)) {
        fail(QStringLiteral("field \"%1\" has an invalid size %2").arg(f.name).arg(f.size));
    }
    if (f.type == FieldType::BCD && (f.size < 0 || f.size > 4)) {
        fail(QStringLiteral("field \"%1\" has more than 4 decimals").arg(f.name));
    }
    // The default becomes part of the table's SQL: one that is no value of
    // the field's type is refused rather than written or dropped unseen.
    if (!defaultFits(f)) {
        fail(QStringLiteral("field \"%1\" has a default \"%2\" that is no %3 value")
                 .arg(f.name, f.defaultValue, fieldTypeName(f.type)));
    }
}

void validateTableDef(const TableDef& def)
{
    auto fail = [&](const QString& what) {
        throw Error(ErrBadDefinition, QStringLiteral("Table %1: %2").arg(def.name, what));
    };
    // A bad table name is reported on its own, without the "Table name:" prefix the other messages
    // carry.
    if (def.name.isEmpty() || def.name.size() > MaxNameLength || !validName(def.name)) {
        throw Error(ErrBadDefinition, QStringLiteral("Invalid table name \"%1\"").arg(def.name));
    }
    if (def.fields.isEmpty()) fail(QStringLiteral("no fields"));
    QSet<QString> seen;
    int autoIncs = 0;
    for (const auto& f : def.fields) {
        if (f.name.isEmpty()) fail(QStringLiteral("a field has no name"));
        if (f.name.size() > MaxNameLength) {
            fail(QStringLiteral("field name \"%1\" is longer than %2 characters").arg(f.name).arg(MaxNameLength));
        }
        if (!validName(f.name)) fail(QStringLiteral("invalid field name \"%1\"").arg(f.name));
        // Both names are refused in any case; "RecordID" is still allowed as an index field.
        if (f.name.compare(QLatin1String("RecordID"), Qt::CaseInsensitive) == 0 ||
            f.name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) {
            fail(QStringLiteral("field name \"%1\" is reserved").arg(f.name));
        }
        // Types are checked before duplicates, so a field that has a bad type and a duplicate name
        // reports the type.
        validateFieldType(def.name, f);
        // Names are compared lowercased, matching the case-insensitive lookup of fieldIndex.
        const QString key = f.name.toLower();
        if (seen.contains(key)) fail(QStringLiteral("duplicate field \"%1\"").arg(f.name));
        seen.insert(key);
        if (f.type == FieldType::AutoInc) ++autoIncs;
    }
    if (autoIncs > 1) fail(QStringLiteral("more than one AutoInc field"));
    QSet<QString> indexNames;
    int primaries = 0;
    for (const auto& i : def.indexes) {
        if (i.primary) ++primaries;
        // Index names are unique regardless of case; only a primary index may be unnamed.
        if (!i.name.isEmpty()) {
            if (i.name.size() > MaxNameLength) fail(QStringLiteral("index name \"%1\" is too long").arg(i.name));
            if (indexNames.contains(i.name.toLower())) fail(QStringLiteral("duplicate index \"%1\"").arg(i.name));
            indexNames.insert(i.name.toLower());
        } else if (!i.primary) {
            fail(QStringLiteral("an index other than the primary index has no name"));
        }
        if (i.fields.isEmpty()) fail(QStringLiteral("index \"%1\" has no fields").arg(i.name));
        for (const auto& fn : i.fields) {
            // "RecordID" stands for the row identifier and need not be a declared field.
            if (fn.compare(QLatin1String("RecordID"), Qt::CaseInsensitive) == 0) continue;
            if (def.fieldIndex(fn) < 0) {
                fail(QStringLiteral("index \"%1\" names the unknown field \"%2\"").arg(i.name, fn));
            }
        }
    }
    // Several unnamed primary indexes pass the naming check above and are refused here.
    if (primaries > 1) fail(QStringLiteral("more than one primary index"));
}

}  // namespace db
