/*
 * Exercises backup and restore of a company folder through RunBackup and RunRestore. The tests
 * check each archive's entries, the progress lines, the user-log rows and the prefer fields that
 * these calls record. The fixture seeds a company named Test Co and a backups sub-folder. Most
 * tests make a backup, change the live books, restore, then compare SHA-256 maps of the data
 * folder taken by folderHashes. Local helpers read archives into memory and write them back
 * altered to build damaged, mixed or manifest-less archives, and fault injection and SQL triggers
 * make file and engine writes fail on purpose.
 */
#include "maintenance/backup.h"
#include "platform/db/tablefiles.h"
#include "platform/sys/fileops.h"
#include "platform/zip/archive.h"
#include "services/moduleaccess.h"
#include "tests/support/companyfixture.h"
#include "tests/support/tempfolder.h"
#include "tests/support/zipentries.h"
#include "tests/support/progresslog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

#include <atomic>
#include <map>
#include <thread>

#include <zip.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Every file of a folder (sub-folders too) by relative name, as a hash.
std::map<QString, QByteArray> folderHashes(const QString& Folder)
{
    // Keys are paths relative to Folder, joined with "/", so a nested file shows up as e.g.
    // "sub/inner.dat"; values are SHA-256 digests, so comparing two maps finds any added, removed
    // or changed file.
    std::map<QString, QByteArray> out;
    QDir dir(Folder);
    // Hidden entries are included so a file such as .x.dat or a leftover staging folder changes
    // the map; dot and dot-dot are left out to keep the recursion from looping.
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (f.isDir()) {
            // Recurses into the sub-folder and puts its name in front of each key the inner call
            // returns.
            for (auto& [k, v] : folderHashes(f.filePath())) out[f.fileName() + "/" + k] = v;
        } else {
            out[f.fileName()] = QCryptographicHash::hash(readFile(f.filePath()), QCryptographicHash::Sha256);
        }
    }
    return out;
}

using testsupport::zipEntries;

// A restore as the user who agreed to the archive's company runs it: the
// tests mark states by renaming the company.
RestoreOutcome restoreAgreeing(const QString& Archive, const QString& Name, const ui::Progress& P = {}, RestoreOptions O = {})
{
    // OtherCompanyQuestion writes the archive's company into O.otherCompany, so RunRestore sees
    // that company as agreed and does not refuse only because the names differ; other checks still
    // apply.
    OtherCompanyQuestion(Archive, Name, &O.otherCompany);
    return RunRestore(Archive, Name, P, O);
}

}  // namespace

// Fixture for the backup tests; it adds a backups folder under the test's temporary folder and a
// prefer row, on top of the company folder that CompanyFixture provides.
class BackupTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Logging stays on because several tests count BACKUP and RESTORE rows in userlog.
        Settings[slot::LogUser] = true;
        // Both flags start false so a test can tell that a successful backup set them and a failed
        // one left them as they were.
        Settings[slot::BackupMade] = false;
        Settings[slot::BackupThisRun] = false;
        // The company name Test Co is the state that a later restore of an untouched backup brings
        // back.
        sql("insert into prefer (coname) values ('Test Co')");
        // Archives are written here, outside DataDir, so that a backup does not pick up earlier
        // archives.
        out_ = temp_.sub("backups");
    }
    // The company folder as a user's would be: templates, settings, pictures.
    void furnish()
    {
        // The first six files are all at the top level and differ in extension or case, and the
        // test below expects only four of them in the archive. The hidden file and the sub-folder
        // file check what is skipped.
        writeFile(DataDir + "/repInv.rtm", "template");
        writeFile(DataDir + "/tavin.ini", "[a]\nb=1\n");
        writeFile(DataDir + "/version.chk", "2023.1.03\n");
        writeFile(DataDir + "/logo.jpg", QByteArray(3000, 'j'));
        writeFile(DataDir + "/ADMIN.png", "png");
        writeFile(DataDir + "/old.zip", "zip");
        writeFile(DataDir + "/.x.dat", "hidden");
        QDir(DataDir).mkpath("sub");
        writeFile(DataDir + "/sub/inner.dat", "inner");
    }
    // The archive name that the last backup or restore stored in prefer.
    QString lastBackup() { return scalar("select lastbackup from prefer").toString(); }
    // Counts user-log rows written by restores; a refused restore must leave this count at zero.
    int restoreRows() { return scalar("select count(*) from userlog where action='RESTORE'").toInt(); }
    QString out_;
};

// Checks which files of the furnished folder a backup takes, in what order, and what it records.
TEST_F(BackupTest, ArchiveHoldsTheTopLevelFilesOfTheEightMasks)
{
    furnish();
    const QString archive = out_ + "/B.ZIP";
    testsupport::ProgressLog progress;
    // Bound by reference, so it shows the lines that RunBackup appends to the log below.
    const QStringList& lines = progress.lines;
    const BackupOutcome o = RunBackup(archive, "B.ZIP", progress);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    QStringList names;
    for (const auto& e : zipEntries(archive)) {
        names << e.name;
        // Each entry must be stored compressed with deflate, whatever its size.
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name.toStdString();
    }
    // The exact list also fixes the order: the two table files first, then the kept files, then
    // the manifest last. ADMIN.png, old.zip, .x.dat and sub/inner.dat are expected to be left out.
    EXPECT_EQ(names, QStringList({"secure.dat", "tables.dat", "repInv.rtm", "tavin.ini", "version.chk", "logo.jpg", "manifest.json"}));
    // Every entry counted, the manifest too; each file named as it is.
    EXPECT_EQ(o.count, 7);
    // The first two progress lines come from cleanup steps that run before any file is archived.
    EXPECT_EQ(lines.first(), "Deleting Temporary Files ... Done");
    EXPECT_EQ(lines.at(1), "Cleaning Up User Logs ... Done");
    EXPECT_TRUE(lines.contains("Processing " + DataDir + "/repInv.rtm ..."));
    EXPECT_TRUE(lines.contains("Processing manifest.json ..."));
    // One Processing line per archived entry, 7 here, which matches o.count.
    EXPECT_EQ(lines.filter(QRegularExpression("^Processing ")).size(), 7);
    EXPECT_EQ(progress.gauge, 100) << "the last file written whole";
    EXPECT_EQ(Settings[slot::BackupMade].toBool(), true);
    EXPECT_EQ(Settings[slot::BackupThisRun].toBool(), true);
    EXPECT_EQ(lastBackup(), "B.ZIP");
    EXPECT_EQ(scalar("select remarks from userlog where action='BACKUP'").toString(), "B.ZIP");
    // The archived pair opens and is whole.
    const QString dest = temp_.sub("dest");
    // Only the two table files are extracted; checkTableFiles returns an empty string when the
    // pair opens and passes its checks.
    archive::extractArchive(archive, dest, {"*.dat"});
    EXPECT_EQ(db::checkTableFiles(dest), QString());
}

// Pins the user-visible wording, including singular and plural forms, and how typed backup names
// are turned into file names.
TEST_F(BackupTest, MessagesAndNamesAsTheUserSeesThem)
{
    EXPECT_EQ(BackupMessage(1), "Backup of 1 data file completed successfully");
    EXPECT_EQ(BackupMessage(6), "Backup of 6 data files completed successfully");
    RestoreOutcome r;
    r.restored = 6;
    EXPECT_EQ(RestoreMessage(r), "Restore of 6 data files completed successfully");
    r.notRestored = 1;
    // With one file not restored the message says "file was" and "the file"; with two, as below,
    // it uses the plural forms.
    EXPECT_EQ(RestoreMessage(r), "Restore process NOT COMPLETE! 1 data file was not restored.\nIt is probably because someone has the file opened.\n"
                                 "Please fix the problem and perform the restore again.");
    r.notRestored = 2;
    EXPECT_EQ(RestoreMessage(r), "Restore process NOT COMPLETE! 2 data files were not restored.\nIt is probably because someone has the files opened.\n"
                                 "Please fix the problem and perform the restore again.");

    // The default name is TAVINDAT_ followed by the date and the time as hhmmss: 17:45:02 becomes
    // 174502.
    EXPECT_EQ(DefaultBackupFileName(QDateTime(QDate(2024, 3, 31), QTime(17, 45, 2))), "TAVINDAT_2024-03-31_174502.ZIP");
    const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5));
    struct Case {
        QString typed;
        bool restore;
        QString name, warning;
    };
    const QString missing = out_ + "/NONE.ZIP";
    // Typed names are upper-cased and given .ZIP when they lack it. An empty name falls back to
    // the default for now. A path whose folder cannot be used gets a warning. A restore name is
    // looked up in out_ and warns when no file exists there.
    const std::vector<Case> cases{
        {"mybak", false, "MYBAK.ZIP", ""},
        {"mybak.zip", false, "MYBAK.ZIP", ""},
        {"", false, "TAVINDAT_2024-01-02_030405.ZIP", ""},
        {out_ + "/Sub.Zip", false, out_ + "/SUB.ZIP", ""},
        {"/proc/none/x", false, "/proc/none/X.ZIP", "File name /proc/none/X.ZIP is not valid"},
        {"none", true, "NONE.ZIP", "File " + missing + " not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const BackupNameCheck k = CheckBackupFileName(c.typed, out_, c.restore, now);
        EXPECT_EQ(k.name, c.name);
        EXPECT_EQ(k.warning, c.warning);
    }
    EXPECT_EQ(BackupArchivePath("MYBAK.ZIP", out_), out_ + "/MYBAK.ZIP");
    // An empty folder choice resolves to the company's own data folder.
    EXPECT_EQ(BackupFolder(""), DataDir);
}

// Runs the trimming twice: with 8 rows and a limit of 5 the oldest 3 go, and with 3 rows nothing
// goes.
TEST_F(BackupTest, UserLogKeepsItsNewestLogLinesRows)
{
    for (int rows : {8, 3}) {
        SCOPED_TRACE(rows);
        // Clears earlier rows so that only this pass's ROW rows are counted.
        sql("delete from userlog");
        for (int i = 1; i <= rows; ++i) WriteUserLog("Test", "ROW", QString::number(i));
        Settings[slot::LogLines] = 5;
        ASSERT_TRUE(RunBackup(out_ + "/L.ZIP", "L.ZIP").ok);
        QStringList kept;
        for (const auto& r : sql("select remarks from userlog where action='ROW' order by record").rows) kept << r.value(0).toString();
        // Ordered by record, so "4".."8" shows that the newest five were kept, not any five.
        EXPECT_EQ(kept, rows == 8 ? QStringList({"4", "5", "6", "7", "8"}) : QStringList({"1", "2", "3"}));
    }
}

// Backs up while another connection commits in a loop, then checks that the archived table pair is
// still consistent.
TEST_F(BackupTest, PairStaysConsistentWhileAnotherWorkstationCommits)
{
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread other([&] {
        db::Database d(QString(), DataDir);
        // A private connection acts as a separate workstation with its own handle on the files.
        d.setPrivate(true);
        d.connect();
        while (!stop) {
            try {
                db::Transaction t(d);
                for (int i = 0; i < 20; ++i)
                    db::runSql(d, "insert into userlog (module, action, remarks) values ('Other', 'SAVE', :r)", {{"r", QString(90, 'x')}});
                // A no-op update that still writes to the table holding prefer, so each commit
                // changes both table files.
                db::runSql(d, "update prefer set lastbackupdate=lastbackupdate");
                t.commit();
                ++saves;
            } catch (const db::Error&) {
            }
        }
    });
    while (saves < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const BackupOutcome o = RunBackup(out_ + "/C.ZIP", "C.ZIP");
    stop = true;
    // Joined before any assertion so that the thread never outlives the database it uses.
    other.join();
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    const QString dest = temp_.sub("dest");
    archive::extractArchive(out_ + "/C.ZIP", dest, {"*.dat"});
    EXPECT_EQ(db::checkTableFiles(dest), QString());
}

// A backup into a path under /proc cannot be created; the test expects no archive and no flag or
// prefer change.
TEST_F(BackupTest, FailedBackupLeavesNoArchiveAndChangesNothing)
{
    const QString before = lastBackup();
    const BackupOutcome o = RunBackup("/proc/ledgro/F.ZIP", "/proc/ledgro/F.ZIP");
    EXPECT_FALSE(o.ok);
    // The error must name the target path so the user can see which file failed.
    EXPECT_TRUE(o.error.contains("/proc/ledgro/F.ZIP")) << o.error.toStdString();
    EXPECT_FALSE(QFile::exists("/proc/ledgro/F.ZIP"));
    EXPECT_FALSE(Settings[slot::BackupMade].toBool());
    EXPECT_FALSE(Settings[slot::BackupThisRun].toBool());
    EXPECT_EQ(lastBackup(), before);
}

// Restores over changed books while two other connections are open, and checks files, rows and
// both connections afterwards.
TEST_F(BackupTest, RestorePutsEveryArchivedFileBack)
{
    furnish();
    sql("update prefer set coname='Before Ltd'");
    sql("insert into area (code, name) values ('N1', 'North')");
    const QString archive = out_ + "/R.ZIP";
    ASSERT_TRUE(RunBackup(archive, "R.ZIP").ok);
    // Taken right after the backup, so it holds the hashes of the files as they were archived.
    auto atBackup = folderHashes(DataDir);

    // Another workstation has the folder open, idle.
    db::Database other(QString(), DataDir);
    other.setPrivate(true);
    other.connect();
    // Reading once makes this connection hold the files that the restore is about to replace.
    EXPECT_EQ(db::runSql(other, "select coname from prefer").rows.value(0).value(0).toString(), "Before Ltd");

    sql("update prefer set coname='After Ltd'");
    sql("update area set name='Changed' where code='N1'");
    sql("insert into area (code, name) values ('S1', 'South')");
    // Deleting, rewriting and adding files checks that a restore puts archived files back;
    // ADMIN.png was not archived, so it keeps its new bytes.
    QFile::remove(DataDir + "/repInv.rtm");
    writeFile(DataDir + "/tavin.ini", "[changed]\n");
    writeFile(DataDir + "/ADMIN.png", "new png");

    // A second database of this program on the folder (a window's own),
    // connected to the files about to be replaced.
    db::Database second("BackupTestSecond", DataDir);
    EXPECT_EQ(db::runSql(second, "select coname from prefer").rows.value(0).value(0).toString(), "After Ltd");

    testsupport::ProgressLog progress;
    const QStringList& lines = progress.lines;
    const RestoreOutcome r = restoreAgreeing(archive, "R.ZIP", progress);
    ASSERT_FALSE(r.refused) << r.error.toStdString();
    // Six data files: the two table files and four kept files; manifest.json is not counted.
    EXPECT_EQ(RestoreMessage(r), "Restore of 6 data files completed successfully");
    const auto now = folderHashes(DataDir);
    for (const char* n : {"repInv.rtm", "tavin.ini", "version.chk", "logo.jpg"}) EXPECT_EQ(now.at(n), atBackup.at(n)) << n;
    EXPECT_EQ(readFile(DataDir + "/ADMIN.png"), "new png");
    // Files that were never archived are left in place rather than removed.
    EXPECT_EQ(readFile(DataDir + "/sub/inner.dat"), "inner");
    EXPECT_TRUE(lines.contains("Processing " + DataDir + "/tables.dat ..."));

    EXPECT_EQ(scalar("select coname from prefer").toString(), "Before Ltd");
    EXPECT_EQ(scalar("select name from area where code='N1'").toString(), "North");
    EXPECT_EQ(scalar("select count(*) from area where code='S1'").toInt(), 0);
    // Exactly one RESTORE row, written into the restored books.
    EXPECT_EQ(restoreRows(), 1);
    EXPECT_EQ(lastBackup(), "R.ZIP");
    EXPECT_EQ(db::runSql(second, "select coname from prefer").rows.value(0).value(0).toString(), "Before Ltd");
    EXPECT_EQ(db::runSql(second, "select name from area where code='N1'").rows.value(0).value(0).toString(), "North");
    // The other workstation's files were replaced under it (the restore
    // could not see it: one it sees refuses the restore). A save there fails
    // rather than go into files that no longer have a name; opened again,
    // it reads the restored books.
    EXPECT_THROW(db::runSql(other, "insert into area (code, name) values ('W1', 'West')"), db::Error);
    EXPECT_EQ(scalar("select count(*) from area where code='W1'").toInt(), 0);
    other.disconnect();
    // After disconnecting, the next statement reconnects, and it reads the restored data.
    EXPECT_EQ(db::runSql(other, "select coname from prefer").rows.value(0).value(0).toString(), "Before Ltd");
    EXPECT_EQ(db::runSql(other, "select name from area where code='N1'").rows.value(0).value(0).toString(), "North");
    // No staging folder stays behind.
    EXPECT_TRUE(QDir(DataDir).entryList({".restore*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// Each case writes a bad archive to D.ZIP; the restore must refuse it before touching the data
// folder.
TEST_F(BackupTest, DamagedArchivesAreRefusedBeforeAnythingIsReplaced)
{
    furnish();
    const QString good = out_ + "/G.ZIP";
    ASSERT_TRUE(RunBackup(good, "G.ZIP").ok);
    const QByteArray bytes = readFile(good);
    const QString staged = temp_.sub("staged");
    // Extracts every entry so the cases can put together new archives from the good files.
    archive::extractArchive(good, staged, {"*"});
    // A secure.dat of a company whose tables have another password.
    db::Session::setTablePassword("An0ther-Pass");
    const QString foreignSecure = testsupport::companyTemplate("An0ther-Pass").company + "/secure.dat";
    db::Session::setTablePassword(TablePassword);

    // Builds a zip with libzip from pairs of entry name and source file. ZIP_TRUNCATE drops any
    // earlier content at Path.
    auto archiveOf = [&](const QString& Path, const std::vector<std::pair<QString, QString>>& Entries) {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        for (const auto& [name, file] : Entries) {
            zip_source_t* s = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
            zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
        }
        zip_close(z);
    };
    QByteArray flipped = bytes;
    // XOR changes one byte a third of the way into the archive, so its CRC or structure no longer
    // matches.
    flipped[flipped.size() / 3] = char(flipped[flipped.size() / 3] ^ 0x5a);
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    };
    const QString t = staged + "/tables.dat", s = staged + "/secure.dat";
    // A tables.dat whose bytes are archived as they are (its CRC holds) but
    // whose last page is overwritten, as a file damaged before its backup.
    const QString damaged = staged + "/damaged.dat";
    {
        QByteArray pages = readFile(t);
        // Reads a big-endian 16-bit value at offsets 16 and 17 as the page size; bytes 0x10 and
        // 0x00 would give 4096.
        const int pageSize = (uchar(pages[16]) << 8) | uchar(pages[17]);
        // At least three pages are needed so that overwriting the last one leaves the file's
        // header intact.
        ASSERT_GE(pages.size(), 3 * pageSize);
        // Overwrites only the last page; the archive built from this file has a valid CRC, so only
        // a check of the table contents can catch it.
        for (qsizetype i = pages.size() - pageSize; i < pages.size(); ++i) pages[i] = char(0x5a);
        writeFile(damaged, pages);
    }
    const std::vector<Case> cases{
        {"truncated at half", [&](const QString& p) { writeFile(p, bytes.left(bytes.size() / 2)); }},
        {"one byte flipped", [&](const QString& p) { writeFile(p, flipped); }},
        {"a text file", [&](const QString& p) { writeFile(p, "not an archive\n"); }},
        {"empty archive", [&](const QString& p) { archive::writeArchive(p, {}); }},
        {"no tables.dat", [&](const QString& p) { archiveOf(p, {{"secure.dat", s}}); }},
        {"parent folder entry", [&](const QString& p) { archiveOf(p, {{"tables.dat", t}, {"secure.dat", s}, {"../x.dat", t}}); }},
        {"sub-folder entry", [&](const QString& p) { archiveOf(p, {{"tables.dat", t}, {"secure.dat", s}, {"sub/x.dat", t}}); }},
        {"secure.dat of another password", [&](const QString& p) { archiveOf(p, {{"tables.dat", t}, {"secure.dat", foreignSecure}}); }},
        {"tables.dat with a damaged page", [&](const QString& p) { archiveOf(p, {{"tables.dat", damaged}, {"secure.dat", s}}); }},
    };
    // Taken once; every case must leave the folder exactly as this map shows.
    const auto before = folderHashes(DataDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = out_ + "/D.ZIP";
        // Removed first so that a case which writes nothing cannot leave a previous case's archive
        // behind.
        QFile::remove(path);
        c.make(path);
        const RestoreOutcome r = restoreAgreeing(path, "D.ZIP");
        EXPECT_TRUE(r.refused);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(r.restored, 0);
        EXPECT_TRUE(folderHashes(DataDir) == before);
        EXPECT_EQ(restoreRows(), 0);
        // The "../x.dat" entry must not have been written one level up into the temporary folder.
        EXPECT_FALSE(QFile::exists(temp_.path() + "/x.dat"));
    }
}

// Checks that a restore which cannot get the files, or fails part-way, leaves the folder and the
// books as they were.
TEST_F(BackupTest, LockedOrFailingTableFilesReplaceNothing)
{
    furnish();
    const QString archive = out_ + "/K.ZIP";
    ASSERT_TRUE(RunBackup(archive, "K.ZIP").ok);
    sql("update prefer set coname='Kept Ltd'");
    writeFile(DataDir + "/tavin.ini", "[kept]\n");
    // Hashes of the changed folder, which the restores below must leave as they are.
    const auto before = folderHashes(DataDir);
    {
        // Another workstation in the middle of reading.
        db::Database other(QString(), DataDir);
        other.setPrivate(true);
        other.connect();
        // A deferred transaction that has run a read holds a shared lock until it goes out of
        // scope at the closing brace.
        db::Transaction reading(other, db::Transaction::Deferred);
        db::runSql(other, "select count(*) from area");
        RestoreOptions o;
        // A short timeout keeps the wait for the lock down to 200 ms.
        o.lockTimeoutMs = 200;
        const RestoreOutcome r = restoreAgreeing(archive, "K.ZIP", {}, o);
        // This case is not refused: the outcome reports all 6 files as not restored, and the
        // folder is unchanged.
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(RestoreMessage(r), "Restore process NOT COMPLETE! 6 data files were not restored.\nIt is probably because someone has the files opened.\n"
                                     "Please fix the problem and perform the restore again.");
        EXPECT_TRUE(folderHashes(DataDir) == before);
    }
    // The second table file fails part-way: the first is put back.
    RestoreOptions o;
    // The hook runs before each table file is written. Throwing for secure.dat makes the second
    // table file fail after the first one has been replaced.
    o.writing = [](const QString& Name) {
        if (Name == "secure.dat") throw db::Error(db::ErrEngine, "disk full");
    };
    const RestoreOutcome r = restoreAgreeing(archive, "K.ZIP", {}, o);
    // A part-way failure is a refusal: the first file has to be put back, so the hashes and the
    // company name match the earlier state.
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.error.contains("disk full")) << r.error.toStdString();
    EXPECT_TRUE(folderHashes(DataDir) == before);
    EXPECT_EQ(scalar("select coname from prefer").toString(), "Kept Ltd");
    EXPECT_EQ(restoreRows(), 0);
}

namespace {

// An archive entry held in memory, so a test can replace an entry's bytes or comment before
// writing the archive again.
struct ZipEntry {
    QString name;
    QByteArray bytes;
    QString comment;
};

// The entries of an archive with their bytes and comments.
std::vector<ZipEntry> entriesOf(const QString& Archive)
{
    std::vector<ZipEntry> out;
    for (const archive::ArchivedFile& f : archive::listArchive(Archive)) {
        // Reads each entry with a limit of 1 << 30 bytes, which is 1 GiB, enough for the test
        // archives.
        out.push_back({f.name, archive::readEntry(Archive, f.name, qint64(1) << 30), f.comment});
    }
    return out;
}

void zipOf(const QString& Path, const std::vector<ZipEntry>& Entries)
{
    QVector<archive::Entry> list;
    for (const ZipEntry& z : Entries) {
        archive::Entry e;
        e.name = z.name;
        e.size = z.bytes.size();
        e.comment = z.comment;
        // Copied into the lambda so that the reader keeps its own bytes after the loop's reference
        // is gone.
        const QByteArray bytes = z.bytes;
        e.read = [bytes](qint64 Offset, char* Buffer, qint64 Length) {
            // The callback trusts Offset and Length to fall within the entry's size, which is set
            // to bytes.size() above.
            std::memcpy(Buffer, bytes.constData() + Offset, static_cast<size_t>(Length));
            return true;
        };
        list << e;
    }
    // Removed first so that the archive is written fresh rather than over an older file.
    QFile::remove(Path);
    archive::writeArchive(Path, list);
}

// Returns a reference so callers can change an entry in place; a missing name throws
// std::runtime_error.
ZipEntry& entryNamed(std::vector<ZipEntry>& Entries, const QString& Name)
{
    for (ZipEntry& e : Entries) {
        if (e.name == Name) return e;
    }
    throw std::runtime_error("no such entry");
}

}  // namespace

// Archives whose entries do not match what the backup recorded are refused, and the error must
// name the file at fault.
TEST_F(BackupTest, ArchivesThatDoNotProveTheirFilesAreRefused)
{
    furnish();
    sql("update prefer set coname='First Ltd'");
    sql("insert into area (code, name) values ('N1', 'North')");
    // Two backups of the same company that differ only in coname give two secure.dat files that
    // are each valid on their own.
    ASSERT_TRUE(RunBackup(out_ + "/A.ZIP", "A.ZIP").ok);
    sql("update prefer set coname='Second Ltd'");
    ASSERT_TRUE(RunBackup(out_ + "/B.ZIP", "B.ZIP").ok);
    const std::vector<ZipEntry> a = entriesOf(out_ + "/A.ZIP"), b = entriesOf(out_ + "/B.ZIP");
    auto manifestOf = [](std::vector<ZipEntry>& Entries) { return QJsonDocument::fromJson(entryNamed(Entries, "manifest.json").bytes).object(); };

    struct Case {
        const char* what;
        std::function<void(std::vector<ZipEntry>&)> change;
        QString names;  // the file the message must name
    };
    const std::vector<Case> cases{
        {"secure.dat of another backup",
         [&](std::vector<ZipEntry>& e) {
             // A copy, so that entryNamed can return a reference while b stays const.
             std::vector<ZipEntry> other = b;
             entryNamed(e, "secure.dat") = entryNamed(other, "secure.dat");
         },
         "secure.dat"},
        {"secure.dat of another backup, the manifest made to match its bytes",
         [&](std::vector<ZipEntry>& e) {
             std::vector<ZipEntry> other = b;
             entryNamed(e, "secure.dat") = entryNamed(other, "secure.dat");
             QJsonObject m = manifestOf(e);
             QJsonArray files = m.value("files").toArray();
             const QJsonArray theirs = manifestOf(other).value("files").toArray();
             for (int i = 0; i < files.size(); ++i) {
                 // Copies B's manifest record for secure.dat at the same index. This relies on
                 // both manifests listing their files in the same order, which holds because both
                 // backups came from the same folder.
                 if (files[i].toObject().value("name") == "secure.dat") files[i] = theirs[i];
             }
             m.insert("files", files);
             entryNamed(e, "manifest.json").bytes = QJsonDocument(m).toJson();
         },
         "secure.dat"},
        {"a byte of tables.dat changed, its CRC made anew",
         [&](std::vector<ZipEntry>& e) {
             QByteArray& t = entryNamed(e, "tables.dat").bytes;
             const qsizetype at = t.indexOf("North");
             ASSERT_GE(at, 0);
             // "North" becomes "Neerth"... more exactly, the byte after N is set to 'e', giving
             // "Neorth"'s length unchanged: "North" turns into "Nerth". zipOf writes a fresh CRC,
             // so only the manifest can show the change.
             t[at + 1] = 'e';
         },
         "tables.dat"},
        {"an entry larger than a company file can be",
         [&](std::vector<ZipEntry>& e) { e.push_back({"huge.rtm", QByteArray(300 << 20, '\0'), {}}); },
         "huge.rtm"},
        {"a file the manifest does not list", [&](std::vector<ZipEntry>& e) { e.push_back({"extra.ini", "[x]\n", {}}); }, "extra.ini"},
    };
    sql("update prefer set coname='Kept Ltd'");
    const auto before = folderHashes(DataDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of A's entries, so the changes of one case do not
        // carry into the next.
        std::vector<ZipEntry> entries = a;
        c.change(entries);
        zipOf(out_ + "/M.ZIP", entries);
        const RestoreOutcome r = restoreAgreeing(out_ + "/M.ZIP", "M.ZIP");
        EXPECT_TRUE(r.refused);
        // The message must name the entry that failed, e.g. huge.rtm for the oversized case.
        EXPECT_TRUE(r.error.contains(c.names)) << r.error.toStdString();
        EXPECT_TRUE(folderHashes(DataDir) == before);
        EXPECT_EQ(restoreRows(), 0);
    }

    // An archive of an earlier program, without a manifest, restores with a
    // warning once its table files pass the checks.
    std::vector<ZipEntry> earlier;
    // Taken by value so that clearing the comment does not change a.
    for (ZipEntry e : a) {
        if (e.name == "manifest.json") continue;
        // Entry comments are cleared as well, so that the archive carries nothing but the files
        // themselves.
        e.comment.clear();
        earlier.push_back(e);
    }
    zipOf(out_ + "/E.ZIP", earlier);
    const RestoreOutcome r = restoreAgreeing(out_ + "/E.ZIP", "E.ZIP");
    ASSERT_FALSE(r.refused) << r.error.toStdString();
    // Still six files, since only the manifest was dropped; the warning says the files could not
    // be verified.
    EXPECT_EQ(r.restored, 6);
    EXPECT_TRUE(r.warning.contains("could not be verified")) << r.warning.toStdString();
    EXPECT_EQ(scalar("select coname from prefer").toString(), "First Ltd");
    EXPECT_EQ(scalar("select name from area where code='N1'").toString(), "North");
}

// Another company's archive replaces these books only for the company the
// user agreed to; the halves of two backups without a manifest are refused.
TEST_F(BackupTest, AnotherCompanysArchiveOrTwoBackupsHalvesAreNotRestoredUnasked)
{
    furnish();
    sql("update prefer set coname='Beta Ltd'");
    sql("insert into area (code, name) values ('B1', 'Beta area')");
    ASSERT_TRUE(RunBackup(out_ + "/BETA.ZIP", "BETA.ZIP").ok);
    sql("update prefer set coname='Alpha Ltd'");
    sql("delete from area where code='B1'");
    sql("insert into area (code, name) values ('A1', 'Alpha area')");
    ASSERT_TRUE(RunBackup(out_ + "/ALPHA.ZIP", "ALPHA.ZIP").ok);

    QString company;
    // Restoring a company's own archive asks nothing, so the question is empty.
    EXPECT_EQ(OtherCompanyQuestion(out_ + "/ALPHA.ZIP", "ALPHA.ZIP"), "");
    // A leading space and lower case still count as the same company, so the names are compared
    // loosely.
    sql("update prefer set coname=' alpha ltd'");  // the same company, written otherwise
    EXPECT_EQ(OtherCompanyQuestion(out_ + "/ALPHA.ZIP", "ALPHA.ZIP"), "");
    sql("update prefer set coname='Alpha Ltd'");
    // For another company the question names both companies and fills company with the archive's
    // one, Beta Ltd.
    EXPECT_EQ(OtherCompanyQuestion(out_ + "/BETA.ZIP", "BETA.ZIP", &company),
              "The archive BETA.ZIP holds the data files of Beta Ltd, not of Alpha Ltd, the company open now.\n"
              "Restoring it replaces these books with those of Beta Ltd. Restore it?");
    EXPECT_EQ(company, "Beta Ltd");

    const auto before = folderHashes(DataDir);
    // Neither no agreement nor agreement to a different company, Gamma Ltd, lets the Beta archive
    // through.
    for (const QString& agreed : {QString(), QString("Gamma Ltd")}) {
        SCOPED_TRACE(agreed.toStdString());
        RestoreOptions o;
        o.otherCompany = agreed;
        const RestoreOutcome r = RunRestore(out_ + "/BETA.ZIP", "BETA.ZIP", {}, o);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.error, "The archive " + out_ + "/BETA.ZIP holds the data files of Beta Ltd, not of Alpha Ltd: it was not restored");
        EXPECT_TRUE(folderHashes(DataDir) == before);
    }

    // Without manifests: tables.dat of one backup, secure.dat of another.
    std::vector<ZipEntry> alpha = entriesOf(out_ + "/ALPHA.ZIP"), beta = entriesOf(out_ + "/BETA.ZIP");
    std::vector<ZipEntry> mixed;
    for (const ZipEntry& e : alpha) {
        if (e.name == "manifest.json") continue;
        // The file set is Alpha's, with only secure.dat taken from the Beta backup and no manifest
        // included.
        mixed.push_back(e.name == "secure.dat" ? entryNamed(beta, "secure.dat") : e);
    }
    zipOf(out_ + "/MIXED.ZIP", mixed);
    const RestoreOutcome m = RunRestore(out_ + "/MIXED.ZIP", "MIXED.ZIP");
    EXPECT_TRUE(m.refused);
    // Without a manifest the mismatch is still found, and the message names both table files.
    EXPECT_EQ(m.error, "The files tables.dat and secure.dat in the archive " + out_ + "/MIXED.ZIP belong to different backups");
    EXPECT_TRUE(folderHashes(DataDir) == before);
    // The live books still hold Alpha's area, so the refusal did not touch the tables.
    EXPECT_EQ(count("area where code='A1'"), 1);

    RestoreOptions yes;
    // Agreeing to the company that OtherCompanyQuestion reported lets the restore replace the
    // books with Beta's.
    yes.otherCompany = company;
    const RestoreOutcome r = RunRestore(out_ + "/BETA.ZIP", "BETA.ZIP", {}, yes);
    ASSERT_FALSE(r.refused) << r.error.toStdString();
    EXPECT_EQ(scalar("select coname from prefer").toString(), "Beta Ltd");
    EXPECT_EQ(count("area where code='B1'"), 1);
    EXPECT_EQ(count("area where code='A1'"), 0);
}

// A restore keeps the later of the folder's backup time and the archive's own time.
TEST_F(BackupTest, RestoreKeepsTheTimeOfTheLastBackup)
{
    ASSERT_TRUE(RunBackup(out_ + "/T.ZIP", "T.ZIP").ok);
    const QDateTime made = scalar("select lastbackupdate from prefer").toDateTime();
    ASSERT_TRUE(made.isValid());
    // A later backup elsewhere, then the earlier archive restored.
    sql("update prefer set lastbackupdate=:d", {{"d", made.addDays(3)}});
    ASSERT_FALSE(restoreAgreeing(out_ + "/T.ZIP", "T.ZIP").refused);
    // The later time stays after the restore, while the name becomes the restored archive's.
    EXPECT_EQ(scalar("select lastbackupdate from prefer").toDateTime(), made.addDays(3));
    EXPECT_EQ(lastBackup(), "T.ZIP");
    // Restored into a folder that knew no backup: the archive's own time.
    sql("update prefer set lastbackupdate=null");
    ASSERT_FALSE(restoreAgreeing(out_ + "/T.ZIP", "T.ZIP").refused);
    EXPECT_LE(qAbs(scalar("select lastbackupdate from prefer").toDateTime().secsTo(made)), 1);
}

// Makes each counted file operation fail at each position it reaches, once or from then on, and
// sorts every restore into unchanged, finished later, or done.
TEST_F(BackupTest, FailingFileOperationsChangeNothingOrAreReportedDone)
{
    furnish();
    sql("update prefer set coname='Archived Ltd'");
    const QString archived = out_ + "/A.ZIP";
    ASSERT_TRUE(RunBackup(archived, "A.ZIP").ok);
    sql("update prefer set coname='Current Ltd'");
    writeFile(DataDir + "/tavin.ini", "[current]\n");
    const QString current = out_ + "/C.ZIP";
    ASSERT_TRUE(RunBackup(current, "C.ZIP").ok);

    // How many of each operation a restore and a backup make.
    sys::resetFileOpCounts();
    ASSERT_FALSE(restoreAgreeing(archived, "A.ZIP").refused);
    const sys::FileOpCounts restoreOps = sys::fileOpCounts();
    sys::resetFileOpCounts();
    ASSERT_TRUE(RunBackup(out_ + "/N.ZIP", "N.ZIP").ok);
    const sys::FileOpCounts backupOps = sys::fileOpCounts();
    // The archive is written through the counted operations, synced, and
    // so is its folder after its name is given.
    EXPECT_GE(backupOps.writes, 1);
    EXPECT_GE(backupOps.syncs, 1);
    EXPECT_GE(backupOps.renames, 1);
    EXPECT_GE(backupOps.folderSyncs, 1);

    struct Kind {
        sys::FileOp op;
        const char* name;
        int restore, backup;
    };
    const std::vector<Kind> kinds{{sys::FileOp::Write, "write", restoreOps.writes, backupOps.writes},
                                  {sys::FileOp::Sync, "sync", restoreOps.syncs, backupOps.syncs},
                                  {sys::FileOp::Rename, "rename", restoreOps.renames, backupOps.renames},
                                  {sys::FileOp::FolderSync, "folder sync", restoreOps.folderSyncs, backupOps.folderSyncs}};
    auto staging = [] { return QDir(DataDir).entryList({".restore*"}, QDir::Dirs | QDir::Hidden); };
    int unchanged = 0, finishedLater = 0, done = 0;
    for (const Kind& k : kinds) {
        for (const bool persistent : {false, true}) {
            // n runs up to the larger count, so each kind is tried at every position of both the
            // restore and the backup.
            for (int n = 1; n <= std::max(k.restore, k.backup); ++n) {
                SCOPED_TRACE(testing::Message() << k.name << " " << n << (persistent ? " and on" : " once"));
                if (n <= k.restore) {
                    // Restoring C.ZIP first puts the folder back to Current Ltd, so each faulty
                    // restore starts from the same state.
                    ASSERT_FALSE(restoreAgreeing(current, "C.ZIP").refused);
                    const auto before = folderHashes(DataDir);
                    sys::injectFileFault(k.op, n, persistent);
                    const RestoreOutcome r = restoreAgreeing(archived, "A.ZIP");
                    // The fault must actually have fired; otherwise this position would test
                    // nothing.
                    EXPECT_GT(sys::injectedFileFaults(), 0);
                    sys::clearFileFaults();
                    // This outcome means the swap was begun and left an intent file, so the
                    // restore is finished when the folder is next opened.
                    if (r.refused && r.error.contains("next opened")) {
                        // A restore tried again at once, without reopening,
                        // finishes the swap first; so does the next opening.
                        EXPECT_TRUE(QFile::exists(DataDir + "/.restore-stage/intent"));
                        // On the 1st, 3rd and later such outcomes a second restore is run before
                        // reopening; on the others only reopening finishes the swap.
                        if (finishedLater % 2 == 0) {
                            const RestoreOutcome again = restoreAgreeing(archived, "A.ZIP");
                            EXPECT_FALSE(again.refused) << again.error.toStdString();
                        }
                        db::Session::reopenFolder(DataDir);
                        EXPECT_EQ(scalar("select coname from prefer").toString(), "Archived Ltd");
                        ++finishedLater;
                    } else if (r.refused) {
                        EXPECT_FALSE(r.error.isEmpty());
                        // A refusal without that message must leave every file with the hashes it
                        // had before.
                        EXPECT_TRUE(folderHashes(DataDir) == before) << r.error.toStdString();
                        ++unchanged;
                        EXPECT_EQ(scalar("select coname from prefer").toString(), "Current Ltd");
                    } else {
                        EXPECT_EQ(RestoreMessage(r), "Restore of 6 data files completed successfully");
                        EXPECT_EQ(scalar("select coname from prefer").toString(), "Archived Ltd");
                        EXPECT_EQ(readFile(DataDir + "/tavin.ini"), "[a]\nb=1\n");
                        ++done;
                    }
                    // Whichever of the three outcomes occurred, no staging folder may remain and
                    // the table files must pass their check.
                    EXPECT_TRUE(staging().isEmpty());
                    EXPECT_EQ(db::checkTableFiles(DataDir), QString());
                }
                if (n <= k.backup) {
                    const QString target = out_ + "/F.ZIP";
                    QFile::remove(target);
                    // The known values let a failed backup be shown to have left the record and
                    // the flag alone.
                    sql("update prefer set lastbackup='BEFORE.ZIP'");
                    Settings[slot::BackupMade] = false;
                    sys::injectFileFault(k.op, n, persistent);
                    const BackupOutcome b = RunBackup(target, "F.ZIP");
                    EXPECT_GT(sys::injectedFileFaults(), 0);
                    sys::clearFileFaults();
                    if (b.ok) {
                        EXPECT_NO_THROW(archive::checkArchive(target));
                        EXPECT_EQ(lastBackup(), "F.ZIP");
                    } else {
                        EXPECT_FALSE(b.error.isEmpty());
                        EXPECT_FALSE(QFile::exists(target));
                        // A failed backup must also leave no hidden file whose name starts with
                        // ".F.ZIP" in the target folder.
                        EXPECT_TRUE(QDir(out_).entryList({".F.ZIP*"}, QDir::Files | QDir::Hidden).isEmpty());
                        EXPECT_EQ(lastBackup(), "BEFORE.ZIP");
                        EXPECT_FALSE(Settings[slot::BackupMade].toBool());
                    }
                }
            }
        }
    }
    // Every outcome was met.
    EXPECT_GT(unchanged, 0);
    EXPECT_GT(finishedLater, 0);
    EXPECT_GT(done, 0);
}

// The company's disk takes no more writes (full): the backup to another
// disk is still written whole, and says that it could not be recorded.
TEST_F(BackupTest, ABackupElsewhereIsWrittenWhenTheCompanysDiskTakesNoWrites)
{
    // Three ROW rows with a limit of 1: trimming would delete two, and the delete trigger below
    // blocks that.
    for (int i = 1; i <= 3; ++i) WriteUserLog("Test", "ROW", QString::number(i));
    Settings[slot::LogLines] = 1;
    sql("update prefer set lastbackup='BEFORE.ZIP'");
    native("create trigger fullins before insert on userlog begin select raise(fail, 'database or disk is full'); end");
    native("create trigger fulldel before delete on userlog begin select raise(fail, 'database or disk is full'); end");
    // The trigger for prefer is made in the sec schema, as SQLite requires a trigger to be in the
    // same schema as its table.
    native("create trigger sec.fullupd before update on prefer begin select raise(fail, 'database or disk is full'); end");
    const QString archive = out_ + "/FULLCO.ZIP";
    const BackupOutcome b = RunBackup(archive, "FULLCO.ZIP");
    EXPECT_TRUE(b.ok) << b.error.toStdString();
    // The backup counts as done with a warning that names the archive, the company folder and the
    // engine's message.
    EXPECT_EQ(b.warning, "The backup file " + archive + " was written, but the time of this backup could not be recorded in the company folder " +
                             DataDir + " (database or disk is full)");
    EXPECT_NO_THROW(archive::checkArchive(archive));
    EXPECT_TRUE(Settings[slot::BackupMade].toBool());
    EXPECT_EQ(lastBackup(), "BEFORE.ZIP");
    // All three rows remain because the trimming failed, and no BACKUP row could be added.
    EXPECT_EQ(count("userlog where action='ROW'"), 3);
    EXPECT_EQ(count("userlog where action='BACKUP'"), 0);
}

// Engine write failures after the files are in place come back as warnings in the outcome rather
// than as exceptions.
TEST_F(BackupTest, EngineWritesFailingAtTheEndAreReportedNotThrown)
{
    // The user-log row of a restore cannot be written in the restored files.
    native("create trigger failrestore before insert on userlog when new.action='RESTORE' begin select raise(fail, 'disk I/O error'); end");
    ASSERT_TRUE(RunBackup(out_ + "/R.ZIP", "R.ZIP").ok);
    sql("update prefer set coname='Later Ltd'");
    RestoreOutcome r;
    EXPECT_NO_THROW(r = restoreAgreeing(out_ + "/R.ZIP", "R.ZIP"));
    EXPECT_FALSE(r.refused) << r.error.toStdString();
    EXPECT_TRUE(r.warning.contains("restored")) << r.warning.toStdString();
    // Test Co is the name from the fixture, which was in the archive, so the restore itself took
    // place.
    EXPECT_EQ(scalar("select coname from prefer").toString(), "Test Co");
    native("drop trigger failrestore");

    // The record of a backup cannot be written: the archive is made and said so.
    native("create trigger sec.failbackup before update on prefer begin select raise(fail, 'disk I/O error'); end");
    BackupOutcome b;
    EXPECT_NO_THROW(b = RunBackup(out_ + "/B.ZIP", "B.ZIP"));
    EXPECT_TRUE(b.ok);
    EXPECT_TRUE(b.warning.contains("could not be recorded")) << b.warning.toStdString();
    EXPECT_NO_THROW(archive::checkArchive(out_ + "/B.ZIP"));
    EXPECT_TRUE(Settings[slot::BackupMade].toBool());
}
