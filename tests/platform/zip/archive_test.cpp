#include "platform/zip/archive.h"
#include "tests/support/tempfolder.h"
#include "tests/support/zipentries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {

// What the archive layer reports: each entry's step, the positions.
struct Reports : ui::ProgressSink {
    QStringList steps;
    int positions = 0;
    int lastPosition = -1;
    void step(const QString& Text) override { steps << Text; }
    void position(int Position, int Maximum) override
    {
        EXPECT_EQ(Maximum, 100);
        ++positions;
        lastPosition = Position;
    }
    void logLine(const QString&) override {}
};

using testsupport::readFile;
using testsupport::writeFile;

using testsupport::zipEntries;

// An archive written by libzip directly, with entries named as given.
void rawArchive(const QString& Archive, const QStringList& Names)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(Archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    static const char text[] = "contents";
    for (const QString& n : Names) {
        zip_source_t* s = zip_source_buffer(z, text, sizeof text - 1, 0);
        zip_file_add(z, n.toUtf8().constData(), s, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

const QStringList kMasks{"*.dat", "*.idx", "*.blb", "*.daf", "*.rtm", "*.ini", "*.chk", "*.jpg"};

}  // namespace

TEST(ZipArchive, TakesTopLevelFilesOfTheMasksUnderBareNamesDeflated)
{
    testsupport::TempFolder t;
    const QString dir = t.sub("co");
    for (const char* n : {"tables.dat", "REPINV.RTM", "tavin.ini", "version.chk", "logo.jpg", "sign.png", "old.zip", ".x.dat", "b.DAT"})
        writeFile(dir + "/" + n, QByteArray(5000, 'a') + n);
    QDir(dir).mkpath("sub");
    writeFile(dir + "/sub/inner.dat", "inner");

    const QVector<archive::Entry> files = archive::matchingFiles(dir, kMasks);
    QStringList names;
    for (const auto& e : files) names << e.name;
    // Mask order, each file once, letter case ignored, hidden and sub-folder files left out.
    EXPECT_EQ(names, QStringList({"b.DAT", "tables.dat", "REPINV.RTM", "tavin.ini", "version.chk", "logo.jpg"}));

    Reports written;
    const QString archive = t.path() + "/out.zip";
    EXPECT_EQ(archive::writeArchive(archive, files, written), 6);
    EXPECT_EQ(written.steps.size(), 6);
    EXPECT_TRUE(written.steps.first().endsWith("/co/b.DAT"));
    EXPECT_GT(written.positions, 6);
    EXPECT_EQ(written.lastPosition, 100);
    const auto listed = zipEntries(archive);
    ASSERT_EQ(listed.size(), 6u);
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].name, names[static_cast<int>(i)]);
        EXPECT_EQ(listed[i].method, ZIP_CM_DEFLATE);
    }
    // No working file is left beside the archive.
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files), QStringList({"out.zip"}));

    // Read back whole and extracted by mask, byte for byte.
    const auto checked = archive::checkArchive(archive);
    EXPECT_EQ(checked.size(), 6);
    const QString dest = t.sub("dest");
    Reports extracted;
    const int n = archive::extractArchive(archive, dest, {"*.dat", "*.rtm"}, extracted);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(extracted.steps, QStringList({dest + "/b.DAT", dest + "/tables.dat", dest + "/REPINV.RTM"}));
    EXPECT_EQ(extracted.lastPosition, 100);
    EXPECT_EQ(readFile(dest + "/b.DAT"), readFile(dir + "/b.DAT"));
    EXPECT_EQ(readFile(dest + "/REPINV.RTM"), readFile(dir + "/REPINV.RTM"));
    EXPECT_EQ(readFile(dest + "/tables.dat"), readFile(dir + "/tables.dat"));
    EXPECT_FALSE(QFile::exists(dest + "/tavin.ini"));
}

TEST(ZipArchive, StreamedEntryTakesItsBytesFromTheCaller)
{
    testsupport::TempFolder t;
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) bytes += char('a' + i % 26);
    archive::Entry e;
    e.name = "tables.dat";
    e.size = bytes.size();
    e.read = [&](qint64 off, char* buf, qint64 len) {
        memcpy(buf, bytes.constData() + off, static_cast<size_t>(len));
        return true;
    };
    const QString archive = t.path() + "/s.zip";
    ASSERT_EQ(archive::writeArchive(archive, {e}), 1);
    // Either way of extracting gives each entry's SHA-256 as written.
    const QByteArray sha = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    QHash<QString, QByteArray> hashed;
    archive::extractArchive(archive, t.path(), {"*.dat"}, {}, true, &hashed);
    EXPECT_EQ(readFile(t.path() + "/tables.dat"), bytes);
    EXPECT_EQ(hashed, (QHash<QString, QByteArray>{{"tables.dat", sha}}));
    // Extracted without syncing, the same bytes; their CRC, taken in pieces,
    // is the one the archive lists.
    const QString staged = t.sub("staged");
    hashed.clear();
    archive::extractArchive(archive, staged, {"*.dat"}, {}, false, &hashed);
    EXPECT_EQ(readFile(staged + "/tables.dat"), bytes);
    EXPECT_EQ(hashed, (QHash<QString, QByteArray>{{"tables.dat", sha}}));
    const quint32 crc = archive::crc32(archive::crc32(0, bytes.constData(), 777), bytes.constData() + 777, bytes.size() - 777);
    EXPECT_EQ(crc, archive::listArchive(archive).value(0).crc);
    // The manifest's hash, taken in pieces, is the same; it starts afresh
    // after each result.
    archive::Sha256 pieces;
    pieces.addData(bytes.constData(), 777);
    pieces.addData(bytes.constData() + 777, bytes.size() - 777);
    EXPECT_EQ(pieces.hexResult(), sha);
    EXPECT_EQ(pieces.hexResult(), QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(archive::Sha256::hexOf(bytes), sha);

    // A reader that fails leaves no archive.
    e.read = [](qint64, char*, qint64) { return false; };
    const QString failed = t.path() + "/f.zip";
    EXPECT_THROW(archive::writeArchive(failed, {e}), archive::Error);
    EXPECT_FALSE(QFile::exists(failed));
}

TEST(ZipArchive, TargetThatCannotBeWrittenGivesAnErrorAndNoFile)
{
    testsupport::TempFolder t;
    writeFile(t.path() + "/a.dat", QByteArray(100, 'x'));
    const auto files = archive::matchingFiles(t.path(), {"*.dat"});
    // A folder nobody may create files in (not even the superuser), and a
    // target name taken by a folder, which fails only at the final rename.
    EXPECT_THROW(archive::writeArchive("/proc/ledgro-test.zip", files), archive::Error);
    EXPECT_FALSE(QFile::exists("/proc/ledgro-test.zip"));
    QDir(t.path()).mkpath("taken.zip");
    EXPECT_THROW(archive::writeArchive(t.path() + "/taken.zip", files), archive::Error);
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.dat"}));
}

// A link planted as the archive's working file, however quickly after the
// stale one is removed, is never written through: each write either makes
// the archive or is refused naming the link, and its target stays as it was.
TEST(ZipArchive, ALinkPlantedAsTheWorkingFileIsNeverWrittenThrough)
{
    testsupport::TempFolder t;
    writeFile(t.path() + "/a.dat", QByteArray(20000, 'x'));
    const auto files = archive::matchingFiles(t.path(), {"*.dat"});
    const QString victim = t.sub("elsewhere") + "/victim";
    writeFile(victim, "kept");
    const QString archive = t.sub("backup") + "/C.ZIP";
    const QByteArray part = QFile::encodeName(t.path() + "/backup/.C.ZIP.part");
    const QByteArray target = QFile::encodeName(victim);
    std::atomic<bool> done{false};
    std::thread planter([&] {
        while (!done) ::symlink(target.constData(), part.constData());
    });
    int made = 0, refused = 0;
    for (int i = 0; i < 200; ++i) {
        try {
            archive::writeArchive(archive, files);
            ++made;
        } catch (const archive::Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("symbolic link")) << e.what();
            ++refused;
        }
        EXPECT_EQ(readFile(victim), QByteArray("kept"));
    }
    done = true;
    planter.join();
    EXPECT_EQ(made + refused, 200);
}

TEST(ZipArchive, DamagedOrUnsafeArchivesAreRefusedWhole)
{
    testsupport::TempFolder t;
    const QString dir = t.sub("co");
    QByteArray big;
    for (int i = 0; i < 200000; ++i) big += char(i * 7 % 251);
    writeFile(dir + "/tables.dat", big);
    const QString good = t.path() + "/good.zip";
    archive::writeArchive(good, archive::matchingFiles(dir, {"*.dat"}));
    const QByteArray bytes = readFile(good);

    struct Case {
        const char* what;
        QByteArray content;
        QStringList names;  // written by libzip instead when given
    };
    QByteArray flipped = bytes;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    const std::vector<Case> cases{
        {"truncated at half", bytes.left(bytes.size() / 2), {}},
        {"one byte flipped in an entry", flipped, {}},
        {"a text file", "this is not an archive\n", {}},
        {"parent folder", {}, {"../x.dat"}},
        {"sub-folder", {}, {"sub/x.dat"}},
        {"backslash", {}, {"sub\\x.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = t.path() + "/case.zip";
        QFile::remove(path);
        if (c.names.isEmpty()) {
            writeFile(path, c.content);
        } else {
            rawArchive(path, c.names);
        }
        EXPECT_THROW(archive::checkArchive(path), archive::Error);
        const QString dest = t.sub(QString("dest-%1").arg(&c - cases.data()));
        if (!c.names.isEmpty()) {
            EXPECT_THROW(archive::extractArchive(path, dest, {"*.dat"}), archive::Error);
        }
        EXPECT_TRUE(QDir(dest).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(QFile::exists(t.path() + "/x.dat"));
    }

    // An archive without entries is whole, and empty.
    const QString empty = t.path() + "/empty.zip";
    EXPECT_EQ(archive::writeArchive(empty, {}), 0);
    EXPECT_TRUE(archive::checkArchive(empty).isEmpty());
}

// A restore's staged files are made new: a link planted in the staging folder
// under an entry's name is refused by its name, and its target is left as
// it was.
TEST(ZipArchive, StagedExtractionRefusesALinkInAFilesPlace)
{
    testsupport::TempFolder t;
    archive::Entry e;
    e.name = "tables.dat";
    const QByteArray bytes = "the archive's bytes";
    e.size = bytes.size();
    e.read = [&](qint64 off, char* buf, qint64 len) {
        memcpy(buf, bytes.constData() + off, static_cast<size_t>(len));
        return true;
    };
    const QString archive = t.path() + "/s.zip";
    ASSERT_EQ(archive::writeArchive(archive, {e}), 1);
    const QString target = t.path() + "/target";
    testsupport::writeFile(target, "somebody else's file");
    const QString staged = t.sub("staged");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(staged + "/tables.dat").constData()), 0);
    try {
        archive::extractArchive(archive, staged, {"*.dat"}, {}, false);
        ADD_FAILURE() << "extracted through the link";
    } catch (const archive::Error& err) {
        EXPECT_TRUE(err.text().contains(staged + "/tables.dat is a symbolic link")) << err.text().toStdString();
    }
    EXPECT_EQ(testsupport::readFile(target), "somebody else's file");
}
