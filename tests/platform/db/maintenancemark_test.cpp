// The maintenance mark of a company folder: while another workstation holds
// it, a save is refused at once with the job and the workstation named, and
// so is a second maintenance job; a mark whose holder is gone is cleared by
// the next look; the holder's own saves go on.

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/maintenancemark.h"
#include "platform/db/sql.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>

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
