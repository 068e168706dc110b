#pragma once
// Last year's balances: the 25 `glast` columns of one account.

#include <QString>

#include <array>

using LastYearBalances = std::array<double, 25>;  // glast0 (brought forward) .. glast24

// Writes glast0..glast24 of the account by one statement with bound values,
// with its user-log entry (module Caption, "CHANGE", remarks Glcode), in one
// transaction. Engine errors reach the caller, nothing written.
void SaveLastYearBalances(int Record, const LastYearBalances& Values, const QString& Caption, const QString& Glcode);
