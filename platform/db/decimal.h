#pragma once
// Exact decimal helpers of the engine: BCD rounding on write and the
// aggregates sum()/total() that add amounts in exact ten-thousandths, so a
// column of amounts sums to the exact decimal (0.10 + 0.20 - 0.30 is 0).

struct sqlite3;

namespace db {

// Rounds to the given decimals, halves away from zero, reading the value as
// the decimal it was written as (1.005 with 2 decimals gives 1.01).
double bcdRound(double value, int decimals);

// Registers sum(), total() (aggregate and window forms) and bcdround(x, n).
void registerDecimalFunctions(sqlite3* db);

}  // namespace db
