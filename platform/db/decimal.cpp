#include "platform/db/decimal.h"

#include <sqlite3.h>

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace db {

// ================================================================ digits

Decimal decimalOf(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0 || !std::isfinite(value)) return d;
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    // buf: d[.ddd]e[+-]XX
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
    }
    int exp10 = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp10);
    d.exponent = exp10 + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

namespace {

// Keeps the first `keep` digits, rounding the magnitude half away from zero.
void keepDigits(Decimal& d, long long keep)
{
    if (keep >= d.count) return;
    if (keep < 0) {
        d.count = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.count = static_cast<int>(keep);
    if (up) {
        int i = d.count - 1;
        while (i >= 0 && d.digits[i] == '9') --i;
        if (i < 0) {  // 9.99 -> 10.0: one digit "1" a place higher
            d.digits[0] = '1';
            d.count = 1;
            d.exponent += 1;
            return;
        }
        d.digits[i] += 1;
        d.count = i + 1;
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

}  // namespace

void roundPlaces(Decimal& d, int places)
{
    if (d.count == 0) return;
    keepDigits(d, static_cast<long long>(d.exponent) + places);
}

void roundSignificant(Decimal& d, int precision)
{
    if (d.count == 0) return;
    keepDigits(d, std::max(precision, 0));
}

bool currencyUnits(double value, std::int64_t* units)
{
    if (!std::isfinite(value)) return false;
    // x87 extended precision (64-bit mantissa) for the product; nearbyint
    // rounds in the default mode, to nearest with ties to even.
    const long double scaled = std::nearbyint(static_cast<long double>(value) * 10000.0L);
    constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
    if (!(scaled >= -kLimit && scaled < kLimit)) return false;
    *units = static_cast<std::int64_t>(scaled);
    return true;
}

Decimal decimalOfUnits(std::int64_t units)
{
    Decimal d;
    if (units == 0) return d;
    d.negative = units < 0;
    const std::uint64_t a = d.negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    char buf[24] = {};
    const auto res = std::to_chars(buf, buf + sizeof buf, a);
    const int len = static_cast<int>(res.ptr - buf);
    std::memcpy(d.digits, buf, static_cast<size_t>(len));
    d.count = len;
    d.exponent = len - kUnitPlaces;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

Decimal roundedDecimal(double value, int decimals)
{
    if (decimals < 0) decimals = 0;
    std::int64_t units = 0;
    if (decimals < kUnitPlaces && currencyUnits(value, &units)) {
        Decimal d = decimalOfUnits(units);
        // -0.004 keeps its sign until the places are cut, as any other value.
        d.negative = std::signbit(value);
        roundPlaces(d, decimals);
        return d;
    }
    // Four or more places, or beyond the Currency range: the written digits.
    Decimal d = decimalOf(value);
    if (decimals < kUnitPlaces) roundPlaces(d, kUnitPlaces);
    roundPlaces(d, decimals);
    return d;
}

double toDouble(const Decimal& d)
{
    if (d.count == 0) return 0.0;
    constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t m = 0;
    for (int i = 0; i < d.count; ++i) m = m * 10 + static_cast<std::uint64_t>(d.digits[i] - '0');
    const int scale = d.count - d.exponent;  // |value| = m / 10^scale
    double r;
    // An integer below 2^53 and a power of ten up to 1e22 are exact doubles,
    // so one division or multiplication rounds correctly.
    if (m < (std::uint64_t{1} << 53) && scale >= 0 && scale <= 22) {
        r = static_cast<double>(m) / kPow10[scale];
    } else if (m < (std::uint64_t{1} << 53) && scale < 0 && -scale <= 22 &&
               static_cast<double>(m) * kPow10[-scale] < 9007199254740992.0) {
        r = static_cast<double>(m) * kPow10[-scale];
    } else {
        char buf[48];
        std::memcpy(buf, d.digits, static_cast<size_t>(d.count));
        const int n = std::snprintf(buf + d.count, sizeof buf - static_cast<size_t>(d.count), "e%d", -scale);
        std::from_chars(buf, buf + d.count + n, r);
    }
    return d.negative ? -r : r;
}

// ================================================================ amounts

double roundAmount(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    // Most amounts arrive already rounded. When value is the double nearest
    // to m / 10^decimals with m of at most 15 digits, that decimal is the
    // shortest one reading back as value (two decimals of 15 digits never
    // share a double), and rounding it changes nothing: value stands.
    constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals >= 0 && decimals <= 8) {
        const double scaled = value * kPow10[decimals];
        if (std::fabs(scaled) < 1e15) {
            const double m = std::nearbyint(scaled);
            if (m / kPow10[decimals] == value) return value == 0 ? 0.0 : value;
        }
    }
    const Decimal d = roundedDecimal(value, decimals);
    return toDouble(d);  // +0 for zero
}

double bcdRound(double value, int decimals)
{
    return roundAmount(value, decimals);
}

namespace {

// Stage 1 of d: its whole number of ten-thousandths, when it fits 64 bits.
bool unitsOf(Decimal d, std::int64_t* units)
{
    roundPlaces(d, kUnitPlaces);
    if (d.count == 0) {
        *units = 0;
        return true;
    }
    const int width = d.exponent + kUnitPlaces;  // digits of the whole number of units
    if (width > 19) return false;
    unsigned __int128 n = 0;
    for (int i = 0; i < width; ++i) n = n * 10 + (i < d.count ? static_cast<unsigned>(d.digits[i] - '0') : 0u);
    const unsigned __int128 maxPos = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
    if (!d.negative) {
        if (n > maxPos) return false;
        *units = static_cast<std::int64_t>(n);
        return true;
    }
    if (n > maxPos + 1) return false;
    *units = n == maxPos + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(n);
    return true;
}

// An amount: read to 12 significant digits it has at most four decimals.
bool isUnitAmount(Decimal d)
{
    roundSignificant(d, 12);
    return d.count - d.exponent <= kUnitPlaces;
}

}  // namespace

bool amountUnits(double value, std::int64_t* units)
{
    return currencyUnits(value, units);
}

double unitsToDouble(std::int64_t units)
{
    if (units == 0) return 0.0;
    // Both exact doubles: one division rounds correctly.
    if (units > -(std::int64_t{1} << 53) && units < (std::int64_t{1} << 53)) return static_cast<double>(units) / 10000.0;
    return toDouble(decimalOfUnits(units));
}

bool isUnitAmount(double value)
{
    return std::isfinite(value) && isUnitAmount(decimalOf(value));
}

// ================================================================ text

namespace {

QString specialText(double v)
{
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// The integer digits of d ("" below 1).
QString intPart(const Decimal& d)
{
    QString s;
    if (d.exponent <= 0) return s;
    s.reserve(d.exponent);
    for (int i = 0; i < d.exponent; ++i) s += QLatin1Char(i < d.count ? d.digits[i] : '0');
    return s;
}

// The first `count` digits after the point.
QString fracPart(const Decimal& d, int count)
{
    QString s;
    s.reserve(count);
    for (int k = 0; k < count; ++k) {
        const long long i = static_cast<long long>(d.exponent) + k;
        s += QLatin1Char(i < 0 || i >= d.count ? '0' : d.digits[i]);
    }
    return s;
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    out.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// Mantissa digits (at least `minDigits`, trailing zeros beyond them dropped),
// "E", the exponent's sign ("+" only with `plusSign`), at least `expDigits`
// exponent digits.
QString scientific(const Decimal& d, int minDigits, bool plusSign, int expDigits)
{
    QString digits = d.count == 0 ? QStringLiteral("0") : QString::fromLatin1(d.digits, d.count);
    while (digits.size() < minDigits) digits += QLatin1Char('0');
    QString s;
    if (d.negative && d.count > 0) s += QLatin1Char('-');
    s += digits.at(0);
    if (digits.size() > 1) s += QLatin1Char('.') + digits.mid(1);
    const int e = d.count == 0 ? 0 : d.exponent - 1;
    s += QLatin1Char('E');
    if (e < 0) s += QLatin1Char('-');
    else if (plusSign) s += QLatin1Char('+');
    QString ed = QString::number(e < 0 ? -e : e);
    while (ed.size() < expDigits) ed.prepend(QLatin1Char('0'));
    return s + ed;
}

struct Picture {
    bool hasDigits = false;  // the section holds a "0", "#" or "."
    QString prefix;
    QString suffix;
    int intZeros = 0;     // digits always shown before the point
    int minDecimals = 0;  // "0" after the point
    int maxDecimals = 0;  // "0" and "#" after the point
    bool thousands = false;
};

// The sections of a picture, split at ";" outside quotes.
QStringList pictureSections(const QString& picture)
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

Picture parsePicture(const QString& section)
{
    Picture p;
    bool afterPoint = false;
    bool zeroSeen = false;
    QString literal;
    QChar quote;
    auto startNumber = [&] {
        if (!p.hasDigits) {
            p.prefix = literal;
            literal.clear();
            p.hasDigits = true;
        }
    };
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
            startNumber();
            if (afterPoint) {
                ++p.maxDecimals;
                if (u == '0') p.minDecimals = p.maxDecimals;
            } else {
                if (u == '0') zeroSeen = true;
                if (zeroSeen) ++p.intZeros;
            }
        } else if (u == '.' && !afterPoint) {
            startNumber();
            afterPoint = true;
        } else if (u == ',' && !afterPoint && p.hasDigits && literal.isEmpty()) {
            p.thousands = true;
        } else {
            literal += c;
        }
    }
    if (p.hasDigits) p.suffix = literal;
    else p.prefix = literal;
    return p;
}

QString render(const Picture& p, const Decimal& d)
{
    if (!p.hasDigits) return p.prefix;
    QString ip = intPart(d);
    while (ip.size() < p.intZeros) ip.prepend(QLatin1Char('0'));
    QString fp = fracPart(d, p.maxDecimals);
    while (fp.size() > p.minDecimals && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    QString s = p.prefix + (p.thousands ? groupThousands(ip) : ip);
    if (!fp.isEmpty()) s += QLatin1Char('.') + fp;
    return s + p.suffix;
}

}  // namespace

namespace {

// A picture split into its sections and parsed.
struct ParsedPicture {
    QString text;
    int sections = 0;
    Picture section[3];
    bool given[3] = {};  // the section's text is not empty
};

// The last picture used on this thread: grids and reports print column after
// column of amounts in one picture.
const ParsedPicture& parsed(const QString& picture)
{
    thread_local ParsedPicture last;
    if (last.sections > 0 && last.text == picture) return last;
    const QStringList secs = pictureSections(picture);
    last.text = picture;
    last.sections = static_cast<int>(std::min<qsizetype>(secs.size(), 3));
    for (int i = 0; i < last.sections; ++i) {
        last.section[i] = parsePicture(secs.at(i));
        last.given[i] = !secs.at(i).isEmpty();
    }
    return last;
}

}  // namespace

QString formatPicture(const QString& picture, double value)
{
    if (!std::isfinite(value)) return specialText(value);
    if (picture.isEmpty()) return formatGeneral(value, 15);
    const ParsedPicture& p = parsed(picture);
    const Picture& positive = p.section[0];
    Decimal d = roundedDecimal(value, positive.maxDecimals);
    if (d.count == 0) {
        if (p.sections > 2 && p.given[2]) return render(p.section[2], d);
        return render(positive, d);
    }
    if (value < 0) {
        if (p.sections > 1 && p.given[1]) {
            const Picture& neg = p.section[1];
            if (neg.maxDecimals != positive.maxDecimals) d = roundedDecimal(value, neg.maxDecimals);
            return render(neg, d);
        }
        return QLatin1Char('-') + render(positive, d);
    }
    return render(positive, d);
}

QString formatFixed(double value, int digits, bool thousands, int precision)
{
    if (!std::isfinite(value)) return specialText(value);
    digits = std::max(digits, 0);
    precision = std::max(precision, 1);
    Decimal d = decimalOf(value);
    if (d.count > 0 && static_cast<long long>(d.exponent) + digits > precision) {
        roundSignificant(d, precision);
        roundPlaces(d, digits);
    } else {
        d = roundedDecimal(value, digits);
    }
    if (d.count > 0 && d.exponent > precision) return formatGeneral(value, precision);
    QString s;
    if (d.negative && d.count > 0) s += QLatin1Char('-');
    QString ip = intPart(d);
    if (ip.isEmpty()) ip = QStringLiteral("0");
    s += thousands ? groupThousands(ip) : ip;
    if (digits > 0) s += QLatin1Char('.') + fracPart(d, digits);
    return s;
}

QString formatGeneral(double value, int precision, int expDigits)
{
    if (!std::isfinite(value)) return specialText(value);
    Decimal d = decimalOf(value);
    roundSignificant(d, std::max(precision, 1));
    if (d.count == 0) return QStringLiteral("0");
    if (d.exponent > precision || d.exponent < -4) return scientific(d, 1, false, expDigits);
    QString s;
    if (d.negative) s += QLatin1Char('-');
    const QString ip = intPart(d);
    s += ip.isEmpty() ? QStringLiteral("0") : ip;
    const int fracDigits = d.count - d.exponent;
    if (fracDigits > 0) s += QLatin1Char('.') + fracPart(d, fracDigits);
    return s;
}

QString formatExponent(double value, int precision, int expDigits)
{
    if (!std::isfinite(value)) return specialText(value);
    Decimal d = decimalOf(value);
    roundSignificant(d, std::max(precision, 1));
    return scientific(d, precision, true, expDigits);
}

QString amountPicture(int decimals)
{
    if (decimals < 0 || decimals > 3) decimals = 4;
    const QString one = decimals == 0 ? QStringLiteral("#,0") : QStringLiteral("#,0.") + QString(decimals, QLatin1Char('0'));
    return one + QStringLiteral(";-") + one;
}

QString amountEditPicture(int decimals)
{
    return amountPicture(decimals).remove(QLatin1Char(','));
}

// ================================================================ SQL

namespace {

struct SumState {
    __int128 exact = 0;        // in ten-thousandths
    long double plain = 0.0L;  // for sums that hold a value that is not an amount
    std::int64_t count = 0;
    std::int64_t inexact = 0;  // values in the frame that are not amounts
    bool anyReal = false;
};

void addValue(SumState* s, sqlite3_value* v, int sign)
{
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL) return;
    s->count += sign;
    if (type == SQLITE_INTEGER) {
        const std::int64_t i = sqlite3_value_int64(v);
        s->exact += static_cast<__int128>(i) * 10000 * sign;
        s->plain += static_cast<long double>(i) * sign;
        return;
    }
    // Text that is not a number and blobs count as 0, as SQLite's own sum does.
    const double d = (type == SQLITE_FLOAT) ? sqlite3_value_double(v) : 0.0;
    s->anyReal = true;
    s->plain += static_cast<long double>(d) * sign;
    // Most values are amounts of at most twelve significant digits: the
    // double nearest to m ten-thousandths, whose shortest text is m / 10^4
    // itself, which is what the digits below would give. Found by one
    // product and one division in place of writing the value's digits.
    const double m = std::nearbyint(d * 10000.0);
    if (std::fabs(m) < 1e12 && m / 10000.0 == d) {
        s->exact += static_cast<__int128>(static_cast<std::int64_t>(m)) * sign;
        return;
    }
    std::int64_t units = 0;
    const Decimal dec = decimalOf(d);
    if (std::isfinite(d) && isUnitAmount(dec) && unitsOf(dec, &units)) {
        s->exact += static_cast<__int128>(units) * sign;
    } else {
        s->inexact += sign;
    }
}

// The state of one sum. SQLite's aggregate memory is zero-filled (which is
// the state's starting value) but only 8-byte aligned, while __int128 and
// long double need 16: the state is placed at the first suitably aligned
// address of a block one alignment larger. The block never moves, so every
// call finds the state at the same place.
SumState* sumState(sqlite3_context* ctx, bool create)
{
    constexpr std::size_t block = sizeof(SumState) + alignof(SumState);
    void* p = sqlite3_aggregate_context(ctx, create ? static_cast<int>(block) : 0);
    if (!p) return nullptr;
    std::size_t space = block;
    return static_cast<SumState*>(std::align(alignof(SumState), sizeof(SumState), p, space));
}

void step(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (SumState* s = sumState(ctx, true)) addValue(s, argv[0], 1);
}

void inverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (SumState* s = sumState(ctx, true)) addValue(s, argv[0], -1);
}

void result(sqlite3_context* ctx, bool isTotal)
{
    const SumState* s = sumState(ctx, false);
    if (!s || s->count == 0) {
        if (isTotal) sqlite3_result_double(ctx, 0.0);
        else sqlite3_result_null(ctx);
        return;
    }
    if (!s->anyReal && !isTotal) {
        const __int128 whole = s->exact / 10000;
        if (whole > std::numeric_limits<std::int64_t>::max() || whole < std::numeric_limits<std::int64_t>::min()) {
            sqlite3_result_error(ctx, "integer overflow", -1);
            return;
        }
        sqlite3_result_int64(ctx, static_cast<std::int64_t>(whole));
        return;
    }
    if (s->inexact != 0 || s->exact > std::numeric_limits<std::int64_t>::max() ||
        s->exact < std::numeric_limits<std::int64_t>::min()) {
        sqlite3_result_double(ctx, static_cast<double>(s->plain));
        return;
    }
    sqlite3_result_double(ctx, unitsToDouble(static_cast<std::int64_t>(s->exact)));
}

void sumFinal(sqlite3_context* ctx) { result(ctx, false); }
void totalFinal(sqlite3_context* ctx) { result(ctx, true); }

void bcdroundFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    if (type == SQLITE_INTEGER) {
        sqlite3_result_double(ctx, static_cast<double>(sqlite3_value_int64(argv[0])));
        return;
    }
    if (type != SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    sqlite3_result_double(ctx, bcdRound(sqlite3_value_double(argv[0]), decimals));
}

}  // namespace

void registerDecimalFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_window_function(db, "sum", 1, flags, nullptr, step, sumFinal,
                                   [](sqlite3_context* c) { result(c, false); }, inverse, nullptr);
    sqlite3_create_window_function(db, "total", 1, flags, nullptr, step, totalFinal,
                                   [](sqlite3_context* c) { result(c, true); }, inverse, nullptr);
    sqlite3_create_function(db, "bcdround", 2, flags, nullptr, bcdroundFunc, nullptr, nullptr);
}

}  // namespace db
