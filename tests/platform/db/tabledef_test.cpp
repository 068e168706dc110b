// Table definitions are checked before any SQL is made of them: a default
// that is no value of its field's type is refused with the table and the
// field named, and nothing reaches the file.

#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/sqlfunctions.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Turns a UTF-8 literal into a QString for the fixtures below.
QString s(const char* t)
{
    return QString::fromUtf8(t);
}

}  // namespace

TEST(TableDefDefaults, EachTypeTakesOnlyItsOwnValues)
{
    // Each case pairs a field type with a default text and says whether defaultFits accepts it.
    // Boolean takes True, false or 1, but not yes. Date takes current_date and dd/mm/yyyy as well
    // as yyyy-mm-dd, but not a day that does not exist, such as 2024-02-30. An empty default fits
    // Integer, and AutoInc takes no value at all.
    const struct {
        const char* type;
        const char* value;
        bool fits;
    } cases[] = {
        {"Integer", "-1", true},          {"Integer", "1.5", false},       {"Integer", "1); drop table gltran; --", false},
        {"BCD(2)", "0.00", true},         {"BCD(2)", "-.5", true},         {"BCD(2)", "1,000", false},
        {"Float", "1e3", true},           {"Float", "abc", false},         {"Boolean", "True", true},
        {"Boolean", "false", true},       {"Boolean", "1", true},          {"Boolean", "yes", false},
        {"Date", "current_date", true},   {"Date", "1980-01-01", true},    {"Date", "31/12/2024", true},
        {"Date", "2024-02-30", false},    {"DateTime", "current_timestamp", true},
        {"DateTime", "2024-01-15 10:30:00", true},                         {"DateTime", "noon", false},
        {"Time", "10:30", true},          {"Time", "25:00", false},        {"String(10)", "it's; --", true},
        {"Memo", "anything", true},       {"AutoInc", "5", false},         {"Integer", "", true},
    };
    for (const auto& c : cases) {
        const db::FieldDef f = db::field(s("x"), s(c.type), s(c.value));
        EXPECT_EQ(db::defaultFits(f), c.fits) << c.type << " " << c.value;
    }
}

TEST(TableDefDefaults, ABadDefaultIsRefusedBeforeTheTableIsMade)
{
    TempFolder tmp;
    db::registerDialect();
    auto conn = db::Connection::openPrivate(tmp.path());
    db::TableDef gltran;
    gltran.name = s("gltran");
    gltran.fields << db::field(s("amount"), s("BCD(2)"), s("0.00"));
    gltran.indexes << db::primaryIndex(s("RecordID"));
    // gltran is made first, so that its survival afterwards shows the refused definition changed
    // nothing in the file.
    db::createTable(*conn, gltran);

    db::TableDef def;
    def.name = s("ledger");
    def.fields << db::field(s("code"), s("String(10)"))
               << db::field(s("period"), s("Integer"), s("1); drop table gltran; --"));
    def.indexes << db::primaryIndex(s("RecordID"));
    // The default for period is not an integer, so createTable refuses the whole definition, and
    // its message names the table and quotes the field.
    try {
        db::createTable(*conn, def);
        ADD_FAILURE() << "the definition was taken";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrBadDefinition);
        EXPECT_TRUE(e.message().contains(s("ledger"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(s("\"period\""))) << e.message().toStdString();
    }
    EXPECT_FALSE(db::tableExists(*conn, s("ledger")));
    EXPECT_TRUE(db::tableExists(*conn, s("gltran")));

    // The dialect's create table: refused before SQLite sees it.
    EXPECT_THROW(db::runSql(*conn, s("create table \"\\memory\\m\" (a nonsense)")), db::Error);
    // A type the dialect does not know and a negative size are both refused, and neither table is
    // created.
    EXPECT_THROW(db::runSql(*conn, s("create table other (a varchar(-3))")), db::Error);
    EXPECT_FALSE(db::tableExists(*conn, s("\\memory\\m")));
    EXPECT_FALSE(db::tableExists(*conn, s("other")));
}
