/*
 * Tests the import of an earlier edition's data folder into the fixture's company, both called
 * directly and through its window. Each test builds a source folder with makeSource, usually from
 * fullSource, whose values are chosen to exercise code capitalising, link translation and
 * defaults. The test then runs ImportEarlierEdition and checks the company tables. SetUp seeds a
 * recognisable current company ('Current Co', area OLD), and companyRows snapshots the company
 * tables. Together they let failing cases prove that nothing changed. src_ is shared state: each
 * case points it at a fresh subfolder before writing a source.
 */
#include "maintenance/forms/confirmedit.h"
#include "maintenance/forms/frmimpqodata.h"
#include "maintenance/importearlier.h"
#include "platform/db/schema.h"
#include "services/companydata.h"
#include "services/passwords.h"
#include "tests/support/companyfixture.h"
#include "tests/support/nativesql.h"
#include "tests/support/progresslog.h"
#include "platform/ui/widgets/statusbar.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>


namespace {

// One source table: its fields as "name Type" strings and its rows, whose values pair with the
// fields by position.
struct SourceTable {
    const char* name;
    QStringList fields;  // "name Type"
    QVector<QVariantList> rows;
};

}  // namespace

class ImportEarlierTest : public CompanyFixture {
protected:
    // Seeds the current company that a failed import must leave alone: preference company 'Current
    // Co' with a blank import folder, area OLD and two batches.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("insert into prefer (coname, impqodir) values ('Current Co', '')");
        sql("insert into area (code, name) values ('OLD', 'Old area')");
        sql("insert into batch (batchid, module) values ('DI1', 'DI')");
        sql("insert into batch (batchid, module) values ('GT1', 'GT')");
        // CLERK also exists in the source's mnpsmain, so a successful import can find the current
        // user again. Logging is switched on so the import writes a userlog row.
        CurrentUserName = "CLERK";
        Settings[slot::LogUser] = true;
        // Every test starts from this folder. The looping tests reassign src_ to a new subfolder
        // per case so earlier sources never mix in.
        src_ = temp_.sub("earlier");
    }
    // Creates the tables in a private database on src_ and fills them. Calling it again on the
    // same folder adds tables beside the ones already there.
    void makeSource(const std::vector<SourceTable>& Tables)
    {
        db::Database d(QString(), src_);
        d.setPrivate(true);
        d.connect();
        for (const SourceTable& t : Tables) {
            db::TableDef def;
            def.name = t.name;
            // Splits at the first space: "glcode String(10)" gives the name glcode and the type
            // String(10).
            for (const QString& f : t.fields) def.fields << db::field(f.section(' ', 0, 0), f.section(' ', 1));
            db::createTable(d, def);
            for (const QVariantList& row : t.rows) {
                db::FieldValues v;
                for (int i = 0; i < row.size(); ++i) v.append({def.fields.at(i).name, row.at(i)});
                db::insertRow(d, t.name, v);
            }
        }
    }
    // A complete earlier folder. Lowercase codes ("north", "d2", "item", "grp") should arrive in
    // capitals. Debtor D3 points at area 99, which has no row. Invoice INV2 has no arinv2 lines.
    // gledger holds one opening and one posted row. arpgl holds a 40.0 and a -5.0 line.
    std::vector<SourceTable> fullSource()
    {
        // Every dated row uses this date, which the closed-period test sets against closing dates
        // before and after it.
        const QDate d(2024, 1, 1);
        return {
            {"giclass", {"record AutoInc"}, {}},
            {"todolist", {"record AutoInc"}, {}},
            {"area", {"record AutoInc", "code String(10)", "name String(50)"}, {{1, "KL", "Kuala Lumpur"}, {2, "north", "North"}, {3, "PG", "Penang"}}},
            {"sp", {"record AutoInc", "code String(10)", "name String(50)", "commrate Float"}, {{1, "S1", "Sales One", 5.0}}},
            {"arptype", {"record AutoInc", "code String(10)", "name String(50)"}, {{1, "TRADE", "Trade"}}},
            {"mnpsmain", {"name String(20)", "password String(20)", "access Integer", "override Boolean"}, {{"BOSS", "secret", 1, true}, {"CLERK", "pw2", 5, false}}},
            {"glac",
             {"record AutoInc", "glcode String(10)", "glname String(50)", "gltype String(2)", "finorder Integer", "fincategory String(10)", "fadepnrecno Integer",
              "grprecno Integer"},
             {{1, "1000", "Cash", "BS", 1, "CA", 0, 0},
              {2, "2000", "Debtors", "DL", 1, "CA", 0, 0},
              {3, "grp", "Group", "BS", 1, "FA", 0, 0},
              {4, "1500", "Equipment", "BS", 1, "FA", 5, 3},
              {5, "1510", "Acc. depn.", "BS", 1, "FA", 0, 0},
              {6, "5000", "Sales", "PL", 1, "IN", 0, 0},
              {7, "3000", "Creditors", "CL", 1, "CL", 0, 0}}},
            {"prefer", {"coname String(50)", "fiscalmonth1 Integer", "currentyear Integer", "defdrctrl Integer", "defsales Integer", "defsalesreturn Integer",
                        "defrcvbank Integer"},
             {{"Earlier Co", 4, 2024, 2, 6, 6, 1}}},
            {"stokdat", {"code String(20)", "nonstock Boolean", "name String(50)", "ums String(4)"}, {{"NS", false, "A", "EA"}, {"NS1", false, "B", "EA"}, {"item", false, "C", "PC"}}},
            {"ardata", {"record AutoInc", "arpcode String(10)", "arpname String(50)", "arparearecno Integer", "arpsprecno Integer", "arpdtyperecno Integer"},
             {{1, "D1", "North Debtor", 2, 1, 1}, {2, "d2", "No Links", 0, 0, 0}, {3, "D3", "Gone Area", 99, 1, 1}}},
            {"apdata", {"record AutoInc", "arpcode String(10)", "arpname String(50)"}, {{1, "C1", "Creditor"}}},
            {"arinv", {"record AutoInc", "arprecno Integer", "tranno String(20)", "trandate Date", "ref String(20)", "amt Float", "glrecno Integer", "remarks String(50)"},
             {{1, 1, "INV1", d, "R1", 100.0, 2, ""}, {2, 2, "INV2", d, "R2", 50.0, 2, "no lines"}}},
            {"arinv2", {"tranrecno Integer", "glrecno Integer", "amt Float"}, {{1, 6, 100.0}}},
            {"apinv", {"record AutoInc", "arprecno Integer", "tranno String(20)", "trandate Date", "ref String(20)", "amt Float", "glrecno Integer", "remarks String(50)"},
             {{1, 1, "AP1", d, "", 30.0, 7, ""}}},
            {"apinv2", {"tranrecno Integer", "glrecno Integer", "amt Float"}, {{1, 6, 30.0}}},
            {"gledger", {"glcoderecno Integer", "trandate Date", "vref String(20)", "ckoref String(20)", "desc String(50)", "debit Float", "credit Float",
                         "sdesc String(20)", "ob Boolean"},
             {{1, d, "OB1", "", "Opening", 500.0, 0.0, "Open", true}, {1, d, "T1", "", "Posted", 10.0, 0.0, "Row", false}}},
            {"gltran", {"record AutoInc", "trantype String(10)", "trandate Date", "vref String(20)", "ckoref String(20)", "desc String(50)", "amt Float",
                        "payee String(50)", "entrytype String(1)"},
             {{1, "1", d, "GT1", "", "Receipt", 80.0, "", "N"}}},
            {"gltran2", {"gltranrecno Integer", "glcoderecno Integer", "desc String(50)", "debit Float", "credit Float"},
             {{1, 2, "DR1", 50.0, 0.0}, {1, 2, "DR2", 30.0, 0.0}, {1, 1, "Bank", 0.0, 80.0}}},
            {"arpgl", {"gltranrecno Integer", "invref String(20)", "amt Float", "debtor Boolean", "arprecno Integer"}, {{1, "INV1", 40.0, true, 1}, {1, "INV1", -5.0, true, 1}}},
            {"arledger", {"arprecno Integer", "trandate Date", "invref String(20)", "ref String(20)", "ckoref String(20)", "debit Float", "left Float", "ob Boolean", "trantype String(10)"},
             {{1, d, "OBI", "", "", 70.0, 70.0, true, "OB"}}},
            {"apledger", {"arprecno Integer", "trandate Date", "invref String(20)", "ref String(20)", "ckoref String(20)", "debit Float", "left Float", "ob Boolean", "trantype String(10)"},
             {{1, d, "OBC", "", "", -20.0, -20.0, true, "OB"}}},
        };
    }
    // Writes into the earlier folder as a damaged disk or another program
    // would: past the field rules of the engine's own writes.
    void sourceSql(const QString& Sql)
    {
        db::Database d(QString(), src_);
        d.setPrivate(true);
        d.connect();
        // Drops every trigger whose name ends in rules_upd. The case statements are all updates,
        // and this lets them store values such as text in a Float field.
        for (const db::Row& r :
             testsupport::selectNative(d, "select name from sqlite_master where type='trigger' and name like '%rules_upd'").rows)
            testsupport::execNative(d, "drop trigger \"" + r.value(0).toString() + "\"");
        testsupport::execNative(d, Sql);
    }
    // Every row of the company tables the import replaces, as one text.
    QString companyRows()
    {
        QString out;
        // Also covers company-side tables (sales, salesdet, userlog, taxcode) that the import
        // fills under other names. Comparing before and after therefore catches any partial write.
        for (const char* t : {"area", "sp", "arptype", "mnpsmain", "glac", "prefer", "stokdat", "ardata", "apdata", "sales", "salesdet", "apinv",
                              "apinv2", "gledger", "gltran", "gltran2", "arpgl", "arledger", "apledger", "userlog", "taxcode"}) {
            out += QString(t) + ":";
            // Ordering by the first column keeps the text stable, so two snapshots of unchanged
            // tables compare equal.
            for (const db::Row& r : sql(QString("select * from ") + t + " order by 1").rows)
                for (const QVariant& v : r) out += v.toString() + "|";
            out += "\n";
        }
        return out;
    }
    qint64 rec(const QString& Table, const QString& Field, const QString& Code)
    {
        // Table and Field go into the SQL text, so they must be plain table and field names; only
        // Code is bound.
        return scalar("select record from " + Table + " where " + Field + "=:c", {{"c", Code}}).toLongLong();
    }
    QString src_;
};

// The company connection's temporary storage setting: the import changes it
// for its own run only.
static int tempStore() { return cdata::database().tempStore(); }

TEST_F(ImportEarlierTest, ACompanyMovesOverWithItsLinksTranslated)
{
    makeSource(fullSource());
    // An empty message means the folder is accepted.
    ASSERT_EQ(CheckEarlierEditionFolder(src_), "");
    testsupport::ProgressLog p;
    // A reference, so it sees the lines the import adds during the run.
    const QStringList& log = p.lines;
    // Set away from its usual value so the check below shows the import put it back after its run.
    cdata::database().setTempStore(1);
    const EarlierImportOutcome o = ImportEarlierEdition(src_, p);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(tempStore(), 1);
    EXPECT_EQ(log.first(), "Removing and importing area codes...Done");
    EXPECT_EQ(log.last(), "Import completed.");
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());

    // Codes in capitals, links translated.
    EXPECT_EQ(scalar("select count(*) from area where code='OLD'").toInt(), 0);
    // Source area record 2 ("north") becomes NORTH, and debtor D1, which pointed at record 2, now
    // holds NORTH's new record.
    const qint64 north = rec("area", "code", "NORTH");
    ASSERT_GT(north, 0);
    EXPECT_EQ(scalar("select arparearecno from ardata where arpcode='D1'").toLongLong(), north);
    EXPECT_EQ(scalar("select arparearecno from ardata where arpcode='D2'").toLongLong(), rec("area", "code", "KL"));
    // D3 names area record 99, which the source lacks, so its link ends as -1.
    EXPECT_EQ(scalar("select arparearecno from ardata where arpcode='D3'").toLongLong(), -1);
    EXPECT_EQ(scalar("select arpsprecno from ardata where arpcode='D1'").toLongLong(), rec("sp", "code", "S1"));
    EXPECT_EQ(scalar("select count(*) from stokdat where code='ITEM'").toInt(), 1);
    EXPECT_EQ(scalar("select nonstock from stokdat where code='NS2'").toBool(), true);
    // Source links name record numbers (1500 points at 5 and 3). They end at the new records of
    // 1510 and GRP.
    EXPECT_EQ(scalar("select fadepnrecno from glac where glcode='1500'").toLongLong(), rec("glac", "glcode", "1510"));
    EXPECT_EQ(scalar("select grprecno from glac where glcode='1500'").toLongLong(), rec("glac", "glcode", "GRP"));
    // These four tax accounts are not in the source, yet each must exist afterwards.
    for (const char* gst : {"INPTAX", "OUTTAX", "ZEROTAX", "XMTAX"}) EXPECT_GT(rec("glac", "glcode", gst), 0) << gst;
    // No tax code may be left pointing at an account record that is gone.
    EXPECT_EQ(sql("select code, type, rate, glrecno from taxcode where not glrecno in (select record from glac)").rows.size(), 0);

    // Preferences: the earlier ones, the kept ones and the default accounts.
    EXPECT_EQ(scalar("select coname from prefer").toString(), "Earlier Co");
    // The folder imported from is kept in preferences; SetUp left it blank.
    EXPECT_EQ(scalar("select impqodir from prefer").toString(), src_);
    // Source defdrctrl 2 is record 2 (2000 Debtors). It must be translated to that account's new
    // record.
    EXPECT_EQ(scalar("select defdrctrl from prefer").toLongLong(), rec("glac", "glcode", "2000"));
    // The source's defsalesreturn value (6, the 5000 Sales account) lands in the company field
    // defsalesretn.
    EXPECT_EQ(scalar("select defsalesretn from prefer").toLongLong(), rec("glac", "glcode", "5000"));
    // Expected at 1000 Cash, source record 1, the value the source gives as defrcvbank.
    EXPECT_EQ(scalar("select defcashsale from prefer").toLongLong(), rec("glac", "glcode", "1000"));

    // Invoices: an invoice without lines still has one line.
    const qint64 inv2 = rec("sales", "invno", "INV2");
    EXPECT_EQ(scalar("select arprecno from sales where invno='INV2'").toLongLong(), rec("ardata", "arpcode", "D2"));
    // INV2 had no arinv2 lines, yet it gets exactly one line, whose account link is -1.
    EXPECT_EQ(scalar("select count(*) from salesdet where salerecno=:r", {{"r", inv2}}).toInt(), 1);
    EXPECT_EQ(scalar("select glrecno from salesdet where salerecno=:r", {{"r", inv2}}).toLongLong(), -1);
    EXPECT_EQ(scalar("select glrecno from salesdet where salerecno=:r", {{"r", rec("sales", "invno", "INV1")}}).toLongLong(), rec("glac", "glcode", "5000"));
    EXPECT_EQ(scalar("select arprecno from apinv where invno='AP1'").toLongLong(), rec("apdata", "arpcode", "C1"));

    // Openings and GL transactions.
    EXPECT_EQ(count("gledger"), 1);
    EXPECT_EQ(scalar("select trantype from gledger").toString(), "GLOB");
    EXPECT_EQ(scalar("select trantype from arledger").toString(), "OB");
    EXPECT_EQ(scalar("select arprecno from apledger").toLongLong(), rec("apdata", "arpcode", "C1"));
    EXPECT_EQ(scalar("select count(*) from gltran2").toInt(), 3);
    // Of the 40.0 and -5.0 lines only 40.0 remains. It links to the lowest-numbered gltran2 debit
    // line on Debtors, which is DR1 of 50.
    ASSERT_EQ(count("arpgl"), 1);
    EXPECT_EQ(scalar("select amt from arpgl").toDouble(), 40.0);
    EXPECT_EQ(scalar("select gltranrecno2 from arpgl").toLongLong(),
              scalar("select min(record) from gltran2 where debit>0 and glrecno=:g", {{"g", rec("glac", "glcode", "2000")}}).toLongLong());

    // Users: the old passwords still open, the current user taken again.
    EXPECT_EQ(CurrentUserName, "CLERK");
    // The current user's record number is looked up again in the replaced user table.
    EXPECT_EQ(CurrentUserRecNo, rec("mnpsmain", "name", "CLERK"));
    // The stored password is whatever the import wrote, and "pw2" must still pass
    // CheckUserPassword against it.
    EXPECT_TRUE(CheckUserPassword("pw2", scalar("select password from mnpsmain where name='CLERK'").toString()));
    EXPECT_TRUE(scalar("select modules from mnpsmain where name='BOSS'").toString().startsWith("_"));
    EXPECT_EQ(scalar("select count(*) from userlog where action='IMPORT'").toInt(), 1);
}

TEST_F(ImportEarlierTest, FolderChecksAndAFailureChangesNothing)
{
    EXPECT_EQ(CheckEarlierEditionFolder(""), "Directory cannot be blank");
    EXPECT_EQ(CheckEarlierEditionFolder(src_ + "/none"), "Directory does not exist");
    // src_ exists but holds no tables yet.
    EXPECT_EQ(CheckEarlierEditionFolder(src_), "Directory does not contain GICLASS.DAT and TODOLIST.DAT to import data from");
    std::vector<SourceTable> tables = fullSource();
    std::vector<SourceTable> noPrefer;
    // Leaves out prefer, so the check names it, and gltran2, so the later import fails after the
    // check passes.
    for (const SourceTable& t : tables)
        if (QString(t.name) != "prefer" && QString(t.name) != "gltran2") noPrefer.push_back(t);
    makeSource(noPrefer);
    EXPECT_EQ(CheckEarlierEditionFolder(src_), "Directory does not contain PREFER.DAT");
    std::vector<SourceTable> prefer;
    for (const SourceTable& t : tables)
        if (QString(t.name) == "prefer") prefer.push_back(t);
    // Adds prefer to the same folder. Every table but gltran2 is now present, and the folder check
    // no longer objects.
    makeSource(prefer);
    ASSERT_EQ(CheckEarlierEditionFolder(src_), "");
    // Without gltran2 the import stops: nothing of it stays.
    cdata::database().setTempStore(1);
    const EarlierImportOutcome o = ImportEarlierEdition(src_);
    EXPECT_FALSE(o.ok);
    // Even a failed run puts the connection's temporary storage back and leaves the data-changed
    // flag off.
    EXPECT_EQ(tempStore(), 1);
    EXPECT_FALSE(Settings[slot::DataChanged].toBool());
    EXPECT_EQ(scalar("select count(*) from area where code='OLD'").toInt(), 1);
    EXPECT_EQ(scalar("select coname from prefer").toString(), "Current Co");
}

// A hostile or damaged earlier folder: each refused by its table, row and
// field (or by what is wrong with its file), and nothing of it imported.
TEST_F(ImportEarlierTest, AHostileEarlierFolderIsRefusedWholeByTableRowAndField)
{
    using Shape = std::function<void(std::vector<SourceTable>&)>;
    struct Case {
        const char* name;
        Shape shape;      // the source's tables changed before they are made
        const char* sql;  // then written into the source past the field rules
        const char* said;  // what the import says
    };
    // Returns a Shape that retypes Field in Table, adding it if absent. Existing rows take Values
    // by index and keep their old value where Values runs out. New fields take an empty value
    // there. For example, ("ardata", "arpcode", "String(20)", {"ABCDEFGHIJK", "ABCDEFGHIJL"}) lets
    // 11-character codes be stored and leaves row 3 as "D3".
    const auto field = [](const char* Table, const QString& Field, const QString& Type, const QVariantList& Values) -> Shape {
        return [=](std::vector<SourceTable>& Tables) {
            for (SourceTable& t : Tables) {
                if (QString(t.name) != Table) continue;
                // Finds the entry whose text starts with the field name and a space, e.g. "amt
                // Float".
                const int at = static_cast<int>(t.fields.indexOf(QRegularExpression("^" + Field + " .*")));
                if (at >= 0) {
                    t.fields[at] = Field + " " + Type;
                    for (int i = 0; i < t.rows.size(); ++i) t.rows[i][at] = Values.value(i, t.rows[i][at]);
                } else {
                    t.fields << Field + " " + Type;
                    for (int i = 0; i < t.rows.size(); ++i) t.rows[i] << Values.value(i);
                }
            }
        };
    };
    // Each message names the table in capitals, a 1-based row and the field. In the running-total
    // case every gltran2 row carries a 9e14 debit: row 1 alone is accepted, but rows 1 and 2 make
    // 1.8e15 and row 2 is named.
    const Case cases[] = {
        {"an amount that is no number", {}, "update arinv2 set amt='abc'", "Table ARINV2, row 1, field amt: \"abc\" is not a number"},
        {"an amount of 1e308", {}, "update gltran2 set debit=1e308 where \"desc\"='DR2'",
         "Table GLTRAN2, row 2, field debit: the value 1e+308 is outside the range of amounts"},
        {"an amount of -1e308", {}, "update gltran2 set credit=-1e308 where \"desc\"='Bank'",
         "Table GLTRAN2, row 3, field credit: the value -1e+308 is outside the range of amounts"},
        {"an infinite amount", {}, "update gledger set debit=9e999 where vref='OB1'", "Table GLEDGER, row 1, field debit: the value inf is outside the range of amounts"},
        {"an amount of 1e15", {}, "update arinv set amt=1e15 where tranno='INV2'", "Table ARINV, row 2, field amt: the value 1e+15 is outside the range of amounts"},
        {"a stock price of 1e308", field("stokdat", "baseprice", "Float", {1.0, 2.0, 3.0}), "update stokdat set baseprice=1e308 where code='item'",
         "Table STOKDAT, row 3, field baseprice: the value 1e+308 is outside the range of amounts"},
        {"an amount written with commas as text", {}, "update apinv set amt='1,234.50'",
         "Table APINV, row 1, field amt: \"1,234.50\" is stored as text, not as a number"},
        {"amounts adding up beyond the range", {}, "update gltran2 set debit=900000000000000, credit=0",
         "Table GLTRAN2, row 2, field debit: the amounts of the directory add up beyond the range of amounts"},
        {"\"ten\" in a whole number", {}, "update glac set finorder='ten' where glcode='5000'", "Table GLAC, row 6, field finorder: \"ten\" is not a number"},
        {"a credit limit of -1e308", field("ardata", "arpcredit", "Integer", {1000, 0, 0}), "update ardata set arpcredit=-1e308 where arpcode='d2'",
         "Table ARDATA, row 2, field arpcredit: the value -1e+308 is outside the range of the field (-2147483648 to 2147483647)"},
        {"a fraction in a record number", {}, "update arinv set arprecno=1.5 where tranno='INV1'", "Table ARINV, row 1, field arprecno: the value 1.5 is not a whole number"},
        {"an impossible date", {}, "update arinv set trandate='2024-02-31' where tranno='INV2'",
         "Table ARINV, row 2, field trandate: the date 2024-02-31 does not exist"},
        {"a date that is no date", {}, "update apledger set trandate='soon'", "Table APLEDGER, row 1, field trandate: \"soon\" is not a date"},
        {"a Boolean that is neither", {}, "update gledger set ob='maybe' where vref='T1'", "Table GLEDGER, row 2, field ob: \"maybe\" is not True or False"},
        {"two debtor codes cut into one", field("ardata", "arpcode", "String(20)", {"ABCDEFGHIJK", "ABCDEFGHIJL"}), "",
         "Table ARDATA, row 1, field arpcode: the value \"ABCDEFGHIJK\" is too long (11 characters; the field holds 10)"},
        {"two area codes one in capitals", {}, "update area set code='kl' where code='PG'",
         "Table AREA, row 3, field code: the code \"kl\" is the code of row 1 once in capitals"},
        {"a blank GL code", {}, "update glac set glcode='  ' where glcode='grp'", "Table GLAC, row 3, field glcode: Code cannot be blank"},
        {"a table missing", [](std::vector<SourceTable>& Tables) { std::erase_if(Tables, [](const SourceTable& t) { return QString(t.name) == "gltran2"; }); },
         "", "Table GLTRAN2 is missing from the directory"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case, so no table file of an earlier case survives into this one.
        src_ = temp_.sub(QString("hostile%1").arg(++n));
        std::vector<SourceTable> tables = fullSource();
        // The shape changes table definitions before they are written; the raw SQL then changes
        // stored values after.
        if (c.shape) c.shape(tables);
        makeSource(tables);
        if (*c.sql) sourceSql(c.sql);
        const QString before = companyRows();
        const EarlierImportOutcome o = ImportEarlierEdition(src_);
        EXPECT_FALSE(o.ok);
        // The whole error text is fixed, including the closing sentence that nothing was imported.
        EXPECT_EQ(o.error, QString(c.said) + ". Nothing was imported.");
        EXPECT_EQ(companyRows(), before);
        EXPECT_FALSE(Settings[slot::DataChanged].toBool());
    }

    // The table file itself: empty, not a table file, cut short.
    struct FileCase {
        const char* name;
        std::function<void(const QString& Path)> spoil;
        const char* said;
    };
    // All source tables live in one file, tables.dat, which each case spoils after makeSource has
    // written it whole.
    const FileCase files[] = {
        {"an empty file", [](const QString& Path) { QFile(Path).resize(0); }, "The file tables.dat in the directory is empty"},
        {"a file of other bytes", [](const QString& Path) { testsupport::writeFile(Path, QByteArray(8192, 'x')); },
         "The file tables.dat in the directory cannot be read"},
        {"a file cut short", [](const QString& Path) { QFile(Path).resize(QFileInfo(Path).size() / 2); }, "damaged (database disk image is malformed)"},
        {"a file without its last page", [](const QString& Path) { QFile(Path).resize(QFileInfo(Path).size() - 4096); }, "damaged (database disk image is malformed)"},
    };
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.name);
        src_ = temp_.sub(QString("hostile%1").arg(++n));
        makeSource(fullSource());
        c.spoil(src_ + "/tables.dat");
        const QString before = companyRows();
        const EarlierImportOutcome o = ImportEarlierEdition(src_);
        EXPECT_FALSE(o.ok);
        // Only part of the text is fixed here, because the surrounding message can carry more
        // detail.
        EXPECT_TRUE(o.error.contains(c.said)) << o.error.toStdString();
        EXPECT_EQ(companyRows(), before);
    }
}

// The books closed on 31/12/2023 take the earlier edition's 2024; closed
// (kept, changes to earlier years off) on 30/06/2024 they refuse it by the
// first posted row dated there, with nothing imported.
TEST_F(ImportEarlierTest, APostedRowOfAClosedPeriodRefusesTheImport)
{
    // With changes to earlier years off, a closed period cannot take rows.
    Settings[slot::AllowPrevYearUpdate] = false;
    makeSource(fullSource());
    // Closes the books at 2024-06-30 and keeps their data. The source's 2024-01-01 rows fall
    // before 01/07/2024, the first date still open.
    sql("insert into glclose (closedate, keepdata) values ('2024-06-30', True)");
    const QString before = companyRows();
    const EarlierImportOutcome o = ImportEarlierEdition(src_);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "Table GLEDGER, row 1, field trandate: Date cannot be earlier than 01/07/2024. Nothing was imported.");
    EXPECT_EQ(companyRows(), before);
    // With the close moved before the source dates, the same folder imports.
    sql("update glclose set closedate='2023-12-31'");
    EXPECT_TRUE(ImportEarlierEdition(src_).ok);
}

TEST_F(ImportEarlierTest, WindowRunsTheImportOnItsRunnerAndEndsWithItsText)
{
    struct Case {
        const char* name;
        const char* without;  // a source table left out
        bool ok;
    };
    // The failing one first: it leaves the company as it was.
    const Case cases[] = {{"no gltran2", "gltran2", false}, {"whole source", "", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so each case sees exactly its own single message.
        prompter_.clear();
        src_ = temp_.sub(QString("earlier%1").arg(++n));
        std::vector<SourceTable> tables;
        for (const SourceTable& t : fullSource())
            if (QString(t.name) != c.without) tables.push_back(t);
        makeSource(tables);
        cdata::database().setTempStore(1);

        TfrmImpqodata f(5000060);
        f.show();
        f.dirEdit->setText(src_);
        // The confirmation text and a folder are both needed before checkFields enables the OK
        // button.
        f.edtYes->setText("YES");
        f.checkFields();
        ASSERT_TRUE(f.cmdOK->isEnabled());
        f.cmdOKClick();
        // The import runs on: the window refuses to close meanwhile.
        EXPECT_TRUE(f.jobRunning());
        // A reject during the job leaves the job running.
        f.reject();
        EXPECT_TRUE(f.jobRunning());
        f.waitForJob();

        const QStringList log = f.memLog->toPlainText().split('\n');
        EXPECT_EQ(log.first(), "Preparing tables...Done");
        // A folder that is refused is refused before anything is removed.
        EXPECT_EQ(log.value(1), c.ok ? "Removing and importing area codes...Done" : "");
        EXPECT_EQ(f.StatusBar1->panelText(0), "Ready");
        EXPECT_TRUE(f.edtYes->text().isEmpty());
        // The main thread's connection keeps its own temporary storage.
        EXPECT_EQ(tempStore(), 1);
        // Exactly one message per run, whether it is the success prompt or the error.
        ASSERT_EQ(prompter_.records().size(), 1);
        const ui::Message& m = prompter_.records()[0].message;
        if (c.ok) {
            EXPECT_EQ(log.last(), "Import completed.");
            EXPECT_EQ(m.text, "Import process completed successfully. Click OK to start the rebuild and validation process.");
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_EQ(scalar("select coname from prefer").toString(), "Earlier Co");
        } else {
            EXPECT_FALSE(log.contains("Import completed."));
            EXPECT_EQ(m.kind, ui::MessageKind::Error);
            EXPECT_TRUE(m.text.contains("Table GLTRAN2 is missing from the directory. Nothing was imported.")) << m.text.toStdString();
            // On failure the dialog is not accepted and the company keeps its current name.
            EXPECT_NE(f.result(), QDialog::Accepted);
            EXPECT_EQ(scalar("select coname from prefer").toString(), "Current Co");
        }
    }
}
