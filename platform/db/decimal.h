#pragma once
// Money: the one place where amounts are rounded, stored, summed and printed.
//
// The rule. A double is read as the decimal it was written as: the shortest
// digits that read back as the same double (1.005 is held as
// 1.00499999999999989..., but it was written, and is read, as 1.005). That
// decimal is rounded in two stages, each with halves away from zero:
//   1. to ten-thousandths, the unit amounts are counted in (this absorbs the
//      noise of computed values: 67579.524999999907, a product, is
//      67579.5250);
//   2. to the decimals asked for.
// Stage 1 is skipped when four or more decimals are asked for. So with two
// decimals 1.005, 2.675, 0.015 and 0.125 go up to 1.01, 2.68, 0.02 and 0.13,
// -2.675 goes to -2.68, 1.0049 stays 1.00 and 10.004951 (10.0050 after stage
// 1) goes to 10.01; with one decimal 0.15 gives 0.2 and -0.15 gives -0.2. A
// result that is zero is +0, never -0. The rounded decimal is returned as the
// double nearest to it. Why: a double holds no decimal of its own, and the
// binary digits below the written ones (1.00499999...) must not decide a sen;
// stage 1 makes a figure round as its ten-thousandths do, which is what the
// exact sums add, so a sum of one amount prints as the amount.
//
// Every path applies that rule: the helpers that round in code, the BCD(n)
// write rounding and bcdround() in SQL, the exact sum()/total(), and the
// display pictures of grids, edits and reports. An amount is therefore stored,
// compared and printed one way.
//
// Exact sums: sum() and total() add in whole ten-thousandths (stage 1 of each
// value) when every value is an amount: one that read to 12 significant
// digits has at most four decimals (12 digits, not the 15 a double holds, so
// that the noise of a computed amount, 67579.524999999907, does not count as
// decimals). So 0.10 + 0.20 - 0.30 is 0, not 5.5e-17. A value with more
// decimals (1/3) makes the sum of its window a plain floating sum.
//
// Pictures (grids, edits, reports): "#,0.00", "#,##0.00", "0.00", "0",
// "#,0.00;-#,0.00", "#,0.00 ;(#,0.00)", "#,0.00;-#,0.00; " (a zero shown
// blank). Up to three sections split by ";": positive, negative (shown for the
// magnitude, no sign added), zero. Without a negative section a negative value
// gets "-" in front. "0" is a digit always shown, "#" a digit shown when
// significant, "," among the integer digits asks for thousands separators,
// "." is the decimal point; other characters (and text in single or double
// quotes) are copied where they stand, before or after the number; a section
// of such text alone shows just the text. A value that rounds to zero at the
// positive section's decimals uses the zero section, else the positive one
// (no "-0.00"). Separators are "," and "." whatever the system locale. An
// empty picture gives the general text with 15 significant digits.

#include <QString>

#include <cstdint>

struct sqlite3;

namespace db {

// The places amounts are counted in (ten-thousandths).
constexpr int kUnitPlaces = 4;

// A finite value as decimal digits: |value| = 0.d1 d2 ... d(count) x
// 10^exponent, no trailing zeros; count 0 is zero.
struct Decimal {
    bool negative = false;
    int count = 0;
    int exponent = 0;
    char digits[24] = {};
};

// The decimal a finite double was written as (its shortest round-trip digits).
Decimal decimalOf(double value);
// Halves away from zero at `places` after the point (negative places round to
// tens, hundreds...).
void roundPlaces(Decimal& d, int places);
// Halves away from zero at `precision` significant digits.
void roundSignificant(Decimal& d, int precision);
// The rule: decimalOf, then the two stages. Negative decimals count as 0.
Decimal roundedDecimal(double value, int decimals);
// The double nearest to d.
double toDouble(const Decimal& d);

// The rule as a double. Infinity and NaN are returned as they are; any finite
// magnitude is rounded (no range limit).
double roundAmount(double value, int decimals);
// The BCD(n) write rounding: roundAmount(value, decimals).
double bcdRound(double value, int decimals);

// Stage 1: the value in whole ten-thousandths. False when the value is not
// finite or its ten-thousandths do not fit 64 bits (a magnitude of about
// 9.2e14 and more: the range of a Currency amount).
bool amountUnits(double value, std::int64_t* units);
// The double nearest to units ten-thousandths.
double unitsToDouble(std::int64_t units);
// True when the value is an amount the exact sums count in ten-thousandths.
bool isUnitAmount(double value);

// Text. Infinity and NaN give "INF", "-INF" and "NAN"; a value that rounds to
// zero carries no minus sign.
QString formatPicture(const QString& picture, double value);
// `digits` decimals (the rule), with thousands separators when asked. A value
// with more than `precision` significant digits before the last decimal is
// first rounded to `precision` significant digits; one with more integer
// digits than `precision` is written as formatGeneral.
QString formatFixed(double value, int digits, bool thousands, int precision = 18);
// The shortest text of at most `precision` significant digits; scientific
// ("1.5E-7", "1E20") when the value has more integer digits than `precision`
// or is below 0.00001, with at least `expDigits` exponent digits.
QString formatGeneral(double value, int precision, int expDigits = 0);
// "d.ddd...E+xx": `precision` significant digits, at least `expDigits`
// exponent digits.
QString formatExponent(double value, int precision, int expDigits);

// The pictures of the company's decimals: display "#,0;-#,0", "#,0.0;-#,0.0",
// "#,0.00;-#,0.00", "#,0.000;-#,0.000" for 0 to 3 decimals and
// "#,0.0000;-#,0.0000" for any other number; the edit picture is the same
// without ",".
QString amountPicture(int decimals);
QString amountEditPicture(int decimals);
// Two-decimal amounts with a zero shown blank, and with negatives in
// parentheses.
inline QString blankZeroPicture() { return QStringLiteral("#,0.00;-#,0.00; "); }
inline QString parenthesesPicture() { return QStringLiteral("#,0.00 ;(#,0.00)"); }

// Registers sum(), total() (aggregate and window forms) and bcdround(x, n).
void registerDecimalFunctions(sqlite3* db);

}  // namespace db
