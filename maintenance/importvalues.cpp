#include "maintenance/importvalues.h"

#include "platform/db/decimal.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>

QString ShownValue(const QString& Value)
{
    constexpr int kShown = 20;
    return Value.size() <= kShown ? Value : Value.left(kShown) + QStringLiteral("...");
}

QString ImportLineRefusal(int Line, const QString& Field, const QString& Problem)
{
    return QStringLiteral("Line %1, field %2: %3").arg(Line).arg(Field, Problem);
}

QString AmountRangeProblem(double V)
{
    if (std::isnan(V)) return QStringLiteral("the value is not a number");
    std::int64_t units = 0;
    if (!db::amountUnits(V, &units)) {
        return QStringLiteral("the value %1 is outside the range of amounts").arg(QLocale::c().toString(V, 'g', 6));
    }
    return QString();
}

bool TextIsNumber(const QString& Text, double* Value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    QString t = Text.trimmed();
    t.remove(QLatin1Char(','));
    if (!number.match(t).hasMatch()) return false;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    // Too large for a double: said as out of range, never read as 0.
    if (!ok) v = t.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY;
    *Value = v;
    return true;
}

ImportedValue ImportedAmount(const QVariant& Value)
{
    ImportedValue out;
    if (Value.isNull()) return out;
    double v = 0;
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
        static const QRegularExpression dmy(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
        static const QRegularExpression ymd(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
        const QRegularExpressionMatch a = dmy.match(text), b = ymd.match(text);
        if (a.hasMatch()) {
            d = QDate(a.captured(3).toInt(), a.captured(2).toInt(), a.captured(1).toInt());
        } else if (b.hasMatch()) {
            d = QDate(b.captured(1).toInt(), b.captured(2).toInt(), b.captured(3).toInt());
        } else {
            out.problem = QStringLiteral("\"%1\" is not a date").arg(ShownValue(text));
            return out;
        }
        shown = text;
    } else {
        out.problem = QStringLiteral("the value is not a date");
        return out;
    }
    // The books keep dates of four-digit years.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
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
    if (Size > 0 && text.size() > Size) {
        out.problem = QStringLiteral("the value \"%1\" is too long (%2 characters; the field holds %3)")
                          .arg(ShownValue(text))
                          .arg(text.size())
                          .arg(Size);
        return out;
    }
    out.value = text;
    return out;
}
