// The routines' way to the company data: statements with bound values, and
// row writes that return the record the insert assigned.

#include "services/companydata.h"
#include "tests/support/companyfixture.h"

#include "platform/db/error.h"

#include <QDate>

namespace {

using CompanyDataTest = CompanyFixture;

int errorCode(const std::function<void()>& work)
{
    try {
        work();
    } catch (const db::Error& e) {
        return e.code();
    }
    return 0;
}

TEST_F(CompanyDataTest, InsertReturnsTheRecordItAssignedNotTheHighestOfItsCode)
{
    // A row of the same code with a higher record already stands: a search
    // by code would find that one.
    sql("insert into area (record, code, name) values (50, 'N1', 'later')");
    const qint64 first = cdata::insert("area", {{"code", "N1"}, {"name", "one"}});
    EXPECT_EQ(first, 51);
    sql("delete from area where record=51");
    // A record once given is never given again.
    const qint64 second = cdata::insert("area", {{"code", "N1"}, {"name", "two"}});
    EXPECT_EQ(second, 52);
    EXPECT_EQ(scalar("select name from area where record=52").toString(), QStringLiteral("two"));
}

TEST_F(CompanyDataTest, RowWritesApplyTheFieldRulesAndDefaults)
{
    const qint64 r = cdata::insert("ardata", {{"arpcode", "D-LONGER-THAN-TEN"},
                                              {"arpgstdate", QDate(1899, 12, 31)},
                                              {"arpbdate", QDate(2024, 2, 29)},
                                              {"arpstmt", false}});
    const db::Result row = cdata::select("select * from ardata where record=:nRecord", {{"nRecord", r}});
    ASSERT_EQ(row.rows.size(), 1);
    EXPECT_EQ(row.value(0, "arpcode").toString(), QStringLiteral("D-LONGER-T"));
    EXPECT_TRUE(row.value(0, "arpgstdate").isNull());  // before 1900: the empty date
    EXPECT_EQ(row.value(0, "arpbdate").toDate(), QDate(2024, 2, 29));
    EXPECT_FALSE(row.value(0, "arpstmt").toBool());
    EXPECT_EQ(row.value(0, "arpterms").toInt(), 30);  // not given: the table's default
    EXPECT_EQ(row.value(0, "arpname").toString(), QStringLiteral("New Name"));

    cdata::update("ardata", r, {{"arpname", "Renamed"}, {"arpbdate", QDate(1800, 1, 1)}});
    EXPECT_EQ(scalar("select arpname from ardata where record=:r", {{"r", r}}).toString(), QStringLiteral("Renamed"));
    EXPECT_TRUE(scalar("select arpbdate from ardata where record=:r", {{"r", r}}).isNull());
}

TEST_F(CompanyDataTest, UpdateOfAGoneOrChangedRowFailsAndWritesNothing)
{
    const qint64 r = cdata::insert("area", {{"code", "A1"}, {"name", "Old"}});
    struct Case {
        const char* what;
        qint64 record;
        db::FieldValues original;
    };
    for (const Case& c : {Case{"gone", r + 100, {}}, Case{"changed", r, {{"name", "Not what it holds"}}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorCode([&] {
                      cdata::update("area", c.record, {{"name", "New"}}, c.original);
                  }),
                  db::ErrRecordChanged);
        EXPECT_EQ(scalar("select name from area where record=:r", {{"r", r}}).toString(), QStringLiteral("Old"));
    }
    cdata::update("area", r, {{"name", "New"}}, {{"name", "Old"}});
    EXPECT_EQ(scalar("select name from area where record=:r", {{"r", r}}).toString(), QStringLiteral("New"));
}

TEST_F(CompanyDataTest, AChangeWritesOnlyWhatDiffersFromTheRowAsRead)
{
    // The row as a window read it; then another workstation stores its own
    // change before this one saves.
    struct Case {
        const char* what;
        const char* other;        // the other workstation's change
        db::FieldValues values;   // what this window would write
        int error;                // 0: saved
        const char* arpcp;        // stored afterwards
        const char* arptel1;
        const char* arpname;
    };
    const Case cases[] = {
        {"different fields both kept", "update ardata set arpcp='Theirs'",
         {{"arpcp", "Ali"}, {"arptel1", "03-1"}, {"arpname", "Ali Trading"}}, 0, "Theirs", "03-1", "Ali Trading"},
        {"the same field refused", "update ardata set arptel1='99'",
         {{"arpcp", "Ali"}, {"arptel1", "03-1"}, {"arpname", "Ali Trading"}}, db::ErrRecordChanged, "Ali", "99",
         "Ali Trading"},
        {"nothing typed writes nothing", "update ardata set arpname='Theirs'",
         {{"arpcp", "Ali"}, {"arptel1", ""}, {"arpname", "Ali Trading"}}, 0, "Ali", "", "Theirs"},
        {"a row gone refused even with nothing typed", "delete from ardata",
         {{"arpcp", "Ali"}, {"arptel1", ""}, {"arpname", "Ali Trading"}}, db::ErrRecordChanged, nullptr, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("delete from ardata");
        // Null and an empty text read alike: arptel1 is stored null.
        const qint64 r = cdata::insert("ardata", {{"arpcode", "D1"}, {"arpname", "Ali Trading"}, {"arpcp", "Ali"}});
        const QVariantMap asRead = cdata::readRow("ardata", r);
        sql(QString::fromLatin1(c.other));
        EXPECT_EQ(errorCode([&] { cdata::updateChanged("ardata", r, asRead, c.values); }), c.error);
        if (!c.arpcp) continue;
        const db::Result row = cdata::select("select arpcp, arptel1, arpname from ardata");
        EXPECT_EQ(row.value(0, "arpcp").toString(), QLatin1String(c.arpcp));
        EXPECT_EQ(row.value(0, "arptel1").toString(), QLatin1String(c.arptel1));
        EXPECT_EQ(row.value(0, "arpname").toString(), QLatin1String(c.arpname));
    }
}

TEST_F(CompanyDataTest, StampsAreAlwaysWrittenAndNeverHeld)
{
    const qint64 r = cdata::insert("area", {{"code", "A1"}, {"name", "Old"}});
    const QVariantMap asRead = cdata::readRow("area", r);
    sql("update area set name='Theirs'");
    // The stamp differs from what is stored now, and is written all the same.
    EXPECT_EQ(cdata::updateChanged("area", r, asRead, {{"code", "A1"}, {"name", "Mine"}}, {"name"}),
              QStringList{"name"});
    EXPECT_EQ(scalar("select name from area").toString(), QStringLiteral("Mine"));
}

TEST_F(CompanyDataTest, StatementsBindTheValuesTheyNameWhateverTheKeysLookLike)
{
    // Keys with or without the colon, in any case; a key the text does not
    // name is left unused; a name without a value is null.
    EXPECT_EQ(cdata::execute("insert into area (code, name) values (:cCode, :cName)",
                             {{":CCODE", "B1"}, {"cName", "O'Brien; drop table area"}, {"cUnused", 1}}),
              1);
    EXPECT_EQ(cdata::execute("insert into area (code, name) values (:cCode, :cName)", {{"cCode", "B2"}}), 1);
    EXPECT_EQ(cdata::scalar("select name from area where code=:c", {{"c", "B1"}}).toString(),
              QStringLiteral("O'Brien; drop table area"));
    EXPECT_TRUE(cdata::scalar("select name from area where code='B2'").isNull());
    EXPECT_EQ(cdata::execute("update area set name='x' where code like 'B%'"), 2);
    // No row: an invalid value, not a zero.
    EXPECT_FALSE(cdata::scalar("select name from area where code='none'").isValid());
    EXPECT_TRUE(cdata::select("select * from area where code='none'").rows.isEmpty());
}

TEST_F(CompanyDataTest, EverythingJoinsTheCallersTransaction)
{
    const qint64 kept = cdata::insert("area", {{"code", "K1"}, {"name", "Kept"}});
    {
        db::Transaction tx(cdata::database());
        cdata::insert("area", {{"code", "T1"}});
        cdata::update("area", kept, {{"name", "Changed"}});
        cdata::execute("delete from area where code='K1' and name<>'Changed'");
        EXPECT_EQ(cdata::scalar("select count(*) from area").toInt(), 2);  // seen inside
    }                                                                      // not committed: rolled back
    EXPECT_EQ(count("area"), 1);
    EXPECT_EQ(scalar("select name from area where record=:r", {{"r", kept}}).toString(), QStringLiteral("Kept"));
}

}  // namespace
