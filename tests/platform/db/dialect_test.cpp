// The dialect rewrite at text level: splitting, names, select into, DDL
// parsing. What the rewritten statements compute is checked against SQLite
// in sql_test.cpp.

#include "platform/db/dialect.h"

#include <gtest/gtest.h>

#include <QPair>

using namespace db::dialect;

namespace {

struct Resolved {
    QStringList calls;
    FolderResolver resolver()
    {
        return [this](const QString& folder, const QString& table) {
            calls << folder + QLatin1Char('|') + table;
            return QStringLiteral("fld1");
        };
    }
};

}  // namespace

TEST(DialectSplit, SemicolonsInsideLiteralsAndNamesDoNotSplit)
{
    const QStringList parts = splitStatements(
        "select x from t where y = 'a;b' and \"odd;name\" = 1; delete from u -- done; really\n;  ; "
        "select 'it''s;' from v");
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], "select x from t where y = 'a;b' and \"odd;name\" = 1");
    EXPECT_EQ(parts[1], "delete from u -- done; really");
    EXPECT_EQ(parts[2], "select 'it''s;' from v");
}

TEST(DialectRewrite, Forms)
{
    // Text-level forms whose result SQLite can only check indirectly: the
    // exact replacement matters (names, LIMIT placement, assignments kept).
    const QVector<QPair<QString, QString>> cases = {
        {"select * from \"\\memory\\nc1\" where x=1", "select * from \"mem\".\"nc1\" where x=1"},
        {"select a.date, b.desc, c.left from order a, t b, u c order by a.date desc, total",
         "select a.\"date\", b.\"desc\", c.\"left\" from \"order\" a, t b, u c order by a.\"date\" desc, \"total\""},
        {"select code, desc from taxanly order by code desc top 1",
         "select code, \"desc\" from taxanly order by code desc LIMIT 1"},
        {"select top 5 code from t where x in (select y from u order by y top 1)",
         "select code from t where x in (select y from u order by y LIMIT 1) LIMIT 5"},
        {"select 0.00 as limit, a.time from t a left outer join u b on a.x=b.x",
         "select 0.00 as \"limit\", a.\"time\" from t a left outer join u b on a.x=b.x"},
        {"update gledger set cleared=False, cleardate=NULL where cleardate = null",
         "update gledger set cleared=0, cleardate=NULL where cleardate IS NULL"},
        {"update t set x=(select y from u where z=null)", "update t set x=(select y from u where z IS NULL)"},
        {"select * from s111 exclusive order by code", "select * from s111 order by code"},
        {"select * from t where d=current_date", "select * from t where d=date('now','localtime')"},
        {"select :cName, :nNextinvno, :dEntrydate1, :lGstlock from t",
         "select :cName, :nNextinvno, :dEntrydate1, :lGstlock from t"},
        // Unknown forms pass as written.
        {"select extract(week from d) from t", "select extract(week from d) from t"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(toSqlite(in), out) << in.toStdString();
}

TEST(DialectRewrite, DateArithmeticOnlyWhereAnOperandIsADate)
{
    EXPECT_EQ(
        toSqlite("select expdate - :dToday, trandate + 1, debit-credit, -a.x - trandate from t"),
        "select dateminus(expdate, :dToday), dateplus(trandate, 1), debit-credit, dateminus(-a.x, trandate) from t");
    EXPECT_EQ(toSqlite("select a + b * c - d from t"), "select a + b * c - d from t");
}

TEST(DialectRewrite, TablesByPathGoThroughTheResolver)
{
    Resolved r;
    const Rewritten s =
        rewriteStatement("select * from \"/data/prg\\colist.dat\" a join \"/data/co/ARDATA\" b on 1=1", r.resolver());
    EXPECT_EQ(s.sql, "select * from \"fld1\".\"colist\" a join \"fld1\".\"ardata\" b on 1=1");
    EXPECT_EQ(r.calls, (QStringList{"/data/prg|colist", "/data/co|ardata"}));
    EXPECT_EQ(s.folders, (QStringList{"/data/prg", "/data/co"}));
    // A bare file name is a table of the statement's own folder.
    EXPECT_EQ(toSqlite("select * from \"colist.dat\""), "select * from \"colist\"");
}

TEST(DialectRewrite, SelectInto)
{
    Resolved r;
    struct Case {
        const char* in;
        QString table;
        QString select;
    };
    const Case cases[] = {
        {"select record into \"\\memory\\nc1\" from userlog order by record desc top 3", "\"mem\".\"nc1\"",
         "select record from userlog order by record desc LIMIT 3"},
        {"select * into \"nc1234a\" from glac", "\"nc1234a\"", "select * from glac"},
        {"select * into zzlist from glac", "zzlist", "select * from glac"},
        {"select code into \"/data/other\\list.dat\" from glac", "\"fld1\".\"list\"", "select code from glac"},
    };
    for (const auto& c : cases) {
        const Rewritten s = rewriteStatement(c.in, r.resolver());
        EXPECT_EQ(s.kind, Kind::SelectInto) << c.in;
        EXPECT_EQ(s.table.sql(), c.table) << c.in;
        EXPECT_EQ(s.sql, c.select) << c.in;
    }
    // "insert into" is no select into.
    EXPECT_EQ(rewriteStatement("insert into t select * from u").kind, Kind::Command);
}

TEST(DialectDdl, AlterClauses)
{
    const Rewritten s = rewriteStatement(
        "alter table taxcode add if not exists showinhelp boolean default True, add if not exists suppexporder integer "
        "default -1, "
        "redefine type varchar(2) default 'PS', redefine if exists errmsg valerror, redefine bankname varchar(30), "
        "drop if exists oldcol, redefine primary key (RecordID);");
    ASSERT_EQ(s.kind, Kind::AlterTable);
    EXPECT_EQ(s.table.name, "taxcode");
    ASSERT_EQ(s.clauses.size(), 7);
    const auto& c = s.clauses;
    EXPECT_EQ(c[0].op, AlterClause::Add);
    EXPECT_TRUE(c[0].conditional);
    EXPECT_EQ(c[0].field.type, db::FieldType::Boolean);
    EXPECT_EQ(c[0].field.defaultValue, "True");
    EXPECT_EQ(c[1].field.defaultValue, "-1");
    EXPECT_EQ(c[2].op, AlterClause::Redefine);
    EXPECT_EQ(c[2].field.type, db::FieldType::String);
    EXPECT_EQ(c[2].field.size, 2);
    EXPECT_EQ(c[2].field.defaultValue, "PS");
    EXPECT_TRUE(c[3].conditional);
    EXPECT_EQ(c[3].column, "errmsg");
    EXPECT_EQ(c[3].newName, "valerror");
    EXPECT_FALSE(c[3].hasType);
    EXPECT_FALSE(c[4].field.hasDefault());  // a redefinition without default drops it
    EXPECT_EQ(c[5].op, AlterClause::Drop);
    EXPECT_EQ(c[6].op, AlterClause::RedefinePrimaryKey);
    EXPECT_EQ(c[6].keyFields, QStringList{"RecordID"});
}

TEST(DialectDdl, TypesOfTheDialect)
{
    const struct {
        const char* text;
        db::FieldType type;
        int size;
    } cases[] = {
        {"varchar(16)", db::FieldType::String, 16}, {"char(12)", db::FieldType::String, 12},
        {"integer", db::FieldType::Integer, 0},     {"boolean", db::FieldType::Boolean, 0},
        {"float", db::FieldType::Float, 0},         {"decimal(12,4)", db::FieldType::BCD, 4},
        {"money", db::FieldType::BCD, 2},           {"date", db::FieldType::Date, 0},
        {"timestamp", db::FieldType::DateTime, 0},  {"memo", db::FieldType::Memo, 0},
        {"autoinc", db::FieldType::AutoInc, 0},     {"blob", db::FieldType::Blob, 0},
        {"nonsense", db::FieldType::Invalid, 0},
    };
    for (const auto& c : cases) {
        const db::FieldDef f = dialectField("x", c.text);
        EXPECT_EQ(f.type, c.type) << c.text;
        EXPECT_EQ(f.size, c.size) << c.text;
    }
    EXPECT_TRUE(dialectField("x", "varchar(10) char_case upper").upperCase);
}

TEST(DialectDdl, OtherStatements)
{
    Rewritten s = rewriteStatement("create table \"\\memory\\nc1\" ( tablename char(12) ) ");
    ASSERT_EQ(s.kind, Kind::CreateTable);
    EXPECT_TRUE(s.table.memory);
    ASSERT_EQ(s.def.fields.size(), 1);
    EXPECT_EQ(s.def.fields[0].size, 12);

    s = rewriteStatement("create index if not exists arpinvref on arledger (arprecno, invref desc, trandate)");
    ASSERT_EQ(s.kind, Kind::CreateIndex);
    EXPECT_TRUE(s.ifNotExists);
    EXPECT_EQ(s.index.name, "arpinvref");
    EXPECT_EQ(s.index.fields, (QStringList{"arprecno", "invref", "trandate"}));
    EXPECT_EQ(s.index.descendingFields, QStringList{"invref"});

    s = rewriteStatement("drop index if exists arledger.arpinvref");
    ASSERT_EQ(s.kind, Kind::DropIndex);
    EXPECT_EQ(s.table.name, "arledger");
    EXPECT_EQ(s.index.name, "arpinvref");

    s = rewriteStatement("repair table if exists \"ARDATA.DAT\" forceindexrebuild ");
    ASSERT_EQ(s.kind, Kind::RepairTable);
    EXPECT_EQ(s.table.name, "ardata");

    s = rewriteStatement("drop table if exists \"\\memory\\nc1\"");
    ASSERT_EQ(s.kind, Kind::DropTable);
    EXPECT_TRUE(s.ifExists);
    EXPECT_EQ(s.table.sql(), "\"mem\".\"nc1\"");

    // Not understood: passed on whole, only its table names mapped.
    s = rewriteStatement("create table \"\\memory\\x\" (a integer) with odd options");
    EXPECT_EQ(s.kind, Kind::Command);
    EXPECT_EQ(s.sql, "create table \"mem\".\"x\" (a integer) with odd options");
}
