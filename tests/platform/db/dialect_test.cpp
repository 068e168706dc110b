// The dialect rewrite at text level: splitting, names, select into, DDL
// parsing. What the rewritten statements compute is checked against SQLite
// in sql_test.cpp.

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QPair>

using namespace db::dialect;

namespace {

// Stands in for the folder lookup of a path-named table: every call is recorded as "folder|table"
// in the order the rewrite makes it, and every table is placed in the one schema "fld1", so a test
// can check both the rewritten text and which folders were asked for.
struct Resolved {
    QStringList calls;
    // The returned resolver captures this, so the Resolved must outlive every statement rewritten
    // with it; calls keeps growing across statements.
    FolderResolver resolver()
    {
        return [this](const QString& folder, const QString& table) {
            calls << folder + QLatin1Char('|') + table;
            // The answer ignores both arguments, so "fld1" in an expected statement says only that
            // the name went through the resolver.
            return QStringLiteral("fld1");
        };
    }
};

}  // namespace

// A ";" ends a statement only outside single-quoted literals, double-quoted names and "--"
// comments; a doubled quote, as in 'it''s;', stays inside its literal.
TEST(DialectSplit, SemicolonsInsideLiteralsAndNamesDoNotSplit)
{
    const QStringList parts = splitStatements(
        "select x from t where y = 'a;b' and \"odd;name\" = 1; delete from u -- done; really\n;  ; "
        "select 'it''s;' from v");
    // Three parts, not four: the empty statement between ";  ;" yields no part, and the
    // surrounding blanks and the newline after the comment are trimmed off.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], "select x from t where y = 'a;b' and \"odd;name\" = 1");
    // The comment runs to the end of its line, so its "; really" belongs to the delete and the
    // split happens only at the ";" on the next line.
    EXPECT_EQ(parts[1], "delete from u -- done; really");
    EXPECT_EQ(parts[2], "select 'it''s;' from v");
}

// Each case pins the exact output, down to spacing: reserved words used as names get double
// quotes, "top n" becomes a "LIMIT n" at the end of its own select (inner one first), "= null"
// becomes "IS NULL" only in comparisons while "cleardate=NULL" in a set list stays, and True/False
// become 1/0.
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
        // "/" divides into fractions, also integers: a factor 1.0 joins the dividend.
        {"select qty/2, a * b / c, (a+b)/c, x - y/z from t",
         "select qty* 1.0/2, a * b * 1.0 / c, (a+b)* 1.0/c, "
         "x - y* 1.0/z from t"},
        {"select * from t where /* a comment */ 1/3 > 0.3", "select * from t where /* a comment */ 1* 1.0/3 > 0.3"},
    };
    // toSqlite here gets the statement alone, so no column definitions are known and "+" is never
    // taken as text joining.
    for (const auto& [in, out] : cases) EXPECT_EQ(toSqlite(in), out) << in.toStdString();
}

// The operands treated as dates in these cases are expdate, trandate and :dToday; a "+" or "-"
// with one of them becomes dateplus or dateminus, and the whole left operand moves into the call,
// unary minus included, as in dateminus(-a.x, trandate).
TEST(DialectRewrite, DateArithmeticOnlyWhereAnOperandIsADate)
{
    EXPECT_EQ(
        toSqlite("select expdate - :dToday, trandate + 1, debit-credit, -a.x - trandate from t"),
        "select dateminus(expdate, :dToday), dateplus(trandate, 1), debit-credit, dateminus(-a.x, trandate) from t");
    // No date operand anywhere, so precedence and text are left exactly as written.
    EXPECT_EQ(toSqlite("select a + b * c - d from t"), "select a + b * c - d from t");
}

// "+" becomes "||" once an operand is known as text: a literal, a text function such as upper or
// trim, a cast to char, or a String column of a known table.
TEST(DialectRewrite, PlusJoinsTextsAndAddsNumbers)
{
    // Columns known as the definitions give them: t.code, t.type Strings,
    // t.amount a number; u unknown.
    const ColumnTypes columns = [](const TableRef& t, const QString& column) {
        if (t.name != "t") return db::FieldDef();
        // db::field builds the definition from the type text, so "String(10)" makes code and type
        // Strings of size 10.
        if (column == "code" || column == "type") return db::field(column, "String(10)");
        if (column == "amount") return db::field(column, "BCD(2)");
        return db::FieldDef();
    };
    // In "a + b + 'x'" the numbers a + b come before the first text, so they are summed in
    // parentheses and the sum is then joined: "(a + b) || 'x'".
    const QVector<QPair<QString, QString>> cases = {
        {"select code+' ('+type+')' as code from taxcode", "select code || ' (' || type || ')' as code from taxcode"},
        {"select cast(a.date as char(10))+a.invno from sales a", "select tochar(a.\"date\", 10) || a.invno from sales a"},
        {"select left(code,2) + '-' + upper(x) + trim(both ' ' from y) from u",
         "select substr(code, 1, 2) || '-' || upper(x) || trim(y, ' ') from u"},
        {"select 'Due ' + duedate, trandate + 1 from u", "select 'Due ' || duedate, dateplus(trandate, 1) from u"},
        // Numbers before the first text are added, then joined; operators that
        // bind less tightly than "||" keep their operands together.
        {"select a + b + 'x', 'n' + qty*2, 'r' + qty/4 from u",
         "select (a + b) || 'x', 'n' || (qty*2), 'r' || (qty* 1.0/4) from u"},
        {"select amount + tax, a.b + 1, -x + y from u", "select amount + tax, a.b + 1, -x + y from u"},
        // String columns of a known table, by alias, by name and unqualified.
        {"select x.code + x.type, t.code + amount, code + 1, amount + 1 from t x, t",
         "select x.code || x.type, t.code || amount, code || 1, amount + 1 from t x, t"},
        {"select a.code + b.code from t a join u b on a.k = b.k", "select a.code || b.code from t a join u b on a.k = b.k"},
        {"select b.code + a.amount from t a join u b on a.k = b.k",
         "select b.code + a.amount from t a join u b on a.k = b.k"},
        {"update t set code = code + '*' where code in (select code + type from t)",
         "update t set code = code || '*' where code in (select code || type from t)"},
    };
    // The columns lookup goes in as the third argument with an empty second one; the same cases
    // without it would leave every column-only "+" as an addition.
    for (const auto& [in, out] : cases) EXPECT_EQ(toSqlite(in, {}, columns), out) << in.toStdString();
    // Without the definitions a column is no text.
    EXPECT_EQ(toSqlite("select code + type from t"), "select code + type from t");
}

// When the from clause names the target table again, the statement becomes an UPDATE of the target
// aliased "upd__t" from a subquery "upd__v" that carries the target's rowid and one column v1, v2
// and so on per assigned value, matched back on rowid.
TEST(DialectRewrite, UpdateFromJoinsTheTargetOnItsRows)
{
    // An update with a from clause naming the target again: the values come
    // from the joined rows of each target row.
    EXPECT_EQ(toSqlite("update \"nc1\" a set a.imptype=b.imptype, desc=b.x from \"nc1\" a left join impcsn b on "
                       "(a.invno=b.invno) where a.record>0"),
              "UPDATE \"nc1\" AS \"upd__t\" SET imptype = \"upd__v\".\"v1\", \"desc\" = \"upd__v\".\"v2\" FROM "
              "(SELECT \"a\".rowid AS \"upd__rid\", b.imptype AS \"v1\", b.x AS \"v2\" FROM \"nc1\" a left join "
              "impcsn b on (a.invno=b.invno) where a.record>0) AS \"upd__v\" WHERE \"upd__t\".rowid = "
              "\"upd__v\".\"upd__rid\"");
    // Without an alias the rowid is taken through the table name itself, t.rowid.
    EXPECT_EQ(toSqlite("update t set x=u.y from t join u on (u.k=t.k)"),
              "UPDATE t AS \"upd__t\" SET x = \"upd__v\".\"v1\" FROM (SELECT t.rowid AS \"upd__rid\", u.y AS \"v1\" "
              "FROM t join u on (u.k=t.k)) AS \"upd__v\" WHERE \"upd__t\".rowid = \"upd__v\".\"upd__rid\"");
    // A from clause without the target is SQLite's own form: left alone.
    EXPECT_EQ(toSqlite("update t set x=u.y from u where u.k=t.k"), "update t set x=u.y from u where u.k=t.k");
}

// A quoted path splits at its last "/" or "\" into folder and file; the file loses ".dat" and is
// lowercased, so "/data/co/ARDATA" asks the resolver for "/data/co|ardata".
TEST(DialectRewrite, TablesByPathGoThroughTheResolver)
{
    Resolved r;
    const Rewritten s =
        rewriteStatement("select * from \"/data/prg\\colist.dat\" a join \"/data/co/ARDATA\" b on 1=1", r.resolver());
    EXPECT_EQ(s.sql, "select * from \"fld1\".\"colist\" a join \"fld1\".\"ardata\" b on 1=1");
    // The resolver is asked once per table, in the order the tables appear in the statement.
    EXPECT_EQ(r.calls, (QStringList{"/data/prg|colist", "/data/co|ardata"}));
    // s.folders lists the folders the statement touches, in the same order, for the caller to act
    // on.
    EXPECT_EQ(s.folders, (QStringList{"/data/prg", "/data/co"}));
    // A bare file name is a table of the statement's own folder.
    EXPECT_EQ(toSqlite("select * from \"colist.dat\""), "select * from \"colist\"");
}

TEST(DialectRewrite, SelectInto)
{
    // One Resolved serves all cases; its growing calls list is not checked here.
    Resolved r;
    struct Case {
        const char* in;
        QString table;
        QString select;
    };
    // The target of "into" may be a memory table, a quoted name, a bare name or a path, which goes
    // through the resolver like any other path-named table.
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
        // s.table.sql() gives the target as it is written in SQLite, "\memory\nc1" as "mem"."nc1".
        EXPECT_EQ(s.table.sql(), c.table) << c.in;
        // s.sql is the select with the into clause cut out and the other rewrites applied, "top 3"
        // becoming "LIMIT 3".
        EXPECT_EQ(s.sql, c.select) << c.in;
    }
    // "insert into" is no select into.
    EXPECT_EQ(rewriteStatement("insert into t select * from u").kind, Kind::Command);
}

TEST(DialectDdl, AlterClauses)
{
    // Seven comma-separated clauses; the trailing ";" is accepted.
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
    // The boolean keyword maps to FieldType::Boolean; the default is kept as its text "True", not
    // converted.
    EXPECT_EQ(c[0].field.type, db::FieldType::Boolean);
    EXPECT_EQ(c[0].field.defaultValue, "True");
    EXPECT_EQ(c[1].field.defaultValue, "-1");
    // "redefine type varchar(2) default 'PS'" changes the column named type: String of size 2,
    // with the quotes removed from the default.
    EXPECT_EQ(c[2].op, AlterClause::Redefine);
    EXPECT_EQ(c[2].field.type, db::FieldType::String);
    EXPECT_EQ(c[2].field.size, 2);
    EXPECT_EQ(c[2].field.defaultValue, "PS");
    EXPECT_TRUE(c[3].conditional);
    EXPECT_EQ(c[3].column, "errmsg");
    // A redefine naming an identifier that is not a type is a rename: errmsg becomes valerror and
    // hasType stays false.
    EXPECT_EQ(c[3].newName, "valerror");
    EXPECT_FALSE(c[3].hasType);
    // bankname gets varchar(30) and no default clause, so the redefined field carries no default.
    EXPECT_FALSE(c[4].field.hasDefault());  // a redefinition without default drops it
    EXPECT_EQ(c[5].op, AlterClause::Drop);
    EXPECT_EQ(c[6].op, AlterClause::RedefinePrimaryKey);
    // The key columns keep the case they are written in.
    EXPECT_EQ(c[6].keyFields, QStringList{"RecordID"});
}

TEST(DialectDdl, TypesOfTheDialect)
{
    // size is the length for strings and the scale, the digits after the point, for BCD; other
    // types expect 0.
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
        // dialectField maps the dialect's type text without throwing; "decimal(12,4)" yields BCD
        // of size 4, "money" BCD of size 2, and an unknown word yields Invalid.
        const db::FieldDef f = dialectField("x", c.text);
        EXPECT_EQ(f.type, c.type) << c.text;
        EXPECT_EQ(f.size, c.size) << c.text;
    }
    // Words after the type, here "char_case upper", set flags on the field.
    EXPECT_TRUE(dialectField("x", "varchar(10) char_case upper").upperCase);
}

TEST(DialectDdl, OtherStatements)
{
    // A memory path in create table sets table.memory; the trailing blank is accepted.
    Rewritten s = rewriteStatement("create table \"\\memory\\nc1\" ( tablename char(12) ) ");
    ASSERT_EQ(s.kind, Kind::CreateTable);
    EXPECT_TRUE(s.table.memory);
    ASSERT_EQ(s.def.fields.size(), 1);
    EXPECT_EQ(s.def.fields[0].size, 12);

    // The index keeps all three fields in order, and "desc" adds invref to descendingFields as
    // well, instead of removing it from fields.
    s = rewriteStatement("create index if not exists arpinvref on arledger (arprecno, invref desc, trandate)");
    ASSERT_EQ(s.kind, Kind::CreateIndex);
    EXPECT_TRUE(s.ifNotExists);
    EXPECT_EQ(s.index.name, "arpinvref");
    EXPECT_EQ(s.index.fields, (QStringList{"arprecno", "invref", "trandate"}));
    EXPECT_EQ(s.index.descendingFields, QStringList{"invref"});

    // "arledger.arpinvref" is split into the table and the index name.
    s = rewriteStatement("drop index if exists arledger.arpinvref");
    ASSERT_EQ(s.kind, Kind::DropIndex);
    EXPECT_EQ(s.table.name, "arledger");
    EXPECT_EQ(s.index.name, "arpinvref");

    // The file name "ARDATA.DAT" is reduced to the table ardata; the forceindexrebuild option is
    // accepted.
    s = rewriteStatement("repair table if exists \"ARDATA.DAT\" forceindexrebuild ");
    ASSERT_EQ(s.kind, Kind::RepairTable);
    EXPECT_EQ(s.table.name, "ardata");

    s = rewriteStatement("drop table if exists \"\\memory\\nc1\"");
    ASSERT_EQ(s.kind, Kind::DropTable);
    EXPECT_TRUE(s.ifExists);
    EXPECT_EQ(s.table.sql(), "\"mem\".\"nc1\"");

    // Not understood: passed on whole, only its table names mapped.
    s = rewriteStatement("create table \"\\memory\\x\" (a integer) with odd options");
    // A statement that is not fully parsed comes back as a Command whose text has only the table
    // names mapped.
    EXPECT_EQ(s.kind, Kind::Command);
    EXPECT_EQ(s.sql, "create table \"mem\".\"x\" (a integer) with odd options");
}

// Each bad definition raises db::Error before any SQL runs, including one whose default hides
// statement text: the default is read whole as a literal and rejected by its field type.
TEST(DialectDdl, DefinitionsSqliteWouldTakeAreRefused)
{
    // Each refused before SQLite sees it, with the table and the field named.
    const struct {
        const char* statement;
        const char* message;
    } cases[] = {
        {"create table \"\\memory\\nc1\" (name char(12), kind nonsense)",
         "Table nc1: field \"kind\" has an unknown type \"nonsense\""},
        {"create table t (a char(-1))", "Table t: field \"a\" has an invalid size \"-1\""},
        {"create table t (a char(0))", "Table t: field \"a\" has an invalid size 0"},
        {"create table t (a char)", "Table t: field \"a\" has an unknown type \"char\""},
        {"create table t (a decimal(12,-2))", "Table t: field \"a\" has an invalid size \"-2\""},
        {"create table t (a, b integer)", "Table t: field \"a\" has no type"},
        {"create table t (n integer default '1); drop table gltran; --')",
         "Table t: field \"n\" has a default \"1); drop table gltran; --\" that is no Integer value"},
        {"create table t (d date default 'soon')", "Table t: field \"d\" has a default \"soon\" that is no Date value"},
        {"create table t (b boolean default 'yes')",
         "Table t: field \"b\" has a default \"yes\" that is no Boolean value"},
        {"create table t (n integer default x)", "Table t: field \"n\" has a default that is no value: x"},
        {"alter table t add if not exists n float default 'abc'",
         "Table t: field \"n\" has a default \"abc\" that is no Float value"},
        {"alter table t redefine n varchar(-5)", "Table t: field \"n\" has an invalid size \"-5\""},
    };
    // A statement that returns instead of throwing records a failure and the loop goes on, so
    // every refusal is checked.
    for (const auto& c : cases) {
        try {
            rewriteStatement(c.statement);
            ADD_FAILURE() << "accepted: " << c.statement;
        } catch (const db::Error& e) {
            // Every case carries the one code ErrBadDefinition; the message names the table
            // without its memory prefix (nc1) and the field, and quotes a bad size except 0.
            EXPECT_EQ(e.code(), db::ErrBadDefinition) << c.statement;
            EXPECT_EQ(e.message(), c.message) << c.statement;
        }
    }
    // Defaults that fit their fields are taken.
    const Rewritten s = rewriteStatement(
        "create table t (n integer default -1, a decimal(12,2) default 0.00, f float default 1e3, "
        "b boolean default True, d date default current_date, e date default '01/01/1980', "
        "w timestamp default '2024-01-15 10:30:00', c varchar(5) default 'it''s')");
    ASSERT_EQ(s.kind, Kind::CreateTable);
    ASSERT_EQ(s.def.fields.size(), 8);
    // The doubled quote of the literal is stored as a single one.
    EXPECT_EQ(s.def.fields[7].defaultValue, "it's");
}

// ---------------------------------------------------------------- result column types

namespace {

// Columns of the tables the hint cases name: t (alias a), u and a memory table.
ColumnTypes testColumns()
{
    // The key is the table name, lowercased and prefixed "mem:" for a memory table, a dot and the
    // lowercased column, so column V of \memory\m1 looks up "mem:m1.v".
    return [](const TableRef& t, const QString& column) {
        static const QHash<QString, QString> types = {
            {"t.amount", "BCD(2)"},  {"t.qty", "Integer"},     {"t.code", "String(6)"},
            {"t.posted", "Boolean"}, {"t.trandate", "Date"},   {"t.record", "AutoInc"},
            {"t.rate", "Float"},     {"u.code", "String(10)"}, {"mem:m1.v", "Date"},
        };
        const QString key =
            (t.memory ? QStringLiteral("mem:") : QString()) + t.name.toLower() + QLatin1Char('.') + column.toLower();
        // Any column not in the table gives an empty FieldDef, which the hints report as Invalid,
        // like the unknown x.
        return types.contains(key) ? db::field(column, types.value(key)) : db::FieldDef();
    };
}

}  // namespace

// Sizes add up where texts are joined: code || 'x' is 6+1=7, code + ' (' + code + ')' is
// 6+2+6+1=15; an if takes the longer branch, 3 for 'Yes' over 'No'; decimal(18,6) is Float while
// decimal(12,2) stays BCD.
TEST(DialectResultTypes, TypeOfEachExpressionAsWritten)
{
    using T = db::FieldType;
    const struct {
        const char* item;
        T type;
        int size;
    } cases[] = {
        {"True as x", T::Boolean, 0},
        {"False", T::Boolean, 0},
        {"not posted", T::Boolean, 0},
        {"a.amount > 0", T::Boolean, 0},
        {"trandate is null as x", T::Boolean, 0},
        {"code like 'A%' or posted", T::Boolean, 0},
        {"cast('' as date)", T::Date, 0},
        {"cast(trandate as timestamp)", T::DateTime, 0},
        {"cast('10:00:00' as time)", T::Time, 0},
        {"cast(code as char(15))", T::String, 15},
        {"cast(amount as varchar(8))", T::String, 8},
        {"cast(x as decimal(12,2))", T::BCD, 2},
        {"cast(x as numeric(15,4))", T::BCD, 4},
        {"cast(x as decimal(18,6))", T::Float, 0},
        {"cast(x as money)", T::BCD, 2},
        {"cast(x as integer)", T::Integer, 0},
        {"cast(x as smallint)", T::Integer, 0},
        {"cast(x as largeint)", T::Integer, 0},
        {"cast(cast(x as char(10)) as float)", T::Float, 0},
        {"cast(x as boolean)", T::Boolean, 0},
        {"0.00 as paid", T::BCD, 2},
        {"0.5", T::BCD, 1},
        {"1.23456", T::Float, 0},
        {"0 as ordrec", T::Integer, 0},
        {"-1", T::Integer, 0},
        {"'' as remark", T::String, 1},
        {"'abc'", T::String, 3},
        {"current_date", T::Date, 0},
        {"(0.00)", T::BCD, 2},
        {"if(posted, 1.5, 0)", T::BCD, 1},
        {"if(posted, 'Yes', 'No')", T::String, 3},
        {"if(posted, cast('' as date), null)", T::Date, 0},
        {"if(posted, x, 0.00)", T::BCD, 2},
        {"if(posted, x, 0)", T::Float, 0},  // x may hold fractions
        {"if(posted, 'a', 0)", T::String, 0},  // values that do not mix are text
        {"if(posted, trandate, cast('' as timestamp))", T::DateTime, 0},
        {"a.amount * 2 as xdiscamt", T::Float, 0},
        {"qty * 2 + 1", T::Integer, 0},
        {"qty / 2", T::Float, 0},  // a division gives fractions
        {"x / 2", T::Float, 0},
        {"code / 2", T::Float, 0},
        {"x * 2", T::Float, 0},  // a number whatever x holds
        {"qty % 7", T::Integer, 0},
        {"-posted", T::Integer, 0},
        {"x * 1.5", T::Float, 0},
        {"rate - qty", T::Float, 0},
        {"trandate + 1", T::Date, 0},
        {"1 + trandate", T::Date, 0},
        {":dToday - 30", T::Date, 0},
        {":dToday - trandate", T::Integer, 0},
        {"trandate - :dToday + 0.5", T::Float, 0},
        {"sum(a.amount)", T::Float, 0},
        {"sum(qty)", T::Integer, 0},
        {"total(qty)", T::Float, 0},
        {"count(*)", T::Integer, 0},
        {"max(trandate)", T::Date, 0},
        {"min(code)", T::String, 6},
        {"max(record)", T::Integer, 0},
        {"max(x)", T::Invalid, 0},
        {"max(qty, 1.5)", T::BCD, 1},
        {"sum(x)", T::Float, 0},
        {"avg(qty)", T::Float, 0},
        {"coalesce(rate, 0)", T::Float, 0},
        {"coalesce(amount, 0)", T::BCD, 2},
        {"ifnull(qty, 0)", T::Integer, 0},
        {"coalesce(x, 0)", T::Float, 0},
        {"coalesce(code, '')", T::String, 6},
        {"a.code", T::String, 6},
        {"case when posted then 1 else 0 end", T::Integer, 0},
        {"case qty when 1 then amount when 2 then null else 0.5 end * 1", T::Float, 0},
        {"case when a.amount > 0 then trandate end", T::Date, 0},
        {"code || 'x'", T::String, 7},
        {"x || ''", T::String, 0},  // text, whatever x holds
        {"code + ' (' + code + ')'", T::String, 15},
        {"code + x", T::String, 0},
        {"cast(trandate as char(10)) + code", T::String, 16},
        {"amount + qty", T::Float, 0},
        {"(select max(amount) from t)", T::BCD, 2},
        {"(select max(u.code) from u where u.code = a.code)", T::String, 10},
        {"upper(code)", T::String, 6},
        {"trim(both ' ' from code)", T::String, 6},
        {"left(code, 3)", T::String, 3},
        {"substring(code from 2 for 4)", T::String, 4},
        {"replace('&&' with '&' in code)", T::String, 0},
        {"pos('A', code)", T::Integer, 0},
        {"extract(month from trandate)", T::Integer, 0},
        {":cName", T::String, 0},
        {":nAmount", T::Float, 0},
        {":dToday", T::Date, 0},
        {":lPosted", T::Boolean, 0},
        {"null", T::Invalid, 0},
        {"x", T::Invalid, 0},
        {"nosuchfunction(code)", T::Invalid, 0},
    };
    for (const auto& c : cases) {
        // Every item is placed in "select ... from t a", so a and unqualified columns resolve to
        // table t.
        const QString sql = QStringLiteral("select %1 from t a").arg(QLatin1String(c.item));
        const QVector<db::FieldDef> hints = resultColumnHints(sql, testColumns());
        ASSERT_EQ(hints.size(), 1) << c.item;
        EXPECT_EQ(hints[0].type, c.type) << c.item;
        // Expected sizes follow dialectField: string length, BCD scale, 0 for every other type.
        EXPECT_EQ(hints[0].size, c.size) << c.item;
    }
    // Without the tables' columns, columns say nothing; expressions over them
    // are typed by their operators.
    const QVector<db::FieldDef> bare = resultColumnHints("select amount, sum(amount), 0.00, code || 'x' from t");
    // Without the columns lookup amount is Invalid, yet sum gives Float, 0.00 gives BCD and "||"
    // gives String, since these come from the operator or literal alone.
    ASSERT_EQ(bare.size(), 4);
    EXPECT_EQ(bare[0].type, db::FieldType::Invalid);
    EXPECT_EQ(bare[1].type, db::FieldType::Float);
    EXPECT_EQ(bare[2].type, db::FieldType::BCD);
    EXPECT_EQ(bare[3].type, db::FieldType::String);
}

TEST(DialectResultTypes, ItemsNamesTablesAndStatements)
{
    using T = db::FieldType;
    // One entry per item, named as its column; "*" items marked; columns
    // found through their alias, the table's own name or the first table
    // that has them; the target of select into is no table of the select.
    QVector<db::FieldDef> h = resultColumnHints(
        "select a.*, 0 ordrec, b.code, code as tcode, m1.v, amount amt, count(*) as n into \"\\memory\\nc1\" "
        "from t a left outer join u b on a.code = b.code, \"\\memory\\m1\" where a.qty > 0 group by a.code "
        "order by 1 top 5",
        testColumns());
    // Seven hints for seven items; the into target \memory\nc1 adds none and is not searched for
    // columns.
    ASSERT_EQ(h.size(), 7);
    // a.* yields one entry named "*"; an alias names its column whether or not "as" precedes it.
    const QStringList names{"*", "ordrec", "code", "tcode", "v", "amt", "n"};
    // b.code comes from u (String 10) through alias b, unqualified code from t (String 6) as the
    // first table that has it, m1.v from the memory table, amt from t.amount.
    const QVector<QPair<T, int>> types{{T::Invalid, 0}, {T::Integer, 0}, {T::String, 10}, {T::String, 6},
                                       {T::Date, 0},    {T::BCD, 2},     {T::Integer, 0}};
    for (int i = 0; i < h.size(); ++i) {
        EXPECT_EQ(h[i].name, names[i]) << i;
        EXPECT_EQ(h[i].type, types[i].first) << i;
        EXPECT_EQ(h[i].size, types[i].second) << i;
    }
    // Only columns and aliases give names: SQLite names other expressions
    // by their rewritten text.
    h = resultColumnHints("select True, current_date, a.desc, a.\"date\", 0.00 as limit from t a", testColumns());
    ASSERT_EQ(h.size(), 5);
    EXPECT_EQ(h[0].name, QString());
    EXPECT_EQ(h[1].name, QString());
    EXPECT_EQ(h[2].name, "desc");
    // The name is the column without its quotes.
    EXPECT_EQ(h[3].name, "date");
    EXPECT_EQ(h[4].name, "limit");
    EXPECT_EQ(h[4].type, T::BCD);
    // The exclusive keyword is dropped before typing, and max keeps the Date type of its argument.
    EXPECT_EQ(resultColumnHints("select max(v) as last from \"\\memory\\m1\" exclusive", testColumns()).value(0).type,
              T::Date);
    // A column of a subquery is typed as the subquery types it.
    h = resultColumnHints("select max(s.v), w from (select v, amount * 2 as w from \"\\memory\\m1\", t) s",
                          testColumns());
    ASSERT_EQ(h.size(), 2);
    // s.v is typed through the subquery's own column v of the memory table, and max keeps that
    // Date.
    EXPECT_EQ(h[0].type, T::Date);
    // w is amount * 2 inside the subquery, and a multiplication types as Float.
    EXPECT_EQ(h[1].type, T::Float);

    // The last select of a script; nothing for a script without one.
    h = resultColumnHints("delete from t; select 0.00 as paid, True as ok from t; update t set qty = 1");
    // Only the middle select counts: statements after it that are not selects do not replace it.
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].type, T::BCD);
    EXPECT_EQ(h[1].type, T::Boolean);
    // No select in the script gives an empty list, not an error.
    EXPECT_TRUE(resultColumnHints("update t set qty = 1").isEmpty());

    // A compound select: the type every part agrees on, widened.
    h = resultColumnHints(
        "select 0 as x, 'a' as s, 1 as y, False as b from t union all "
        "select 1.25, 'abc', q, True from u union select amount, '', 2, 0 from t",
        testColumns());
    ASSERT_EQ(h.size(), 4);
    // Column x is 0, 1.25 and amount across the three parts: Integer and BCD(2) widen to BCD of
    // size 2, and the name comes from the first part.
    EXPECT_EQ(h[0].type, T::BCD);
    EXPECT_EQ(h[0].size, 2);
    EXPECT_EQ(h[0].name, "x");
    EXPECT_EQ(h[1].type, T::String);
    // 'a', 'abc' and '' give lengths 1, 3 and 1, and the widest, 3, is kept.
    EXPECT_EQ(h[1].size, 3);
    EXPECT_EQ(h[2].type, T::Float) << "q is not known: an Integer beside it could drop fractions";
    EXPECT_EQ(h[3].type, T::Integer) << "Booleans are 0 and 1 among numbers";
}
