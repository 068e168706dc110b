/*
 * Implements the SQLite functions dateplus, dateminus, tochar and lastautoinc that rewritten
 * dialect statements call, and registers them on a connection. Dates travel as text in the
 * engine's stored form: readMoment parses such a text into a date plus milliseconds into the day,
 * shiftMoment moves it by a number of days, and resultMoment writes it back as text. When neither
 * argument, or both, is a date, numeric does the arithmetic with SQLite's integer and real rules.
 * registerDialect installs a Connection hook, once per process, that calls registerSqlFunctions.
 */
#include "platform/db/sqlfunctions.h"

#include "platform/db/connection.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <QDate>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>
#include <mutex>

namespace db {

namespace {

QString textOf(sqlite3_value* v)
{
    // The text is fetched before its byte count, as SQLite requires, so the count is the length of
    // the UTF-8 form just returned.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed when
    // this returns.
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// A date or date-time as the engine stores them: "yyyy-mm-dd" or
// "yyyy-mm-dd hh:mm:ss".
struct Moment {
    QDate date;
    qint64 msecs = 0;  // into the day
    bool hasTime = false;
};

bool readMoment(sqlite3_value* v, Moment* m)
{
    // Only text can be a date; a number is never read as one, so date arithmetic needs the stored
    // text form.
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?)?$)"));
    const auto match = re.match(textOf(v).trimmed());
    if (!match.hasMatch()) return false;
    m->date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A well-formed but impossible date such as month 13 fails here, so the value is not taken as
    // a date and the caller falls back to arithmetic.
    if (!m->date.isValid()) return false;
    // Without an hour part the moment is date-only and msecs keeps its default of 0.
    m->hasTime = match.capturedLength(4) > 0;
    if (m->hasTime) {
        // The fraction keeps at most three digits and is padded on the right, so ".5" counts as
        // 500 ms; "10:20:30.5" gives ((10*60+20)*60+30)*1000+500 = 37230500.
        const QString ms = match.captured(7).leftJustified(3, QLatin1Char('0'));
        m->msecs = ((match.captured(4).toLongLong() * 60 + match.captured(5).toLongLong()) * 60 +
                    match.captured(6).toLongLong()) *
                       1000 +
                   (match.capturedLength(7) ? ms.toLongLong() : 0);
    }
    return true;
}

void resultMoment(sqlite3_context* ctx, const Moment& m)
{
    QString s = m.date.toString(QStringLiteral("yyyy-MM-dd"));
    if (m.hasTime) {
        // Milliseconds are dropped on output: 37230500 gives secs 37230 and the text "10:20:30".
        const qint64 secs = m.msecs / 1000;
        s += QStringLiteral(" %1:%2:%3")
                 .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                 .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(secs % 60, 2, 10, QLatin1Char('0'));
    }
    resultText(ctx, s);
}

// A moment moved by a number of days (fractions move the time of day).
void shiftMoment(sqlite3_context* ctx, Moment m, sqlite3_value* days, int sign)
{
    if (sqlite3_value_numeric_type(days) == SQLITE_INTEGER) {
        // Whole days move only the date; a date-only value stays date-only.
        m.date = m.date.addDays(sign * sqlite3_value_int64(days));
    } else {
        const double d = sign * sqlite3_value_double(days);
        const double whole = std::floor(d);
        // The fraction is taken from the floor, so it is always in [0, 1); for -0.25 days whole is
        // -1 and 0.75 day (64800000 ms) is added, giving the day before at 18:00:00 when there was
        // no time.
        qint64 ms = m.msecs + std::llround((d - whole) * 86400000.0);
        // ms / 86400000 carries time past midnight into the date; ms is never negative, so the
        // remainder below is a valid time of day.
        m.date = m.date.addDays(static_cast<qint64>(whole) + ms / 86400000);
        m.msecs = ms % 86400000;
        // A real number with no fraction, such as 1.0, leaves a date-only value without a time.
        if (m.msecs != 0) m.hasTime = true;
    }
    resultMoment(ctx, m);
}

// Plain arithmetic with SQLite's rules: integers stay integers unless they
// overflow; text that is no number counts as 0.
void numeric(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, int sign)
{
    const int ta = sqlite3_value_numeric_type(a);
    const int tb = sqlite3_value_numeric_type(b);
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        long long r = 0;
        const long long x = sqlite3_value_int64(a);
        const long long y = sqlite3_value_int64(b);
        // The GCC/Clang overflow builtins detect a wrapped result; on overflow the code falls
        // through to real arithmetic.
        const bool overflow = sign > 0 ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r);
        if (!overflow) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    // Text that does not read as a number counts as 0.0, so dateplus('x', 2) gives 2.0.
    const double x = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT ? sqlite3_value_double(a) : 0.0;
    const double y = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT ? sqlite3_value_double(b) : 0.0;
    sqlite3_result_double(ctx, sign > 0 ? x + y : x - y);
}

bool isNumber(sqlite3_value* v)
{
    const int t = sqlite3_value_numeric_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// dateplus(a, b): date + days (either way round), else a + b.
void datePlus(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Null on either side gives null, as SQL's + does.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Moment ma;
    Moment mb;
    const bool da = readMoment(argv[0], &ma);
    const bool db = readMoment(argv[1], &mb);
    if (da && db) {
        sqlite3_result_error(ctx, "Two dates cannot be added", -1);
        return;
    }
    // A date may stand on either side of the number, so dateplus(3, d) equals dateplus(d, 3).
    if (da && isNumber(argv[1])) return shiftMoment(ctx, ma, argv[1], 1);
    if (db && isNumber(argv[0])) return shiftMoment(ctx, mb, argv[0], 1);
    // Two plain numbers stay integers: dateplus(2, 3) gives 5.
    numeric(ctx, argv[0], argv[1], 1);
}

// dateminus(a, b): days from date b to date a, date - days, else a - b.
void dateMinus(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Moment ma;
    Moment mb;
    const bool da = readMoment(argv[0], &ma);
    const bool db = readMoment(argv[1], &mb);
    if (da && db) {
        // daysTo counts from b to a, so the result is positive when a is the later date.
        const qint64 days = mb.date.daysTo(ma.date);
        if (!ma.hasTime && !mb.hasTime) {
            sqlite3_result_int64(ctx, days);
        } else {
            // With a time on either side the result is a real: a at 18:00 and b at 06:00 on the
            // same day give 0 + 0.5.
            sqlite3_result_double(ctx,
                                  static_cast<double>(days) + static_cast<double>(ma.msecs - mb.msecs) / 86400000.0);
        }
        return;
    }
    // Only a date on the left is shifted; a number minus a date goes to plain arithmetic.
    if (da && isNumber(argv[1])) return shiftMoment(ctx, ma, argv[1], -1);
    numeric(ctx, argv[0], argv[1], -1);
}

// tochar(x, n): x as text of at most n characters; numbers written with up
// to 15 significant digits and no trailing ".0", so that a whole amount reads
// "12", not "12.0", wherever the program joins numbers into texts.
void toChar(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // n is read before the null test; a negative n is clamped below to 0, giving an empty text.
    const int n = sqlite3_value_int(argv[1]);
    QString s;
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return;
        case SQLITE_INTEGER:
            s = QString::number(sqlite3_value_int64(argv[0]));
            break;
        case SQLITE_FLOAT:
            // Fifteen significant digits in 'g' form drop a trailing ".0": 12.0 gives "12" and 0.1
            // gives "0.1".
            s = QString::number(sqlite3_value_double(argv[0]), 'g', 15);
            break;
        default:
            s = textOf(argv[0]);
            break;
    }
    resultText(ctx, s.left(std::max(n, 0)));
}

// lastautoinc('t'): the last AutoInc number given out in the table.
void lastAutoIncFunc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The user data is the Connection passed at registration.
    auto* conn = static_cast<Connection*>(sqlite3_user_data(ctx));
    // Exceptions must not cross SQLite's C frames, so each one becomes an SQL error carrying its
    // message.
    try {
        sqlite3_result_int64(ctx, lastAutoInc(*conn, textOf(argv[0])));
    } catch (const Error& e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace

void registerSqlFunctions(Connection& conn)
{
    sqlite3* h = conn.handle();
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(h, "dateplus", 2, det, nullptr, datePlus, nullptr, nullptr);
    sqlite3_create_function(h, "dateminus", 2, det, nullptr, dateMinus, nullptr, nullptr);
    sqlite3_create_function(h, "tochar", 2, det, nullptr, toChar, nullptr, nullptr);
    // lastautoinc is not marked deterministic because its value changes as rows are inserted, and
    // it needs the connection as user data.
    sqlite3_create_function(h, "lastautoinc", 1, SQLITE_UTF8, &conn, lastAutoIncFunc, nullptr, nullptr);
}

void registerDialect()
{
    static std::once_flag once;
    // call_once adds the hook a single time even when several threads call this at once.
    std::call_once(once, [] { Connection::addConnectionHook([](Connection& c) { registerSqlFunctions(c); }); });
}

}  // namespace db
