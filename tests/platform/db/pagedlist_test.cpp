// The list read a page at a time: it walks its whole order in pages both
// ways (duplicates and nulls in the order included), jumps to a row without
// reading the rows before it, takes another workstation's inserts and
// deletes between pages, writes through to its table keeping the posted row
// current, and holds no lock while it stands open.

#include "platform/db/connection.h"
#include "platform/db/pagedlist.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/sqlfunctions.h"
#include "tests/support/otherworkstation.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;
using FV = db::FieldValues;

namespace {

QString s(const char* t)
{
    return QString::fromUtf8(t);
}

class PagedListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Session::closeAll();
        db::registerDialect();
        conn = db::Connection::forFolder(tmp.path());
        db::TableDef parties;
        parties.name = s("parties");
        parties.fields << db::field(s("record"), s("AutoInc")) << db::field(s("name"), s("String(30)"));
        parties.indexes << db::primaryIndex(s("RecordID"));
        db::createTable(*conn, parties);
        db::TableDef items;
        items.name = s("items");
        items.fields << db::field(s("record"), s("AutoInc")) << db::field(s("code"), s("String(10)"))
                     << db::field(s("grp"), s("Integer")) << db::field(s("amount"), s("BCD(2)"))
                     << db::field(s("partyrec"), s("Integer")) << db::field(s("since"), s("Date"));
        items.indexes << db::primaryIndex(s("RecordID")) << db::index(s("code"));
        db::createTable(*conn, items);
        db::insertRow(*conn, s("parties"), FV{{s("name"), s("Abbott")}});
        db::insertRow(*conn, s("parties"), FV{{s("name"), s("Baker")}});
    }
    void TearDown() override { db::Session::closeAll(); }

    // Seventeen rows: codes with duplicates and nulls, groups with nulls.
    void smallFixture()
    {
        const char* codes[] = {"M", "B", nullptr, "M", "A", "Z", nullptr, "B", "M", "C", "A", "Q", nullptr, "D", "M", "B", "E"};
        int i = 0;
        for (const char* c : codes) {
            FV v{{s("amount"), i}, {s("partyrec"), 1 + i % 2}};
            if (c) v << qMakePair(s("code"), QVariant(s(c)));
            if (i % 4 != 0) v << qMakePair(s("grp"), QVariant(i % 3));
            db::insertRow(*conn, s("items"), v);
            ++i;
        }
    }

    void manyRows(int count)
    {
        conn->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO items (code, grp, amount, partyrec) "
                                  "SELECT 'C' || substr('00000' || (i * 7919 % %1), -6, 6), i % 10, i, 1 FROM n")
                       .arg(count));
    }

    // The records in an order, as SQLite gives them.
    QList<qint64> expected(const QString& orderBy)
    {
        QList<qint64> out;
        for (const db::Row& r : conn->select(s("SELECT record FROM items ORDER BY ") + orderBy).rows) out << r[0].toLongLong();
        return out;
    }

    std::unique_ptr<db::PagedList> list(const QString& order, int pageSize)
    {
        auto l = std::make_unique<db::PagedList>(tmp.path());
        l->setSqlText(s("select a.*, b.name from items a left join parties b on (a.partyrec = b.record)"));
        l->setOrder(order);
        l->setUpdateTable(s("items"));
        l->setPageSize(pageSize);
        return l;
    }

    static qint64 record(db::DataSet& ds) { return ds.fieldByName(s("record")).asLargeInt(); }

    TempFolder tmp;
    std::shared_ptr<db::Connection> conn;
};

TEST_F(PagedListTest, WalksItsOrderInPagesBothWays)
{
    smallFixture();
    const struct {
        const char* order;
        const char* sql;
    } cases[] = {
        {"code", "code, record"},
        {"code desc", "code DESC, record"},
        {"grp;code desc", "grp, code DESC, record"},
        {"grp desc;record desc", "grp DESC, record DESC"},
        {"record", "record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        auto l = list(s(c.order), 3);
        l->open();
        EXPECT_EQ(l->recordCount(), 3);  // one page held, not the list
        EXPECT_FALSE(l->atEnd());
        const QList<qint64> want = expected(s(c.sql));
        QList<qint64> forward;
        for (l->first(); !l->eof(); l->next()) forward << record(*l);
        EXPECT_EQ(forward, want);

        EXPECT_TRUE(l->atStart() && l->atEnd());
        EXPECT_EQ(l->recordCount(), want.size());

        // Opened again, from the last page back to the first, the rows
        // before read as the cursor gets there.
        l->close();
        l->open();
        l->last();
        EXPECT_TRUE(l->atEnd());
        EXPECT_FALSE(l->atStart());
        EXPECT_EQ(l->recordCount(), 3);
        QList<qint64> backward;
        for (; !l->bof(); l->prior()) backward.prepend(record(*l));
        EXPECT_EQ(backward, want);
        EXPECT_TRUE(l->atStart());

        // A jump to any row holds its neighbours on both sides, nulls
        // included.
        for (int k = 0; k < want.size(); ++k) {
            l->close();
            l->open();
            ASSERT_TRUE(l->locate(s("record"), want[k]));
            if (k > 0) {
                l->prior();
                EXPECT_EQ(record(*l), want[k - 1]) << k;
                l->next();
            }
            l->next();
            if (k + 1 < want.size()) EXPECT_EQ(record(*l), want[k + 1]) << k;
            else EXPECT_TRUE(l->eof());
        }
    }
}

TEST_F(PagedListTest, LocatesARowWithoutReadingTheRowsBeforeIt)
{
    manyRows(20000);
    auto l = list(s("code"), 100);
    l->open();
    const QList<qint64> want = expected(s("code, record"));
    const qint64 target = want[15000];
    const QString code = conn->scalar(s("SELECT code FROM items WHERE record = ?"), {target}).toString();

    ASSERT_TRUE(l->locate(s("code"), code));
    EXPECT_EQ(record(*l), target);
    EXPECT_EQ(l->fieldByName(s("name")).asString(), s("Abbott"));
    EXPECT_LE(l->recordCount(), 150);  // the rows around it, not the 15,000 before
    EXPECT_FALSE(l->atStart());
    // Its neighbours in the order, on both sides, past the rows first held.
    for (int i = 1; i <= 120; ++i) l->prior();
    EXPECT_EQ(record(*l), want[15000 - 120]);
    for (int i = 1; i <= 240; ++i) l->next();
    EXPECT_EQ(record(*l), want[15000 + 120]);

    // A partial key, and FindKey-like searches on another field, land on the
    // first match in the list's order.
    ASSERT_TRUE(l->locate(s("code"), s("C0199"), db::LocateOption::PartialKey));
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C019900"));
    EXPECT_FALSE(l->locate(s("code"), s("nothing")));
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C019900"));

    const db::Bookmark mark = l->getBookmark();
    l->first();
    EXPECT_EQ(record(*l), want.first());
    l->last();
    EXPECT_EQ(record(*l), want.last());
    EXPECT_LE(l->recordCount(), 100);
    // A bookmark to a row no longer held brings its rows back.
    EXPECT_TRUE(l->bookmarkValid(mark));
    l->gotoBookmark(mark);
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C019900"));
    l->next();
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C019901"));
}

TEST_F(PagedListTest, TakesAnotherConnectionsInsertsAndDeletesBetweenPages)
{
    smallFixture();
    auto l = list(s("code"), 4);
    l->open();
    while (l->recNo() < 4) l->next();
    const qint64 fourth = record(*l);

    // Another workstation inserts rows before and after the rows held and
    // deletes one not read yet.
    {
        db::Database other(QString(), tmp.path());
        other.setPrivate(true);
        db::insertRow(other, s("items"), FV{{s("grp"), 7}});  // a null code: among the rows held
        db::insertRow(other, s("items"), FV{{s("code"), s("AB")}});
        db::insertRow(other, s("items"), FV{{s("code"), s("P")}});
        db::runSql(other, s("delete from items where code = 'Q'"));
    }

    EXPECT_EQ(record(*l), fourth);
    QStringList rest;
    for (l->next(); !l->eof(); l->next()) rest << l->fieldByName(s("code")).asString();
    EXPECT_EQ(rest, (QStringList{s("A"), s("AB"), s("B"), s("B"), s("B"), s("C"), s("D"), s("E"), s("M"), s("M"), s("M"),
                                 s("M"), s("P"), s("Z")}));
    // The row inserted among the rows held comes with Refresh.
    l->refresh();
    l->first();
    QList<int> groups;
    for (int i = 0; i < 4; ++i, l->next()) groups << l->fieldByName(s("grp")).asInteger();
    EXPECT_EQ(groups.last(), 7);
}

TEST_F(PagedListTest, AppendedAndEditedRowsArePostedAndStayCurrent)
{
    manyRows(2000);
    auto l = list(s("code"), 50);
    l->open();
    l->append();
    l->fieldByName(s("code")).setAsString(s("C001000X"));
    l->fieldByName(s("partyrec")).setAsInteger(2);
    l->fieldByName(s("since")).setAsDate(QDate(2026, 3, 31));
    l->fieldByName(s("amount")).setAsFloat(12.345);
    l->post();
    const qint64 added = record(*l);
    EXPECT_GT(added, 2000);
    // The header the save wrote is current, far past the first page, with the
    // joined name read through the select.
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C001000X"));
    EXPECT_EQ(l->fieldByName(s("name")).asString(), s("Baker"));
    EXPECT_DOUBLE_EQ(l->fieldByName(s("amount")).asFloat(), 12.35);
    EXPECT_EQ(conn->scalar(s("SELECT since FROM items WHERE record = ?"), {added}).toString(), s("2026-03-31"));
    l->next();
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C001001"));
    l->prior();
    l->prior();
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C001000"));

    // Changing the order field moves the row; it stays the current one.
    ASSERT_TRUE(l->locate(s("record"), added));
    l->edit();
    l->fieldByName(s("code")).setAsString(s("C000000A"));
    l->post();
    EXPECT_EQ(record(*l), added);
    l->prior();
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C000000"));

    // Another workstation changed the row meanwhile: the edit is refused.
    ASSERT_TRUE(l->locate(s("record"), added));
    l->edit();
    conn->execute(s("UPDATE items SET amount = 1 WHERE record = ?"), {added});
    l->fieldByName(s("amount")).setAsFloat(2);
    EXPECT_THROW(l->post(), db::Error);
    l->cancel();

    // Delete takes the row out, the next one becomes current.
    ASSERT_TRUE(l->locate(s("record"), added));
    l->refreshRecord();
    l->deleteRecord();
    EXPECT_EQ(conn->scalar(s("SELECT count(*) FROM items WHERE record = ?"), {added}).toInt(), 0);
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C000001"));

    // Without an update table the list only reads.
    db::PagedList readOnly(tmp.path(), s("select * from items"));
    readOnly.setOrder(s("code"));
    readOnly.open();
    readOnly.edit();
    readOnly.fieldByName(s("code")).setAsString(s("X"));
    EXPECT_THROW(readOnly.post(), db::Error);
    readOnly.cancel();
    EXPECT_THROW(readOnly.deleteRecord(), db::Error);
    EXPECT_EQ(conn->scalar(s("SELECT count(*) FROM items WHERE code = 'X'")).toInt(), 0);
}

TEST_F(PagedListTest, AFilterAndParametersNarrowTheSelect)
{
    manyRows(500);
    db::PagedList l(tmp.path(), s("select * from items where grp = :nGrp"));
    l.setOrder(s("amount desc"));
    l.setParam(s("nGrp"), 3);
    l.setPageSize(7);
    l.open();
    l.setFilter(s("amount < 100"));
    l.setFiltered(true);
    QList<int> seen;
    for (l.first(); !l.eof(); l.next()) seen << l.fieldByName(s("amount")).asInteger();
    EXPECT_EQ(seen, (QList<int>{93, 83, 73, 63, 53, 43, 33, 23, 13, 3}));
    EXPECT_FALSE(l.locate(s("amount"), 103));
    ASSERT_TRUE(l.locate(s("amount"), 43));
    l.next();
    EXPECT_EQ(l.fieldByName(s("amount")).asInteger(), 33);
}

TEST_F(PagedListTest, HoldsNoLockWhileItStandsOpen)
{
    manyRows(100000);
    db::Session::closeAll();
    conn.reset();
    auto l = list(s("code"), 100);
    l->open();
    for (int i = 0; i < 5; ++i) l->fetchMore();
    ASSERT_TRUE(l->locate(s("code"), s("C050000")));
    for (int i = 0; i < 30; ++i) l->next();
    const QString code = l->fieldByName(s("code")).asString();

    testsupport::OtherWorkstation other(tmp.path());
    EXPECT_NO_THROW(other.saveDocuments(50));

    EXPECT_EQ(l->fieldByName(s("code")).asString(), code);
    l->next();
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C050031"));
    for (int i = 0; i < 200; ++i) l->next();  // pages read after the other's commits
    EXPECT_NO_THROW(other.saveDocuments(5));
    EXPECT_EQ(l->fieldByName(s("code")).asString(), s("C050231"));
}

}  // namespace
