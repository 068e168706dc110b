#include "platform/db/displayformat.h"

#include "platform/db/decimal.h"

#include <QStringList>

#include <cmath>

namespace db {

namespace {

struct Picture {
    QString prefix;
    QString suffix;
    int intZeros = 0;     // digits always shown before the point
    int minDecimals = 0;  // "0" after the point
    int maxDecimals = 0;  // "0" and "#" after the point
    bool thousands = false;
};

QStringList sections(const QString& picture)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

Picture parse(const QString& section)
{
    Picture p;
    bool seenDigit = false;
    bool afterPoint = false;
    bool zeroSeen = false;
    QString literal;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            else literal += c;
            continue;
        }
        const char16_t u = c.unicode();
        if (u == '"' || u == '\'') {
            quote = c;
        } else if (u == '0' || u == '#') {
            if (!seenDigit) {
                p.prefix = literal;
                literal.clear();
                seenDigit = true;
            }
            if (afterPoint) {
                ++p.maxDecimals;
                if (u == '0') p.minDecimals = p.maxDecimals;
            } else {
                if (u == '0') zeroSeen = true;
                if (zeroSeen) ++p.intZeros;
            }
        } else if (u == '.' && !afterPoint) {
            if (!seenDigit) {
                p.prefix = literal;
                literal.clear();
                seenDigit = true;
            }
            afterPoint = true;
        } else if (u == ',' && !afterPoint && seenDigit) {
            p.thousands = true;
        } else {
            literal += c;
        }
    }
    if (seenDigit) p.suffix = literal;
    else p.prefix = literal;
    return p;
}

QString group(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

QString render(const Picture& p, double magnitude)
{
    const QString fixed = QString::number(magnitude, 'f', p.maxDecimals);
    QString ip = fixed.section(QLatin1Char('.'), 0, 0);
    QString fp = p.maxDecimals > 0 ? fixed.section(QLatin1Char('.'), 1, 1) : QString();
    while (fp.size() > p.minDecimals && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    if (ip == QLatin1String("0")) ip.clear();
    while (ip.size() < p.intZeros) ip.prepend(QLatin1Char('0'));
    QString s = p.prefix + (p.thousands ? group(ip) : ip);
    if (!fp.isEmpty()) s += QLatin1Char('.') + fp;
    return s + p.suffix;
}

}  // namespace

QString formatFloat(const QString& picture, double value)
{
    if (!std::isfinite(value)) return std::isnan(value) ? QStringLiteral("NAN") : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    const QStringList secs = sections(picture);
    const Picture positive = parse(secs.value(0));
    const double rounded = bcdRound(value, positive.maxDecimals);
    if (rounded == 0) {
        if (secs.size() > 2 && !secs.at(2).isEmpty()) return render(parse(secs.at(2)), 0);
        return render(positive, 0);
    }
    if (value < 0) {
        if (secs.size() > 1 && !secs.at(1).isEmpty()) {
            const Picture neg = parse(secs.at(1));
            return render(neg, std::fabs(bcdRound(value, neg.maxDecimals)));
        }
        return QLatin1Char('-') + render(positive, std::fabs(rounded));
    }
    return render(positive, rounded);
}

QString formatDateTime(const QString& picture, const QDateTime& value)
{
    static const char* const months[] = {"January", "February", "March", "April", "May", "June", "July",
                                         "August", "September", "October", "November", "December"};
    static const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    if (!value.isValid()) return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false;
    const qsizetype n = picture.size();
    auto run = [&](qsizetype i, QChar c) {
        qsizetype j = i;
        while (j < n && picture.at(j).toLower() == c) ++j;
        return j - i;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = picture.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = picture.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += picture.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (picture.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const qsizetype len = run(i, lc);
        if (lc == QLatin1Char('d')) {
            if (len == 1) out += QString::number(d.day());
            else if (len == 2) out += two(d.day());
            else if (len == 3) out += QString::fromLatin1(days[d.dayOfWeek() - 1]).left(3);
            else out += QString::fromLatin1(days[d.dayOfWeek() - 1]);
        } else if (lc == QLatin1Char('m') && !afterHour) {
            if (len == 1) out += QString::number(d.month());
            else if (len == 2) out += two(d.month());
            else if (len == 3) out += QString::fromLatin1(months[d.month() - 1]).left(3);
            else out += QString::fromLatin1(months[d.month() - 1]);
        } else if (lc == QLatin1Char('y')) {
            out += len <= 2 ? two(d.year() % 100) : QString::number(d.year());
        } else if (lc == QLatin1Char('h')) {
            const bool twelve = picture.indexOf(QLatin1String("am/pm"), i, Qt::CaseInsensitive) >= 0;
            int h = t.hour();
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += len == 1 ? QString::number(h) : two(h);
            afterHour = true;
            i += len;
            continue;
        } else if (lc == QLatin1Char('n') || lc == QLatin1Char('m')) {
            out += len == 1 ? QString::number(t.minute()) : two(t.minute());
        } else if (lc == QLatin1Char('s')) {
            out += len == 1 ? QString::number(t.second()) : two(t.second());
        } else {
            out += c;
            i += 1;
            continue;
        }
        if (lc != QLatin1Char(':') && !lc.isSpace()) afterHour = false;
        i += len;
    }
    return out;
}

}  // namespace db
