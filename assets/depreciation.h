#pragma once
// The depreciation run: one journal adjustment per asset and month charged,
// with its two lines, its two GL rows (expense debit, provision credit) and
// its asset-ledger row, all dated at the run's end date.

#include "platform/sys/progress.h"
#include "services/saveoutcome.h"

#include <QDate>
#include <QString>

struct DepreciationRun {
    QDate startDate{};
    QDate endDate{};
    // Replace every computed month from startDate to endDate; otherwise only
    // the journals computed for endDate are replaced.
    bool reset = false;
    // The GT batch the journals go into; empty with batch processing off.
    QString batchId{};
    // The user-log module text (the window's caption).
    QString logModule = QStringLiteral("Compute Depreciation/Amortisation Amounts");
};

struct DepreciationResult {
    bool ok = false;
    int processed = 0;  // assets charged (a monthly amount computed)
    int journals = 0;
    QString error{};  // the engine's message, or the lock's or maintenance refusal
    // Why nothing was written (the date refused, a lock, the folder under
    // maintenance, a failure); Saved when ok.
    SaveResult outcome{SaveOutcome::Failed, {}};
};

// True when a computed journal dated Date exists (the run then asks before
// it replaces them).
bool ComputedDepreciationExists(const QDate& Date);

// Runs the computation in one transaction: a first date (the start date
// when resetting, else the end date) refused by CheckGeneratedDocumentDate
// (a closed year, a GST-locked period) writes nothing and is Refused with
// its message; on any error nothing is written
// and the result carries the error. Progress is told each phase and, in
// each pass over the assets, "Processing Asset " + code + "..." with the
// gauge at the assets done out of all of them.
DepreciationResult RunDepreciation(const DepreciationRun& Run, const ui::Progress& Progress = {});

// "Computation completed. 4 assets processed."
QString DepreciationCompletedText(int Processed);

// "Depreciation charged for month ended 30/04/2024"
QString DepreciationDescription(const QDate& EndDate);
