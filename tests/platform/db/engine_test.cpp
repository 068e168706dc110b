/*
 * Runs the db engine end to end through its public calls in a fresh temporary folder per test. The
 * two definition helpers below build the ardata and items tables. The tests write rows by row
 * calls and by SQL text, then read them back to check field rules, defaults, exact sums of
 * amounts, AutoInc numbering, nested and failing transactions, guards against rows changed
 * elsewhere, locks, encrypted tables, read copies, repair and the program folder. Each EngineTest
 * starts from closed sessions, a fixed table password and no program folder, and closes every
 * session again afterwards. Tests that launch the db_helper program call Session::closeAll first,
 * so no connection of this process is left open on the folder the helper uses.
 */
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/schema.h"
#include "platform/db/scriptrun.h"
#include "platform/db/sql.h"
#include "platform/db/textfit.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>
#include <optional>
#include <vector>

using testsupport::TempFolder;

namespace {

// Builds the ardata definition used by most tests: one field of each kind the engine takes, with
// defaults given as text, and a String(10) marked upper case. The describe output in the first
// test spells back this list in this order. Adding, reordering or changing a field here means
// changing that expected text as well. Other tests rely on arpcode keeping 4 characters, dirname
// being upper case, arpterms defaulting to 30 and stmt and odinv defaulting to 1 and 0.
db::TableDef sampleDef()
{
    db::TableDef def;
    def.name = QStringLiteral("ardata");
    def.description = QStringLiteral("Debtors Data");
    // Locale and user version are stored with the table; describe returns them as
    // "locale":2057,"major":0,"minor":3, so these three values must match that text.
    def.locale = 2057;
    def.userMajorVersion = 0;
    def.userMinorVersion = 3;
    // Defaults are given as text even for numbers and booleans. "True" and "false" differ in case,
    // yet the default test reads them back as 1 and 0.
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("arpcode"), QStringLiteral("String(4)"), QStringLiteral("New Code"))
               << db::field(QStringLiteral("arpname"), QStringLiteral("String(50)"), QStringLiteral("New Name"))
               << db::field(QStringLiteral("dirname"), QStringLiteral("String(10) upper case"))
               << db::field(QStringLiteral("arpterms"), QStringLiteral("Integer"), QStringLiteral("30"))
               << db::field(QStringLiteral("link"), QStringLiteral("Integer"), QStringLiteral("-1"))
               << db::field(QStringLiteral("amount"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"))
               << db::field(QStringLiteral("qty"), QStringLiteral("BCD(4)"), QStringLiteral("0.00"))
               << db::field(QStringLiteral("rate"), QStringLiteral("Float"))
               << db::field(QStringLiteral("stmt"), QStringLiteral("Boolean"), QStringLiteral("True"))
               << db::field(QStringLiteral("odinv"), QStringLiteral("Boolean"), QStringLiteral("false"))
               << db::field(QStringLiteral("since"), QStringLiteral("Date"))
               << db::field(QStringLiteral("stamp"), QStringLiteral("DateTime"))
               << db::field(QStringLiteral("remarks"), QStringLiteral("Memo"));
    // The primary index names no field of its own and comes back from describe as "|RecordID|1|0".
    // The two-field index joins its fields with ';'. The descending index is the one whose last
    // describe flag is 1.
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("record"))
                << db::index(QStringLiteral("arpcode")) << db::index(QStringLiteral("codename"), QStringLiteral("arpcode;arpname"))
                << db::descendingIndex(QStringLiteral("since"), QStringLiteral("since"), QStringLiteral("since"));
    return def;
}

// Builds a smaller table with only a code, a whole number and an amount. Its String(10) code and
// its single code index are what the rebuild, cut-text, lock and program-folder tests check
// against.
db::TableDef itemsDef()
{
    db::TableDef def;
    def.name = QStringLiteral("items");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("code"), QStringLiteral("String(10)"))
               << db::field(QStringLiteral("qty"), QStringLiteral("Integer"), QStringLiteral("0"))
               << db::field(QStringLiteral("amount"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"));
    // After a rebuild, sqlite_master lists one index for items, so only the code index shows there
    // as an index of its own.
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("code"));
    return def;
}

// Starts db_helper with the given arguments, waits for it with no time limit, and returns its
// trimmed standard output followed directly by its trimmed standard error. The exit code is
// written back only when a pointer is given. Callers compare the returned text exactly, so any
// extra output from the helper on either stream fails them.
QString runHelper(const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(TempFolder::helperProgram(QStringLiteral("db_helper")), args);
    // -1 means no timeout: a helper that never ends hangs the test rather than failing it.
    p.waitForFinished(-1);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
}

// Fixture for every engine test except the rounding one. It resets the process-wide Session state
// on both sides of each test, so a connection, password or program folder set by one test does not
// carry into the next.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Closes any connection still open from before, so each test opens the folder anew.
        db::Session::closeAll();
        // The encrypted-table tests expect this password. The helper commands that open encrypted
        // tables are passed the same text on their command line.
        db::Session::setTablePassword(QStringLiteral("Secret-Pass"));
        // An empty program folder: only the two program-folder tests set one, and they do it
        // themselves.
        db::Session::setProgramDir(QString());
    }
    // Closing everything here also releases files in the temporary folder before the next test
    // runs.
    void TearDown() override { db::Session::closeAll(); }
    // Each test gets its own folder; path() is its root and sub() gives named folders below it.
    TempFolder tmp;
};

}  // namespace

TEST_F(EngineTest, DefinitionSurvivesReopenInAnotherProcessAndCreateIsIdempotent)
{
    {
        auto conn = db::Connection::forFolder(tmp.path());
        // createTable returns true when it made the table. Below, a second call for a table that
        // already exists returns false instead of throwing.
        EXPECT_TRUE(db::createTable(*conn, sampleDef()));
        db::insertRow(*conn, QStringLiteral("ardata"), {{QStringLiteral("arpname"), QStringLiteral("Kept")}});
        EXPECT_FALSE(db::createTable(*conn, sampleDef()));
    }
    // The helper is a separate process, so this process's connection is closed before the helper
    // opens the same folder.
    db::Session::closeAll();
    int rc = -1;
    const QString described = runHelper({QStringLiteral("describe"), tmp.path(), QStringLiteral("ardata")}, &rc);
    // On a nonzero exit, the helper's own text is printed as the failure message.
    ASSERT_EQ(rc, 0) << described.toStdString();
    EXPECT_EQ(described.toStdString(),
              R"({"description":"Debtors Data","encrypted":false,"fields":["record|AutoInc|0|<none>|0","arpcode|String|4|New Code|0",)"
              R"("arpname|String|50|New Name|0","dirname|String|10|<none>|1","arpterms|Integer|0|30|0","link|Integer|0|-1|0",)"
              R"("amount|BCD|2|0.00|0","qty|BCD|4|0.00|0","rate|Float|0|<none>|0","stmt|Boolean|0|True|0","odinv|Boolean|0|false|0",)"
              R"("since|Date|0|<none>|0","stamp|DateTime|0|<none>|0","remarks|Memo|0|<none>|0"],)"
              R"("indexes":["|RecordID|1|0","record|record|0|0","arpcode|arpcode|0|0","codename|arpcode;arpname|0|0","since|since|0|1"],)"
              R"("locale":2057,"major":0,"minor":3})");

    // A second create on the reopened folder changes nothing; a dropped table
    // is recreated alone.
    auto conn = db::Connection::forFolder(tmp.path());
    // The folder is reopened after the helper; items is new here, so this create returns true.
    ASSERT_TRUE(db::createTable(*conn, itemsDef()));
    db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("A")}});
    // ardata survives from the first connection, so creating it again on the reopened folder does
    // nothing.
    EXPECT_FALSE(db::createTable(*conn, sampleDef()));
    // Dropping one table must leave the other table of the same folder alone.
    db::dropTable(*conn, QStringLiteral("ardata"));
    EXPECT_FALSE(db::tableExists(*conn, QStringLiteral("ardata")));
    // After the drop the same definition creates the table again, and the items create that
    // follows still reports it as existing.
    EXPECT_TRUE(db::createTable(*conn, sampleDef()));
    EXPECT_FALSE(db::createTable(*conn, itemsDef()));
    // The recreated ardata starts empty; items keeps the one row written before the drop.
    EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from ardata")).toInt(), 0);
    EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from items")).toInt(), 1);
}

TEST_F(EngineTest, FieldRulesApplyToRowWritesAndToSqlStatements)
{
    auto conn = db::Connection::forFolder(tmp.path());
    db::createTable(*conn, sampleDef());
    // insertRow returns the new row's id, which the select below uses as rowid. Each value is
    // chosen to trip one rule: 5 characters into a String(4), a lower-case text into an upper-case
    // field, 1.005 into BCD(2), 2.00005 into BCD(4), a date and a boolean.
    const qint64 id = db::insertRow(*conn, QStringLiteral("ardata"),
                                    {{QStringLiteral("arpcode"), QStringLiteral("ABCDE")},
                                     {QStringLiteral("dirname"), QStringLiteral("c:\\Data")},
                                     {QStringLiteral("amount"), 1.005},
                                     {QStringLiteral("qty"), 2.00005},
                                     {QStringLiteral("since"), QDate(2024, 2, 29)},
                                     {QStringLiteral("odinv"), true}});
    const db::Result r = conn->select(QStringLiteral("select arpcode, dirname, amount, qty, since, odinv from ardata where rowid = ?"), {id});
    ASSERT_EQ(r.rows.size(), 1);
    // "ABCDE" is cut to the field's 4 characters.
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("ABCD"));
    // The upper-case rule changes letters only; the backslash stays as written.
    EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("C:\\DATA"));
    // 1.005 rounds to two places as 1.01, the half going up even though the double nearest 1.005
    // lies just below it.
    EXPECT_DOUBLE_EQ(r.rows[0][2].toDouble(), 1.01);
    // BCD(4) rounds 2.00005 at the fourth place to 2.0001.
    EXPECT_DOUBLE_EQ(r.rows[0][3].toDouble(), 2.0001);
    // Dates are stored as ISO text, year-month-day.
    EXPECT_EQ(r.rows[0][4].toString(), QStringLiteral("2024-02-29"));
    // A boolean true is stored as the integer 1.
    EXPECT_EQ(r.rows[0][5].toInt(), 1);

    // The same rules hold for rows written by SQL text.
    conn->exec(QStringLiteral("insert into ardata (arpcode, dirname, amount, stmt) values ('WXYZ12', 'abc', 2.675, 'False')"));
    // -0.125 at two places is a half, rounded away from zero to -0.13.
    conn->exec(QStringLiteral("update ardata set amount = -0.125 where arpcode = 'ABCD'"));
    // Ordered by record, row 0 is the row written by insertRow and row 1 is the one inserted by
    // SQL text.
    const db::Result s = conn->select(QStringLiteral("select arpcode, dirname, amount, stmt from ardata order by record"));
    // An exact comparison: the stored value must equal the double for -0.13, not something merely
    // near it.
    EXPECT_EQ(s.rows[0][2].toDouble(), -0.13);
    // SQL text is held to the same length rule: 'WXYZ12' keeps its first 4 characters.
    EXPECT_EQ(s.rows[1][0].toString(), QStringLiteral("WXYZ"));
    EXPECT_EQ(s.rows[1][1].toString(), QStringLiteral("ABC"));
    // 2.675 rounds up to 2.68 here as well, although its double lies just below the half.
    EXPECT_DOUBLE_EQ(s.rows[1][2].toDouble(), 2.68);
    // The text 'False' given for a boolean is stored as 0.
    EXPECT_EQ(s.rows[1][3].toInt(), 0);
}

// While a user's save refuses cut texts in its tables, a row written into
// one of them with a text longer than its field is refused, naming the field,
// and nothing of it is written; a write into any other table (a posting
// copying a long text) and every write outside the guard cut as before.
TEST_F(EngineTest, ASaveThatRefusesCutTextsWritesNothingOfATextTooLongForItsField)
{
    // Only arpcode, a String(4), is written in ardata, so a 5-character text is always one too
    // long for it.
    auto conn = db::Connection::forFolder(tmp.path());
    db::createTable(*conn, sampleDef());  // ardata: arpcode String(4)
    db::createTable(*conn, itemsDef());   // items: code String(10)
    // The row starts with arpcode "AB". Refused updates must leave it so, and a refused insert
    // must add no row after it.
    const qint64 id = db::insertRow(*conn, QStringLiteral("ardata"), {{QStringLiteral("arpcode"), QStringLiteral("AB")}});
    // Reads the given field from the table's last row by rowid. After a refused insert that is
    // still the "AB" row, so the same reader serves both the inserted and the untouched cases.
    const auto value = [&](const char* table, const char* field) {
        return conn->select(QStringLiteral("select %1 from %2 order by rowid").arg(QLatin1String(field), QLatin1String(table)))
            .rows.constLast()
            .value(0)
            .toString();
    };
    // The message counts the characters given and the characters the field keeps: 5 and 4 for
    // "ABCDE".
    const QString refusal = QStringLiteral("The text for \"arpcode\" has 5 characters; the field keeps 4.");
    struct Case {
        const char* name;
        QStringList guarded;  // none: no guard
        std::function<void()> write;
        QString refused;  // the message; empty: written, cut
        const char* table;
        const char* field;
        QString stored;  // what the field holds afterwards
    };
    // The second case names the guarded table as ArData, so guarded names match whatever their
    // letter case. The third quotes the column name and passes the parameter as cCode. The fourth
    // passes it as ":cCode" next to nId, with no colon. All three still find the too-long text.
    const std::vector<Case> cases = {
        {"an insert into a guarded table", {QStringLiteral("ardata")},
         [&] { db::insertRow(*conn, QStringLiteral("ardata"), {{QStringLiteral("arpname"), QStringLiteral("New")}, {QStringLiteral("arpcode"), QStringLiteral("ABCDE")}}); },
         refusal, "ardata", "arpcode", QStringLiteral("AB")},
        {"an update of a guarded table, named in other letters", {QStringLiteral("ArData")},
         [&] { db::updateRow(*conn, QStringLiteral("ardata"), id, {}, {{QStringLiteral("arpcode"), QStringLiteral("ABCDE")}}); },
         refusal, "ardata", "arpcode", QStringLiteral("AB")},
        {"a statement inserting a parameter into a guarded table", {QStringLiteral("ardata")},
         [&] { db::execSql(*conn, QStringLiteral("insert into ardata (arpname, \"arpcode\") values ('New', :cCode)"), {{QStringLiteral("cCode"), QStringLiteral("ABCDE")}}); },
         refusal, "ardata", "arpcode", QStringLiteral("AB")},
        {"a statement updating a guarded table from a parameter", {QStringLiteral("ardata")},
         [&] { db::execSql(*conn, QStringLiteral("update ardata set arpterms = 1, arpcode=:cCode where rowid = :nId"), {{QStringLiteral(":cCode"), QStringLiteral("ABCDE")}, {QStringLiteral("nId"), id}}); },
         refusal, "ardata", "arpcode", QStringLiteral("AB")},
        {"a write into another table while guarded", {QStringLiteral("ardata")},
         [&] { db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("ABCDEFGHIJKL")}}); },
         QString(), "items", "code", QStringLiteral("ABCDEFGHIJ")},
        {"a write with no guard", {},
         [&] { db::updateRow(*conn, QStringLiteral("ardata"), id, {}, {{QStringLiteral("arpcode"), QStringLiteral("WXYZ1")}}); },
         QString(), "ardata", "arpcode", QStringLiteral("WXYZ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before each write, so a refused insert can be shown to have added nothing.
        const int rows = conn->scalar(QStringLiteral("select count(*) from ardata")).toInt();
        QString message;
        try {
            // The guard is built only when the case names tables, and it lives only inside the
            // try. It has ended before the next case starts, whether the write threw or not.
            std::optional<db::RefuseCutTexts> guard;
            if (!c.guarded.isEmpty()) guard.emplace(c.guarded);
            c.write();
        } catch (const db::Error& e) {
            // Any engine error here must be the too-long refusal; a case that is not refused
            // leaves message empty, which matches its empty refused text.
            EXPECT_EQ(e.code(), db::ErrTextTooLong);
            message = e.message();
        }
        EXPECT_EQ(message, c.refused);
        // Only refused cases check the row count; a cut insert into items is expected to add a
        // row.
        if (!c.refused.isEmpty()) {
            EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from ardata")).toInt(), rows);
        }
        EXPECT_EQ(value(c.table, c.field), c.stored);
    }

    // An inner guard names its own tables until it ends.
    db::RefuseCutTexts outer({QStringLiteral("items")});
    {
        // While the inner guard lives it replaces the outer one, so only ardata is guarded and
        // items is not.
        db::RefuseCutTexts inner({QStringLiteral("ardata")});
        db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("KLMNOPQRSTUV")}});
    }
    // The 12-character code was cut to 10 because items was not guarded at that moment.
    EXPECT_EQ(value("items", "code"), QStringLiteral("KLMNOPQRST"));
    // Once the inner guard has ended, the outer guard's items applies again, and the same insert
    // is refused.
    EXPECT_THROW(db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("KLMNOPQRSTUV")}}), db::Error);
}

TEST_F(EngineTest, UnassignedFieldsTakeEveryDefault)
{
    auto conn = db::Connection::forFolder(tmp.path());
    db::createTable(*conn, sampleDef());
    // One row is written with no values at all and one by SQL naming only remarks; both must get
    // every default.
    db::insertRow(*conn, QStringLiteral("ardata"), {});
    conn->exec(QStringLiteral("insert into ardata (remarks) values ('by sql')"));
    const db::Result r = conn->select(QStringLiteral("select record, arpcode, arpname, dirname, arpterms, link, amount, qty, rate, stmt, odinv, since from ardata order by record"));
    ASSERT_EQ(r.rows.size(), 2);
    for (const auto& row : r.rows) {
        EXPECT_EQ(row[1].toString(), QStringLiteral("New "));  // "New Code" cut to the field's 4 characters
        EXPECT_EQ(row[2].toString(), QStringLiteral("New Name"));
        // Dirname has no default, so it stays null.
        EXPECT_TRUE(row[3].isNull());
        EXPECT_EQ(row[4].toInt(), 30);
        EXPECT_EQ(row[5].toInt(), -1);
        // The text default "0.00" is stored as the number 0.
        EXPECT_EQ(row[6].toDouble(), 0.0);
        EXPECT_EQ(row[7].toDouble(), 0.0);
        EXPECT_TRUE(row[8].isNull());
        // The default "True" gives 1 and "false" gives 0: default texts for booleans are matched
        // in either case.
        EXPECT_EQ(row[9].toInt(), 1);
        EXPECT_EQ(row[10].toInt(), 0);
        EXPECT_TRUE(row[11].isNull());
    }
    // AutoInc gives 1 to the first row and 2 to the second, whether written by row call or by SQL.
    EXPECT_EQ(r.rows[0][0].toInt(), 1);
    EXPECT_EQ(r.rows[1][0].toInt(), 2);
}

TEST_F(EngineTest, ExactSumsOfAmounts)
{
    auto conn = db::Connection::forFolder(tmp.path());
    db::createTable(*conn, itemsDef());
    // Summed as plain doubles, 0.10 + 0.20 - 0.30 leaves a tiny nonzero remainder. The checks
    // below need the sums of amounts to come out exactly 0.
    for (double v : {0.10, 0.20, -0.30}) db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("amount"), v}});
    const db::Result r = conn->select(QStringLiteral("select sum(amount), total(amount), sum(qty), sum(amount) over (order by record) from items order by record"));
    EXPECT_EQ(r.rows[0][0].toDouble(), 0.0);
    EXPECT_EQ(r.rows[0][1].toDouble(), 0.0);
    // Qty is an Integer field, so its sum must stay a whole 64-bit number rather than become a
    // double.
    EXPECT_EQ(r.rows[0][2].typeId(), QMetaType::LongLong);  // integers stay integers
    const db::Result w = conn->select(QStringLiteral("select sum(amount) over (order by record rows unbounded preceding) from items order by record"));
    ASSERT_EQ(w.rows.size(), 3);
    // After two rows the running sum must be exactly 0.3, not the double just above it that plain
    // addition gives.
    EXPECT_EQ(w.rows[1][0].toDouble(), 0.3);
    EXPECT_EQ(w.rows[2][0].toDouble(), 0.0);
    // Empty input: sum is null, total is 0; values that are not amounts are summed as they are.
    EXPECT_TRUE(conn->scalar(QStringLiteral("select sum(amount) from items where 0")).isNull());
    EXPECT_EQ(conn->scalar(QStringLiteral("select total(amount) from items where 0")).toDouble(), 0.0);
    // Columns computed on the spot are not amounts, so their sum may show the usual double error
    // and is only checked as near 1.
    EXPECT_NEAR(conn->scalar(QStringLiteral("select sum(x) from (select 1.0/3 as x union all select 2.0/3)")).toDouble(), 1.0, 1e-12);
    // bcdRound is also callable directly; here it gives the same results the stored fields showed.
    EXPECT_EQ(db::bcdRound(-2.675, 2), -2.68);
    EXPECT_EQ(db::bcdRound(1.005, 2), 1.01);
}

TEST_F(EngineTest, AutoIncStartsAtOneContinuesAfterExplicitValuesAndIsNeverReused)
{
    auto conn = db::Connection::forFolder(tmp.path());
    db::createTable(*conn, itemsDef());
    // The first AutoInc value in an empty table is 1, and insertRow returns it.
    EXPECT_EQ(db::insertRow(*conn, QStringLiteral("items"), {}), 1);
    // An explicit record value is kept as given, and insertRow returns it.
    EXPECT_EQ(db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("record"), 50}}), 50);
    // The next automatic value follows the highest given so far, 50, even though 50 was given
    // explicitly.
    EXPECT_EQ(db::insertRow(*conn, QStringLiteral("items"), {}), 51);
    conn->exec(QStringLiteral("delete from items where record >= 50"));
    // After rows 50 and 51 are deleted the counter still gives 52, not 50: a value once given is
    // never handed out again.
    EXPECT_EQ(db::insertRow(*conn, QStringLiteral("items"), {}), 52);
    EXPECT_EQ(db::lastAutoInc(*conn, QStringLiteral("items")), 52);
    // setLastAutoInc moves the counter, so the next row gets 909 + 1 = 910.
    db::setLastAutoInc(*conn, QStringLiteral("items"), 909);
    EXPECT_EQ(db::insertRow(*conn, QStringLiteral("items"), {}), 910);
    // Kept across a rebuild of the table.
    db::rebuildTable(*conn, QStringLiteral("items"));
    // The counter survives rebuildTable: 910 + 1 = 911.
    EXPECT_EQ(db::insertRow(*conn, QStringLiteral("items"), {}), 911);
    // Four rows remain: 1, 52, 910 and 911.
    EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from items")).toInt(), 4);
}

TEST_F(EngineTest, TransactionsCoverEveryDatabaseOfTheFolder)
{
    // Two Database objects on the same folder, under different names.
    db::Database data(QStringLiteral("MyData"), tmp.path());
    db::Database mainData(QStringLiteral("MyMainData"), tmp.path());
    db::createTable(data.connection(), itemsDef());
    // Both share one connection, so a transaction started through one covers the other.
    EXPECT_EQ(&data.connection(), &mainData.connection());
    // find looks a Database up by name whatever its letter case.
    EXPECT_EQ(db::Database::find(QStringLiteral("mydata")), &data);

    data.startTransaction();
    EXPECT_TRUE(mainData.inTransaction());
    db::insertRow(data.connection(), QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("A")}});
    db::insertRow(mainData.connection(), QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("B")}});
    // One rollback undoes the writes made through both objects, since they share the connection.
    data.rollback();
    EXPECT_EQ(data.connection().scalar(QStringLiteral("select count(*) from items")).toInt(), 0);

    // A save that throws half way leaves the folder as it was.
    auto save = [&] {
        db::Transaction tr(data);
        db::insertRow(data.connection(), QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("C")}});
        db::insertRow(data.connection(), QStringLiteral("nosuchtable"), {{QStringLiteral("code"), QStringLiteral("D")}});
        tr.commit();
    };
    EXPECT_THROW(save(), db::Error);
    // After the failed save, no transaction is left open.
    EXPECT_FALSE(data.inTransaction());
    EXPECT_EQ(data.connection().scalar(QStringLiteral("select count(*) from items")).toInt(), 0);

    // Outside a transaction each write commits at once: another connection sees it.
    db::insertRow(data.connection(), QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("E")}});
    // openPrivate opens a separate connection to the folder. It sees only what has been committed
    // to the file.
    auto other = db::Connection::openPrivate(tmp.path());
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from items")).toInt(), 1);
    // Commit with no transaction open is an error.
    EXPECT_THROW(data.commit(), db::Error);
}

TEST_F(EngineTest, NestedWorkJoinsTheOpenTransaction)
{
    db::Database data(QStringLiteral("MyData"), tmp.path());
    db::createTable(data.connection(), itemsDef());
    auto count = [&] { return data.connection().scalar(QStringLiteral("select count(*) from items")).toInt(); };
    auto insert = [&](const char* code) {
        db::insertRow(data.connection(), QStringLiteral("items"), {{QStringLiteral("code"), QString::fromLatin1(code)}});
    };
    // A routine that saves on its own and fails after its first write.
    auto failingStep = [&] {
        db::Transaction inner(data);
        EXPECT_TRUE(inner.nested());
        insert("INNER");
        throw db::Error(db::ErrEngine, QStringLiteral("step failed"));
    };

    // Caught by the outer save: the inner work alone is undone.
    {
        db::Transaction outer(data);
        EXPECT_FALSE(outer.nested());
        insert("A");
        // The failing step's Transaction undoes INNER alone. The outer transaction stays open and
        // its own insert A stays.
        EXPECT_THROW(failingStep(), db::Error);
        EXPECT_TRUE(data.inTransaction());
        {
            // A nested commit does not reach the file; its work joins the outer transaction and is
            // kept only if that commits.
            db::Transaction inner(data);
            insert("B");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_FALSE(data.inTransaction());
    EXPECT_EQ(count(), 2);
    auto other = db::Connection::openPrivate(tmp.path());
    // Only after the outer commit does another connection see A and B, in that order.
    EXPECT_EQ(other->scalar(QStringLiteral("select group_concat(code) from items")).toString(), QStringLiteral("A,B"));

    // Not caught: the whole save is undone, committed inner work included.
    auto save = [&] {
        db::Transaction outer(data);
        insert("C");
        {
            db::Transaction inner(data);
            insert("D");
            inner.commit();
        }
        failingStep();
        outer.commit();
    };
    EXPECT_THROW(save(), db::Error);
    EXPECT_FALSE(data.inTransaction());
    EXPECT_EQ(count(), 2);
}

TEST_F(EngineTest, RepointReturnsToTheOldFolderOnFailure)
{
    const QString a = tmp.sub(QStringLiteral("a"));
    const QString b = tmp.sub(QStringLiteral("b"));
    db::Database data(QStringLiteral("MyData"), a);
    db::createTable(data.connection(), itemsDef());
    // Repointing to an empty folder switches the connection there, so items is not found.
    data.repoint(b);
    EXPECT_FALSE(db::tableExists(data.connection(), QStringLiteral("items")));
    // Repointing to a folder that does not exist throws, and the Database stays on b and
    // connected.
    EXPECT_THROW(data.repoint(tmp.path() + QStringLiteral("/missing")), db::Error);
    EXPECT_EQ(data.directory(), b);
    EXPECT_TRUE(data.connected());
    // Back on a, the table made there at first is found again.
    data.repoint(a);
    EXPECT_TRUE(db::tableExists(data.connection(), QStringLiteral("items")));
}

TEST_F(EngineTest, TwoProcessesInsertingTogetherLoseNothing)
{
    {
        auto conn = db::Connection::forFolder(tmp.path());
        db::createTable(*conn, itemsDef());
    }
    // Closed so that the two helpers are the only writers while they run.
    db::Session::closeAll();
    QProcess p1;
    QProcess p2;
    const QString helper = TempFolder::helperProgram(QStringLiteral("db_helper"));
    // Both helpers write into the same folder at once, each under its own code. The test below
    // expects 2000 rows per code.
    p1.start(helper, {QStringLiteral("insert"), tmp.path(), QStringLiteral("P1"), QStringLiteral("2000"), QStringLiteral("10")});
    p2.start(helper, {QStringLiteral("insert"), tmp.path(), QStringLiteral("P2"), QStringLiteral("2000"), QStringLiteral("10")});
    ASSERT_TRUE(p1.waitForFinished(-1));
    ASSERT_TRUE(p2.waitForFinished(-1));
    EXPECT_EQ(p1.exitCode(), 0) << p1.readAllStandardError().toStdString();
    EXPECT_EQ(p2.exitCode(), 0) << p2.readAllStandardError().toStdString();
    auto conn = db::Connection::forFolder(tmp.path());
    // Per code: every row arrived, each qty value is distinct, and no AutoInc record number was
    // given twice, so the two writers neither lost nor shared rows.
    const db::Result r = conn->select(QStringLiteral("select code, count(*), count(distinct qty), count(distinct record) from items group by code order by code"));
    ASSERT_EQ(r.rows.size(), 2);
    for (const auto& row : r.rows) {
        EXPECT_EQ(row[1].toInt(), 2000);
        EXPECT_EQ(row[2].toInt(), 2000);
        EXPECT_EQ(row[3].toInt(), 2000);
    }
}

TEST_F(EngineTest, EditOfARowChangedOrDeletedElsewhereRaises8708)
{
    auto mine = db::Connection::forFolder(tmp.path());
    db::createTable(*mine, itemsDef());
    const qint64 id = db::insertRow(*mine, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("A")}, {QStringLiteral("amount"), 1.5}});
    // The values as last read. updateRow compares them with the stored row before it writes, and
    // refuses if they differ.
    const db::FieldValues read{{QStringLiteral("code"), QStringLiteral("A")}, {QStringLiteral("qty"), 0}, {QStringLiteral("amount"), 1.5}};

    // Unchanged since read: the edit goes through.
    db::updateRow(*mine, QStringLiteral("items"), id, read, {{QStringLiteral("qty"), 5}});
    EXPECT_EQ(mine->scalar(QStringLiteral("select qty from items")).toInt(), 5);
    // The same fields read as null are another comparison: a value read as
    // null that is not null in the file is a change, one that is null is not.
    const db::FieldValues readNull{{QStringLiteral("code"), QStringLiteral("A")}, {QStringLiteral("qty"), 5}, {QStringLiteral("amount"), QVariant()}};
    EXPECT_THROW(db::updateRow(*mine, QStringLiteral("items"), id, readNull, {{QStringLiteral("qty"), 9}}), db::Error);
    // Sets amount to null, guarded by a read that matches the file.
    db::updateRow(*mine, QStringLiteral("items"), id, {{QStringLiteral("code"), QStringLiteral("A")}, {QStringLiteral("qty"), 5}, {QStringLiteral("amount"), 1.5}},
                  {{QStringLiteral("amount"), QVariant()}});
    // Now the file holds null for amount, so the same null read matches and the write of 1.5 goes
    // through.
    db::updateRow(*mine, QStringLiteral("items"), id, readNull, {{QStringLiteral("amount"), 1.5}});
    EXPECT_EQ(mine->scalar(QStringLiteral("select qty from items")).toInt(), 5);
    EXPECT_EQ(mine->scalar(QStringLiteral("select amount from items")).toDouble(), 1.5);

    auto other = db::Connection::openPrivate(tmp.path());
    // Another connection changes code after this one read "A".
    other->exec(QStringLiteral("update items set code = 'B'"));
    const db::FieldValues read2{{QStringLiteral("code"), QStringLiteral("A")}, {QStringLiteral("qty"), 5}, {QStringLiteral("amount"), 1.5}};
    try {
        // The read still says "A", so the edit is refused and qty keeps its 5.
        db::updateRow(*mine, QStringLiteral("items"), id, read2, {{QStringLiteral("qty"), 6}});
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrRecordChanged);
    }
    EXPECT_EQ(mine->scalar(QStringLiteral("select qty from items")).toInt(), 5);

    // The row is now deleted elsewhere. An update of a row that is gone is refused with the same
    // code as a changed one.
    other->exec(QStringLiteral("delete from items"));
    const db::FieldValues read3{{QStringLiteral("code"), QStringLiteral("B")}, {QStringLiteral("qty"), 5}};
    try {
        db::updateRow(*mine, QStringLiteral("items"), id, read3, {{QStringLiteral("qty"), 7}});
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrRecordChanged);
    }
    EXPECT_EQ(mine->scalar(QStringLiteral("select count(*) from items")).toInt(), 0);
    // Deleting a row that is no longer there is an error too.
    EXPECT_THROW(db::deleteRow(*mine, QStringLiteral("items"), id), db::Error);
}

TEST_F(EngineTest, WriterBlockedByAnotherConnectionGetsALockError)
{
    auto mine = db::Connection::forFolder(tmp.path());
    db::createTable(*mine, itemsDef());
    auto other = db::Connection::openPrivate(tmp.path());
    // The other connection opens a transaction and writes, and keeps its write lock until it ends.
    other->begin();
    db::insertRow(*other, QStringLiteral("items"), {});
    // A short busy timeout, so the blocked write gives up soon instead of waiting on the other
    // transaction.
    mine->setBusyTimeout(200);
    try {
        // A write blocked by another connection's open transaction fails as a locked record.
        db::insertRow(*mine, QStringLiteral("items"), {});
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrRecordLocked);
    }
    try {
        // Starting a transaction while the other still holds its lock fails with a different code,
        // the table lock.
        mine->begin();
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrTableLocked);
    }
    // Once the other connection rolls back, this connection writes again.
    other->rollback();
    db::insertRow(*mine, QStringLiteral("items"), {});
}

TEST_F(EngineTest, EncryptedTablesNeedThePassword)
{
    db::TableDef secret;
    secret.name = QStringLiteral("prefer");
    // Tables marked encrypted are kept apart from the plain ones; below, the test reads them from
    // secure.dat.
    secret.encrypted = true;
    secret.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                  << db::field(QStringLiteral("coname"), QStringLiteral("String(50)"));
    // A recognisable text to look for in the raw bytes of the file.
    const QString marker = QStringLiteral("PLAINTEXT-MARKER-%1").arg(12345);
    {
        auto conn = db::Connection::forFolder(tmp.path());
        db::createTable(*conn, secret);
        db::createTable(*conn, itemsDef());
        db::insertRow(*conn, QStringLiteral("prefer"), {{QStringLiteral("coname"), marker}});
        EXPECT_EQ(db::readTableDef(*conn, QStringLiteral("prefer")).encrypted, true);
    }
    db::Session::closeAll();
    // All connections are closed before the file is read whole from disk.
    QFile f(tmp.path() + QStringLiteral("/secure.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_GT(raw.size(), 0);
    // Neither the stored text nor the standard SQLite file header appears, so the file is not kept
    // in plain form.
    EXPECT_FALSE(raw.contains(marker.toUtf8()));
    EXPECT_FALSE(raw.contains("SQLite format 3"));

    // A wrong password: the plain tables open, the encrypted ones fail clearly.
    db::Session::setTablePassword(QStringLiteral("wrong"));
    {
        auto conn = db::Connection::forFolder(tmp.path());
        // With a wrong password the encrypted part is reported unavailable, while the plain items
        // table still reads.
        EXPECT_FALSE(conn->secureAvailable());
        EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from items")).toInt(), 0);
        try {
            // Reading the encrypted table's definition fails with the bad-key code and a message
            // that mentions the password.
            db::readTableDef(*conn, QStringLiteral("prefer"));
            FAIL() << "no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), db::ErrBadKey);
            EXPECT_TRUE(e.message().contains(QStringLiteral("password")));
        }
    }
    db::Session::closeAll();
    db::Session::setTablePassword(QString());
    {
        auto conn = db::Connection::forFolder(tmp.path());
        // With no password set, writing into the encrypted table fails.
        EXPECT_THROW(db::insertRow(*conn, QStringLiteral("prefer"), {}), db::Error);
    }
    db::Session::closeAll();
    db::Session::setTablePassword(QStringLiteral("Secret-Pass"));
    auto conn = db::Connection::forFolder(tmp.path());
    // With the right password again, the text written at first reads back unchanged.
    EXPECT_EQ(conn->scalar(QStringLiteral("select coname from prefer")).toString(), marker);
}

// A copy for a long read: of the moment it was taken, the encrypted tables
// still encrypted, and nothing of it left once it is closed or stopped; the
// folder itself is free for writes as soon as the copy is taken.
TEST_F(EngineTest, AReadCopyIsOfOneMomentAndLeavesNothing)
{
    const QString privateDir = tmp.sub(QStringLiteral("private"));
    // Read copies are made in this private folder, so the test can list what each copy leaves
    // there.
    db::Session::setPrivateDir(privateDir);
    const QString folder = tmp.sub(QStringLiteral("company"));
    db::TableDef secret;
    secret.name = QStringLiteral("prefer");
    secret.encrypted = true;
    secret.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                  << db::field(QStringLiteral("coname"), QStringLiteral("String(50)"));
    const QString marker = QStringLiteral("PLAINTEXT-MARKER-%1").arg(67890);
    // A Database with an empty name on the company folder.
    db::Database source(QString(), folder);
    {
        db::Connection& conn = source.connection();
        db::createTable(conn, secret);
        db::createTable(conn, itemsDef());
        db::insertRow(conn, QStringLiteral("prefer"), {{QStringLiteral("coname"), marker}});
        db::insertRow(conn, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("A1")}});
    }
    // Another workstation's connection to the same folder.
    const auto other = db::Connection::openPrivate(folder);
    // Lists everything in the private folder, hidden entries included, so any leftover of a copy
    // is counted.
    const auto leftovers = [&] { return QDir(privateDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); };
    {
        // Taking the copy leaves exactly one entry in the private folder for as long as the copy
        // lives.
        db::ReadSnapshot copy(source);
        EXPECT_EQ(leftovers().size(), 1);
        // Written after the copy was taken, by this connection and another.
        db::insertRow(source.connection(), QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("B2")}});
        {
            db::Transaction t(*other);
            // On this connection the encrypted tables are named under sec and the plain ones under
            // main.
            other->execute(QStringLiteral("UPDATE sec.prefer SET coname = 'Changed'"));
            other->execute(QStringLiteral("INSERT INTO main.items (code) VALUES ('C3')"));
            t.commit();
        }
        // The copy still holds only the A1 row; rows written by either connection after it was
        // taken are not in it.
        EXPECT_EQ(db::runSql(copy.database(), QStringLiteral("select code from items")).rows.size(), 1);
        // The encrypted table in the copy keeps its old text, not 'Changed'.
        EXPECT_EQ(db::runSql(copy.database(), QStringLiteral("select coname from prefer")).rows.value(0).value(0).toString(), marker);
        EXPECT_EQ(db::readTableDef(copy.database().connection(), QStringLiteral("prefer")).encrypted, true);
        // The copy's encrypted file is still encrypted on disk: the stored text is not in its raw
        // bytes.
        QFile copied(copy.database().directory() + QStringLiteral("/secure.dat"));
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        const QByteArray raw = copied.readAll();
        EXPECT_GT(raw.size(), 0);
        EXPECT_FALSE(raw.contains(marker.toUtf8()));
    }
    // Ending the copy leaves nothing in the private folder.
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(',')).toStdString();

    // A copy stopped halfway: an error, nothing left, the folder free.
    // Some thousands of pages, so that the copy goes in several parts.
    source.connection().exec(QStringLiteral("CREATE TABLE main.bulk (b); WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                            "WHERE x < 300) INSERT INTO main.bulk SELECT randomblob(40000) FROM n"));
    int asked = 0;
    // The callback answers true at its first call, which makes the copy stop and throw. It is
    // asked exactly once.
    EXPECT_THROW(db::ReadSnapshot(source, [&] { return ++asked > 0; }), db::Error);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(',')).toStdString();
    // A stopped copy leaves the source connection outside any transaction.
    EXPECT_FALSE(source.connection().inTransaction());
    // With no busy wait, a write from the other connection must go through at once, so no lock was
    // left behind.
    other->setBusyTimeout(0);
    EXPECT_NO_THROW(other->execute(QStringLiteral("INSERT INTO main.items (code) VALUES ('D4')")));
    // Reset, so later tests do not make copies here.
    db::Session::setPrivateDir(QString());
}

// The copies a killed program left go at the next start's sweep; a copy
// whose program still runs, in another process or in this one, stays whole
// and is still read. Only copies' folders go, and nothing through a link.
TEST_F(EngineTest, LeftoverReadCopiesGoAndLiveOnesStay)
{
    const QString privateDir = tmp.sub(QStringLiteral("private"));
    const QString folder = tmp.sub(QStringLiteral("company"));
    {
        auto conn = db::Connection::forFolder(folder);
        db::createTable(*conn, itemsDef());
        for (const char* code : {"A1", "B2", "C3"}) db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), QLatin1String(code)}});
    }
    db::Session::closeAll();

    // Another running program's copy, and a killed one's.
    const QString helper = TempFolder::helperProgram(QStringLiteral("db_helper"));
    // Starts a hold-copy helper and waits with no time limit for its first line. A line "ready
    // <path>" gives back the path of its copy, and anything else gives an empty text.
    const auto holdCopy = [&](QProcess& p) {
        p.start(helper, {QStringLiteral("hold-copy"), folder, privateDir, QStringLiteral("Secret-Pass")});
        while (!p.canReadLine()) {
            if (!p.waitForReadyRead(-1)) return QString();
        }
        const QString line = QString::fromUtf8(p.readLine()).trimmed();
        return line.startsWith(QLatin1String("ready ")) ? line.mid(6) : QString();
    };
    QProcess running;
    QProcess killed;
    const QString runningCopy = holdCopy(running);
    ASSERT_FALSE(runningCopy.isEmpty()) << running.readAllStandardError().toStdString();
    const QString killedCopy = holdCopy(killed);
    ASSERT_FALSE(killedCopy.isEmpty()) << killed.readAllStandardError().toStdString();
    // Killing this helper leaves its copy behind, as a program that died would.
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(-1));
    ASSERT_TRUE(QFileInfo(killedCopy).isDir());

    // This program's own copy.
    db::Session::setPrivateDir(privateDir);
    db::Database source(QString(), folder);
    // Held in an optional so the copy can be ended part way through the test with reset().
    std::optional<db::ReadSnapshot> own(std::in_place, source);
    const QString ownCopy = own->database().directory();

    // Links planted in the killed program's copy and under a copy's name,
    // to a folder and a file elsewhere; and a folder of the private
    // folder's that is no copy.
    const QString outside = tmp.sub(QStringLiteral("outside"));
    testsupport::writeFile(outside + QStringLiteral("/kept.txt"), "kept");
    // A link to a file and a link to a folder outside, planted inside the killed helper's copy;
    // the sweep must not follow them.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/kept.txt"), killedCopy + QStringLiteral("/file-link")));
    ASSERT_TRUE(QFile::link(outside, killedCopy + QStringLiteral("/folder-link")));
    // A link in the private folder under a name a copy might have; the sweep must leave it in
    // place.
    ASSERT_TRUE(QFile::link(outside, privateDir + QStringLiteral("/readcopy-planted")));
    // A plain folder of the private folder that is not a copy, with a file in it.
    testsupport::writeFile(tmp.sub(QStringLiteral("private/scratch")) + QStringLiteral("/nc1c8b.dat"), "scratch");

    // Exactly one copy is removed, the killed helper's. The running helper's copy and this
    // program's own copy stay.
    EXPECT_EQ(db::removeLeftoverReadCopies(privateDir), 1);
    EXPECT_FALSE(QFileInfo::exists(killedCopy));
    // The outside folder still has its one file with its text, so neither link was followed.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList({QStringLiteral("kept.txt")}));
    EXPECT_EQ(testsupport::readFile(outside + QStringLiteral("/kept.txt")), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(privateDir + QStringLiteral("/readcopy-planted")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(privateDir + QStringLiteral("/scratch/nc1c8b.dat")));
    // A second sweep finds nothing more to remove.
    EXPECT_EQ(db::removeLeftoverReadCopies(privateDir), 0);

    // The live copies are whole: their programs read on, then remove them.
    EXPECT_EQ(own->database().connection().scalar(QStringLiteral("select count(*) from items")).toInt(), 3);
    own.reset();
    // Ending the own copy removes its folder.
    EXPECT_FALSE(QFileInfo::exists(ownCopy));
    ASSERT_TRUE(QFileInfo(runningCopy).isDir());
    // "go" lets the running helper carry on; it prints the row count it read, 3, and removes its
    // copy.
    running.write("go\n");
    running.closeWriteChannel();
    ASSERT_TRUE(running.waitForFinished(-1));
    EXPECT_EQ(running.exitCode(), 0) << running.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(running.readAllStandardOutput()).trimmed(), QStringLiteral("3"));
    EXPECT_FALSE(QFileInfo::exists(runningCopy));
    db::Session::setPrivateDir(QString());
}

TEST_F(EngineTest, BadDefinitionsAreRefusedAndLeaveNothing)
{
    auto conn = db::Connection::forFolder(tmp.path());
    struct Case {
        const char* what;
        db::FieldDef field;
        const char* expected;
    } cases[] = {
        {"unknown type", db::field(QStringLiteral("amount"), QStringLiteral("Money(2)")), "amount"},
        {"duplicate", db::field(QStringLiteral("CODE"), QStringLiteral("String(5)")), "CODE"},
        {"long name", db::field(QString(80, 'x'), QStringLiteral("Integer")), "xxxx"},
        {"string without size", db::field(QStringLiteral("name"), QStringLiteral("String")), "name"},
    };
    for (const auto& c : cases) {
        db::TableDef def = itemsDef();
        def.fields << c.field;
        try {
            db::createTable(*conn, def);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), db::ErrBadDefinition) << c.what;
            // The refusal names the table as well as the field.
            EXPECT_TRUE(e.message().contains(QStringLiteral("items"))) << c.what;
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.expected))) << c.what << e.message().toStdString();
        }
        // A refused definition leaves no table behind.
        EXPECT_FALSE(db::tableExists(*conn, QStringLiteral("items"))) << c.what;
    }
    // An engine failure part way through creation (an index name already
    // taken) leaves no table behind.
    conn->exec(QStringLiteral("create table other (x text); create index clash__code on other (x)"));
    db::TableDef clash = itemsDef();
    clash.name = QStringLiteral("clash");
    EXPECT_THROW(db::createTable(*conn, clash), db::Error);
    // The part already made is undone, and no clash table remains.
    EXPECT_FALSE(db::tableExists(*conn, QStringLiteral("clash")));
}

TEST_F(EngineTest, MemoryTablesAndRepair)
{
    auto conn = db::Connection::forFolder(tmp.path());
    db::createTable(*conn, itemsDef());
    for (int i = 0; i < 5; ++i) db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("C%1").arg(i)}});
    // Tables under the mem schema live in memory, not in the folder.
    conn->exec(QStringLiteral("create table mem.scratch as select code from items"));
    // The name "\memory\scratch" resolves to the mem schema.
    EXPECT_EQ(conn->schemaOf(QStringLiteral("\\memory\\scratch")), QStringLiteral("mem"));
    EXPECT_TRUE(db::tableExists(*conn, QStringLiteral("\\memory\\scratch")));
    // No file named after the memory table is made in the folder.
    EXPECT_FALSE(QFile::exists(tmp.path() + QStringLiteral("/scratch")));

    QString msg;
    // Both checks return true on a sound folder and write their text into msg otherwise.
    EXPECT_TRUE(db::quickCheck(*conn, &msg)) << msg.toStdString();
    EXPECT_TRUE(db::integrityCheck(*conn, &msg)) << msg.toStdString();
    // reindex works on one table or, with no name, on all of them.
    db::reindex(*conn, QStringLiteral("items"));
    db::reindex(*conn);
    db::rebuildTable(*conn, QStringLiteral("items"));
    // The rebuild keeps every row in its order.
    EXPECT_EQ(conn->scalar(QStringLiteral("select group_concat(code) from items")).toString(), QStringLiteral("C0,C1,C2,C3,C4"));
    // The rebuilt table keeps its indexes and field rules.
    EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and tbl_name='items'")).toInt(), 1);
    conn->exec(QStringLiteral("insert into items (code) values ('12345678901234')"));
    // The 14-character code is cut to 10, so the rebuilt table still keeps its length rule.
    EXPECT_EQ(conn->scalar(QStringLiteral("select max(length(code)) from items")).toInt(), 10);
}

TEST_F(EngineTest, SelectIntoKeepsTheColumnTypesOfItsSource)
{
    auto conn = db::Connection::forFolder(tmp.path());
    db::createTable(*conn, sampleDef());
    db::insertRow(*conn, QStringLiteral("ardata"), {{QStringLiteral("arpcode"), QStringLiteral("D1")},
                                                    {QStringLiteral("since"), QDate(2024, 3, 31)},
                                                    {QStringLiteral("amount"), 100.0}});
    // A select with an into clause naming "\memory\t1" creates that memory table from the query.
    db::runSql(*conn, QStringLiteral("select arpcode, since, amount, stmt, arpterms, amount * 2 as twice into \"\\memory\\t1\" from ardata"), {});
    // Six columns, five taken straight from ardata and one computed.
    const db::TableDef def = db::readTableDef(*conn, QStringLiteral("\\memory\\t1"));
    ASSERT_EQ(def.fields.size(), 6);
    const struct {
        int index;
        db::FieldType type;
        int size;
    } expected[] = {{0, db::FieldType::String, 4}, {1, db::FieldType::Date, 0}, {2, db::FieldType::BCD, 2},
                    {3, db::FieldType::Boolean, 0}, {4, db::FieldType::Integer, 0}};
    for (const auto& e : expected) {
        EXPECT_EQ(def.fields[e.index].type, e.type) << def.fields[e.index].name.toStdString();
        EXPECT_EQ(def.fields[e.index].size, e.size) << def.fields[e.index].name.toStdString();
    }
    // Amounts keep their real affinity: a whole amount divides as a decimal.
    EXPECT_DOUBLE_EQ(conn->scalar(QStringLiteral("select amount / 3 from mem.t1")).toDouble(), 100.0 / 3);
    // The computed column keeps its value, 100 × 2.
    EXPECT_DOUBLE_EQ(conn->scalar(QStringLiteral("select twice from mem.t1")).toDouble(), 200.0);
}

// A workstation that dies in the middle of a save leaves a journal behind;
// the next connection must put both files back as they were, the encrypted
// one included.
TEST_F(EngineTest, AnUnfinishedTransactionIsRolledBackAfterAProcessDies)
{
    db::TableDef secret;
    secret.name = QStringLiteral("prefer");
    secret.encrypted = true;
    secret.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                  << db::field(QStringLiteral("coname"), QStringLiteral("String(50)"));
    {
        auto conn = db::Connection::forFolder(tmp.path());
        db::createTable(*conn, secret);
        db::createTable(*conn, itemsDef());
        db::insertRow(*conn, QStringLiteral("prefer"), {{QStringLiteral("coname"), QStringLiteral("Kept Sdn Bhd")}});
        db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("K1")}});
    }
    db::Session::closeAll();
    int rc = -1;
    // The helper leaves a transaction unfinished on this folder and still reports success with
    // exit code 0.
    const QString out = runHelper({QStringLiteral("die-in-transaction"), tmp.path(), QStringLiteral("Secret-Pass"), QStringLiteral("400")}, &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    // One of the two files, encrypted or plain, is left with a journal.
    EXPECT_TRUE(QFile::exists(tmp.path() + QStringLiteral("/secure.dat-journal")) ||
                QFile::exists(tmp.path() + QStringLiteral("/tables.dat-journal")));

    // Opening the folder again must undo the unfinished transaction in both files before anything
    // is read.
    auto conn = db::Connection::forFolder(tmp.path());
    // If the encrypted part cannot be opened, its error text is printed.
    ASSERT_TRUE(conn->secureAvailable()) << conn->secureError().toStdString();
    // Only the rows written before the helper ran remain, in both tables.
    EXPECT_EQ(conn->scalar(QStringLiteral("select group_concat(coname) from prefer")).toString(), QStringLiteral("Kept Sdn Bhd"));
    EXPECT_EQ(conn->scalar(QStringLiteral("select group_concat(code) from items")).toString(), QStringLiteral("K1"));
    QString msg;
    EXPECT_TRUE(db::integrityCheck(*conn, &msg)) << msg.toStdString();
    // The encrypted schema's own check must give a single 'ok' row.
    EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from sec.pragma_integrity_check where integrity_check = 'ok'")).toInt(), 1);
}

TEST(BcdRound, HalvesGoAwayFromZeroAtEverySize)
{
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {1.005, 2, 1.01},          {2.675, 2, 2.68},         {-2.675, 2, -2.68},       {1.0049, 2, 1.0},
        {0.125, 2, 0.13},          {-0.125, 2, -0.13},       {5000000.00, 2, 5000000.00},
        {12345678.9, 2, 12345678.9}, {12345678.905, 2, 12345678.91}, {999999999999.99, 2, 999999999999.99},
        {60000, 4, 60000},         {2.00005, 4, 2.0001},     {0.1 + 0.2, 2, 0.3},      {1e-7, 2, 0.0},
        {0.005, 2, 0.01},          {0.0049, 2, 0.0},         {-0.004, 2, 0.0},         {123.456, 0, 123.0},
        {0.5, 0, 1.0},             {-0.5, 0, -1.0},          {1234567.125, 2, 1234567.13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::bcdRound(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
    }
    // -0.004 rounds to a plain zero, not a negative one.
    EXPECT_FALSE(std::signbit(db::bcdRound(-0.004, 2)));
}

// Dates and numbers written as '' by SQL are stored as no value, and a row
// holding such a leftover can still be edited.
TEST_F(EngineTest, EmptyTextInDatesAndNumbersIsNoValue)
{
    auto conn = db::Connection::forFolder(tmp.path());
    db::createTable(*conn, sampleDef());
    // An empty text given by SQL for a date, an integer, an amount and a float is stored as null.
    conn->exec(QStringLiteral("insert into ardata (arpcode, since, link, amount, rate) values ('A', '', '', '', '')"));
    const db::Result r = conn->select(QStringLiteral("select since, link, amount, rate from ardata"));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(r.rows[0][i].isNull()) << i;

    // A row written before the rule (an empty text left in a date column)
    // reads as null; the edit must still find it unchanged.
    conn->exec(QStringLiteral("drop trigger \"ardata__rules_upd\"; update ardata set since = ''"));
    const qint64 id = conn->scalar(QStringLiteral("select record from ardata")).toLongLong();
    // since is given as null in what was read while the file holds ''. updateRow must treat the
    // two alike and write.
    db::updateRow(*conn, QStringLiteral("ardata"), id, {{QStringLiteral("arpcode"), QStringLiteral("A")}, {QStringLiteral("since"), QVariant()}},
                  {{QStringLiteral("arpname"), QStringLiteral("Edited")}});
    EXPECT_EQ(conn->scalar(QStringLiteral("select arpname from ardata")).toString(), QStringLiteral("Edited"));
}

// Every workstation's company connection reads the program folder; a save on
// one company must not lock the program folder's file for the others, and a
// statement inside the save may still write the program folder.
TEST_F(EngineTest, ASaveDoesNotLockTheProgramFolder)
{
    const QString program = tmp.sub(QStringLiteral("program"));
    const QString company = tmp.sub(QStringLiteral("company"));
    // The program folder is set before any connection opens, so the company connection can read
    // it.
    db::Session::setProgramDir(program);
    {
        auto prg = db::Connection::forFolder(program);
        db::createTable(*prg, itemsDef());
    }
    auto conn = db::Connection::forFolder(company);
    db::createTable(*conn, itemsDef());
    // Statements name the program folder's table by its file path in double quotes, here written
    // with a backslash.
    const QString path = QStringLiteral("\"%1\\items.dat\"").arg(program);
    // The company connection reads the program folder's table by its path before any save begins.
    db::runSql(*conn, QStringLiteral("select count(*) from ") + path);

    // Another connection on the program folder. Its short busy timeout would make it fail quickly
    // if the save held the program folder locked.
    auto other = db::Connection::openPrivate(program);
    other->setBusyTimeout(200);
    {
        db::Transaction save(*conn);
        db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("C")}});
        // Another workstation writes the program folder meanwhile.
        EXPECT_NO_THROW(db::insertRow(*other, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("W2")}}));
        // The save itself writes the program folder through its path.
        db::runSql(*conn, QStringLiteral("insert into %1 (code) values ('S')").arg(path));
        save.commit();
    }
    // Both rows reach the program folder once the save commits: S from the save and W2 from the
    // other connection.
    EXPECT_EQ(other->scalar(QStringLiteral("select group_concat(code) from (select code from items order by code)")).toString(), QStringLiteral("S,W2"));

    // Rolled back with the save when it fails.
    {
        // The save ends without commit, so its write X into the program folder is undone with it.
        db::Transaction save(*conn);
        db::runSql(*conn, QStringLiteral("insert into %1 (code) values ('X')").arg(path));
    }
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from items")).toInt(), 2);
}

// A row of the program folder's table, named by its path as statements name
// it, is written by the company connection through the row guard, inside
// the company's save: held against what was read, refused when another
// connection changed it or deleted it meanwhile. Each save begins its own
// transaction, which lets the program folder go and takes it again.
TEST_F(EngineTest, AProgramFolderRowNamedByItsPathIsHeldAgainstWhatWasRead)
{
    const QString program = tmp.sub(QStringLiteral("program"));
    const QString company = tmp.sub(QStringLiteral("company"));
    db::Session::setProgramDir(program);
    auto other = db::Connection::openPrivate(program);
    db::createTable(*other, itemsDef());
    const qint64 id = db::insertRow(*other, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("A")}});
    auto conn = db::Connection::forFolder(company);
    // Here the path is written with a forward slash. updateRow takes it as the table name.
    const QString path = QStringLiteral("\"%1/items.dat\"").arg(program);
    const auto qty = [&] {
        return other->scalar(QStringLiteral("select qty from items where record=?"), {id}).toInt();
    };
    // Each save as a window makes it: what it read, then its write.
    const auto save = [&](const db::FieldValues& Read, int Qty) {
        db::Transaction tx(*conn);
        db::updateRow(*conn, path, id, Read, {{QStringLiteral("qty"), Qty}});
        tx.commit();
    };

    // qty was read as 0, its default, so the first save writes 5.
    save({{QStringLiteral("qty"), 0}}, 5);
    EXPECT_EQ(qty(), 5);
    save({{QStringLiteral("qty"), 5}}, 6);
    EXPECT_EQ(qty(), 6);
    // updateChangedFields writes only the fields whose new value differs from what was read, and
    // returns their names: only qty here.
    EXPECT_EQ(db::updateChangedFields(*conn, path, id,
                                      {{QStringLiteral("qty"), 6}, {QStringLiteral("code"), QStringLiteral("A")}},
                                      {{QStringLiteral("qty"), 7}, {QStringLiteral("code"), QStringLiteral("A")}}),
              QStringList{QStringLiteral("qty")});
    EXPECT_EQ(qty(), 7);

    struct Meanwhile {
        const char* what;
        const char* sql;
        const char* message;
    };
    // A changed row and a deleted row give the same error code but different messages, each naming
    // the table.
    const Meanwhile cases[] = {
        {"changed", "update items set qty=9 where record=?",
         "Record has been changed by another user in the table 'items'"},
        {"deleted", "delete from items where record=?", "Record has been deleted by another user in the table 'items'"},
    };
    for (const Meanwhile& m : cases) {
        SCOPED_TRACE(m.what);
        const int before = qty();
        // Another connection changes or deletes the row after the window read qty.
        other->execute(QString::fromLatin1(m.sql), {id});
        try {
            // The save still holds the qty read before, so it must be refused.
            save({{QStringLiteral("qty"), before}}, 8);
            ADD_FAILURE() << "written over another workstation's work";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), db::ErrRecordChanged);
            EXPECT_TRUE(e.message().startsWith(QLatin1String(m.message))) << e.message().toStdString();
        }
        // qty never becomes 8. A deleted row reads back here as 0.
        EXPECT_NE(qty(), 8);
    }
}

// A field nobody wrote is stored null and a window reads it as an empty
// text, a 0 or False; a save guarded with what the window read must find the
// row unchanged, and the same guard still refuses a real change made
// elsewhere. Each field is tried stored null and read blank, stored blank
// and read null, and changed by another connection after it was read.
TEST_F(EngineTest, AGuardReadingAStoredNullAsBlankHoldsAndARealChangeIsStillRefused)
{
    struct Case {
        const char* field;
        QVariant blank;    // how a window reads the null
        QVariant changed;  // what another workstation writes meanwhile
    };
    // For each kind of field, what a window shows for a null, and a real value another connection
    // writes later.
    const Case cases[] = {
        {"dirname", QString(""), QStringLiteral("HQ")},      // String
        {"remarks", QString(""), QStringLiteral("note")},    // Memo
        {"link", 0, 7},                                      // Integer
        {"rate", 0.0, 1.25},                                 // Float
        {"amount", 0.0, 10.5},                               // BCD
        {"odinv", false, true},                              // Boolean
    };
    auto conn = db::Connection::forFolder(tmp.path());
    db::createTable(*conn, sampleDef());
    auto other = db::Connection::openPrivate(tmp.path());
    const QString table = QStringLiteral("ardata");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString f = QString::fromLatin1(c.field);
        // Empties the table, inserts one row with arpcode A, then sets the field by SQL to the
        // given stored value.
        const auto fresh = [&](const QVariant& stored) {
            conn->exec(QStringLiteral("delete from ardata"));
            const qint64 id = db::insertRow(*conn, table, {{QStringLiteral("arpcode"), QStringLiteral("A")}});
            conn->execute(QStringLiteral("update ardata set %1 = ?").arg(f), {stored});
            return id;
        };
        const auto refusedAsChanged = [&](const std::function<void()>& write) {
            try {
                write();
                ADD_FAILURE() << "not refused";
            } catch (const db::Error& e) {
                EXPECT_EQ(e.code(), db::ErrRecordChanged);
            }
        };
        // The same row as a window would read it, once with the blank form and once with null.
        const db::FieldValues readBlank{{QStringLiteral("arpcode"), QStringLiteral("A")}, {f, c.blank}};
        const db::FieldValues readNull{{QStringLiteral("arpcode"), QStringLiteral("A")}, {f, QVariant()}};

        // Stored null, read blank: a save, a guarded check with nothing to
        // write and a delete all find the row as read.
        qint64 id = fresh(QVariant());
        db::updateRow(*conn, table, id, readBlank, {{QStringLiteral("arpname"), QStringLiteral("One")}});
        // With no values to write, updateRow still checks the row against what was read.
        db::updateRow(*conn, table, id, readBlank, {});
        EXPECT_EQ(conn->scalar(QStringLiteral("select arpname from ardata")).toString(), QStringLiteral("One"));
        db::deleteRow(*conn, table, id, readBlank);
        EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from ardata")).toInt(), 0);

        // Stored blank, read null.
        id = fresh(c.blank);
        db::updateRow(*conn, table, id, readNull, {{QStringLiteral("arpname"), QStringLiteral("Two")}});
        EXPECT_EQ(conn->scalar(QStringLiteral("select arpname from ardata")).toString(), QStringLiteral("Two"));

        // Read blank, then given a value on another workstation: refused,
        // nothing written.
        id = fresh(QVariant());
        // A real value is stored elsewhere after the window read the field as blank.
        other->execute(QStringLiteral("update ardata set %1 = ?").arg(f), {c.changed});
        refusedAsChanged([&] { db::updateRow(*conn, table, id, readBlank, {{QStringLiteral("arpname"), QStringLiteral("Three")}}); });
        // Even a check with nothing to write is refused on a real change.
        refusedAsChanged([&] { db::updateRow(*conn, table, id, readBlank, {}); });
        refusedAsChanged([&] { db::deleteRow(*conn, table, id, readBlank); });
        // The refused save wrote no arpname.
        EXPECT_NE(conn->scalar(QStringLiteral("select arpname from ardata")).toString(), QStringLiteral("Three"));

        // Read with a value, stored null meanwhile: refused too.
        const db::FieldValues readValue{{QStringLiteral("arpcode"), QStringLiteral("A")}, {f, c.changed}};
        // The reverse real change: the window read a value, and the field is set to null
        // elsewhere.
        other->execute(QStringLiteral("update ardata set %1 = NULL").arg(f));
        refusedAsChanged([&] { db::updateRow(*conn, table, id, readValue, {{QStringLiteral("arpname"), QStringLiteral("Four")}}); });
        EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from ardata where arpname = 'Four'")).toInt(), 0);
    }
}
