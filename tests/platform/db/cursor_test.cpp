// The read path: the forward cursor, runSql and Query give the same typed
// values; rows held as SQLite gave them are typed when read, and edits of a
// result are kept; a worker thread works on a connection of its own while
// the main thread reads.

#include "platform/db/connection.h"
#include "platform/db/cursor.h"
#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/table.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Builds a table with one field of each kind the read routes must type: BCD(2), Integer, Date,
// DateTime, Boolean and a Memo, with an AutoInc record.
db::TableDef transDef()
{
    db::TableDef def;
    def.name = QStringLiteral("trans");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("code"), QStringLiteral("String(10)"))
               << db::field(QStringLiteral("amt"), QStringLiteral("BCD(2)"))
               << db::field(QStringLiteral("qty"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("trandate"), QStringLiteral("Date"))
               << db::field(QStringLiteral("stamp"), QStringLiteral("DateTime"))
               << db::field(QStringLiteral("ob"), QStringLiteral("Boolean"))
               << db::field(QStringLiteral("note"), QStringLiteral("Memo"));
    // The index on code is the one the table walk below selects by the name "code".
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("code"));
    return def;
}

// Each test starts from a fresh folder whose trans table holds three rows: A1 with every field
// filled, B2 whose Memo holds a date's text and whose date is left empty, and C3 with only its
// code. Later tests lean on these: C3's null qty drops it from "qty >= 0", and B2 is the only row
// with a small amount.
class ReadPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is made first; the three inserts then run as one script in a single runSql
        // call.
        db::createTable(data, transDef());
        db::runSql(data,
                   "insert into trans (code, amt, qty, trandate, stamp, ob, note) values "
                   "('A1', 10.25, 3, '2024-03-31', '2024-03-31 14:05:00', True, 'first'); "
                   "insert into trans (code, amt, qty, note) values ('B2', -5.5, 0, '2024-01-01'); "
                   "insert into trans (code) values ('C3')");
    }
    // Closes every session before the members are destroyed, so no connection is left open on the
    // folder as it goes.
    void TearDown() override { db::Session::closeAll(); }

    testsupport::TempFolder temp;
    // Declared after temp because members are built in declaration order, so temp.path() already
    // exists when data is built.
    db::Database data{QStringLiteral("ReadPathData"), temp.path()};
};

// Nine columns: seven stored ones and two computed ones (amt * 2, qty > 1) whose types have to
// come from their expressions. Ordering by record makes row n the same row on every route.
const char* kSelect = "select code, amt, qty, trandate, stamp, ob, note, amt * 2 as twice, qty > 1 as many "
                      "from trans order by record";

TEST_F(ReadPath, CursorRunSqlAndQueryGiveTheSameTypedValues)
{
    const db::Result result = db::runSql(data, kSelect);
    // The Query finds the fixture's Database by the name it was given.
    db::Query query(QStringLiteral("ReadPathData"), kSelect);
    query.open();
    db::Cursor cursor(data, kSelect);
    ASSERT_EQ(cursor.columnCount(), 9);
    ASSERT_EQ(result.fields.size(), 9);
    int row = 0;
    // The cursor drives the loop; the query is moved along with it by query.next() at the end of
    // each pass.
    while (cursor.next()) {
        ASSERT_LT(row, result.rows.size());
        ASSERT_FALSE(query.eof());
        for (int c = 0; c < cursor.columnCount(); ++c) {
            const QVariant v = cursor.value(c);
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(row).arg(cursor.columns()[c]).toStdString());
            EXPECT_EQ(result.fields[c].type, cursor.fields()[c].type);
            EXPECT_EQ(query.field(c).dataType(), cursor.fields()[c].type);
            // The type is checked on its own because two QVariants of different numeric types can
            // still compare equal.
            EXPECT_EQ(v.typeId(), result.rows[row][c].typeId());
            EXPECT_EQ(v, result.rows[row][c]);
            EXPECT_EQ(v, query.field(c).value());
        }
        query.next();
        ++row;
    }
    // Three rows, as inserted in SetUp.
    EXPECT_EQ(row, 3);
    EXPECT_TRUE(query.eof());

    // The first row, typed: no date as text, no Boolean as 0/1.
    const db::Row& first = result.rows[0];
    // BCD(2) reads as a double and Integer as a qlonglong.
    EXPECT_EQ(first[1], QVariant(10.25));
    EXPECT_EQ(first[2], QVariant(qlonglong(3)));
    EXPECT_EQ(first[3], QVariant(QDate(2024, 3, 31)));
    EXPECT_EQ(first[4], QVariant(QDateTime(QDate(2024, 3, 31), QTime(14, 5))));
    EXPECT_EQ(first[5], QVariant(true));
    // Column 8 is qty > 1; A1's qty of 3 gives true, typed as a Boolean rather than the number 1.
    EXPECT_EQ(first[8], QVariant(true));
    // A Memo that holds a date's text stays text.
    EXPECT_EQ(result.rows[1][6], QVariant(QStringLiteral("2024-01-01")));
    // Nulls stay null whatever the type.
    for (int c : {1, 2, 3, 4, 5}) EXPECT_TRUE(result.rows[2][c].isNull()) << c;
}

// The script's update runs first, and the cursor holds the result of its final select. The
// parameter is named :cCode in the SQL and cCode in the map.
TEST_F(ReadPath, CursorOfAScriptReadsItsLastSelect)
{
    db::Cursor cursor(data, "update trans set qty = 7 where code = 'C3'; select qty from trans where code = :cCode",
                      {{"cCode", "C3"}});
    ASSERT_TRUE(cursor.hasResult());
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.value("qty"), QVariant(qlonglong(7)));
    EXPECT_FALSE(cursor.next());
    // A column name the result lacks throws instead of giving an empty value.
    EXPECT_THROW(cursor.value("nosuch"), db::Error);

    // A script with no select has no result and no rows, but still counts the one row (C3) the
    // update touched.
    db::Cursor none(data, "update trans set qty = 8 where code = 'C3'");
    EXPECT_FALSE(none.hasResult());
    EXPECT_FALSE(none.next());
    EXPECT_EQ(none.rowsAffected(), 1);
}

TEST_F(ReadPath, APragmaThatReadsASettingGivesItAsARow)
{
    db::runSql(data, "pragma cache_size=-1234");
    for (const bool streamed : {false, true}) {
        db::Cursor cursor(data, "pragma cache_size");
        cursor.setStreamed(streamed);
        ASSERT_TRUE(cursor.next()) << streamed;
        EXPECT_EQ(cursor.value(0).toLongLong(), -1234) << streamed;
        EXPECT_FALSE(cursor.next());
    }
    EXPECT_EQ(db::runSql(data, "pragma temp_store").rows.size(), 1);
    // A pragma that sets is still run for its effect alone.
    db::runSql(data, "pragma cache_size=-2000");
    // rows.value(0).value(0) gives an empty QVariant instead of going out of range when no row
    // came back, so a missing row fails the check rather than crashing.
    EXPECT_EQ(db::runSql(data, "pragma cache_size").rows.value(0).value(0).toLongLong(), -2000);
}

// Statements and rewrites are kept for reuse by their text: a change of a
// table's definition or of a memory table's columns must reach the next run
// of the same text, and the statements kept stay bounded.
TEST_F(ReadPath, KeptStatementsAndRewritesFollowSchemaChanges)
{
    // a and b start as integers, so a + b is 1 + 2 = 3.
    db::runSql(data, "create table pair (a integer, b integer); insert into pair (a, b) values (1, 2)");
    const char* sum = "select a + b as v from pair";
    EXPECT_EQ(db::runSql(data, sum).rows.value(0).value(0).toString(), "3");
    db::runSql(data, "alter table pair redefine a varchar(5), redefine b varchar(5)");
    // The same text runs again after the redefine; a rewrite kept from the integer definition
    // would still give "3".
    EXPECT_EQ(db::runSql(data, sum).rows.value(0).value(0).toString(), "12") << "texts are joined once a and b are texts";

    // The C string escapes yield the quoted name "\memory\m".
    const char* memory = "select * from \"\\memory\\m\"";
    // The first select into makes the memory table with one column; the next one remakes it with
    // two, and a cursor on the same text must then see both.
    db::runSql(data, "select code into \"\\memory\\m\" from trans");
    EXPECT_EQ(db::Cursor(data, memory).columns(), QStringList{"code"});
    db::runSql(data, "select code, qty into \"\\memory\\m\" from trans");
    {
        db::Cursor again(data, memory);
        EXPECT_EQ(again.columns(), QStringList({"code", "qty"}));
        ASSERT_TRUE(again.next());
        // 3 is A1's qty.
        EXPECT_EQ(again.value("qty"), QVariant(qlonglong(3)));
    }

    // Twice as many distinct texts as the idle limit, so kept statements have to be dropped along
    // the way.
    for (int i = 0; i < 2 * db::Connection::kIdleStatements; ++i) {
        db::runSql(data, QStringLiteral("select qty + %1 from trans where code = 'A1'").arg(i));
    }
    EXPECT_LE(data.connection().idleStatements(), db::Connection::kIdleStatements);
    // A text that was dropped still runs correctly: A1's qty 3 plus 1 is 4.
    EXPECT_EQ(db::runSql(data, "select qty + 1 from trans where code = 'A1'").rows.value(0).value(0).toInt(), 4);
}

// Another connection (here a worker's) changing definitions must reach what
// this connection kept from the old ones: rewrites, result columns and the
// layouts of its inserts.
TEST_F(ReadPath, KeptWorkFollowsDefinitionsChangedByAnotherConnection)
{
    db::runSql(data, "create table pair (a integer, b integer); insert into pair (a, b) values (1, 2)");
    const char* sum = "select a + b as v from pair";
    const char* one = "select * from trans where code = 'A1'";
    EXPECT_EQ(db::runSql(data, sum).rows.value(0).value(0).toString(), "3");
    // select * gives trans's eight fields before the change.
    EXPECT_EQ(db::runSql(data, one).fields.size(), 8);
    // An insert made now lets this connection keep a layout for trans built from the old
    // definition.
    db::insertRow(data, QStringLiteral("trans"), {{QStringLiteral("code"), QStringLiteral("FIRST")}});
    auto elsewhere = [&](const char* sql) {
        std::string error;
        // The exception is caught inside the thread because one escaping a std::thread's function
        // ends the program through std::terminate.
        std::thread worker([&] {
            try {
                db::runSql(data, sql);
            } catch (const std::exception& e) {
                error = e.what();
            }
            db::Session::closeAll();
        });
        worker.join();
        // Inside a lambda returning void, ASSERT_EQ returns only from the lambda.
        ASSERT_EQ(error, "");
    };

    elsewhere("alter table pair redefine a varchar(5), redefine b varchar(5)");
    EXPECT_EQ(db::runSql(data, sum).rows.value(0).value(0).toString(), "12");

    // code is widened from 10 to 20 characters and a ninth field, extra, is added at the end.
    elsewhere("alter table trans redefine code varchar(20), add extra varchar(4)");
    const db::Result widened = db::runSql(data, one);
    ASSERT_EQ(widened.fields.size(), 9);
    EXPECT_EQ(widened.fields[8].name, "extra");
    // Written with the old layout, the code would be cut to ten characters.
    db::insertRow(data, QStringLiteral("trans"), {{QStringLiteral("code"), QStringLiteral("ABCDEFGHIJKLMNOPQRST")}});
    // A count of 1 shows the whole twenty-character code was stored.
    EXPECT_EQ(db::runSql(data, "select count(*) from trans where code = 'ABCDEFGHIJKLMNOPQRST'").rows.value(0).value(0).toInt(), 1);
}

TEST_F(ReadPath, ACursorClosedEarlyLetsOthersWrite)
{
    // A second, private connection with a 100 ms busy timeout, so a lock still held by the cursor
    // makes its update fail quickly instead of waiting long.
    db::Database other(QString(), temp.path());
    other.setPrivate(true);
    other.setBusyTimeout(100);
    db::Cursor cursor(data, "select code from trans order by record");
    ASSERT_TRUE(cursor.next());
    cursor.close();
    EXPECT_NO_THROW(db::runSql(other, "update trans set qty = 1"));
}

// A streamed cursor keeps its statement stepping, so the other connection's write fails while it
// runs and succeeds once the last row has been read.
TEST_F(ReadPath, AStreamedCursorGivesTheSameRowsAndLetsGoAtItsEnd)
{
    const db::Result result = db::runSql(data, kSelect);
    db::Database other(QString(), temp.path());
    other.setPrivate(true);
    other.setBusyTimeout(100);
    db::Cursor cursor(data, kSelect);
    cursor.setStreamed(true);
    int row = 0;
    while (cursor.next()) {
        ASSERT_LT(row, result.rows.size());
        for (int c = 0; c < cursor.columnCount(); ++c) EXPECT_EQ(cursor.value(c), result.rows[row][c]) << row << c;
        // The statement is read as it steps: others wait until it is done.
        if (row == 0) {
            EXPECT_THROW(db::runSql(other, "update trans set qty = 1"), db::Error);
        }
        ++row;
    }
    EXPECT_EQ(row, 3);
    // Past the end, next() stays false.
    EXPECT_FALSE(cursor.next());
    EXPECT_NO_THROW(db::runSql(other, "update trans set qty = 1"));
}

// Counts this process's open descriptors from /proc/self/fd, which exists only on Linux.
// QDir::System is needed so links to pipes and sockets are counted too. Only differences between
// two calls are used.
int openFiles()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

TEST_F(ReadPath, HeldRowsPastTheMemoryLimitReadBackFromATemporaryFile)
{
    db::TableDef def;
    def.name = QStringLiteral("spill");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc")) << db::field(QStringLiteral("n"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("r"), QStringLiteral("Float")) << db::field(QStringLiteral("t"), QStringLiteral("Memo"))
               << db::field(QStringLiteral("b"), QStringLiteral("Blob"));
    def.indexes << db::primaryIndex(QStringLiteral("RecordID"));
    db::createTable(data, def);
    // Nulls in every column now and then, texts of every length (some far
    // larger than a block), blobs with zero bytes.
    auto expected = [](int i) {
        db::Row row(4);
        if (i % 7) row[0] = static_cast<int>(i * 1000003 % 2000000011) - 1000000000;
        if (i % 5) row[1] = i / 8.0 - 3;
        if (i % 11) row[2] = QStringLiteral("Ünï %1 ").arg(i).repeated(i % 50 == 1 ? 400 : i % 9);
        // The length is passed explicitly so the leading zero byte is kept; built from the pointer
        // alone, the array would stop at that zero.
        if (i % 13) row[3] = QByteArray("\0\xff\x01", 3).repeated(i % 6 + 1);
        return row;
    };
    // All 400 rows go in one transaction.
    constexpr int kRows = 400;
    {
        db::Transaction tx(data);
        for (int i = 0; i < kRows; ++i) {
            const db::Row v = expected(i);
            db::insertRow(data, "spill", {{"n", v[0]}, {"r", v[1]}, {"t", v[2]}, {"b", v[3]}});
        }
        tx.commit();
    }
    const char* select = "select n, r, t, b from spill order by record";
    db::Database other(QString(), temp.path());
    other.setPrivate(true);
    other.setBusyTimeout(100);
    // The default limit, 4096 bytes and 0. The expected descriptor counts assume the default keeps
    // all 400 rows in memory, while the two small limits put them in one temporary file.
    for (qsizetype limit : {db::Cursor::kHeldMemoryLimit, qsizetype(4096), qsizetype(0)}) {
        SCOPED_TRACE(limit);
        const int filesBefore = openFiles();
        db::Cursor cursor(data, select);
        cursor.setHeldMemoryLimit(limit);
        int i = 0;
        while (cursor.next()) {
            ASSERT_LT(i, kRows);
            const db::Row want = expected(i);
            for (int c = 0; c < 4; ++c) {
                // Nullness is checked separately because values are compared only where a value is
                // expected.
                EXPECT_EQ(cursor.isNull(c), want[c].isNull()) << i << " " << c;
                if (!want[c].isNull()) {
                    EXPECT_EQ(cursor.value(c), want[c]) << i << " " << c;
                }
            }
            if (i == 0) {
                // Held in memory or on file, nothing locks the folder.
                EXPECT_EQ(openFiles(), filesBefore + (limit < 100000 ? 1 : 0));
                EXPECT_NO_THROW(db::runSql(other, "update trans set qty = 1"));
            }
            ++i;
        }
        EXPECT_EQ(i, kRows);
        // Once the rows run out, the temporary file is closed.
        EXPECT_EQ(openFiles(), filesBefore);
        // Closed half-way, the file goes with it.
        db::Cursor half(data, select);
        half.setHeldMemoryLimit(limit);
        ASSERT_TRUE(half.next());
        ASSERT_TRUE(half.next());
        EXPECT_EQ(half.value(2), expected(1)[2]);
        half.close();
        EXPECT_EQ(openFiles(), filesBefore);
        EXPECT_FALSE(half.next());
    }
}

// (i*7919) % 40000 visits every key from 0 to 39999 exactly once, because 7919 shares no factor
// with 40000 = 2^6·5^4. That makes the descending order begin at 39999. printf('%0200d', i) pads
// each row with 200 characters, so the sort is large.
TEST_F(ReadPath, ABoundedSortSpillsToFileGivesTheSameRowsAndPutsTheCacheBack)
{
    db::Connection& conn = data.connection();
    conn.exec(QStringLiteral("create table big (k integer, pad text); "
                             "with recursive c(i) as (select 1 union all select i+1 from c where i<40000) "
                             "insert into big select (i*7919)%40000, printf('%0200d', i) from c"));
    const QVariant cacheBefore = conn.scalar(QStringLiteral("PRAGMA main.cache_size"));
    // The keys in the order read, and SQLite's memory at most above what it
    // held before the read.
    auto read = [&](qsizetype limit, sqlite3_int64& extra) {
        sqlite3_int64 start = 0, high = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &start, &high, 1);
        db::Cursor c(data, QStringLiteral("select k, pad from big order by k desc"));
        c.setSortMemoryLimit(limit);
        QVector<int> keys;
        while (c.next()) keys << c.value(0).toInt();
        sqlite3_int64 now = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &high, 0);
        extra = high - start;
        return keys;
    };
    sqlite3_int64 whole = 0, bounded = 0;
    // As used here, a limit of 0 leaves the sort unbounded.
    const QVector<int> inMemory = read(0, whole);
    ASSERT_EQ(inMemory.size(), 40000);
    EXPECT_EQ(inMemory.first(), 39999);
    EXPECT_TRUE(std::is_sorted(inMemory.rbegin(), inMemory.rend()));
    EXPECT_EQ(read(1024 * 1024, bounded), inMemory);
    EXPECT_GT(whole, 6 * 1024 * 1024);
    // With a 1 MiB bound, the peak must stay below 2 MiB, against more than 6 MiB unbounded, and
    // the cache_size must be back as it was.
    EXPECT_LT(bounded, 2 * 1024 * 1024);
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA main.cache_size")), cacheBefore);
    {
        // A bound above the cache leaves it as it is.
        const db::SortMemoryBound loose(conn, qsizetype(1) << 40);
        EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA main.cache_size")), cacheBefore);
        const db::SortMemoryBound tight(conn, 2 * 1024 * 1024);
        EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA main.cache_size")).toInt(), -2048);
    }
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA main.cache_size")), cacheBefore);
}

// Edits are kept in the Query's rows only, beside rows still held as SQLite gave them.
TEST_F(ReadPath, EditedQueryRowsKeepTheirValuesBesideRowsNotRead)
{
    db::Query query(QStringLiteral("ReadPathData"), kSelect);
    query.open();
    query.next();
    query.edit();
    // open() sits on A1, so next() moves to B2, whose amount becomes 1.01.
    query.fieldByName("amt").setAsFloat(1.005);  // rounded as a BCD(2) field
    // The text is read as day/month/year, giving 15 February 2024.
    query.fieldByName("trandate").setAsString("15/02/2024");
    query.post();
    query.append();
    query.fieldByName("code").setAsString("NEW");
    query.fieldByName("ob").setAsBoolean(false);
    query.post();
    query.first();
    EXPECT_EQ(query.fieldByName("code").asString(), "A1");
    query.next();
    EXPECT_DOUBLE_EQ(query.fieldByName("amt").asFloat(), 1.01);
    EXPECT_EQ(query.fieldByName("trandate").asDate(), QDate(2024, 2, 15));
    // B2's Memo, never edited, still reads as its text.
    EXPECT_EQ(query.fieldByName("note").asString(), "2024-01-01");
    query.last();
    EXPECT_EQ(query.fieldByName("code").asString(), "NEW");
    // A Boolean set to false is kept as false, not as null.
    EXPECT_FALSE(query.fieldByName("ob").isNull());
    EXPECT_EQ(query.recordCount(), 4);
    // A filter and a Locate look at rows typed or not alike.
    query.setFilter("amt < 5");
    query.setFiltered(true);
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.fieldByName("code").asString(), "B2");
    query.setFiltered(false);
    // A1 was never edited, so the Locate has to compare a date against a row that was held
    // untyped.
    EXPECT_TRUE(query.locate("trandate", QDate(2024, 3, 31)));
    EXPECT_EQ(query.fieldByName("code").asString(), "A1");
    // None of it reached the table.
    EXPECT_EQ(db::runSql(data, "select amt from trans where code = 'B2'").rows[0][0], QVariant(-5.5));
}

// Adds 700 rows with codes K699 down to K000, so insertion order runs against code order. Together
// with the three SetUp rows that makes 703 rows.
TEST_F(ReadPath, TableWalkSeesEveryRowInEachOrderAcrossBlocks)
{
    {
        db::Transaction tx(data);
        for (int i = 0; i < 700; ++i) {
            // The codes are zero-padded to three digits, so text order matches number order.
            db::insertRow(data, "trans", {{"code", QStringLiteral("K%1").arg(699 - i, 3, 10, QLatin1Char('0'))}, {"qty", i}});
        }
        tx.commit();
    }
    db::Table table(QStringLiteral("ReadPathData"), QStringLiteral("trans"));
    table.open();
    // An empty index name walks in stored order; "code" must give codes that never decrease.
    for (const QString& index : {QString(), QStringLiteral("code")}) {
        SCOPED_TRACE(index.toStdString());
        table.setIndexName(index);
        table.setFilter("qty >= 0");
        table.setFiltered(true);
        int rows = 0;
        QString previous;
        for (table.first(); !table.eof(); table.next()) {
            const QString code = table.fieldByName("code").asString();
            if (!index.isEmpty()) {
                EXPECT_LE(previous, code);
            }
            previous = code;
            ++rows;
        }
        // Of the 703 rows, 702 pass the filter, because C3's null qty fails "qty >= 0"; B2's qty
        // of 0 passes.
        EXPECT_EQ(rows, 702);  // C3 has no qty
        table.setFiltered(false);
    }
    // A row changed behind the walk is read afresh.
    table.setIndexName(QString());
    table.first();
    db::runSql(data, "update trans set code = 'CHANGED' where code = 'A1'");
    table.next();
    table.prior();
    EXPECT_EQ(table.fieldByName("code").asString(), "CHANGED");
}

// Float, short and bool values count as numbers; numeric text and an invalid QVariant do not.
TEST(Values, NumbersOfEveryWidthSortAsNumbersInAGrid)
{
    EXPECT_TRUE(db::isNumber(QVariant(2.5f)));
    EXPECT_TRUE(db::isNumber(QVariant(short(2))));
    EXPECT_TRUE(db::isNumber(QVariant(true)));
    EXPECT_FALSE(db::isNumber(QVariant(QStringLiteral("10"))));
    EXPECT_FALSE(db::isNumber(QVariant()));
}

// Each case builds the stored form as a raw cell and as a QVariant, and both must type the same
// way. Some cases are odd on purpose: 30 February, a day/month date, 24:00:00.
TEST(Values, StoredFormsReadTheSameByEitherRoute)
{
    struct Case {
        const char* type;
        QVariant stored;
    };
    const Case cases[] = {
        {"Date", QStringLiteral("2024-02-29")},      {"Date", QStringLiteral("2024-02-30")},
        {"Date", QStringLiteral("29/02/2024")},      {"Date", QStringLiteral("2024-02-29 10:00:00")},
        {"DateTime", QStringLiteral("2024-02-29 23:59:59")}, {"DateTime", QStringLiteral("2024-02-29")},
        {"DateTime", QStringLiteral("2024-02-29 24:00:00")}, {"Boolean", qlonglong(2)},
        {"Boolean", 0.0},                            {"Integer", 2.6},
        {"Integer", QStringLiteral("12")},           {"BCD(2)", qlonglong(4)},
        {"String(5)", qlonglong(42)},                {"String(5)", 1.5},
    };
    for (const Case& c : cases) {
        const db::FieldDef f = db::field(QStringLiteral("f"), QString::fromLatin1(c.type));
        db::RawCell cell;
        // text is declared outside the switch so the buffer cell.data points to stays alive until
        // fieldValue has read it.
        QByteArray text;
        switch (c.stored.typeId()) {
            case QMetaType::LongLong:
                // The codes 1, 2 and 3 match SQLite's storage classes for integer, float and text.
                cell.type = 1;
                cell.integer = c.stored.toLongLong();
                break;
            case QMetaType::Double:
                cell.type = 2;
                cell.real = c.stored.toDouble();
                break;
            default:
                text = c.stored.toString().toUtf8();
                cell.type = 3;
                cell.data = text.constData();
                // size is the length in UTF-8 bytes, not in characters.
                cell.size = static_cast<int>(text.size());
                break;
        }
        EXPECT_EQ(db::fieldValue(f, cell), db::fieldValue(f, c.stored)) << c.type << " " << c.stored.toString().toStdString();
    }
}

// ---------------------------------------------------------------- workers

class Worker : public ::testing::Test {
protected:
    // Sets up three tables: a posting header, its lines linked by hdrecno, and a one-row counter
    // seeded with 1 as the next posting number.
    void SetUp() override
    {
        db::TableDef header;
        header.name = QStringLiteral("gltranhd");
        header.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                      << db::field(QStringLiteral("tranno"), QStringLiteral("Integer"))
                      << db::field(QStringLiteral("total"), QStringLiteral("BCD(2)"));
        header.indexes << db::primaryIndex(QStringLiteral("RecordID"));
        db::TableDef lines;
        lines.name = QStringLiteral("gltran");
        lines.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                     << db::field(QStringLiteral("hdrecno"), QStringLiteral("Integer"))
                     << db::field(QStringLiteral("amount"), QStringLiteral("BCD(2)"));
        lines.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("hdrecno"));
        db::TableDef counter;
        counter.name = QStringLiteral("counter");
        counter.fields << db::field(QStringLiteral("nexttran"), QStringLiteral("Integer"));
        counter.indexes << db::primaryIndex(QStringLiteral("RecordID"));
        for (const auto& def : {header, lines, counter}) db::createTable(company, def);
        db::runSql(company, "insert into counter (nexttran) values (1)");
    }
    void TearDown() override { db::Session::closeAll(); }

    testsupport::TempFolder temp;
    db::Database company{QStringLiteral("WorkerData"), temp.path()};
};

// A posting on a worker: draws a number, writes a header and its lines, in
// one transaction on the program's database object.
void post(db::Database& company, int lines)
{
    // Drawing the number, bumping the counter, and writing the header and lines all happen in one
    // transaction, so a reader sees a whole posting or none of it.
    db::Transaction tx(company);
    const qint64 tranno = db::runSql(company, "select nexttran from counter").rows[0][0].toLongLong();
    db::runSql(company, "update counter set nexttran = nexttran + 1");
    // The header goes in first to get the record number its lines point to, and its total is
    // filled in once the lines are summed. For 3 lines: 1.25 + 2.5 + 3.75 = 7.5.
    const qint64 header = db::insertRow(company, "gltranhd", {{"tranno", tranno}, {"total", 0.0}});
    double total = 0;
    for (int i = 1; i <= lines; ++i) {
        db::insertRow(company, "gltran", {{"hdrecno", header}, {"amount", i * 1.25}});
        total += i * 1.25;
    }
    db::runSql(company, "update gltranhd set total = :nTotal where record = :nRecord",
               {{"nTotal", total}, {"nRecord", header}});
    tx.commit();
}

TEST_F(Worker, APostingOnAWorkerRunsOnItsOwnConnectionWhileTheMainThreadReads)
{
    // Kept so the worker's connection can be shown to differ from the main thread's.
    db::Connection* mainConnection = &company.connection();
    // Atomics, because the worker writes these while the main thread reads them.
    std::atomic<db::Connection*> workerConnection{nullptr};
    std::atomic<bool> done{false};
    std::atomic<int> posted{0};
    // Read only after join(), which orders it after the worker's writes.
    std::string workerError;
    constexpr int kPostings = 40;
    std::thread worker([&] {
        try {
            workerConnection = &company.connection();
            for (int i = 0; i < kPostings; ++i) {
                // Postings get 1 to 5 lines in turn.
                post(company, 1 + i % 5);
                ++posted;
            }
            // A dataset opened on the worker reads through the worker's
            // connection too.
            db::Table lines(QStringLiteral("WorkerData"), QStringLiteral("gltran"));
            lines.open();
            if (lines.recordCount() == 0) workerError = "the worker's table sees no lines";
        } catch (const std::exception& e) {
            workerError = e.what();
        }
        // The worker closes its sessions before it signals it is done.
        db::Session::closeAll();
        done = true;
    });
    // The main thread reads meanwhile: every posting it sees is whole.
    int reads = 0;
    // Keeps reading until the worker finishes, with at least one read even if the worker finishes
    // first.
    while (!done || reads == 0) {
        const db::Result r = db::runSql(company,
                                        "select h.record, h.total, (select sum(amount) from gltran l where "
                                        "l.hdrecno = h.record) as lines from gltranhd h where h.total <> 0");
        // Every header the main thread can see with a nonzero total must match the sum of its
        // lines.
        for (const db::Row& row : r.rows) EXPECT_DOUBLE_EQ(row[1].toDouble(), row[2].toDouble()) << row[0].toInt();
        db::Query q(QStringLiteral("WorkerData"), "select count(*) as n from gltranhd");
        q.open();
        EXPECT_LE(q.fieldByName("n").asInteger(), kPostings);
        ++reads;
    }
    worker.join();
    EXPECT_EQ(workerError, "");
    // The worker had a connection of its own, and the main thread still has its original one.
    EXPECT_NE(workerConnection.load(), nullptr);
    EXPECT_NE(workerConnection.load(), mainConnection);
    EXPECT_EQ(&company.connection(), mainConnection);
    EXPECT_EQ(posted, kPostings);
    // Since the counter started at 1 and each posting took the next number, 40 postings give 40
    // headers, 40 distinct numbers and a highest number of 40.
    const db::Result r = db::runSql(company, "select count(*) as n, count(distinct tranno) as d, max(tranno) as m from gltranhd");
    EXPECT_EQ(r.rows[0][0].toInt(), kPostings);
    EXPECT_EQ(r.rows[0][1].toInt(), kPostings);
    EXPECT_EQ(r.rows[0][2].toInt(), kPostings);
    EXPECT_TRUE(db::integrityCheck(company));
}

}  // namespace
