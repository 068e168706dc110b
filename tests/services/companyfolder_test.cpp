// Company folders: verification with its version marker, the set-up of the
// company list's actions, and the copy of a company folder.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include "core/utils.h"
#include "platform/db/schema.h"

#include <QDir>
#include <QFile>

namespace {

// Each test may move the working directory with QDir::setCurrent, so the fixture keeps the
// directory it started in and puts it back afterwards.
class CompanyFolderTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        // Saved before the base fixture sets up and restored after it tears down, so a directory
        // change made by a test never carries over into later tests.
        cwd_ = QDir::currentPath();
        CompanyFixture::SetUp();
        // Set after the base set-up, because the marker checks below expect this exact text in
        // version.chk.
        ProgramVersion = QStringLiteral("2023.1.03");
    }
    void TearDown() override
    {
        CompanyFixture::TearDown();
        QDir::setCurrent(cwd_);
    }
    QString cwd_;

    QString marker(const QString& folder)
    {
        QString text;
        LoadLineFile(folder + QStringLiteral("/version.chk"), text);
        return text;
    }

    // Creates or truncates the file. A failed open stops only this helper, since a fatal gtest
    // assertion inside a void function returns from that function, not from the test.
    static void touch(const QString& path, const QByteArray& content = "x")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

}  // namespace

TEST_F(CompanyFolderTest, VerifyingAFolderWithoutMarkerUpgradesItAndWritesTheMarker)
{
    // The temporary database is pointed at a separate folder, so verification works there and not
    // on the open company in DataDir.
    const QString other = temp_.sub(QStringLiteral("other"));
    db::Database& temp = dtaTemp->dbaTempdata;
    temp.disconnect();
    temp.setDirectory(other);
    Settings[slot::ModeWord] = QStringLiteral("verifycompany");
    QStringList status;
    QVector<int> gauge;
    // The hooks capture locals by reference, which is why both are set back to nullptr at the end
    // of the test.
    CompanyListStatusHook = [&](const QString& t) { status << t; };
    CompanyListGaugeHook = [&](int p) { gauge << p; };

    EXPECT_TRUE(VerifyCompanyFolder(temp));
    EXPECT_EQ(marker(other), QStringLiteral("2023.1.03"));
    EXPECT_TRUE(status.contains(QStringLiteral("Checking For Missing Tables...")));
    EXPECT_TRUE(status.contains(QStringLiteral("Checking Table Structure for PREFER.DAT ....")));
    EXPECT_TRUE(status.contains(QStringLiteral("Test Opening Tables...")));
    // The gauge must report exactly these three positions, in this order.
    EXPECT_EQ(gauge, QVector<int>({40, 55, 65}));
    // MyData is back on the open company; the verified folder has its
    // upgraded tables and default rows.
    EXPECT_EQ(db::canonicalFolder(dtaTemp->dbaData.directory()), db::canonicalFolder(DataDir));
    db::Database verified(QString(), other);
    EXPECT_EQ(db::runSql(verified, QStringLiteral("select count(*) from prefer")).rows.first().value(0).toInt(), 1);
    EXPECT_TRUE(db::readTableDef(verified, QStringLiteral("prefer")).findField(QStringLiteral("showreset")));
    // The fixture's own connection still reads DataDir, and nothing was added to its prefer table.
    EXPECT_EQ(count("prefer"), 0);  // the open company untouched

    // With the marker of this version: no upgrade, but a missing table is
    // made again and the tables are opened.
    status.clear();
    // The folder now carries this version's marker, so the second pass skips the structure check,
    // yet it still rebuilds the dropped table with its default row "KL".
    db::runSql(verified, QStringLiteral("drop table area"));
    EXPECT_TRUE(VerifyCompanyFolder(temp));
    EXPECT_FALSE(status.contains(QStringLiteral("Checking Table Structure for PREFER.DAT ....")));
    EXPECT_EQ(db::runSql(verified, QStringLiteral("select code from area")).rows.first().value(0).toString(),
              QStringLiteral("KL"));
    CompanyListStatusHook = nullptr;
    CompanyListGaugeHook = nullptr;
}

TEST_F(CompanyFolderTest, TheOpenCompanyCannotBeVerifiedOrAdded)
{
    for (int module : {CompanyVerifyModule, CompanyAddModule}) {
        prompter_.clear();
        QVector<bool> enabled;
        CompanyFolderUi ui;
        ui.enable = [&](bool e) { enabled << e; };
        // DataDir is the folder of the open company, so both modules refuse it.
        EXPECT_FALSE(SetUpCompanyFolder(1, ui, true, false, QString(), DataDir, module));
        EXPECT_EQ(prompter_.messages(),
                  QStringList(module == CompanyVerifyModule
                                  ? "Verification cannot be carried out if you are in the same directory to verify"
                                  : "Addition cannot be carried out if you are in the same directory to add"));
        // Even on refusal the UI is disabled first and enabled again last.
        EXPECT_EQ(enabled, QVector<bool>({false, true}));
    }
    // A refused request writes no marker into the open company.
    EXPECT_FALSE(QFile::exists(DataDir + QStringLiteral("/version.chk")));
}

TEST_F(CompanyFolderTest, AddingMakesTheFolderVerifiesItAndCopiesTheTemplates)
{
    touch(DataDir + QStringLiteral("/repInv.rtm"), "template");
    const QString target = temp_.path() + QStringLiteral("/newco");
    // The template is taken from the current directory, which is why DataDir is made current after
    // the file is written into it.
    QDir::setCurrent(DataDir);
    QStringList status;
    CompanyFolderUi ui;
    ui.status = [&](const QString& t) { status << t; };
    EXPECT_TRUE(SetUpCompanyFolder(0, ui, true, false, QString(), target, CompanyAddModule));
    EXPECT_EQ(prompter_.messages(), QStringList({"File addition completed successfully"}));
    EXPECT_EQ(marker(target), QStringLiteral("2023.1.03"));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/repInv.rtm")));
    EXPECT_TRUE(status.contains(QStringLiteral("Creating Directory...")));
    // A final empty status clears the text left by the last step.
    EXPECT_EQ(status.last(), QString());  // cleared at the end
}

// A copy moves an existing target aside, copies the tables, templates and
// images, and leaves the workstations' scratch tables and files behind.
TEST_F(CompanyFolderTest, CopyingMovesAnExistingTargetAsideAndSkipsScratchFiles)
{
    const QString source = temp_.sub(QStringLiteral("source"));
    CreateCompanyTables(source);
    {
        db::Database sourceFolder(QString(), source);
        db::runSql(sourceFolder, QStringLiteral("insert into ardata (arpcode, arpname) values ('S1', 'Source Debtor'); "
                                                 "create table nc1a2f (a integer); insert into nc1a2f values (1)"));
    }
    db::Session::closeAll();
    touch(source + QStringLiteral("/logo.jpg"));
    touch(source + QStringLiteral("/repInv.rtm"));
    touch(source + QStringLiteral("/nc99AA.dat"));
    const QString target = temp_.path() + QStringLiteral("/copy");
    QDir().mkdir(target);
    touch(target + QStringLiteral("/old.txt"));
    // A ".o01" folder is already taken, so the existing target is moved aside to ".o02", as the
    // check below shows.
    QDir().mkdir(target + QStringLiteral(".o01"));

    QDir::setCurrent(DataDir);  // the program runs in its company folder
    // An empty CompanyFolderUi is passed; the copy must work without any callbacks.
    EXPECT_TRUE(SetUpCompanyFolder(0, {}, true, false, source, target, CompanyCopyModule));
    EXPECT_EQ(prompter_.messages(), QStringList({"File copying completed successfully"}));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral(".o02/old.txt")));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/old.txt")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/logo.jpg")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/repInv.rtm")));
    // The scratch file "nc99AA.dat" and the scratch table "nc1a2f" are both left behind, while the
    // ordinary images and templates are copied.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/nc99AA.dat")));
    db::Database copy(QString(), target);
    EXPECT_EQ(db::runSql(copy, QStringLiteral("select arpname from ardata")).rows.first().value(0).toString(),
              QStringLiteral("Source Debtor"));
    EXPECT_FALSE(db::tableExists(copy, QStringLiteral("nc1a2f")));
    EXPECT_TRUE(db::tableExists(copy, QStringLiteral("prefer")));  // the encrypted file too
    // The copy leaves the working directory where it was.
    EXPECT_EQ(db::canonicalFolder(QDir::currentPath()), db::canonicalFolder(DataDir));
}
