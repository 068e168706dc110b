#pragma once
// Keeping a company folder's tables usable: the integrity check with its
// repair, and the structure upgrade when the folder was set up by another
// program version.

#include <QString>
#include <QStringList>

#include <functional>

// The splash screen at start-up, while it exists: its status line, its
// progress gauge (shown with the window made taller, hidden with it made
// shorter again) and the gauge's position in percent. The start-up installs
// them and clears them when the splash screen goes; unset, nothing shows.
struct SplashProgressHooks {
    std::function<void(const QString& Text)> status;
    std::function<void(bool Visible)> showGauge;
    std::function<void(int Percent)> gauge;
};
extern SplashProgressHooks SplashHooks;

// The company list window, while it exists: panel 0 of its status bar and
// its progress gauge (0 to 100).
extern std::function<void(const QString& Text)> CompanyListStatusHook;
extern std::function<void(int Percent)> CompanyListGaugeHook;

// Tables of the developers' own tests, left alone by the check.
inline const QString DeveloperTablePrefix = QStringLiteral("DEVT");

// Checks every table of the company folder ("MyData"), scratch tables and
// the developers' tables aside, and repairs a table that fails the integrity
// check or cannot be opened (with Full, every table): its indexes are built
// again, and when its rows are damaged the table is rebuilt from every row
// that can still be read (the user is told how many rows it kept). A table
// that cannot be repaired shows NAME + ".DAT could not be repaired. This
// could be due to another user having the file opened." and the check goes
// on. With ShowProgress the splash line shows "Checking Table Integrity
// ....", each table's name and each repair; with Full also the gauge.
//
// Then, unless ForceUpgrade is false and the folder's "version.chk" holds
// the program version (blanks ignored), the table structures are upgraded
// (RunStructureUpgrade), the group texts shown on the splash line and the
// company list's status panel. An upgrade error reaches the caller; the
// callers rewrite "version.chk" only after a run that ended normally.
//
// The tables named in MadeNow were created moments before by the caller's
// set-up (in its own committed save) and are known sound: they are neither
// checked nor test-opened, not even with Full, and the upgrade passes them
// over (they are made at the upgraded layout). Every other table is checked
// and upgraded as above.
//
// The result: true when every table checked is usable, false when any
// could not be repaired.
bool CheckTableIntegrity(bool ShowProgress, bool Full, bool ForceUpgrade, const QStringList& MadeNow = {});
