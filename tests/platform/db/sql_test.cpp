// Statements of the dialect run through runSql() on a small fixture: each
// rewrite must give the rows and values the program's statements expect.

#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/sqlfunctions.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

using testsupport::TempFolder;

namespace {

// Builds the fixture table. record is AutoInc, so the five inserts in SetUp get records 1 to 5 in
// order (B1=1, a2=2, !NS=3, ~X=4, zz1=5), and the expected counts and values below rely on that.
// amt, ob and locked carry defaults, so rows inserted without them read 0.00 and False.
db::TableDef transDef()
{
    db::TableDef def;
    def.name = QStringLiteral("trans");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("code"), QStringLiteral("String(10)"))
               << db::field(QStringLiteral("amt"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"))
               << db::field(QStringLiteral("trandate"), QStringLiteral("Date"))
               << db::field(QStringLiteral("ob"), QStringLiteral("Boolean"), QStringLiteral("False"))
               << db::field(QStringLiteral("locked"), QStringLiteral("Boolean"), QStringLiteral("False"))
               << db::field(QStringLiteral("desc"), QStringLiteral("String(30)"))
               << db::field(QStringLiteral("remark"), QStringLiteral("String(20)"));
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("record"));
    return def;
}

// A null becomes the text NULL, so an unset column can be told apart from an empty string in the
// expected lists.
QString text(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// Collects column c of every result row as text, in the result's own order, so the statement's
// ORDER BY decides the order of the list.
QStringList column(const db::Result& r, int c = 0)
{
    QStringList out;
    for (const auto& row : r.rows) out << text(row.value(c));
    return out;
}

class DialectSqlTest : public ::testing::Test {
protected:
    // Each test starts from a fresh private connection in its own temporary folder, so no test
    // sees another's changes. registerDialect runs before the connection opens and before any
    // statement is run.
    void SetUp() override
    {
        db::registerDialect();
        conn = db::Connection::openPrivate(tmp.path());
        db::createTable(*conn, transDef());
        // Written in the dialect too: True/False and the name desc.
        run("insert into trans (code, amt, trandate, ob, locked, desc) values ('B1', 10.00, '2024-03-31', True, False, "
            "'first'); "
            "insert into trans (code, amt, trandate, ob, locked, desc) values ('a2', -5.50, '2024-01-15', False, True, "
            "'second'); "
            "insert into trans (code, amt, trandate, desc) values ('!NS', 0.10, '2023-12-31', 'third'); "
            "insert into trans (code, amt, desc) values ('~X', 0.20, 'fourth'); "
            "insert into trans (code, amt, trandate, desc) values ('zz1', -0.30, '2024-02-29', 'fifth')");
        // One text written, one written empty, the others never written.
        run("update trans set remark = 'x' where code = 'B1'; update trans set remark = '' where code = 'a2'");
    }

    // Passes the statement to runSql on the fixture connection; affected, when given, receives the
    // count of changed rows.
    db::Result run(const QString& sql, const QVariantMap& params = {}, qint64* affected = nullptr)
    {
        return db::runSql(*conn, sql, params, affected);
    }

    // Returns only the first column of the first row, or <no row>. A statement with several
    // columns is checked on column 0 alone.
    QString one(const QString& sql, const QVariantMap& params = {})
    {
        const db::Result r = run(sql, params);
        return r.rows.isEmpty() ? QStringLiteral("<no row>") : text(r.rows.first().value(0));
    }

    // Counts rows through the connection's own scalar rather than runSql, so the count does not go
    // through the dialect.
    int count(const QString& table) { return conn->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    TempFolder tmp;
    std::shared_ptr<db::Connection> conn;
};

TEST_F(DialectSqlTest, EachRewriteGivesTheOriginalResult)
{
    // current_date is compared as yyyy-MM-dd text taken when the test runs.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Every expression is evaluated on record 1 (code B1, amt 10.00, trandate 2024-03-31, ob
    // True). For example, trandate minus 2024-01-01 is 31+29+30 = 90 days; 10-record/2*4 is
    // 10-0.5*4 = 8; (record+2)/(record+3) is 3/4 = 0.75; lastautoinc is 5 after the fixture's five
    // inserts; cast(1234.0 as char(3)) keeps only the first three characters, 123.
    const QVector<QPair<QString, QString>> cases = {
        {"extract(month from cast('2024-03-31' as date))", "3"},
        {"extract(year from trandate)", "2024"},
        {"extract(day from trandate)", "31"},
        {"extract(hour from cast('2024-03-31 13:45:00' as timestamp))", "13"},
        {"extract(minute from cast('2024-03-31 13:45:00' as timestamp))", "45"},
        {"coalesce(extract(day from cast('' as date)),31)", "31"},
        {"pos('b','abc')", "2"},
        {"pos('z','abc')", "0"},
        {"left('abcdef',2)", "ab"},
        {"right('abcdef',2)", "ef"},
        {"right('ab',5)", "ab"},
        {"right('ab',0)", ""},
        {"substring('abcdef' from 2 for 3)", "bcd"},
        {"substring('abcdef' from 3)", "cdef"},
        {"substring(code,1,1)", "B"},
        {"trim(both ' ' from '  a  ')", "a"},
        {"trim(leading '0' from '007')", "7"},
        {"trim(trailing 'x' from 'axx')", "a"},
        {"replace('a' with 'x' in 'banana')", "bxnxnx"},
        {"upper('ab') || lower('CD')", "ABcd"},
        {"if(amt>0,'D','C')", "D"},
        {"if(amt<0,'D','C')", "C"},
        {"cast('' as date) is null", "true"},
        {"cast(12.5 as char(10))", "12.5"},
        {"cast(1234.0 as char(3))", "123"},
        {"cast(trandate as char(10)) || code", "2024-03-31B1"},
        {"cast(cast(0.29*100 as char(15)) as float)", "29"},
        {"cast(2.675 as decimal(12,2))", "2.68"},
        {"cast('7' as integer) + 1", "8"},
        {"current_date", today},
        {"cast('2024-03-31' as date) - cast('2024-03-01' as date)", "30"},
        {"trandate - cast('2024-01-01' as date)", "90"},
        {"trandate + 1", "2024-04-01"},
        {"trandate - 31", "2024-02-29"},
        {"amt - 1", "9"},
        // Booleans read typed, in runSql as in a Query.
        {"True", "true"},
        {"False", "false"},
        {"lastautoinc('trans')", "5"},
        // "/" gives fractions also over integers.
        {"7/2", "3.5"},
        {"record/2", "0.5"},
        {"-record/4", "-0.25"},
        {"10-record/2*4", "8"},
        {"record*3/2", "1.5"},
        {"amt/4", "2.5"},
        {"(record+2)/(record+3)", "0.75"},
        {"6/3", "2"},
        {"cast(7/2 as integer)", "3"},
        {"extract(year from :dDate1)", "2024"},
        {"extract(month from :dDate1)", "3"},
        {"trim(' ' from '  a  ')", "a"},
        {"trim(both 'x' from 'xxaxx')", "a"},
        {"trim(trailing ' ' from code || '  ') || '|'", "B1|"},
        {"coalesce(cast(null as integer), False)", "0"},
    };
    for (const auto& [expr, expected] : cases) {
        // The same dDate1 (2024-03-09) is bound for every case, whether or not the expression uses
        // it; a mismatch prints the expression that gave it.
        EXPECT_EQ(one(QStringLiteral("select %1 from trans where record=1").arg(expr), {{"dDate1", QDate(2024, 3, 9)}}),
                  expected)
            << expr.toStdString();
    }
}

TEST_F(DialectSqlTest, PredicatesAsTheOriginalReadsThem)
{
    // Counts over the five fixture rows. amt/2 over 10, -5.5, 0.10, 0.20 and -0.30 gives 5, -2.75,
    // 0.05, 0.1 and -0.15, and only 5 and 0.1 are above 0.05, so that count is 2. Only ~X has no
    // trandate, which is why trandate = null counts 1 and trandate <> null counts 4. remark || 'a'
    // = 'a' counts only a2: a text never written reads as blank when compared with '', but not
    // once it is concatenated.
    const QVector<QPair<QString, QString>> cases = {
        {"ob", "1"},
        {"not locked", "4"},
        {"ob=True", "1"},
        {"trandate = null", "1"},
        {"trandate <> null", "4"},
        // "=" and LIKE compare case-sensitively.
        {"code = 'b1'", "0"},
        {"code like 'b%'", "0"},
        {"code like 'B%'", "1"},
        // The full code range: punctuation, digits and both cases lie
        // between '!!' and 'zz' in byte order; '~' and longer 'zz' codes do not.
        {"code between '!!' and 'zz'", "3"},
        // Dates compare with date literals written as 'yyyy-mm-dd'; the
        // empty date (null) falls in no range.
        {"trandate > '2024-01-01'", "3"},
        {"trandate between '2024-01-01' and '2024-02-29'", "2"},
        {"trandate <= '2023-12-31'", "1"},
        {"trandate >= :dDate1", "2"},
        {"trandate < current_date", "4"},
        {"ob = True and not locked", "1"},
        {"locked <> False", "1"},
        {"amt/2 > 0.05", "2"},
        {"record/2 = 0.5", "1"},
        // Inside brackets too.
        {"(trandate = null or code = 'B1')", "2"},
        {"not (trandate <> null)", "1"},
        // A text never written is blank: it equals '' and is not <> ''.
        {"remark = ''", "4"},
        {"(remark = '' and code <> '')", "4"},
        {"t.remark = ''", "4"},
        {"'' = remark", "4"},
        {"remark <> ''", "1"},
        {"if(remark = '', 1, 0) = 1", "4"},
        {"remark || 'a' = 'a'", "1"},
        {"'' = remark || ''", "1"},
    };
    for (const auto& [where, expected] : cases) {
        // Here dDate1 is 2024-02-29, so trandate >= :dDate1 matches B1 (2024-03-31) and zz1
        // (2024-02-29) and gives 2.
        EXPECT_EQ(
            one(QStringLiteral("select count(*) from trans t where %1").arg(where), {{"dDate1", QDate(2024, 2, 29)}}),
            expected)
            << where.toStdString();
    }
}

TEST_F(DialectSqlTest, TopRunsumAndOrder)
{
    // TOP is taken after ORDER BY as well as after SELECT. Both forms limit the ordered rows, so
    // records 5 and 4 come first when ordered descending, and !NS and B1 come first in code order.
    EXPECT_EQ(column(run("select record from trans order by record desc top 2")), (QStringList{"5", "4"}));
    EXPECT_EQ(column(run("select top 2 code from trans order by code")), (QStringList{"!NS", "B1"}));
    // In the subquery, ordering by amt and keeping one row picks the lowest amount, which is a2 at
    // -5.50.
    EXPECT_EQ(column(run("select code from trans where record in (select record from trans order by amt top 1)")),
              QStringList{"a2"});

    // Running totals in the result's order, added as exact decimals.
    const db::Result r = run("select code, runsum(amt) as nRun from trans order by record");
    // The totals of amt in record order: 10, then 10-5.5 = 4.5, +0.10 = 4.6, +0.20 = 4.8, and
    // -0.30 = 4.5.
    const double expected[] = {10.0, 4.5, 4.6, 4.8, 4.5};
    ASSERT_EQ(r.rows.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(r.rows[i][1].toDouble(), expected[i]) << i;
    // Over groups, and by a result column named in the order.
    const db::Result g = run("select code, runsum(1) as nCount from trans group by code order by code desc");
    // Descending byte order puts ~X before zz1, and the lowercase a2 before the uppercase B1;
    // runsum(1) then numbers the groups 1 to 5 in that order.
    EXPECT_EQ(column(g, 0), (QStringList{"~X", "zz1", "a2", "B1", "!NS"}));
    EXPECT_EQ(column(g, 1), (QStringList{"1", "2", "3", "4", "5"}));
    const db::Result a =
        run("select amt * 2 as twice, runsum(amt) as nRun from trans where amt > 0 order by twice desc");
    // The rows with amt > 0, ordered by twice descending, are B1 (20), ~X (0.4) and !NS (0.2), so
    // the running totals are 10, 10.2 and 10.3.
    EXPECT_EQ(column(a, 1), (QStringList{"10", "10.2", "10.3"}));
}

TEST_F(DialectSqlTest, ReservedWordsAsNames)
{
    // The table and its columns are named with words SQL reserves (order, desc, left, date, time),
    // which must still pass as plain names.
    db::TableDef def;
    def.name = QStringLiteral("order");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("desc"), QStringLiteral("String(20)"))
               << db::field(QStringLiteral("left"), QStringLiteral("BCD(2)"))
               << db::field(QStringLiteral("date"), QStringLiteral("Date"))
               << db::field(QStringLiteral("total"), QStringLiteral("BCD(2)"))
               << db::field(QStringLiteral("time"), QStringLiteral("String(8)"));
    db::createTable(*conn, def);
    // left starts at 1.5 and the update adds 1, so the select below reads 2.5.
    run("insert into order (desc, left, date, total, time) values ('x', 1.5, '2024-01-02', 2.5, '10:00'); "
        "update order set left=left+1 where desc='x'");
    const db::Result r =
        run("select a.desc, left, a.date, total, time, 0 as limit from order a where date between :dDate1 and :dDate2 "
            "order by date desc, left, total",
            {{"dDate1", QDate(2024, 1, 1)}, {"dDate2", QDate(2024, 12, 31)}});
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toString(), "x");
    EXPECT_EQ(r.rows[0][1].toDouble(), 2.5);
    EXPECT_EQ(r.rows[0][2].toString(), "2024-01-02");
    // Column names come back as written, without the a. prefix, and the alias limit is kept.
    EXPECT_EQ(r.columns, (QStringList{"desc", "left", "date", "total", "time", "limit"}));
}

TEST_F(DialectSqlTest, UpdateFromSetsEveryTargetRowFromItsJoin)
{
    db::TableDef notes;
    notes.name = QStringLiteral("notes");
    notes.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                 << db::field(QStringLiteral("code"), QStringLiteral("String(10)"))
                 << db::field(QStringLiteral("note"), QStringLiteral("String(30)"));
    db::createTable(*conn, notes);
    run("insert into notes (code, note) values ('B1', 'noted B1'); "
        "insert into notes (code, note) values ('zz1', 'noted zz1')");
    // The from clause names the target again; a target row the left join
    // finds no note for gets null.
    qint64 affected = 0;
    // Records 1 to 4 are updated. B1 finds its note; a2, !NS and ~X find none and get null. Record
    // 5 is left out by the where clause and keeps fifth.
    run("update trans a set a.desc=b.note from trans a left join notes b on (a.code=b.code) where a.record<5", {},
        &affected);
    EXPECT_EQ(affected, 4);
    EXPECT_EQ(column(run("select desc from trans order by record")),
              (QStringList{"noted B1", "NULL", "NULL", "NULL", "fifth"}));
    // An inner join updates the matched rows only; the target unaliased.
    run("update trans set desc='x', amt=notes.record*10 from trans inner join notes on (notes.code=trans.code)");
    EXPECT_EQ(column(run("select desc || '/' || amt from trans where desc is not null order by record")),
              (QStringList{"x/10.0", "x/20.0"}));
    // A memory table made from a result, updated from a table of the folder.
    run("select code, '' as imptype into \"\\memory\\m\" from trans; "
        "update \"\\memory\\m\" a set a.imptype=b.note from \"\\memory\\m\" a left join notes b on (a.code=b.code)");
    EXPECT_EQ(column(run("select code || '=' || coalesce(imptype, '-') from \"\\memory\\m\" order by code")),
              (QStringList{"!NS=-", "B1=noted B1", "a2=-", "zz1=noted zz1", "~X=-"}));
}

TEST_F(DialectSqlTest, NamedParameters)
{
    // Keys with or without the colon, in any case; dates as text; a date
    // before 1900 is the empty date.
    EXPECT_EQ(one("select count(*) from trans where trandate >= :dDate1 and code = :cCode and ob = :lOb",
                  {{"dDate1", QDate(2024, 1, 1)}, {":cCode", "B1"}, {"LOB", true}}),
              "1");
    // one reads only the first column, so this line checks that a date of 1899-12-31 binds as
    // null; the date 1900-01-01 two lines below still binds as a value.
    EXPECT_EQ(one("select :dDate1 is null, :nMissing is null from trans", {{"dDate1", QDate(1899, 12, 31)}}), "true");
    // Taking one day from 2024-03-01 crosses into the leap day, 2024-02-29.
    EXPECT_EQ(one("select :dDate1 - 1 from trans", {{"dDate1", QDate(2024, 3, 1)}}), "2024-02-29");
    EXPECT_EQ(one("select :dDate1 is null from trans", {{"dDate1", QDate(1900, 1, 1)}}), "false");
}

TEST_F(DialectSqlTest, SelectIntoMemoryTableLivesUntilDropped)
{
    qint64 affected = 0;
    // The rows with amt > 0 are B1, !NS and ~X. The statement fills the table and also returns
    // them in code order, and affected counts them.
    const db::Result made =
        run("select code, amt into \"\\memory\\t\" from trans where amt > 0 order by code", {}, &affected);
    EXPECT_EQ(affected, 3);
    EXPECT_EQ(column(made), (QStringList{"!NS", "B1", "~X"}));
    EXPECT_EQ(one("select count(*) from \"\\memory\\t\""), "3");
    // A second select into replaces it.
    run("select code into \"\\memory\\t\" from trans where amt < 0");
    EXPECT_EQ(one("select count(*) from \"\\memory\\t\""), "2");
    // The script form of the user-log trim: a result table, then a select on it.
    EXPECT_EQ(
        one("select record, runsum(1) as nCount into \"\\memory\\u\" from trans group by record order by record desc; "
            "select record from \"\\memory\\u\" where nCount=2; "),
        "4");
    EXPECT_TRUE(db::tableExists(*conn, "\\memory\\t"));
    // The memory table exists for the connection, but no file of that name is written to the
    // folder.
    EXPECT_FALSE(QFile::exists(tmp.path() + "/t"));
    run("drop table if exists \"\\memory\\t\"");
    // The second drop finds no table and, because it has if exists, raises no error.
    run("drop table if exists \"\\memory\\t\"");
    try {
        run("select * from \"\\memory\\t\"");
        FAIL() << "the dropped table is still there";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrNoTable);
    }
}

TEST_F(DialectSqlTest, SelectIntoScratchTableAndIndexOnIt)
{
    // The second select into replaces nc1a with the rows where ob is true, which is only B1, and
    // drops the index made on the first version.
    run("select code, amt into \"nc1a\" from trans; create index myindex on \"nc1a\" (code); "
        "select * into \"nc1a\" from trans where ob");
    EXPECT_EQ(count("nc1a"), 1);
    // Replacing the table took its index along; a new one can be made.
    run("create index myindex on \"nc1a\" (code)");
    // An index named myindex on nc1a is stored in sqlite_master as the table name, two underscores
    // and the index name.
    EXPECT_EQ(conn->scalar("select count(*) from sqlite_master where type='index' and name='nc1a__myindex'").toInt(),
              1);
    // A result table has no stored definition: changed with SQLite's DDL,
    // keeping its rows and the index on a renamed column.
    run("alter table \"nc1a\" redefine code stkcode, add if not exists extra integer default 7, redefine amt "
        "decimal(12,2)");
    // stkcode holds the renamed code, amt still reads 10.0 after its type changes, and the added
    // extra reads its default of 7 on the one B1 row.
    EXPECT_EQ(one("select stkcode || '/' || amt || '/' || extra from \"nc1a\""), "B1/10.0/7");
    EXPECT_EQ(conn->scalar("select sql like '%stkcode%' from sqlite_master where name='nc1a__myindex'").toInt(), 1);
    // Dropping the indexed column removes the index on it as well, while the row stays.
    run("alter table \"nc1a\" drop stkcode");
    EXPECT_EQ(conn->scalar("select count(*) from sqlite_master where name='nc1a__myindex'").toInt(), 0);
    EXPECT_EQ(count("nc1a"), 1);
    // Over a table the engine keeps a definition of, the definition goes
    // with the table it replaces.
    db::TableDef def;
    def.name = "zzlist";
    def.fields << db::field("record", "AutoInc") << db::field("name", "String(5)");
    db::createTable(*conn, def);
    // zzlist had a stored definition with a name field; the select into replaces that definition
    // with the result's columns.
    run("select code, amt into zzlist from trans");
    EXPECT_EQ(count("zzlist"), 5);
    const db::TableDef now = db::readTableDef(*conn, "zzlist");
    EXPECT_EQ(now.findField("name"), nullptr);
    EXPECT_NE(now.findField("amt"), nullptr);
}

TEST_F(DialectSqlTest, TablesOfAnotherFolderByPath)
{
    // The second folder gets its own connection, which closes at the end of the block before the
    // fixture connection reaches colist by path.
    const QString other = tmp.sub("prg");
    {
        auto prg = db::Connection::openPrivate(other);
        db::TableDef def;
        def.name = "colist";
        def.fields << db::field("record", "AutoInc") << db::field("cocode", "String(10)")
                   << db::field("coname", "String(50)");
        db::createTable(*prg, def);
        // coname is stored with a doubled ampersand, which the replace in the select below turns
        // back into one.
        db::runSql(*prg,
                   "insert into colist (cocode, coname) values ('B1', 'Alpha && Co'); "
                   "insert into colist (cocode, coname) values ('ZZ', 'Other')");
    }
    // A path may be written with backslashes and a .dat ending, or with a slash and no ending;
    // both forms reach the same colist table.
    const db::Result r = run("select a.code, replace('&&' with '&' in b.coname) as coname from trans a join \"" +
                             other + "\\colist.dat\" b on (b.cocode=a.code)");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][1].toString(), "Alpha & Co");
    // TOP limits the rows, not the count: the single count row still reads 2, since both companies
    // differ from x.
    EXPECT_EQ(one("select count(*) from \"" + other + "/colist\" where cocode<>:cCode top 1", {{"cCode", "x"}}), "2");
    run("insert into \"" + other + "\\colist.dat\" (cocode, coname) values ('NEW', 'New Company')");
    EXPECT_EQ(one("select coname from \"" + other + "/colist.dat\" where cocode='NEW'"), "New Company");
    // A result table made in that folder.
    run("select code into \"" + other + "\\zzcopy.dat\" from trans where amt > 0");
    // A fresh connection to the other folder sees the three rows written through the fixture
    // connection.
    auto prg = db::Connection::openPrivate(other);
    EXPECT_EQ(prg->scalar("select count(*) from zzcopy").toInt(), 3);
}

TEST_F(DialectSqlTest, ScriptRunsInOrderAndAFailureKeepsWhatRanOutsideATransaction)
{
    db::TableDef lines;
    lines.name = "lines";
    lines.fields << db::field("record", "AutoInc") << db::field("transrecno", "Integer");
    db::createTable(*conn, lines);
    run("insert into lines (transrecno) values (1); insert into lines (transrecno) values (2)");

    // The second statement sees what the first did.
    qint64 affected = 0;
    // After the first delete, lines keeps only transrecno 2, so the second delete removes every
    // trans row except record 2, which is four rows. affected reads 4, the count of the second
    // delete, not the 5 of both.
    run("delete from lines where transrecno=1; delete from trans where not record in (select transrecno from lines)",
        {}, &affected);
    EXPECT_EQ(count("lines"), 1);
    EXPECT_EQ(count("trans"), 1);
    EXPECT_EQ(affected, 4);

    // Outside a transaction the first statement stays done.
    try {
        run("delete from lines; delete from nosuchtable");
        FAIL() << "no error";
    } catch (const db::Error& e) {
        // The error carries only the statement that failed, not the whole script.
        EXPECT_EQ(e.sql(), "delete from nosuchtable");
        EXPECT_TRUE(e.message().contains("no such table")) << e.message().toStdString();
    }
    // The first delete of the failing script stays done, because no transaction was open.
    EXPECT_EQ(count("lines"), 0);

    // Inside one, the caller's rollback takes both back.
    run("insert into lines (transrecno) values (3)");
    // With a transaction begun by the caller, runSql throws on the third statement, and the
    // rollback puts lines and trans back to one row each.
    conn->begin();
    EXPECT_THROW(run("delete from lines; delete from trans; delete from nosuchtable"), db::Error);
    conn->rollback();
    EXPECT_EQ(count("lines"), 1);
    EXPECT_EQ(count("trans"), 1);
}

TEST_F(DialectSqlTest, WhatTheLayerCannotRewriteReachesSqliteWhole)
{
    // extract(week) has no rewrite, and the second statement misspells select. Both reach SQLite
    // unchanged, so each error's statement equals the input.
    const QString statements[] = {
        "select extract(week from trandate) from trans",
        "selct * from trans",
    };
    for (const QString& s : statements) {
        try {
            run(s);
            FAIL() << s.toStdString();
        } catch (const db::Error& e) {
            EXPECT_EQ(e.sql(), s);
            EXPECT_TRUE(e.message().contains("syntax error")) << e.message().toStdString();
        }
    }
}

TEST_F(DialectSqlTest, StructureUpgradeKeepsTheDefinitionInStep)
{
    // The conditional forms (if not exists, if exists) let the script run again; the second run
    // below must leave the field and index counts unchanged.
    const QString upgrade =
        "alter table trans add if not exists arpcurrency varchar(4) default 'MYR', add if not exists note memo, "
        "redefine amt decimal(12,4) default 0.0000, redefine if exists desc remarks; "
        "create index if not exists code on trans (code); ";
    run(upgrade);
    const db::TableDef def = db::readTableDef(*conn, "trans");
    ASSERT_NE(def.findField("arpcurrency"), nullptr);
    EXPECT_EQ(def.findField("arpcurrency")->size, 4);
    EXPECT_EQ(def.findField("arpcurrency")->defaultValue, "MYR");
    EXPECT_EQ(def.findField("amt")->type, db::FieldType::BCD);
    EXPECT_EQ(def.findField("amt")->size, 4);
    EXPECT_EQ(def.findField("desc"), nullptr);
    ASSERT_NE(def.findField("remarks"), nullptr);
    EXPECT_EQ(def.indexes.last().name, "code");
    // Rows keep their values; added columns read their default.
    EXPECT_EQ(one("select remarks || arpcurrency || amt from trans where record=2"), "secondMYR-5.5");
    EXPECT_EQ(conn->scalar("select count(*) from sqlite_master where type='index' and name='trans__code'").toInt(), 1);

    // The upgrade runs again without change.
    run(upgrade);
    const db::TableDef again = db::readTableDef(*conn, "trans");
    EXPECT_EQ(again.fields.size(), def.fields.size());
    EXPECT_EQ(again.indexes.size(), def.indexes.size());

    // The unconditional forms refuse what exists or is missing.
    const QString refused[] = {
        "alter table trans add arpcurrency varchar(4)",
        "alter table trans redefine nosuchfield integer",
        "create index code on trans (code)",
        "drop index trans.nosuchindex",
    };
    // Adding a field that exists, redefining one that is missing, creating an index that exists
    // and dropping one that is missing are each refused with ErrBadDefinition, and the error holds
    // the whole statement.
    for (const QString& s : refused) {
        try {
            run(s);
            ADD_FAILURE() << s.toStdString();
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), db::ErrBadDefinition) << s.toStdString();
            EXPECT_EQ(e.sql(), s);
        }
    }
    try {
        // A missing table is reported as ErrNoTable even though the field clause has if not
        // exists.
        run("alter table nosuch add if not exists x integer");
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrNoTable);
    }

    // The second drop of the index and the second drop of note raise nothing, because each has if
    // exists.
    run("drop index trans.code; drop index if exists trans.code; alter table trans drop if exists note, drop if exists "
        "note");
    const db::TableDef after = db::readTableDef(*conn, "trans");
    EXPECT_EQ(after.findField("note"), nullptr);
    EXPECT_NE(after.indexes.last().name, "code");
    EXPECT_EQ(conn->scalar("select count(*) from sqlite_master where name='trans__code'").toInt(), 0);
}

TEST_F(DialectSqlTest, CreateDropAndRepairTables)
{
    // A program table made by SQL gets a definition and the field rules.
    run("create table newt (record autoinc, code varchar(5) default 'X', ok boolean default True, primary key "
        "(record))");
    const db::TableDef def = db::readTableDef(*conn, "newt");
    ASSERT_EQ(def.fields.size(), 3);
    EXPECT_EQ(def.fields[0].type, db::FieldType::AutoInc);
    run("insert into newt (code) values ('toolong'); insert into newt (ok) values (False)");
    // The table made by SQL got a stored definition, so varchar(5) cuts toolong to toolo, the
    // Boolean default True reads 1, and the second row gets the default code X.
    EXPECT_EQ(column(run("select code || ok from newt order by record")), (QStringList{"toolo1", "X0"}));
    // Creating a table that exists fails without if not exists and is skipped with it.
    EXPECT_THROW(run("create table newt (a integer)"), db::Error);
    run("create table if not exists newt (a integer)");

    // The working list of the repair: a memory table.
    run("create table \"\\memory\\nc9\" ( tablename char(12) ); insert into \"\\memory\\nc9\" (tablename) values "
        "('ARDATA.DAT')");
    EXPECT_EQ(one("select tablename from \"\\memory\\nc9\""), "ARDATA.DAT");
    // repair table with if exists skips a missing table; the plain form on the next line throws
    // instead.
    run("repair table if exists \"TRANS.DAT\" forceindexrebuild; repair table if exists \"NOSUCH.DAT\" "
        "forceindexrebuild");
    EXPECT_THROW(run("repair table \"NOSUCH.DAT\""), db::Error);

    // A memory table's key given up keeps its rows and takes duplicates.
    run("create table \"\\memory\\m\" (record autoinc, x char(5)); insert into \"\\memory\\m\" (x) values ('a'); "
        "alter table \"\\memory\\m\" redefine primary key (RecordID); "
        "insert into \"\\memory\\m\" (record, x) values (1, 'b')");
    // Once the primary key becomes RecordID, the explicit record 1 is taken beside the autoinc row
    // that already had 1, so two rows answer record=1.
    EXPECT_EQ(column(run("select x from \"\\memory\\m\" where record=1 order by x")), (QStringList{"a", "b"}));

    run("drop table newt; drop table if exists newt; drop table \"\\memory\\nc9\"");
    EXPECT_FALSE(db::tableExists(*conn, "newt"));
    EXPECT_FALSE(db::tableExists(*conn, "\\memory\\nc9"));
    // A plain drop of the table already dropped throws.
    EXPECT_THROW(run("drop table newt"), db::Error);
}

TEST_F(DialectSqlTest, PreparedResultReadRowByRow)
{
    // The script's first statement fills the memory table, and the prepared statement steps
    // through the rows of the last one: amt > 0, in code order.
    auto st = db::prepareSql(
        *conn,
        "select code into \"\\memory\\p\" from trans where amt > :nMin; select code from \"\\memory\\p\" order by code",
        {{"nMin", 0}});
    ASSERT_TRUE(st);
    QStringList codes;
    while (st->step()) codes << st->column(0).toString();
    EXPECT_EQ(codes, (QStringList{"!NS", "B1", "~X"}));
    // A statement with no result rows gives no prepared statement, yet the delete still runs,
    // which leaves four rows.
    EXPECT_FALSE(db::prepareSql(*conn, "delete from trans where record=5"));
    EXPECT_EQ(count("trans"), 4);
}

}  // namespace
