/*
 * Renders values through the display pictures that fields carry. Numbers go straight to
 * formatPicture. A date-time is walked one character at a time. Quoted text is copied as it is,
 * and "am/pm" is matched as a whole word. A run of one repeated letter picks a date or time part,
 * and the run's length picks the width or the name form. A flag remembers that an hour was just
 * written, so a following m reads as minutes instead of a month.
 */
#include "platform/db/displayformat.h"

#include "platform/db/decimal.h"

namespace db {

QString formatFloat(const QString& picture, double value)
{
    return formatPicture(picture, value);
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
    // Returns how many characters from i equal c when lowered. The caller passes c already
    // lowered, so "DDd" gives 3.
    auto run = [&](qsizetype i, QChar c) {
        qsizetype j = i;
        while (j < n && picture.at(j).toLower() == c) ++j;
        return j - i;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = picture.at(i);
        const QChar lc = c.toLower();
        // A quote with no closing partner copies the rest of the picture and ends the loop,
        // because i moves past n.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = picture.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += picture.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // This is tested before the letter runs, so the m in "am/pm" is never taken as a month or
        // a minute.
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
            // One or two y's give the last two digits, so 2024 gives "24"; three or more give the
            // full year.
            out += len <= 2 ? two(d.year() % 100) : QString::number(d.year());
        } else if (lc == QLatin1Char('h')) {
            // The hour switches to twelve-hour form only when "am/pm" appears from this point
            // onward. Then 13 becomes 1, and both 0 and 12 become 12.
            const bool twelve = picture.indexOf(QLatin1String("am/pm"), i, Qt::CaseInsensitive) >= 0;
            int h = t.hour();
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += len == 1 ? QString::number(h) : two(h);
            // Literal characters continue before the reset below, so in "hh:mm" the colon leaves
            // the flag set and "mm" prints minutes. In "dd/mm" it prints the month.
            afterHour = true;
            // This skips the reset at the end of the loop, so the flag set just above survives the
            // hour's own step.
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
        // Only date, minute and second parts reach this line, so any of them clears the flag that
        // an earlier hour set.
        if (lc != QLatin1Char(':') && !lc.isSpace()) afterHour = false;
        i += len;
    }
    return out;
}

}  // namespace db
