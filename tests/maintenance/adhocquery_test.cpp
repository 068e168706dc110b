#include "maintenance/adhocquery.h"
#include "services/scratchtables.h"
#include "tests/support/companyfixture.h"

#include <zip.h>

namespace {

// A part of an .xlsx file, read with libzip.
QByteArray xlsxPart(const QString& File, const char* Part)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(File).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, Part, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, n);
        zip_fclose(f);
    }
    zip_discard(z);
    return out;
}

}  // namespace

class AdhocQueryTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // The scratch names exactly as the start-up reserves them ("ncXXXX.dat").
        ASSERT_TRUE(ManageWorkstationTempFiles("start"));
        sql("insert into area (code, name) values ('KL', 'Kuala Lumpur')");
        sql("insert into area (code, name) values ('PG', 'Penang')");
    }
};

TEST_F(AdhocQueryTest, IntoTargetsMustBeginWithZz)
{
    const QString refused = "INTO file name must start with \"zz\" (without quotes)";
    struct Case {
        QString script, message;
    };
    const std::vector<Case> cases{
        {"select * into zzlist from glac", ""},
        {"SELECT * INTO ZZLIST FROM GLAC", ""},
        {"select * into glac2 from glac", refused},
        {"select * into Zlist from glac", refused},
        {"select * into\nglac from glac", refused},
        {"select * into\tglac from glac", refused},
        {"select * from glac where glname=' into glac'", refused},
        {"select * from glac where glname=' into zz'", ""},
        {"   ", "Field cannot be blank"},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckQueryScript(c.script), c.message) << c.script.toStdString();
}

TEST_F(AdhocQueryTest, TestUndoesAndAFailingScriptChangesNothing)
{
    const QueryRunOutcome t = RunQueryScript("delete from area", true);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(count("area"), 2);

    const QueryRunOutcome f = RunQueryScript("delete from area where code='KL'; select * from nosuchtable", false);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(count("area"), 2);

    const QueryRunOutcome none = RunQueryScript("select * from area where code='XX'", false);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.rows, 0);
}

TEST_F(AdhocQueryTest, RunKeepsTheResultInTheScratchTableAndExportsIt)
{
    sql("update area set name='Penang' where code='PG'");
    const QueryRunOutcome r = RunQueryScript("select code, name, cast('2024-03-05' as date) as d, 1.5 as n from area order by code", false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 2);
    QString table = Settings[slot::ScratchName1].toString();
    ASSERT_TRUE(table.endsWith(".dat"));
    table.chop(4);
    EXPECT_EQ(scalar("select count(*) from " + table).toInt(), 2);
    EXPECT_EQ(r.result.rows.size(), 2);
    EXPECT_EQ(r.result.columns, QStringList({"code", "name", "d", "n"}));

    const QString file = temp_.path() + "/RESULT.XLS";
    const QString written = ExportQueryResult(r.result, file);
    EXPECT_EQ(written, file + "X");
    const QByteArray sheet = xlsxPart(written, "xl/worksheets/sheet1.xml");
    const QByteArray strings = xlsxPart(written, "xl/sharedStrings.xml");
    for (const char* title : {"code", "name", "Kuala Lumpur"}) EXPECT_TRUE(strings.contains(title)) << title;
    EXPECT_TRUE(xlsxPart(written, "xl/styles.xml").contains("dd/mm/yyyy"));
    EXPECT_TRUE(sheet.contains("<v>45356</v>")) << sheet.toStdString();  // 05/03/2024
    EXPECT_TRUE(sheet.contains("<v>1.5</v>"));
}

TEST_F(AdhocQueryTest, NamesAndExportFiles)
{
    EXPECT_EQ(NormaliseExportFileName("c:\\out\\result.csv"), "RESULT.XLS");
    EXPECT_EQ(NormaliseExportFileName("c:\\out\\result.xls"), "c:\\out\\RESULT.XLS");
    EXPECT_EQ(NormaliseExportFileName("/home/me/out.xls"), "/home/me/OUT.XLS");
    EXPECT_EQ(NextNewQueryName(), "New Query 1");
    for (int n = 1; n <= 10; ++n) sql("insert into vaqcmd (name, script) values (:n, 'select 1')", {{"n", QString("New Query %1").arg(n)}});
    EXPECT_EQ(NextNewQueryName(), "New Query 10");
    EXPECT_EQ(CheckQueryName(NextNewQueryName(), 0), "Duplicate name found");
    const qint64 tenth = scalar("select record from vaqcmd where name='New Query 10'").toLongLong();
    EXPECT_EQ(CheckQueryName("New Query 10", tenth), "");
    EXPECT_EQ(CheckQueryName(" ", 0), "Field cannot be blank");
}
