// The maintenance mark of a company folder: while another workstation holds
// it, a save is refused at once with the job and the workstation named, and
// so is a second maintenance job; a mark whose holder is gone is cleared by
// the next look; the holder's own saves go on. Another workstation never
// finds a mark without its job and workstation, not even while it is made.

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/maintenancemark.h"
#include "platform/db/sql.h"
#include "platform/sys/fileops.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Another workstation's mark: the file it writes, locked as it keeps it.
struct ForeignMark {
    int fd = -1;
    explicit ForeignMark(const QString& Folder)
    {
        fd = ::open(QFile::encodeName(Folder + "/maintain.lck").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const QByteArray content = "The ledger rebuild\nACCOUNTS-2\n";
        EXPECT_EQ(::write(fd, content.constData(), content.size()), content.size());
    }
    void gone()  // the holder ends without its clean-up: the file stays
    {
        ::close(fd);
        fd = -1;
    }
    ~ForeignMark()
    {
        if (fd >= 0) ::close(fd);
    }
};

// A mark of another workstation at the moment it is named: written whole
// and locked under the name it was made under, linked to the mark's name,
// the first name not yet let go.
struct NamingMark {
    int fd = -1;
    explicit NamingMark(const QString& Folder)
    {
        const QByteArray making = QFile::encodeName(Folder + "/maintain.lck.2a.new");
        fd = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const QByteArray content = "The ledger rebuild\nACCOUNTS-2\n";
        EXPECT_EQ(::write(fd, content.constData(), content.size()), content.size());
        EXPECT_EQ(::link(making.constData(), QFile::encodeName(Folder + "/maintain.lck").constData()), 0);
    }
    void gone()
    {
        ::close(fd);
        fd = -1;
    }
    ~NamingMark()
    {
        if (fd >= 0) ::close(fd);
    }
};

// The files in the folder, hidden ones too.
QStringList filesIn(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// What a save of another program on the folder is told: the refusal, or
// an empty text when it finds no mark.
QString lookFromElsewhere(const QString& Folder)
{
    QProcess p;
    p.start(testsupport::TempFolder::helperProgram(QStringLiteral("db_helper")),
            {QStringLiteral("mark-refusal"), Folder});
    p.waitForFinished(-1);
    const QString said = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("no look: ") + p.errorString() + QString::fromUtf8(p.readAllStandardError());
    return said;
}

// While it lives, another program looks at the folder before each
// operation of the file layer, and what it was told is kept.
class LooksAtEachFileOp {
public:
    explicit LooksAtEachFileOp(const QString& Folder)
    {
        sys::setFileOpHook([this, Folder](sys::FileOp) { said << lookFromElsewhere(Folder); });
    }
    ~LooksAtEachFileOp() { stop(); }
    void stop() { sys::setFileOpHook(nullptr); }
    QStringList said;
};

void save(db::Database& D, const QString& Code)
{
    db::Transaction t(D);
    db::runSql(D, "insert into t (code) values (:c)", {{"c", Code}});
    t.commit();
}

}  // namespace

TEST(MaintenanceMark, SavesAndJobsOfOtherWorkstationsAreRefusedAtOnce)
{
    testsupport::TempFolder folder;
    db::Database d("MarkTest", folder.path());
    d.setPrivate(true);
    d.connect();
    db::runSql(d, "create table t (code char(10))");
    save(d, "before");

    const QString expected =
        "The company is under maintenance: The ledger rebuild is running on workstation ACCOUNTS-2. Please try again when it has finished.";
    {
        ForeignMark other(folder.path());
        int waits = 0;
        db::LockWaitNotice notice([&] { ++waits; });
        try {
            save(d, "during");
            ADD_FAILURE() << "a save went through during another workstation's rebuild";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), db::ErrMaintenance);
            EXPECT_EQ(e.message(), expected);
        }
        EXPECT_EQ(waits, 0) << "refused only after waiting";
        try {
            db::MaintenanceMark mine(folder.path(), "The year-end closing", "ACCOUNTS-1");
            ADD_FAILURE() << "a second maintenance job started";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), expected);
        }
        other.gone();
        // The holder is gone: the next save clears its mark and goes through.
        save(d, "after");
        EXPECT_FALSE(QFile::exists(folder.path() + "/maintain.lck"));
    }
    {
        db::MaintenanceMark mine(folder.path(), "The ledger rebuild", "ACCOUNTS-1");
        EXPECT_TRUE(QFile::exists(folder.path() + "/maintain.lck"));
        EXPECT_EQ(db::maintenanceRefusal(folder.path()), "");
        save(d, "own");  // the job's own saves
    }
    EXPECT_FALSE(QFile::exists(folder.path() + "/maintain.lck"));
    EXPECT_EQ(db::runSql(d, "select count(*) from t").rows.value(0).value(0).toInt(), 3);
    d.disconnect();
}

// Another program looks at the folder at each step of making the mark that
// goes through the file layer (the write of its job and workstation), and
// again once it is made. Whatever the mark was made over, what it finds is
// no mark yet, or the mark with its job and workstation: never a mark that
// names neither. Nothing is left of the making, nor of what was there.
TEST(MaintenanceMark, AnotherProgramNeverFindsTheMarkWithoutItsJobAndWorkstation)
{
    const QString expected =
        "The company is under maintenance: The ledger rebuild is running on workstation ACCOUNTS-1. Please try again "
        "when it has finished.";
    struct Start {
        const char* what;
        std::function<void(const QString& Folder)> leave;
    };
    const QVector<Start> starts{
        {"an empty folder", [](const QString&) {}},
        {"the mark of a job that died",
         [](const QString& Folder) {
             testsupport::writeFile(Folder + "/maintain.lck", "The year-end closing\nACCOUNTS-3\n");
         }},
        {"a mark being made by a program that died",
         [](const QString& Folder) {
             testsupport::writeFile(Folder + "/maintain.lck.7f.new", "The year-end closing\nACCOUNTS-3\n");
         }},
        {"a mark named by a program that died before letting go of its first name",
         [](const QString& Folder) {
             testsupport::writeFile(Folder + "/maintain.lck.7f.new", "The year-end closing\nACCOUNTS-3\n");
             ASSERT_EQ(::link(QFile::encodeName(Folder + "/maintain.lck.7f.new").constData(),
                              QFile::encodeName(Folder + "/maintain.lck").constData()),
                       0);
         }},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        testsupport::TempFolder folder;
        start.leave(folder.path());
        LooksAtEachFileOp looks(folder.path());
        {
            db::MaintenanceMark mark(folder.path(), "The ledger rebuild", "ACCOUNTS-1");
            looks.stop();
            EXPECT_EQ(lookFromElsewhere(folder.path()), expected);
            EXPECT_EQ(filesIn(folder.path()), QStringList{"maintain.lck"});
        }
        EXPECT_FALSE(looks.said.isEmpty()) << "the mark was made without a look";
        for (const QString& said : looks.said) EXPECT_TRUE(said.isEmpty() || said == expected) << said.toStdString();
        EXPECT_EQ(filesIn(folder.path()), QStringList()) << filesIn(folder.path()).join(' ').toStdString();
    }
}

// At the moment another workstation's mark is named it has two names: it is
// that workstation's mark all the same, refusing saves and jobs with its
// job and workstation, and its first name is left to it. Once its program
// is gone, the next mark clears both names.
TEST(MaintenanceMark, AMarkBeingNamedIsItsHoldersAndAfterItsEndIsCleared)
{
    testsupport::TempFolder folder;
    const QString expected =
        "The company is under maintenance: The ledger rebuild is running on workstation ACCOUNTS-2. Please try again "
        "when it has finished.";
    NamingMark other(folder.path());
    EXPECT_EQ(db::maintenanceRefusal(folder.path()), expected);
    try {
        db::MaintenanceMark mine(folder.path(), "The year-end closing", "ACCOUNTS-1");
        ADD_FAILURE() << "a second maintenance job started";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), expected);
    }
    EXPECT_EQ(filesIn(folder.path()), QStringList({"maintain.lck", "maintain.lck.2a.new"}));
    other.gone();
    EXPECT_EQ(db::maintenanceRefusal(folder.path()), "");
    {
        db::MaintenanceMark mine(folder.path(), "The year-end closing", "ACCOUNTS-1");
        EXPECT_EQ(filesIn(folder.path()), QStringList{"maintain.lck"});
        EXPECT_EQ(testsupport::readFile(folder.path() + "/maintain.lck"), "The year-end closing\nACCOUNTS-1\n");
    }
    EXPECT_EQ(filesIn(folder.path()), QStringList());
}
