/*
 * Turns values read from an import file into values a field can hold, or into a problem text that
 * says why not. ImportedFieldValue picks the checker by the field's type. The text, amount,
 * whole-number, Boolean and date checkers give an empty result for a null input, and otherwise
 * give either a value or a problem, never both. TextIsNumber feeds both the amount and the
 * whole-number paths, and AmountRangeProblem closes the amount path. ShownValue caps the quoted
 * text inside a problem, and ImportLineRefusal prefixes a problem with its line and field.
 */
#include "maintenance/importvalues.h"

#include "platform/db/decimal.h"
#include "platform/db/values.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <limits>

QString ShownValue(const QString& Value)
{
    // Example: a 25-character value shows its first 20 characters and "...", 23 in all; a value of
    // 20 characters or fewer is shown whole.
    constexpr int kShown = 20;
    return Value.size() <= kShown ? Value : Value.left(kShown) + QStringLiteral("...");
}

QString ImportLineRefusal(int Line, const QString& Field, const QString& Problem)
{
    return QStringLiteral("Line %1, field %2: %3").arg(Line).arg(Field, Problem);
}

QString AmountRangeProblem(double V)
{
    // NaN is caught first. After that, V passes only when db::amountUnits accepts it; the
    // converted units are not used here.
    if (std::isnan(V)) return QStringLiteral("the value is not a number");
    std::int64_t units = 0;
    if (!db::amountUnits(V, &units)) {
        // The C locale with six significant digits shows the value the same on every system, for
        // example 1e+20.
        return QStringLiteral("the value %1 is outside the range of amounts").arg(QLocale::c().toString(V, 'g', 6));
    }
    return QString();
}

bool TextIsNumber(const QString& Text, double* Value)
{
    // An optional sign, then digits with an optional fraction or a fraction after a leading dot,
    // then an optional exponent: "-2", "1.", ".5" and "1e3" match, while "1.2.3", "e3", "0x10" and
    // inner spaces do not.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    QString t = Text.trimmed();
    // Commas are removed wherever they stand, not only between thousands: "1,234.50" reads as
    // 1234.50 and "1,2,3" reads as 123.
    t.remove(QLatin1Char(','));
    if (!number.match(t).hasMatch()) return false;
    bool ok = false;
    // The C locale always reads "." as the decimal point, whatever the system locale is; the text
    // has already matched the pattern above.
    double v = QLocale::c().toDouble(t, &ok);
    // Too large for a double: said as out of range, never read as 0.
    if (!ok) v = t.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY;
    *Value = v;
    // True is returned even for an infinite value; the caller's range check then refuses it.
    return true;
}

ImportedValue ImportedAmount(const QVariant& Value)
{
    ImportedValue out;
    // A null input leaves both value and problem empty, so the field stays null.
    if (Value.isNull()) return out;
    double v = 0;
    // Integer and floating types are read as a double; a Bool or any other type falls to the
    // default branch and is refused.
    switch (Value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        v = Value.toDouble();
        break;
    case QMetaType::QString: {
        const QString text = Value.toString();
        // Blank text counts as null, not as a problem.
        if (text.trimmed().isEmpty()) return out;
        if (!TextIsNumber(text, &v)) {
            out.problem = QStringLiteral("\"%1\" is not a number").arg(ShownValue(text.trimmed()));
            return out;
        }
        break;
    }
    default:
        out.problem = QStringLiteral("the value is not a number");
        return out;
    }
    // Every accepted number ends here. A value of 1e20, or the infinity TextIsNumber gives for a
    // huge text, gets the range problem and no value.
    out.problem = AmountRangeProblem(v);
    if (out.problem.isEmpty()) out.value = v;
    return out;
}

ImportedValue ImportedDate(const QVariant& Value)
{
    ImportedValue out;
    if (Value.isNull()) return out;
    QDate d;
    QString shown;
    if (Value.typeId() == QMetaType::QDate) {
        d = Value.toDate();
    } else if (Value.typeId() == QMetaType::QString) {
        const QString text = Value.toString().trimmed();
        if (text.isEmpty()) return out;
        // Day, month and year, or year, month and day, with one or two digits for day and month:
        // "3/2/2026" and "2026-2-3" both mean 3 February 2026.
        static const QRegularExpression dmy(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
        static const QRegularExpression ymd(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
        const QRegularExpressionMatch a = dmy.match(text), b = ymd.match(text);
        if (a.hasMatch()) {
            // An impossible day such as 31/02/2026 matches the pattern but builds an invalid
            // QDate, which the check below reports.
            d = QDate(a.captured(3).toInt(), a.captured(2).toInt(), a.captured(1).toInt());
        } else if (b.hasMatch()) {
            d = QDate(b.captured(1).toInt(), b.captured(2).toInt(), b.captured(3).toInt());
        } else {
            out.problem = QStringLiteral("\"%1\" is not a date").arg(ShownValue(text));
            return out;
        }
        // Only a text input sets shown, so a QDate input gets the message without a value in it.
        shown = text;
    } else {
        out.problem = QStringLiteral("the value is not a date");
        return out;
    }
    // The books keep dates of four-digit years.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
        // A text date names itself, as in "the date 31/02/2026 does not exist"; a QDate input has
        // no text to show.
        out.problem = shown.isEmpty() ? QStringLiteral("the date does not exist")
                                      : QStringLiteral("the date %1 does not exist").arg(shown);
        return out;
    }
    out.value = d;
    return out;
}

ImportedValue ImportedText(const QVariant& Value, int Size)
{
    ImportedValue out;
    if (Value.isNull()) return out;
    const QString text = Value.toString();
    // A Size of 0 or less means no limit, which is how the Memo branch of ImportedFieldValue calls
    // this. The length is counted in QString characters.
    if (Size > 0 && text.size() > Size) {
        // Example: a 35-character value for a field of 30 shows its first 20 characters, "...",
        // "35 characters; the field holds 30".
        out.problem = QStringLiteral("the value \"%1\" is too long (%2 characters; the field holds %3)")
                          .arg(ShownValue(text))
                          .arg(text.size())
                          .arg(Size);
        return out;
    }
    // The text is kept untrimmed. A non-string input is stored as its toString text.
    out.value = text;
    return out;
}

ImportedValue ImportedInteger(const QVariant& Value, db::FieldType Type)
{
    ImportedValue out;
    if (Value.isNull()) return out;
    double v = 0;
    qint64 whole = 0;
    bool exact = false;  // read as a whole number already
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // Signed types and UInt fit in qint64 exactly, so they skip the double. ULongLong can
        // exceed qint64 and is taken through a double instead.
        whole = Value.toLongLong();
        v = static_cast<double>(whole);
        exact = true;
        break;
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        v = Value.toDouble();
        break;
    case QMetaType::QString: {
        const QString text = Value.toString();
        if (text.trimmed().isEmpty()) return out;
        bool ok = false;
        // A plain integer text is read exactly first, so "9007199254740993" keeps digits a double
        // would round. A text with a fraction, an exponent or commas, or one too long for qint64,
        // falls to TextIsNumber.
        whole = QLocale::c().toLongLong(text.trimmed(), &ok);
        if (ok) {
            v = static_cast<double>(whole);
            exact = true;
        } else if (!TextIsNumber(text, &v)) {
            out.problem = QStringLiteral("\"%1\" is not a number").arg(ShownValue(text.trimmed()));
            return out;
        }
        break;
    }
    default:
        out.problem = QStringLiteral("the value is not a number");
        return out;
    }
    if (std::isnan(v)) {
        out.problem = QStringLiteral("the value is not a number");
        return out;
    }
    // These are the 32-bit limits, used for Integer and for any type not named below.
    qint64 low = std::numeric_limits<qint32>::min(), high = std::numeric_limits<qint32>::max();
    if (Type == db::FieldType::SmallInt) {
        low = std::numeric_limits<qint16>::min();
        high = std::numeric_limits<qint16>::max();
    } else if (Type == db::FieldType::LargeInt || Type == db::FieldType::AutoInc) {
        low = std::numeric_limits<qint64>::min();
        high = std::numeric_limits<qint64>::max();
    }
    // 2^63 is the first double beyond a 64-bit integer.
    const bool inRange = exact ? whole >= low && whole <= high
                               : v >= static_cast<double>(low) && v < -static_cast<double>(std::numeric_limits<qint64>::min()) &&
                                     v <= static_cast<double>(high);
    // For a double, qint64's maximum converts up to 2^63, so the strict test against the negated
    // minimum keeps 2^63 out. For example, 9.3e18 is refused for a LargeInt field and 40000 for a
    // SmallInt field.
    if (!inRange) {
        // An exact value is shown in full; a double is shown with six significant digits.
        out.problem = QStringLiteral("the value %1 is outside the range of the field (%2 to %3)")
                          .arg(exact ? QString::number(whole) : QLocale::c().toString(v, 'g', 6))
                          .arg(low)
                          .arg(high);
        return out;
    }
    if (!exact) {
        // The range is checked before the fraction. "3.5" is refused as not whole, while "3.0" and
        // "1e3" give 3 and 1000.
        if (v != std::trunc(v)) {
            out.problem = QStringLiteral("the value %1 is not a whole number").arg(QLocale::c().toString(v, 'g', 15));
            return out;
        }
        // At this point v is known to be whole and within the field's range, so the cast keeps its
        // value.
        whole = static_cast<qint64>(v);
    }
    out.value = whole;
    return out;
}

ImportedValue ImportedBoolean(const QVariant& Value)
{
    ImportedValue out;
    if (Value.isNull()) return out;
    switch (Value.typeId()) {
    case QMetaType::Bool:
        out.value = Value.toBool();
        return out;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // Only exactly 0 or 1 is accepted, so 2 or 0.5 is refused. A Float input is not listed
        // here and falls to the default branch.
        if (Value.toDouble() == 0 || Value.toDouble() == 1) {
            out.value = Value.toDouble() == 1;
            return out;
        }
        out.problem = QStringLiteral("the value %1 is not True or False").arg(QLocale::c().toString(Value.toDouble(), 'g', 6));
        return out;
    case QMetaType::QString: {
        bool empty = false;
        // Which texts count as True or False is decided by db::parseBoolean; a text it reports as
        // empty is treated as null.
        const std::optional<bool> b = db::parseBoolean(Value.toString(), &empty);
        if (empty) return out;
        if (b) {
            out.value = *b;
            return out;
        }
        out.problem = QStringLiteral("\"%1\" is not True or False").arg(ShownValue(Value.toString().trimmed()));
        return out;
    }
    default:
        out.problem = QStringLiteral("the value is not True or False");
        return out;
    }
}

ImportedValue ImportedFieldValue(const QVariant& Value, const db::FieldDef& Field)
{
    switch (Field.type) {
    // A String field is limited to its own size, and a Memo has no limit. A type not listed passes
    // unchanged with no problem.
    case db::FieldType::String: return ImportedText(Value, Field.size);
    case db::FieldType::Memo: return ImportedText(Value, 0);
    case db::FieldType::BCD:
    case db::FieldType::Float: return ImportedAmount(Value);
    case db::FieldType::Integer:
    case db::FieldType::SmallInt:
    case db::FieldType::LargeInt:
    case db::FieldType::AutoInc: return ImportedInteger(Value, Field.type);
    case db::FieldType::Boolean: return ImportedBoolean(Value);
    case db::FieldType::Date: return ImportedDate(Value);
    default: return {Value, QString()};
    }
}

QString ImportedCodeProblem(const QString& Code)
{
    // Control characters are checked before blankness, so a code of a lone tab is refused for its
    // character rather than as blank.
    for (const QChar c : Code) {
        if (c.category() == QChar::Other_Control) return QStringLiteral("Code contains characters that are not allowed");
    }
    if (Code.trimmed().isEmpty()) return QStringLiteral("Code cannot be blank");
    return QString();
}
