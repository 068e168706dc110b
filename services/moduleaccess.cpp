/*
 * Gates modules by user rights, runs the access and lookup dialogs through hooks set elsewhere,
 * and writes the user log. Rights live in a user's modules field as codes between underscores.
 * They are read straight from the database, or from the shared users query after a refresh; the
 * override flag is read from the table module's cursor. CheckModuleAccess and the lookup runner
 * reach their dialogs only through globals: they set AccessGranted, HelpSelection or Settings
 * slots, call the hook, then read what the dialog left. WriteUserLog inserts a row and, on logout,
 * trims the log in the same transaction.
 */
#include "services/moduleaccess.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/lookup.h"
#include "platform/ui/prompter.h"
#include "platform/ui/windowkit.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QDateTime>

#include <algorithm>

// An empty hook is skipped: CheckModuleAccess then returns false and ShowLookup does nothing.
std::function<void(int ModuleCode)> AccessDialogHook;
std::function<void(int LookupCode)> LookupDialogHook;
std::function<void(bool Visible)> MainWindowVisibleHook;

namespace {

const QString kRefused = QStringLiteral("You have not been allowed access to this module");

db::Query& usersQuery()
{
    if (!dtaQry3) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
    return dtaQry3->qryMnpsmain;
}

// Whether a user's `modules` holds the code between underscores.
bool modulesHold(const QVariant& modules, int moduleCode)
{
    if (modules.isNull()) return false;
    // The underscores keep codes whole. With modules "_3_12_40_", code 12 matches "_12_", while
    // code 1 looks for "_1_" and is not found.
    const QString code = QLatin1Char('_') + QString::number(moduleCode) + QLatin1Char('_');
    return modules.toString().contains(code);
}

// The same, for the current user in the open users query, looked up
// without moving the query's cursor.
bool modulesHold(db::Query& users, int moduleCode)
{
    return modulesHold(users.lookup(QStringLiteral("record"), CurrentUserRecNo, QStringLiteral("modules")), moduleCode);
}

// Cuts the log back to its newest rows at a logout.
void trimUserLog()
{
    const db::Result pref = cdata::select(QStringLiteral("select loglines, clearlog from prefer"));
    // With no prefer row no limit is known, so nothing is removed.
    if (pref.rows.isEmpty()) return;
    const int logLines = pref.value(0, QStringLiteral("loglines")).toInt();
    const int clearLog = pref.value(0, QStringLiteral("clearlog")).toInt();
    const int rows = cdata::scalar(QStringLiteral("select count(record) as nCount from userlog ")).toInt();
    if (rows <= logLines) return;

    // The row just written always stays, so a trim setting that leaves
    // nothing (clearlog not below loglines) still keeps the logout itself.
    const int keep = std::max(1, logLines - clearLog);
    const ui::WindowHandle wait = ShowWaitMessage(QStringLiteral("Removing Excess Logs...Please Wait"));
    struct CloseWait {
        ui::WindowHandle w;
        // The destructor closes the wait message on every way out after this point, an exception
        // from the delete included.
        ~CloseWait() { CloseWaitMessage(w); }
    } closeWait{wait};
    // With loglines 1000, clearlog 200 and 1005 rows, keep is 800. The newest 800 records come
    // back in descending order, the last of them is the lowest kept, and every record below it is
    // deleted, leaving 800.
    const db::Result newest =
        cdata::select(QStringLiteral("select record from userlog order by record desc top ") + QString::number(keep));
    if (newest.rows.isEmpty()) return;
    const int lowestKept = newest.value(newest.rows.size() - 1, QStringLiteral("record")).toInt();
    cdata::execute(QStringLiteral("delete from userlog where record<:nRecord"),
                   {{QStringLiteral("nRecord"), lowestKept}});
}

}  // namespace

bool CheckModuleAccess(int ModuleCode, bool MakeCurrentUser, const QString& Caption)
{
    // A logged-in user asking for any module but the login one is checked without a dialog. The
    // login module always goes through the dialog, as does any module while nobody is logged in.
    if (ModuleCode != LoginModuleCode && CurrentUserRecNo > 0) {
        const bool granted = HasModuleAccess(ModuleCode);
        if (!granted) ui::showError(kRefused);
        return granted;
    }

    // The dialog opened by the hook reads these globals.
    AccessLoginMode = MakeCurrentUser;
    Settings[slot::AccessCaption] = Caption;
    const bool hideMain = ModuleCode == LoginModuleCode && !StartupDone;
    if (hideMain && MainWindowVisibleHook) MainWindowVisibleHook(false);
    // Shows the main window again on every return, an exception from the dialog included, but only
    // if it was hidden above.
    struct ShowMainAgain {
        bool on;
        ~ShowMainAgain()
        {
            if (on && MainWindowVisibleHook) MainWindowVisibleHook(true);
        }
    } showAgain{hideMain};

    // Cleared first, so a missing hook, or a dialog that never sets it, means refused.
    AccessGranted = false;
    if (AccessDialogHook) AccessDialogHook(ModuleCode);
    return AccessGranted;
}

bool HasModuleAccess(int ModuleCode)
{
    if (CurrentUserRecNo <= 0) return false;
    // The rights as stored now: a right the supervisor has just granted (or
    // taken away), here or on another workstation, counts at once, without
    // logging in again.
    return modulesHold(cdata::scalar(QStringLiteral("select modules from mnpsmain where record=:nRecord"),
                                     {{QStringLiteral("nRecord"), CurrentUserRecNo}}),
                       ModuleCode);
}

bool HasModuleAccessRefreshed(int ModuleCode)
{
    db::Query& users = usersQuery();
    svc::CloseIfClosed keeper(users);
    // A refresh picks up rights changed since the query was opened; a closed query is opened
    // instead.
    if (users.active()) {
        users.refresh();
    } else {
        users.open();
    }
    return modulesHold(users, ModuleCode);
}

bool IsCurrentUserOrOverride(int UserRecNo)
{
    // The same user needs no lookup. Otherwise the current user's override flag decides, and a
    // null flag counts as no.
    if (UserRecNo == CurrentUserRecNo) return true;
    if (!dtaMod) throw db::Error(db::ErrEngine, QStringLiteral("The table module has not been created"));
    db::Table& users = dtaMod->tblMnpsmain;
    svc::CloseIfClosed keeper(users);
    if (!users.active()) users.open();
    const QVariant override = users.lookup(QStringLiteral("record"), CurrentUserRecNo, QStringLiteral("override"));
    return !override.isNull() && override.toBool();
}

void ShowLookup(int LookupCode)
{
    if (LookupDialogHook) LookupDialogHook(LookupCode);
}

namespace {

// The kit's windows reach the lookup dialog through this runner: it starts
// the dialog on the typed text and reads what the dialog left.
const bool kLookupRunnerInstalled = [] {
    // Registered when this file's statics are initialised.
    ui::setLookupRunner([](int LookupCode, const QString& Typed) {
        HelpSelection = Typed;
        // A result of 1 means a row was chosen. Presetting 2 makes a missing hook or an unanswered
        // dialog read as nothing chosen, with HelpSelection still holding the typed text.
        Settings[slot::DialogResult] = 2;  // no dialog answered: nothing chosen
        ShowLookup(LookupCode);
        return ui::LookupChoice{Settings[slot::DialogResult].toInt() == 1, HelpSelection};
    });
    return true;
}();

}  // namespace

void WriteUserLog(const QString& Module, const QString& Action, const QString& Remarks)
{
    // A substring test, so any action containing LOGIN or LOGOUT is written even with user logging
    // off.
    const bool always = Action.contains(QLatin1String("LOGIN")) || Action.contains(QLatin1String("LOGOUT"));
    if (!Settings[slot::LogUser].toBool() && !always) return;

    svc::BusyCursor busy;
    // The computer name is fetched once and kept in Settings for later rows.
    if (Settings[slot::ComputerName].toString().isEmpty()) Settings[slot::ComputerName] = GetComputerNameStr();

    db::Transaction tx(cdata::database());
    cdata::execute(
        QStringLiteral("insert into userlog (computername, userrecno, datetime, module, action, remarks) "
                       "values (:cComputername, :nUserrecno, :tDatetime, :cModule, :cAction, :cRemarks) "),
        {{QStringLiteral("cComputername"), Settings[slot::ComputerName].toString()},
         {QStringLiteral("nUserrecno"), CurrentUserRecNo},
         {QStringLiteral("tDatetime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
         {QStringLiteral("cModule"), Module},
         {QStringLiteral("cAction"), Action},
         {QStringLiteral("cRemarks"), Remarks}});
    // The trim runs after the insert, so the logout row is counted and is among the rows kept. The
    // insert and the trim commit together.
    if (Action.contains(QLatin1String("LOGOUT"))) trimUserLog();
    tx.commit();

    // The table cursor is refreshed only when it is open and browsing, so an edit in progress is
    // not disturbed.
    if (dtaMod && dtaMod->tblUserlog.active() && dtaMod->tblUserlog.state() == db::DataSetState::Browse) {
        dtaMod->tblUserlog.refresh();
    }
}
