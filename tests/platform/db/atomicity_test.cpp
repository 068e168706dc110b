// A save that writes tables.dat and secure.dat in one transaction is kept
// whole or not at all: when the process is killed at any moment, and when any
// one write or sync of the save fails.

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/sys/fileops.h"
#include "tests/support/faultvfs.h"
#include "tests/support/tempfolder.h"
#include "tests/support/twofilesave.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>

using testsupport::g_faults;
using testsupport::TempFolder;

namespace {

// ---------------------------------------------------------------- fixture

class Atomicity : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Session::closeAll();
        db::Session::setTablePassword(QStringLiteral("Secret-Pass"));
        db::Session::setProgramDir(QString());
        g_faults.disarm();
    }
    void TearDown() override
    {
        g_faults.disarm();
        db::Session::closeAll();
    }

    // Rollback journals in the folder. (A super-journal whose save failed
    // or died before any journal named it stays behind, as SQLite leaves
    // it: nothing refers to it, and deleting one while another workstation
    // commits would break that commit.)
    QStringList journals() const
    {
        return QDir(tmp.path()).entryList({QStringLiteral("*-journal")}, QDir::Files);
    }
    // Journals that SQLite will play back (a journal whose header was never
    // written is left alone until the next save).
    int hotJournals() const
    {
        int n = 0;
        for (const auto& name : journals()) {
            QFile f(tmp.path() + '/' + name);
            char first = 0;
            if (f.open(QIODevice::ReadOnly) && f.getChar(&first) && first != 0) ++n;
        }
        return n;
    }

    TempFolder tmp;
};

TEST_F(Atomicity, TheFaultLayerSeesEveryFileOfTheFolder)
{
    {
        auto conn = db::Connection::forFolder(tmp.path());
        testsupport::createTwoFileTables(*conn);
        g_faults.arm(0, 0, false);
        testsupport::saveDocument(*conn, 3);
    }
    // Both files and their journals are written, and synced: journals,
    // super-journal, database files.
    EXPECT_GT(g_faults.writes, 10);
    EXPECT_GE(g_faults.syncs, 5);
}

// Every write, then every sync, of a two-file save fails in turn, once or
// from then on. The error reaches the caller; the folder then holds what it
// held before, read on the same connection and after reopening.
TEST_F(Atomicity, AFailedWriteOrSyncLeavesBothFilesAsTheyWere)
{
    {
        auto conn = db::Connection::forFolder(tmp.path());
        testsupport::createTwoFileTables(*conn);
        for (int i = 0; i < 3; ++i) testsupport::saveDocument(*conn, 4);
    }
    db::Session::closeAll();

    struct Mode {
        const char* what;
        bool sync;
        bool persistent;
    } modes[] = {
        {"one write fails", false, false},
        {"writes fail from then on", false, true},
        {"one sync fails", true, false},
        {"syncs fail from then on", true, true},
    };
    int failures = 0;
    for (const auto& m : modes) {
        int n = 1;
        for (;; ++n) {
            ASSERT_LT(n, 500) << m.what;
            auto conn = db::Connection::forFolder(tmp.path());
            const QString before = testsupport::dumpTwoFiles(*conn);
            // Enough lines that the save spills pages before its commit too.
            g_faults.arm(m.sync ? 0 : n, m.sync ? n : 0, m.persistent);
            bool threw = false;
            try {
                testsupport::saveDocument(*conn, 40);
            } catch (const db::Error&) {
                threw = true;
            }
            const bool injected = g_faults.injected > 0;
            g_faults.disarm();
            if (!injected) {
                // Past the last write or sync of the save: it must have worked.
                EXPECT_FALSE(threw) << m.what << " " << n;
                EXPECT_EQ(testsupport::checkTwoFiles(*conn).toStdString(), "") << m.what << " " << n;
                break;
            }
            ++failures;
            EXPECT_TRUE(threw) << m.what << " " << n << ": the failure did not reach the caller";
            EXPECT_EQ(testsupport::dumpTwoFiles(*conn).toStdString(), before.toStdString()) << m.what << " " << n << ": on the same connection";
            db::Session::closeAll();
            conn.reset();
            auto again = db::Connection::forFolder(tmp.path());
            EXPECT_EQ(testsupport::dumpTwoFiles(*again).toStdString(), before.toStdString()) << m.what << " " << n << ": after reopening";
            EXPECT_EQ(testsupport::checkTwoFiles(*again).toStdString(), "") << m.what << " " << n;
            db::Session::closeAll();
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GT(n, 5) << m.what;
        std::printf("%s: %d cases\n", m.what, n - 1);
    }
    EXPECT_GT(failures, 40);
    EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
}

// The folder sync after the super-journal of a two-file save is removed
// fails: the save is committed by then. A second sync that works makes it
// durable and the save succeeds; one that fails too says the save is
// committed but not yet safely on the disk, never that it failed.
TEST_F(Atomicity, AFailedFolderSyncAfterTheCommitIsNotReportedAsAFailedSave)
{
    auto conn = db::Connection::forFolder(tmp.path());
    testsupport::createTwoFileTables(*conn);
    const QString before = testsupport::dumpTwoFiles(*conn);

    g_faults.failFolderSyncs = true;
    EXPECT_NO_THROW(testsupport::saveDocument(*conn, 3));
    EXPECT_GT(g_faults.injected, 0);
    const QString once = testsupport::dumpTwoFiles(*conn);
    EXPECT_NE(once, before);

    sys::injectFileFault(sys::FileOp::FolderSync, 1, true);
    int code = 0;
    try {
        testsupport::saveDocument(*conn, 3);
    } catch (const db::Error& e) {
        code = e.code();
    }
    sys::clearFileFaults();
    g_faults.disarm();
    EXPECT_EQ(code, db::ErrNotDurable);
    EXPECT_FALSE(conn->inTransaction());
    const QString twice = testsupport::dumpTwoFiles(*conn);
    EXPECT_NE(twice, once);
    conn.reset();
    db::Session::closeAll();
    auto again = db::Connection::forFolder(tmp.path());
    EXPECT_EQ(testsupport::dumpTwoFiles(*again), twice);
    EXPECT_EQ(testsupport::checkTwoFiles(*again).toStdString(), "");
}

// A child process saves in a loop and is killed at random moments; after each
// kill both files pass their checks and hold the same saves. The kills go on
// until enough of them have found a save under way (how many land in one
// depends on how the machine's load schedules the child); kMaxKills stops
// only a run whose kills never find one.
TEST_F(Atomicity, KilledDuringSavesBothFilesStayInStep)
{
    {
        auto conn = db::Connection::forFolder(tmp.path());
        testsupport::createTwoFileTables(*conn);
    }
    db::Session::closeAll();
    QRandomGenerator rng(20240611);
    const QString helper = TempFolder::helperProgram(QStringLiteral("db_helper"));
    int interrupted = 0;
    int lastCounter = 0;
    constexpr int kKills = 200;
    constexpr int kMaxKills = 50 * kKills;
    int k = 0;
    for (; k < kKills || interrupted <= kKills / 10; ++k) {
        ASSERT_LT(k, kMaxKills) << "only " << interrupted << " kills found a save under way";
        QProcess child;
        child.start(helper, {QStringLiteral("save-loop"), tmp.path(), QStringLiteral("Secret-Pass")});
        ASSERT_TRUE(child.waitForStarted(-1));
        QByteArray said;
        while (!said.contains("ready") && child.state() == QProcess::Running) {
            child.waitForReadyRead(-1);
            said += child.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("ready")) << k << ": " << child.readAllStandardError().toStdString();
        QThread::usleep(rng.bounded(40000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(-1));
        if (hotJournals() > 0) ++interrupted;

        auto conn = db::Connection::forFolder(tmp.path());
        ASSERT_TRUE(conn->secureAvailable()) << k << ": " << conn->secureError().toStdString();
        const QString problems = testsupport::checkTwoFiles(*conn);
        ASSERT_EQ(problems.toStdString(), "") << "after kill " << k;
        const int counter = conn->scalar(QStringLiteral("SELECT nextdoc FROM prefer")).toInt();
        EXPECT_GE(counter, lastCounter);
        lastCounter = counter;
        conn.reset();
        db::Session::closeAll();
    }
    EXPECT_GT(lastCounter, 0);
    std::printf("%d kills, %d during a save, %d documents saved\n", k, interrupted, lastCounter);
}

}  // namespace
