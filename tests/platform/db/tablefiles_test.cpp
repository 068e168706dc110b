// The table files as stored, copied under the engine's locks, and a lock
// held elsewhere refusing the exclusive hold.

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/tablefiles.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The table password is set for every test and cleared after it; the encrypted table in each
// folder depends on it.
const QString kPassword = QStringLiteral("Secret-Pass");

class TableFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Closes any sessions left open by earlier tests before setting the password. TearDown
        // closes them again and resets the password to empty, so tests share neither open files
        // nor the password.
        db::Session::closeAll();
        db::Session::setTablePassword(kPassword);
    }
    void TearDown() override
    {
        db::Session::closeAll();
        db::Session::setTablePassword(QString());
    }
    // A folder with one plain and one encrypted table, each holding Name.
    QString makeFolder(const QString& Sub, const QString& Name)
    {
        const QString folder = tmp_.sub(Sub);
        db::Database d(QString(), folder);
        d.setPrivate(true);
        d.connect();
        // Makes area unencrypted and prefer encrypted in one private folder, each holding one row
        // with Name.
        for (const bool secret : {false, true}) {
            db::TableDef def;
            def.name = secret ? QStringLiteral("prefer") : QStringLiteral("area");
            def.encrypted = secret;
            def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc")) << db::field(QStringLiteral("name"), QStringLiteral("String(40)"));
            db::createTable(d, def);
            db::insertRow(d, def.name, {{QStringLiteral("name"), Name}});
        }
        return folder;
    }
    // Reads a stored file whole by asking its size first; a failed read counts as a test failure.
    QByteArray stored(db::TableFiles& F, const QString& Name)
    {
        QByteArray b(static_cast<int>(F.size(Name)), '\0');
        EXPECT_TRUE(F.read(Name, 0, b.data(), b.size()));
        return b;
    }
    testsupport::TempFolder tmp_;
};

TEST_F(TableFilesTest, ASharedHoldReadsThePairAsStored)
{
    const QString a = makeFolder("a", "First");
    db::TableFiles from(a, db::TableFiles::Shared);
    const QByteArray tables = stored(from, "tables.dat");
    // The plain file begins with the standard SQLite header, and a shared hold reads exactly the
    // bytes on disk.
    EXPECT_EQ(tables.left(16), QByteArray("SQLite format 3\0", 16));
    QFile onDisk(a + "/tables.dat");
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_EQ(tables, onDisk.readAll());
    // secure.dat is read as stored (its cipher text), not as the engine sees it.
    EXPECT_NE(stored(from, "secure.dat").left(16), QByteArray("SQLite format 3\0", 16));
    char tail[20];
    // The read starts 10 bytes before the end but asks for 20, so it runs past the end and must
    // fail.
    EXPECT_FALSE(from.read("tables.dat", tables.size() - 10, tail, sizeof tail));
}

TEST_F(TableFilesTest, AReaderElsewhereKeepsTheExclusiveHoldOff)
{
    const QString a = makeFolder("a", "First");
    db::Database other(QString(), a);
    other.setPrivate(true);
    other.connect();
    // A deferred transaction that has run a select holds a read on the folder's tables, and that
    // read keeps the exclusive hold below from being taken.
    db::Transaction reading(other, db::Transaction::Deferred);
    db::runSql(other, "select count(*) from area");
    EXPECT_THROW(db::TableFiles(a, db::TableFiles::Exclusive, 100), db::Error);
    // A shared hold goes beside the reader.
    db::TableFiles shared(a, db::TableFiles::Shared, 100);
    EXPECT_GT(shared.size("tables.dat"), 0);
}

}  // namespace
