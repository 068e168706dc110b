// File, folder and machine routines (those that need neither datasets nor
// windows) on a temporary folder.

#include "core/globals.h"
#include "core/utils.h"
#include "platform/sys/files.h"
#include "platform/ui/prompter.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QRegularExpression>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The ASSERTs inside this helper only return from the helper on failure, so the calling test goes
// on and fails at its own later checks.
void setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Each test gets its own TempFolder. ResetGlobals runs on both sides of every test, because tests
// assign globals such as DataDir.
class FileRoutines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        // The working folder is saved because tests set it and RestoreCurrentDir changes it;
        // TearDown puts it back.
        savedCwd_ = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(savedCwd_);
        ResetGlobals();
    }

    testsupport::TempFolder tmp_;
    QString savedCwd_;
    // Records each message box instead of showing it. prompterScope_ is declared after prompter_,
    // so it is built after and destroyed before the prompter it points to.
    ui::ScriptedPrompter prompter_;
    ui::PrompterScope prompterScope_{&prompter_};
};

// --- One-line files -----------------------------------------------------------------

TEST_F(FileRoutines, SaveAndLoadOneLineFile)
{
    // SaveLineFile writes the text plus a newline, and LoadLineFile returns the first line without
    // it.
    const QString path = tmp_.path() + "/version.chk";
    EXPECT_TRUE(SaveLineFile(path, "2023.1.03"));
    EXPECT_EQ(readFile(path), QByteArray("2023.1.03\n"));
    QString text;
    LoadLineFile(path, text);
    EXPECT_EQ(text, "2023.1.03");

    EXPECT_TRUE(SaveLineFile(path, "2024.1.01"));  // rewritten, not appended
    LoadLineFile(path, text);
    EXPECT_EQ(text, "2024.1.01");
    EXPECT_EQ(readFile(path), QByteArray("2024.1.01\n"));
}

TEST_F(FileRoutines, LoadLineFileOfMissingEmptyAndWindowsFiles)
{
    // The preset text shows that LoadLineFile always overwrites its out parameter. A missing file
    // yields the marker "AlwaysCheck", while an empty file yields "".
    QString text = "something";
    LoadLineFile(tmp_.path() + "/missing.chk", text);
    EXPECT_EQ(text, "AlwaysCheck");

    writeFile(tmp_.path() + "/empty.chk", "");
    LoadLineFile(tmp_.path() + "/empty.chk", text);
    EXPECT_EQ(text, "");

    // Only the first line is kept and its carriage return is dropped, so Windows line ends read
    // the same.
    writeFile(tmp_.path() + "/crlf.chk", "2023.1.03\r\nsecond line\r\n");
    LoadLineFile(tmp_.path() + "/crlf.chk", text);
    EXPECT_EQ(text, "2023.1.03");

    // A final line without a newline is still read.
    writeFile(tmp_.path() + "/nolf.chk", "last");
    LoadLineFile(tmp_.path() + "/nolf.chk", text);
    EXPECT_EQ(text, "last");

    // The bytes are decoded as UTF-8.
    writeFile(tmp_.path() + "/utf8.chk", "caf\xC3\xA9\n");
    LoadLineFile(tmp_.path() + "/utf8.chk", text);
    EXPECT_EQ(text, QString::fromUtf8("caf\xC3\xA9"));

    LoadLineFile(tmp_.path(), text);  // a folder is no file
    EXPECT_EQ(text, "AlwaysCheck");
}

TEST_F(FileRoutines, SaveLineFileErrorGoesToTheCaller)
{
    // A folder that cannot be written surfaces as an exception, not a false return. The second
    // check shows sys::FileError can be caught as std::runtime_error.
    EXPECT_THROW(SaveLineFile(tmp_.path() + "/no/such/folder/version.chk", "x"), sys::FileError);
    EXPECT_THROW(SaveLineFile(tmp_.path() + "/no/such/folder/version.chk", "x"), std::runtime_error);
}

// --- Report templates ----------------------------------------------------------------

TEST_F(FileRoutines, TemplateOfABareNameIsTakenInDataDirWithoutCase)
{
    // A bare name is looked up in DataDir without regard to case. The returned path carries the
    // name as it is spelled on disk.
    DataDir = tmp_.path();
    writeFile(DataDir + "/repGAF.rtm", "{}");
    EXPECT_EQ(ReportTemplatePath("repGAF.rtm"), DataDir + "/repGAF.rtm");
    EXPECT_EQ(ReportTemplatePath("REPGAF.RTM"), DataDir + "/repGAF.rtm");
    EXPECT_EQ(ReportTemplatePath("repgaf.rtm"), DataDir + "/repGAF.rtm");

    QString path;
    // With loading requested and the file found, the call succeeds and no message box appears.
    EXPECT_TRUE(CheckReportTemplate("RepGaf.Rtm", true, path));
    EXPECT_EQ(path, DataDir + "/repGAF.rtm");
    EXPECT_TRUE(prompter_.records().isEmpty());
}

TEST_F(FileRoutines, TemplateWithAFolderUsesThatFolder)
{
    // A name with a folder is searched only in that folder. The bare name is resolved against
    // DataDir even though no such file is there.
    DataDir = tmp_.sub("company");
    const QString other = tmp_.sub("other");
    writeFile(other + "/chqBank.rtm", "{}");
    EXPECT_EQ(ReportTemplatePath(other + "/chqBank.rtm"), other + "/chqBank.rtm");
    EXPECT_EQ(ReportTemplatePath(other + "/CHQBANK.RTM"), other + "/chqBank.rtm");
    EXPECT_EQ(ReportTemplatePath("chqBank.rtm"), DataDir + "/chqBank.rtm");  // not in DataDir
}

TEST_F(FileRoutines, MissingTemplateShowsTheErrorOnlyWhenLoading)
{
    DataDir = tmp_.path();
    QString path;
    // Without the load flag a missing file is no error: the call returns true with the DataDir
    // path.
    EXPECT_TRUE(CheckReportTemplate("repMissing.rtm", false, path));
    EXPECT_EQ(path, DataDir + "/repMissing.rtm");
    EXPECT_TRUE(prompter_.records().isEmpty());

    // With the load flag it returns false and shows exactly one error box, whose path text is
    // upper-cased by AsciiUpper.
    EXPECT_FALSE(CheckReportTemplate("repMissing.rtm", true, path));
    ASSERT_EQ(prompter_.records().size(), 1);
    const ui::Message& box = prompter_.records()[0].message;
    EXPECT_EQ(box.kind, ui::MessageKind::Error);
    EXPECT_EQ(box.text, "Report file " + AsciiUpper(DataDir + "/repMissing.rtm") + " not found");
    EXPECT_EQ(box.buttons, static_cast<ui::Buttons>(ui::Button::Ok));
}

// --- Delete by mask -------------------------------------------------------------------

TEST_F(FileRoutines, DeleteFilesInDirByMask)
{
    const QString dir = tmp_.path();
    // The names cover the mask in other case, a hidden file, a file named like the extension, and
    // a longer extension that must not match.
    for (const char* name : {"a.dat", "B.DAT", ".hidden.dat", "keep.idx", "dat", "x.data"}) {
        writeFile(dir + "/" + name, "x");
    }
    writeFile(dir + "/ro.dat", "x");
    // Made read-only to show that such files are deleted as well.
    QFile::setPermissions(dir + "/ro.dat", QFileDevice::ReadOwner);
    QDir(dir).mkpath("sub");
    writeFile(dir + "/sub/c.dat", "x");

    // Not recursive, so sub/c.dat survives.
    DeleteFilesInDir(dir + "/", "*.dat", false);

    for (const char* gone : {"a.dat", "B.DAT", ".hidden.dat", "ro.dat"}) {
        EXPECT_FALSE(QFileInfo::exists(dir + "/" + gone)) << gone;
    }
    for (const char* kept : {"keep.idx", "dat", "x.data", "sub/c.dat"}) {
        EXPECT_TRUE(QFileInfo::exists(dir + "/" + kept)) << kept;
    }
}

TEST_F(FileRoutines, DeleteFilesInDirRecursive)
{
    const QString dir = tmp_.path();
    QDir(dir).mkpath("sub1/deeper");
    QDir(dir).mkpath("sub2");
    QDir(dir).mkpath(".hiddensub");
    writeFile(dir + "/top.tmp", "x");
    writeFile(dir + "/sub1/one.tmp", "x");
    // The mask ignores case, so two.TMP matches *.tmp and the whole sub1/deeper chain ends up
    // empty.
    writeFile(dir + "/sub1/deeper/two.TMP", "x");
    writeFile(dir + "/sub2/keep.txt", "x");
    writeFile(dir + "/sub2/three.tmp", "x");
    writeFile(dir + "/.hiddensub/four.tmp", "x");

    DeleteFilesInDir(dir + "/", "*.tmp", true);

    EXPECT_FALSE(QFileInfo::exists(dir + "/top.tmp"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/sub1"));  // emptied folders are removed
    EXPECT_FALSE(QFileInfo::exists(dir + "/sub2/three.tmp"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/sub2/keep.txt"));  // a folder still holding files stays
    EXPECT_TRUE(QFileInfo::exists(dir + "/.hiddensub/four.tmp"));  // hidden entries are skipped
    EXPECT_TRUE(QFileInfo::exists(dir));
}

TEST_F(FileRoutines, DeleteFilesInDirEverythingAndWildcards)
{
    const QString dir = tmp_.sub("all");
    for (const char* name : {"nc1A2B.dat", "nc1A2B.idx", "nc99.tmp", "other.dat", "noext"}) {
        writeFile(dir + "/" + name, "x");
    }
    // Each ? stands for exactly one character: nc1A2B has four after "nc" and matches, while nc99
    // has two and does not. The folder is given here without a trailing slash.
    DeleteFilesInDir(dir, "nc????.*", false);
    EXPECT_FALSE(QFileInfo::exists(dir + "/nc1A2B.dat"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/nc1A2B.idx"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/nc99.tmp"));
    // *.* removes every remaining file, including noext, which has no extension.
    DeleteFilesInDir(dir + "/", "*.*", false);
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    DeleteFilesInDir(tmp_.path() + "/does-not-exist/", "*.*", true);  // nothing happens
}

// --- Other file routines ---------------------------------------------------------------

TEST_F(FileRoutines, StripFileExt)
{
    // The result is upper-cased. The extension of x.tar.gz loses only .gz, a.dat.DAT loses both
    // .dat parts, and a dot in a folder name is not taken as an extension.
    EXPECT_EQ(StripFileExt("colist.dat"), "COLIST");
    EXPECT_EQ(StripFileExt("readme"), "README");
    EXPECT_EQ(StripFileExt("a.dat.DAT"), "A");
    EXPECT_EQ(StripFileExt("x.tar.gz"), "X.TAR");
    EXPECT_EQ(StripFileExt("dir.d/file"), "DIR.D/FILE");
    EXPECT_EQ(StripFileExt(""), "");
}

TEST_F(FileRoutines, FileExistsUnquotedAndIsFileCreatable)
{
    const QString path = tmp_.path() + "/exists.txt";
    writeFile(path, "x");
    // Surrounding double quotes are stripped before the check, and a folder does not count as a
    // file.
    EXPECT_TRUE(FileExistsUnquoted("\"" + path + "\""));
    EXPECT_TRUE(FileExistsUnquoted(path));
    EXPECT_FALSE(FileExistsUnquoted("\"" + tmp_.path() + "/nope.txt\""));
    EXPECT_FALSE(FileExistsUnquoted(tmp_.path()));

    // An existing file counts as creatable; a missing folder or an empty name does not.
    EXPECT_TRUE(IsFileCreatable(path));
    const QString fresh = tmp_.path() + "/BACKUP.ZIP";
    EXPECT_TRUE(IsFileCreatable(fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh));  // created and deleted again
    EXPECT_FALSE(IsFileCreatable(tmp_.path() + "/no/such/folder/x.zip"));
    EXPECT_FALSE(IsFileCreatable(""));
}

TEST_F(FileRoutines, DeleteDirTree)
{
    const QString dir = tmp_.sub("tree/a/b");
    writeFile(dir + "/f.txt", "x");
    EXPECT_TRUE(DeleteDirTree(tmp_.path() + "/tree"));
    EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/tree"));
    // A tree that is already missing also counts as success.
    EXPECT_TRUE(DeleteDirTree(tmp_.path() + "/never-there"));
}

TEST_F(FileRoutines, MakeTempFileName)
{
    // With the name-only flag, the result is the prefix, four upper-case hex digits and ".tmp",
    // with no folder.
    const QRegularExpression form("^nc[0-9A-F]{4}\\.tmp$");
    const QString name = MakeTempFileName(tmp_.path(), "nc", true);
    EXPECT_TRUE(form.match(name).hasMatch()) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/" + name));  // no file left behind

    // Without the flag, the full path inside the given folder is returned.
    const QString full = MakeTempFileName(tmp_.path(), "ncxyz", false);
    EXPECT_TRUE(full.startsWith(tmp_.path() + "/nc"));
    EXPECT_FALSE(full.contains("xyz"));  // at most three characters of the prefix
    EXPECT_FALSE(QFileInfo::exists(full));

    // A missing folder gives an empty name rather than an exception.
    EXPECT_EQ(MakeTempFileName(tmp_.path() + "/no/such", "nc", true), "");
}

TEST_F(FileRoutines, GetFileDate)
{
    const QString path = tmp_.path() + "/stamp.txt";
    writeFile(path, "x");
    const QDateTime when(QDate(2023, 3, 5), QTime(14, 7, 9));
    setModified(path, when);
    // The time is taken down to an even second, so 14:07:09 reads as 14:07:08.
    EXPECT_EQ(GetFileDate(path), QDateTime(QDate(2023, 3, 5), QTime(14, 7, 8)));  // even seconds
    // A wildcard pattern is resolved to its matching file. Neither a missing file nor a pattern
    // without matches gives a valid date-time.
    EXPECT_EQ(GetFileDate(tmp_.path() + "/st*.txt"), QDateTime(QDate(2023, 3, 5), QTime(14, 7, 8)));
    EXPECT_FALSE(GetFileDate(tmp_.path() + "/missing.txt").isValid());
    EXPECT_FALSE(GetFileDate(tmp_.path() + "/*.none").isValid());
}

TEST_F(FileRoutines, ClearStaleLockFile)
{
    const QString lock = tmp_.path() + "/dbisam.lck";
    writeFile(lock, "x");
    ClearStaleLockFile(lock);  // written today: kept
    EXPECT_TRUE(QFileInfo::exists(lock));

    // Dated one minute before midnight yesterday, so staleness follows the calendar day rather
    // than a 24-hour age.
    setModified(lock, QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59)));
    ClearStaleLockFile(lock);  // from yesterday: deleted
    EXPECT_FALSE(QFileInfo::exists(lock));

    ClearStaleLockFile(lock);  // missing: nothing happens
    EXPECT_FALSE(QFileInfo::exists(lock));
}

TEST_F(FileRoutines, RestoreCurrentDir)
{
    DataDir = tmp_.sub("company");
    QDir::setCurrent(tmp_.path());
    RestoreCurrentDir();
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(DataDir).canonicalPath());
}

TEST_F(FileRoutines, DrivesAndVolumes)
{
    EXPECT_FALSE(IsDriveNotReady(0));  // the current folder's file system
    EXPECT_TRUE(IsDriveNotReady(1));   // there is no drive A
    EXPECT_EQ(GetVolumeLabel(tmp_.path() + "/no-such-folder"), "");
    EXPECT_EQ(GetVolumeLabel(""), "");
    // The label is QStorageInfo's name for the folder. A missing or empty path gives an empty
    // label.
    EXPECT_EQ(GetVolumeLabel(tmp_.path()), QStorageInfo(tmp_.path()).name());
}

TEST_F(FileRoutines, MachineFacts)
{
    const QString name = GetComputerNameStr();
    EXPECT_FALSE(name.isEmpty());
    // The computer name is capped at 15 characters.
    EXPECT_LE(name.size(), 15);
    const QRegularExpression ipv4("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$");
    // The local address comes back as a dotted IPv4 text.
    EXPECT_TRUE(ipv4.match(GetLocalIpAddress()).hasMatch()) << GetLocalIpAddress().toStdString();
    // CenterOffset halves the difference of the two sizes. (601 - 75) / 2 = 263, (600 - 75) / 2 =
    // 262.5 also gives 263, and swapping the sizes negates the result.
    EXPECT_EQ(CenterOffset(601, 75), 263);
    EXPECT_EQ(CenterOffset(600, 75), 263);
    EXPECT_EQ(CenterOffset(75, 601), -263);
}

TEST_F(FileRoutines, StartProgramFailureIsReported)
{
    // A program that cannot be started is reported through one warning box with an Ok button, not
    // through an exception.
    StartProgram(tmp_.path() + "/no-such-program");
    ASSERT_EQ(prompter_.records().size(), 1);
    const ui::Message& box = prompter_.records()[0].message;
    EXPECT_EQ(box.kind, ui::MessageKind::Warning);
    EXPECT_EQ(box.text, "Unable to start program");
    EXPECT_EQ(box.buttons, static_cast<ui::Buttons>(ui::Button::Ok));
}

}  // namespace
