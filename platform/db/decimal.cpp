#include "platform/db/decimal.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <limits>

namespace db {

namespace {

constexpr double kPow10[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0, 10000000.0, 100000000.0};

constexpr std::int64_t kScale = 10000;

struct SumState {
    __int128 exact = 0;       // in ten-thousandths
    long double plain = 0.0L; // for values that are not 4-decimal amounts
    std::int64_t count = 0;
    bool anyReal = false;
    bool inexact = false;
};

void addValue(SumState* s, sqlite3_value* v, int sign)
{
    int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL) return;
    s->count += sign;
    if (type == SQLITE_INTEGER) {
        const std::int64_t i = sqlite3_value_int64(v);
        s->exact += static_cast<__int128>(i) * kScale * sign;
        s->plain += static_cast<long double>(i) * sign;
        return;
    }
    // Text that is not a number and blobs count as 0, as SQLite's own sum does.
    const double d = (type == SQLITE_FLOAT) ? sqlite3_value_double(v) : 0.0;
    s->anyReal = true;
    s->plain += static_cast<long double>(d) * sign;
    const double scaled = d * static_cast<double>(kScale);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15) {
        s->inexact = true;
        return;
    }
    const double r = std::nearbyint(scaled);
    if (std::fabs(scaled - r) > 1e-6 * std::max(1.0, std::fabs(scaled))) {
        s->inexact = true;
    }
    s->exact += static_cast<__int128>(static_cast<std::int64_t>(r)) * sign;
}

void step(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (s) addValue(s, argv[0], 1);
}

void inverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (s) addValue(s, argv[0], -1);
}

void result(sqlite3_context* ctx, bool isTotal)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) {
        if (isTotal) sqlite3_result_double(ctx, 0.0);
        else sqlite3_result_null(ctx);
        return;
    }
    if (!s->anyReal && !isTotal) {
        const __int128 whole = s->exact / kScale;
        if (whole > std::numeric_limits<std::int64_t>::max() || whole < std::numeric_limits<std::int64_t>::min()) {
            sqlite3_result_error(ctx, "integer overflow", -1);
            return;
        }
        sqlite3_result_int64(ctx, static_cast<std::int64_t>(whole));
        return;
    }
    if (s->inexact) {
        sqlite3_result_double(ctx, static_cast<double>(s->plain));
        return;
    }
    // The double nearest to the exact decimal.
    const __int128 e = s->exact;
    const bool neg = e < 0;
    const unsigned __int128 a = neg ? static_cast<unsigned __int128>(-e) : static_cast<unsigned __int128>(e);
    const unsigned __int128 ip = a / kScale;
    const unsigned frac = static_cast<unsigned>(a % kScale);
    double v = static_cast<double>(ip) + static_cast<double>(frac) / static_cast<double>(kScale);
    sqlite3_result_double(ctx, neg ? -v : v);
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

double bcdRound(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    if (decimals < 0) decimals = 0;
    if (decimals > 8) decimals = 8;
    const double scaled = value * kPow10[decimals];
    if (std::fabs(scaled) >= 9.0e15) return value;
    // Already a value of at most `decimals` places (within a few units of the
    // last binary digit): the common case when amounts are written back.
    const double nearest = std::nearbyint(scaled);
    if (std::fabs(scaled - nearest) <= std::fabs(scaled) * 5e-16) {
        const double r = nearest / kPow10[decimals];
        return r == 0.0 ? 0.0 : r;
    }
    // Otherwise round the decimal the value was written as: its first 15
    // significant digits, as the value is shown and typed. 1.005 is stored
    // as 1.00499999999999989..., but reads "1.00500000000000" and goes up.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]XX
    int digits[15];
    for (int i = 0, j = 0; i < 16; ++i) {
        if (buf[i] == '.') continue;
        digits[j++] = buf[i] - '0';
    }
    const int exponent = std::atoi(buf + 17);
    const int keep = exponent + 1 + decimals;  // significant digits left of the cut
    double magnitude = 0.0;
    if (keep >= 15) {
        magnitude = std::strtod(buf, nullptr);
    } else if (keep >= 0) {
        std::int64_t n = 0;
        for (int i = 0; i < keep; ++i) n = n * 10 + digits[i];
        if (digits[keep] >= 5) ++n;
        magnitude = static_cast<double>(n) / kPow10[decimals];
    }
    const double r = value < 0 ? -magnitude : magnitude;
    return r == 0.0 ? 0.0 : r;
}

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
