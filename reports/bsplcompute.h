#pragma once
// Profit and loss account and balance sheet: the checks before a balance
// sheet, the period windows and month keys, the period columns of `glac`
// (every posting up to the end of the chosen month summed per account) with
// the retained-earnings carry, and the amount texts of the statement lines.

#include "platform/sys/progress.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

struct BsplOptions {
    bool BalanceSheet = false;
    QDate MonthEnded;          // D, a last day of a month
    bool TwelveMonth = false;  // twelve monthly columns
    bool Comparison = false;   // profit and loss: M months against a year earlier
    int Months = 6;            // M, 1..12
    int YtdMonths = 12;        // N0, 12..18
    bool Grouping = false;
    // N: 12 in the twelve-month and the comparison layouts, else N0.
    int windowMonths() const { return (TwelveMonth || Comparison) ? 12 : YtdMonths; }
};

struct BsplWindows {
    QDate PeriodStart, PeriodEnd, CompareStart, CompareEnd;
};

// D less k months, the day lowered to the target month's last day when
// that month is shorter.
QDate SubtractMonths(const QDate& D, int K);
BsplWindows ComputeBsplWindows(const BsplOptions& O);
// The N month keys ("202303") ending with D's month, oldest first
// (Comparison false), or the N months before them (Comparison true).
QStringList BsplMonthKeys(const QDate& D, int N, bool Comparison);

// The column headings handed to the statement's template. Twelve-month
// layout: each month of the window oldest first as "Jan 2023", the balance
// sheet's opening balance "O/B" before them. Other layouts: the period or
// date of the current column (col4) and of the one beside it (col5): the
// month and the year to date, the chosen period and the same period a year
// earlier, or the balance sheet's two closing dates.
QStringList BsplColumnHeadings(const BsplOptions& O);

enum class BsplCheck { Passed, NoRetainedEarnings, DepreciationUnlinked, DepreciationShared };
// The checks of the chart that precede a balance sheet, in order; the first
// that fails is returned and nothing is changed.
BsplCheck CheckBalanceSheetChart();
QString BsplCheckMessage(BsplCheck C);
// The accounts a depreciation check fails on, "code - name" in code order:
// the accumulated depreciation codes no fixed asset names, or those named
// by more than one fixed asset. Empty for the other checks.
QStringList BsplCheckAccounts(BsplCheck C);
// The message followed by the accounts it is about, one a line, so that the
// user knows which codes to link.
QString BsplCheckReport(BsplCheck C);

// The balance sheet's profit and loss before the comparison window and
// within it.
struct BsplCarry {
    double BroughtForward = 0, PriorPl = 0;
};
// Overwrites the period columns of every account of `glac` from the
// postings, and for the balance sheet carries the profit and loss brought
// forward into the accounts of type RE. Progress's gauge shows the percent
// done.
BsplCarry ComputePeriodColumns(const BsplOptions& O, const ui::Progress& Progress = {});

// The amount text of a statement line: thousands separators, 2 decimals
// (twelve-month layout: none), negatives in parentheses, padded on the left
// to 13 (11) characters.
QString BsplAmountText(double Amount, bool TwelveMonth);
QString BsplZeroText(bool TwelveMonth);

// Folds the accounts of each group into their group account: links to
// accounts that no longer exist are cleared in the chart, a copy of the
// chart (scratch slot 111) gets each member's own amounts added to its
// group's row, and is saved as the rolled-up chart (slot 113) with the
// members zeroed. Returns the rolled-up chart's name in double quotes.
// Progress's gauge goes by one per account of the chart, then the members
// are zeroed under "Zeroing dependants ..." at 50 and 100 of 100.
QString RollUpGroups(const ui::Progress& Progress = {});
