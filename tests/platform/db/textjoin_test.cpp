// "+" between texts joins them, on data: the statements of the program that
// join with "+", and sums that must stay sums.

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

// Collects column c of every row as text, in row order, so a whole result column can be compared
// with one QStringList.
QStringList column(const db::Result& r, int c)
{
    QStringList out;
    for (const auto& row : r.rows) out << row.value(c).toString();
    return out;
}

class TextJoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sessions left open by an earlier test are closed before the dialect is registered and a
        // connection is made on this test's own empty folder.
        db::Session::closeAll();
        db::registerDialect();
        conn = db::Connection::forFolder(tmp.path());
        // Seed data: three tax codes, one of them hidden by showinhelp False, and one sale with a
        // single detail line. That line has discamt 0.00 and cdiscamt 1.50, so the if() below must
        // pick cdiscamt; its total 106.00 less taxamt 6.00 gives 100.
        db::runSql(*conn, s("create table taxcode (type char(2), code char(10), desc varchar(30), rate float, "
                            "showinhelp boolean default True); "
                            "insert into taxcode (type, code, desc, rate) values ('S', 'SR', 'Standard rated', 6); "
                            "insert into taxcode (type, code, desc, rate) values ('P', 'TX', 'Taxed purchases', 6); "
                            "insert into taxcode (type, code, desc, rate, showinhelp) values ('S', 'SS', 'Hidden', 0, "
                            "False); "
                            "create table ardata (record autoinc, arpcode char(10), arpname varchar(40)); "
                            "create table stokdat (record autoinc, code char(15), name varchar(40)); "
                            "create table sales (record autoinc, date date, invno char(10), arprecno integer); "
                            "create table salesdet (record autoinc, salerecno integer, stkrecno integer, qty float, "
                            "unitp decimal(12,2), grossamt decimal(12,2), discamt decimal(12,2), "
                            "cdiscamt decimal(12,2), total decimal(12,2), taxamt decimal(12,2)); "
                            "insert into ardata (arpcode, arpname) values ('C001', 'Carter'); "
                            "insert into stokdat (code, name) values ('ST1', 'Stock one'); "
                            "insert into sales (date, invno, arprecno) values ('2024-01-15', 'INV001', 1); "
                            "insert into salesdet (salerecno, stkrecno, qty, unitp, grossamt, discamt, cdiscamt, "
                            "total, taxamt) values (1, 1, 2, 50.00, 100.00, 0.00, 1.50, 106.00, 6.00)"));
    }
    void TearDown() override { db::Session::closeAll(); }

    // params defaults to empty, for statements without named parameters.
    db::Result run(const QString& sql, const QVariantMap& params = {}) { return db::runSql(*conn, sql, params); }

    TempFolder tmp;
    // Declared after tmp, so it is destroyed first, before the folder object it was opened on.
    std::shared_ptr<db::Connection> conn;
};

}  // namespace

TEST_F(TextJoinTest, TheStatementsThatJoinWithPlusGiveTexts)
{
    // showinhelp drops SS, and ordering by type puts P before S, so the joined codes come out TX
    // (P) then SR (S).
    db::Result r = run(s("select type, code+' ('+type+')' as code, desc, rate from taxcode  where showinhelp "
                         "order by type, code"));
    EXPECT_EQ(column(r, 1), QStringList({s("TX (P)"), s("SR (S)")}));

    // left(type,1)='S' keeps only the S rows and showinhelp drops SS, which leaves SR (S) alone.
    r = run(s("select type, code+' ('+type+')' as code, desc, rate from taxcode where left(type,1)='S' and "
              "showinhelp order by type, code"));
    EXPECT_EQ(column(r, 1), QStringList({s("SR (S)")}));

    const QString sales = s(
        "select c.arpcode, c.arpname, a.date, a.invno, d.code, d.name, b.qty, b.unitp, b.grossamt, "
        "if(b.discamt>0.00,b.discamt,b.cdiscamt) as discamt, cast(a.date as char(10))+a.invno as grpbreak, "
        "1 as sortorder, b.total-b.taxamt as amtwotax from sales a left join salesdet b on (a.record=b.salerecno) "
        "left join ardata c on (a.arprecno=c.record) left join stokdat d on (b.stkrecno=d.record) "
        "where pos(c.arpcode, :cArpcode)>0 and a.date between :dDate1 and :dDate2");
    // The one sale, dated 2024-01-15 for customer C001, lies inside this January range, so exactly
    // one row is expected.
    const QVariantMap params{{s("cArpcode"), s("C001")}, {s("dDate1"), QDate(2024, 1, 1)},
                             {s("dDate2"), QDate(2024, 1, 31)}};
    r = run(sales, params);
    ASSERT_EQ(r.rows.size(), 1);
    // Column 10 is grpbreak: the date cast to ten characters, 2024-01-15, joined with INV001.
    // Columns 9 and 12 are the chosen discount and the amount without tax.
    EXPECT_EQ(r.rows[0].value(10).toString(), s("2024-01-15INV001"));
    EXPECT_DOUBLE_EQ(r.rows[0].value(9).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(r.rows[0].value(12).toDouble(), 100.0);

    // Opened as a query, the joined columns are texts.
    db::Query q(tmp.path(), sales);
    // Parameters are set by name before open(), which runs the statement with them.
    q.paramByName(s("cArpcode")).setAsString(s("C001"));
    q.paramByName(s("dDate1")).setAsDate(QDate(2024, 1, 1));
    q.paramByName(s("dDate2")).setAsDate(QDate(2024, 1, 31));
    q.open();
    // The field's reported type, not only its value, must be String for the joined column.
    EXPECT_EQ(q.fieldByName(s("grpbreak")).dataType(), db::FieldType::String);
    EXPECT_EQ(q.fieldByName(s("grpbreak")).asString(), s("2024-01-15INV001"));
}

TEST_F(TextJoinTest, StringColumnsOfKnownTablesJoinAndAmountsStaySums)
{
    // Two String columns: the definitions say they are texts.
    EXPECT_EQ(column(run(s("select t.code + type from taxcode t where code = 'SR'")), 0), QStringList{s("SRS")});
    // Two amounts, an amount and a number: sums.
    const db::Result r = run(s("select grossamt + taxamt, b.total + 1, qty + unitp from salesdet b"));
    ASSERT_EQ(r.rows.size(), 1);
    // 100.00 + 6.00 gives 106, 106.00 + 1 gives 107, and qty 2 + unitp 50.00 gives 52; had +
    // joined these as texts, none of them would read back as these numbers.
    EXPECT_DOUBLE_EQ(r.rows[0].value(0).toDouble(), 106.0);
    EXPECT_DOUBLE_EQ(r.rows[0].value(1).toDouble(), 107.0);
    EXPECT_DOUBLE_EQ(r.rows[0].value(2).toDouble(), 52.0);
    // Opened as a query, a sum of two decimal columns must report Float, not String.
    db::Query q(tmp.path(), s("select grossamt + taxamt as gross from salesdet"));
    q.open();
    EXPECT_EQ(q.fieldByName(s("gross")).dataType(), db::FieldType::Float);
    EXPECT_DOUBLE_EQ(q.fieldByName(s("gross")).asFloat(), 106.0);
}
