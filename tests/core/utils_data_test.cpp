// Data-set and SQL routines on a small company folder: posting inside and
// outside a transaction, key look-ups with their not-found values and the
// state they put back, throw-away queries and scratch tables.

#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/table.h"
#include "platform/ui/windowkit.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Builds the stock table used by every test here, with an auto-increment record, a code declared
// upper case, a BCD(2) price and a nullable date; the indexes named "code" and "name" are the ones
// that setIndexName and the FindKey calls refer to by name.
db::TableDef stockDef()
{
    db::TableDef def;
    def.name = QStringLiteral("stock");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("code"), QStringLiteral("String(10) upper case"))
               << db::field(QStringLiteral("name"), QStringLiteral("String(30)"))
               << db::field(QStringLiteral("qty"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("price"), QStringLiteral("BCD(2)"))
               << db::field(QStringLiteral("hide"), QStringLiteral("Boolean"))
               << db::field(QStringLiteral("since"), QStringLiteral("Date"));
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("code"))
                << db::index(QStringLiteral("name"));
    return def;
}

// Each test gets a fresh folder holding the stock table with four rows, reached through the
// connection named "MyData", with a recording window kit installed; TearDown puts back the current
// folder and closes every session.
class DataRoutines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scratch-table tests change the process's current folder, so it is saved here and
        // restored in TearDown before later tests run.
        savedCwd = QDir::currentPath();
        db::createTable(conn, stockDef());
        // The rows go in out of code and name order, so record, code and name order all differ:
        // B200 gets record 1 and C300 record 4, which LocateInt on "name;qty" relies on.
        // Quantities 40+7+0+15 add to the 62 that QueryInt expects, and Dowel has qty 0 and a null
        // date.
        struct Row {
            const char* code;
            const char* name;
            int qty;
            double price;
            bool hide;
            QDate since;
        } rows[] = {
            {"B200", "Bolt", 40, 0.35, false, QDate(2024, 1, 5)},
            {"A100", "Anchor", 7, 12.5, true, QDate(2023, 11, 30)},
            {"D400", "Dowel", 0, 0.1, false, QDate()},
            {"C300", "Clamp", 15, 4.75, false, QDate(2024, 2, 29)},
        };
        // These inserts run outside any transaction, so the seed rows are visible to the second
        // connection in rowsSeenElsewhere.
        for (const Row& r : rows) {
            db::insertRow(conn, "stock",
                          {{"code", r.code}, {"name", r.name}, {"qty", r.qty}, {"price", r.price}, {"hide", r.hide},
                           {"since", r.since}});
        }
    }
    // The folder is restored before sessions close, so closing never happens with a test's scratch
    // folder current.
    void TearDown() override
    {
        QDir::setCurrent(savedCwd);
        db::Session::closeAll();
    }

    // The table's rows as another workstation reads them.
    int rowsSeenElsewhere(const QString& where)
    {
        // A second, private connection on the same folder counts only what another connection can
        // see: a row posted inside myData's open transaction counts 0 here until it commits. An
        // empty result gives an invalid QVariant, read as 0.
        db::Database other(QString(), tmp.path());
        other.setPrivate(true);
        return db::runSql(other, "select count(*) as n from stock where " + where).rows.value(0).value(0).toInt();
    }

    // Members initialise in declaration order, so the temp folder exists before myData opens it;
    // the kit is declared before kitScope, so the scope installs a kit that is already
    // constructed.
    testsupport::TempFolder tmp;
    db::Database myData{"MyData", tmp.path()};
    db::Database& conn = myData;
    // Reads the first column of the first row; a statement that returns no rows gives an invalid
    // QVariant rather than failing.
    QVariant scalar(const QString& statement) { return db::runSql(myData, statement).rows.value(0).value(0); }
    // Records the cursor calls made by routines under test; ExecuteSqlRunsUnderTheHourglass checks
    // the exact sequence, and the scratch-table test checks that none are made.
    ui::RecordingWindowKit kit;
    ui::WindowKitScope kitScope{&kit};
    QString savedCwd;
};

// ---------------------------------------------------------------- posting

TEST_F(DataRoutines, PostTableEditsBrowseRowsAndPostsInsertedOnes)
{
    db::Table t("MyData", "stock");
    t.setIndexName("code");
    t.open();
    // The row is found on the code index; PostTable in browse state must leave the row unchanged
    // and the row count at 4.
    ASSERT_TRUE(t.findKey({"B200"}));
    PostTable(t);  // browse state: edited and posted unchanged
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    EXPECT_EQ(t.fieldByName("name").asString(), "Bolt");
    EXPECT_EQ(scalar("select count(*) from stock").toInt(), 4);

    t.edit();
    t.fieldByName("qty").setAsInteger(41);
    PostTable(t);  // already editing: posted as it is
    EXPECT_EQ(rowsSeenElsewhere("code = 'B200' and qty = 41"), 1);

    // The code is set in lower case; the field's upper-case rule makes it stored as E500, which is
    // what rowsSeenElsewhere looks for.
    t.append();
    t.fieldByName("code").setAsString("e500");
    t.fieldByName("name").setAsString("Eyebolt");
    PostTable(t);
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    // Outside a transaction the row is there for everyone at once.
    EXPECT_EQ(rowsSeenElsewhere("code = 'E500'"), 1);
}

TEST_F(DataRoutines, PostTableInsideATransactionWaitsForItsEnd)
{
    db::Table t("MyData", "stock");
    t.open();
    // The transaction starts after the table is open, so the posts below belong to it: the own
    // connection sees F600 at once, another does not, and rollback removes it.
    myData.startTransaction();
    t.append();
    t.fieldByName("code").setAsString("F600");
    PostTable(t);
    EXPECT_EQ(scalar("select count(*) from stock where code = 'F600'").toInt(), 1);
    EXPECT_EQ(rowsSeenElsewhere("code = 'F600'"), 0);
    myData.rollback();
    EXPECT_EQ(scalar("select count(*) from stock where code = 'F600'").toInt(), 0);

    myData.startTransaction();
    t.append();
    t.fieldByName("code").setAsString("G700");
    PostTable(t);
    // After commit the same kind of post becomes visible to the second connection.
    myData.commit();
    EXPECT_EQ(rowsSeenElsewhere("code = 'G700'"), 1);
}

TEST_F(DataRoutines, PostQueryPostsIntoTheResultOnly)
{
    // Ordered by code, the query opens on A100, whose qty is 7 in the table; editing it to 99 and
    // posting changes only the result, as the next check on the table shows.
    db::Query q("MyData", "select code, qty from stock order by code");
    q.open();  // on A100
    q.edit();
    q.fieldByName("qty").setAsInteger(99);
    PostQuery(q);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    EXPECT_EQ(q.fieldByName("qty").asInteger(), 99);
    EXPECT_EQ(scalar("select qty from stock where code = 'A100'").toInt(), 7);

    // After moving to B200, PostQuery in browse state leaves the position and the count of 4 rows
    // as they were.
    q.next();
    PostQuery(q);  // browse state
    EXPECT_EQ(q.fieldByName("code").asString(), "B200");
    EXPECT_EQ(q.recordCount(), 4);
}

// ---------------------------------------------------------------- key look-ups

TEST_F(DataRoutines, FindKeyReadsTheFieldOrGivesItsNotFoundValue)
{
    // The table is never opened here; each FindKey call opens and closes it, as the final check
    // that it is inactive shows. The not-found values differ by type: "", -1, false, 0.0 and
    // 1900-01-01.
    db::Table t("MyData", "stock");
    EXPECT_EQ(FindKeyStr("C300", t, "code", "name", true), "Clamp");
    EXPECT_EQ(FindKeyInt("B200", t, "code", "qty", true), 40);
    EXPECT_TRUE(FindKeyBool("A100", t, "code", "hide", true));
    EXPECT_DOUBLE_EQ(FindKeyFloat("C300", t, "code", "price", true), 4.75);
    EXPECT_EQ(FindKeyDate("C300", t, "code", "since", true), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(FindKeyInt("Dowel", t, "name", "qty", true), 0);  // found, and 0: not the not-found value

    EXPECT_EQ(FindKeyStr("Z999", t, "code", "name", true), "");
    EXPECT_EQ(FindKeyInt("Z999", t, "code", "qty", true), -1);
    EXPECT_FALSE(FindKeyBool("Z999", t, "code", "hide", true));
    EXPECT_EQ(FindKeyFloat("Z999", t, "code", "price", true), 0.0);
    EXPECT_EQ(FindKeyDate("Z999", t, "code", "since", true), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    // The key is the index's value exactly.
    EXPECT_EQ(FindKeyStr("bolt", t, "name", "code", true), "");
    EXPECT_FALSE(t.active());
}

TEST_F(DataRoutines, FindKeyPutsBackOrderPositionAndClosedState)
{
    // In name order the rows are Anchor, Bolt, Clamp, Dowel, so first then next rests on Bolt.
    db::Table t("MyData", "stock");
    t.setIndexName("name");
    t.open();
    t.first();
    t.next();  // Bolt
    const qint64 before = t.recordId();

    // With restore true, both the index name and the record come back; with false, at 519, the
    // index name still returns to "name" but the table stays on the found row.
    EXPECT_EQ(FindKeyStr("D400", t, "code", "name", true), "Dowel");
    EXPECT_EQ(t.indexName(), "name");
    EXPECT_EQ(t.recordId(), before);

    EXPECT_EQ(FindKeyStr("D400", t, "code", "name", false), "Dowel");
    EXPECT_EQ(t.indexName(), "name");
    EXPECT_EQ(t.fieldByName("code").asString(), "D400");  // left on the row found
    t.next();
    EXPECT_TRUE(t.eof());  // in name order Dowel is the last row

    // An order given as fields comes back as fields.
    t.setIndexFieldNames("qty");
    // An order given as index field names is put back as field names, not as an index name, and an
    // open table stays open.
    EXPECT_EQ(FindKeyInt("A100", t, "code", "qty", false), 7);
    EXPECT_EQ(t.indexFieldNames(), "qty");
    EXPECT_TRUE(t.active());
}

TEST_F(DataRoutines, FindKeyOnTheTablesOwnIndexKeepsItsRange)
{
    db::Table t("MyData", "stock");
    t.setIndexName("code");
    t.open();
    // The range B200..C300 is on the same code index that the look-up uses, so it limits the
    // search: A100 falls outside and gives the not-found "", and the range is still set afterwards
    // with its 2 rows.
    t.setRange({"B200"}, {"C300"});
    EXPECT_EQ(FindKeyStr("C300", t, "code", "name", true), "Clamp");
    EXPECT_EQ(FindKeyStr("A100", t, "code", "name", true), "");  // outside the range
    EXPECT_TRUE(t.rangeActive());
    EXPECT_EQ(t.recordCount(), 2);
}

TEST_F(DataRoutines, FindKeyErrorsReachTheCallerAfterTheTableIsPutBack)
{
    db::Table t("MyData", "stock");
    t.setIndexName("name");
    t.open();
    t.last();
    const qint64 before = t.recordId();
    // An unknown result field and an unknown index both throw db::Error, but only after the index
    // and record are restored; a closed table stays closed after the error.
    EXPECT_THROW(FindKeyStr("B200", t, "code", "nosuchfield", true), db::Error);
    EXPECT_EQ(t.indexName(), "name");
    EXPECT_EQ(t.recordId(), before);
    EXPECT_THROW(FindKeyStr("B200", t, "nosuchindex", "name", true), db::Error);
    EXPECT_EQ(t.indexName(), "name");
    EXPECT_EQ(t.recordId(), before);

    db::Table closed("MyData", "stock");
    EXPECT_THROW(FindKeyInt("B200", closed, "code", "nosuchfield", false), db::Error);
    EXPECT_FALSE(closed.active());
}

TEST_F(DataRoutines, LocateReadsTheFieldOrGivesItsNotFoundValue)
{
    // The query is not opened first; Locate opens it and leaves it closed again. A QVariantList
    // key with a ";"-separated field list matches on both fields, giving Clamp's record 4.
    db::Query q("MyData", "select * from stock order by code");
    EXPECT_EQ(LocateStr("Bolt", q, "name", "code", true), "B200");
    EXPECT_EQ(LocateInt("C300", q, "code", "qty", true), 15);
    EXPECT_TRUE(LocateBool("A100", q, "code", "hide", true));
    EXPECT_DOUBLE_EQ(LocateFloat("A100", q, "code", "price", true), 12.5);
    EXPECT_EQ(LocateInt(QVariantList{"Clamp", 15}, q, "name;qty", "record", true), 4);

    EXPECT_EQ(LocateStr("bolt", q, "name", "code", true), "");  // case-sensitive
    EXPECT_EQ(LocateStr("Bol", q, "name", "code", true), "");    // whole values only
    EXPECT_EQ(LocateInt("Z999", q, "code", "qty", true), 0);     // 0, where FindKeyInt gives -1
    EXPECT_FALSE(LocateBool("Z999", q, "code", "hide", true));
    EXPECT_EQ(LocateFloat("Z999", q, "code", "price", true), 0.0);
    EXPECT_FALSE(q.active());
}

TEST_F(DataRoutines, LocatePutsBackPositionWhenAsked)
{
    // With no index set, last is C300; Locate with restore true returns there, with false it stays
    // on A100, and neither a failed search nor an error moves it.
    db::Table t("MyData", "stock");
    t.open();
    t.last();
    const qint64 before = t.recordId();
    EXPECT_EQ(LocateStr("A100", t, "code", "name", true), "Anchor");
    EXPECT_EQ(t.recordId(), before);
    EXPECT_EQ(LocateStr("A100", t, "code", "name", false), "Anchor");
    EXPECT_EQ(t.fieldByName("code").asString(), "A100");
    EXPECT_EQ(LocateStr("Z999", t, "code", "name", false), "");
    EXPECT_EQ(t.fieldByName("code").asString(), "A100");  // a failed search does not move
    EXPECT_THROW(LocateStr("A100", t, "nosuchfield", "name", true), db::Error);
    EXPECT_EQ(t.fieldByName("code").asString(), "A100");
    EXPECT_TRUE(t.active());
}

// ---------------------------------------------------------------- throw-away queries

TEST_F(DataRoutines, QueriesReturnTheFirstRowOrTheirEmptyValue)
{
    // Each Query routine reads the first row: in code order that is A100, with price 12.5, qty 7
    // and name Anchor.
    const QString all = "select * from stock order by code";
    EXPECT_DOUBLE_EQ(QueryFloat(all, "price", "Default", "MyData"), 12.5);
    EXPECT_EQ(QueryInt(all, "qty", "Default", "MyData"), 7);
    EXPECT_EQ(QueryStr(all, "name", "Default", "MyData"), "Anchor");
    EXPECT_EQ(QueryInt("select sum(qty) as total from stock", "total", "Default", "MyData"), 62);
    // A folder serves where no database has the name.
    EXPECT_EQ(QueryStr(all, "code", "Default", tmp.path()), "A100");

    // With no rows every type gives its empty value, 0 for integers where FindKeyInt gives -1; an
    // unknown field, a syntax error such as "frm" and a missing folder all throw db::Error.
    const QString none = "select * from stock where code = 'Z999'";
    EXPECT_EQ(QueryFloat(none, "price", "Default", "MyData"), 0.0);
    EXPECT_EQ(QueryInt(none, "qty", "Default", "MyData"), 0);
    EXPECT_EQ(QueryStr(none, "name", "Default", "MyData"), "");

    EXPECT_THROW(QueryInt(none, "nosuchfield", "Default", "MyData"), db::Error);
    EXPECT_THROW(QueryInt("select qty frm stock", "qty", "Default", "MyData"), db::Error);
    EXPECT_THROW(QueryInt(all, "qty", "Default", tmp.path() + "/missing"), db::Error);
}

TEST_F(DataRoutines, ExecuteSqlRunsUnderTheHourglassAndPutsTheCursorBack)
{
    // qty goes from 7 to 8, and the kit records the hourglass turned on (1) and then off (0).
    ExecuteSQL("update stock set qty = qty + 1 where code = 'A100'", "Default", "MyData");
    EXPECT_EQ(scalar("select qty from stock where code = 'A100'").toInt(), 8);
    ASSERT_EQ(kit.calls().size(), 2);
    EXPECT_EQ(kit.calls()[0].value, 1);
    EXPECT_EQ(kit.calls()[1].value, 0);
    EXPECT_FALSE(kit.busyCursor());

    // A failing statement reaches the caller, with the cursor put back.
    EXPECT_THROW(ExecuteSQL("update nosuchtable set qty = 1", "Default", "MyData"), db::Error);
    EXPECT_FALSE(kit.busyCursor());
    // A caller that shows the hourglass itself keeps it.
    kit.setBusyCursor(true);
    // Because the hourglass was already on, ExecuteSQL leaves it on afterwards; the flag is
    // cleared by hand before the next statement.
    ExecuteSQL("delete from stock where code = 'D400'", "Default", "MyData");
    EXPECT_TRUE(kit.busyCursor());
    EXPECT_EQ(scalar("select count(*) from stock").toInt(), 3);
    kit.setBusyCursor(false);

    // Several statements separated by ";" all run.
    ExecuteSQL("update stock set qty = 0 where code = 'B200'; update stock set qty = 99 where code = 'C300';",
               "Default", "MyData");
    EXPECT_EQ(scalar("select qty from stock where code = 'B200'").toInt(), 0);
    EXPECT_EQ(scalar("select qty from stock where code = 'C300'").toInt(), 99);
}

// ---------------------------------------------------------------- scratch tables

TEST_F(DataRoutines, DropTempTableRemovesTheMemoryTableTheScratchTableAndItsFiles)
{
    // The current folder is set to the company folder so that the bare names in "select into"
    // create disk tables there. Each name gets a memory table and a disk table, and nc1A2B also
    // gets loose .tmp, .idx and .blb files.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    for (const QString& name : {QString("nc1A2B.dat"), QString("nc9F9F.dat")}) {
        db::runSql(conn, "select code into \"\\memory\\" + name + "\" from stock");
        db::runSql(conn, "select code into \"" + name + "\" from stock");
    }
    for (const char* ext : {".tmp", ".idx", ".blb"}) {
        QFile f(tmp.path() + "/nc1A2B" + ext);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(db::tableExists(conn, "\\memory\\nc1A2B.dat"));
    // The disk table is looked up by its lower-case name without the extension.
    ASSERT_TRUE(db::tableExists(conn, "nc1a2b"));

    // Only the file name counts: the folder in front of it is ignored, and nc1A2B is dropped from
    // the company folder.
    DropTempTable("/anywhere/else/nc1A2B.dat");
    EXPECT_FALSE(db::tableExists(conn, "\\memory\\nc1A2B.dat"));
    EXPECT_FALSE(db::tableExists(conn, "nc1a2b"));
    for (const char* ext : {".tmp", ".idx", ".blb"}) {
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/nc1A2B" + ext)) << ext;
    }
    // The other workstation's tables and the company tables stay.
    EXPECT_TRUE(db::tableExists(conn, "\\memory\\nc9F9F.dat"));
    EXPECT_TRUE(db::tableExists(conn, "nc9f9f"));
    EXPECT_TRUE(db::tableExists(conn, "stock"));
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/tables.dat"));

    // Again, with nothing left to drop; and empty names do nothing.
    DropTempTable("nc1A2B.dat");
    kit.clear();
    DropTempTable("");
    DropTempTable("some/folder/");
    EXPECT_TRUE(kit.calls().isEmpty());
}

TEST_F(DataRoutines, DropTempTableDropsFromTheCompanyWhereverTheCurrentFolderIs)
{
    // With another folder current, the scratch tables are still dropped from the company
    // connection, and no tables.dat file appears in the current folder.
    const QString elsewhere = tmp.sub("elsewhere");
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    db::runSql(conn, "select code into \"\\memory\\nc1A2B.dat\" from stock");
    db::runSql(conn, "select code into \"nc1A2B.dat\" from stock");
    DropTempTable("nc1A2B.dat");
    EXPECT_FALSE(db::tableExists(conn, "\\memory\\nc1A2B.dat"));
    EXPECT_FALSE(db::tableExists(conn, "nc1a2b"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/tables.dat"));
}

}  // namespace
