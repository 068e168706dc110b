// Where the program keeps its program folder and which company folder it
// opens: started from a folder or from the desktop menu, as a built copy or
// an installed one.

#include "app/startplace.h"
#include "platform/sys/fileops.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

class StartPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders_.programFile = root_.sub(QStringLiteral("prefix/bin"));
        folders_.installedFiles = root_.path() + QStringLiteral("/prefix/share/ledgro");
        folders_.userData = root_.path() + QStringLiteral("/home/.local/share/ledgro");
        folders_.documents = root_.path() + QStringLiteral("/home/Documents");
        folders_.current = root_.sub(QStringLiteral("here"));
    }
    // The copy is installed: its shipped files lie beside its bin folder.
    void ship(const QString& Name, const QByteArray& Bytes)
    {
        QDir().mkpath(folders_.installedFiles);
        writeFile(QDir(folders_.installedFiles).filePath(Name), Bytes);
    }
    QString firstCompany() const { return FirstCompanyFolder(folders_.documents); }

    TempFolder root_;
    StartFolders folders_;
};

TEST_F(StartPlaceTest, StartedFromAFolderABuiltCopyKeepsEverythingWhereItWas)
{
    const StartPlace place = PrepareStartPlace({QStringLiteral("ledgro"), QStringLiteral("/fr")}, folders_);
    EXPECT_TRUE(place.error.isEmpty());
    EXPECT_FALSE(place.fromMenu);
    EXPECT_EQ(place.programFolder, folders_.programFile);
    EXPECT_EQ(place.companyFolder, folders_.current);
    // Nothing is made in the user's folders, nothing remembered.
    EXPECT_FALSE(QFileInfo::exists(folders_.userData));
    EXPECT_FALSE(QFileInfo::exists(folders_.documents));
    EXPECT_TRUE(LastCompanyFolder(place.programFolder).isEmpty());
}

TEST_F(StartPlaceTest, AnInstalledCopyKeepsItsProgramFolderInTheUsersDataFolder)
{
    ship(QStringLiteral("repinv.rtm"), "shipped invoice");
    ship(QStringLiteral("notes.txt"), "not a program folder file");
    writeFile(folders_.current + QStringLiteral("/tables.dat"), "");
    const StartPlace place = PrepareStartPlace({QStringLiteral("ledgro")}, folders_);
    EXPECT_TRUE(place.error.isEmpty());
    EXPECT_EQ(place.programFolder, folders_.userData);
    EXPECT_EQ(place.companyFolder, folders_.current);  // started from a company folder: that folder
    EXPECT_EQ(readFile(folders_.userData + QStringLiteral("/repinv.rtm")), QByteArray("shipped invoice"));
    EXPECT_FALSE(QFileInfo::exists(folders_.userData + QStringLiteral("/notes.txt")));
    EXPECT_EQ(QDir(folders_.programFile).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// A newer package installed over a program folder whose copy of one
// template the user changed: the changed copy stays and the new file lies
// beside it, the untouched copy takes the new file, and the user is told
// once. Whether a copy was changed is read from what was recorded when it
// was copied, not from file times (a package's files carry its build time).
TEST_F(StartPlaceTest, ANewerPackageKeepsATemplateTheUserChangedAndPutsTheNewOneBeside)
{
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    const auto stamp = [](const QString& path, const QDateTime& time) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    };
    ship(QStringLiteral("repinv.rtm"), "shipped invoice");
    ship(QStringLiteral("repsums.rtm"), "shipped sums");
    StartPlace place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    EXPECT_TRUE(place.keptChanged.isEmpty());
    const QString mine = folders_.userData + QStringLiteral("/repinv.rtm");
    const QString sums = folders_.userData + QStringLiteral("/repsums.rtm");
    // The user redesigns one template; its time is made older than the new
    // package's files, and the untouched copy newer, so that times would
    // decide both wrongly.
    writeFile(mine, "my invoice");
    stamp(mine, old);
    stamp(sums, QDateTime::currentDateTime().addDays(1));

    // The newer package.
    ship(QStringLiteral("repinv.rtm"), "new invoice");
    ship(QStringLiteral("repsums.rtm"), "new sums");
    place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    EXPECT_TRUE(place.error.isEmpty());
    EXPECT_EQ(readFile(mine), QByteArray("my invoice"));
    EXPECT_EQ(readFile(mine + QStringLiteral(".new")), QByteArray("new invoice"));
    EXPECT_EQ(readFile(sums), QByteArray("new sums"));
    EXPECT_FALSE(QFileInfo::exists(sums + QStringLiteral(".new")));
    EXPECT_EQ(place.keptChanged, QStringList({QStringLiteral("repinv.rtm")}));
    const QString notice = KeptChangedNotice(place.programFolder, place.keptChanged);
    EXPECT_TRUE(notice.contains(QStringLiteral("repinv.rtm (new: repinv.rtm.new)"))) << notice.toStdString();

    // Told once: the next start of the same package changes nothing.
    place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    EXPECT_TRUE(place.keptChanged.isEmpty());
    EXPECT_EQ(readFile(mine), QByteArray("my invoice"));

    // The user's copy stays the user's for the package after that too; the
    // copy the program keeps follows every package.
    ship(QStringLiteral("repinv.rtm"), "third invoice");
    ship(QStringLiteral("repsums.rtm"), "third sums");
    place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    EXPECT_EQ(place.keptChanged, QStringList({QStringLiteral("repinv.rtm")}));
    EXPECT_EQ(readFile(mine), QByteArray("my invoice"));
    EXPECT_EQ(readFile(mine + QStringLiteral(".new")), QByteArray("third invoice"));
    EXPECT_EQ(readFile(sums), QByteArray("third sums"));
}

// The copies reach the disk before any is put in place and recorded: a
// copy that cannot be synced (a full disk, a folder that went away) leaves
// no file under a template's name, half-written or not, nor a record of it,
// and the next start copies them all. Several files are copied, so that the
// failed sync is not the first made.
TEST_F(StartPlaceTest, CopiesThatCannotReachTheDiskArePutNowhere)
{
    for (const char* name : {"repa.rtm", "repb.rtm", "repc.rtm", "repd.rtm"})
        ship(QString::fromLatin1(name), QByteArray("shipped ") + name);
    sys::resetFileOpCounts();
    sys::injectFileFault(sys::FileOp::Sync, 3, false);
    StartPlace place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    sys::clearFileFaults();
    EXPECT_FALSE(place.error.isEmpty());
    EXPECT_EQ(QDir(folders_.userData).entryList(QDir::Files | QDir::Hidden), QStringList());

    sys::resetFileOpCounts();
    place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    EXPECT_TRUE(place.error.isEmpty()) << place.error.toStdString();
    EXPECT_GE(sys::fileOpCounts().syncs, 8);  // each copy synced, in both folders
    for (const char* name : {"repa.rtm", "repb.rtm", "repc.rtm", "repd.rtm"}) {
        EXPECT_EQ(readFile(folders_.userData + QLatin1Char('/') + QLatin1String(name)), QByteArray("shipped ") + name);
        EXPECT_EQ(readFile(place.companyFolder + QLatin1Char('/') + QLatin1String(name)), QByteArray("shipped ") + name);
    }
    EXPECT_EQ(QDir(folders_.userData).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    EXPECT_TRUE(place.keptChanged.isEmpty());
}

// An installed copy started in a folder holding no company (a terminal in
// the home folder) opens as from the menu and writes nothing there; started
// in a company folder it opens that folder.
TEST_F(StartPlaceTest, AnInstalledCopyStartedOutsideACompanyOpensAsFromTheMenu)
{
    ship(QStringLiteral("repinv.rtm"), "shipped invoice");
    StartPlace place = PrepareStartPlace({QStringLiteral("ledgro")}, folders_);
    EXPECT_TRUE(place.fromMenu);
    EXPECT_EQ(place.companyFolder, firstCompany());
    EXPECT_EQ(QDir(folders_.current).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    writeFile(folders_.current + QStringLiteral("/tables.dat"), "");
    place = PrepareStartPlace({QStringLiteral("ledgro")}, folders_);
    EXPECT_FALSE(place.fromMenu);
    EXPECT_EQ(place.companyFolder, folders_.current);
}

TEST_F(StartPlaceTest, TheFirstMenuStartMakesANewCompanyUnderTheDocumentsAndRemembersIt)
{
    ship(QStringLiteral("repinv.rtm"), "shipped invoice");
    const StartPlace place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    EXPECT_TRUE(place.error.isEmpty());
    EXPECT_TRUE(place.fromMenu);
    EXPECT_TRUE(firstCompany().startsWith(folders_.documents + QLatin1Char('/')));
    EXPECT_EQ(place.companyFolder, firstCompany());
    EXPECT_TRUE(QFileInfo(firstCompany()).isDir());
    // The new company gets the report templates its reports print with.
    EXPECT_EQ(readFile(firstCompany() + QStringLiteral("/repinv.rtm")), QByteArray("shipped invoice"));
    EXPECT_EQ(LastCompanyFolder(place.programFolder), firstCompany());
    // The current folder (the home folder, from a menu) is not a company.
    EXPECT_EQ(QDir(folders_.current).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(StartPlaceTest, AMenuStartOpensTheCompanyChosenLastWhileItsFolderIsThere)
{
    ship(QStringLiteral("repinv.rtm"), "shipped invoice");
    PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    ASSERT_TRUE(QDir(firstCompany()).removeRecursively());
    // A company chosen in the company list, with templates of its own.
    const QString chosen = root_.sub(QStringLiteral("books/acme2027"));
    writeFile(chosen + QStringLiteral("/tables.dat"), "");
    writeFile(chosen + QStringLiteral("/repinv.rtm"), "acme invoice");
    RememberCompanyFolder(folders_.userData, chosen);

    StartPlace place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    EXPECT_EQ(place.companyFolder, chosen);
    EXPECT_EQ(readFile(chosen + QStringLiteral("/repinv.rtm")), QByteArray("acme invoice"));
    EXPECT_FALSE(QFileInfo::exists(firstCompany()));

    // Its folder gone (a drive not mounted, a folder moved): the new
    // company instead, never an empty copy made under the old name.
    ASSERT_TRUE(QDir(root_.path() + QStringLiteral("/books")).removeRecursively());
    place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    EXPECT_EQ(place.companyFolder, firstCompany());
    EXPECT_FALSE(QFileInfo::exists(chosen));
}

TEST_F(StartPlaceTest, AFolderThatCannotBeMadeIsReported)
{
    ship(QStringLiteral("repinv.rtm"), "shipped invoice");
    // A file stands where the documents folder would be.
    writeFile(root_.sub(QStringLiteral("home")) + QStringLiteral("/Documents"), "a file");
    const StartPlace place = PrepareStartPlace({QStringLiteral("ledgro"), DesktopStartSwitch}, folders_);
    EXPECT_TRUE(place.error.contains(QStringLiteral("could not be created"))) << place.error.toStdString();
}

}  // namespace
