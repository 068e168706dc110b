#pragma once
// Validate/Rebuild Ledgers: every ledger (debtors', creditors', general,
// stock) is removed and posted again from the source documents, then the
// transactions and ledger totals are validated; or the validation runs alone.
//
// The job runs on the job runner (platform/ui/jobrunner.h): one write
// transaction on the worker's connection, so that a failure at any stage
// leaves every table as it was. What the rebuild writes is computed from the
// source documents, so running it twice gives the same ledgers.
//
// Each stage is a function of its own over the calling thread's connection,
// reporting through the runner's hand-overs.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace ui {
class JobReport;
}

struct RebuildOptions {
    bool Rebuild = true;          // false: the validation alone
    bool NextFiscalYear = false;  // "Prepare Ledgers For Next Fiscal Year"
    QDate FirstDateOfNextYear;    // with NextFiscalYear
    QString ScratchTable;         // this workstation's first scratch table
    // Clock of the start and end texts (tests give a fixed one).
    std::function<QDateTime()> Now;
};

// What one run found, handed between the stages.
struct RebuildRun {
    ui::JobReport& Report;
    RebuildOptions Options;
    bool ErrorsFound = false;
};

// The whole job: stages in order, the user-log row, the summary lines and the
// finish message.
void RebuildLedgersJob(ui::JobReport& Report, const RebuildOptions& Options);

// The stages.
void RemovePostedData(RebuildRun& Run);
void RepairOrphanedBatches(RebuildRun& Run);
void RepostGLTransactions(RebuildRun& Run);
void WalkGLOpeningRows(RebuildRun& Run);
void RepostDocuments(RebuildRun& Run);
// Warranty-claim invoices and expense-claim payments.
void RepostClaimPostings(RebuildRun& Run);
void UpdateInvoiceBalances(RebuildRun& Run);
void RepostStockAdjustments(RebuildRun& Run);
void RepostOpeningStock(RebuildRun& Run);
void RefreshStockCostsForRebuild(RebuildRun& Run);
void WalkExternalRows(RebuildRun& Run);
void RestoreClearedFlags(RebuildRun& Run);
void ComputeLastYearBalances(RebuildRun& Run);
// The validation (clearing, transactions, ledger totals); sets ErrorsFound.
void ValidateTransactions(RebuildRun& Run);
void CheckLedgerBalances(RebuildRun& Run);

// The summary of a run, e.g. "Rebuild and validation processes completed
// without errors in less than 1 minute."
QString RebuildSummaryText(bool Rebuilt, bool ErrorsFound, const QDateTime& Start, const QDateTime& End);
// "less than 1 minute", "3 minutes", "1 hour ", "1 hour  5 minutes", ...
QString RebuildDurationText(const QDateTime& Start, const QDateTime& End);
// Amounts in the check messages: thousands separators, two decimals.
QString ValidationAmount(double Value);
