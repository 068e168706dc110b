#pragma once
// The main window's first show (preferences into Settings, sample reminder
// dates, the default chart of accounts, the company list or the login, the
// caption, the program date, the menus for the user, the reminder grid) and
// its exit (the questions, the layout save, the scratch tables, the logout
// row). The window does what the routines ask through MainWindowHost.

#include "app/mainhost.h"
#include "core/modulecodes.h"

#include <QDate>
#include <QString>

// Module codes and window classes the first show and the exit use.
constexpr int CompanySelectCode = mod::SelectCompanyData;
constexpr int BackupCode = mod::BackupDataFiles;

// Copies the preferences row into Settings: ask4date into slot::AskForDate (the
// window's ask-for-date), decplaces and its price format (67, 68),
// qtydecplaces and its quantity format (82, 83), loguser (74), loglines
// (75), barcodetype (134), gstyes (46), gstlock (94), batches (45), rounding
// (86), allowprevyrupd (105), the fiscal year's first day from fiscalmonth1
// and currentyear (106), rmdrefresh (131), showreset (129); a new
// SessionTempRecNo; the GL transaction types when not loaded yet. Mode 1
// (first show, after a completed reset) and 2 do the same.
void LoadPreferences(int Mode);

// "VELTA Ledgro+ 2023.1.03 - ACME SDN BHD": the title, the version and the
// company name (ReportParams slot 1) in capitals with its first "&&" shown
// as "&".
QString MainWindowCaption();

// Dates the sample reminders from their `dodemo` ("due" + N days after
// Today, "past" + N days before, "today"; "arc" archives the reminder).
void DateSampleReminders(const QDate& Today);

// The fourteen default GL accounts go into an empty chart of accounts and
// the preferences' default accounts that are unset (below 1) are filled from
// them, all in one unit of work. A chart with rows is left alone, and so are
// the preferences. True when the chart was filled.
bool AddDefaultChart();

// The developer, "testimp" and "/cert" log-ins without a password (only in
// a build with the developer markers).
bool AutoLoginMode();
// The company folder is reached over the network ("//" in its path) or a
// "testnet" file is in the current folder: no company list.
bool NetworkFolder();

// The main window's first show, in its order. Ends the program (through
// the host) when the login failed.
void RunFirstShow(MainWindowHost& Host);

// RefreshMainWindow: mode 1 the last-backup status, the Reset item and
// the preferences; mode 2 the menus for the user and the status bar; then
// the title and caption.
void RefreshMainWindow(int Mode, MainWindowHost& Host);
// After the company list or the preferences: slots 45 and 46 read again,
// the caption, the Batches, GST and Reset items, the status bar, the banner
// and the reminder timer.
void RefreshAfterSettingsChange(MainWindowHost& Host);
// With Check and no access granted the program ends; otherwise the
// program-date window opens when the preferences ask for a date.
void AskProgramDate(bool Check, MainWindowHost& Host);

// FormCloseQuery: whether the main window may close (the backup question
// with `backuponexit`, else "Are you sure you wish to exit?").
bool MainWindowCloseQuery(MainWindowHost& Host);
// FormClose: the grid layout saved, the reminder query closed, the scratch
// tables dropped, the LOGOUT row written.
void MainWindowClose(MainWindowHost& Host);

// The backup form (3000005 backup, 3000010 restore) after the access check,
// between timer off and on; the last-backup status afterwards.
void OpenBackupForm(int Code, MainWindowHost& Host);
