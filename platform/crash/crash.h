#pragma once

// The crash reporter.
//
// After install(), an exception that nothing catches (it reaches
// std::terminate) and the fatal signals SIGSEGV, SIGABRT, SIGFPE, SIGILL and
// SIGBUS write a report to the report file, "ERROR.LST" in the company folder,
// and to standard error; the process then ends as it would have without the
// reporter (abort, or the signal's default action, so a core dump is still
// made where the system makes one). A report holds the heading (the mail
// subject), the date and time, the application title and version when they are
// set, the computer name, the executable, process and thread, the exception
// class and message (or the signal's name and the faulting address) and a
// backtrace. Reports are appended: earlier reports in the file are kept, as in
// a crash log.
//
// The program's main() should also call reportException() in its catch-all
// handlers (catch (...)), for the exceptions it catches itself.
//
// The settings are kept as values for the program to read (no mail is sent,
// no box is shown here; the program shows its own error box).
//
// Thread-safety: the setters may be called from any thread. The signal path is
// async-signal-safe: everything it needs (report path, header lines) is
// prepared into fixed buffers whenever a setting changes, and it writes with
// open/write/backtrace_symbols_fd only.

#include <QString>

#include <exception>

namespace crash {

// The report file's name in the company folder.
inline constexpr const char* kReportFileName = "ERROR.LST";
// Appended to the title bar text to make the mail subject.
inline constexpr const char* kMailSubjectSuffix = " - Error Report";

// Installs the terminate handler and the handlers of the fatal signals (on an
// alternate signal stack of the calling thread, so that a stack overflow is
// reported too) and prepares backtrace() so that it can run inside a signal
// handler. When `companyFolder` is not empty, the report file becomes
// companyFolder + "/ERROR.LST". Calling it again only changes the folder.
void install(const QString& companyFolder = QString());
bool isInstalled();

// The report file := folder + "/ERROR.LST" (start-up step 5, and each time a
// company is selected). An empty folder clears the report file: reports then
// go to standard error only.
void setCompanyFolder(const QString& folder);
// The report file as a whole path.
void setReportFile(const QString& path);
QString reportFile();

// The title bar text (the application title). Also sets the mail subject to
// title + " - Error Report"; the two always go together.
void setTitleBar(const QString& title);
QString titleBar();
// The mail subject; heads every report. Set to title + " - Error Report" by
// setTitleBar; empty until then, and a report is headed "Error Report".
void setMailSubject(const QString& subject);
QString mailSubject();
// The program version written into reports ("2023.1.03").
void setVersion(const QString& version);
QString version();

struct Settings {
    QString reportFile;
    QString titleBar;
    QString mailSubject;
    QString version;
};
Settings settings();

// Writes a report for the exception `e` (by default the one being handled,
// when called inside a catch block): its class (demangled) and what() for a
// std::exception, its class alone for any other type. The backtrace is that of
// the caller: the stack of the throw is already unwound by the time a catch
// block runs. Appends to the report file and writes to standard error; returns
// whether the report file was written (false without a report file, or when
// it cannot be opened). The program goes on running.
bool reportException(std::exception_ptr e = std::current_exception());

// Writes a report with the given message (no exception class) and the
// caller's backtrace; as reportException otherwise.
bool reportMessage(const QString& message);

// The diagnostics log: the causes of failures the program caught and went on
// from (a save rolled back by an engine error), for the user to send with the
// crash report. It lies beside the report file, in the same folder.
inline constexpr const char* kDiagnosticsFileName = "DIAGNOSE.LST";
// Past this size the oldest entries go, so that about the last half of it is
// kept.
inline constexpr long long kDiagnosticsMaxBytes = 1024 * 1024;
// The log as a whole path; empty while there is no report file.
QString diagnosticsFile();

// Appends an entry: the date and time, the routine, the user, the computer
// name, the cause (an exception's text) and the caller's backtrace. Safe to
// call from any thread and from several programs on one folder; never throws.
// False when nothing was written (no report file, or the file could not be
// written).
bool logDiagnostics(const QString& routine, const QString& cause, const QString& user) noexcept;

}  // namespace crash
