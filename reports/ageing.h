#pragma once
// The ageing of ledger items that the debtors' and creditors' reports share:
// the age limits, the age bucket of an item's days, the month columns, the
// statement's ageing per debtor (with credits spread over the older
// columns) and the open items of the ageing report.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <map>
#include <optional>

// The five age limits in whole days.
using AgeLimits = std::array<int, 5>;

// From the preferences' age1 .. age5, or, following the months, from the
// lengths of the months back from the 15th of the ending date's month.
AgeLimits AgeLimitsFor(const QDate& Ending, bool FollowMonth, const AgeLimits& Preferences);

// 1 to 6: the first limit the days do not exceed, else 6.
int AgeBucket(int Days, const AgeLimits& Limits);

// The whole days from Date to Ending, plus one.
int AgeDays(const QDate& Date, const QDate& Ending);

// K1 .. K14 as "yyyymm": the ending date's month and the 13 before it.
QStringList MonthKeys(const QDate& Ending);
// 1 .. 14: the month key of Date's month, else 14.
int MonthColumn(const QDate& Date, const QDate& Ending);

// One ledger row: its party, kind, date, the invoice it belongs to and its
// amount (debit + discamt).
struct LedgerItem {
    int arprecno = 0;
    QString trantype;
    QDate trandate;
    QString invref;
    double amount = 0;
};

// A debtor's statement ageing: days1 .. days6, month1 .. month14, ttl.
struct StatementAge {
    std::array<double, 6> days{};
    std::array<double, 14> month{};
    double ttl = 0;
};

// Sets every negative column to 0 and takes the credit off the columns from
// the oldest to the newest; what is left is taken off the first.
template <size_t N>
void SpreadCredits(std::array<double, N>& Columns);

// The statement ageing of every debtor of Items (sorted by party, invoice
// and date; items after Ending are ignored): each invoice's open amount in
// its day bucket and month column, ttl the first five buckets, then the
// credits spread (ttl is not recomputed).
std::map<int, StatementAge> StatementAgeing(const QVector<LedgerItem>& Items, const QDate& Ending, const AgeLimits& Limits);

// An open item of the ageing report: its date (the invoice's own when the
// group holds it), amount, bucket and month column (13 and 14 counted as
// 12; a debtor's credit, or a creditor's debit, in column 1 and month 1).
struct AgeItem {
    int arprecno = 0;
    QDate trandate;
    QString invref;
    double amount = 0;
    int bucket = 1;
    int month = 1;
};
QVector<AgeItem> AgeingItems(const QVector<LedgerItem>& Items, const QDate& Ending, const AgeLimits& Limits, bool Creditors);

// The same open items worked out by the database in one statement, from
// the ledger rows of the parties coded From to To dated 01/01/1980 to
// Ending, appended to Table (a quoted name; made by the caller with the
// columns arprecno, trandate, invref, nDebit, days1 .. days6, month1 ..
// month14, tamt and sorder): each item's amount in nDebit, tamt, its day
// bucket and its month column, sorder 'B'. Accounts whose total is zero
// are left out unless KeepZero. Gives the number of items written.
qint64 InsertAgeingItems(const QString& Table, bool Creditors, const QString& From, const QString& To, const QDate& Ending,
                         const AgeLimits& Limits, bool KeepZero);

// Refills the company's stmtage from the ledger items in one transaction,
// and keeps this run's rows in the workstation's table WorkTable (the
// statement prints from it, so that another workstation's run does not
// change what this one prints).
void FillStatementAgeing(const QVector<LedgerItem>& Items, const QDate& Ending, const AgeLimits& Limits, const QString& WorkTable);
// The same from ageing already worked out (StatementAgeing), one row per
// debtor of Ages.
void WriteStatementAgeing(const std::map<int, StatementAge>& Ages, const QString& WorkTable);
// The same a slice of debtors at a time, so that a run over every debtor
// never holds all their ages: NextSlice gives each slice's ages in turn
// (each debtor in one slice only), and nothing after the last.
void WriteStatementAgeing(const std::function<std::optional<std::map<int, StatementAge>>()>& NextSlice, const QString& WorkTable);
