#pragma once
// Budgets: the 24 monthly budget buckets `glb1`..`glb24` of one account,
// their fills, the reference figures of a second account and the save.

#include <QString>

#include <array>

using BudgetMonths = std::array<double, 24>;

// Fills from a start value: every month the start; the start increased by
// V each month (no rounding); the start grown by Percent each month, each
// month rounded to cents.
BudgetMonths BudgetConstant(double Start);
BudgetMonths BudgetIncrement(double Start, double V);
BudgetMonths BudgetGrowth(double Start, double Percent);
// Fills from the reference figures: as they are, each plus Value, each
// grown by Percent (both rounded to cents).
BudgetMonths BudgetShown(const BudgetMonths& Reference);
BudgetMonths BudgetRefIncrement(const BudgetMonths& Reference, double Value);
BudgetMonths BudgetRefGrowth(const BudgetMonths& Reference, double Percent);

// The sources of the reference figures: "cy" (`glcurr`), "ly" (`glast`),
// "bg" (`glb`); the next one in the cycle and the tab caption of each.
QString NextBudgetSource(const QString& Source);
QString BudgetSourceCaption(const QString& Source);
// The 24 reference figures of the account Glcode from Source; false when
// the account is not in the chart.
bool ReadBudgetReference(const QString& Glcode, const QString& Source, BudgetMonths& Figures);
// The stored budget of Glcode; false when the account is not in the chart.
bool ReadBudget(const QString& Glcode, int& Record, QString& Glname, BudgetMonths& Months);

// The check of an amount field: "" or numeric (digits, ".", a leading "-").
QString CheckBudgetAmount(const QString& Text);

// Writes the buckets of the account that differ from AsRead (the budget as
// the window read it) in one transaction with its user-log entry (remarks
// Glcode), each held against its value as read. Engine errors reach the
// caller, nothing written: a month another workstation changed too, or the
// account deleted meanwhile, is db::Error 8708. Returns empty, or the note
// of a commit that went in but is not yet safe on the disk.
QString SaveBudget(int Record, const QString& Glcode, const BudgetMonths& Months, const BudgetMonths& AsRead);
