/*
 * Exercises the sys file helpers against real files, mostly inside a TempFolder that a test
 * creates for itself: temporary names, copying with times and mode, Windows-style mask matching
 * and deletion, one-line text files, and opening a file as the program's own. The two helpers in
 * the anonymous namespace read back what the assertions check: entries() lists a folder and
 * statOf() returns raw stat fields. Tests share no state; each builds its files, calls the helper
 * under test and compares contents, listings, errno values or thrown errors.
 */
#include "platform/sys/files.h"
#include "platform/sys/ownfiles.h"

#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

using testsupport::TempFolder;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Lists every entry of folder, hidden and system ones included but not . and .., sorted by
// QDir::Name; without IgnoreCase that puts upper-case names first, so REP22.TMP sorts before
// c.dat.bak in the expectations below. A missing folder gives an empty list.
QStringList entries(const QString& folder)
{
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name);
    return list;
}

// The struct is zero-initialised and the result of ::stat is not checked, so for a path that
// cannot be stat'ed every field reads as zero.
struct stat statOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

}  // namespace

// ---------------------------------------------------------------- temp names

TEST(TempFileName, UniqueNamesWithPrefixAndExtensionInTheFolder)
{
    TempFolder tmp;
    QSet<QString> seen;
    // Two hundred calls in one folder: each must create a new empty file there, and the set
    // catches any name handed out twice.
    for (int i = 0; i < 200; ++i) {
        const QString path = sys::createTempFile(tmp.path(), QStringLiteral("nc"), QStringLiteral(".tmp"));
        ASSERT_FALSE(path.isEmpty());
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QDir(tmp.path()).absolutePath());
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("nc")));
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".tmp")));
        EXPECT_EQ(info.fileName().size(), 10) << info.fileName().toStdString();  // "nc" + 4 hex + ".tmp"
        EXPECT_FALSE(seen.contains(path));
        seen.insert(path);
    }
}

TEST(TempFileName, NameIsFreeAndNoFileIsLeftBehind)
{
    TempFolder tmp;
    // tempFileName only picks a name, unlike createTempFile above: nothing exists at the path
    // afterwards and the folder stays empty.
    const QString path = sys::tempFileName(tmp.path(), QStringLiteral("rep"), QStringLiteral(".dat"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("rep")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".dat")));
    EXPECT_TRUE(entries(tmp.path()).isEmpty());
}

TEST(TempFileName, SystemTemporaryFolderWhenNoneGiven)
{
    // An empty folder argument means QDir::tempPath(); the file is really created there, so the
    // test removes it itself.
    const QString path = sys::createTempFile(QString(), QStringLiteral("ldg"), QStringLiteral(".tmp"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(QFile::remove(path));
}

TEST(TempFileName, MissingFolderGivesEmpty)
{
    TempFolder tmp;
    // A folder that does not exist makes both functions return an empty string rather than create
    // the folder.
    EXPECT_TRUE(sys::createTempFile(tmp.path() + QStringLiteral("/missing")).isEmpty());
    EXPECT_TRUE(sys::tempFileName(tmp.path() + QStringLiteral("/missing")).isEmpty());
}

// ---------------------------------------------------------------- copy

TEST(CopyFile, KeepsContentsAndModificationTime)
{
    TempFolder tmp;
    const QString from = tmp.path() + QStringLiteral("/source.dat");
    // The target sits in its own subfolder so the final listing can show that copyFile left no
    // temporary or partial file beside copy.dat.
    const QString to = tmp.sub(QStringLiteral("target")) + QStringLiteral("/copy.dat");
    QByteArray data;
    // 300000 bytes of a pattern that changes from byte to byte (i * 7 wrapped to char), so a
    // short, padded or reordered copy fails the contents check.
    for (int i = 0; i < 300000; ++i) {
        data.append(static_cast<char>(i * 7));
    }
    writeFile(from, data);
    // A date well in the past, with nanoseconds.
    const timespec times[2] = {{1500000000, 123456789}, {1262304000, 987654321}};
    // For utimensat times[0] is the access time and times[1] the modification time; only the
    // second, nanoseconds included, is checked on the copy.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(from).constData(), times, 0), 0);
    ::chmod(QFile::encodeName(from).constData(), 0640);

    QString error;
    // overwrite is true although the target does not exist yet; error carries the reason if the
    // copy fails.
    ASSERT_TRUE(sys::copyFile(from, to, true, &error)) << error.toStdString();
    EXPECT_EQ(readFile(to), data);
    const struct stat st = statOf(to);
    // The modification time must match to the nanosecond, and the permission bits 0640 set above
    // must carry over.
    EXPECT_EQ(st.st_mtim.tv_sec, 1262304000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QFileInfo(to).lastModified(), QFileInfo(from).lastModified());
    // Nothing else is left in the target folder.
    EXPECT_EQ(entries(tmp.path() + QStringLiteral("/target")), QStringList{QStringLiteral("copy.dat")});
}

TEST(CopyFile, OverwriteOrRefuseAnExistingTarget)
{
    TempFolder tmp;
    const QString from = tmp.path() + QStringLiteral("/a.txt");
    const QString to = tmp.path() + QStringLiteral("/b.txt");
    writeFile(from, "new");
    writeFile(to, "old contents");

    // With overwrite false an existing target is refused and keeps its contents; with true the
    // same call replaces them.
    EXPECT_FALSE(sys::copyFile(from, to, false));
    EXPECT_EQ(readFile(to), QByteArray("old contents"));

    EXPECT_TRUE(sys::copyFile(from, to, true));
    EXPECT_EQ(readFile(to), QByteArray("new"));

    const QString fresh = tmp.path() + QStringLiteral("/c.txt");
    EXPECT_TRUE(sys::copyFile(from, fresh, false));
    EXPECT_EQ(readFile(fresh), QByteArray("new"));
    // Exactly a.txt, b.txt and c.txt: neither the refused nor the completed copies left anything
    // else.
    EXPECT_EQ(entries(tmp.path()).size(), 3);
}

TEST(CopyFile, FailuresLeaveTheTargetAlone)
{
    TempFolder tmp;
    const QString to = tmp.path() + QStringLiteral("/b.txt");
    writeFile(to, "kept");
    QString error;
    // A missing source fails, fills the error text and leaves the existing target unchanged.
    EXPECT_FALSE(sys::copyFile(tmp.path() + QStringLiteral("/missing.txt"), to, true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(to), QByteArray("kept"));
    // Onto itself.
    EXPECT_FALSE(sys::copyFile(to, to, true));
    EXPECT_EQ(readFile(to), QByteArray("kept"));
    // Into a missing folder.
    EXPECT_FALSE(sys::copyFile(to, tmp.path() + QStringLiteral("/no/such/file.txt")));
    // The failed copy into a missing folder created neither the folder nor any file, so only b.txt
    // remains.
    EXPECT_EQ(entries(tmp.path()), QStringList{QStringLiteral("b.txt")});
}

// ---------------------------------------------------------------- masks

TEST(Mask, WindowsWildcardsWithoutCase)
{
    // Matching ignores case; * matches any run including an empty one, as in nc.dat, but the mask
    // must cover the whole name, so nc1A2B.data and xnc1.dat fail.
    EXPECT_TRUE(sys::maskMatches(QStringLiteral("nc1A2B.dat"), QStringLiteral("nc*.dat")));
    EXPECT_TRUE(sys::maskMatches(QStringLiteral("NC1A2B.DAT"), QStringLiteral("nc*.dat")));
    EXPECT_TRUE(sys::maskMatches(QStringLiteral("nc.dat"), QStringLiteral("nc*.dat")));
    EXPECT_FALSE(sys::maskMatches(QStringLiteral("nc1A2B.data"), QStringLiteral("nc*.dat")));
    EXPECT_FALSE(sys::maskMatches(QStringLiteral("xnc1.dat"), QStringLiteral("nc*.dat")));
    // ? stands for exactly one character: rep1.tmp matches, rep12.tmp and rep.tmp do not.
    EXPECT_TRUE(sys::maskMatches(QStringLiteral("rep1.tmp"), QStringLiteral("rep?.tmp")));
    EXPECT_FALSE(sys::maskMatches(QStringLiteral("rep12.tmp"), QStringLiteral("rep?.tmp")));
    EXPECT_FALSE(sys::maskMatches(QStringLiteral("rep.tmp"), QStringLiteral("rep?.tmp")));
    // *.* also matches a name without a dot, and * runs across dots, so a.b.c matches both * and
    // *.c.
    EXPECT_TRUE(sys::maskMatches(QStringLiteral("noext"), QStringLiteral("*.*")));
    EXPECT_TRUE(sys::maskMatches(QStringLiteral("a.b.c"), QStringLiteral("*")));
    EXPECT_TRUE(sys::maskMatches(QStringLiteral("a.b.c"), QStringLiteral("*.c")));
    // Brackets are literal characters, not a set: [x].RTM matches [x].rtm and not x.rtm.
    EXPECT_TRUE(sys::maskMatches(QStringLiteral("[x].rtm"), QStringLiteral("[x].RTM")));
    EXPECT_FALSE(sys::maskMatches(QStringLiteral("x.rtm"), QStringLiteral("[x].rtm")));
    // With several stars the mask must still end where the name ends: aXbXcd fails a*b*c because
    // of the trailing d.
    EXPECT_TRUE(sys::maskMatches(QStringLiteral("aXbXc"), QStringLiteral("a*b*c")));
    EXPECT_FALSE(sys::maskMatches(QStringLiteral("aXbXcd"), QStringLiteral("a*b*c")));
}

TEST(DeleteByMask, RemovesOnlyMatchingFiles)
{
    TempFolder tmp;
    const QString dir = tmp.path();
    // Eight files; *.dat should take a.dat, B.DAT and .hidden.dat (case ignored, hidden names
    // included) but not c.dat.bak.
    for (const char* name : {"a.dat", "B.DAT", ".hidden.dat", "c.dat.bak", "rep1.tmp", "REP22.TMP", "report.txt",
                             "xrep1.tmp"}) {
        writeFile(dir + QLatin1Char('/') + QLatin1String(name), "x");
    }
    tmp.sub(QStringLiteral("sub.dat"));  // a folder fitting the mask stays
    // inner.dat inside the matching folder must survive, so a non-recursive call neither removes
    // sub.dat nor looks inside it.
    writeFile(dir + QStringLiteral("/sub.dat/inner.dat"), "x");
    ::chmod(QFile::encodeName(dir + QStringLiteral("/a.dat")).constData(), 0444);  // read-only goes too

    // The return value is the number of files deleted: 3, the read-only a.dat among them.
    EXPECT_EQ(sys::deleteByMask(dir, QStringLiteral("*.dat")), 3);
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("REP22.TMP"), QStringLiteral("c.dat.bak"),
                                         QStringLiteral("rep1.tmp"), QStringLiteral("report.txt"),
                                         QStringLiteral("sub.dat"), QStringLiteral("xrep1.tmp")}));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/sub.dat/inner.dat")));

    // A trailing slash on the folder is accepted; rep*.tmp takes rep1.tmp and REP22.TMP (2), while
    // xrep1.tmp with its leading x stays.
    EXPECT_EQ(sys::deleteByMask(dir + QLatin1Char('/'), QStringLiteral("rep*.tmp")), 2);
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("c.dat.bak"), QStringLiteral("report.txt"),
                                         QStringLiteral("sub.dat"), QStringLiteral("xrep1.tmp")}));

    // No match and a missing folder both return 0 rather than failing.
    EXPECT_EQ(sys::deleteByMask(dir, QStringLiteral("*.zip")), 0);
    EXPECT_EQ(sys::deleteByMask(dir + QStringLiteral("/missing"), QStringLiteral("*.*")), 0);
}

TEST(DeleteByMask, RecursiveRemovesEmptiedFolders)
{
    TempFolder tmp;
    const QString dir = tmp.path();
    // Layout: top.tmp, one/a.tmp, one/two/b.TMP, keep/c.tmp beside keep/d.txt, and .hidden/e.tmp.
    tmp.sub(QStringLiteral("one/two"));
    tmp.sub(QStringLiteral("keep"));
    tmp.sub(QStringLiteral(".hidden"));
    writeFile(dir + QStringLiteral("/top.tmp"), "x");
    writeFile(dir + QStringLiteral("/one/a.tmp"), "x");
    writeFile(dir + QStringLiteral("/one/two/b.TMP"), "x");
    writeFile(dir + QStringLiteral("/keep/c.tmp"), "x");
    writeFile(dir + QStringLiteral("/keep/d.txt"), "x");
    writeFile(dir + QStringLiteral("/.hidden/e.tmp"), "x");

    // Recursive deletion counts 4 files: top.tmp, a.tmp, b.TMP and c.tmp; the hidden folder is not
    // entered, so e.tmp stays.
    EXPECT_EQ(sys::deleteByMask(dir, QStringLiteral("*.tmp"), true), 4);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/one")));
    EXPECT_EQ(entries(dir + QStringLiteral("/keep")), QStringList{QStringLiteral("d.txt")});
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/.hidden/e.tmp")));
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral(".hidden"), QStringLiteral("keep")}));
}

TEST(DeleteByMask, MaskWithAFolderPart)
{
    TempFolder tmp;
    tmp.sub(QStringLiteral("data"));
    writeFile(tmp.path() + QStringLiteral("/data/x.blb"), "x");
    writeFile(tmp.path() + QStringLiteral("/y.blb"), "x");
    EXPECT_EQ(sys::deleteByMask(tmp.path(), QStringLiteral("data/*.blb")), 1);
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + QStringLiteral("/y.blb")));
    // With an empty folder argument the mask may itself be an absolute path; the upper-case BLB
    // still matches y.blb.
    EXPECT_EQ(sys::deleteByMask(QString(), tmp.path() + QStringLiteral("/*.BLB")), 1);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/y.blb")));
}

// ---------------------------------------------------------------- one-line files

TEST(LineFile, MissingFileGivesTheDefault)
{
    TempFolder tmp;
    // A missing file, or one inside a missing folder, gives back the supplied default instead of
    // throwing.
    EXPECT_EQ(sys::readLineFile(tmp.path() + QStringLiteral("/version.chk"), QStringLiteral("AlwaysCheck")),
              QStringLiteral("AlwaysCheck"));
    EXPECT_EQ(sys::readLineFile(tmp.path() + QStringLiteral("/missing/version.chk"), QStringLiteral("x")),
              QStringLiteral("x"));
}

TEST(LineFile, RoundTripReplacesTheWholeFile)
{
    TempFolder tmp;
    const QString path = tmp.path() + QStringLiteral("/version.chk");
    // Writing a shorter line after a longer one must leave only the new text, so the whole file is
    // replaced rather than overwritten in place.
    sys::writeLineFile(path, QStringLiteral("2023.1.03 and more"));
    EXPECT_EQ(sys::readLineFile(path, QStringLiteral("AlwaysCheck")), QStringLiteral("2023.1.03 and more"));
    sys::writeLineFile(path, QStringLiteral("2023.1.03"));
    EXPECT_EQ(sys::readLineFile(path, QStringLiteral("AlwaysCheck")), QStringLiteral("2023.1.03"));
    // On disk the text is followed by exactly one newline character.
    EXPECT_EQ(readFile(path), QByteArray("2023.1.03\n"));
    // Non-ASCII text comes back unchanged; here the default argument is left out.
    sys::writeLineFile(path, QStringLiteral("Überprüfung ✓"));
    EXPECT_EQ(sys::readLineFile(path), QStringLiteral("Überprüfung ✓"));
    // No temporary files are left beside it.
    EXPECT_EQ(entries(tmp.path()), QStringList{QStringLiteral("version.chk")});
}

TEST(LineFile, ReadsOnlyTheFirstLine)
{
    TempFolder tmp;
    const QString path = tmp.path() + QStringLiteral("/lines.txt");
    // Only the first line is returned, without its CR LF; a file with no line break returns its
    // whole content.
    writeFile(path, "first\r\nsecond\r\n");
    EXPECT_EQ(sys::readLineFile(path, QStringLiteral("d")), QStringLiteral("first"));
    writeFile(path, "only");
    EXPECT_EQ(sys::readLineFile(path, QStringLiteral("d")), QStringLiteral("only"));
    // An existing empty file gives an empty string, not the default: the default applies only when
    // the file is missing.
    writeFile(path, "");
    EXPECT_EQ(sys::readLineFile(path, QStringLiteral("d")), QString());
}

TEST(LineFile, FileErrorsPassToTheCaller)
{
    TempFolder tmp;
    const QString folder = tmp.sub(QStringLiteral("afolder"));
    // A folder at the path makes reading and writing throw sys::FileError, and writing into a
    // missing folder throws too, whereas reading there falls back to the default.
    EXPECT_THROW(sys::readLineFile(folder, QStringLiteral("d")), sys::FileError);
    EXPECT_THROW(sys::writeLineFile(folder, QStringLiteral("x")), sys::FileError);
    EXPECT_THROW(sys::writeLineFile(tmp.path() + QStringLiteral("/missing/version.chk"), QStringLiteral("x")),
                 sys::FileError);
    try {
        sys::writeLineFile(tmp.path() + QStringLiteral("/missing/version.chk"), QStringLiteral("x"));
    } catch (const sys::FileError& e) {
        // The error text must name the file, here version.chk.
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("version.chk")));
    }
}

// ---------------------------------------------------------------- own files

// A file the program opens as its own is opened only as a plain file with
// one name: a link or a second name planted under it is refused before
// anything is written, truncating included.
TEST(OwnFile, LinksAndSecondNamesAreRefusedBeforeAnythingIsCut)
{
    TempFolder tmp;
    const QString target = tmp.path() + QStringLiteral("/someone-elses.txt");
    const QByteArray kept = "kept as it was";
    // Every open mode meets every planted kind of name, so both truncating and non-truncating
    // modes are tried against a hard and a symbolic link.
    const struct {
        const char* name;
        int flags;
    } opens[] = {
        {"read", O_RDONLY},
        {"write", O_WRONLY},
        {"write, cut", O_WRONLY | O_TRUNC},
        {"make or cut", O_WRONLY | O_CREAT | O_TRUNC},
    };
    // Each planting function makes own.dat another name for target; errnoWanted is the errno
    // openOwnFile must leave: EMLINK for a second hard link, ELOOP for a symbolic link.
    const struct {
        const char* name;
        int (*plant)(const char* target, const char* at);
        int errnoWanted;
    } plants[] = {
        {"hard link", [](const char* t, const char* at) { return ::link(t, at); }, EMLINK},
        {"symbolic link", [](const char* t, const char* at) { return ::symlink(t, at); }, ELOOP},
    };
    for (const auto& p : plants) {
        for (const auto& o : opens) {
            SCOPED_TRACE(std::string(p.name) + ", " + o.name);
            // The target is rewritten and own.dat removed in every round, so each combination
            // starts from the same kept contents and a free name.
            writeFile(target, kept);
            const QString own = tmp.path() + QStringLiteral("/own.dat");
            QFile::remove(own);
            ASSERT_EQ(p.plant(QFile::encodeName(target).constData(), QFile::encodeName(own).constData()), 0);
            // errno is cleared before the call and read straight after it, so err comes from
            // openOwnFile and from nothing later.
            errno = 0;
            const int fd = sys::openOwnFile(own, o.flags);
            const int err = errno;
            // A descriptor opened by mistake is closed before the checks so a failing case does
            // not leak it.
            if (fd >= 0) ::close(fd);
            EXPECT_LT(fd, 0);
            EXPECT_EQ(err, p.errnoWanted);
            // Unchanged contents show that not even O_TRUNC cut the target through the planted
            // name.
            EXPECT_EQ(readFile(target), kept);
        }
    }
    // A plain file of its own is cut as asked.
    const QString plain = tmp.path() + QStringLiteral("/plain.dat");
    writeFile(plain, "old contents");
    // A plain file with a single name opens, and O_TRUNC cuts it to zero bytes, so the refusals
    // above come from the links alone.
    const int fd = sys::openOwnFile(plain, O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(QFileInfo(plain).size(), 0);
}
