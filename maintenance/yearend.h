#pragma once
// Year-end closing, stock bring-forward and removal of the cheque-writing
// history: jobs for the job runner (platform/ui/jobrunner.h), each written
// whole or not at all in the runner's transaction.
//
// The closing either moves the profit-and-loss postings up to the closing
// date onto the retained-earnings account (keeping every row), or condenses
// everything up to that date into opening rows dated the day after:
// one GL row per account, one "B/Forward" row per party, one opening
// movement per stock item; then the preferences move on to the next fiscal
// year.

#include <QDate>
#include <QString>

namespace ui {
class JobReport;
}

// The current fiscal year of the preferences: its first day (F) and last (E).
struct FiscalYear {
    QDate Start;
    QDate End;
};
FiscalYear CurrentFiscalYear();
FiscalYear FiscalYearOf(int FirstMonth, int Year);
// A closing date must lie from F + 1 day to E.
bool ValidClosingDate(const QDate& Date, const FiscalYear& Year);
constexpr const char* kClosingDateHint =
    "Date must be at least one day after or less than or equal to 12 months after first fiscal month and year";

// Exactly one GL account of type RE: its record; otherwise 0 and the warning
// ("There must be one RE account type in the GL codes table" or "There can
// only be one RE account type in the GL codes table") in Warning.
int SingleRetainedEarningsAccount(QString& Warning);

struct YearEndOptions {
    QDate CloseDate;
    bool KeepClosedData = true;
    bool RemoveUnusedGL = false;
    bool RemoveUnusedDebtors = false;
    bool RemoveUnusedCreditors = false;
    bool RemoveUnusedStock = false;
    int RERecNo = 0;  // the single RE account
    QString Caption = QStringLiteral("Perform Year-End Closing");
};

// Why the closing may not run, or empty: the condensing way does not remove
// an invoice whose creditors' consignment goods are not yet accounted
// (AwaitingInvoicesRefusal names them). A closing that keeps its data
// removes no invoice.
QString YearEndClosingRefusal(const YearEndOptions& Options);
// The closing (both ways), the unused codes and the preferences; refused
// (std::runtime_error with YearEndClosingRefusal's text) before anything is
// written.
void YearEndClosingJob(ui::JobReport& Report, const YearEndOptions& Options);
// The stock consolidation up to CloseDate: one opening movement per item,
// the opening-stock table rebuilt from the opening movements, stock
// receipts and adjustments up to the date removed. The movements of
// consignment documents, which stay and are posted again by the rebuild,
// are left as they are.
void ConsolidateStock(ui::JobReport& Report, const QDate& CloseDate, const QString& Caption);
// The bring-forward window's job: the consolidation alone.
void StockBringForwardJob(ui::JobReport& Report, const QDate& CloseDate, const QString& Caption);
// The cheque-writing history up to the date, for every bank; finishes with
// the count message.
void RemoveChequeLogJob(ui::JobReport& Report, const QDate& CloseDate, const QString& Caption);
QString ChequeLogRemovedText(qint64 Count);
