#include "maintenance/backup.h"
#include "maintenance/maintenancejob.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/folderswap.h"
#include "platform/db/tablefiles.h"
#include "platform/sys/fileops.h"
#include "platform/zip/archive.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/scratchtables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>
#include <QUuid>

#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kChunk = 1 << 20;

void addLine(const ui::Progress& P, const QString& Line)
{
    P.logLine(Line);
}

void appendDone(const ui::Progress& P)
{
    P.lineDone();
}

// The archive layer's reports as the window's lines: a line as each file
// starts (Started), the percentage of it on the gauge.
class FileLines : public ui::ProgressSink {
public:
    FileLines(const ui::Progress& P, std::function<void(const QString& Path)> Started) : p_(P), started_(std::move(Started)) {}
    void step(const QString& Path) override { started_(Path); }
    void position(int Position, int Maximum) override { p_.position(Position, Maximum); }
    void logLine(const QString& Line) override { (void)Line; }

private:
    const ui::Progress& p_;
    std::function<void(const QString& Path)> started_;
};

QString processingLine(const QString& Path)
{
    // The file's own name: names differ by case here, and an upper-cased
    // one would name no file.
    return QStringLiteral("Processing ") + Path + QStringLiteral(" ...");
}

QString dataFile(const QString& Name)
{
    return QDir(DataDir).filePath(Name);
}

bool isTableFile(const QString& Name)
{
    return db::TableFiles::fileNames().contains(Name.toLower());
}

// The newest N rows of the user log stay.
void trimUserLog(int N)
{
    if (N <= 0) return;
    const db::Result r = cdata::select(QStringLiteral("select record from userlog order by record desc"));
    if (r.rows.size() < N) return;
    cdata::execute(QStringLiteral("delete from userlog where record<:nRecord"), {{QStringLiteral("nRecord"), r.rows.at(N - 1).value(0)}});
}

// The name, and the time when one is known (else the time stays).
void recordLastBackup(const QString& Name, const QDateTime& When)
{
    if (!When.isValid()) {
        cdata::execute(QStringLiteral("update prefer set lastbackup=:cName"), {{QStringLiteral("cName"), UpperFileNamePart(Name)}});
        return;
    }
    cdata::execute(QStringLiteral("update prefer set lastbackup=:cName, lastbackupdate=:dWhen"),
                   {{QStringLiteral("cName"), UpperFileNamePart(Name)}, {QStringLiteral("dWhen"), DateTimeToSQLStr(When)}});
}

// The archive's own record of what it holds; no mask takes it.
const char* const kManifestName = "manifest.json";
constexpr qint64 kManifestMax = 1 << 20;
// The most a file of the company folder other than the table files can
// be (report templates, settings, pictures); the table files are bounded by
// the free space only.
constexpr qint64 kOtherFileMax = qint64(256) << 20;

QString commentFor(const QString& Id)
{
    return QStringLiteral("backup ") + Id;
}

// The SHA-256 of a locked table file (hex).
QByteArray sha256OfLocked(db::TableFiles& Files, const QString& Name)
{
    archive::Sha256 h;
    const qint64 size = Files.size(Name);
    std::vector<char> buf(static_cast<size_t>(kChunk));
    for (qint64 off = 0; off < size; off += kChunk) {
        const qint64 n = std::min(kChunk, size - off);
        if (!Files.read(Name, off, buf.data(), n)) throw db::Error(db::ErrEngine, QStringLiteral("%1 cannot be read").arg(Name));
        h.addData(buf.data(), n);
    }
    return h.hexResult();
}

struct ManifestFile {
    QString name;
    qint64 size = -1;
    QByteArray sha256;
    QString backup;
};

struct Manifest {
    QString backup;
    QString company;
    QDateTime time;
    QVector<ManifestFile> files;
};

// The manifest of an archive; Error when it is there but unreadable.
Manifest readManifest(const QString& Archive)
{
    const QByteArray text = archive::readEntry(Archive, QLatin1String(kManifestName), kManifestMax);
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    Manifest m;
    m.backup = o.value(QStringLiteral("backup")).toString();
    m.company = o.value(QStringLiteral("company")).toString();
    m.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODate);
    for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray()) {
        const QJsonObject f = v.toObject();
        m.files << ManifestFile{f.value(QStringLiteral("name")).toString(), static_cast<qint64>(f.value(QStringLiteral("size")).toDouble(-1)),
                                f.value(QStringLiteral("sha256")).toString().toLatin1(), f.value(QStringLiteral("backup")).toString()};
    }
    if (m.backup.isEmpty() || m.files.isEmpty()) throw archive::Error(QStringLiteral("The archive %1 holds a damaged manifest").arg(Archive));
    return m;
}

bool sameCompany(const QString& A, const QString& B)
{
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

QString companyOpen()
{
    return cdata::scalar(QStringLiteral("select coname from prefer")).toString().trimmed();
}

}  // namespace

QStringList BackupMasks()
{
    return {QStringLiteral("*.dat"), QStringLiteral("*.idx"), QStringLiteral("*.blb"), QStringLiteral("*.daf"),
            QStringLiteral("*.rtm"), QStringLiteral("*.ini"), QStringLiteral("*.chk"), QStringLiteral("*.jpg")};
}

QString DefaultBackupFileName(const QDateTime& Now)
{
    // The time part is the long time format "hh:mm:ss" without its colons,
    // one fixed text whatever the locale.
    return QStringLiteral("TAVIN") + QStringLiteral("DAT_") + Now.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') +
           Now.toString(QStringLiteral("hh:mm:ss")).remove(QLatin1Char(':')) + QStringLiteral(".ZIP");
}

QString BackupFolder(const QString& BackupDir)
{
    const QString dir = BackupDir.trimmed();
    return dir.isEmpty() ? DataDir : dir;
}

QString UpperFileNamePart(const QString& Name)
{
    const qsizetype slash = std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(QLatin1Char('\\')));
    return Name.left(slash + 1) + Name.mid(slash + 1).toUpper();
}

QString BackupArchivePath(const QString& Name, const QString& Folder)
{
    // A folder part typed (relative ones within the company folder) is used
    // as it is; a bare name goes into the backup folder.
    if (Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\'))) return CompanyFilePath(Name);
    return CompanyFilePath(QDir(Folder).filePath(Name));
}

BackupNameCheck CheckBackupFileName(const QString& Typed, const QString& Folder, bool Restore, const QDateTime& Now)
{
    BackupNameCheck out;
    QString name = UpperFileNamePart(Typed.trimmed());
    if (name.isEmpty()) name = DefaultBackupFileName(Now);
    if (!name.endsWith(QStringLiteral(".ZIP"))) name += QStringLiteral(".ZIP");
    out.name = name;
    const QString full = BackupArchivePath(name, Folder);
    if (QFileInfo(full).isDir() || !IsFileCreatable(full)) {
        out.warning = QStringLiteral("File name ") + name + QStringLiteral(" is not valid");
    } else if (Restore && !QFileInfo::exists(full)) {
        out.warning = QStringLiteral("File ") + full + QStringLiteral(" not found");
    }
    return out;
}

QString BackupMessage(int Count)
{
    return QStringLiteral("Backup of ") + QString::number(Count) + QStringLiteral(" data file") +
           (Count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" completed successfully");
}

QString OtherCompanyQuestion(const QString& Archive, const QString& Name, QString* ArchiveCompany)
{
    QString theirs, ours;
    try {
        theirs = readManifest(Archive).company.trimmed();
        ours = companyOpen();
    } catch (const std::exception&) {
        // An archive without a readable manifest names no company; the
        // restore itself says what is wrong with it, or with the folder.
        return QString();
    }
    if (theirs.isEmpty() || sameCompany(theirs, ours)) return QString();
    if (ArchiveCompany) *ArchiveCompany = theirs;
    const QString open = ours.isEmpty() ? QStringLiteral("the company open now") : ours + QStringLiteral(", the company open now");
    return QStringLiteral("The archive ") + Name + QStringLiteral(" holds the data files of ") + theirs + QStringLiteral(", not of ") +
           open + QStringLiteral(".\nRestoring it replaces these books with those of ") + theirs + QStringLiteral(". Restore it?");
}

QString RestoreMessage(const RestoreOutcome& O)
{
    if (O.notRestored == 0) {
        return QStringLiteral("Restore of ") + QString::number(O.restored) + QStringLiteral(" data files completed successfully");
    }
    const int k = O.notRestored;
    return QStringLiteral("Restore process NOT COMPLETE! ") + QString::number(k) + QStringLiteral(" data file") +
           (k == 1 ? QStringLiteral(" was") : QStringLiteral("s were")) + QStringLiteral(" not restored.") + QLatin1Char('\n') +
           QStringLiteral("It is probably because someone has the file") + (k == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" opened.") + QLatin1Char('\n') + QStringLiteral("Please fix the problem and perform the restore again.");
}


BackupOutcome RunBackup(const QString& Archive, const QString& Name, const ui::Progress& P)
{
    BackupOutcome out;
    bool made = false;
    try {
        // The tidying writes into the company folder, whose disk may be the
        // very one that is full or failing: a backup is most needed then, so
        // it goes on without the tidying (the scratch tables and the older
        // log rows are simply archived too).
        addLine(P, QStringLiteral("Deleting Temporary Files ... "));
        // This workstation's scratch tables only: other workstations may be
        // using theirs.
        try {
            ManageWorkstationTempFiles(QStringLiteral("end"));
        } catch (const std::exception&) {
        }
        appendDone(P);
        addLine(P, QStringLiteral("Cleaning Up User Logs ... "));
        try {
            trimUserLog(Settings[slot::LogLines].toInt());
        } catch (const std::exception&) {
        }
        appendDone(P);
        if (QFileInfo::exists(Archive)) {
            addLine(P, QStringLiteral("Deleting Backup File ..."));
            if (!QFile::remove(Archive)) throw archive::Error(QStringLiteral("The file %1 cannot be replaced").arg(Archive));
        }

        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QJsonArray listed;
            QVector<archive::Entry> entries = archive::matchingFiles(DataDir, BackupMasks());
            // Both table files are read under one shared lock, through the
            // handles that hold it, for the whole writing of the archive: no
            // workstation commits in between, so the pair is consistent.
            db::TableFiles files(DataDir, db::TableFiles::Shared);
            for (archive::Entry& e : entries) {
                QJsonObject f;
                f.insert(QStringLiteral("name"), e.name);
                if (isTableFile(e.name)) {
                    const QString name = e.name.toLower();
                    e.size = files.size(name);
                    e.read = [&files, name](qint64 Offset, char* Buffer, qint64 Length) { return files.read(name, Offset, Buffer, Length); };
                    e.comment = commentFor(id);
                    f.insert(QStringLiteral("sha256"), QString::fromLatin1(sha256OfLocked(files, name)));
                    f.insert(QStringLiteral("backup"), id);
                } else {
                    // The bytes hashed are the bytes archived.
                    QFile in(e.path);
                    if (!in.open(QIODevice::ReadOnly)) throw archive::Error(QStringLiteral("The file %1 cannot be read").arg(e.path));
                    const auto bytes = std::make_shared<QByteArray>(in.readAll());
                    e.size = bytes->size();
                    e.read = [bytes](qint64 Offset, char* Buffer, qint64 Length) {
                        if (Offset < 0 || Offset + Length > bytes->size()) return false;
                        std::memcpy(Buffer, bytes->constData() + Offset, static_cast<size_t>(Length));
                        return true;
                    };
                    f.insert(QStringLiteral("sha256"), QString::fromLatin1(archive::Sha256::hexOf(*bytes)));
                }
                f.insert(QStringLiteral("size"), static_cast<double>(e.size));
                listed.append(f);
            }
            QJsonObject manifest;
            manifest.insert(QStringLiteral("backup"), id);
            manifest.insert(QStringLiteral("company"), cdata::scalar(QStringLiteral("select coname from prefer")).toString());
            manifest.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODate));
            manifest.insert(QStringLiteral("version"), ProgramVersion);
            manifest.insert(QStringLiteral("files"), listed);
            const auto manifestBytes = std::make_shared<QByteArray>(QJsonDocument(manifest).toJson());
            archive::Entry m;
            m.name = QLatin1String(kManifestName);
            m.size = manifestBytes->size();
            m.read = [manifestBytes](qint64 Offset, char* Buffer, qint64 Length) {
                if (Offset < 0 || Offset + Length > manifestBytes->size()) return false;
                std::memcpy(Buffer, manifestBytes->constData() + Offset, static_cast<size_t>(Length));
                return true;
            };
            QVector<archive::Entry> all = entries;
            all << m;
            FileLines cb(P, [&P](const QString& Path) { addLine(P, processingLine(Path)); });
            // Written, synced and named before anything says it was made.
            archive::writeArchive(Archive, all, cb);
            // Every entry of the archive, its manifest included, as a
            // listing of the archive shows them.
            out.count = static_cast<int>(all.size());
        }  // the shared lock goes before the records are written
        made = true;
        Settings[slot::BackupMade] = true;
        // Recorded once the archive is whole: the user-log row and the time
        // of the backup.
        WriteUserLog(QStringLiteral("Backup Data"), QStringLiteral("BACKUP"), Name);
        recordLastBackup(Name, QDateTime::currentDateTime());
        Settings[slot::BackupThisRun] = true;
        out.ok = true;
    } catch (const archive::Error& e) {
        out.error = e.text();
    } catch (const db::Error& e) {
        out.error = made ? e.message() : QStringLiteral("The backup file %1 could not be written (%2)").arg(Archive, e.message());
    } catch (const std::exception& e) {
        out.error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        out.error = QStringLiteral("unknown error");
    }
    if (made && !out.ok) {
        // The archive is on the disk whole; only its record failed.
        Settings[slot::BackupMade] = true;
        Settings[slot::BackupThisRun] = true;
        out.ok = true;
        out.warning = QStringLiteral("The backup file %1 was written, but the time of this backup could not be recorded in the company folder %2 (%3)")
                          .arg(Archive, DataDir, out.error);
        out.error.clear();
    }
    return out;
}

namespace {

RestoreOutcome refuse(const QString& Text)
{
    RestoreOutcome out;
    out.refused = true;
    out.error = Text;
    return out;
}

// The restore up to and including the swap; Swapped (the number of files
// swapped in) tells the caller what is durable when an exception leaves it.
RestoreOutcome restoreFiles(const QString& Archive, const ui::Progress& P, const RestoreOptions& Options, int& Swapped,
                            QDateTime& BackupTime)
{
    RestoreOutcome out;
    out.refused = true;
    QVector<archive::ArchivedFile> listed;
    try {
        // The names here; the CRC of every entry taken is tested as it is
        // extracted into the staging folder, before anything is replaced.
        listed = archive::listArchive(Archive);
    } catch (const archive::Error& e) {
        return refuse(e.text());
    }
    QStringList names;
    QHash<QString, archive::ArchivedFile> byName;  // lower-case names
    bool hasManifest = false;
    qint64 total = 0;
    for (const auto& f : listed) {
        if (f.name == QLatin1String(kManifestName)) {
            hasManifest = true;
            continue;
        }
        if (!archive::matchesMask(f.name, BackupMasks())) continue;
        if (byName.contains(f.name.toLower())) return refuse(QStringLiteral("The archive %1 holds %2 twice").arg(Archive, f.name));
        const qint64 limit = isTableFile(f.name) ? std::numeric_limits<qint64>::max() : kOtherFileMax;
        if (f.size < 0 || f.size > limit) {
            return refuse(QStringLiteral("The file %1 in the archive %2 is larger than a company file can be").arg(f.name, Archive));
        }
        total += f.size;
        names << f.name;
        byName.insert(f.name.toLower(), f);
    }
    for (const QString& table : db::TableFiles::fileNames()) {
        if (!byName.contains(table)) {
            return refuse(QStringLiteral("The file %1 is not a backup of the data files: it holds no %2").arg(Archive, table));
        }
    }
    const QStorageInfo disk(DataDir);
    if (disk.isValid() && total > disk.bytesAvailable() - (qint64(16) << 20)) {
        return refuse(QStringLiteral("The files in the archive %1 need more space than is free in %2").arg(Archive, DataDir));
    }
    // What the archive says it holds; its files must be exactly those.
    Manifest manifest;
    if (hasManifest) {
        try {
            manifest = readManifest(Archive);
        } catch (const archive::Error& e) {
            return refuse(e.text());
        }
        QStringList inManifest;
        for (const ManifestFile& m : manifest.files) {
            const archive::ArchivedFile f = byName.value(m.name.toLower());
            if (f.name.isEmpty()) return refuse(QStringLiteral("The archive %1 does not hold %2, which its manifest lists").arg(Archive, m.name));
            if (f.size != m.size) return refuse(QStringLiteral("The file %1 in the archive %2 does not match its manifest").arg(f.name, Archive));
            if (isTableFile(f.name) && (m.backup != manifest.backup || f.comment != commentFor(manifest.backup))) {
                return refuse(QStringLiteral("The file %1 in the archive %2 belongs to another backup").arg(f.name, Archive));
            }
            inManifest << m.name.toLower();
        }
        for (const QString& n : names) {
            if (!inManifest.contains(n.toLower())) return refuse(QStringLiteral("The file %1 in the archive %2 is not in its manifest").arg(n, Archive));
        }
        BackupTime = manifest.time;
        // Another company's books replace these only when the user agreed
        // to exactly that company.
        if (!manifest.company.trimmed().isEmpty() && !sameCompany(manifest.company, companyOpen()) &&
            !sameCompany(manifest.company, Options.otherCompany)) {
            return refuse(QStringLiteral("The archive %1 holds the data files of %2, not of %3: it was not restored")
                              .arg(Archive, manifest.company.trimmed(), companyOpen()));
        }
    } else {
        // Without a manifest, the table entries' comments are all that ties
        // them to one backup: two different ones are two backups' halves.
        const QString tables = byName.value(QStringLiteral("tables.dat")).comment;
        const QString secure = byName.value(QStringLiteral("secure.dat")).comment;
        if ((!tables.isEmpty() || !secure.isEmpty()) && tables != secure) {
            return refuse(QStringLiteral("The files tables.dat and secure.dat in the archive %1 belong to different backups").arg(Archive));
        }
    }

    // A restore that could not be finished is finished first: its staged
    // files may be the only copy of some of the folder's files.
    try {
        db::finishInterruptedSwap(DataDir);
    } catch (const db::Error& e) {
        return refuse(e.message());
    }
    // Nobody else prepares or swaps files of this folder meanwhile, and
    // what an interrupted restore left is cleared first.
    db::SwapLock lock(DataDir, 0);
    if (!lock.locked()) return refuse(QStringLiteral("The data files in %1 are being restored by another workstation").arg(DataDir));
    db::removeSwapStaging(DataDir);
    const QString stage = db::swapNewFilesFolder(DataDir);
    struct StagingGone {
        bool keep = false;
        ~StagingGone()
        {
            if (!keep) db::removeSwapStaging(DataDir);
        }
    } staging;
    if (!QDir().mkpath(stage)) return refuse(QStringLiteral("The restore cannot prepare its files in %1").arg(DataDir));
    // Each staged file's hash, of the bytes as they were written.
    QHash<QString, QByteArray> stagedSha256;
    try {
        FileLines cb(P, [&P, &Options](const QString& Path) {
            const QString name = QFileInfo(Path).fileName();
            addLine(P, processingLine(dataFile(name)));
            if (Options.writing && isTableFile(name)) Options.writing(name.toLower());
        });
        // Each entry's CRC is tested as it is read through; every staged
        // file and the folders are synced below, before the swap.
        archive::extractArchive(Archive, stage, BackupMasks(), cb, false, &stagedSha256);
    } catch (const archive::Error& e) {
        return refuse(e.text());
    } catch (const db::Error& e) {
        return refuse(QStringLiteral("The data files could not be restored from %1 (%2); the files in use were kept").arg(Archive, e.message()));
    }
    // The table files take their own names.
    for (const QString& table : db::TableFiles::fileNames()) {
        const QString from = byName.value(table).name;
        if (from != table && !sys::renameFile(QDir(stage).filePath(from), QDir(stage).filePath(table))) {
            return refuse(QStringLiteral("The restore cannot prepare its files in %1").arg(DataDir));
        }
        names.replace(names.indexOf(from), table);
    }
    // The staged bytes must be those the backup hashed: each was hashed as
    // it was written (a file the extraction did not write has no hash).
    if (hasManifest) {
        for (const ManifestFile& m : manifest.files) {
            const auto hashed = stagedSha256.constFind(byName.value(m.name.toLower()).name.toLower());
            if (hashed == stagedSha256.constEnd() || *hashed != m.sha256.toLower()) {
                return refuse(QStringLiteral("The file %1 in the archive %2 does not match its manifest").arg(m.name, Archive));
            }
        }
    }
    // The quick check (or, for an archive that cannot prove its bytes, the
    // full one) shows that the files open with this company's table
    // password and that every page of both is sound. It reads only the
    // staged files, whole by now, so it runs while they are synced and the
    // files in use are locked; nothing is replaced before it has passed.
    const db::TableCheck depth = hasManifest ? db::TableCheck::Quick : db::TableCheck::Full;
    std::future<QString> checked = std::async(std::launch::async, [stage, depth] { return db::checkTableFiles(stage, depth); });
    QString why;
    for (const QString& n : names) {
        if (!sys::syncFile(QDir(stage).filePath(n), &why)) break;
    }
    if (why.isEmpty()) {
        sys::syncFolder(stage, &why) && sys::syncFolder(db::swapStagingFolder(DataDir), &why) && sys::syncFolder(DataDir, &why);
    }
    if (!why.isEmpty()) return refuse(QStringLiteral("The data files could not be restored from %1 (%2); the files in use were kept").arg(Archive, why));

    // Held over the swap: no connection elsewhere is inside a transaction
    // on the files being replaced.
    std::unique_ptr<db::TableFiles> files;
    try {
        files = std::make_unique<db::TableFiles>(DataDir, db::TableFiles::Exclusive, Options.lockTimeoutMs);
    } catch (const db::Error&) {
        // Another workstation is working (told once the check is known).
    }
    const QString fault = checked.get();
    if (!fault.isEmpty()) return refuse(QStringLiteral("The file %1 cannot be restored: %2").arg(Archive, fault));
    if (!files) {
        // Another workstation is working: nothing is replaced.
        out.refused = false;
        out.notRestored = static_cast<int>(names.size());
        return out;
    }
    // The staged files take the names by renames alone; the replaced files
    // are not written again. Nobody of another workstation holds them: the
    // restore is refused while the company is open elsewhere, and the mark
    // refuses at once the saves of a program that opens it meanwhile. This
    // program's connections let them go once the swap is done (the caller).
    // A program missed anyway (its record lost) reads the replaced books
    // until it saves: that save, and every later one, is refused, telling
    // it to open the company again, so nothing is written into files that
    // have no name any more.
    const db::SwapOutcome swap = db::swapStagedFiles(DataDir, names);
    if (!swap.done) {
        if (swap.undone) {
            return refuse(QStringLiteral("The data files could not be restored from %1 (%2); the files in use were kept").arg(Archive, swap.error));
        }
        staging.keep = true;
        return refuse(QStringLiteral("The data files could not be restored from %1 (%2); the restore will be completed when the company "
                                     "is next opened")
                          .arg(Archive, swap.error));
    }
    Swapped = static_cast<int>(names.size());
    out.refused = false;
    out.restored = static_cast<int>(names.size());
    if (!hasManifest) {
        out.warning = QStringLiteral("The archive %1 holds no record of its files, so it could not be verified; its table files passed the "
                                     "integrity check").arg(Archive);
    }
    return out;
}

}  // namespace

RestoreOutcome RunRestore(const QString& Archive, const QString& Name, const ui::Progress& P, const RestoreOptions& Options)
{
    int swapped = 0;
    QDateTime backupTime;
    QDateTime lastBackupTime;
    RestoreOutcome out;
    // Other workstations are refused at once while the files are replaced;
    // the mark goes when the restore has been recorded, or has failed.
    std::unique_ptr<db::MaintenanceMark> mark;
    try {
        mark = MarkCompanyFolder(QStringLiteral("The restore of the data files"));
    } catch (const db::Error& e) {
        return refuse(e.message());
    }
    // A program with the company open keeps the replaced files open: it
    // could read on, but no longer save.
    const QString open = OpenElsewhereRefusal(QStringLiteral("restored"));
    if (!open.isEmpty()) return refuse(open);
    try {
        lastBackupTime = cdata::scalar(QStringLiteral("select lastbackupdate from prefer")).toDateTime();
    } catch (...) {
    }
    try {
        try {
            out = restoreFiles(Archive, P, Options, swapped, backupTime);
        } catch (const std::exception& e) {
            throw db::Error(db::ErrEngine, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            throw db::Error(db::ErrEngine, QStringLiteral("unknown error"));
        }
    } catch (const db::Error& e) {
        // Nothing before the swap changes the folder; the swap is the last
        // thing that can fail.
        out = RestoreOutcome();
        out.refused = swapped == 0;
        if (swapped > 0) {
            out.restored = swapped;
        } else {
            out.error = QStringLiteral("The data files could not be restored from %1 (%2); the files in use were kept").arg(Archive, e.message());
        }
    }
    if (swapped == 0) return out;
    try {
        // This process's connections let go of the replaced files.
        db::Session::reopenFolder(DataDir);
        WriteUserLog(QStringLiteral("Restore Data"), QStringLiteral("RESTORE"), Name);
        // A restore is no backup: the banner keeps the time of the newest
        // backup known, the one restored or a later one.
        QDateTime when = backupTime;
        if (lastBackupTime.isValid() && (!when.isValid() || lastBackupTime > when)) when = lastBackupTime;
        recordLastBackup(Name, when);
    } catch (const std::exception& e) {
        const QString note = QStringLiteral("The data files were restored, but the restore could not be recorded (%1)").arg(QString::fromLocal8Bit(e.what()));
        out.warning = out.warning.isEmpty() ? note : out.warning + QLatin1Char('\n') + note;
    } catch (...) {
        const QString note = QStringLiteral("The data files were restored, but the restore could not be recorded");
        out.warning = out.warning.isEmpty() ? note : out.warning + QLatin1Char('\n') + note;
    }
    return out;
}
