// Value selectors, number reading, the rounding rules and the number formats
// the program and its reports use.

#include "core/utils.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// --- Selectors ------------------------------------------------------------------

TEST(ValueSelectors, PickByCondition)
{
    // Each IfThen and Choose helper returns the first value when the condition holds and the
    // second otherwise.
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
    EXPECT_EQ(IfThenInt(true, 1, 2), 1);
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
    EXPECT_EQ(IfThenFloat(true, 1.5, 2.5), 1.5);
    EXPECT_EQ(IfThenFloat(false, 1.5, 2.5), 2.5);
    EXPECT_EQ(ChooseInt(false, 1, 2), 2);
    EXPECT_EQ(ChooseFloat(true, 1.5, 2.5), 1.5);
}

TEST(ValueSelectors, DefaultIfEmpty)
{
    // Only an empty string takes the default; a single space counts as a value.
    EXPECT_EQ(DefaultIfEmpty("", "dflt"), "dflt");
    EXPECT_EQ(DefaultIfEmpty(" ", "dflt"), " ");
    EXPECT_EQ(DefaultIfEmpty("x", "dflt"), "x");
}

// --- ParseAmount -----------------------------------------------------------------

struct AmountCase {
    const char* text;
    double value;
};

TEST(ParseAmount, TableOfCases)
{
    const QString longNines = QString(400, QChar('9'));
    const QString longZeros = QString(400, QChar('0')) + "1.25";
    // ParseAmount never throws; any text it cannot read in full gives 0. Commas are removed
    // wherever they stand ("1,,2" is 12, ",5" is 5), and outer whitespace including tabs and line
    // ends is trimmed. One leading sign and decimal exponents are accepted. Results beyond the
    // double range, NaN, infinity and hex texts all read as 0.
    const AmountCase cases[] = {
        {"1,234.50", 1234.5},  {"abc", 0},           {"", 0},           {"   ", 0},
        {"-", 0},              {" - ", 0},           {"-1,234.50", -1234.5}, {"+12.5", 12.5},
        {" 12.5 ", 12.5},      {"\t12.5\r\n", 12.5}, {"12.5x", 0},      {"x12.5", 0},
        {"1 234", 0},          {"1.2.3", 0},         {".", 0},          {".5", 0.5},
        {"5.", 5},             {"1e3", 1000},        {"1E-2", 0.01},    {"1e", 0},
        {"1e+", 0},            {"e5", 0},            {"1e400", 0},      {"-1e400", 0},
        {"(5)", 0},            {"$5", 0},            {"--5", 0},        {"+-5", 0},
        {"NaN", 0},            {"inf", 0},           {"0x10", 0},       {"1,,2", 12},
        {",5", 5},             {"0", 0},             {"-0.00", 0},      {"1,000,000.01", 1000000.01},
        {"99999999999.99", 99999999999.99},
    };
    for (const AmountCase& c : cases) {
        EXPECT_EQ(ParseAmount(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(ParseAmount(longNines), 0);         // beyond the double range
    EXPECT_EQ(ParseAmount(longZeros), 1.25);      // over-long but readable
    EXPECT_EQ(ParseAmount(QString::fromUtf8("\u0661\u0662")), 0);  // not ASCII digits
    // An embedded NUL character makes the whole text unreadable.
    EXPECT_EQ(ParseAmount(QString("12") + QChar(0) + "3"), 0);
}

// --- ParseInteger ----------------------------------------------------------------

struct IntCase {
    const char* text;
    int value;
};

TEST(ParseInteger, TableOfCases)
{
    // ParseInteger drops everything from the first dot and removes commas, then needs a whole
    // integer in the int range. A leading "$" reads the digits as hexadecimal, so "$12" is 18,
    // while "$1F" fails the letter test. Values past the int range, such as 2147483648, give 0.
    const IntCase cases[] = {
        // Cut at "." first, then the letter test: "12.9x" is 12 but "12x" is 0.
        {"12.9x", 12},       {"1a", 0},            {"12x", 0},           {"12.9", 12},
        {"1,234.99", 1234},  {"-", 0},             {"", 0},              {"   ", 0},
        {"-5", -5},          {"+5", 5},            {" 42 ", 42},         {"abc", 0},
        {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483648", std::numeric_limits<int>::min()},
        {"-2147483649", 0},  {"99999999999999999999", 0}, {"$12", 18}, {"-$12", -18},
        {"$", 0},            {"$1F", 0},           {"1 2", 0},           {"--5", 0},
        {".5", 0},           {"-.5", 0},           {"5-", 0},            {"1e3", 0},
        {"12\t", 12},        {"0", 0},             {"007", 7},           {"1,000", 1000},
        {"+", 0},            {"12.abc", 12},       {"a.12", 0},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(ParseInteger(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
    }
    // Leading zeros do not count toward overflow: 500 zeros before 12 still read as 12, while 500
    // nines give 0.
    EXPECT_EQ(ParseInteger(QString(500, QChar('0')) + "12"), 12);
    EXPECT_EQ(ParseInteger(QString(500, QChar('9'))), 0);
    EXPECT_EQ(ParseInteger(QString::fromUtf8("\u0661\u0662")), 0);
}

// --- Division --------------------------------------------------------------------

TEST(Division, SafeDivideAndRatioOrOne)
{
    // A zero divisor yields 0 instead of infinity or NaN.
    EXPECT_EQ(SafeDivide(1, 0), 0);
    EXPECT_EQ(SafeDivide(-1, 0), 0);
    EXPECT_EQ(SafeDivide(1, 4), 0.25);
    // Both values are rounded to cents only to test for zero. A zero numerator gives 0 first;
    // otherwise a zero divisor gives 1. The division itself uses the unrounded values, so 10 /
    // 0.005 is 2000.
    EXPECT_EQ(RatioOrOne(10, 0.004), 1);   // the quantity rounds to zero cents
    EXPECT_EQ(RatioOrOne(0, 0), 0);
    EXPECT_EQ(RatioOrOne(0.004, 0), 0);    // the amount rounds to zero cents too
    EXPECT_EQ(RatioOrOne(10, 4), 2.5);
    EXPECT_EQ(RatioOrOne(10, 0.005), 2000);  // 0.005 rounds to 0.01
}

// --- RoundDecimals ---------------------------------------------------------------

struct RoundCase {
    int decimals;
    double value;
    double expected;
};

TEST(RoundDecimals, MoneyToCents)
{
    // Halves go away from zero, after a first rounding at extra places (ten-thousandths for two
    // decimals). So 1.005, stored slightly below the half, becomes 10050 ten-thousandths and then
    // 1.01. Likewise 10.004951 becomes 100050 and then 10.01, while 10.00494 becomes 100049 and
    // stays 10.00.
    const RoundCase cases[] = {
        {2, 1.005, 1.01},        {2, 2.675, 2.68},        {2, -2.675, -2.68},
        {2, -1.005, -1.01},      {2, 0.125, 0.13},        {2, -0.125, -0.13},
        {2, 0.005, 0.01},        {2, -0.005, -0.01},      {2, 0.0049, 0.0},
        {2, 1.0049, 1.00},       {2, 10.004951, 10.01},   {2, 10.00494, 10.00},
        {2, 0.1 + 0.2, 0.3},     {2, 0.0, 0.0},           {2, 1.015, 1.02},
        {2, 1.025, 1.03},        {2, -1.025, -1.03},      {2, 12345.675, 12345.68},
        {2, 123456789012.345, 123456789012.35},           {2, -123456789012.345, -123456789012.35},
        {2, 999999999.995, 1000000000.0},                 {2, 999999999999.995, 1000000000000.0},
        {2, 9007199254740.99, 9007199254740.99},          {2, 922337203685477.0, 922337203685477.0},
        // Held just below the half: the ten-thousandths see it (12049.4999...
        // rounds to 12049), so no second rounding lifts the sen.
        {2, 1.20495, 1.20},      {2, -1.20495, -1.20},    {2, 0.72495, 0.72},
        {2, 16.62 * 0.0725, 1.20},                        {2, 0.5 * 1.4499, 0.72},
        {2, -0.015, -0.02},      {2, -10.004951, -10.01}, {2, -0.0049, 0.0},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(RoundDecimals(c.decimals, c.value), c.expected)
            << "RoundDecimals(" << c.decimals << ", " << c.value << ")";
    }
}

TEST(RoundDecimals, OtherDecimals)
{
    // Halves go away from zero at every precision tried: 9.5 gives 10, -9.5 gives -10, and 0.15
    // gives 0.2.
    const RoundCase cases[] = {
        {5, 1.234565, 1.23457}, {0, 9.5, 10},   {1, 0.15, 0.2},  {1, 0.25, 0.3},
        {1, 0.24, 0.2},         {0, 0.5, 1},    {0, 0.4, 0},     {0, -9.5, -10},
        {4, 1.23456, 1.2346},   {0, 0.45, 0},   // one rounding of the decimal, no double rounding
        {0, 0.46, 0},           {0, 9.45, 9},   {0, 0.49995, 1},  // 0.5000 in ten-thousandths
        {-1, 9.5, 10},          {3, 2.0005, 2.001}, {0, 0.0, 0}, {1, -0.15, -0.2},  // halves away from zero
        {5, 1.2345649, 1.23456},
    };
    for (const RoundCase& c : cases) {
        // EXPECT_DOUBLE_EQ allows a few units in the last place, since a result like 1.23457 need
        // not match the literal bit for bit.
        EXPECT_DOUBLE_EQ(RoundDecimals(c.decimals, c.value), c.expected)
            << "RoundDecimals(" << c.decimals << ", " << c.value << ")";
    }
}

TEST(RoundDecimals, BankersSignature)
{
    // With the flag false, the three-argument form matches the two-argument one. With it true,
    // exact halves go to the even digit: 0.125 to 0.12, 0.135 to 0.14 and -0.125 to -0.12.
    EXPECT_EQ(RoundDecimals(2, false, 2.675), 2.68);
    EXPECT_EQ(RoundDecimals(2, false, 0.125), 0.13);
    EXPECT_EQ(RoundDecimals(5, false, 1.234565), RoundDecimals(5, 1.234565));
    EXPECT_EQ(RoundDecimals(2, true, 0.125), 0.12);
    EXPECT_EQ(RoundDecimals(2, true, 0.135), 0.14);
    EXPECT_EQ(RoundDecimals(2, true, -0.125), -0.12);
}

TEST(RoundDecimals, OutsideTheCurrencyRangeThrows)
{
    // Magnitudes of 1e15 and up throw std::overflow_error instead of returning a rounded number,
    // as do infinity and NaN. With zero decimals, 1e16 throws too.
    EXPECT_THROW(RoundDecimals(2, 1e15), std::overflow_error);
    EXPECT_THROW(RoundDecimals(2, -1e15), std::overflow_error);
    EXPECT_THROW(RoundDecimals(2, std::numeric_limits<double>::infinity()), std::overflow_error);
    EXPECT_THROW(RoundDecimals(2, std::nan("")), std::overflow_error);
    EXPECT_THROW(RoundDecimals(0, 1e16), std::overflow_error);
}

TEST(RoundDecimals, CurrencyCentsAndScaled)
{
    // RoundCurrencyCents gives the same results here as RoundDecimals with two decimals.
    EXPECT_EQ(RoundCurrencyCents(1.005), 1.01);
    EXPECT_EQ(RoundCurrencyCents(2.675), 2.68);
    EXPECT_EQ(RoundCurrencyCents(-2.675), -2.68);
    EXPECT_EQ(RoundCurrencyCents(1.0049), 1.00);
    // RoundScaled gives two decimals in all four cases, even with 5 as its first argument: 1.2345
    // becomes 1.23.
    EXPECT_EQ(RoundScaled(2, 1.005), 1.01);
    EXPECT_EQ(RoundScaled(2, 2.675), 2.68);
    EXPECT_EQ(RoundScaled(5, 1.2345), 1.23);
    EXPECT_EQ(RoundScaled(2, -0.125), -0.13);
}

// --- RoundToFiveSen --------------------------------------------------------------

TEST(RoundToFiveSen, EachLastDigit)
{
    // A last cent digit of 0 to 2 rounds down to 0, 3 to 7 goes to 5, and 8 or 9 goes up to the
    // next ten sen. Each input first passes through RoundDecimals, so it is a clean two-decimal
    // amount.
    const double expected[10] = {10.00, 10.00, 10.00, 10.05, 10.05, 10.05, 10.05, 10.05, 10.10, 10.10};
    for (int digit = 0; digit <= 9; ++digit) {
        const double amount = RoundDecimals(2, 10.0 + digit / 100.0);
        EXPECT_DOUBLE_EQ(RoundToFiveSen(amount), expected[digit]) << "10.0" << digit;
    }
}

TEST(RoundToFiveSen, ExamplesAndNegatives)
{
    // 0.98 ends in 8 and goes up to 1.00, and 99.99 carries over into 100.00.
    EXPECT_DOUBLE_EQ(RoundToFiveSen(0.98), 1.00);
    EXPECT_DOUBLE_EQ(RoundToFiveSen(1.25), 1.25);
    EXPECT_DOUBLE_EQ(RoundToFiveSen(1.22), 1.20);
    EXPECT_DOUBLE_EQ(RoundToFiveSen(0.0), 0.0);
    EXPECT_DOUBLE_EQ(RoundToFiveSen(99.99), 100.00);
    EXPECT_DOUBLE_EQ(RoundToFiveSen(123456.73), 123456.75);
    // Negative amounts are rounded as their magnitude.
    EXPECT_DOUBLE_EQ(RoundToFiveSen(-10.03), -10.05);
    // -10.08 ends in 8 and moves away from zero to -10.10, as its magnitude would.
    EXPECT_DOUBLE_EQ(RoundToFiveSen(-10.08), -10.10);
    EXPECT_DOUBLE_EQ(RoundToFiveSen(-10.01), -10.00);
}

// --- Random numbers --------------------------------------------------------------

TEST(RandomNumbers, RangesAndForms)
{
    // Each string is four parts from 0 to 19, each followed by a dot. With the dots removed it is
    // at most 19191919, the same bound checked on RandomNumber.
    const QRegularExpression dotted("^(1?[0-9]\\.){4}$");
    for (int i = 0; i < 200; ++i) {
        const int n = RandomNumber();
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 19191919);
        const QString s = RandomDottedString();
        EXPECT_TRUE(dotted.match(s).hasMatch()) << s.toStdString();
        // SkipEmptyParts drops the empty piece after the final dot, leaving the four numbers.
        const QStringList parts = s.split('.', Qt::SkipEmptyParts);
        ASSERT_EQ(parts.size(), 4);
        for (const QString& p : parts) {
            EXPECT_LE(p.toInt(), 19);
        }
        // Callers remove the dots and negate: a negative temporary identifier.
        EXPECT_LE(-QString(s).remove('.').toInt(), 0);
    }
}

// --- Number formats --------------------------------------------------------------

struct FormatCase {
    const char* format;
    double value;
    const char* text;
};

TEST(FormatFloat, PicturesTheProgramUses)
{
    // A picture has up to three sections split by ';': positive, negative and zero. The value is
    // rounded to the picture's decimals before a section is chosen, so -0.004 and -0.001 print
    // through the positive section. '#' shows a digit only when needed (".5"), '0' always shows
    // one ("005"), ',' groups thousands, quoted text is copied, and an empty picture gives general
    // format.
    const FormatCase cases[] = {
        {"#,0.00;-#,0.00", 1234.5, "1,234.50"},
        {"#,0.00;-#,0.00", -1234.5, "-1,234.50"},
        {"#,0.00;-#,0.00", 0, "0.00"},
        {"#,0.00;-#,0.00", 0.004, "0.00"},
        {"#,0.00;-#,0.00", -0.004, "0.00"},
        {"#,0.00;-#,0.00", 1234567.125, "1,234,567.13"},
        {"#,0.00;-#,0.00", 999.999, "1,000.00"},
        {"#,0.00;-#,0.00", 0.5, "0.50"},
        {"#,0.00 ;(#,0.00)", 1234.5, "1,234.50 "},
        {"#,0.00 ;(#,0.00)", -1234.5, "(1,234.50)"},
        {"#,0.00 ;(#,0.00)", 0, "0.00 "},
        {"#,0.00 ;(#,0.00)", -0.001, "0.00 "},
        {"#,0.0000;-#,0.0000", 1.23456, "1.2346"},
        {"#,0.0000;-#,0.0000", -0.5, "-0.5000"},
        {"#,0.0000;-#,0.0000", 12345.6789, "12,345.6789"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"#.##", 0.5, ".5"},
        {"000", 5, "005"},
        {"#,0", 1234567, "1,234,567"},
        {"#,0", 999, "999"},
        {"0.00", -3, "-3.00"},
        {"0.00;;'zero'", 0, "zero"},
        {"\"Total: \"0.00", 5, "Total: 5.00"},
        {"#,0.00", 123456789012.35, "123,456,789,012.35"},
        {"", 1234.5, "1234.5"},
        {"0.00;\"minus\"", -2, "minus"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatFloat(c.format, c.value).toStdString(), std::string(c.text))
            << "FormatFloat(\"" << c.format << "\", " << c.value << ")";
    }
}

TEST(FloatToStrF, FixedNumberGeneralExponent)
{
    struct Case {
        double value;
        FloatFormat format;
        int precision;
        int digits;
        const char* text;
    };
    // Fixed keeps Precision significant digits and Digits decimals. 123456789012.345 fills all 12
    // digits with its integer part, so its decimals print as zeros. With 13 integer digits the
    // precision is exceeded and exponent form is used.
    const Case cases[] = {
        // The fixed-point texts with 12 significant digits of the TAP and GST files.
        {1234.5, FloatFormat::Fixed, 12, 2, "1234.50"},
        {-1234.5, FloatFormat::Fixed, 12, 2, "-1234.50"},
        {0, FloatFormat::Fixed, 12, 2, "0.00"},
        {-0.001, FloatFormat::Fixed, 12, 2, "0.00"},
        {0.125, FloatFormat::Fixed, 12, 2, "0.13"},
        {1000000.1, FloatFormat::Fixed, 12, 2, "1000000.10"},
        {123456789012.345, FloatFormat::Fixed, 12, 2, "123456789012.00"},
        {1234567890123.45, FloatFormat::Fixed, 12, 2, "1.23456789012E12"},
        {1.234565, FloatFormat::Fixed, 15, 5, "1.23457"},  // as RoundDecimals(5, 1.234565)
        {0.015, FloatFormat::Fixed, 15, 2, "0.02"},
        {2.5, FloatFormat::Fixed, 15, 0, "3"},
        // Thousands separators, P significant digits (the statement amount texts).
        {1234567.891, FloatFormat::Number, 13, 2, "1,234,567.89"},
        {-1234.5, FloatFormat::Number, 13, 2, "-1,234.50"},
        {0, FloatFormat::Number, 13, 2, "0.00"},
        {0, FloatFormat::Number, 11, 0, "0"},
        {1234567.5, FloatFormat::Number, 11, 0, "1,234,568"},
        // Exponent.
        {1234.5, FloatFormat::Exponent, 5, 2, "1.2345E+03"},
        {0.00012, FloatFormat::Exponent, 3, 1, "1.20E-4"},
    };
    for (const Case& c : cases) {
        // In Exponent form, Precision counts the mantissa's significant digits and Digits sets the
        // minimum exponent width: "E+03" with 2 and "E-4" with 1.
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits).toStdString(), std::string(c.text))
            << c.value;
    }
}

TEST(FloatToStr, GeneralWith15Digits)
{
    // General format keeps 15 significant digits, so 0.1 + 0.2 prints as 0.3: its stored error
    // lies past the 15th digit.
    EXPECT_EQ(FloatToStr(0), "0");
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_EQ(FloatToStr(-2.5), "-2.5");
    EXPECT_EQ(FloatToStr(100), "100");
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(FloatToStr(1234.56), "1234.56");
    // Exponent form, without a plus sign or padded exponent, appears here for values with more
    // than 15 integer digits and for values below 0.00001.
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(1.5e-7), "1.5E-7");
    EXPECT_EQ(FloatToStr(0.00001), "0.00001");
    EXPECT_EQ(FloatToStr(0.000001), "1E-6");
    // Rounded to 15 significant digits, so the mantissa ends in ...2346.
    EXPECT_EQ(FloatToStr(123456789012345678.0), "1.23456789012346E17");
    EXPECT_EQ(FloatToStr(999999999999999.0), "999999999999999");
    // Infinity prints as INF.
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
}

}  // namespace
