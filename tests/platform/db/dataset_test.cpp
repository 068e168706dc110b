// Datasets over a small company-like fixture: tables read through their
// indexes, query results edited in memory, filters and searches that must
// find the same rows on both, write conflicts, and the grid model.

#include "platform/db/connection.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/displayformat.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/sqlfunctions.h"
#include "platform/db/table.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSignalSpy>

#include <optional>

using testsupport::TempFolder;

namespace {

// Builds a fresh folder database for each test, with a five-row parties table and a six-row prices
// table. It then drives Table and Query datasets over that database and checks each result against
// what the connection reads back with plain SQL. SetUp fixes the insert order, so parties records
// 1 to 5 are C3, A1, B2, D4, A2 and prices records 1 to 6 follow the prices array; most expected
// lists below are derived from that order. Tables are expected to write each post to the stored
// rows, while a query's edits stay in its in-memory result. The last tests check display pictures
// and the DatasetModel grid over both kinds of dataset.
db::TableDef partiesDef()
{
    db::TableDef def;
    def.name = QStringLiteral("parties");
    // stmt defaults to True and terms to 30, so C3, B2 and A2, which give no terms, read 30. hide
    // and balance have no default and stay null where a row leaves them out.
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("arpcode"), QStringLiteral("String(6) upper case"))
               << db::field(QStringLiteral("arpname"), QStringLiteral("String(30)"))
               << db::field(QStringLiteral("hide"), QStringLiteral("Boolean"))
               << db::field(QStringLiteral("stmt"), QStringLiteral("Boolean"), QStringLiteral("True"))
               << db::field(QStringLiteral("terms"), QStringLiteral("Integer"), QStringLiteral("30"))
               << db::field(QStringLiteral("balance"), QStringLiteral("BCD(2)"))
               << db::field(QStringLiteral("since"), QStringLiteral("Date"));
    // A Table opened without an index name walks in insert order, as the first walk in the table
    // test expects; arpcode is the secondary index the tests switch to by name.
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("arpcode"));
    return def;
}

db::TableDef pricesDef()
{
    db::TableDef def;
    def.name = QStringLiteral("prices");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("arprecno"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("stkrecno"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("arpsprecno"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("startdate"), QStringLiteral("Date"))
               << db::field(QStringLiteral("price"), QStringLiteral("BCD(2)"));
    // arpstksp sorts by party, stock item, the always-zero arpsprecno and then start date.
    // datedesc names startdate as its descending field, so it runs newest date first with price
    // ascending inside one date.
    def.indexes << db::primaryIndex(QStringLiteral("RecordID"))
                << db::index(QStringLiteral("arpstksp"), QStringLiteral("arprecno;stkrecno;arpsprecno;startdate"))
                << db::descendingIndex(QStringLiteral("datedesc"), QStringLiteral("startdate;price"), QStringLiteral("startdate"));
    return def;
}

using FV = db::FieldValues;

QString s(const char* t)
{
    return QString::fromUtf8(t);
}

// The values of one field from the first row to Eof.
QStringList walk(db::DataSet& ds, const QString& field)
{
    QStringList out;
    // Starts from first(), so the walk ignores where the cursor was and honours any filter or
    // range. It returns with Eof set, so a caller that checks the current row afterwards must move
    // first.
    ds.first();
    while (!ds.eof()) {
        out << ds.fieldByName(field).asString();
        ds.next();
    }
    return out;
}

// Gives each test its own temporary folder and a connection to it. Tests open their own datasets
// on tmp.path() and use conn or stored() to see what was actually written.
class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Session::closeAll();
        db::registerDialect();
        // conn writes the seed rows here; tests later use it for runSql, transactions and
        // stored().
        conn = db::Connection::forFolder(tmp.path());
        db::createTable(*conn, partiesDef());
        db::createTable(*conn, pricesDef());
        // hide and balance are left null where not given, as the company
        // tables leave them.
        db::insertRow(*conn, s("parties"), FV{{s("arpcode"), s("C3")}, {s("arpname"), s("Carter Ltd")}, {s("balance"), 120.5},
                                            {s("since"), QDate(2024, 1, 10)}});
        // A1 is the only row with hide true and the only negative balance; D4 has no name; B2
        // (record 3) has neither balance nor since.
        db::insertRow(*conn, s("parties"), FV{{s("arpcode"), s("A1")}, {s("arpname"), s("Abbott")}, {s("hide"), true},
                                            {s("terms"), 7}, {s("balance"), -15.25}, {s("since"), QDate(2024, 2, 1)}});
        db::insertRow(*conn, s("parties"), FV{{s("arpcode"), s("B2")}, {s("arpname"), s("abacus")}, {s("hide"), false}});
        db::insertRow(*conn, s("parties"), FV{{s("arpcode"), s("D4")}, {s("terms"), 14}, {s("balance"), 0},
                                            {s("since"), QDate(2024, 3, 15)}});
        db::insertRow(*conn, s("parties"), FV{{s("arpcode"), s("A2")}, {s("arpname"), s("Abel")}, {s("hide"), false},
                                            {s("balance"), 10}, {s("since"), QDate(2023, 12, 31)}});
        // Under arpstksp these rows read, by price, 4, 6, 7, 9, 5, 8. For example, (1,10) comes
        // first with price 4, and the two (1,20) rows follow in date order, 6 then 7.
        const struct {
            int arp, stk;
            QDate start;
            double price;
        } prices[] = {{2, 10, QDate(2024, 1, 1), 5}, {1, 20, QDate(2024, 3, 1), 7}, {1, 20, QDate(2024, 1, 1), 6},
                      {1, 10, QDate(2024, 2, 1), 4}, {1, 30, QDate(2024, 1, 1), 9}, {2, 20, QDate(2024, 1, 1), 8}};
        for (const auto& p : prices) {
            // arpsprecno is 0 on every row, so a three-part key of the form (party, item, 0)
            // reaches every row with that party and item.
            db::insertRow(*conn, s("prices"), FV{{s("arprecno"), p.arp}, {s("stkrecno"), p.stk}, {s("arpsprecno"), 0},
                                               {s("startdate"), p.start}, {s("price"), p.price}});
        }
    }
    void TearDown() override { db::Session::closeAll(); }

    // Reads one value through the connection, bypassing every dataset, so it shows the stored
    // table and not what a query result holds in memory.
    QVariant stored(const QString& sql) { return conn->scalar(sql); }

    TempFolder tmp;
    std::shared_ptr<db::Connection> conn;
};

// ---------------------------------------------------------------- filters and searches

// Tables filter in SQL and query results in memory: the same expression must
// keep the same rows on both (null text reads '', null Boolean False, other
// nulls compare false, and NOT of a comparison with a null is true).
TEST_F(DatasetTest, FilterKeepsTheSameRowsOnTableAndQuery)
{
    // Codes are expected in insert order. arpname > 'B' keeps Carter Ltd and also abacus, since
    // lowercase a sorts after uppercase B; D4's null name reads '' and fails. 'Ab*' matches Abbott
    // and Abel but not abacus, so the wildcard compare is case-sensitive.
    const struct {
        const char* filter;
        const char* codes;
    } cases[] = {
        {"hide=False", "C3,B2,D4,A2"},
        {"hide", "A1"},
        {"not hide", "C3,B2,D4,A2"},
        {"arpname='Ab*'", "A1,A2"},
        {"arpname<>'Ab*'", "C3,B2,D4"},
        {"arpcode<>'B2' and terms>=30", "C3,A2"},
        {"since >= '2024-02-01'", "A1,D4"},
        {"since >= '01/02/2024'", "A1,D4"},
        {"since is null", "B2"},
        {"arpname = ''", "D4"},
        {"arpname > 'B'", "C3,B2"},
        {"balance < 0 or terms = 14", "A1,D4"},
        {"not (balance > 10)", "A1,B2,D4,A2"},
        {"(arpcode = 'A1' or arpcode = \"arpcode\") and not hide", "C3,B2,D4,A2"},
        {"(ARPCODE = 'A1' OR arpcode = 'B2') AND NOT hide", "B2"},
        {"terms = -7 or balance = -15.25", "A1"},
    };
    db::Table table(tmp.path(), s("parties"));
    db::Query query(tmp.path(), s("select * from parties order by record"));
    table.open();
    query.open();
    // The same cases run on both datasets. In the quoted case, "arpcode" names the field, so
    // arpcode = "arpcode" holds on every row and only NOT hide decides.
    for (db::DataSet* ds : {static_cast<db::DataSet*>(&table), static_cast<db::DataSet*>(&query)}) {
        const char* kind = ds == &table ? "table" : "query";
        for (const auto& c : cases) {
            ds->setFilter(QString::fromUtf8(c.filter));
            ds->setFiltered(true);
            EXPECT_EQ(walk(*ds, s("arpcode")).join(QLatin1Char(',')).toStdString(), std::string(c.codes))
                << kind << ": " << c.filter;
            // The count must agree with the walk, so recordCount honours the filter rather than
            // counting all five stored rows.
            EXPECT_EQ(ds->recordCount(), QString::fromUtf8(c.codes).split(QLatin1Char(',')).size()) << kind << ": " << c.filter;
            // Filtering is switched off after each case so the next case starts from all five
            // rows, which the check after the loop confirms.
            ds->setFiltered(false);
        }
        EXPECT_EQ(ds->recordCount(), 5) << kind;
        ds->setFilter(s("arpcode = "));
        // setFilter accepts broken text or an unknown field name; db::Error comes only when
        // filtering is switched on.
        EXPECT_THROW(ds->setFiltered(true), db::Error) << kind;
        ds->setFiltered(false);
        ds->setFilter(s("nosuchfield = 1"));
        EXPECT_THROW(ds->setFiltered(true), db::Error) << kind;
        ds->setFiltered(false);
    }
}

TEST_F(DatasetTest, LocateFindsTheSameRowOnTableAndQuery)
{
    using O = db::LocateOption;
    // Partial keys find the first match in insert order. 'Ab' finds Abbott (record 2) before Abel
    // (record 5), and 'AB' without case finds Abbott before abacus (record 3). terms;hide with
    // 30,false finds C3 because its null hide counts as false; a null value finds B2's null
    // balance, and '' finds D4's null name.
    const struct {
        const char* fields;
        QVariant values;
        db::LocateOptions options;
        const char* code;  // nullptr: not found
    } cases[] = {
        {"arpname", s("ABEL"), O::CaseInsensitive, "A2"},
        {"arpname", s("ABEL"), {}, nullptr},
        {"arpname", s("Ab"), O::PartialKey, "A1"},
        {"arpname", s("ab"), O::PartialKey, "B2"},
        {"arpname", s("AB"), O::PartialKey | O::CaseInsensitive, "A1"},
        {"Abel", s("x"), {}, "error"},
        {"terms;hide", QVariantList{30, false}, {}, "C3"},
        {"terms;HIDE", QVariantList{30, true}, {}, nullptr},
        {"since", QDate(2024, 3, 15), {}, "D4"},
        {"balance", QVariant(), {}, "B2"},
        {"arpname", s(""), {}, "D4"},
    };
    db::Table table(tmp.path(), s("parties"));
    db::Query query(tmp.path(), s("select * from parties order by record"));
    table.open();
    query.open();
    for (db::DataSet* ds : {static_cast<db::DataSet*>(&table), static_cast<db::DataSet*>(&query)}) {
        const char* kind = ds == &table ? "table" : "query";
        for (const auto& c : cases) {
            // Each case starts on the last row, A2, so a miss shows up as the cursor staying on
            // A2.
            ds->last();
            const QString fields = QString::fromUtf8(c.fields);
            // A code of "error" marks a case that must throw: 'Abel' is given as a field name, and
            // no such field exists.
            if (std::string(c.code ? c.code : "") == "error") {
                EXPECT_THROW(ds->locate(fields, c.values, c.options), db::Error) << kind << ": " << c.fields;
                continue;
            }
            const bool found = ds->locate(fields, c.values, c.options);
            EXPECT_EQ(found, c.code != nullptr) << kind << ": " << c.fields << " " << c.values.toString().toStdString();
            // Not found: the cursor stays where it was.
            EXPECT_EQ(ds->fieldByName(s("arpcode")).asString().toStdString(), std::string(c.code ? c.code : "A2"))
                << kind << ": " << c.fields << " " << c.values.toString().toStdString();
        }
        ds->last();
        // lookup matches arpcode and returns the listed fields as one list, with terms as a 64-bit
        // integer. A miss returns a null variant, and neither call moves the cursor.
        EXPECT_EQ(ds->lookup(s("arpcode"), s("A1"), s("arpname;terms")), QVariant(QVariantList{s("Abbott"), 7LL})) << kind;
        EXPECT_TRUE(ds->lookup(s("arpcode"), s("Z9"), s("arpname")).isNull()) << kind;
        EXPECT_EQ(ds->fieldByName(s("arpcode")).asString(), s("A2")) << kind << ": lookup does not move";
    }
}

// ---------------------------------------------------------------- tables

TEST_F(DatasetTest, TableIndexFindKeyRangeAndFilterGiveTheExpectedRows)
{
    db::Table parties(tmp.path(), s("parties"));
    parties.open();
    EXPECT_EQ(walk(parties, s("arpcode")), QStringList({s("C3"), s("A1"), s("B2"), s("D4"), s("A2")}));
    ASSERT_TRUE(parties.locate(s("arpcode"), s("B2")));
    // In arpcode order B2 is third, after A1 and A2, so the switch keeps B2 current and recNo
    // becomes 3.
    parties.setIndexName(s("ARPCODE"));
    EXPECT_EQ(parties.fieldByName(s("arpcode")).asString(), s("B2")) << "the current row survives the index switch";
    EXPECT_EQ(parties.recNo(), 3);
    EXPECT_EQ(walk(parties, s("arpcode")), QStringList({s("A1"), s("A2"), s("B2"), s("C3"), s("D4")}));
    // A failed switch throws and keeps the previous index; indexName reports the name as it was
    // given, in upper case.
    EXPECT_THROW(parties.setIndexName(s("nosuch")), db::Error);
    EXPECT_EQ(parties.indexName(), s("ARPCODE"));
    // Orders by field names without a named index. B2's null since sorts first, then A2
    // (2023-12-31), C3, A1 and D4 by date.
    parties.setIndexFieldNames(s("since;arpcode"));
    EXPECT_EQ(walk(parties, s("arpcode")), QStringList({s("B2"), s("A2"), s("C3"), s("A1"), s("D4")}));

    // Compound index arprecno;stkrecno;arpsprecno;startdate.
    db::Table prices(tmp.path(), s("prices"));
    // The index is chosen before open, so the first walk already uses it.
    prices.setIndexName(s("arpstksp"));
    prices.open();
    EXPECT_EQ(prices.indexFields(), QStringList({s("arprecno"), s("stkrecno"), s("arpsprecno"), s("startdate")}));
    EXPECT_EQ(walk(prices, s("price")), QStringList({s("4"), s("6"), s("7"), s("9"), s("5"), s("8")}));
    // Only the first two key fields are matched. Of the two (1,20) rows, the 2024-01-01 row, price
    // 6, comes first.
    ASSERT_TRUE(prices.findKey({1, 20}));
    EXPECT_EQ(prices.fieldByName(s("price")).asFloat(), 6.0) << "the first of the partial key in index order";
    ASSERT_TRUE(prices.findKey({1, 20, 0, QDate(2024, 3, 1)}));
    EXPECT_EQ(prices.fieldByName(s("price")).asFloat(), 7.0);
    EXPECT_FALSE(prices.findKey({3}));
    EXPECT_EQ(prices.fieldByName(s("price")).asFloat(), 7.0) << "a missed key does not move";
    // findNearest stops on the first key not below the one given. No row has item 25, so (1,30)
    // with price 9 is next.
    prices.findNearest({1, 25});
    EXPECT_EQ(prices.fieldByName(s("price")).asFloat(), 9.0);
    // A key past every row leaves Eof set, with the last row, (2,20) at price 8, current.
    prices.findNearest({9});
    EXPECT_TRUE(prices.eof());
    EXPECT_EQ(prices.fieldByName(s("price")).asFloat(), 8.0);

    // One-field keys bound only arprecno, so the range holds the four party-1 rows.
    prices.setRange({1}, {1});
    EXPECT_EQ(prices.recordCount(), 4);
    EXPECT_EQ(walk(prices, s("price")), QStringList({s("4"), s("6"), s("7"), s("9")}));
    prices.setRange({1, 20}, {1, 30});
    EXPECT_EQ(walk(prices, s("price")), QStringList({s("6"), s("7"), s("9")}));
    // The start key leaves out (1,20,0,2024-01-01), whose date is before 2024-02-01. The short end
    // key (2,10) takes in every (2,10,...) row, which gives 7, 9, 5.
    prices.setRange({1, 20, 0, QDate(2024, 2, 1)}, {2, 10});
    EXPECT_EQ(walk(prices, s("price")), QStringList({s("7"), s("9"), s("5")}));
    EXPECT_FALSE(prices.findKey({1, 10})) << "FindKey stays inside the range";
    // The filter applies inside the range and stays on after cancelRange, so the whole table then
    // gives 7, 9 and 8.
    prices.setFilter(s("price > 6"));
    prices.setFiltered(true);
    EXPECT_EQ(walk(prices, s("price")), QStringList({s("7"), s("9")}));
    prices.cancelRange();
    EXPECT_EQ(walk(prices, s("price")), QStringList({s("7"), s("9"), s("8")}));

    // Newest date first, then price: keys compare the other way on the
    // descending field.
    prices.setFiltered(false);
    prices.setIndexName(s("datedesc"));
    EXPECT_EQ(walk(prices, s("price")), QStringList({s("7"), s("4"), s("5"), s("6"), s("8"), s("9")}));
    // On the descending field, nearest moves towards older dates. 2024-02-15 falls between the
    // 03-01 and 02-01 rows, so the cursor lands on 02-01, price 4.
    prices.findNearest({QDate(2024, 2, 15)});
    EXPECT_EQ(prices.fieldByName(s("price")).asFloat(), 4.0);
    // The range start is the newer date because the index runs newest first.
    prices.setRange({QDate(2024, 3, 1)}, {QDate(2024, 2, 1)});
    EXPECT_EQ(walk(prices, s("price")), QStringList({s("7"), s("4")}));
    // Within 2024-01-01 the prices run 5, 6, 8, 9 ascending, so the keys (date, 6) to (date, 8)
    // keep 6 and 8.
    prices.setRange({QDate(2024, 1, 1), 6}, {QDate(2024, 1, 1), 8});
    EXPECT_EQ(walk(prices, s("price")), QStringList({s("6"), s("8")}));
}

TEST_F(DatasetTest, TableInsertStartsFromDefaultsAndWritesThrough)
{
    db::Table t(tmp.path(), s("parties"));
    t.open();
    // A new row takes the declared defaults and leaves fields without one null. It has no record
    // number until the post assigns one.
    t.insert();
    EXPECT_TRUE(t.fieldByName(s("stmt")).asBoolean());
    EXPECT_EQ(t.fieldByName(s("terms")).asInteger(), 30);
    EXPECT_TRUE(t.fieldByName(s("hide")).isNull());
    EXPECT_FALSE(t.fieldByName(s("hide")).asBoolean());
    EXPECT_TRUE(t.fieldByName(s("record")).isNull());
    t.fieldByName(s("arpcode")).setAsString(s("e5"));
    // The value is rounded to two places as it is set, so 1.005 reads back as 1.01.
    t.fieldByName(s("balance")).setAsFloat(1.005);
    // Date text is read day first: 31/03/2024 is 31 March.
    t.fieldByName(s("since")).setAsString(s("31/03/2024"));
    EXPECT_EQ(t.fieldByName(s("arpcode")).asString(), s("E5")) << "field rules apply as the value is set";
    EXPECT_DOUBLE_EQ(t.fieldByName(s("balance")).asFloat(), 1.01);
    // Text that is not a number, or not a real date such as 31 February, throws at the set rather
    // than at post.
    EXPECT_THROW(t.fieldByName(s("terms")).setAsString(s("thirty")), db::Error);
    EXPECT_THROW(t.fieldByName(s("since")).setAsString(s("31/02/2024")), db::Error);
    t.post();
    // Five seed rows come before it, so the auto-increment gives 6.
    EXPECT_EQ(t.fieldByName(s("record")).asInteger(), 6);
    // The stored row confirms each value: upper-cased code, stmt stored as 1, hide left null, and
    // the rounded balance.
    EXPECT_EQ(stored(s("select count(*) from parties where arpcode = 'E5' and stmt = 1 and terms = 30 and hide is null "
                       "and balance = 1.01 and since = '2024-03-31'")).toInt(), 1);

    ASSERT_TRUE(t.locate(s("arpcode"), s("B2")));
    t.edit();
    t.fieldByName(s("terms")).setAsInteger(45);
    t.next();  // moving posts the modified row
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    EXPECT_EQ(stored(s("select terms from parties where arpcode = 'B2'")).toInt(), 45);
    ASSERT_TRUE(t.locate(s("arpcode"), s("D4")));
    // Delete moves to the next row in insert order: D4 is record 4 and A2 is record 5.
    t.deleteRecord();
    EXPECT_EQ(t.fieldByName(s("arpcode")).asString(), s("A2")) << "delete moves to the next row";
    // Six rows after the insert, less D4, leaves 5.
    EXPECT_EQ(stored(s("select count(*) from parties")).toInt(), 5);
    EXPECT_EQ(t.recordCount(), 5);
}

// Another workstation changes the row between our Edit and Post: the post
// fails with 8708, leaves the edit open, and a handler that re-reads the
// row can retry it over the other change.
TEST_F(DatasetTest, EditChangedByAnotherConnectionRaises8708AndRetryWritesOverIt)
{
    db::Table t(tmp.path(), s("parties"));
    t.open();
    ASSERT_TRUE(t.locate(s("arpcode"), s("C3")));
    t.edit();
    t.fieldByName(s("terms")).setAsInteger(60);
    // A second, separate connection changes the row after edit() has read it.
    auto other = db::Connection::openPrivate(tmp.path());
    other->execute(s("update parties set arpname = 'Carter & Sons' where arpcode = 'C3'"));
    try {
        t.post();
        FAIL() << "post over another user's change";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrRecordChanged);
    }
    // The failed post leaves Edit open with the pending 60, so a handler or the user can try
    // again.
    EXPECT_EQ(t.state(), db::DataSetState::Edit);
    EXPECT_EQ(t.fieldByName(s("terms")).asInteger(), 60);

    int calls = 0;
    // refreshRecord re-reads the stored row while the pending terms stay, as the checks after the
    // post show. Retry then makes post try again; the re-read row no longer conflicts, so one call
    // is enough.
    t.OnPostError = [&](db::DataSet& ds, const db::Error& e, db::DataAction& action) {
        ++calls;
        if (e.code() == db::ErrRecordChanged) {
            ds.refreshRecord();
            action = db::DataAction::Retry;
        }
    };
    t.post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.fieldByName(s("arpname")).asString(), s("Carter & Sons"));
    EXPECT_EQ(other->scalar(s("select arpname || '/' || terms from parties where arpcode = 'C3'")).toString(), s("Carter & Sons/60"));

    // A change made before Edit is simply picked up; a row deleted meanwhile
    // fails the edit, and Abort turns that into a silent stop.
    other->execute(s("update parties set terms = 21 where arpcode = 'C3'"));
    t.edit();
    // edit() reads the stored row again, so the other connection's 21 shows up.
    EXPECT_EQ(t.fieldByName(s("terms")).asInteger(), 21);
    t.cancel();
    other->execute(s("delete from parties where arpcode = 'C3'"));
    // Abort turns the failed edit into a db::Abort exception instead of the db::Error, and the
    // dataset stays in Browse.
    t.OnEditError = [](db::DataSet&, const db::Error& e, db::DataAction& action) {
        if (e.code() == db::ErrRecordChanged) action = db::DataAction::Abort;
    };
    EXPECT_THROW(t.edit(), db::Abort);
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    // The cursor notices the other writer when it moves.
    other->execute(s("insert into parties (arpcode) values ('F6')"));
    // C3 was deleted and F6 inserted as record 6, so the count is still 5 and F6 is walked last.
    t.first();
    EXPECT_EQ(t.recordCount(), 5);
    EXPECT_EQ(walk(t, s("arpcode")).last(), s("F6"));
}

// Work undone by a rollback, whole or back to a nested transaction's
// savepoint, is undone for the open tables too: the next move shows the
// stored rows without a refresh, and an edit begun afterwards posts against
// what is stored (no false 8708, none of the undone values written).
TEST_F(DatasetTest, RolledBackWorkIsNotShownAndEditsAfterItPost)
{
    // Runs twice: once with tx as the only transaction, and once inside an outer one, so tx is
    // nested and its rollback goes back to a savepoint.
    for (const bool toSavepoint : {false, true}) {
        SCOPED_TRACE(toSavepoint ? "rolled back to a savepoint" : "rolled back whole");
        db::Table t(tmp.path(), s("parties"));
        t.open();
        ASSERT_TRUE(t.locate(s("arpcode"), s("C3")));
        ASSERT_EQ(t.fieldByName(s("terms")).asInteger(), 30);
        // The outer transaction exists only in the savepoint run, hence the optional.
        std::optional<db::Transaction> outer;
        if (toSavepoint) outer.emplace(*conn);
        {
            db::Transaction tx(*conn);
            EXPECT_EQ(tx.nested(), toSavepoint);
            t.edit();
            t.fieldByName(s("terms")).setAsInteger(99);
            t.post();
            db::runSql(*conn, s("insert into parties (arpcode, terms) values ('G7', 1)"));
            db::runSql(*conn, s("update parties set balance = 555 where arpcode = 'C3'"));
            ASSERT_TRUE(t.locate(s("arpcode"), s("C3")));
            EXPECT_EQ(t.fieldByName(s("terms")).asInteger(), 99);
            EXPECT_DOUBLE_EQ(t.fieldByName(s("balance")).asFloat(), 555);
            // Inside tx the table sees its own post, the runSql insert (six rows) and the balance
            // change.
            EXPECT_EQ(t.recordCount(), 6);
        }  // not committed: rolled back
        t.first();
        EXPECT_EQ(t.recordCount(), 5);
        EXPECT_FALSE(t.locate(s("arpcode"), s("G7")));
        ASSERT_TRUE(t.locate(s("arpcode"), s("C3")));
        EXPECT_EQ(t.fieldByName(s("terms")).asInteger(), 30);
        EXPECT_DOUBLE_EQ(t.fieldByName(s("balance")).asFloat(), 120.5);

        // This post must not raise 8708, although the row the table last read had terms 99 and
        // balance 555.
        t.edit();
        t.fieldByName(s("arpname")).setAsString(toSavepoint ? s("Carter Two") : s("Carter One"));
        EXPECT_NO_THROW(t.post());
        // In the savepoint run the name change is made permanent only by the outer commit. The
        // stored check then shows that 99 and 555 were not written back.
        if (outer) outer->commit();
        EXPECT_EQ(stored(s("select arpname || '/' || terms || '/' || balance from parties where arpcode = 'C3'")).toString(),
                  toSavepoint ? s("Carter Two/30/120.5") : s("Carter One/30/120.5"));
    }
}

// A row appended through the table takes its place in the row list the
// cursor holds (or stays out of it when the filter or range leaves it out):
// the table then walks as a table opened afresh does.
TEST_F(DatasetTest, RowsAppendedThroughTheTableWalkAsAFreshTable)
{
    // Three setups: no restriction, a filter that turns away the terms-5 row, and a range of keys
    // 2 to 40 on the index the table opens with.
    const struct {
        const char* filter;
        bool range;
    } cases[] = {{"", false}, {"terms > 10", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + (c.range ? " range" : ""));
        // The same setup is applied to both tables, so a freshly read table is the reference for
        // what t should show after its appends.
        auto prepare = [&](db::Table& t) {
            if (*c.filter) {
                t.setFilter(s(c.filter));
                t.setFiltered(true);
            }
            t.open();
            if (c.range) t.setRange({2}, {40});
        };
        db::Table t(tmp.path(), s("parties"));
        prepare(t);
        t.last();
        // Counted under the setup before appending, so the check against fresh proves the appends
        // were taken in.
        const int before = t.recordCount();
        // This appends N5, N40 and N50. Under the terms > 10 filter, N5 is stored but must stay
        // out of t.
        for (const int terms : {5, 40, 50}) {
            t.append();
            t.fieldByName(s("arpcode")).setAsString(QStringLiteral("N%1").arg(terms));
            t.fieldByName(s("terms")).setAsInteger(terms);
            t.post();
        }
        db::Table fresh(tmp.path(), s("parties"));
        prepare(fresh);
        EXPECT_GT(fresh.recordCount(), before);
        EXPECT_EQ(t.recordCount(), fresh.recordCount());
        EXPECT_EQ(walk(t, s("arpcode")), walk(fresh, s("arpcode")));
        // Removes the appended rows so the next case starts again from the five seed rows.
        db::runSql(*conn, s("delete from parties where arpcode like 'N%'"));
    }
}

// A result table made by a select into: its computed columns have no
// declared type, and an edit through a table must still post.
TEST_F(DatasetTest, TableOverAResultTableEditsAndRefreshes)
{
    // twice is computed as terms * 2, so A1, with terms 7, reads 14.
    db::runSql(*conn, s("select arpcode, terms, terms * 2 as twice, since into \"\\memory\\scratch\" from parties"));
    db::Table t(tmp.path(), s("\\memory\\scratch"));
    t.open();
    ASSERT_EQ(t.recordCount(), 5);
    ASSERT_TRUE(t.locate(s("arpcode"), s("A1")));
    EXPECT_EQ(t.fieldByName(s("twice")).asInteger(), 14);
    t.edit();
    t.fieldByName(s("terms")).setAsInteger(8);
    t.post();
    // Reading back through SQL shows the post reached the result table itself.
    EXPECT_EQ(db::runSql(*conn, s("select terms from \"\\memory\\scratch\" where arpcode = 'A1'")).rows.value(0).value(0).toInt(), 8);
    db::runSql(*conn, s("update \"\\memory\\scratch\" set twice = 0 where arpcode = 'A1'"));
    EXPECT_EQ(t.fieldByName(s("twice")).asInteger(), 14) << "the row read stays until the dataset looks again";
    // refresh re-reads the rows, so the direct update to twice becomes visible.
    t.refresh();
    EXPECT_EQ(t.fieldByName(s("arpcode")).asString(), s("A1")) << "refresh keeps the current row";
    EXPECT_EQ(t.fieldByName(s("twice")).asInteger(), 0);
}

// ---------------------------------------------------------------- snapshots

TEST_F(DatasetTest, SnapshotEditsStayInMemoryUntilReopened)
{
    // With :nTerms at 30 the rows are C3, B2 and A2, returned A2, B2, C3 by arpcode.
    db::Query q(tmp.path(), s("select record, arpcode, arpname, hide, balance, since from parties where terms = :nTerms order by arpcode"));
    q.paramByName(s("nTerms")).setAsInteger(30);
    q.open();
    EXPECT_EQ(walk(q, s("arpcode")), QStringList({s("A2"), s("B2"), s("C3")}));
    // Column types come from the source table columns.
    EXPECT_EQ(q.fieldByName(s("since")).dataType(), db::FieldType::Date);
    EXPECT_EQ(q.fieldByName(s("hide")).dataType(), db::FieldType::Boolean);

    q.append();
    // The hand-set record -1 marks the appended row so it can be located later.
    q.fieldByName(s("record")).setAsInteger(-1);
    q.fieldByName(s("arpcode")).setAsString(s("new"));
    // 2.345 is rounded under the column's BCD(2) rule and reads back as 2.35.
    q.fieldByName(s("balance")).setAsFloat(2.345);
    q.post();
    ASSERT_TRUE(q.locate(s("arpcode"), s("B2")));
    q.edit();
    q.fieldByName(s("arpname")).setAsString(s("Changed"));
    q.fieldByName(s("hide")).setAsBoolean(true);
    q.post();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(walk(q, s("arpcode")), QStringList({s("A2"), s("B2"), s("C3"), s("NEW")})) << "the result keeps the field rules";
    ASSERT_TRUE(q.locate(s("arpname"), s("Changed")));
    EXPECT_EQ(q.fieldByName(s("arpcode")).asString(), s("B2"));
    ASSERT_TRUE(q.locate(s("record"), -1));
    EXPECT_DOUBLE_EQ(q.fieldByName(s("balance")).asFloat(), 2.35);
    q.setFilter(s("hide"));
    q.setFiltered(true);
    EXPECT_EQ(walk(q, s("arpcode")), QStringList({s("B2")}));
    q.setFiltered(false);
    ASSERT_TRUE(q.locate(s("arpcode"), s("C3")));
    // Deleting C3 leaves A2, B2 and NEW in memory.
    q.deleteRecord();
    EXPECT_EQ(q.recordCount(), 3);

    // None of the in-memory edits reached the table: five rows remain, and B2 keeps its name.
    EXPECT_EQ(stored(s("select count(*) from parties")).toInt(), 5);
    EXPECT_EQ(stored(s("select arpname from parties where arpcode = 'B2'")).toString(), s("abacus"));
    ASSERT_TRUE(q.locate(s("arpcode"), s("NEW")));
    // NEW is third once C3 is gone.
    EXPECT_EQ(q.recNo(), 3);
    // Refresh brings back the stored A2, B2, C3 and keeps position 3, which is now C3.
    q.refresh();
    EXPECT_EQ(q.recordCount(), 3) << "refresh runs the statement again";
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_EQ(q.fieldByName(s("arpcode")).asString(), s("C3"));
    // Only A1 is hidden in storage, so B2's hide true stayed in memory.
    EXPECT_EQ(stored(s("select count(*) from parties where hide = 1")).toInt(), 1);

    q.close();
    // terms 7 selects only A1.
    q.paramByName(s("nTerms")).setAsInteger(7);
    q.open();
    EXPECT_EQ(walk(q, s("arpcode")), QStringList({s("A1")}));
    q.close();
    q.paramByName(s("nTerms")).setAsInteger(30);
    q.open();
    EXPECT_EQ(walk(q, s("arpcode")), QStringList({s("A2"), s("B2"), s("C3")})) << "re-opening drops the edits";
    ASSERT_TRUE(q.locate(s("arpcode"), s("B2")));
    EXPECT_EQ(q.fieldByName(s("arpname")).asString(), s("abacus"));
}

TEST_F(DatasetTest, NullFieldsReadAsTheirEmptyValues)
{
    // D4 has no name and no hide flag; B2 no balance and no date.
    db::Query q(tmp.path(), s("select p.hide, p.arpname, b.balance, b.since, 1 + 1 as n from parties p, parties b "
                              "where p.arpcode = 'D4' and b.arpcode = 'B2'"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // Field names match regardless of case.
    db::Field& hide = q.fieldByName(s("HIDE"));
    EXPECT_TRUE(hide.isNull());
    EXPECT_FALSE(hide.asBoolean());
    EXPECT_EQ(hide.asString(), QString());
    EXPECT_EQ(q.fieldByName(s("arpname")).asString(), QString());
    // Null text reads as 0 when taken as an integer.
    EXPECT_EQ(q.fieldByName(s("arpname")).asInteger(), 0);
    EXPECT_EQ(q.fieldByName(s("balance")).asFloat(), 0.0);
    EXPECT_EQ(q.fieldByName(s("balance")).asInteger(), 0);
    EXPECT_EQ(q.fieldByName(s("balance")).asString(), QString());
    EXPECT_FALSE(q.fieldByName(s("since")).asDate().isValid());
    // A null column still carries the Date type of its source column.
    EXPECT_EQ(q.fieldByName(s("since")).dataType(), db::FieldType::Date);
    EXPECT_EQ(q.fieldByName(s("n")).asInteger(), 2);
    EXPECT_THROW(q.fieldByName(s("nosuch")), db::Error);
    // Setting a value outside Edit or Insert throws.
    EXPECT_THROW(hide.setAsBoolean(true), db::Error) << "not in edit mode";
    q.edit();
    q.fieldByName(s("since")).setAsString(s("15/03/2024"));
    EXPECT_EQ(q.fieldByName(s("since")).asDate(), QDate(2024, 3, 15));
    // Dates read back as text in day/month/year form.
    EXPECT_EQ(q.fieldByName(s("since")).asString(), s("15/03/2024"));
    q.fieldByName(s("since")).clear();
    EXPECT_TRUE(q.fieldByName(s("since")).isNull());
    // Boolean text "True" sets the field, which then reads 1 as an integer.
    hide.setAsString(s("True"));
    EXPECT_EQ(hide.asString(), s("True"));
    EXPECT_EQ(hide.asInteger(), 1);
}

// Entry forms add lines to the empty result of a new document: its computed
// columns must have their types before any row gives them values.
TEST_F(DatasetTest, ComputedColumnsTakeTheTypeOfTheirExpression)
{
    using T = db::FieldType;
    // where 1=0 gives no rows, so every type must come from the select expressions alone.
    db::Query q(tmp.path(), s("select record, 0 as ordrec, 0.00 as paid, False as invoiced, cast('' as date) as xdate, "
                              "cast(arpcode as char(15)) as c, balance * 2 as xdiscamt, '' as remark "
                              "from parties where 1=0"));
    q.open();
    ASSERT_EQ(q.recordCount(), 0);
    // 0.00 gives BCD with two places, '' a one-character String, cast(... as char(15)) a String of
    // 15, and balance * 2 a Float; record keeps AutoInc.
    const struct {
        const char* field;
        T type;
        int size;
    } expected[] = {{"record", T::AutoInc, 0},   {"ordrec", T::Integer, 0}, {"paid", T::BCD, 2},
                    {"invoiced", T::Boolean, 0}, {"xdate", T::Date, 0},     {"c", T::String, 15},
                    {"xdiscamt", T::Float, 0},   {"remark", T::String, 1}};
    for (const auto& e : expected) {
        EXPECT_EQ(q.fieldByName(s(e.field)).dataType(), e.type) << e.field;
        EXPECT_EQ(q.fieldByName(s(e.field)).size(), e.size) << e.field;
    }
    q.append();
    q.fieldByName(s("ordrec")).setAsInteger(3);
    q.fieldByName(s("paid")).setAsFloat(2.345);
    q.fieldByName(s("invoiced")).setAsBoolean(true);
    q.fieldByName(s("xdate")).setAsDate(QDate(2024, 5, 31));
    q.fieldByName(s("c")).setAsString(s("A1"));
    q.post();
    q.first();
    // Integer columns hold 64-bit values.
    EXPECT_EQ(q.fieldByName(s("ordrec")).value(), QVariant(qlonglong(3)));
    EXPECT_DOUBLE_EQ(q.fieldByName(s("paid")).asFloat(), 2.35) << "rounded as BCD(2)";
    EXPECT_EQ(q.fieldByName(s("invoiced")).value(), QVariant(true));
    EXPECT_EQ(q.fieldByName(s("xdate")).value(), QVariant(QDate(2024, 5, 31)));
    EXPECT_EQ(q.fieldByName(s("xdate")).asString(), s("31/05/2024"));

    // With rows too: an empty date stays a Date, False a Boolean, and the
    // aggregates take the types of what they add up.
    db::Query r(tmp.path(), s("select cast('' as date) as xdate, False as invoiced, sum(balance) as tot, "
                              "max(since) as last, count(*) as n from parties"));
    r.open();
    EXPECT_EQ(r.fieldByName(s("xdate")).dataType(), T::Date);
    EXPECT_EQ(r.fieldByName(s("invoiced")).dataType(), T::Boolean);
    EXPECT_EQ(r.fieldByName(s("invoiced")).value(), QVariant(false));
    EXPECT_EQ(r.fieldByName(s("tot")).dataType(), T::Float);
    // sum skips B2's null balance: 120.5 - 15.25 + 0 + 10 = 115.25.
    EXPECT_DOUBLE_EQ(r.fieldByName(s("tot")).asFloat(), 115.25);
    EXPECT_EQ(r.fieldByName(s("last")).dataType(), T::Date);
    EXPECT_EQ(r.fieldByName(s("n")).dataType(), T::Integer);

    // Without an alias, beside "*", and in the table a select into makes.
    db::Query star(tmp.path(), s("select True, p.*, 0.00 as paid from parties p where 1=0"));
    star.open();
    // The unaliased True column is reached by position.
    EXPECT_EQ(star.field(0).dataType(), T::Boolean);
    EXPECT_EQ(star.fieldByName(s("since")).dataType(), T::Date);
    EXPECT_EQ(star.fieldByName(s("paid")).dataType(), T::BCD);
    db::Query into(tmp.path(), s("select arpcode, 0.00 as paid, False as invoiced into \"\\memory\\lines\" "
                                 "from parties where 1=0"));
    into.open();
    EXPECT_EQ(into.fieldByName(s("arpcode")).dataType(), T::String);
    EXPECT_EQ(into.fieldByName(s("paid")).dataType(), T::BCD);
    EXPECT_EQ(into.fieldByName(s("invoiced")).dataType(), T::Boolean);
}

// ---------------------------------------------------------------- cursor, states, events

TEST_F(DatasetTest, CursorStatesAndEventsFollowTheDatasetRules)
{
    db::Query q(tmp.path(), s("select arpcode, terms from parties order by record"));
    QStringList events;
    // Builds a handler that appends the event's name to events.
    auto log = [&events](const char* name) { return [&events, name](db::DataSet&) { events << QString::fromLatin1(name); }; };
    q.BeforeInsert = log("BeforeInsert");
    q.AfterInsert = log("AfterInsert");
    q.BeforeEdit = log("BeforeEdit");
    q.AfterEdit = log("AfterEdit");
    q.BeforePost = log("BeforePost");
    q.AfterPost = log("AfterPost");
    q.BeforeCancel = log("BeforeCancel");
    q.AfterCancel = log("AfterCancel");
    q.BeforeDelete = log("BeforeDelete");
    q.AfterDelete = log("AfterDelete");
    q.AfterScroll = log("AfterScroll");
    q.AfterOpen = log("AfterOpen");
    // Sets terms while the new row is being made, so the value counts as a default and not as a
    // change.
    q.OnNewRecord = [&events](db::DataSet& ds) {
        events << s("OnNewRecord");
        ds.fieldByName(s("terms")).setAsInteger(99);
    };
    q.open();
    // Opening lands on row 1 with Bof set but Eof clear. Eof needs an attempt to move past the
    // last row.
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    // moveBy returns the rows it actually moved: 3, from row 1 to row 4.
    EXPECT_EQ(q.moveBy(3), 3);
    EXPECT_FALSE(q.eof());
    q.next();
    EXPECT_FALSE(q.eof()) << "on the last row";
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recNo(), 5);
    q.first();
    // From row 1 only four rows lie ahead.
    EXPECT_EQ(q.moveBy(10), 4) << "moving past the end stops on the last row";
    EXPECT_TRUE(q.eof());
    q.prior();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 4);
    // Seven cursor calls, counting open, log six AfterScroll events.
    EXPECT_EQ(events.join(QLatin1Char(',')), s("AfterOpen,AfterScroll,AfterScroll,AfterScroll,AfterScroll,AfterScroll,AfterScroll"));

    events.clear();
    q.append();
    EXPECT_EQ(q.fieldByName(s("terms")).asInteger(), 99);
    EXPECT_FALSE(q.modified()) << "values set by OnNewRecord are no change";
    q.first();  // an unchanged new row is dropped
    EXPECT_EQ(q.recordCount(), 5);
    // OnNewRecord runs between BeforeInsert and AfterInsert. Leaving the unchanged row runs the
    // cancel pair.
    EXPECT_EQ(events.join(QLatin1Char(',')), s("BeforeInsert,OnNewRecord,AfterInsert,AfterScroll,BeforeCancel,AfterCancel,AfterScroll"));

    events.clear();
    // Row 2 is A1, so the inserted X9 takes position 2.
    q.setRecNo(2);
    q.insert();
    q.fieldByName(s("arpcode")).setAsString(s("X9"));
    q.post();
    EXPECT_EQ(walk(q, s("arpcode")), QStringList({s("C3"), s("X9"), s("A1"), s("B2"), s("D4"), s("A2")})) << "Insert goes before the current row";
    events.clear();
    q.last();
    // The bookmark marks A2, now the last row.
    const db::Bookmark mark = q.getBookmark();
    q.first();
    q.edit();
    q.fieldByName(s("terms")).setAsInteger(1);
    // cancel brings back C3's stored 30.
    q.cancel();
    EXPECT_EQ(q.fieldByName(s("terms")).asInteger(), 30);
    q.gotoBookmark(mark);
    EXPECT_EQ(q.fieldByName(s("arpcode")).asString(), s("A2"));
    // After the last row is deleted the cursor falls back to D4 with Eof set, and the bookmark to
    // the deleted row is no longer valid.
    q.deleteRecord();
    EXPECT_TRUE(q.eof()) << "deleting the last row leaves Eof set";
    EXPECT_EQ(q.fieldByName(s("arpcode")).asString(), s("D4"));
    EXPECT_FALSE(q.bookmarkValid(mark));
    EXPECT_THROW(q.gotoBookmark(mark), db::Error);
    EXPECT_EQ(events.join(QLatin1Char(',')),
              s("AfterScroll,AfterScroll,BeforeEdit,AfterEdit,BeforeCancel,AfterCancel,AfterScroll,BeforeDelete,AfterDelete,AfterScroll"));

    // A failing BeforePost keeps the edit; Edit on an empty result inserts.
    q.BeforePost = [](db::DataSet&) { throw db::Abort(); };
    q.edit();
    q.fieldByName(s("terms")).setAsInteger(2);
    // Abort thrown from BeforePost passes out of post.
    EXPECT_THROW(q.post(), db::Abort);
    EXPECT_EQ(q.state(), db::DataSetState::Edit);
    q.cancel();
    q.BeforePost = nullptr;
    q.setFilter(s("arpcode = 'none'"));
    q.setFiltered(true);
    EXPECT_TRUE(q.isEmpty());
    // With no rows the dataset sits at both Bof and Eof.
    EXPECT_TRUE(q.bof() && q.eof());
    // On an empty dataset, edit() switches to Insert.
    q.edit();
    EXPECT_EQ(q.state(), db::DataSetState::Insert);
    q.cancel();
    q.close();
    EXPECT_EQ(q.recordCount(), 0);
    // A closed dataset reports no rows, and moving it throws.
    EXPECT_THROW(q.first(), db::Error);
}

TEST_F(DatasetTest, CalculatedAndLookupFieldsAreComputedPerRow)
{
    db::Table parties(tmp.path(), s("parties"));
    parties.open();
    db::Query q(tmp.path(), s("select record as arprecno, price from prices where stkrecno = 20 order by record"));
    // partyname takes arprecno, finds the parties row whose record matches it, and shows that
    // row's arpname.
    q.addLookupField(s("partyname"), db::FieldType::String, 30, s("arprecno"), &parties, s("record"), s("arpname"));
    // double has no column behind it; OnCalcFields fills it for each row.
    q.addCalculatedField(s("double"), db::FieldType::Float);
    q.OnCalcFields = [](db::DataSet& ds) {
        ds.fieldByName(s("double")).setAsFloat(ds.fieldByName(s("price")).asFloat() * 2);
    };
    q.open();
    // records 2, 3 and 6 of prices, read as party numbers
    EXPECT_EQ(walk(q, s("partyname")), QStringList({s("Abbott"), s("abacus"), QString()}));
    // The prices are 7, 6 and 8, doubled.
    EXPECT_EQ(walk(q, s("double")), QStringList({s("14"), s("12"), s("16")}));
    q.first();
    // recordAt counts from 0, so 1 is the second row, price 6, calculated as 12.
    EXPECT_EQ(q.recordAt(1).value(q.fieldByName(s("double")).index()).toDouble(), 12.0) << "rows read without moving are calculated too";
    EXPECT_EQ(q.fieldByName(s("double")).asFloat(), 14.0) << "and the current row is untouched";
    // Setting the calculated field directly throws here.
    EXPECT_THROW(q.fieldByName(s("double")).setAsFloat(1), db::Error);
    q.edit();
    q.fieldByName(s("price")).setAsFloat(1.5);
    // OnCalcFields runs again as a field changes in Edit: 1.5 × 2 = 3.
    EXPECT_EQ(q.fieldByName(s("double")).asFloat(), 3.0);
    // Changing arprecno to 5 looks up Abel at once.
    q.fieldByName(s("arprecno")).setAsInteger(5);
    EXPECT_EQ(q.fieldByName(s("partyname")).asString(), s("Abel"));
    q.post();
    EXPECT_EQ(q.fieldByName(s("partyname")).asString(), s("Abel"));
}

// ---------------------------------------------------------------- queries

TEST_F(DatasetTest, QueryTextParametersExecAndProgress)
{
    db::Query q(tmp.path());
    q.sql().add(s("select arpcode from parties"));
    q.sql().add(s("where terms = :nTerms and (since >= :dFrom or :dFrom is null)"));
    q.sql().add(s("order by arpcode"));
    // :dFrom appears twice but counts as one parameter, so there are two, numbered by first
    // appearance.
    ASSERT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.param(1).name(), s("dFrom"));
    EXPECT_THROW(q.paramByName(s("nosuch")), db::Error);
    q.paramByName(s("nTerms")).setAsInteger(30);
    // A leading colon in the name is accepted.
    q.paramByName(s(":dFrom")).setAsDate(QDate(2024, 1, 1));
    q.prepare();
    q.open();
    // terms 30 gives C3, B2 and A2. B2 has no since and A2's date is before 2024-01-01, which
    // leaves C3.
    EXPECT_EQ(walk(q, s("arpcode")), QStringList({s("C3")}));
    q.paramByName(s("dFrom")).setAsDate(QDate(1899, 12, 30));  // the empty date binds as null
    // The new value takes effect when the query is opened again.
    q.close();
    q.open();
    // :dFrom is null, so the date test passes on every row.
    EXPECT_EQ(walk(q, s("arpcode")), QStringList({s("A2"), s("B2"), s("C3")}));

    // Patch the text by its first occurrence, then put it back.
    const QString original = q.sqlText();
    EXPECT_TRUE(q.replaceSql(s("order by arpcode"), s("order by arpcode desc")));
    EXPECT_FALSE(q.active()) << "a new text closes the query";
    // Only the first "terms", the one in the where clause, is replaced.
    EXPECT_TRUE(q.replaceSql(s("terms"), s("terms + 0")));
    EXPECT_FALSE(q.replaceSql(s("no such phrase"), s("x")));
    EXPECT_EQ(q.paramByName(s("nTerms")).asInteger(), 30) << "parameters keep their values";
    q.open();
    EXPECT_EQ(walk(q, s("arpcode")), QStringList({s("C3"), s("B2"), s("A2")}));
    // restoreSql returns to the text from before the first replacement.
    q.restoreSql();
    EXPECT_EQ(q.sqlText(), original);
    EXPECT_FALSE(q.sqlReplaced());

    db::Query bad(tmp.path(), s("select nosuchcolumn from parties"));
    // prepare checks the statement without running it, and an unknown column throws.
    EXPECT_THROW(bad.prepare(), db::Error);
    db::Query none(tmp.path(), s("update parties set terms = terms"));
    // open needs a statement that returns rows, so an update throws.
    EXPECT_THROW(none.open(), db::Error);

    db::Query upd(tmp.path(), s("update parties set terms = :nNew where terms = :nOld"));
    upd.paramByName(s("nNew")).setAsInteger(31);
    upd.paramByName(s("nOld")).setAsInteger(30);
    upd.execSql();
    // C3, B2 and A2 had terms 30.
    EXPECT_EQ(upd.rowsAffected(), 3);
    EXPECT_EQ(stored(s("select count(*) from parties where terms = 31")).toInt(), 3);

    // The recursive count runs long enough for OnProgress to be polled several times.
    db::Query slow(tmp.path(), s("with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000000) "
                                 "select count(*) from c"));
    int calls = 0;
    // Returning false on the fifth call cancels: open throws db::Abort and leaves the query
    // closed.
    slow.OnProgress = [&calls] { return ++calls < 5; };
    EXPECT_THROW(slow.open(), db::Abort);
    EXPECT_EQ(calls, 5);
    EXPECT_FALSE(slow.active());
}

// ---------------------------------------------------------------- grids

TEST(DisplayFormat, PicturesTheGridsUse)
{
    // '0' rounds 2.5 to 3 and -2.5 to -3, away from zero. 0.005 and 1.005 round up in the second
    // place, while -0.004 rounds to zero and shows no sign.
    const struct {
        const char* picture;
        double value;
        const char* text;
    } cases[] = {
        {"#,0.00", 1234567.891, "1,234,567.89"}, {"#,0.00", -1234.5, "-1,234.50"},  {"#,0.00", 0.005, "0.01"},
        {"#,0.00", -0.004, "0.00"},             {"#,##0.00", 999.999, "1,000.00"}, {"#,##0.00", 0, "0.00"},
        {"0.00", 1234.5, "1234.50"},            {"0.00", 1.005, "1.01"},           {"0", 2.5, "3"},
        {"0", -2.5, "-3"},                      {"#,0.00;-#,0.00", -42, "-42.00"}, {"#,0.00 ;(#,0.00)", 1500, "1,500.00 "},
        {"#,0.00 ;(#,0.00)", -1500, "(1,500.00)"}, {"#,0.00 ;(#,0.00)", -0.001, "0.00 "},
    };
    // In a two-part picture, negatives use the second part without their sign. A value that rounds
    // to zero uses the first part, so -0.001 shows "0.00 " with the trailing space.
    for (const auto& c : cases) {
        EXPECT_EQ(db::formatFloat(QString::fromLatin1(c.picture), c.value).toStdString(), std::string(c.text))
            << c.picture << " " << c.value;
    }
    // 5 March 2024 is a Tuesday.
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(db::formatDateTime(s("dd/mm/yyyy"), at), s("05/03/2024"));
    // mm is the month except after hh, where it is minutes: 14:07. nn is always minutes, and h
    // with am/pm gives 12-hour time, so 14 shows as 2.
    EXPECT_EQ(db::formatDateTime(s("d mmm yy hh:mm"), at), s("5 Mar 24 14:07"));
    EXPECT_EQ(db::formatDateTime(s("dddd, d mmmm yyyy h:nn:ss am/pm"), at), s("Tuesday, 5 March 2024 2:07:09 pm"));
}

TEST_F(DatasetTest, ModelShowsFormattedValuesSortsAndEditsOneColumn)
{
    db::Query q(tmp.path(), s("select arpcode, balance, since, hide from parties order by record"));
    q.open();
    // The picture changes only the displayed text, not the stored value.
    q.fieldByName(s("balance")).setDisplayFormat(s("#,0.00 ;(#,0.00)"));
    db::DatasetModel m(&q);
    // Only two titles are given for four columns, so since and hide show their field names.
    m.setColumns({s("arpcode"), s("balance"), s("since"), s("hide")}, {s("Code"), s("Balance")});
    ASSERT_EQ(m.rowCount(), 5);
    ASSERT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), s("Code"));
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), s("since"));
    auto cell = [&m](int row, int col, int role = Qt::DisplayRole) { return m.data(m.index(row, col), role); };
    // Positives use the first part of the picture, with its trailing space.
    EXPECT_EQ(cell(0, 1).toString(), s("120.50 "));
    EXPECT_EQ(cell(1, 1).toString(), s("(15.25)"));
    EXPECT_EQ(cell(2, 1).toString(), QString()) << "a null amount shows nothing";
    EXPECT_EQ(cell(0, 2).toString(), s("10/01/2024"));
    // A1's hide is true; C3's null hide shows as unchecked.
    EXPECT_EQ(cell(1, 3, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(0, 3, Qt::CheckStateRole).toInt(), Qt::Unchecked) << "null Boolean";
    EXPECT_FALSE(cell(0, 3).isValid()) << "a check column shows no text";
    // The check column cannot be toggled until it is made the editable column.
    EXPECT_FALSE(m.flags(m.index(0, 3)).testFlag(Qt::ItemIsUserCheckable));

    // Row 2 is A1.
    q.setRecNo(2);
    // Descending balance gives 120.5, 10, 0, -15.25 and then B2's null, so a null sorts lowest.
    m.sort(1, Qt::DescendingOrder);
    QStringList codes;
    for (int r = 0; r < m.rowCount(); ++r) codes << cell(r, 0).toString();
    EXPECT_EQ(codes, QStringList({s("C3"), s("A2"), s("D4"), s("A1"), s("B2")}));
    EXPECT_EQ(q.fieldByName(s("arpcode")).asString(), s("A1")) << "sorting the grid leaves the cursor";
    m.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(cell(0, 0).toString(), s("B2")) << "null dates first";
    EXPECT_EQ(cell(1, 0).toString(), s("A2"));

    // Only column 3 becomes editable.
    m.setEditableColumn(3);
    EXPECT_TRUE(m.flags(m.index(0, 3)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(m.flags(m.index(0, 0)).testFlag(Qt::ItemIsEditable));
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // B2 is row 0 after the sort by since.
    const int rowOfB2 = 0;
    // setData moves the dataset to the edited row and writes hide there. The query keeps the
    // change in memory, so the stored hide stays 0.
    ASSERT_TRUE(m.setData(m.index(rowOfB2, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(cell(rowOfB2, 3, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(q.fieldByName(s("arpcode")).asString(), s("B2"));
    EXPECT_TRUE(q.fieldByName(s("hide")).asBoolean());
    EXPECT_EQ(stored(s("select hide from parties where arpcode = 'B2'")).toInt(), 0) << "a snapshot edit only";

    // The model follows the dataset; with controls disabled it hears once.
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    // While controls are disabled, the two deletes send no reset; enableControls sends a single
    // one.
    q.disableControls();
    q.first();
    q.deleteRecord();
    q.deleteRecord();
    EXPECT_EQ(resets.count(), 0);
    q.enableControls();
    EXPECT_EQ(resets.count(), 1);
    // Five rows less two deletes leaves 3.
    EXPECT_EQ(m.rowCount(), 3);
    q.close();
    // Closing the dataset empties the model.
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(DatasetTest, ModelOverATableReadsRowsOnDemand)
{
    {
        // One transaction for all 3000 inserts.
        db::Transaction tr(*conn);
        for (int i = 0; i < 3000; ++i) {
            // No seed row has arprecno 3, so the range {3} holds exactly these rows, all with a
            // null startdate.
            db::insertRow(*conn, s("prices"), FV{{s("arprecno"), 3}, {s("stkrecno"), i % 7}, {s("price"), i}});
        }
        tr.commit();
    }
    db::Table t(tmp.path(), s("prices"));
    t.setIndexName(s("arpstksp"));
    t.open();
    t.setRange({3}, {3});
    db::DatasetModel m(&t);
    ASSERT_EQ(m.rowCount(), 3000);
    // Index order: stkrecno, then RecordID.
    EXPECT_EQ(m.data(m.index(0, 5)).toString(), s("0"));
    EXPECT_EQ(m.data(m.index(1, 5)).toString(), s("7"));
    // The last row has item 6 and the highest i with i % 7 == 6, which is 2995.
    EXPECT_EQ(m.data(m.index(2999, 5)).toString(), s("2995"));
    m.sort(5, Qt::DescendingOrder);
    EXPECT_EQ(m.data(m.index(0, 5)).toString(), s("2999"));
    // Sorting the model leaves the table's cursor on row 1.
    EXPECT_EQ(t.recNo(), 1);
}

}  // namespace

TEST_F(DatasetTest, DatasetsFollowTheirDatabaseToAnotherFolder)
{
    // A subfolder of tmp receives a one-row parties table with Z9.
    const QString other = tmp.sub(QStringLiteral("other"));
    {
        auto c = db::Connection::forFolder(other);
        db::createTable(*c, partiesDef());
        db::insertRow(*c, s("parties"), FV{{s("arpcode"), s("Z9")}});
    }
    // Registers the name MyData for tmp.path(); the query and the table name the database rather
    // than a folder.
    db::Database data(s("MyData"), tmp.path());
    db::Query q(s("MyData"), s("select arpcode from parties order by arpcode"));
    // This table is created without a folder and gets its database and table names afterwards.
    db::Table t;
    t.setDatabaseName(s("MyData"));
    t.setTableName(s("parties"));
    q.open();
    t.open();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(t.recordCount(), 5);
    // Both datasets are closed before repoint, and they read the new folder on their next open.
    q.close();
    t.close();
    // After repoint, MyData names the subfolder, so reopening reads its single row.
    data.repoint(other);
    q.open();
    t.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(s("arpcode")).asString(), s("Z9"));
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(DatasetTest, AHandlerThatAlwaysRetriesCannotHangThePost)
{
    db::Table t(tmp.path(), s("parties"));
    t.open();
    ASSERT_TRUE(t.locate(s("arpcode"), s("C3")));
    t.edit();
    t.fieldByName(s("terms")).setAsInteger(60);
    auto other = db::Connection::openPrivate(tmp.path());
    // The row is deleted, so every retry fails the same way.
    other->execute(s("delete from parties where arpcode = 'C3'"));
    int calls = 0;
    // The handler asks for Retry on every call.
    t.OnPostError = [&](db::DataSet&, const db::Error&, db::DataAction& action) {
        ++calls;
        action = db::DataAction::Retry;
    };
    // post still throws after a bounded number of tries; the test accepts between two and ten
    // handler calls.
    EXPECT_THROW(t.post(), db::Error);
    EXPECT_GT(calls, 1);
    EXPECT_LE(calls, 10);
}
