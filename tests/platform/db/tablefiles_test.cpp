// The table files as stored, copied under the engine's locks: a folder's
// pair replaced by another folder's (its own salt and keys) is read by a
// connection that had the folder open, and a lock held elsewhere refuses
// the exclusive hold.

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/tablefiles.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

const QString kPassword = QStringLiteral("Secret-Pass");

class TableFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    QByteArray stored(db::TableFiles& F, const QString& Name)
    {
        QByteArray b(static_cast<int>(F.size(Name)), '\0');
        EXPECT_TRUE(F.read(Name, 0, b.data(), b.size()));
        return b;
    }
    testsupport::TempFolder tmp_;
};

TEST_F(TableFilesTest, AnotherFoldersPairIsReadByAnOpenConnection)
{
    const QString a = makeFolder("a", "First");
    const QString b = makeFolder("b", "Second");
    db::Database reader(QString(), a);
    reader.setPrivate(true);
    reader.connect();
    EXPECT_EQ(db::runSql(reader, "select name from prefer").rows.value(0).value(0).toString(), "First");

    QByteArray tables, secure;
    {
        db::TableFiles from(b, db::TableFiles::Shared);
        tables = stored(from, "tables.dat");
        secure = stored(from, "secure.dat");
        EXPECT_EQ(tables.left(16), QByteArray("SQLite format 3\0", 16));
    }
    {
        db::TableFiles to(a, db::TableFiles::Exclusive, 1000);
        const quint32 tablesCounter = to.changeCounter("tables.dat"), secureCounter = to.changeCounter("secure.dat");
        to.write("tables.dat", 0, tables.constData(), tables.size());
        to.truncate("tables.dat", tables.size());
        to.write("secure.dat", 0, secure.constData(), secure.size());
        to.truncate("secure.dat", secure.size());
        to.sync("tables.dat");
        to.sync("secure.dat");
        EXPECT_EQ(stored(to, "secure.dat"), secure);
        // Both folders were made alike: their counters are equal, so the
        // reader's cached pages would pass for current.
        to.moveChangeCounter("tables.dat", tablesCounter);
        to.moveChangeCounter("secure.dat", secureCounter);
    }
    // The reader's keys follow the new header's salt.
    EXPECT_EQ(db::runSql(reader, "select name from prefer").rows.value(0).value(0).toString(), "Second");
    EXPECT_EQ(db::runSql(reader, "select name from area").rows.value(0).value(0).toString(), "Second");
    EXPECT_EQ(db::checkTableFiles(a), QString());
}

TEST_F(TableFilesTest, AReaderElsewhereKeepsTheExclusiveHoldOff)
{
    const QString a = makeFolder("a", "First");
    db::Database other(QString(), a);
    other.setPrivate(true);
    other.connect();
    db::Transaction reading(other, db::Transaction::Deferred);
    db::runSql(other, "select count(*) from area");
    EXPECT_THROW(db::TableFiles(a, db::TableFiles::Exclusive, 100), db::Error);
    // A shared hold goes beside the reader.
    db::TableFiles shared(a, db::TableFiles::Shared, 100);
    EXPECT_GT(shared.size("tables.dat"), 0);
    EXPECT_THROW(shared.write("tables.dat", 0, "x", 1), db::Error);
}

}  // namespace
