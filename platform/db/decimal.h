#pragma once
// Money: the one place where amounts are rounded, stored, summed and printed.
//
// The rule, for fewer than four decimals (the money rounding is two):
//   1. the value is converted to Currency, whole ten-thousandths: value x
//      10000 computed in extended precision (long double, the x87 format's
//      64-bit mantissa) and rounded to the nearest integer, ties to even;
//   2. those ten-thousandths are rounded to the decimals asked for, halves
//      away from zero;
//   3. the result is the double nearest to that decimal (+0 for zero).
// Step 1 takes the binary value as it stands, seen through 64 bits: 2.675
// (held as 2.67499999999999982...) is 26750 ten-thousandths and 1.005 is
// 10050, while 1.20495 (held as 1.20494999999999996...) is 12049 and
// 0.72495 is 7249. So with two decimals 1.005, 2.675, 0.015 and 0.125 go up
// to 1.01, 2.68, 0.02 and 0.13, -2.675 goes to -2.68, 1.20495 goes to 1.20,
// 0.72495 to 0.72, 1.0049 stays 1.00 and 10.004951 (10.0050 after step 1)
// goes to 10.01; with one decimal 0.15 gives 0.2 and -0.15 gives -0.2; with
// none 0.46 gives 0 and 0.5 gives 1. Why step 1: it removes the
// representation error of a typed amount (2.675 is 26750 units, not 26749.99)
// and the noise of a computed one (67579.524999999907, a product, is
// 67579.5250), without reading a sen into digits the value does not hold
// (1.20495 is below the half, by a margin 64 bits still see); rounding the
// ten-thousandths once more, as a bookkeeper rounds a written figure, then
// gives the cents. Other decimal places use the same two steps (no "lift" of
// values whose next digit reads 5: that would turn 0.46 into 1).
// Four or more decimals, and magnitudes beyond the Currency range (about
// 9.2e14), round the decimal the double was written as (its shortest
// round-trip digits), halves away from zero.
//
// Every path applies that rule: the helpers that round in code, the BCD(n)
// write rounding and bcdround() in SQL, the exact sum()/total(), and the
// display pictures of grids, edits and reports. An amount is therefore stored,
// compared and printed one way.
//
// Exact sums: sum() and total() add in whole ten-thousandths (step 1 of each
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
// The rule: the Currency units, then the places (or decimalOf, then the
// places, as described above). Negative decimals count as 0.
Decimal roundedDecimal(double value, int decimals);
// Step 1: value x 10000 in extended precision, to the nearest whole, ties to
// even. False when the value is not finite or the result does not fit 64
// bits.
bool currencyUnits(double value, std::int64_t* units);
// The decimal of a whole number of ten-thousandths.
Decimal decimalOfUnits(std::int64_t units);
// The double nearest to d.
double toDouble(const Decimal& d);

// The rule as a double. Infinity and NaN are returned as they are; any finite
// magnitude is rounded (no range limit).
double roundAmount(double value, int decimals);
// The BCD(n) write rounding: roundAmount(value, decimals).
double bcdRound(double value, int decimals);

// Step 1: the value in whole ten-thousandths (currencyUnits). False when the
// value is not finite or its ten-thousandths do not fit 64 bits (a magnitude
// of about 9.2e14 and more: the range of a Currency amount).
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
