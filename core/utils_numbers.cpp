// Value selectors, number reading, the rounding rules, random numbers and the
// number formats. Rounding and number texts are those of the money module
// (platform/db/decimal.h), so that code, grids and stored amounts agree.

#include "core/utils.h"

#include "platform/db/decimal.h"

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
    // Both texts are evaluated by the caller before the call, so unlike an inline ?: the unused
    // one is still computed.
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
    // Only a truly empty text is replaced; a text of blanks is returned as it is.
    return S.isEmpty() ? Default : S;
}

namespace {

bool isAsciiDigit(QChar c)
{
    // Only ASCII digits pass, so other Unicode digits never reach std::from_chars.
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

[[noreturn]] void currencyOverflow()
{
    // Callers of the rounding routines see this exception rather than a wrapped or clipped value.
    throw std::overflow_error("Floating point overflow: the value is outside the Currency range");
}

// Amounts are rounded within the Currency range: ten-thousandths that fit 64
// bits (a magnitude below about 9.2e14).
void checkCurrencyRange(double value)
{
    // Fast path: finite values below this bound need no conversion. The bound is the largest
    // 64-bit integer divided by ten thousand.
    if (std::isfinite(value) && std::fabs(value) < 922337203685477.0) {
        return;
    }
    std::int64_t units = 0;
    // Values at or beyond the bound are left to db::amountUnits, and only its failure throws.
    if (!db::amountUnits(value, &units)) {
        currencyOverflow();
    }
}

long double pow10l(int n)
{
    // Uses plain repeated multiplication, and n of zero or less gives 1.
    long double r = 1;
    for (int i = 0; i < n; ++i) {
        r *= 10;
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Number reading
// ---------------------------------------------------------------------------

QString TrimText(const QString& S)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    // Every code at or below 32 is trimmed from both ends, control characters as well as blanks,
    // so "\t12 \r\n" gives "12".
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
    // A blank text or a lone "-" reads as zero.
    if (t.isEmpty() || t == QLatin1String("-")) {
        t = QStringLiteral("0.00");
    }
    // Commas are removed wherever they stand, so "1,234.50" reads 1234.5 and "1,2" reads 12.
    t.remove(QLatin1Char(','));

    // Sign, digits, optional point and digits (at least one digit), optional
    // exponent; nothing else.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(t.size()));
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    // The sign is kept apart and applied at the end, so the text handed to std::from_chars never
    // starts with a sign; from_chars would refuse a leading "+".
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
    // ".5" and "5." are accepted, but "." or "-." with no digit gives 0.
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
        // "1e" or "1e+" gives 0 rather than 1.
        if (expDigits == 0) {
            return 0;
        }
    }
    // Any character left over, as in "12abc" or "12 34", makes the whole text 0.
    if (i != n) {
        return 0;
    }
    double value = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // An exponent out of range, such as "1e999", makes from_chars report an error, and the result
    // is 0.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size() || !std::isfinite(value)) {
        return 0;
    }
    return negative ? -value : value;
}

int ParseInteger(const QString& S)
{
    QString t = TrimText(S);
    // The fraction is cut off rather than rounded, so "12.9" gives 12 and "-3.7" gives -3.
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        t.truncate(dot);
    }
    // An ASCII letter anywhere before the point gives 0, so "12kg" is 0.
    for (QChar c : t) {
        if (isAsciiLetter(c)) {
            return 0;
        }
    }
    if (t.isEmpty() || t == QLatin1String("-")) {
        t = QStringLiteral("0");
    }
    t.remove(QLatin1Char(','));

    // What remains must be an integer in full: leading blanks, a sign, an
    // optional "$" for hexadecimal, then digits to the end, so that a stray
    // character makes the text 0 rather than the number before it.
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Removing commas can expose blanks that the trim did not reach, as in ", 5".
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
    // A sign or "$" with nothing after it, such as "+" or "$", gives 0.
    if (i == n) {
        return 0;
    }
    std::uint64_t value = 0;
    // Decimal text allows -2147483648 up to 2147483647, and hex text allows any 32-bit pattern.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    for (; i < n; ++i) {
        if (!isAsciiDigit(t.at(i))) {
            return 0;  // letters were refused above, so hex digits are 0-9 only
        }
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(t.at(i).unicode() - '0');
        // The check runs after every digit, so value stays far inside 64 bits and never wraps
        // before the limit test.
        if (value > limit) {
            return 0;
        }
    }
    if (hex) {
        // The 32 bits are read as a signed int, so "$80000000" gives -2147483648.
        const auto bits = static_cast<std::uint32_t>(value);
        const auto v = static_cast<std::int32_t>(bits);
        return negative ? static_cast<int>(-static_cast<std::int64_t>(v)) : v;
    }
    // The negation is done in 64 bits, so "-2147483648" reaches the int minimum without overflow.
    return negative ? static_cast<int>(-static_cast<std::int64_t>(value)) : static_cast<int>(value);
}

double SafeDivide(double A, double B)
{
    // Only an exact zero is refused; a tiny divisor still divides.
    if (B == 0) {
        return 0;
    }
    return A / B;
}

double RatioOrOne(double A, double B)
{
    // The divisor counts as zero when it rounds to 0.00, as with 0.004. The result is then 1 if A
    // is non-zero at two places and 0 otherwise, so A = 5 with B = 0.001 gives 1.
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
    // The range check comes first, so an out-of-range value throws before db::roundAmount sees it.
    // A negative decimal count becomes 0.
    checkCurrencyRange(Value);
    return db::roundAmount(Value, Decimals < 0 ? 0 : Decimals);
}

double RoundDecimals(int Decimals, bool Bankers, double Value)
{
    if (!Bankers) {
        return RoundDecimals(Decimals, Value);
    }
    if (Decimals < 0) {
        Decimals = 0;
    }
    // Past four places the ten-thousandth unit is too coarse, so the plain rule is used.
    if (Decimals > 4) {
        return RoundDecimals(Decimals, Value);
    }
    std::int64_t n = 0;
    // n is the value in ten-thousandths.
    if (!db::amountUnits(Value, &n)) {
        currencyOverflow();
    }
    std::int64_t step = 1;
    // step is 10 raised to (4 - Decimals), so 2 decimals give 100.
    for (int i = Decimals; i < 4; ++i) {
        step *= 10;
    }
    std::int64_t q = n / step;
    const std::int64_t r = n % step;
    const std::int64_t twice = 2 * (r < 0 ? -r : r);
    // Integer division truncates toward zero, so q and r share n's sign and the step is away from
    // zero. Traces: 2.125 gives n 21250, q 212 and r 50; twice equals step and q is even, so the
    // result is 2.12. 2.135 gives q 213, which is odd, so the result is 2.14. -2.135 gives q -213,
    // which becomes -214, so the result is -2.14.
    if (twice > step || (twice == step && (q % 2 != 0))) {
        q += (n < 0 ? -1 : 1);
    }
    return db::unitsToDouble(q * step);
}

double RoundCurrencyCents(double Value)
{
    return RoundDecimals(2, Value);
}

double RoundScaled(int Decimals, double Value)
{
    // The value is scaled up and back down by 10 raised to Decimals in long double. The result
    // then goes through the two-place rounding, so it never has more than two decimals, whatever
    // Decimals is.
    const long double k = std::trunc(pow10l(Decimals < 0 ? 0 : Decimals));
    const long double scaled = (static_cast<long double>(Value) * k) / k;
    return RoundDecimals(2, static_cast<double>(scaled));
}

double RoundToFiveSen(double Amount)
{
    if (Amount < 0) {
        // Negatives are handled by symmetry, so -1.23 gives -1.25.
        return -RoundToFiveSen(-Amount);
    }
    // The last character of the two-decimal fixed text is the hundredths digit.
    const QString t = FloatToStrF(Amount, FloatFormat::Fixed, 15, 2);
    if (t.isEmpty()) {
        return Amount;
    }
    const QChar last = t.back();
    switch (last.unicode()) {
    case '1':
    case '2':
        // For example, 1.12 becomes 1.10.
        return ParseAmount(t.left(t.size() - 1) + QLatin1Char('0'));
    case '3':
    case '4':
    case '6':
    case '7':
        // For example, 1.13 and 1.17 both become 1.15.
        return ParseAmount(t.left(t.size() - 1) + QLatin1Char('5'));
    case '8':
        // Digits 8 and 9 step up by adding to Amount itself, so 1.18 + 0.02 gives 1.20. Digits 0
        // and 5 fall to the default and are kept.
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
        // Four draws of 0 to 19 are joined as text, so the result lies between 0 and 19191919. For
        // example, draws 3, 17, 0 and 12 give 317012.
        digits += QString::number(QRandomGenerator::global()->bounded(20));
    }
    return digits.toInt();
}

QString RandomDottedString()
{
    QString s;
    for (int i = 0; i < 4; ++i) {
        // Each part is followed by a dot, the last one too, as in "3.17.0.12.".
        s += QString::number(QRandomGenerator::global()->bounded(20)) + QLatin1Char('.');
    }
    return s;
}

// ---------------------------------------------------------------------------
// Number formats
// ---------------------------------------------------------------------------

QString FloatToStrF(double Value, FloatFormat Format, int Precision, int Digits)
{
    // Out-of-range counts are clamped rather than refused.
    Precision = std::clamp(Precision, 1, 18);
    Digits = std::clamp(Digits, 0, 18);
    switch (Format) {
    case FloatFormat::General:
        // For the general and exponent formats Digits is capped at 4.
        return db::formatGeneral(Value, Precision, std::min(Digits, 4));
    case FloatFormat::Exponent:
        return db::formatExponent(Value, Precision, std::min(Digits, 4));
    case FloatFormat::Fixed:
        // Fixed and Number differ only in the flag passed to db::formatFixed, false for Fixed and
        // true for Number.
        return db::formatFixed(Value, Digits, false, Precision);
    case FloatFormat::Number:
        return db::formatFixed(Value, Digits, true, Precision);
    }
    // Only a value outside the listed enumerators gets here, and it gives an empty text.
    return QString();
}

QString FloatToStr(double Value)
{
    // General format with 15 significant digits.
    return db::formatGeneral(Value, 15);
}

QString FormatFloat(const QString& Format, double Value)
{
    return db::formatPicture(Format, Value);
}
