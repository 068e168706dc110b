#pragma once
// ProgramStartup: the program's start, run once before any window can be
// used. It fixes the date and time formats, takes the current folder as the
// company folder, sets the database session up (table password, program
// and private folders), creates the main window and the shared data modules
// in a fixed order, shows the splash screen with its progress line, sets up
// or upgrades the company's tables when the folder was last set up by
// another program version (or "/fr" asks for it), and reserves the
// workstation's scratch-table names. What needs a logged-in user happens in
// the main window's first show.
//
// Headless: the windows (main window, splash screen) are made and shown
// through the callbacks of StartupUi, so that tests and the benchmark run it
// without a display.

#include <QString>
#include <QStringList>

#include <functional>

// The developer marker file: the program's project file, stem "vlx".
inline const QString DeveloperMarkerFile = QStringLiteral("vlx.prj");

struct StartupUi {
    // Step 9: creates the main window (before any data module exists).
    std::function<void()> createMainWindow;
    // Step 13: creates and shows the splash screen with the version.
    std::function<void()> showSplash;
    // The splash screen's status line; repainted at once.
    std::function<void(const QString& Text)> splashStatus;
    // The splash screen's gauge: shown (window taller) or hidden, position.
    std::function<void(bool Visible)> splashGauge;
    std::function<void(int Percent)> splashGaugePosition;
    // Step 25: hides the splash screen after a failed opening check.
    std::function<void()> hideSplash;
    // The hourglass over the program (on) or the normal cursor.
    std::function<void(bool On)> busyCursor;
};

struct StartupResult {
    bool fullSetup = false;      // "/fr" was given
    QString storedVersion;       // what "version.chk" held ("AlwaysCheck" when missing)
    bool setUpRan = false;       // tables were created, checked and opened
    QString privateDir;          // the session's private folder
    bool openResult = true;      // the opening check passed (true when it did not run)
    bool terminate = false;      // the program ends when the message loop starts
};

// Runs the start-up in its order. ProgramFolder is the folder of the program
// file; the current folder is the company folder. Engine errors other than
// those the routines report themselves reach the caller (the crash
// reporter).
StartupResult ProgramStartup(const QStringList& Arguments, const QString& ProgramFolder, const StartupUi& Ui);

// Frees what the start-up created (report container, data modules) and
// closes the databases: after the message loop has ended.
void ProgramShutdown();

// Whether the marker file exists in the folder (the developer marker in the
// starting folder or its parent).
bool DeveloperMarkerIn(const QString& Folder);
