#pragma once
// The program's main routine: the start-up with the main window and the
// splash screen, the message loop, the shutdown.

#include <QStringList>

class TfrmMain;
struct StartupResult;

// The start-up with the program's real windows; the main window made (not
// yet shown). Also used by the benchmark and the tests.
StartupResult StartProgramWindows(const QStringList& Arguments, const QString& ProgramFolder, TfrmMain*& Main);

// The whole run: start-up, message loop, shutdown. The exit code.
int RunProgram(const QStringList& Arguments, const QString& ProgramFolder);
