#pragma once
// The GST-03 return: the fifteen groups of amounts built from the per-tax-code
// work rows, the printed rows, the input-tax recovery rates, the five industry
// rows of output tax and the titles of the printed return.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace gst03 {

constexpr int kColumns = 13;  // twelve months of the period, then the whole period
constexpr int kGroups = 15;

using Amounts = std::array<double, kColumns>;

// One per-tax-code work row: its code (or "bdrlf", "bdrcv", "cga" for the
// pseudo rows), values and tax per column.
struct TaxCodeRow {
    QString code;
    Amounts amt{};
    Amounts txamt{};
};

// Group g (1 to 15) is groups[g - 1].
using GroupTable = std::array<Amounts, kGroups>;

// Adds every row into the groups of its code, then splits the difference of
// output and input tax into payable (group 5) and claimable (group 6).
GroupTable ComputeGroups(const QList<TaxCodeRow>& rows);

// One printed row of the return; a heading or spacer row carries no amounts.
struct ReportRow {
    QString item;
    QString details;
    bool hasAmounts = false;
    Amounts amt{};
};
QList<ReportRow> ReportRows(const GroupTable& groups);

// Calendar months from the starting date's month to the ending date's, both
// counted.
int PeriodMonths(const QDate& from, const QDate& to);

// The input-tax recovery rates of the period.
struct Recovery {
    Amounts rate{};         // amt11 .. amt113
    Amounts exemptShare{};  // amt21 .. amt213
    double txn43 = 0;
};
// txn43PerMonth: the input tax of code TX-N43 of each of the twelve months.
Recovery RecoveryRates(const QList<TaxCodeRow>& rows, const QDate& from, const QDate& to,
                       const std::array<double, 12>& txn43PerMonth);

// Output tax per industry code.
struct IndustryRow {
    QString indcode;
    double amt = 0;
};
// From every industry row (those with 0 included, "others" among them) to
// the five codes with the largest claim to a place and the "others" row:
// the first five codes with an amount in table order, the default code when
// fewer than five were found, "00000" fillers, then "others" with the rest.
QList<IndustryRow> ArrangeOutputTax(const QList<IndustryRow>& table, const QString& defaultCode);

// The report heading and the twelve month column labels ("Jan/17").
QString ReturnTitle(const QDate& from, const QDate& to);
QStringList MonthLabels(const QDate& from);

// The shares of the five industry amounts in the whole output tax (c2) and
// the remainder to 100; all 0 when c2 is not above 0.
std::array<double, 6> IndustryPercentages(double outputTax, const std::array<double, 5>& industryAmounts);

}  // namespace gst03
