/*
 * Tests the import of the CSV exports of another accounting program into GL accounts, debtors,
 * creditors and stock. ParseUbsLine splits one line into a fixed count of fields. ImportUbsFiles
 * takes a folder and four file names from UbsSettings (an empty name skips that file), a bool
 * choosing the layout (one header line, or four), and an optional log that receives a step and a
 * line count per file. A failing line refuses the whole run, with nothing of any file kept. The
 * settings are stored in impubs.txt in the data folder.
 */
#include "maintenance/importubs.h"
#include "tests/support/companyfixture.h"
#include "tests/support/progresslog.h"

namespace {

// Writes UTF-8 and replaces any earlier content, so a test can rewrite the same file between runs.
void writeFile(const QString& Path, const QString& Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text.toUtf8());
}

}  // namespace

TEST(UbsLine, SplitsAsTheQuoteCountSays)
{
    struct Case {
        QString line;
        QStringList first;  // the leading fields expected; the rest empty
    };
    // A quoted field keeps its comma, and "" gives an empty field, as a trailing comma does. In
    // the last line only the first thirteen values are expected, and all further fields must be
    // empty.
    const std::vector<Case> cases{
        {"D001,\"Lim, Tan & Co\",Mr Lim,03-1234,03-5678", {"D001", "Lim, Tan & Co", "Mr Lim", "03-1234", "03-5678"}},
        {"D002,Name,", {"D002", "Name", ""}},
        {"D003,\"\",X", {"D003", "", "X"}},
        {"S1,Desc,Name,,", {"S1", "Desc", "Name", "", ""}},
        {"\"A\"", {"A"}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
    };
    for (const Case& c : cases) {
        const QStringList f = ParseUbsLine(c.line);
        // Every line comes back with exactly UbsFieldCount fields, however many values it holds.
        ASSERT_EQ(f.size(), UbsFieldCount) << c.line.toStdString();
        EXPECT_EQ(f.mid(0, c.first.size()), c.first) << c.line.toStdString();
        for (int i = static_cast<int>(c.first.size()); i < UbsFieldCount; ++i) EXPECT_TRUE(f.at(i).isEmpty()) << c.line.toStdString();
    }
}

class ImportUbsTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Tax records 7 and 8 become the sales and purchase tax of each imported stock item.
        sql("insert into prefer (coname, defsaletaxrecno, defpurtaxrecno) values ('Test Co', 7, 8)");
        // One row each of area, type and salesperson; their records become the defaults of every
        // imported debtor.
        sql("insert into area (code, name) values ('KL', 'KL')");
        sql("insert into arptype (code, name) values ('TRADE', 'Trade')");
        sql("insert into sp (code, name) values ('NS', 'None')");
        dir_ = temp_.sub("ubs");
    }
    UbsSettings files(const QString& Gl, const QString& Dr, const QString& Cr, const QString& St)
    {
        // File names may be relative to dir_ or absolute paths.
        return {dir_, Gl, Dr, Cr, St};
    }
    QString dir_;
};

TEST_F(ImportUbsTest, SageVariantMapsEveryFile)
{
    writeFile(dir_ + "/gl.csv", "code,name\n5000,Sales\n");
    // The line counts in the progress log include the header, and the empty line at the end is not
    // counted: "hdr" plus two debtors is 3 lines.
    writeFile(dir_ + "/dr.csv", "hdr\nD001,\"Lim, Tan & Co\",Mr Lim,03-1234,03-5678\nd001,Lower,,,\n");
    writeFile(dir_ + "/cr.csv", "hdr\nC001,Supplier,Ms A,09-1,09-2\n");
    writeFile(dir_ + "/st.csv", "hdr\nITEM1,Long text,Short,x,12.50\nITEM2,D,N,x,\n");
    // The existing D001 is updated in place: its name becomes the file's, and no second row is
    // added.
    sql("insert into ardata (arpcode, arpname) values ('D001', 'Old')");
    testsupport::ProgressLog p;
    // The stock file is given as an absolute path, while the others are resolved against the
    // folder.
    const UbsImportOutcome o = ImportUbsFiles(files("gl.csv", "dr.csv", "cr.csv", dir_ + "/st.csv"), false, p);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(p.lines, QStringList({"Importing GL...Done (2 Lines)", "Importing DR...Done (3 Lines)", "Importing CR...Done (2 Lines)",
                                    "Importing ST...Done (3 Lines)"}));
    EXPECT_EQ(p.steps, QStringList({"Importing GL...", "Importing DR...", "Importing CR...", "Importing ST..."}));
    const db::Row d = sql("select arpname, arpcp, arptel1, arpfax, arparearecno, arpdtyperecno, arpsprecno from ardata where arpcode='D001'").rows.value(0);
    EXPECT_EQ(d.value(0).toString(), "Lim, Tan & Co");
    EXPECT_EQ(d.value(1).toString(), "Mr Lim");
    EXPECT_EQ(d.value(2).toString(), "03-1234");
    EXPECT_EQ(d.value(3).toString(), "03-5678");
    EXPECT_EQ(d.value(4).toLongLong(), scalar("select record from area").toLongLong());
    EXPECT_EQ(d.value(5).toLongLong(), scalar("select record from arptype").toLongLong());
    EXPECT_EQ(d.value(6).toLongLong(), scalar("select record from sp").toLongLong());
    // A code in other letters is another code.
    EXPECT_EQ(scalar("select count(*) from ardata where arpcode='d001'").toInt(), 1);
    EXPECT_EQ(scalar("select arpcp from apdata where arpcode='C001'").toString(), "Ms A");
    const db::Row s = sql("select name, fulldesc, baseprice, ums, taxrecno, purtaxrecno from stokdat where code='ITEM1'").rows.value(0);
    EXPECT_EQ(s.value(0).toString(), "Short");
    // The full description joins the long text and the short name with a newline; the short name
    // becomes the item's name.
    EXPECT_EQ(s.value(1).toString(), "Long text\nShort");
    EXPECT_EQ(s.value(2).toDouble(), 12.5);
    // Units default to "EA", and an empty price (ITEM2) reads as 0.
    EXPECT_EQ(s.value(3).toString(), "EA");
    EXPECT_EQ(s.value(4).toInt(), 7);
    EXPECT_EQ(s.value(5).toInt(), 8);
    EXPECT_EQ(scalar("select baseprice from stokdat where code='ITEM2'").toDouble(), 0.0);
    const db::Row g = sql("select glname, gltype, fincategory from glac where glcode='5000'").rows.value(0);
    // An imported account is given type BS and category IN, whatever its name.
    EXPECT_EQ(g.value(1).toString(), "BS");
    EXPECT_EQ(g.value(2).toString(), "IN");

    // The same GL file again changes nothing.
    const int rows = count("glac");
    // An account whose code already exists is left as it is, so rerunning the same file adds no
    // row.
    ASSERT_TRUE(ImportUbsFiles(files("gl.csv", "", "", ""), false).ok);
    EXPECT_EQ(count("glac"), rows);
    EXPECT_EQ(scalar("select glname from glac where glcode='5000'").toString(), "Sales");
}

TEST_F(ImportUbsTest, UbsOneVariantAndItsHeaders)
{
    // In the four-header layout, the first four lines are skipped; a file of only headers imports
    // nothing but still reports its 4 lines.
    writeFile(dir_ + "/four.csv", "h1\nh2\nh3\nh4\n");
    testsupport::ProgressLog p;
    ASSERT_TRUE(ImportUbsFiles(files("", "four.csv", "", ""), true, p).ok);
    EXPECT_EQ(p.lines, QStringList({"Importing DR...Done (4 Lines)"}));
    EXPECT_EQ(count("ardata"), 0);

    // Debtor fields here: code, name, a skipped value, contact, three address parts, telephone,
    // fax; town and state are joined as "Town, State" into the third address line.
    writeFile(dir_ + "/dr.csv", "h1\nh2\nh3\nh4\nD9,Name,x,Contact,Addr 1,Addr 2,Town,State,Tel,Fax\n");
    // Stock fields here: code, a skipped value, name, more text, a skipped value, price.
    writeFile(dir_ + "/st.csv", "h1\nh2\nh3\nh4\nIT,x,Name,More,x,9.90\n");
    ASSERT_TRUE(ImportUbsFiles(files("", "dr.csv", "", "st.csv"), true).ok);
    const db::Row d = sql("select arpcp, arpadd1, arpadd2, arpadd3, arptel1, arpfax from ardata where arpcode='D9'").rows.value(0);
    EXPECT_EQ(d.value(0).toString(), "Contact");
    EXPECT_EQ(d.value(3).toString(), "Town, State");
    EXPECT_EQ(d.value(4).toString(), "Tel");
    EXPECT_EQ(d.value(5).toString(), "Fax");
    EXPECT_EQ(scalar("select fulldesc from stokdat where code='IT'").toString(), "Name\nMore");
    EXPECT_EQ(scalar("select baseprice from stokdat where code='IT'").toDouble(), 9.9);
}

TEST_F(ImportUbsTest, AFailingLineLeavesNothingOfTheRun)
{
    writeFile(dir_ + "/gl.csv", "code,name\n6000,Purchases\n");
    writeFile(dir_ + "/st.csv", "hdr\nA,d,n,x,1\nB,d,n,x,1\n" + QString(25, 'C') + ",d,n,x,1\n");
    const UbsImportOutcome o = ImportUbsFiles(files("gl.csv", "", "", "st.csv"), false);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.error.contains("too long")) << o.error.toStdString();
    EXPECT_EQ(count("stokdat"), 0);
    // The GL file was imported before the failing stock line, yet its account is gone too: the run
    // is kept whole or not at all.
    EXPECT_EQ(scalar("select count(*) from glac where glcode='6000'").toInt(), 0);
}

// A code no master form would take (blank, or holding a control character)
// refuses the run with the code field's message; nothing of the run is kept.
TEST_F(ImportUbsTest, BlankCodesAndControlCharactersAreRefused)
{
    struct Case {
        QString code, message;
    } cases[] = {
        {" ", "Code cannot be blank"},
        {"\t", "Code contains characters that are not allowed"},
        {QString("AB") + QChar(0) + "C", "Code contains characters that are not allowed"},
        {"A\x01", "Code contains characters that are not allowed"},
        {"A\x7f", "Code contains characters that are not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        writeFile(dir_ + "/gl.csv", "code,name\n6000,Purchases\n" + c.code + ",Bad\n");
        const UbsImportOutcome o = ImportUbsFiles(files("gl.csv", "", "", ""), false);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, "GL file, line 3: " + c.message);
        EXPECT_EQ(scalar("select count(*) from glac where glcode='6000'").toInt(), 0);
    }
}

TEST_F(ImportUbsTest, SettingsAndFieldChecks)
{
    // Lines read: folder, then GL, debtors and creditors; the stock name is taken from the sixth
    // line (s2.csv), not the fifth.
    writeFile(DataDir + "/impubs.txt", "/src\ng.csv\nd.csv\nc.csv\ns1.csv\ns2.csv\n");
    const UbsSettings s = LoadUbsSettings(DataDir);
    EXPECT_EQ(s.folder, "/src");
    EXPECT_EQ(s.stock, "s2.csv");
    // The fourth argument is the creditors' file name, read back after saving.
    SaveUbsSettings({"/a", "1", "2", "3", "4"});
    EXPECT_EQ(LoadUbsSettings(DataDir).creditors, "3");

    writeFile(dir_ + "/GL.CSV", "x");
    EXPECT_EQ(CheckUbsFolder(""), "Directory cannot be blank");
    EXPECT_EQ(CheckUbsFolder(dir_ + "/none"), "Directory does not exist");
    EXPECT_EQ(CheckUbsFolder(dir_), "");
    // An empty name passes the check: it stands for a file that is not imported.
    EXPECT_EQ(CheckUbsFile(dir_, ""), "");
    // The file on disk is GL.CSV, and "gl.csv" is still found; the resolved path keeps the name as
    // given.
    EXPECT_EQ(CheckUbsFile(dir_, "gl.csv"), "");
    EXPECT_EQ(CheckUbsFile(dir_, "dr.csv"), "File does not exist");
    EXPECT_EQ(ResolveUbsFile(dir_, "GL.CSV"), dir_ + "/GL.CSV");
}

// A stock file of hostile prices and an overlong name: a price the books
// cannot hold refuses its line by number and field, and nothing of the run
// is kept; text that is no number reads as 0, as a price does; the overlong
// value is named by its line and field, not repeated whole.
TEST_F(ImportUbsTest, HostilePricesAndOverlongValuesRefuseTheirLine)
{
    struct Case {
        // An empty refusal means the run succeeds and the price is stored as 0.
        QString price, name, refusal;  // refusal of line 3; empty: imported
    };
    const std::vector<Case> cases{
        {"1e308", "Name", "ST file, line 3, field baseprice: the value 1e+308 is outside the range of amounts"},
        {"-1e308", "Name", "ST file, line 3, field baseprice: the value -1e+308 is outside the range of amounts"},
        {"1e15", "Name", "ST file, line 3, field baseprice: the value 1e+15 is outside the range of amounts"},
        {"1e400", "Name", "ST file, line 3, field baseprice: the value inf is outside the range of amounts"},
        {"12.50", QString(100000, 'N'),
         "ST file, line 3, field name: the value \"NNNNNNNNNNNNNNNNNNNN...\" is too long (100000 characters; the field holds 50)"},
        {"ten", "Name", ""},
        {"NaN", "Name", ""},
        {"Inf", "Name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price.toStdString());
        // Emptied per case, so the zero count shows that nothing of this run's stock file was
        // kept.
        sql("delete from stokdat");
        writeFile(dir_ + "/gl.csv", "code,name\n6000,Purchases\n");
        writeFile(dir_ + "/st.csv", "hdr\nA,d,n,x,1\nB,d," + c.name + ",x," + c.price + "\n");
        const UbsImportOutcome o = ImportUbsFiles(files("gl.csv", "", "", "st.csv"), false);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(o.ok) << o.error.toStdString();
            EXPECT_EQ(scalar("select baseprice from stokdat where code='B'").toDouble(), 0.0);
            continue;
        }
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, c.refusal);
        EXPECT_EQ(count("stokdat"), 0);
        EXPECT_EQ(scalar("select count(*) from glac where glcode='6000'").toInt(), 0);
    }
}
