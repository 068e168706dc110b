#pragma once
// Module rights of the logged-in user, the login prompt, the lookup dialog
// and the user log (`userlog`).

#include "core/modulecodes.h"

#include <QString>

#include <functional>

// The windows these routines open belong to the frame, which installs them:
// - AccessDialogHook shows the login dialog TfrmAccess modally with the
//   module code as its Tag (prompt text in Settings[slot::AccessCaption]); the dialog
//   leaves its answer in AccessGranted and, when AccessLoginMode is set,
//   makes the entered user the current user.
// - LookupDialogHook shows the lookup dialog TfrmHelpform modally with the
//   lookup code as its Tag; the choice is left in HelpSelection.
// - MainWindowVisibleHook hides the main window (false) or shows it and
//   brings it to the front (true) around the login while the program starts.
// Without AccessDialogHook nobody can be admitted: the check answers false.
extern std::function<void(int ModuleCode)> AccessDialogHook;
extern std::function<void(int LookupCode)> LookupDialogHook;
extern std::function<void(bool Visible)> MainWindowVisibleHook;

// The login code: the check always prompts for it.
constexpr int LoginModuleCode = mod::AccessProgram;

// The gate before every function. With a user logged in and a code other
// than the login code: HasModuleAccess, and on refusal the error "You have
// not been allowed access to this module". Otherwise the login dialog is
// shown for the code (a successful login makes the entered user current only
// with MakeCurrentUser; Caption becomes its prompt) and its answer returned.
bool CheckModuleAccess(int ModuleCode, bool MakeCurrentUser = false, const QString& Caption = QString());
// True when a user is logged in and "_" + code + "_" occurs in that user's
// `modules` as stored now, so that a right granted or taken away meanwhile
// counts at the next check. Shows nothing.
bool HasModuleAccess(int ModuleCode);
// The same, and the users query (qryMnpsmain) read again from the table,
// so that the lists over it show rights granted meanwhile.
bool HasModuleAccessRefreshed(int ModuleCode);
// True when UserRecNo is the current user; otherwise the current user's
// `override` flag as stored (false when the user's row is not found).
bool IsCurrentUserOrOverride(int UserRecNo);
// Shows the lookup dialog for the code (see LookupDialogHook).
void ShowLookup(int LookupCode);

// Appends one row to the user log: the workstation's computer name (kept in
// Settings[slot::ComputerName]), the current user, the clock's date and time, Module,
// Action and Remarks. Written only while user logging is on (slot::LogUser), and
// always when Action contains "LOGIN" or "LOGOUT". At a logout a log of more
// than `loglines` rows is cut back to its newest `loglines` - `clearlog`
// rows; when that number is below 1 the logout row just written is kept.
// The row and the trim are one unit of work (inside the caller's
// transaction when one is open); engine errors reach the caller.
void WriteUserLog(const QString& Module, const QString& Action, const QString& Remarks);
