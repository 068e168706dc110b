// Value selectors, number reading, the rounding rules, random numbers; and the
// number formats the program relies on.

#include "core/utils.h"

#include <QRandomGenerator>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

// ---------------------------------------------------------------------------
// Value selectors
// ---------------------------------------------------------------------------

QString IfThenStr(bool Cond, const QString& TrueText, const QString& FalseText)
{
    return Cond ? TrueText : FalseText;
}

int IfThenInt(bool Cond, int TrueValue, int FalseValue)
{
    return Cond ? TrueValue : FalseValue;
}

double IfThenFloat(bool Cond, double TrueValue, double FalseValue)
{
    return Cond ? TrueValue : FalseValue;
}

int ChooseInt(bool Cond, int TrueValue, int FalseValue)
{
    return Cond ? TrueValue : FalseValue;
}

double ChooseFloat(bool Cond, double TrueValue, double FalseValue)
{
    return Cond ? TrueValue : FalseValue;
}

QString DefaultIfEmpty(const QString& S, const QString& Default)
{
    return S.isEmpty() ? Default : S;
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// ---------------------------------------------------------------------------
// Exact decimal digits of a binary value
// ---------------------------------------------------------------------------

// |value| = 0.d1 d2 d3 ... x 10^exponent, digits without trailing zeros; no
// digits means zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The 18 significant digits of v, rounded to nearest from its exact binary
// expansion (the x87 reading of an extended value).
Decimal decimal18(long double v)
{
    Decimal d;
    d.negative = std::signbit(v);
    const long double a = std::fabs(v);
    if (a == 0) {
        return d;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", a);
    // "d.ddddde+XX"; the decimal point may be a locale's comma, so only digits
    // of the mantissa are taken.
    const char* p = buf;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '0' && *p <= '9') {
            d.digits.push_back(*p);
        }
    }
    int exp10 = 0;
    if (*p) {
        exp10 = std::atoi(p + 1);
    }
    d.exponent = exp10 + 1;
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    return d;
}

// Cuts the digits to at most `precision` significant digits and to `decimals`
// places after the point, rounding half up on the digit that follows.
void roundDecimal(Decimal& d, int precision, int decimals)
{
    if (d.digits.empty()) {
        return;
    }
    long long keep = std::min<long long>(precision, static_cast<long long>(d.exponent) + decimals);
    if (keep >= static_cast<long long>(d.digits.size())) {
        return;
    }
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = static_cast<int>(d.digits.size()) - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.exponent += 1;
        } else {
            d.digits[static_cast<size_t>(i)] += 1;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
}

// Integer part of d as text ("" when below 1).
std::string intPart(const Decimal& d)
{
    std::string s;
    if (d.exponent <= 0) {
        return s;
    }
    for (int i = 0; i < d.exponent; ++i) {
        s.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0');
    }
    return s;
}

// The first `count` digits after the point.
std::string fracPart(const Decimal& d, int count)
{
    std::string s;
    for (int k = 0; k < count; ++k) {
        const long long i = static_cast<long long>(d.exponent) + k;  // index of 10^-(k+1)
        if (i < 0 || i >= static_cast<long long>(d.digits.size())) {
            s.push_back('0');
        } else {
            s.push_back(d.digits[static_cast<size_t>(i)]);
        }
    }
    return s;
}

// ---------------------------------------------------------------------------
// Currency conversion (step 1 of RoundDecimals)
// ---------------------------------------------------------------------------

using u128 = unsigned __int128;

int bitLength(u128 v)
{
    int n = 0;
    while (v) {
        v >>= 1;
        ++n;
    }
    return n;
}

// v / 2^shift rounded to nearest, ties to even.
u128 shiftRoundEven(u128 v, int shift)
{
    if (shift <= 0) {
        return v;
    }
    if (shift >= 128) {
        return 0;
    }
    const u128 q = v >> shift;
    const u128 rem = v - (q << shift);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    if (rem > half || (rem == half && (q & 1))) {
        return q + 1;
    }
    return q;
}

[[noreturn]] void currencyOverflow()
{
    throw std::overflow_error("Floating point overflow: the value is outside the Currency range");
}

// Value x 10000 as the x87 computed it (the exact product rounded to a 64-bit
// significand, ties to even) and stored it as Currency (rounded to an integer,
// ties to even).
qint64 toCurrencyUnits(double value)
{
    if (!std::isfinite(value)) {
        currencyOverflow();
    }
    if (value == 0) {
        return 0;
    }
    int exp = 0;
    const double frac = std::frexp(std::fabs(value), &exp);  // |v| = frac * 2^exp
    const auto mant = static_cast<std::uint64_t>(std::ldexp(frac, 53));
    int e = exp - 53;  // |v| = mant * 2^e exactly
    u128 p = static_cast<u128>(mant) * 10000u;
    const int bits = bitLength(p);
    if (bits > 64) {
        const int sh = bits - 64;
        p = shiftRoundEven(p, sh);
        e += sh;
        if (bitLength(p) > 64) {  // carried into a 65th bit; the low bit is 0
            p >>= 1;
            e += 1;
        }
    }
    u128 n;
    if (e >= 0) {
        if (e > 63 || bitLength(p) + e > 64) {
            currencyOverflow();
        }
        n = p << e;
    } else {
        n = shiftRoundEven(p, -e);
    }
    const u128 maxPos = static_cast<u128>(std::numeric_limits<qint64>::max());
    if (value > 0) {
        if (n > maxPos) {
            currencyOverflow();
        }
        return static_cast<qint64>(n);
    }
    if (n > maxPos + 1) {
        currencyOverflow();
    }
    if (n == maxPos + 1) {
        return std::numeric_limits<qint64>::min();
    }
    return -static_cast<qint64>(n);
}

// Step 2: to whole cents, halves away from zero.
qint64 roundUnitsToCents(qint64 n)
{
    const qint64 r = n % 100;  // sign of n
    n -= r;
    if (r >= 50) {
        n += 100;
    } else if (r <= -50) {
        n -= 100;
    }
    return n;
}

// The nearest double to n ten-thousandths, n a whole number of cents.
double unitsToDouble(qint64 n)
{
    const qint64 cents = n / 100;
    if (cents > -(static_cast<qint64>(1) << 53) && cents < (static_cast<qint64>(1) << 53)) {
        return static_cast<double>(cents) / 100.0;  // both exact: one correct rounding
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(cents));
    std::string s(buf);
    s += "e-2";
    double r = 0;
    std::from_chars(s.data(), s.data() + s.size(), r);
    return r;
}

long double pow10l(int n)
{
    long double r = 1;
    for (int i = 0; i < n; ++i) {
        r *= 10;
    }
    return r;
}

// Trunc of an extended value to a 64-bit integer, overflow as the platform's.
qint64 truncToInt64(long double v)
{
    const long double t = std::trunc(v);
    if (!std::isfinite(t) || t >= 9223372036854775808.0L || t < -9223372036854775808.0L) {
        currencyOverflow();
    }
    return static_cast<qint64>(t);
}

double roundDecimalsOther(int decimals, double value)
{
    if (!std::isfinite(value)) {
        currencyOverflow();
    }
    // 1. G := 5 / 10^(Decimals+2)
    const long double g = 5.0L / pow10l(decimals + 2);
    // 2. M := Trunc(10^(Decimals+1) * (Value + G)); a last digit 5 lifts Value.
    const qint64 m = truncToInt64(pow10l(decimals + 1) * (static_cast<long double>(value) + g));
    if (std::llabs(m) % 10 == 5) {
        value = static_cast<double>(static_cast<long double>(value) + g);
    }
    // 3. P := 10^Decimals * Value, written with no decimals from 18 digits.
    const long double p = pow10l(decimals) * static_cast<long double>(value);
    if (!std::isfinite(p)) {
        currencyOverflow();
    }
    Decimal d = decimal18(p);
    roundDecimal(d, 18, 0);
    // 4. The whole number read back as Currency, divided by 10^Decimals.
    const std::string digits = intPart(d);
    if (digits.size() > 15) {
        currencyOverflow();
    }
    long long whole = 0;
    for (char c : digits) {
        whole = whole * 10 + (c - '0');
    }
    if (whole > 922337203685477LL) {
        currencyOverflow();
    }
    if (d.negative) {
        whole = -whole;
    }
    if (whole == 0) {
        return 0.0;
    }
    return static_cast<double>(static_cast<long double>(whole) / pow10l(decimals));
}

}  // namespace

// ---------------------------------------------------------------------------
// Number reading
// ---------------------------------------------------------------------------

QString TrimText(const QString& S)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    while (b < e && S.at(b).unicode() <= 32) {
        ++b;
    }
    while (e > b && S.at(e - 1).unicode() <= 32) {
        --e;
    }
    return S.mid(b, e - b);
}

double ParseAmount(const QString& S)
{
    QString t = TrimText(S);
    if (t.isEmpty() || t == QLatin1String("-")) {
        t = QStringLiteral("0.00");
    }
    t.remove(QLatin1Char(','));

    // Sign, digits, optional point and digits (at least one digit), optional
    // exponent; nothing else.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(t.size()));
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && isAsciiDigit(t.at(i))) {
        ascii.push_back(static_cast<char>(t.at(i).unicode()));
        ++mantissaDigits;
        ++i;
    }
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ascii.push_back('.');
        ++i;
        while (i < n && isAsciiDigit(t.at(i))) {
            ascii.push_back(static_cast<char>(t.at(i).unicode()));
            ++mantissaDigits;
            ++i;
        }
    }
    if (mantissaDigits == 0) {
        return 0;
    }
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
            ascii.push_back(static_cast<char>(t.at(i).unicode()));
            ++i;
        }
        int expDigits = 0;
        while (i < n && isAsciiDigit(t.at(i))) {
            ascii.push_back(static_cast<char>(t.at(i).unicode()));
            ++expDigits;
            ++i;
        }
        if (expDigits == 0) {
            return 0;
        }
    }
    if (i != n) {
        return 0;
    }
    double value = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size() || !std::isfinite(value)) {
        return 0;
    }
    return negative ? -value : value;
}

int ParseInteger(const QString& S)
{
    QString t = TrimText(S);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        t.truncate(dot);
    }
    for (QChar c : t) {
        if (isAsciiLetter(c)) {
            return 0;
        }
    }
    if (t.isEmpty() || t == QLatin1String("-")) {
        t = QStringLiteral("0");
    }
    t.remove(QLatin1Char(','));

    // The platform's integer conversion: leading blanks, a sign, an optional
    // "$" for hexadecimal, then digits to the end.
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && t.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && t.at(i) == QLatin1Char('$')) {
        hex = true;
        ++i;
    }
    if (i == n) {
        return 0;
    }
    std::uint64_t value = 0;
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    for (; i < n; ++i) {
        if (!isAsciiDigit(t.at(i))) {
            return 0;  // letters were refused above, so hex digits are 0-9 only
        }
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(t.at(i).unicode() - '0');
        if (value > limit) {
            return 0;
        }
    }
    if (hex) {
        const auto bits = static_cast<std::uint32_t>(value);
        const auto v = static_cast<std::int32_t>(bits);
        return negative ? static_cast<int>(-static_cast<std::int64_t>(v)) : v;
    }
    return negative ? static_cast<int>(-static_cast<std::int64_t>(value)) : static_cast<int>(value);
}

double SafeDivide(double A, double B)
{
    if (B == 0) {
        return 0;
    }
    return A / B;
}

double RatioOrOne(double A, double B)
{
    if (RoundDecimals(2, B) != 0) {
        return A / B;
    }
    return RoundDecimals(2, A) != 0 ? 1.0 : 0.0;
}

// ---------------------------------------------------------------------------
// Rounding
// ---------------------------------------------------------------------------

double RoundDecimals(int Decimals, double Value)
{
    if (Decimals < 0) {
        Decimals = 0;
    }
    if (Decimals == 2) {
        return unitsToDouble(roundUnitsToCents(toCurrencyUnits(Value)));
    }
    return roundDecimalsOther(Decimals, Value);
}

double RoundDecimals(int Decimals, bool Bankers, double Value)
{
    if (!Bankers) {
        return RoundDecimals(Decimals, Value);
    }
    if (Decimals < 0) {
        Decimals = 0;
    }
    if (Decimals > 4) {
        return RoundDecimals(Decimals, Value);
    }
    qint64 n = toCurrencyUnits(Value);
    qint64 step = 1;
    for (int i = Decimals; i < 4; ++i) {
        step *= 10;
    }
    qint64 q = n / step;
    const qint64 r = n % step;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    if (twice > step || (twice == step && (q % 2 != 0))) {
        q += (n < 0 ? -1 : 1);
    }
    const long double units = static_cast<long double>(q) * static_cast<long double>(step);
    return static_cast<double>(units / 10000.0L);
}

double RoundCurrencyCents(double Value)
{
    return unitsToDouble(roundUnitsToCents(toCurrencyUnits(Value)));
}

double RoundScaled(int Decimals, double Value)
{
    const long double k = std::trunc(pow10l(Decimals < 0 ? 0 : Decimals));
    const long double scaled = (static_cast<long double>(Value) * k) / k;
    return RoundDecimals(2, static_cast<double>(scaled));
}

double RoundToFiveSen(double Amount)
{
    if (Amount < 0) {
        return -RoundToFiveSen(-Amount);
    }
    const QString t = FloatToStrF(Amount, FloatFormat::Fixed, 15, 2);
    if (t.isEmpty()) {
        return Amount;
    }
    const QChar last = t.back();
    switch (last.unicode()) {
    case '1':
    case '2':
        return ParseAmount(t.left(t.size() - 1) + QLatin1Char('0'));
    case '3':
    case '4':
    case '6':
    case '7':
        return ParseAmount(t.left(t.size() - 1) + QLatin1Char('5'));
    case '8':
        return Amount + 0.02;
    case '9':
        return Amount + 0.01;
    default:
        return Amount;
    }
}

int RandomNumber()
{
    QString digits;
    for (int i = 0; i < 4; ++i) {
        digits += QString::number(QRandomGenerator::global()->bounded(20));
    }
    return digits.toInt();
}

QString RandomDottedString()
{
    QString s;
    for (int i = 0; i < 4; ++i) {
        s += QString::number(QRandomGenerator::global()->bounded(20)) + QLatin1Char('.');
    }
    return s;
}

// ---------------------------------------------------------------------------
// Number formats
// ---------------------------------------------------------------------------

namespace {

QString groupThousands(const std::string& digits)
{
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) {
            out += QLatin1Char(',');
        }
        out += QLatin1Char(digits[static_cast<size_t>(i)]);
    }
    return out;
}

QString specialText(double v)
{
    if (std::isnan(v)) {
        return QStringLiteral("NAN");
    }
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Scientific text of d (already rounded): mantissa digits (at least
// `minDigits`, trailing zeros beyond them dropped), "E", exponent sign ("+"
// only with `plusSign`), at least `expDigits` exponent digits.
QString scientific(const Decimal& d, int minDigits, bool plusSign, int expDigits)
{
    std::string digits = d.digits.empty() ? std::string("0") : d.digits;
    while (static_cast<int>(digits.size()) < minDigits) {
        digits.push_back('0');
    }
    QString s;
    if (d.negative && !d.digits.empty()) {
        s += QLatin1Char('-');
    }
    s += QLatin1Char(digits[0]);
    if (digits.size() > 1) {
        s += QLatin1Char('.');
        s += QString::fromLatin1(digits.data() + 1, static_cast<qsizetype>(digits.size() - 1));
    }
    const int e = d.digits.empty() ? 0 : d.exponent - 1;
    s += QLatin1Char('E');
    if (e < 0) {
        s += QLatin1Char('-');
    } else if (plusSign) {
        s += QLatin1Char('+');
    }
    QString ed = QString::number(e < 0 ? -e : e);
    while (ed.size() < expDigits) {
        ed.prepend(QLatin1Char('0'));
    }
    s += ed;
    return s;
}

QString generalText(double value, int precision, int expDigits)
{
    Decimal d = decimal18(value);
    roundDecimal(d, precision, 9999);
    if (d.digits.empty()) {
        return QStringLiteral("0");
    }
    if (d.exponent > precision || d.exponent < -4) {
        return scientific(d, 1, false, expDigits);
    }
    QString s;
    if (d.negative) {
        s += QLatin1Char('-');
    }
    const std::string ip = intPart(d);
    s += ip.empty() ? QStringLiteral("0") : QString::fromStdString(ip);
    const int fracDigits = static_cast<int>(d.digits.size()) - d.exponent;  // digits after the point
    if (fracDigits > 0) {
        s += QLatin1Char('.');
        s += QString::fromStdString(fracPart(d, fracDigits));
    }
    return s;
}

}  // namespace

QString FloatToStrF(double Value, FloatFormat Format, int Precision, int Digits)
{
    if (!std::isfinite(Value)) {
        return specialText(Value);
    }
    Precision = std::clamp(Precision, 1, 18);
    Digits = std::clamp(Digits, 0, 18);
    switch (Format) {
    case FloatFormat::General:
        return generalText(Value, Precision, std::min(Digits, 4));
    case FloatFormat::Exponent: {
        Decimal d = decimal18(Value);
        roundDecimal(d, Precision, 9999);
        return scientific(d, Precision, true, std::min(Digits, 4));
    }
    case FloatFormat::Fixed:
    case FloatFormat::Number: {
        Decimal d = decimal18(Value);
        roundDecimal(d, Precision, Digits);
        if (!d.digits.empty() && d.exponent > Precision) {
            return generalText(Value, Precision, 0);
        }
        QString s;
        if (d.negative && !d.digits.empty()) {
            s += QLatin1Char('-');
        }
        std::string ip = intPart(d);
        if (ip.empty()) {
            ip.push_back('0');
        }
        s += Format == FloatFormat::Number ? groupThousands(ip) : QString::fromStdString(ip);
        if (Digits > 0) {
            s += QLatin1Char('.');
            s += QString::fromStdString(fracPart(d, Digits));
        }
        return s;
    }
    }
    return QString();
}

QString FloatToStr(double Value)
{
    return FloatToStrF(Value, FloatFormat::General, 15, 0);
}

namespace {

struct Picture {
    bool hasDigits = false;  // the section holds a "0", "#" or "."
    QString prefix;
    QString suffix;
    int intZeros = 0;      // placeholders from the first "0" before the point
    bool thousands = false;
    int minDecimals = 0;   // "0" after the point
    int maxDecimals = 0;   // "0" and "#" after the point
};

// Splits the format into its sections, quotes respected.
QStringList pictureSections(const QString& format)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

Picture parsePicture(const QString& section)
{
    Picture p;
    bool seenPlaceholder = false;
    bool afterPoint = false;
    bool zeroSeen = false;
    QString literal;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else {
                literal += c;
            }
            continue;
        }
        const char16_t u = c.unicode();
        if (u == '"' || u == '\'') {
            quote = c;
            continue;
        }
        if (u == '0' || u == '#') {
            if (!seenPlaceholder) {
                p.prefix = literal;
                literal.clear();
                seenPlaceholder = true;
            }
            if (afterPoint) {
                ++p.maxDecimals;
                if (u == '0') {
                    p.minDecimals = p.maxDecimals;
                }
            } else {
                if (u == '0') {
                    zeroSeen = true;
                }
                if (zeroSeen) {
                    ++p.intZeros;
                }
            }
            continue;
        }
        if (u == '.' && !afterPoint) {
            if (!seenPlaceholder) {
                p.prefix = literal;
                literal.clear();
                seenPlaceholder = true;
            }
            afterPoint = true;
            continue;
        }
        if (u == ',' && !afterPoint) {
            p.thousands = true;
            if (seenPlaceholder) {
                continue;
            }
        }
        literal += c;
    }
    if (seenPlaceholder) {
        p.suffix = literal;
    } else {
        p.prefix = literal;
    }
    p.hasDigits = seenPlaceholder;
    return p;
}

}  // namespace

QString FormatFloat(const QString& Format, double Value)
{
    if (!std::isfinite(Value)) {
        return specialText(Value);
    }
    if (Format.isEmpty()) {
        return FloatToStr(Value);
    }
    const QStringList sections = pictureSections(Format);
    const Picture positive = parsePicture(sections.value(0));

    Decimal d = decimal18(Value);
    roundDecimal(d, 18, positive.maxDecimals);
    const bool zero = d.digits.empty();

    Picture pic = positive;
    bool addMinus = false;
    if (zero) {
        if (sections.size() > 2 && !sections.at(2).isEmpty()) {
            pic = parsePicture(sections.at(2));
        }
    } else if (Value < 0) {
        if (sections.size() > 1 && !sections.at(1).isEmpty()) {
            pic = parsePicture(sections.at(1));
        } else {
            addMinus = true;
        }
    }
    if (pic.maxDecimals != positive.maxDecimals) {
        d = decimal18(Value);
        roundDecimal(d, 18, pic.maxDecimals);
    }

    std::string ip = intPart(d);
    while (static_cast<int>(ip.size()) < pic.intZeros) {
        ip.insert(ip.begin(), '0');
    }
    std::string fp = fracPart(d, pic.maxDecimals);
    while (static_cast<int>(fp.size()) > pic.minDecimals && !fp.empty() && fp.back() == '0') {
        fp.pop_back();
    }

    QString s;
    if (addMinus) {
        s += QLatin1Char('-');
    }
    s += pic.prefix;
    if (!pic.hasDigits) {
        return s;  // a section of literals only
    }
    s += pic.thousands ? groupThousands(ip) : QString::fromStdString(ip);
    if (!fp.empty()) {
        s += QLatin1Char('.');
        s += QString::fromStdString(fp);
    }
    s += pic.suffix;
    return s;
}
