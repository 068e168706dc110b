// Result columns typed from table definitions and the statement as written:
// the same type on every row, whatever the rows hold, and on an empty result.

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/sqlfunctions.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDate>

using testsupport::TempFolder;

namespace {

QString s(const char* t)
{
    return QString::fromUtf8(t);
}

// Each test gets a fresh folder holding the table entries with two rows: record 1 has no amt and
// qty 1, record 2 has amt 2.5 and qty 2.
class ResultTypesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Any session left open by an earlier test is closed before this test's folder is set up.
        db::Session::closeAll();
        db::registerDialect();
        conn = db::Connection::forFolder(tmp.path());
        db::TableDef def;
        def.name = s("entries");
        def.fields << db::field(s("record"), s("AutoInc")) << db::field(s("amt"), s("Float"))
                   << db::field(s("qty"), s("Integer")) << db::field(s("note"), s("String(20)"))
                   << db::field(s("posted"), s("Boolean")) << db::field(s("trandate"), s("Date"));
        def.indexes << db::primaryIndex(s("RecordID"));
        db::createTable(*conn, def);
        // The first row has no amount; every note looks like a date.
        db::insertRow(*conn, s("entries"), {{s("qty"), 1}, {s("note"), s("2024-01-15")}, {s("posted"), true},
                                            {s("trandate"), QDate(2024, 1, 15)}});
        // Only this row has an amount, so a column typed from the first row alone would find
        // nothing but null in amt.
        db::insertRow(*conn, s("entries"), {{s("amt"), 2.5}, {s("qty"), 2}, {s("note"), s("2024-02-01")},
                                            {s("posted"), false}, {s("trandate"), QDate(2024, 2, 1)}});
    }
    // Closes every session again, so none outlives this test.
    void TearDown() override { db::Session::closeAll(); }

    // tmp is declared before conn, so conn is destroyed first and the folder is released after the
    // connection.
    TempFolder tmp;
    std::shared_ptr<db::Connection> conn;
};

}  // namespace

// coalesce over amt must be Float from the table definition, not the Integer its 0 or the first
// row's null would suggest.
TEST_F(ResultTypesTest, AFloatWhoseFirstRowIsNullStaysAFloat)
{
    db::Query q(tmp.path(), s("select coalesce(amt, 0) as v, amt from entries order by record"));
    q.open();
    EXPECT_EQ(q.fieldByName(s("v")).dataType(), db::FieldType::Float);
    EXPECT_EQ(q.fieldByName(s("amt")).dataType(), db::FieldType::Float);
    // Moves to record 2, where amt is 2.5, so v is 2.5 and prints as "2.5".
    q.next();
    EXPECT_DOUBLE_EQ(q.fieldByName(s("v")).asFloat(), 2.5);
    EXPECT_EQ(q.fieldByName(s("v")).asString(), s("2.5"));
}

TEST_F(ResultTypesTest, TextThatLooksLikeADateStaysText)
{
    // Every note parses as a date, yet both the concatenation and the bare column must stay
    // String.
    db::Query q(tmp.path(), s("select note || '' as n, note from entries order by record"));
    q.open();
    for (const char* name : {"n", "note"}) {
        EXPECT_EQ(q.fieldByName(s(name)).dataType(), db::FieldType::String) << name;
        EXPECT_EQ(q.fieldByName(s(name)).asString(), s("2024-01-15")) << name;
    }
}

// Each expression is typed twice: once over both rows, and once with " where 1 = 0", which returns
// no rows. Both must give the listed type, for example Float for "qty / 2" and String for "null".
TEST_F(ResultTypesTest, AnEmptyResultIsTypedAsAFullOne)
{
    using T = db::FieldType;
    const struct {
        const char* item;
        T type;
    } cases[] = {
        {"coalesce(amt, 0)", T::Float},
        {"note || ''", T::String},
        {"note + '-' + note", T::String},
        {"amt", T::Float},
        {"qty * 2", T::Integer},
        {"qty / 2", T::Float},
        {"qty + amt", T::Float},
        {"sum(qty)", T::Integer},
        {"max(trandate)", T::Date},
        {"trandate + 1", T::Date},
        {"if(posted, amt, 0)", T::Float},
        {"case when posted then note else '' end", T::String},
        {"cast(qty as char(5))", T::String},
        {"(select max(e.qty) from entries e)", T::Integer},
        {"posted", T::Boolean},
        {"null", T::String},
    };
    for (const auto& c : cases) {
        for (const char* where : {"", " where 1 = 0"}) {
            // For "qty * 2" with the empty filter this becomes "select qty * 2 as c from entries
            // where 1 = 0".
            db::Query q(tmp.path(), s("select %1 as c from entries%2").arg(s(c.item), s(where)));
            q.open();
            EXPECT_EQ(q.fieldByName(s("c")).dataType(), c.type) << c.item << where;
        }
    }
}

TEST_F(ResultTypesTest, ATableMadeFromAResultReadsBackAsTheResultRead)
{
    // The memory table's columns are made from the result's types: v is Float, due is Date, twice
    // is Integer and the literal 0.00 is BCD.
    db::runSql(*conn, s("select coalesce(amt, 0) as v, note || '' as n, trandate + 1 as due, 0.00 as paid, "
                        "qty * 2 as twice into \"\\memory\\r\" from entries"));
    // The new text has 29 characters, more than the 20 of note and of the values n held.
    db::runSql(*conn, s("update \"\\memory\\r\" set n = 'a text longer than twenty one'"));
    db::Query q(tmp.path(), s("select * from \"\\memory\\r\" order by twice"));
    q.open();
    EXPECT_EQ(q.fieldByName(s("v")).dataType(), db::FieldType::Float);
    EXPECT_EQ(q.fieldByName(s("due")).dataType(), db::FieldType::Date);
    EXPECT_EQ(q.fieldByName(s("twice")).dataType(), db::FieldType::Integer);
    EXPECT_EQ(q.fieldByName(s("paid")).dataType(), db::FieldType::BCD);
    // Ordered by twice, qty 1 comes first, so due is 2024-01-15 plus one day.
    EXPECT_EQ(q.fieldByName(s("due")).asDate(), QDate(2024, 1, 16));
    // A later write is not cut to the length the expression happened to have.
    EXPECT_EQ(q.fieldByName(s("n")).asString(), s("a text longer than twenty one"));
}
