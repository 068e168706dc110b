// A company folder shared by several users: the files the program makes in
// it are never opened through a link planted in their place (the link's
// target is left as it was), and they are made with the user's umask and the
// folder's group, so that the group can write them.

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/folderswap.h"
#include "platform/db/maintenancemark.h"
#include "platform/db/sql.h"
#include "platform/db/workstations.h"
#include "platform/sys/fileops.h"
#include "platform/sys/files.h"
#include "platform/sys/ownfiles.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <vector>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kTargetBytes = "a file of somebody else's\n";

QByteArray path8(const QString& Path)
{
    return QFile::encodeName(Path);
}

// This program's workstation record's name in Folder, without its suffix.
QString recordBase(const QString& Folder)
{
    return Folder + "/.workstations/" + db::Session::workstationName() + "-" + QString::number(::getpid());
}

// What the record sink was told.
QStringList& told()
{
    static QStringList t;
    return t;
}

void save(db::Database& D, const QString& Code)
{
    db::Transaction t(D);
    db::runSql(D, "insert into t (code) values (:c)", {{"c", Code}});
    t.commit();
}

mode_t modeOf(const QString& Path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path8(Path).constData(), &st), 0) << Path.toStdString();
    return st.st_mode;
}

gid_t groupOf(const QString& Path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path8(Path).constData(), &st), 0) << Path.toStdString();
    return st.st_gid;
}

}  // namespace

// Each file the program makes in the folder, with a link planted in its
// place that points at a file (or folder) outside: what the program does
// there is refused with the link named, and the target is as it was.
TEST(SharedFolder, ALinkInPlaceOfAFileTheProgramMakesIsRefusedAndItsTargetUntouched)
{
    db::setRecordProblemSink([](const QString& Text) { told() << Text; });
    struct Case {
        const char* what;
        QString name;        // in the folder
        bool folderTarget;   // the link points at a folder
        std::function<QString(const QString& Folder)> run;  // what the program said
    };
    const std::vector<Case> cases{
        {"maintenance mark", "maintain.lck", false,
         [](const QString& Folder) {
             try {
                 db::MaintenanceMark mark(Folder, "The ledger rebuild", "ACCOUNTS-1");
                 return QString("marked");
             } catch (const db::Error& e) {
                 return e.message();
             }
         }},
        {"workstation record's temporary file", "", false,
         [](const QString&) { return QString(); }},  // filled below: its name has the process number
        {"workstation records' folder", ".workstations", true,
         [](const QString& Folder) {
             db::WorkstationRecord record(Folder);
             return told().join("\n");
         }},
        {"table file", "tables.dat", false,
         [](const QString& Folder) {
             db::Database d("LinkedTables", Folder);
             d.setPrivate(true);
             try {
                 d.connect();
                 return QString("opened");
             } catch (const db::Error& e) {
                 return e.message();
             }
         }},
        {"table file's journal", "tables.dat-journal", false,
         [](const QString& Folder) {
             // Looked for on opening (a journal left by a crash is rolled
             // back), made by a save.
             db::Database d("LinkedJournal", Folder);
             d.setPrivate(true);
             QString said;
             try {
                 d.connect();
                 save(d, "after");
                 said = "saved";
             } catch (const db::Error& e) {
                 said = e.message();
             }
             d.disconnect();
             return said;
         }},
        {"restore's intent record", ".restore-stage/intent.part", false,
         [](const QString& Folder) {
             QDir().mkpath(db::swapNewFilesFolder(Folder));
             testsupport::writeFile(db::swapNewFilesFolder(Folder) + "/tables.dat", "new");
             const db::SwapOutcome out = db::swapStagedFiles(Folder, {"tables.dat"});
             return out.done ? QString("swapped") : out.error;
         }},
        {"one-line file (the version mark)", "version.chk", false,
         [](const QString& Folder) {
             try {
                 sys::writeLineFile(Folder + "/version.chk", "2023.1.03");
                 return QString("written");
             } catch (const sys::FileError& e) {
                 return QString::fromUtf8(e.what());
             }
         }},
        {"folder of the mailed statements", "pdffiles", true,
         [](const QString& Folder) {
             QString problem;
             return sys::makeOwnFolder(Folder + "/pdffiles", &problem) ? QString("made") : problem;
         }},
        {"restore's staging folder", ".restore-stage", true,
         [](const QString& Folder) {
             db::removeSwapStaging(Folder);
             return QFileInfo::exists(Folder + "/.restore-stage") || sys::isLink(Folder + "/.restore-stage")
                        ? QString("kept")
                        : QString("removed, as a link: .restore-stage");
         }},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        told().clear();
        testsupport::TempFolder t;
        const QString folder = QFileInfo(t.sub("company")).canonicalFilePath();
        if (c.name.isEmpty()) {
            QDir().mkpath(folder + "/.workstations");
            c.name = recordBase(folder).mid(folder.size() + 1) + ".tmp";
            c.run = [](const QString& Folder) {
                db::WorkstationRecord record(Folder);
                EXPECT_EQ(db::otherWorkstations(Folder), QStringList());
                return told().join("\n");
            };
        }
        if (c.name == "tables.dat-journal") {
            db::Database d("Before", folder);
            d.setPrivate(true);
            d.connect();
            db::runSql(d, "create table t (code char(10))");
            d.disconnect();
        }
        // The target, outside the folder.
        const QString target = t.sub("elsewhere") + (c.folderTarget ? QString() : QString("/target"));
        if (!c.folderTarget) testsupport::writeFile(target, kTargetBytes);
        const QStringList targetFiles = QDir(t.sub("elsewhere")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString link = folder + "/" + c.name;
        QDir().mkpath(QFileInfo(link).absolutePath());
        ASSERT_EQ(::symlink(path8(target).constData(), path8(link).constData()), 0) << link.toStdString();

        const QString said = c.run(folder);
        EXPECT_TRUE(said.contains(c.name)) << said.toStdString();
        if (!c.folderTarget) {
            EXPECT_EQ(testsupport::readFile(target), kTargetBytes);
        }
        EXPECT_EQ(QDir(t.sub("elsewhere")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), targetFiles);
        // Whatever stands at the name now, it is no file of the target's.
        if (QFileInfo::exists(link) && !sys::isLink(link)) {
            EXPECT_NE(QFileInfo(link).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
        }
    }
    db::setRecordProblemSink({});
}

// The program's own files take 0666 (0777 for a folder) less the user's
// umask and, in a setgid folder, the folder's group: with umask 002 the
// group can write every one of them, so another user of the group can save,
// mark and record; with 022 they are the user's alone, as the user asked.
// (Real second users cannot be made here; the modes are what decides.)
TEST(SharedFolder, FilesFollowTheUmaskAndTheSetgidFoldersGroup)
{
    db::Session::setTablePassword("Shared-Secret");
    for (const mode_t mask : {mode_t(002), mode_t(022)}) {
        SCOPED_TRACE(mask);
        testsupport::TempFolder t;
        const QString folder = QFileInfo(t.sub("company")).canonicalFilePath();
        // Another group than the user's own where allowed (root may), so that
        // the folder's group shows.
        gid_t group = ::getegid();
        if (::geteuid() == 0 && ::chown(path8(folder).constData(), static_cast<uid_t>(-1), 100) == 0) group = 100;
        ASSERT_EQ(::chmod(path8(folder).constData(), 02775), 0);
        const mode_t old = ::umask(mask);
        {
            db::Database d("Modes", folder);
            d.setPrivate(true);
            d.setMarksOpen(true);
            d.connect();
            db::runSql(d, "create table t (code char(10))");
            db::MaintenanceMark mark(folder, "The ledger rebuild", "ACCOUNTS-1");
            const QString temp = sys::createTempFile(folder, "nc");
            ASSERT_FALSE(temp.isEmpty());
            QDir().mkpath(db::swapStagingFolder(folder));
            ASSERT_TRUE(sys::writeWholeFile(db::swapStagingFolder(folder) + "/intent", "swap 1\nend\n"));
            // A journal exists while a save is under way (rolled back when the
            // guard goes).
            auto tr = std::make_unique<db::Transaction>(d);
            db::runSql(d, "insert into t (code) values ('open')");
            const QString record = recordBase(folder) + ".ws";
            for (const QString& file : {folder + "/tables.dat", folder + "/secure.dat", folder + "/tables.dat-journal",
                                        folder + "/maintain.lck", record, temp, db::swapStagingFolder(folder) + "/intent"}) {
                SCOPED_TRACE(file.toStdString());
                EXPECT_EQ(modeOf(file) & 07777, 0666 & ~mask);
                EXPECT_EQ(groupOf(file), group);
            }
            // Folders inherit the setgid bit and so the group.
            for (const QString& sub : {folder + "/.workstations", db::swapStagingFolder(folder)}) {
                SCOPED_TRACE(sub.toStdString());
                EXPECT_EQ(modeOf(sub) & 07777, 02000 | (0777 & ~mask));
                EXPECT_EQ(groupOf(sub), group);
            }
            tr.reset();
            db::removeSwapStaging(folder);
            QFile::remove(temp);
            d.disconnect();
        }
        ::umask(old);
    }
    db::Session::setTablePassword(QString());
}

// A record names the user the program runs as, and the others' refusal
// names it too.
TEST(SharedFolder, ARecordNamesTheUser)
{
    testsupport::TempFolder t;
    const QString folder = QFileInfo(t.sub("company")).canonicalFilePath();
    db::WorkstationRecord mine(folder);
    const QString record = recordBase(folder) + ".ws";
    EXPECT_EQ(testsupport::readFile(record), (db::Session::workstationName() + "\n" + sys::userName() + "\n").toUtf8());
    // Seen from another program of the same folder (another record, held).
    QDir().mkpath(folder + "/.workstations");
    const QString other = folder + "/.workstations/ACCOUNTS-2-1.ws";
    testsupport::writeFile(other, "ACCOUNTS-2\nalice\n");
    const int fd = ::open(path8(other).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // flock is per open file: a lock of this descriptor is another holder.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(db::otherWorkstations(folder), QStringList{"ACCOUNTS-2 (user alice)"});
    ::close(fd);
    EXPECT_EQ(db::otherWorkstations(folder), QStringList());
}

// A program that holds the records' folder without a record of its own (its
// user may read the folder but not write in it) is seen, though not by
// name; this program's own hold is no other's, and it keeps it.
TEST(SharedFolder, AProgramWithoutARecordIsSeenByItsHold)
{
    testsupport::TempFolder t;
    const QString folder = QFileInfo(t.sub("company")).canonicalFilePath();
    db::WorkstationRecord mine(folder);
    EXPECT_EQ(db::otherWorkstations(folder), QStringList());
    // flock is per open file: a lock of this descriptor is another holder.
    const int other = ::open(path8(folder + "/.workstations").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    EXPECT_EQ(db::otherWorkstations(folder), QStringList{db::unrecordedWorkstation()});
    EXPECT_EQ(db::otherWorkstations(folder), QStringList{db::unrecordedWorkstation()});
    ::close(other);
    EXPECT_EQ(db::otherWorkstations(folder), QStringList());
    // This program still holds the folder after the tests.
    const int probe = ::open(path8(folder + "/.workstations").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
}

// The mark of a job whose program died is stale whoever made it, even when
// this user may not write the file (made by another user, mode 0444 here);
// a mark that cannot be written because the disk is full says so.
TEST(SharedFolder, AStaleMarkOfAnotherUserAndAFullDisk)
{
    testsupport::TempFolder t;
    const QString folder = QFileInfo(t.sub("company")).canonicalFilePath();
    const QString mark = folder + "/maintain.lck";
    testsupport::writeFile(mark, "The ledger rebuild\nACCOUNTS-2\n");
    ASSERT_EQ(::chmod(path8(mark).constData(), 0444), 0);
    EXPECT_EQ(db::maintenanceRefusal(folder), "");
    testsupport::writeFile(mark, "The ledger rebuild\nACCOUNTS-2\n");
    ASSERT_EQ(::chmod(path8(mark).constData(), 0444), 0);
    {
        db::MaintenanceMark mine(folder, "The year-end closing", "ACCOUNTS-1");
        EXPECT_EQ(testsupport::readFile(mark), "The year-end closing\nACCOUNTS-1\n");
    }
    EXPECT_FALSE(QFileInfo::exists(mark));

    sys::injectFileFault(sys::FileOp::Write, 1, false);
    try {
        db::MaintenanceMark full(folder, "The ledger rebuild", "ACCOUNTS-1");
        ADD_FAILURE() << "marked on a full disk";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "The company folder cannot be marked as under maintenance (" + mark + " cannot be written: the disk is full)");
    }
    sys::clearFileFaults();
    EXPECT_FALSE(QFileInfo::exists(mark));
}

namespace {

// Runs Body in a process of its own as the user Uid of the group Gid with
// the umask Mask; its exit code: 0 when Body returned true.
int asUser(uid_t Uid, gid_t Gid, mode_t Mask, const std::function<bool()>& Body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t groups[] = {Gid};
        if (::setgroups(1, groups) != 0 || ::setgid(Gid) != 0 || ::setuid(Uid) != 0) ::_exit(3);
        ::umask(Mask);
        bool ok = false;
        try {
            ok = Body();
        } catch (const db::Error& e) {
            std::fprintf(stderr, "user %u: %s\n", unsigned(Uid), qPrintable(e.message()));
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Two user accounts of one group on a setgid folder, each with umask 002:
// each opens the company (keeping its record), saves and runs a job (the
// mark) in turn. A mark left by one user's job that died, made under umask
// 022 so that the other may not write it, is stale for the other.
TEST(SharedFolder, TwoUsersOfTheGroupSaveInTurn)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    testsupport::TempFolder t;
    ASSERT_EQ(::chmod(path8(t.path()).constData(), 0755), 0);
    const QString folder = QFileInfo(t.sub("company")).canonicalFilePath();
    const gid_t group = 4242;
    ASSERT_EQ(::chown(path8(folder).constData(), 0, group), 0);
    ASSERT_EQ(::chmod(path8(folder).constData(), 02770), 0);
    const auto work = [&folder](const QString& Code) {
        return [folder, Code] {
            db::Database d("TwoUsers", folder);
            d.setPrivate(true);
            d.setMarksOpen(true);
            d.connect();
            if (!QFileInfo::exists(recordBase(folder) + ".ws")) return false;
            db::runSql(d, "create table if not exists t (code char(10))");
            save(d, Code);
            {
                db::MaintenanceMark mark(folder, "The ledger rebuild", "ACCOUNTS-" + Code);
                save(d, Code + "-job");
            }
            d.disconnect();
            return true;
        };
    };
    EXPECT_EQ(asUser(4201, group, 002, work("1")), 0);
    EXPECT_EQ(asUser(4202, group, 002, work("2")), 0);
    EXPECT_EQ(asUser(4201, group, 002, work("3")), 0);
    // A job of the first user dies holding its mark (made 0644).
    EXPECT_EQ(asUser(4201, group, 022, [&folder] {
                  new db::MaintenanceMark(folder, "The year-end closing", "ACCOUNTS-1");
                  return true;  // ends without letting it go
              }),
              0);
    ASSERT_EQ(modeOf(folder + "/maintain.lck") & 0777, 0644);
    EXPECT_EQ(asUser(4202, group, 002, work("4")), 0);
    db::Database d("TwoUsersSeen", folder);
    d.setPrivate(true);
    d.connect();
    EXPECT_EQ(db::runSql(d, "select count(*) from t").rows.value(0).value(0).toInt(), 8);
    d.disconnect();
}

// At umask 022 the records' folder is the first user's alone: a second user
// who opens the company makes no record, yet its program is seen by the
// restore of another (not by name) for as long as it has the company open.
TEST(SharedFolder, AUserWhoCannotWriteTheRecordsIsStillSeen)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    testsupport::TempFolder t;
    ASSERT_EQ(::chmod(path8(t.path()).constData(), 0755), 0);
    const QString folder = QFileInfo(t.sub("company")).canonicalFilePath();
    const gid_t group = 4242;
    ASSERT_EQ(::chown(path8(folder).constData(), 0, group), 0);
    ASSERT_EQ(::chmod(path8(folder).constData(), 02770), 0);
    ASSERT_EQ(asUser(4201, group, 022, [&folder] {
                  db::WorkstationRecord first(folder);
                  return QFileInfo::exists(recordBase(folder) + ".ws");
              }),
              0);
    ASSERT_EQ(modeOf(folder + "/.workstations") & 0777, 0755);

    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t groups[] = {group};
        if (::setgroups(1, groups) != 0 || ::setgid(group) != 0 || ::setuid(4202) != 0) ::_exit(3);
        ::umask(022);
        db::WorkstationRecord second(folder);
        // No record of its own: it waits with the company open.
        const char said = QFileInfo::exists(recordBase(folder) + ".ws") ? 'r' : 'n';
        char end = 0;
        if (::write(ready[1], &said, 1) != 1 || ::read(done[0], &end, 1) != 1) ::_exit(4);
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    EXPECT_EQ(said, 'n');
    EXPECT_EQ(db::otherWorkstations(folder), QStringList{db::unrecordedWorkstation()});
    ASSERT_EQ(::write(done[1], "q", 1), 1);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(db::otherWorkstations(folder), QStringList());
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}
