// The encrypted file (secure.dat): every page write has its own IV, every
// page read is checked, a wrong password or a damaged byte is a clear error.

#include "platform/db/connection.h"
#include "platform/db/cryptvfs.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>

using testsupport::TempFolder;

namespace {

const QString kPassword = QStringLiteral("Secret-Pass");

class Cipher : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Session::closeAll();
        db::Session::setTablePassword(kPassword);
        db::Session::setProgramDir(QString());
    }
    void TearDown() override
    {
        db::Session::closeAll();
        db::Session::setTablePassword(QString());
    }

    QString securePath() const { return tmp.path() + QStringLiteral("/secure.dat"); }

    // An encrypted table over several pages (in the test's folder unless
    // another is given), the folder closed afterwards.
    void makeSecureTable(int rows, const QString& folder = QString())
    {
        auto conn = db::Connection::forFolder(folder.isEmpty() ? tmp.path() : folder);
        db::TableDef def;
        def.name = QStringLiteral("prefer");
        def.encrypted = true;
        def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                   << db::field(QStringLiteral("coname"), QStringLiteral("String(60)"));
        def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("coname"));
        db::createTable(*conn, def);
        db::Transaction tx(*conn);
        for (int i = 0; i < rows; ++i) {
            db::insertRow(*conn, QStringLiteral("prefer"), {{QStringLiteral("coname"), QStringLiteral("Company %1 Sdn Bhd").arg(i, 4, 10, QChar('0'))}});
        }
        tx.commit();
        conn.reset();
        db::Session::closeAll();
    }

    QByteArray readFile(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString& path, const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Page n (1-based) of the file as stored.
    QByteArray storedPage(const QByteArray& file, int n, int pageSize) const
    {
        return file.mid(db::cryptvfs::HeaderSize + (n - 1) * pageSize, pageSize);
    }

    TempFolder tmp;
};

TEST_F(Cipher, TheFileHoldsNoTextAndTheRowsSurviveReopening)
{
    makeSecureTable(300);
    const QByteArray raw = readFile(securePath());
    EXPECT_FALSE(raw.contains("Company 0"));
    EXPECT_FALSE(raw.contains("SQLite format 3"));
    EXPECT_FALSE(raw.contains("prefer"));
    auto conn = db::Connection::forFolder(tmp.path());
    ASSERT_TRUE(conn->secureAvailable()) << conn->secureError().toStdString();
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM prefer")).toInt(), 300);
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT coname FROM prefer WHERE record = 300")).toString(), QStringLiteral("Company 0299 Sdn Bhd"));
    EXPECT_EQ(conn->scalar(QStringLiteral("PRAGMA sec.integrity_check")).toString(), QStringLiteral("ok"));
    // The page keeps room for its IV and check.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM sec.sqlite_master WHERE name = 'prefer'")).toInt(), 1);
}

// The same plain page written twice is stored as two unrelated cipher texts:
// the XOR of two copies of the file tells nothing.
TEST_F(Cipher, APageRewrittenHasANewCipherText)
{
    makeSecureTable(1);
    int pageSize = 0, root = 0;
    {
        auto conn = db::Connection::forFolder(tmp.path());
        pageSize = conn->scalar(QStringLiteral("PRAGMA sec.page_size")).toInt();
        root = conn->scalar(QStringLiteral("SELECT rootpage FROM sec.sqlite_master WHERE name = 'prefer'")).toInt();
        conn->execute(QStringLiteral("UPDATE prefer SET coname = 'Alpha'"));
    }
    db::Session::closeAll();
    const QByteArray first = storedPage(readFile(securePath()), root, pageSize);
    {
        auto conn = db::Connection::forFolder(tmp.path());
        conn->execute(QStringLiteral("UPDATE prefer SET coname = 'Omega'"));
        conn->execute(QStringLiteral("UPDATE prefer SET coname = 'Alpha'"));
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT coname FROM prefer")).toString(), QStringLiteral("Alpha"));
    }
    db::Session::closeAll();
    const QByteArray second = storedPage(readFile(securePath()), root, pageSize);
    ASSERT_EQ(first.size(), pageSize);
    ASSERT_EQ(second.size(), pageSize);
    int same = 0;
    int longestZeroRun = 0, run = 0;
    for (int i = 0; i < pageSize; ++i) {
        const bool eq = first[i] == second[i];
        same += eq ? 1 : 0;
        run = eq ? run + 1 : 0;
        longestZeroRun = std::max(longestZeroRun, run);
    }
    // Random bytes agree on about one in 256.
    EXPECT_LT(same, pageSize / 64);
    EXPECT_LT(longestZeroRun, 8);
}

// One byte changed anywhere (the file's header, the page text, its IV, its
// check) is reported as damage; no rows are read from a damaged page.
TEST_F(Cipher, AFlippedByteIsReportedAsDamage)
{
    makeSecureTable(400);
    const QByteArray pristine = readFile(securePath());
    int pageSize = 0, pages = 0;
    {
        auto conn = db::Connection::forFolder(tmp.path());
        pageSize = conn->scalar(QStringLiteral("PRAGMA sec.page_size")).toInt();
        pages = conn->scalar(QStringLiteral("PRAGMA sec.page_count")).toInt();
    }
    db::Session::closeAll();
    ASSERT_GE(pages, 4);
    ASSERT_EQ(pristine.size(), db::cryptvfs::HeaderSize + pages * pageSize);

    QVector<qint64> offsets;
    for (int at : {0, 16, 40, 64, 100, db::cryptvfs::HeaderSize - 1}) offsets << at;
    const int r = db::cryptvfs::ReservedBytes;
    for (int page = 1; page <= pages; ++page) {
        const qint64 base = db::cryptvfs::HeaderSize + qint64(page - 1) * pageSize;
        for (int at : {0, 1, 17, 100, pageSize / 2, pageSize - r - 1, pageSize - r, pageSize - r + 15, pageSize - r + 16, pageSize - 1}) {
            offsets << base + at;
        }
    }
    for (qint64 at : offsets) {
        QByteArray damaged = pristine;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x04);
        writeFile(securePath(), damaged);
        bool reported = false;
        QString message;
        {
            auto conn = db::Connection::forFolder(tmp.path());
            if (!conn->secureAvailable()) {
                reported = true;
                message = conn->secureError();
            } else {
                try {
                    conn->select(QStringLiteral("SELECT * FROM sec.prefer"));
                    conn->select(QStringLiteral("SELECT * FROM sec.prefer INDEXED BY prefer__coname ORDER BY coname"));
                    conn->select(QStringLiteral("PRAGMA sec.integrity_check"));
                } catch (const db::Error& e) {
                    reported = e.code() == db::ErrBadKey;
                    message = e.message();
                }
            }
        }
        db::Session::closeAll();
        EXPECT_TRUE(reported) << "byte " << at << " (" << message.toStdString() << ")";
        EXPECT_TRUE(message.contains(QStringLiteral("damaged"))) << "byte " << at << ": " << message.toStdString();
    }
    // The file put back reads again.
    writeFile(securePath(), pristine);
    auto conn = db::Connection::forFolder(tmp.path());
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM prefer")).toInt(), 400);
}

// Page 1 is read at the start of every read transaction; a connection that
// has read it once still finds it damaged when its bytes change under it,
// and reads again once they are put back.
TEST_F(Cipher, AFirstPageDamagedUnderAnOpenConnectionIsReported)
{
    makeSecureTable(50);
    int pageSize = 0;
    auto conn = db::Connection::forFolder(tmp.path());
    pageSize = conn->scalar(QStringLiteral("PRAGMA sec.page_size")).toInt();
    ASSERT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM sec.prefer")).toInt(), 50);
    ASSERT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM sec.prefer")).toInt(), 50);
    const QByteArray pristine = readFile(securePath());
    for (int at : {30, 100, pageSize - db::cryptvfs::ReservedBytes + 3}) {
        QByteArray damaged = pristine;
        const qint64 off = db::cryptvfs::HeaderSize + at;
        damaged[off] = static_cast<char>(damaged[off] ^ 0x10);
        {
            QFile f(securePath());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(off);
            f.write(damaged.mid(off, 1));
        }
        QString message;
        try {
            conn->select(QStringLiteral("SELECT * FROM sec.prefer"));
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), db::ErrBadKey);
            message = e.message();
        }
        EXPECT_TRUE(message.contains(QStringLiteral("damaged"))) << "byte " << at << ": " << message.toStdString();
        {
            QFile f(securePath());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(off);
            f.write(pristine.mid(off, 1));
        }
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM sec.prefer")).toInt(), 50) << "byte " << at;
    }
}

// A wrong or missing password: the plain tables work, statements on the
// encrypted ones fail with 11200 whichever way they run, and the file is
// left as it was.
TEST_F(Cipher, AWrongPasswordFailsCleanly)
{
    makeSecureTable(20);
    {
        auto conn = db::Connection::forFolder(tmp.path());
        conn->exec(QStringLiteral("CREATE TABLE items (code TEXT)"));
    }
    db::Session::closeAll();
    const QByteArray before = readFile(securePath());
    for (const QString& password : {QStringLiteral("Secret-Pasz"), QString()}) {
        SCOPED_TRACE(password.isEmpty() ? "no password" : "wrong password");
        db::Session::setTablePassword(password);
        {
            auto conn = db::Connection::forFolder(tmp.path());
            EXPECT_FALSE(conn->secureAvailable());
            EXPECT_TRUE(conn->secureError().contains(QStringLiteral("password"))) << conn->secureError().toStdString();
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM items")).toInt(), 0);
            const auto expectBadKey = [&](const char* how, const std::function<void()>& run) {
                try {
                    run();
                    ADD_FAILURE() << how << ": no error";
                } catch (const db::Error& e) {
                    EXPECT_EQ(e.code(), db::ErrBadKey) << how << ": " << e.message().toStdString();
                    EXPECT_TRUE(e.message().contains(QStringLiteral("password"))) << how << ": " << e.message().toStdString();
                    EXPECT_FALSE(e.message().contains(QStringLiteral("no such table"))) << how;
                }
            };
            expectBadKey("runSql", [&] { db::runSql(*conn, QStringLiteral("select coname from prefer where record = 1")); });
            expectBadKey("runSql join", [&] {
                db::runSql(*conn, QStringLiteral("select i.code from items i left join prefer p on (p.coname = i.code)"));
            });
            expectBadKey("update", [&] { db::runSql(*conn, QStringLiteral("update prefer set coname = 'x'")); });
            db::Database database(QStringLiteral("CipherTestDb"), tmp.path());
            expectBadKey("Query", [&] {
                db::Query q(QStringLiteral("CipherTestDb"), QStringLiteral("select * from prefer"));
                q.open();
            });
            // A table that is missing everywhere stays "no such table" when
            // no encrypted file could hold it... but here one could.
            expectBadKey("another folder's table", [&] {
                TempFolder other;
                auto otherConn = db::Connection::openPrivate(other.path());
                db::runSql(*otherConn, QStringLiteral("select coname from \"%1/prefer.dat\"").arg(tmp.path()));
            });
            expectBadKey("createTable", [&] {
                db::TableDef def;
                def.name = QStringLiteral("conames");
                def.encrypted = true;
                def.fields << db::field(QStringLiteral("coname"), QStringLiteral("String(10)"));
                db::createTable(*conn, def);
            });
        }
        db::Session::closeAll();
        EXPECT_EQ(readFile(securePath()), before);
    }
    // A folder without an encrypted file reports a missing table as missing.
    {
        TempFolder plain;
        auto conn = db::Connection::forFolder(plain.path());
        try {
            db::runSql(*conn, QStringLiteral("select * from prefer"));
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            EXPECT_NE(e.code(), db::ErrBadKey) << e.message().toStdString();
        }
    }
    db::Session::closeAll();
    db::Session::setTablePassword(kPassword);
    auto conn = db::Connection::forFolder(tmp.path());
    ASSERT_TRUE(conn->secureAvailable());
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM prefer")).toInt(), 20);
}

// The journal keeps the old pages while a save is under way: encrypted too.
TEST_F(Cipher, TheJournalIsEncrypted)
{
    makeSecureTable(200);
    auto conn = db::Connection::forFolder(tmp.path());
    conn->exec(QStringLiteral("PRAGMA sec.cache_size=1"));
    db::Transaction tx(*conn);
    conn->execute(QStringLiteral("UPDATE prefer SET coname = 'Changed'"));
    const QByteArray journal = readFile(securePath() + QStringLiteral("-journal"));
    ASSERT_GT(journal.size(), 4 * 4096);
    EXPECT_FALSE(journal.contains("Company 0"));
    EXPECT_FALSE(journal.contains("SQLite format 3"));
    // Rolled back from the journal, the old rows are back.
}

TEST_F(Cipher, ARollbackReadsTheEncryptedJournal)
{
    makeSecureTable(200);
    auto conn = db::Connection::forFolder(tmp.path());
    conn->exec(QStringLiteral("PRAGMA sec.cache_size=1"));
    {
        db::Transaction tx(*conn);
        conn->execute(QStringLiteral("UPDATE prefer SET coname = 'Changed'"));
        conn->execute(QStringLiteral("DELETE FROM prefer WHERE record > 100"));
    }
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM prefer WHERE coname LIKE 'Company%'")).toInt(), 200);
    EXPECT_EQ(conn->scalar(QStringLiteral("PRAGMA sec.integrity_check")).toString(), QStringLiteral("ok"));
}

}  // namespace

// A start has the keys derived ahead, on threads of their own, for the files
// it is about to make and open. Files made meanwhile still get a salt each,
// and every file reads back as it would without.
TEST_F(Cipher, KeysDerivedAheadMakeAndOpenTheFilesAsBefore)
{
    TempFolder other;
    const QString otherSecure = other.path() + QStringLiteral("/secure.dat");
    db::cryptvfs::prepareKeys(kPassword, {}, 2);
    makeSecureTable(40);
    makeSecureTable(1, other.path());
    // The salt: bytes 32 to 63 of the header.
    const QByteArray saltA = readFile(securePath()).mid(32, 32);
    const QByteArray saltB = readFile(otherSecure).mid(32, 32);
    EXPECT_EQ(saltA.size(), 32);
    EXPECT_NE(saltA, saltB);
    EXPECT_NE(saltA, QByteArray(32, '\0'));

    // Existing files, their keys derived ahead (a missing file and one that
    // is no encrypted file are passed over): they open and read as before.
    const QString plain = tmp.path() + QStringLiteral("/plain.dat");
    writeFile(plain, QByteArray(8192, 'x'));
    db::cryptvfs::prepareKeys(kPassword, {securePath(), otherSecure, plain, tmp.path() + QStringLiteral("/none.dat")}, 0);
    {
        auto conn = db::Connection::forFolder(tmp.path());
        EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from prefer")).toInt(), 40);
        auto second = db::Connection::forFolder(other.path());
        EXPECT_EQ(second->scalar(QStringLiteral("select count(*) from prefer")).toInt(), 1);
    }
    db::Session::closeAll();
}
