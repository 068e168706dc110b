#include "services/saveoutcome.h"

#include "core/globals.h"
#include "platform/crash/crash.h"
#include "platform/db/error.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"

SaveResult SaveResultOf(std::exception_ptr E, const QString& Routine)
{
    QString cause;
    SaveResult r;
    r.outcome = SaveOutcome::Failed;
    try {
        std::rethrow_exception(E);
    } catch (const db::Error& e) {
        if (e.code() == db::ErrTableLocked || e.code() == db::ErrRecordLocked) {
            return SaveResult{SaveOutcome::Locked, ui::LockMessage(e.code())};
        }
        // Said as it stands, with no diagnostics: the message tells the user
        // what to do (wait for the job, or open the restored company again).
        if (e.code() == db::ErrMaintenance || e.code() == db::ErrFolderReplaced) return SaveResult{SaveOutcome::Maintenance, e.message()};
        if (e.code() == db::ErrRecordChanged) {
            // The engine words a row that is gone apart from one that changed.
            const bool gone = e.message().startsWith(QLatin1String("Record has been deleted"));
            return SaveResult{SaveOutcome::Changed,
                              gone ? QStringLiteral("That record has been deleted or its ID changed") : e.message()};
        }
        r.message = e.message();
        cause = QStringLiteral("engine error %1: %2").arg(e.code()).arg(e.message());
        if (!e.sql().isEmpty()) cause += QStringLiteral("\nstatement: ") + e.sql();
    } catch (const std::exception& e) {
        r.message = QString::fromLocal8Bit(e.what());
        cause = r.message;
    } catch (...) {
        r.message = QStringLiteral("An unexpected error occurred");
        cause = QStringLiteral("an exception that is not a std::exception");
    }
    crash::logDiagnostics(Routine, cause, CurrentUserName);
    return r;
}

void ShowSaved(const QString& Note, const QString& SavedText)
{
    if (Note.isEmpty()) {
        if (!SavedText.isEmpty()) ui::showInformation(SavedText);
        return;
    }
    ui::showWarning(db::savedMessage(Note, SavedText));
}

void ShowSaveFailure(const SaveResult& Result, const QString& FailureText)
{
    if (Result.outcome == SaveOutcome::Failed || Result.outcome == SaveOutcome::Changed)
        ui::showError(SaveMessage(Result, FailureText));
    else
        ui::showWarning(SaveMessage(Result, FailureText));
}

void ShowSaveResult(const SaveResult& Result, const QString& FailureText, bool FailureAsError)
{
    if (Result.saved()) {
        ShowSaved(Result.message);
        return;
    }
    const QString text = SaveMessage(Result, FailureText);
    // A row another workstation changed or deleted is an error wherever it
    // is met.
    if ((Result.outcome == SaveOutcome::Failed && FailureAsError) || Result.outcome == SaveOutcome::Changed)
        ui::showError(text);
    else
        ui::showWarning(text);
}

void ShowSaveFailure(std::exception_ptr E, const QString& Routine, const QString& FailureText, bool FailureAsError)
{
    ShowSaveResult(SaveResultOf(E, Routine), FailureText, FailureAsError);
}
