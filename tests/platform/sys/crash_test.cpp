/*
 * Tests the crash reporter. Its global settings are read back after being set. Caught exceptions
 * and messages are reported in-process and appended to ERROR.LST. Four threads write the
 * diagnostics log at once, and it must stay within its bound. Reports are also written by a helper
 * process that dies from an unhandled exception, SIGSEGV or abort. CrashSettings saves the
 * settings before each test and writes back the report file, title bar, mail subject and version
 * afterwards, because the settings outlive a test. Helper runs pass a folder and a mode, and each
 * check reads the report from that folder as UTF-8 and searches it for fixed labels.
 */
#include "platform/crash/crash.h"

#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

using testsupport::TempFolder;

namespace {

// A file that cannot be opened reads as empty, so later contains checks fail rather than the test
// stopping.
QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// Defaults of NormalExit and -1 remain when the helper never starts. errors then holds why.
struct HelperRun {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QString errors;
};

// Runs crash_helper FOLDER MODE and waits for it to end.
HelperRun runHelper(const QString& folder, const QString& mode)
{
    QProcess p;
    // The helper is looked up by TempFolder::helperProgram, and is given the report folder and the
    // mode as its two arguments.
    p.start(TempFolder::helperProgram(QStringLiteral("crash_helper")), {folder, mode});
    HelperRun run;
    if (!p.waitForStarted(-1)) {
        run.errors = QStringLiteral("crash_helper did not start: ") + p.errorString();
        return run;
    }
    p.waitForFinished(-1);
    run.status = p.exitStatus();
    run.code = p.exitCode();
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The lines of the report's backtrace that name the helper program.
bool backtraceNamesHelper(const QString& report)
{
    // Only text from the first backtrace header onward is searched. It must name the helper in a
    // frame and hold a bracketed hex address, as in "crash_helper(main+0x1a) [0x401234]".
    const qsizetype at = report.indexOf(QStringLiteral("backtrace:\n"));
    if (at < 0) {
        return false;
    }
    const QString trace = report.mid(at);
    return trace.contains(QStringLiteral("crash_helper(")) && trace.contains(QStringLiteral("[0x"));
}

// Restores the reporter's settings that a test changes.
class CrashSettings : public ::testing::Test {
protected:
    // A snapshot taken before the test changes anything. TearDown writes four of its fields back.
    void SetUp() override { saved_ = crash::settings(); }
    void TearDown() override
    {
        crash::setReportFile(saved_.reportFile);
        crash::setTitleBar(saved_.titleBar);
        crash::setMailSubject(saved_.mailSubject);
        crash::setVersion(saved_.version);
    }

private:
    crash::Settings saved_;
};

}  // namespace

TEST_F(CrashSettings, TitleBarMailSubjectAndReportFile)
{
    // With only the title set, the mail subject is the title followed by " - Error Report".
    // setMailSubject then overrides it.
    crash::setTitleBar(QStringLiteral("VELTA Ledgro+"));
    EXPECT_EQ(crash::titleBar(), QStringLiteral("VELTA Ledgro+"));
    EXPECT_EQ(crash::mailSubject(), QStringLiteral("VELTA Ledgro+ - Error Report"));
    crash::setMailSubject(QStringLiteral("other"));
    EXPECT_EQ(crash::mailSubject(), QStringLiteral("other"));

    // The report file follows the company folder as ERROR.LST until setReportFile names one
    // directly.
    crash::setCompanyFolder(QStringLiteral("/data/company one"));
    EXPECT_EQ(crash::reportFile(), QStringLiteral("/data/company one/ERROR.LST"));
    crash::setReportFile(QStringLiteral("/elsewhere/x.lst"));
    EXPECT_EQ(crash::settings().reportFile, QStringLiteral("/elsewhere/x.lst"));

    crash::setVersion(QStringLiteral("2023.1.03"));
    EXPECT_EQ(crash::settings().version, QStringLiteral("2023.1.03"));
}

TEST_F(CrashSettings, ReportExceptionAppendsToTheReportFile)
{
    TempFolder tmp;
    crash::setCompanyFolder(tmp.path());
    crash::setTitleBar(QStringLiteral("Test Title"));
    crash::setVersion(QStringLiteral("9.8.7"));
    const QString file = tmp.path() + QStringLiteral("/ERROR.LST");

    // The call with no argument reports the exception now being handled, so it is made inside
    // catch. The exception_ptr overload reports the one it is given.
    try {
        throw std::logic_error("first failure");
    } catch (...) {
        EXPECT_TRUE(crash::reportException());
    }
    EXPECT_TRUE(crash::reportException(std::make_exception_ptr(std::out_of_range("second failure"))));
    EXPECT_TRUE(crash::reportMessage(QStringLiteral("third failure")));
    try {
        // An exception not derived from std::exception is named by its type alone, here int.
        throw 42;
    } catch (...) {
        EXPECT_TRUE(crash::reportException());
    }

    const QString report = readAll(file);
    EXPECT_TRUE(report.contains(QStringLiteral("Test Title - Error Report"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("std::logic_error")));
    EXPECT_TRUE(report.contains(QStringLiteral("first failure")));
    EXPECT_TRUE(report.contains(QStringLiteral("std::out_of_range")));
    EXPECT_TRUE(report.contains(QStringLiteral("second failure")));
    EXPECT_TRUE(report.contains(QStringLiteral("third failure")));
    EXPECT_TRUE(report.contains(QStringLiteral("exception class   : int")));
    EXPECT_TRUE(report.contains(QStringLiteral("Test Title")));
    EXPECT_TRUE(report.contains(QStringLiteral("9.8.7")));
    // Each of the four reports, the message included, carries its own backtrace.
    EXPECT_EQ(report.count(QStringLiteral("backtrace:\n")), 4);
    // Frames of this test binary itself appear in the backtrace.
    EXPECT_TRUE(report.contains(QStringLiteral("test_platform_sys(")));
}

TEST_F(CrashSettings, DiagnosticsLogKeepsWholeEntriesOfManyThreadsWithinItsBound)
{
    TempFolder tmp;
    // With no report file set, logging fails and returns false. After setCompanyFolder, the log is
    // DIAGNOSE.LST in that folder, and logging alone does not create ERROR.LST.
    crash::setReportFile(QString());
    EXPECT_FALSE(crash::logDiagnostics(QStringLiteral("SaveX"), QStringLiteral("no folder"), QStringLiteral("ALI")));
    crash::setCompanyFolder(tmp.path());
    const QString file = tmp.path() + QStringLiteral("/DIAGNOSE.LST");
    EXPECT_EQ(crash::diagnosticsFile(), file);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/ERROR.LST")));

    // Four threads at once, each entry with a long cause: far past the bound.
    const QString filler(2000, QLatin1Char('x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied into each thread. filler and the rest are shared by reference and only read.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                // Each cause has about 2000 bytes, so 4 x 150 entries write over 1.2 MB in all.
                const QString cause = QStringLiteral("cause %1-%2 ").arg(t).arg(i) + filler + QStringLiteral(" end");
                EXPECT_TRUE(crash::logDiagnostics(QStringLiteral("SaveX"), cause, QStringLiteral("ALI")));
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_TRUE(
        crash::logDiagnostics(QStringLiteral("SaveX"), QStringLiteral("the last one end"), QStringLiteral("ALI")));
    const QString log = readAll(file);
    // Trimming keeps the file within the bound but still holds more than a quarter of it.
    EXPECT_LE(QFileInfo(file).size(), crash::kDiagnosticsMaxBytes);
    EXPECT_GT(QFileInfo(file).size(), crash::kDiagnosticsMaxBytes / 4);
    EXPECT_TRUE(log.startsWith(QStringLiteral("==== failure caught by the program\n")));
    // Every entry kept is whole, the newest last.
    const int entries = static_cast<int>(log.count(QStringLiteral("==== failure caught by the program\n")));
    // An entry cut part-way would lose its trailing " end", backtrace or field lines, so equal
    // counts mean every kept entry is whole.
    EXPECT_EQ(log.count(QStringLiteral(" end\n")), entries);
    EXPECT_EQ(log.count(QStringLiteral("backtrace:\n")), entries);
    EXPECT_EQ(log.count(QStringLiteral("routine           : SaveX\n")), entries);
    EXPECT_EQ(log.count(QStringLiteral("user              : ALI\n")), entries);
    // The entry written after all threads joined must come after the last header, so it is the
    // newest.
    EXPECT_GT(log.lastIndexOf(QStringLiteral("cause             : the last one end\n")),
              log.lastIndexOf(QStringLiteral("==== failure caught by the program\n")));
    // The oldest entries went, whichever thread wrote them: of each thread,
    // what is kept is its newest entries in the order it wrote them.
    EXPECT_LT(entries, 4 * 150 + 1);
    // Group 1 is the thread, a single digit from 0 to 3. Group 2 is the entry's index within that
    // thread.
    static const QRegularExpression causeOf(QStringLiteral("cause             : cause (\\d)-(\\d+) "));
    std::vector<std::vector<int>> kept(4);
    for (auto it = causeOf.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        kept.at(static_cast<size_t>(m.captured(1).toInt())).push_back(m.captured(2).toInt());
    }
    for (int t = 0; t < 4; ++t) {
        const std::vector<int>& k = kept.at(static_cast<size_t>(t));
        for (size_t i = 0; i < k.size(); ++i) {
            // A thread's kept entries must be its last ones in order. For example, if thread 2
            // kept 40, they are 110 to 149: k[i] equals 150 - 40 + i.
            EXPECT_EQ(k[i], 150 - static_cast<int>(k.size()) + static_cast<int>(i)) << "thread " << t;
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("test_platform_sys(")));
}

TEST(CrashReport, NoReportFileMeansNoFile)
{
    // A plain TEST with no fixture, so it saves and restores the report file itself.
    const QString saved = crash::reportFile();
    crash::setReportFile(QString());
    EXPECT_FALSE(crash::reportMessage(QStringLiteral("to standard error only")));
    crash::setReportFile(saved);
}

TEST(CrashReport, UnhandledExceptionWritesErrorLst)
{
    TempFolder tmp;
    const QString file = tmp.path() + QStringLiteral("/ERROR.LST");
    // The helper sets its own title and version. The test expects it to end by a crash after
    // writing the report.
    const HelperRun run = runHelper(tmp.path(), QStringLiteral("throw"));
    EXPECT_EQ(run.status, QProcess::CrashExit) << run.errors.toStdString();
    ASSERT_TRUE(QFileInfo::exists(file)) << run.errors.toStdString();

    const QString report = readAll(file);
    EXPECT_TRUE(report.contains(QStringLiteral("Crash Helper - Error Report"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("unhandled exception")));
    EXPECT_TRUE(report.contains(QStringLiteral("exception class   : std::runtime_error")));
    EXPECT_TRUE(report.contains(QStringLiteral("exception message : helper failure")));
    EXPECT_TRUE(report.contains(QStringLiteral("application       : Crash Helper")));
    EXPECT_TRUE(report.contains(QStringLiteral("version           : 1.2.3")));
    // Checks only that a date/time line is present and that its value starts with 2.
    EXPECT_TRUE(report.contains(QStringLiteral("date/time         : 2")));
    EXPECT_TRUE(backtraceNamesHelper(report)) << report.toStdString();
    // The abort() that ends the process does not add a second report.
    EXPECT_EQ(report.count(QStringLiteral("Error Report")), 1) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("SIGABRT")));
    // The same report goes to standard error.
    EXPECT_TRUE(run.errors.contains(QStringLiteral("helper failure")));
}

TEST(CrashReport, LaterReportsAreAppended)
{
    TempFolder tmp;
    const QString file = tmp.path() + QStringLiteral("/ERROR.LST");
    // The first run's report must stay the file's unchanged prefix. The segv run's report must
    // follow it.
    runHelper(tmp.path(), QStringLiteral("throw"));
    const QString first = readAll(file);
    ASSERT_FALSE(first.isEmpty());
    runHelper(tmp.path(), QStringLiteral("segv"));
    const QString both = readAll(file);
    EXPECT_TRUE(both.startsWith(first));
    EXPECT_EQ(both.count(QStringLiteral("Crash Helper - Error Report")), 2);
    EXPECT_TRUE(both.mid(first.size()).contains(QStringLiteral("SIGSEGV")));
}

TEST(CrashReport, SegmentationFaultWritesErrorLst)
{
    TempFolder tmp;
    const QString file = tmp.path() + QStringLiteral("/ERROR.LST");
    const HelperRun run = runHelper(tmp.path(), QStringLiteral("segv"));
    EXPECT_EQ(run.status, QProcess::CrashExit);
    EXPECT_EQ(run.code, SIGSEGV);  // the default action still ends it
    const QString report = readAll(file);
    EXPECT_TRUE(report.contains(QStringLiteral("fatal signal"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("exception class   : SIGSEGV")));
    EXPECT_TRUE(report.contains(QStringLiteral("Segmentation fault")));
    // The helper's fault is at a null address, and the report shows it.
    EXPECT_TRUE(report.contains(QStringLiteral("at address 0x0")));
    EXPECT_TRUE(report.contains(QStringLiteral("Crash Helper")));
    EXPECT_TRUE(backtraceNamesHelper(report)) << report.toStdString();
    EXPECT_EQ(report.count(QStringLiteral("Error Report")), 1);
}

TEST(CrashReport, AbortWritesErrorLst)
{
    TempFolder tmp;
    const QString file = tmp.path() + QStringLiteral("/ERROR.LST");
    const HelperRun run = runHelper(tmp.path(), QStringLiteral("abort"));
    EXPECT_EQ(run.status, QProcess::CrashExit);
    // The test expects a crash exit with the SIGABRT code, and one report naming the signal.
    EXPECT_EQ(run.code, SIGABRT);
    const QString report = readAll(file);
    EXPECT_TRUE(report.contains(QStringLiteral("exception class   : SIGABRT"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Aborted")));
    EXPECT_TRUE(backtraceNamesHelper(report)) << report.toStdString();
    EXPECT_EQ(report.count(QStringLiteral("Error Report")), 1);
}
