#pragma once
// Posting of expense claims into the general ledger (one voucher per claim
// from its verified and approved lines) and clearing of posted claims.

#include "platform/sys/progress.h"

#include <QDate>
#include <QString>

struct ExPostOptions {
    QDate trandate;
    int batchrecno = 0;  // the chosen "GT" batch while batch processing is on
    bool prnchq = false;  // cheque printing for claims paid through the bank
    QString caption = QStringLiteral("Post Expense Claims");
    // Told each step ("Preparing Files...", "Verifying Integrity Of Expense
    // Claims...", "Posting Expense Claims...", "Updating Posted Status...")
    // and the gauge, which moves per claim.
    ui::Progress progress;
};

struct ExPostOutcome {
    int posted = 0;  // claims posted
    int errors = 0;  // claims failing the integrity check
    bool success = false;
    // "n claim(s) posted successfully", "No claims available to post", "e error(s) encountered", or why the
    // date is refused
    QString message;
};

// The posting date's check, as for any document a job generates
// (CheckGeneratedDocumentDate): after the GST-lock date while the lock is
// on, and not in a closed year. PostExpenseClaims refuses such a date,
// posting nothing, with this message.
QString CheckExPostDate(const QDate& Date);

// Clears the claims' messages and checks every claim of the selection,
// writing the messages of failing claims and lines; then, when none failed,
// posts every claim and marks the selection posted in one transaction (a
// failure there writes nothing of the posting). Writes the user-log row
// "POST" in every case.
ExPostOutcome PostExpenseClaims(const ExPostOptions& Options);

// Deletes the posted, unlocked claims entered up to Cutoff with their lines
// in one transaction; returns how many claims went.
int ClearExpenseClaims(const QDate& Cutoff, const QString& Caption);
// "n expense claim(s) cleared".
QString ExClearedText(int Count);
