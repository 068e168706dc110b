// Amounts written out in words, English or Malay (the amount lines
// of cheques, invoices and vouchers). Intermediate values are computed in
// extended precision (long double, 64-bit mantissa), so that an amount near a
// whole number of cents is worded by the cents it prints with.

#include "core/utils.h"

#include <cmath>

namespace {

struct Words {
    const char* units[20];   // 0 unused
    const char* tens[10];    // 0 and 1 unused
    const char* hundred;
    const char* thousand;
    const char* million;
    const char* billion;
    const char* zero;
    const char* negative;
    const char* fraction;
    const char* only;
};

const Words english = {
    {"", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten",
     "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen",
     "Nineteen"},
    {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"},
    " Hundred",
    " Thousand",
    " Million",
    " Billion",
    "Zero",
    "Negative ",
    "and",
    " Only",
};

const Words malay = {
    {"", "Satu", "Dua", "Tiga", "Empat", "Lima", "Enam", "Tujuh", "Lapan", "Sembilan", "Sepuluh",
     "Sebelas", "Dua Belas", "Tiga Belas", "Empat Belas", "Lima Belas", "Enam Belas",
     "Tujuh Belas", "Lapan Belas", "Sembilan Belas"},
    {"", "", "Dua Puluh", "Tiga Puluh", "Empat Puluh", "Lima Puluh", "Enam Puluh", "Tujuh Puluh",
     "Lapan Puluh", "Sembilan Puluh"},
    " Ratus",
    " Ribu",
    " Juta",
    " Bilion",
    "Kosong",
    "Negatif ",
    "dan",
    " Sahaja",
};

const Words& wordsFor(const QString& lang)
{
    return AsciiLower(lang) == QLatin1String("eng") ? english : malay;
}

QString unitWord(const Words& w, long long n)
{
    if (n < 1 || n > 19) {
        return QString();
    }
    return QString::fromLatin1(w.units[n]);
}

// Whole number x (>= 0) in groups: billions, millions, thousands, units. A
// count of billions above 999 is itself written in groups. Appends to r and
// leaves in x what is left (the fraction).
void appendGroups(const QString& lang, const Words& w, long double& x, QString& r)
{
    static const long double powers[4] = {1e9L, 1e6L, 1e3L, 1.0L};
    const char* names[4] = {w.billion, w.million, w.thousand, ""};
    for (int g = 0; g < 4; ++g) {
        const long double p = powers[g];
        if (p <= x) {
            const long double f = std::trunc(x / p);
            if (g == 0 && f > 999) {
                long double count = f;
                appendGroups(lang, w, count, r);
            } else {
                r += NumberToWords(lang, static_cast<double>(f));
            }
            r += QString::fromLatin1(names[g]);
            x = x - f * p;
            if (x > 0) {
                r += QLatin1Char(' ');
            }
        }
    }
}

}  // namespace

QString NumberToWords(const QString& Lang, double N)
{
    const Words& w = wordsFor(Lang);
    QString r;
    long double a = RoundDecimals(2, N);
    if (a > 99) {
        const long long c = static_cast<long long>(std::trunc(a / 100));
        r += unitWord(w, c) + QString::fromLatin1(w.hundred);
        a = a - 100.0L * c;
        if (a > 0) {
            r += QLatin1Char(' ');
        }
    }
    if (a > 0 && a < 20) {
        r += unitWord(w, static_cast<long long>(std::trunc(a)));
    } else if (a >= 20) {
        const long long t = static_cast<long long>(std::trunc(a / 10));
        if (t >= 2 && t <= 9) {
            r += QString::fromLatin1(w.tens[t]);
        }
        const double u = RoundDecimals(0, static_cast<double>(a - 10.0L * t));
        if (u != 0) {
            r += QLatin1Char(' ') + unitWord(w, static_cast<long long>(u));
        }
    }
    return r;
}

QString AmountInWords(const QString& Lang, double Amount)
{
    if (!std::isfinite(Amount)) {
        return QString();
    }
    const Words& w = wordsFor(Lang);
    // Amounts with more than two decimals are first taken to cents (two-decimal
    // amounts come back unchanged).
    if (std::fabs(Amount) < 9.0e14) {
        Amount = RoundDecimals(2, Amount);
    }
    QString r;
    long double x = Amount;
    if (x == 0) {
        r = QString::fromLatin1(w.zero);
    } else {
        if (x < 0) {
            r += QString::fromLatin1(w.negative);
            x = -x;
        }
        if (std::trunc(x) == 0) {
            r += QString::fromLatin1(w.zero) + QLatin1Char(' ');
        }
        appendGroups(Lang, w, x, r);
    }
    if (x != std::trunc(x)) {
        r += QString::fromLatin1(w.fraction) + QStringLiteral(" Sen ")
             + NumberToWords(Lang, static_cast<double>((x - std::trunc(x)) * 100));
    }
    r += QString::fromLatin1(w.only);
    return r;
}
