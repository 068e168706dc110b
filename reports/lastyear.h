#pragma once
// Last year's balances: the 25 `glast` columns of one account.

#include <QString>

#include <array>

using LastYearBalances = std::array<double, 25>;  // glast0 (brought forward) .. glast24

// Writes those of glast0..glast24 of the account that differ from AsRead
// (the balances as the window read them), each held against its value as
// read, with its user-log entry (module Caption, "CHANGE", remarks Glcode),
// in one transaction. Engine errors reach the caller, nothing written: a
// balance another workstation changed too, or the account deleted
// meanwhile, is db::Error 8708. Returns empty, or the note of a commit that
// went in but is not yet safe on the disk.
QString SaveLastYearBalances(int Record, const LastYearBalances& Values, const LastYearBalances& AsRead,
                          const QString& Caption, const QString& Glcode);
