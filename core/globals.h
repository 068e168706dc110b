#pragma once
// Program-wide values: the folders, the program version and
// date, the current user, the table password, the flags that forms hand to each
// other, the settings record `Settings` and the report variables `ReportParams`.
// Every other unit reads and writes them directly. Nothing here is persistent:
// every value lives for one run of the program.
//
// Every value has its default before main() runs; ResetGlobals()
// gives them their defaults again (tests call it so that each starts from the
// defaults).
//
// Not here: the per-form instance references (`frmMain`, `dtaMod`, ...), which
// are declared with the classes of those forms, and the globals that a single
// form of another subsystem uses to talk to itself, which belong to that
// form's own code.

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>

namespace db {
class Query;
}

// --- Folders, version, date -------------------------------------------------
extern QString ProgramVersion;   // "" until start-up sets "2023.1.03"
extern QString ProgramDir;       // folder of the program file, no trailing "/"
extern QString DataDir;          // the company folder, no trailing "/"
extern QDate ProgramDate;        // the working date of the run; today at start

// --- The current user ---------------------------------------------------------
extern QString CurrentUserName;  // "Unknown" before any login
extern int CurrentUserRecNo;     // `mnpsmain` record; -1 (0 or less) = nobody logged in
extern int CurrentUserAccess;    // access level; 9 before a login
extern bool CurrentUserOverride; // may change other users' records

// --- Start-up and exit flags ---------------------------------------------------
extern bool AccessGranted;       // result of the last access prompt
extern bool AccessLoginMode;     // a successful prompt makes the entered user current
extern bool StartupDone;         // set just before the message loop starts
extern bool ExitWithoutAsking;   // the close confirmation is skipped
extern bool DeveloperMode;       // developer marker file in the starting folder
extern bool DeveloperParentMode; // developer marker file in the parent folder
extern bool LocalDatabase;       // True; never changed
extern bool PreviewPrintEnabled; // True; the preview's Print button is enabled

// --- Passwords -------------------------------------------------------------------
// Fixed texts, the same in every installation: tables written with one value
// must open with it. Never change them.
extern const QString TablePassword;   // 11 characters: encrypted tables (secure.dat)
extern const QString FormatPassword;  // 6 characters: report-format access prompt
extern bool FormatAccessGranted;      // the format prompt accepted the code this run

extern QString VersionFileName;       // "version.chk"

// --- Date and time formats set at start -------------------------------------------
extern QString ShortDateFormat;       // "dd/mm/yyyy"
extern QString ShortTimeFormat;       // "hh:mm"
extern QChar DateSeparator;           // "/"

// --- Flags and values that forms hand to each other --------------------------------
extern bool FieldsChanged;         // a field of the open detail form was edited
extern bool DetailFieldsChanged;   // the same for a second-level form
extern bool DialogFieldsChanged;   // the same for the foreign-currency dialog
extern bool OpenedFromForm;        // opened from another form's lookup box
extern QString NotInListValue;     // text typed into a lookup box that is not in its list
extern QString HelpSelection;      // code chosen in the lookup dialog
extern QString HelpFilter;         // filter handed to the lookup dialog
extern QString HelpLastCode;       // returned value of the row current when the lookup last closed
extern int CodeTableModule;        // which code table the shared code form edits
extern QString FormModeText;       // mode word handed to a called form
extern QString ReportTitle;        // report heading (bank reconciliation, P&L / balance sheet)
extern int SessionTempRecNo;       // negative temporary record number; -1 until made
extern double ApplyAmount;         // amount handed to the invoice application list
extern double ApplyRemaining;      // amount still to apply
extern bool BatchEntryOpen;        // the batch detail form is open
extern int GLBatchNo;              // batch numbers of the entry-date check's batch test
extern int APBatchNo;
extern int ARBatchNo;

// The three shared statement queries, created on first use by RunSQL, RunSQL2
// and RunSQL3; empty until then.
extern std::shared_ptr<db::Query> WorkQuery1;
extern std::shared_ptr<db::Query> WorkQuery2;
extern std::shared_ptr<db::Query> WorkQuery3;

// GL transaction type numbers and short codes, loaded by LoadGLTypeCodes.
extern QStringList GLTypeNos;
extern QStringList GLTypeCodes;

// --- Settings ---------------------------------------------------------------------
// 150 variant slots, numbered 0 to 149; each used slot has a fixed type,
// default and meaning. Unused slots (13, 31, 33, 37, 38 ...) and 135 to 149
// start as an invalid QVariant (unassigned).
//
// Slot 84 (GST-lock date) is a QDate, today minus 7300 days, rather than a
// date number in a double.
// Currency slots hold doubles, Integer slots ints, Date slots QDates, text
// slots empty (not null) QStrings.
constexpr int SettingsCount = 150;
extern std::array<QVariant, SettingsCount> Settings;

// The workstation's ten scratch-table names: Settings slots 110 to 119.
constexpr int ScratchNameFirstSlot = 110;
constexpr int ScratchNameCount = 10;

// --- ReportParams -------------------------------------------------------------------
// 38 variant slots: 0 reportname, 1 coname (the company name of the caption and
// every report heading), 2 prgdate (today), 3 repdate (today), 4 str1, 5 str2,
// 6 int1 (0), 7 bool1, 8 bool2 (False), 9 to 33 sstr0 to sstr24, 34 float1,
// 35 float2 (0), 36 conumber, 37 prgmodule; texts empty.
constexpr int ReportParamsCount = 38;
extern std::array<QVariant, ReportParamsCount> ReportParams;

// Gives every value above its default (ProgramDate, the Date slots
// and slot 84 from today's date) and drops the work queries.
void ResetGlobals();

// The defaults of Settings and ReportParams alone (used by ResetGlobals).
void ResetSettings();
void ResetReportParams();
