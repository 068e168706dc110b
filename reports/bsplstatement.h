#pragma once
// One run of the profit and loss account or the balance sheet, from the
// chart checks to the work table, as one unit of work: a second
// workstation's run waits for it (or meets the lock), never reads half of
// its figures.

#include "reports/bspllines.h"

struct BsplChoices {
    bool CurrentYearOnly = false;  // profit and loss: the year-to-date wording
    bool Cumulate = true;          // twelve-month balance sheet: running balances
    bool Caps = false;             // balance sheet: the profit line in capitals
    bool ToFile = false;           // the short single rule
};

struct BsplRun {
    BsplCheck check = BsplCheck::Passed;  // a failed balance-sheet check: nothing else ran
    QString title;                        // the period heading
    QString workTable;                    // the work table's name in double quotes
    int lines = 0;
    bool fixedAssetWithDepreciation = false;
};

BsplRun RunStatement(const BsplOptions& O, const BsplChoices& C, const ui::Progress& Progress = {});
