#pragma once
// What became of a save. A save runs its work in one transaction on the
// company data; whatever stops it rolls all of it back, and the caller learns
// why, so that a window can say it as it should:
// - Saved: committed (the message, when not empty, says that the commit could
//   not be made durable on the folder's disk);
// - Refused: the work said no (its message), or a text was longer than its
//   field keeps while the save refused cut texts (textfit.h); nothing written;
// - Locked: another workstation held a table or record longer than the lock
//   wait (the lock message: "The table you are trying to access is currently
//   locked. Please retry at a later time." or the record's);
// - Maintenance: another workstation runs a maintenance job on the folder
//   (the refusal naming the job and its workstation), or has restored it
//   since this program opened it (the company must be opened again);
// - Changed: another workstation changed a field this save changes too since
//   the window read the row (ChangedRecordMessage), or deleted the row
//   ("That record has been deleted or its ID changed"); the window keeps
//   what was typed;
// - Failed: anything else (the engine's message). Its cause and a backtrace
//   go to the diagnostics log beside the crash report.

#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"

#include <QString>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

enum class SaveOutcome { Saved, Refused, Locked, Maintenance, Changed, Failed };

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    QString message;
    bool saved() const { return outcome == SaveOutcome::Saved; }
};

// Thrown by a save's work that refuses inside its transaction (a rule the
// stored rows break, judged where no other save can slip in): the
// transaction rolls back, and SaveResultOf says it as a refusal with its
// reason, logging nothing (nothing went wrong).
class SaveRefusal : public std::runtime_error {
public:
    explicit SaveRefusal(const QString& Why) : std::runtime_error(Why.toStdString()), why(Why) {}
    QString why;
};

// The outcome of the exception E that ended the save Routine: a refusal
// (SaveRefusal), a lock, the maintenance refusal, or a failure (written to the diagnostics log with
// Routine, the current user and the exception's text).
SaveResult SaveResultOf(std::exception_ptr E, const QString& Routine);

// The refusal of a save whose row another workstation changed since the
// window read it: the engine's words ("Record has been changed by another
// user in the table 't'") naming the record as the user knows it ("... in
// this debtors' invoice"), and on a second line ChangedRecordAdvice.
QString ChangedRecordMessage(const QString& EngineMessage);
// "Close the window and open the record again to see the other change; what
// you typed is still here"
QString ChangedRecordAdvice();

// Runs Work in one transaction on the company data and commits it. Work
// returns nothing, or a QString: a refusal when not empty (the transaction is
// then rolled back).
template <class Work>
SaveResult RunSave(const QString& Routine, Work&& work)
{
    try {
        db::Transaction tx(cdata::database());
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
        } else {
            const QString refusal = work();
            if (!refusal.isEmpty()) return SaveResult{SaveOutcome::Refused, refusal};
        }
        return SaveResult{SaveOutcome::Saved, CommitSave(tx)};
    } catch (...) {
        return SaveResultOf(std::current_exception(), Routine);
    }
}

// What a window says after a save that did not go through: the window's own
// FailureText and, on a second line, why: the lock, the maintenance job and
// its workstation, or the engine's message (its backtrace is in the
// diagnostics log). A refusal with words of its own says them alone (they
// are the reason); one without says FailureText. A row another workstation
// changed or deleted is said with its own message.
inline QString SaveMessage(const SaveResult& Result, const QString& FailureText)
{
    switch (Result.outcome) {
    case SaveOutcome::Saved:
    case SaveOutcome::Changed:
        return Result.message;
    case SaveOutcome::Refused:
        return Result.message.isEmpty() ? FailureText : Result.message;
    case SaveOutcome::Locked:
    case SaveOutcome::Maintenance:
    case SaveOutcome::Failed:
        break;
    }
    if (Result.message.isEmpty()) return FailureText;
    return FailureText.isEmpty() ? Result.message : FailureText + QLatin1Char('\n') + Result.message;
}

// What a window says after a save that went through: SavedText (its own
// success message; none when empty) as information; when the commit could
// not be made durable (Note, from CommitSave), a warning that says the save
// is stored (SavedText, or "The record has been saved.") with Note on a
// second line. The window then stands on the stored record as after any
// save: pressing Save again must not store it twice.
void ShowSaved(const QString& Note, const QString& SavedText = QString());

// Shows why a save did not go through (the text as SaveMessage gives it): a
// failure or a row another workstation changed or deleted as an error, a
// refusal, a lock or maintenance as a warning.
void ShowSaveFailure(const SaveResult& Result, const QString& FailureText);

// Says what became of a save: one that went through as ShowSaved says it
// (nothing, unless its commit is not durable); one that did not (the text as
// SaveMessage gives it): a refusal, a lock or maintenance as a warning, a
// row another workstation changed or deleted as an error, a failure in the
// window's own kind of box (a warning unless it says otherwise).
void ShowSaveResult(const SaveResult& Result, const QString& FailureText, bool FailureAsError = false);

// The exception E that ended the save Routine, logged as SaveResultOf logs it
// and said as ShowSaveResult says it.
void ShowSaveFailure(std::exception_ptr E, const QString& Routine, const QString& FailureText,
                     bool FailureAsError = false);
