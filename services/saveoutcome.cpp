#include "services/saveoutcome.h"

#include "core/globals.h"
#include "platform/crash/crash.h"
#include "platform/db/error.h"
#include "platform/ui/jobrunner.h"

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

QString CommitSave(db::Transaction& Tx)
{
    try {
        Tx.commit();
    } catch (const db::Error& e) {
        // The work is committed: a retry would post it twice.
        if (e.code() != db::ErrNotDurable) throw;
        return e.message();
    }
    return QString();
}
