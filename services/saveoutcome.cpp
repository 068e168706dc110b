/*
 * Turns the exception that ended a save into a SaveResult, and shows a save's result to the user.
 * SaveResultOf rethrows the exception and sorts it by type and engine code into an outcome; only
 * what falls through every case is a failure and goes to the diagnostics log. ChangedRecordMessage
 * rewrites the engine's changed-record text with the name recordNameOfTable gives the table. The
 * Show functions choose an information, warning or error box around the text SaveMessage builds,
 * and the exception_ptr overload of ShowSaveFailure chains SaveResultOf into ShowSaveResult.
 */
#include "services/saveoutcome.h"

#include "core/globals.h"
#include "platform/crash/crash.h"
#include "platform/db/error.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"

#include <QRegularExpression>

SaveResult SaveResultOf(std::exception_ptr E, const QString& Routine)
{
    QString cause;
    // Starts as Failed because every path that leaves the try without returning is a failure; each
    // catch below fills only the message.
    SaveResult r;
    r.outcome = SaveOutcome::Failed;
    try {
        // SaveRefusal derives from std::runtime_error, so its catch has to stay ahead of the
        // std::exception one, or a refusal would be logged as a failure.
        std::rethrow_exception(E);
    } catch (const SaveRefusal& e) {
        return SaveResult{SaveOutcome::Refused, e.why};
    } catch (const db::Error& e) {
        if (e.code() == db::ErrTableLocked || e.code() == db::ErrRecordLocked) {
            // Both lock codes become Locked, with the text ui::LockMessage gives for that code,
            // and nothing is logged.
            return SaveResult{SaveOutcome::Locked, ui::LockMessage(e.code())};
        }
        // Said as it stands, with no diagnostics: the message tells the user
        // what to do (wait for the job, or open the restored company again).
        if (e.code() == db::ErrMaintenance || e.code() == db::ErrFolderReplaced) return SaveResult{SaveOutcome::Maintenance, e.message()};
        // A text the user typed that its field cannot keep: the user
        // shortens it; nothing went wrong.
        if (e.code() == db::ErrTextTooLong) return SaveResult{SaveOutcome::Refused, e.message()};
        // The engine's own text is matched by its start to tell a deleted row from a changed one;
        // any other wording counts as changed.
        if (e.code() == db::ErrRecordChanged) {
            // The engine words a row that is gone apart from one that changed.
            const bool gone = e.message().startsWith(QLatin1String("Record has been deleted"));
            return SaveResult{SaveOutcome::Changed,
                              gone ? QStringLiteral("That record has been deleted or its ID changed")
                                   : ChangedRecordMessage(e.message())};
        }
        // The user sees only the engine's message; cause adds the code and, when there is one, the
        // statement, for the log alone.
        r.message = e.message();
        cause = QStringLiteral("engine error %1: %2").arg(e.code()).arg(e.message());
        if (!e.sql().isEmpty()) cause += QStringLiteral("\nstatement: ") + e.sql();
    } catch (const std::exception& e) {
        // what() is read as local 8-bit text, and the same text serves both the user and the log.
        r.message = QString::fromLocal8Bit(e.what());
        cause = r.message;
    } catch (...) {
        r.message = QStringLiteral("An unexpected error occurred");
        cause = QStringLiteral("an exception that is not a std::exception");
    }
    // Reached only by the outcomes that fall through to Failed; every earlier return skips the
    // log.
    crash::logDiagnostics(Routine, cause, CurrentUserName);
    return r;
}

namespace {

// What the user calls the record a table holds (a document's lines are the
// document's own).
QString recordNameOfTable(const QString& Table)
{
    // Each pair maps a table name, as the engine gives it in its message, to the user's word for
    // one of its records.
    struct Name {
        const char* table;
        const char* name;
    };
    static const Name names[] = {
        {"sales", "debtors' invoice"},         {"salesdet", "debtors' invoice"},
        {"consign", "consignment delivery"},   {"consign2", "consignment delivery"},
        {"arcn", "debtors' credit note"},      {"arcn2", "debtors' credit note"},
        {"arcninv", "debtors' credit note"},   {"ardn", "debtors' debit note"},
        {"ardn2", "debtors' debit note"},      {"ardninv", "debtors' debit note"},
        {"quote", "quotation"},                {"quote2", "quotation"},
        {"porder", "purchase order"},          {"porder2", "purchase order"},
        {"apinv", "creditors' invoice"},       {"apinv2", "creditors' invoice"},
        {"apcn", "creditors' credit note"},    {"apcn2", "creditors' credit note"},
        {"apcninv", "creditors' credit note"}, {"apdn", "creditors' debit note"},
        {"apdn2", "creditors' debit note"},    {"apdninv", "creditors' debit note"},
        {"gltran", "GL transaction"},          {"gltran2", "GL transaction"},
        {"arpgl", "GL transaction"},           {"expay", "expense claim payment"},
        {"expay2", "expense claim payment"},   {"stokadj", "stock adjustment"},
        {"stokadj2", "stock adjustment"},      {"item2inv", "item to invoice"},
        {"wcbill", "claim invoice"},           {"wcbill2", "claim invoice"},
        {"exclaim", "expense claim"},          {"exclaim2", "expense claim"},
        {"exlimit", "expense limit"},          {"warranty", "warranty"},
        {"wperiod", "warranty"},               {"wclaims", "warranty claim"},
        {"paymap", "payroll mapping"},         {"paymap2", "payroll mapping"},
        {"remind", "reminder"},                {"mnpsmain", "user"},
        {"batch", "batch"},                    {"ardata", "debtor"},
        {"arship", "debtor"},                  {"apdata", "creditor"},
        {"cwbank", "bank"},                    {"taxcode", "tax code"},
        {"stokdat", "stock item"},             {"glac", "GL code"},
        {"gltype", "GL transaction type"},     {"gstsub", "GST period"},
        {"price", "price"},                    {"vaqcmd", "query"},
        {"glformat", "report format"},         {"rmdcat", "reminder category"},
        {"colist", "company list entry"},      {"cosele", "company name"},
        // The opening balances are edited as lists, and their rows are the
        // only rows of these tables a save holds against what was read.
        {"gledger", "list of GL opening balances"},
        {"arledger", "list of debtors' opening balances"},
        {"apledger", "list of creditors' opening balances"},
        {"stokob", "list of opening stock balances"},
    };
    // A linear, case-insensitive search: "SALESDET" gives "this debtors' invoice", and a table
    // missing from the list gives "this record".
    for (const Name& n : names)
        if (Table.compare(QLatin1String(n.table), Qt::CaseInsensitive) == 0) return QStringLiteral("this ") + QLatin1String(n.name);
    return QStringLiteral("this record");
}

}  // namespace

QString ChangedRecordMessage(const QString& EngineMessage)
{
    // Anchored at both ends; the greedy first group takes everything before the last " in the
    // table '" that is followed by a quoted name ending the text. "Record has been changed by
    // another user in the table 'sales'" becomes "Record has been changed by another user in this
    // debtors' invoice".
    static const QRegularExpression table(QStringLiteral("^(.*) in the table '([^']*)'$"));
    const QRegularExpressionMatch m = table.match(EngineMessage);
    // A message in any other form is kept whole.
    const QString first = m.hasMatch() ? m.captured(1) + QStringLiteral(" in ") + recordNameOfTable(m.captured(2))
                                       : EngineMessage;
    return first + QLatin1Char('\n') + ChangedRecordAdvice();
}

QString ChangedRecordAdvice()
{
    return QStringLiteral("Close the window and open the record again to see the other change; what you typed is still here");
}

void ShowSaved(const QString& Note, const QString& SavedText)
{
    // With no durability note, a plain success shows information only when the window gave a text
    // of its own; otherwise nothing is shown.
    if (Note.isEmpty()) {
        if (!SavedText.isEmpty()) ui::showInformation(SavedText);
        return;
    }
    ui::showWarning(db::savedMessage(Note, SavedText));
}

void ShowSaveFailure(const SaveResult& Result, const QString& FailureText)
{
    // Failed and Changed are errors; every other outcome passed here is a warning. This overload
    // has no FailureAsError.
    if (Result.outcome == SaveOutcome::Failed || Result.outcome == SaveOutcome::Changed)
        ui::showError(SaveMessage(Result, FailureText));
    else
        ui::showWarning(SaveMessage(Result, FailureText));
}

void ShowSaveResult(const SaveResult& Result, const QString& FailureText, bool FailureAsError)
{
    if (Result.saved()) {
        // The result's message is passed as the durability note, with no SavedText, so a fully
        // durable save shows nothing.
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
