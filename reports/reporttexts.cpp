/*
 * Saves the preference texts that statements and reminder letters print, each in one transaction
 * with its user-log row, then refreshes the preferences query so the saved text shows. The
 * statement remarks get up to five attempts, with the caller's Retry deciding after each failure.
 * A reminder text is checked before any database work, and an engine error is turned into a
 * SaveResult instead of reaching the caller.
 */
#include "reports/reporttexts.h"

#include "core/dtaqry3.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

#include <exception>

namespace {

// The preferences query shows what was saved.
void refreshPrefer()
{
    // Only a preferences query that exists and is open is refreshed; a null or closed one is left
    // alone.
    if (dtaQry3 && dtaQry3->qryPrefer.active()) dtaQry3->qryPrefer.refresh();
}

}  // namespace

bool SaveStatementRemarks(const QString& Text, const QString& Caption, const std::function<bool(int)>& Retry,
                          SaveResult* Outcome)
{
    // If attempt 3 fails, Retry(3) is asked and a false answer returns false at once; a failure at
    // attempt 5 returns false without asking Retry.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        try {
            db::Transaction tx(cdata::database());
            cdata::execute(QStringLiteral("update prefer set stmtremarks=:cStmtremarks "), {{QStringLiteral("cStmtremarks"), Text}});
            // The log row goes with the text, and nothing after the commit
            // counts as a failed attempt: a stored text is never tried again
            // as unsaved.
            WriteUserLog(Caption, QStringLiteral("CHGREMARKS"), QString());
            const QString notDurable = CommitSave(tx);
            if (Outcome) *Outcome = SaveResult{SaveOutcome::Saved, notDurable};
        } catch (const std::exception&) {
            if (attempt == 5 || !Retry(attempt)) return false;
            continue;
        }
        // The refresh runs only after a commit and sits outside the try, so an error from it
        // reaches the caller and never causes the stored text to be saved again.
        refreshPrefer();
        return true;
    }
    return false;
}

LetterSave SaveReminderText(int N, const QString& Text, const QString& Caption, SaveResult* Outcome)
{
    // Refusals come before the range check: an empty text with N of 7 reports Blank, not Failed.
    if (Text.isEmpty()) return LetterSave::Blank;
    if (Text.contains(QLatin1String("&odbydays")) && Text.contains(QLatin1String("&odbyamt"))) return LetterSave::BothCodes;
    if (N < 1 || N > 3) return LetterSave::Failed;
    try {
        db::Transaction tx(cdata::database());
        // The column name is built from N, so N of 2 writes rmdtext2; the range check above limits
        // it to the three letter columns.
        cdata::execute(QStringLiteral("update prefer set rmdtext") + QString::number(N) + QStringLiteral("=:cText "),
                       {{QStringLiteral("cText"), Text}});
        WriteUserLog(Caption, QStringLiteral("CHGRMDLTR"), QString());
        const QString notDurable = CommitSave(tx);
        if (Outcome) *Outcome = SaveResult{SaveOutcome::Saved, notDurable};
    } catch (...) {
        // Any exception type is caught and turned into a SaveResult labelled with this function's
        // name; Outcome is written only when the caller gave one.
        const SaveResult failed = SaveResultOf(std::current_exception(), QStringLiteral("SaveReminderText"));
        if (Outcome) *Outcome = failed;
        return LetterSave::Failed;
    }
    refreshPrefer();
    return LetterSave::Saved;
}
