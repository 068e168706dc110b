// Dates and periods; the program's "dd/mm/yyyy" date texts.

#include "core/utils.h"

#include <stdexcept>

namespace {

// Pads to at least two digits: 5 gives "05", while 123 stays "123".
QString two(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// Accepts only ASCII 0 to 9, unlike QChar::isDigit, which also takes digits of other scripts.
bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Indexed by month minus one; GetMonthName checks the range before reading.
const char* const englishMonths[12] = {"January", "February", "March", "April", "May", "June",
                                       "July", "August", "September", "October", "November",
                                       "December"};
const char* const malayMonths[12] = {"Januari", "Februari", "Mac", "April", "Mei", "Jun",
                                     "Julai", "Ogos", "September", "Oktober", "November",
                                     "Disember"};

}  // namespace

QDate FirstDayOfMonth(const QDate& D)
{
    if (!D.isValid()) {
        return QDate();
    }
    return QDate(D.year(), D.month(), 1);
}

QDateTime FirstDayOfMonth(const QDateTime& D)
{
    if (!D.isValid()) {
        return QDateTime();
    }
    // The time is set to midnight, and D's time spec is kept.
    return QDateTime(FirstDayOfMonth(D.date()), QTime(0, 0), D.timeSpec());
}

QDate LastDayOfMonth(const QDate& D)
{
    if (!D.isValid()) {
        return QDate();
    }
    // The 28th plus 7 days is always in the next month; its first day less one.
    const QDate next = QDate(D.year(), D.month(), 28).addDays(7);
    // For 10 Feb 2024, 28 Feb plus 7 days is 6 Mar 2024, and 1 Mar less one day is 29 Feb 2024.
    return QDate(next.year(), next.month(), 1).addDays(-1);
}

QDateTime LastDayOfMonth(const QDateTime& D)
{
    if (!D.isValid()) {
        return QDateTime();
    }
    return QDateTime(LastDayOfMonth(D.date()), QTime(0, 0), D.timeSpec());
}

int YearOfDate(const QDate& D)
{
    // An invalid date gives 0 from these three functions, so DatePart on a null date returns 0.
    return D.isValid() ? D.year() : 0;
}

int MonthOfDate(const QDate& D)
{
    return D.isValid() ? D.month() : 0;
}

int DayOfDate(const QDate& D)
{
    return D.isValid() ? D.day() : 0;
}

int DatePart(const QString& Part, const QDate& D)
{
    if (Part == QLatin1String("year")) {
        return YearOfDate(D);
    }
    if (Part == QLatin1String("month")) {
        return MonthOfDate(D);
    }
    if (Part == QLatin1String("all")) {
        // 19 May 2024 gives 20240519, a number that sorts in date order. Part is compared
        // case-sensitively, and any other text falls through to the day.
        return YearOfDate(D) * 10000 + MonthOfDate(D) * 100 + DayOfDate(D);
    }
    return DayOfDate(D);
}

int MonthSpan(const QDate& D1, const QDate& D2)
{
    // Only months are compared: March to May gives 3. Years are not used, so November to February
    // gives -8.
    return MonthOfDate(D2) - MonthOfDate(D1) + 1;
}

QString DateToSQLStr(const QDate& D)
{
    if (!D.isValid()) {
        return QString();
    }
    // Gives "yyyy-mm-dd", e.g. "2024-05-09"; the year is not padded.
    return QString::number(D.year()) + QLatin1Char('-') + two(D.month()) + QLatin1Char('-') + two(D.day());
}

QString DateTimeToSQLStr(const QDateTime& D)
{
    if (!D.isValid()) {
        return QString();
    }
    const QTime t = D.time();
    return DateToSQLStr(D.date()) + QLatin1Char(' ') + two(t.hour()) + QLatin1Char(':') + two(t.minute())
           + QLatin1Char(':') + two(t.second());
}

bool IsDateText(const QString& S)
{
    // Only the fixed "dd/mm/yyyy" shape passes, so "1/5/2024" fails on its length.
    if (S.size() != 10) {
        return false;
    }
    if (!isDigit(S.at(0)) || !isDigit(S.at(1)) || !isDigit(S.at(3)) || !isDigit(S.at(4))) {
        return false;
    }
    if (S.at(2) != QLatin1Char('/') || S.at(5) != QLatin1Char('/')) {
        return false;
    }
    // The year is bounded by text order between "1980" and "2999": "2024" passes, "1979" fails.
    const QString year = S.mid(6, 4);
    return QString::compare(year, QLatin1String("1980"), Qt::CaseSensitive) >= 0
           && QString::compare(year, QLatin1String("2999"), Qt::CaseSensitive) <= 0;
}

QString GetMonthName(int Month, const QString& Lang)
{
    if (Month < 1 || Month > 12) {
        return QString();
    }
    // Any Lang that is not "eng" after AsciiLower takes its name from malayMonths.
    const bool eng = AsciiLower(Lang) == QLatin1String("eng");
    return QString::fromLatin1(eng ? englishMonths[Month - 1] : malayMonths[Month - 1]);
}

QString FormatTime12(const QString& S)
{
    const QString low = AsciiLower(S);
    if (low.contains(QLatin1String("am")) || low.contains(QLatin1String("pm"))) {
        // Text already holding am or pm comes back lowercased, so "2:30PM" gives "2:30pm".
        return low;
    }
    const qsizetype p = S.indexOf(QLatin1Char(':'));
    if (p < 0) {
        return low;
    }
    // The hour must be a whole integer (blanks before it, a sign, digits to
    // the end): a time typed with anything else in its hour is refused, not
    // read as a guess; the caller reports it.
    const QString hourText = S.left(p);
    qsizetype i = 0;
    while (i < hourText.size() && hourText.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < hourText.size() && (hourText.at(i) == QLatin1Char('+') || hourText.at(i) == QLatin1Char('-'))) {
        negative = hourText.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == hourText.size()) {
        throw std::invalid_argument("'" + hourText.toStdString() + "' is not a valid integer value");
    }
    // An Integer holds -2147483648 to 2147483647; a longer number does not
    // convert either.
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    // h never exceeds limit before the multiply, so h * 10 + 9 always fits in a long long.
    long long h = 0;
    for (; i < hourText.size(); ++i) {
        if (!isDigit(hourText.at(i))) {
            throw std::invalid_argument("'" + hourText.toStdString() + "' is not a valid integer value");
        }
        h = h * 10 + (hourText.at(i).unicode() - '0');
        if (h > limit) {
            throw std::invalid_argument("'" + hourText.toStdString() + "' is not a valid integer value");
        }
    }
    if (negative) {
        h = -h;
    }
    // The minutes are everything after the first colon, padded only when shorter than two: "14:5"
    // gives "2:05pm", "9:" gives "9:00am".
    QString m = S.mid(p + 1);
    if (m.isEmpty()) {
        m = QStringLiteral("00");
    } else if (m.size() == 1) {
        m.prepend(QLatin1Char('0'));
    }
    // Hours of 13 and up lose 12. Hour 0 and negative hours keep their number and get "am", so
    // "0:15" gives "0:15am".
    if (h >= 13) {
        return QString::number(h - 12) + QLatin1Char(':') + m + QStringLiteral("pm");
    }
    if (h == 12) {
        return QStringLiteral("12:") + m + QStringLiteral("pm");
    }
    return QString::number(h) + QLatin1Char(':') + m + QStringLiteral("am");
}

QString DateToStr(const QDate& D)
{
    if (!D.isValid()) {
        return QString();
    }
    return two(D.day()) + QLatin1Char('/') + two(D.month()) + QLatin1Char('/')
           + QString::number(D.year()).rightJustified(4, QLatin1Char('0'));
}

QDate StrToDate(const QString& S)
{
    const QString t = TrimText(S);
    // Parts are day/month or day/month/year, so "5/3" gives 5 March of the current year.
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.size() > 3) {
        return QDate();
    }
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts.at(i);
        const int maxLen = i == 2 ? 4 : 2;
        if (p.isEmpty() || p.size() > maxLen) {
            return QDate();
        }
        for (QChar c : p) {
            if (!isDigit(c)) {
                return QDate();
            }
        }
        values[i] = p.toInt();
    }
    int year = 0;
    if (parts.size() == 2) {
        year = QDate::currentDate().year();
    } else {
        year = values[2];
        // One- or two-digit years pivot at 50: "24" gives 2024, "75" gives 1975. A four-digit year
        // is used as written, so "0024" gives year 24.
        if (parts.at(2).size() <= 2) {
            year += year < 50 ? 2000 : 1900;
        }
    }
    const QDate d(year, values[1], values[0]);
    // Parts out of range, such as "31/02/2024", make QDate invalid, so a null date is returned.
    return d.isValid() ? d : QDate();
}

QDate IncMonth(const QDate& D, int Months)
{
    if (!D.isValid()) {
        return QDate();
    }
    // QDate::addMonths clamps a day past the new month's end, so 31 Jan 2024 plus one month gives
    // 29 Feb 2024.
    return D.addMonths(Months);
}
