#include "maintenance/backup.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/db/tablefiles.h"
#include "platform/zip/archive.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/scratchtables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <future>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kChunk = 1 << 20;

void addLine(const BackupProgress& P, const QString& Line)
{
    if (P.addLine) P.addLine(Line);
}

void appendDone(const BackupProgress& P)
{
    if (P.appendToLine) P.appendToLine(QStringLiteral("Done"));
}

QString processingLine(const QString& Path)
{
    return QStringLiteral("Processing ") + UpperFileNamePart(Path) + QStringLiteral(" ...");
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

void recordLastBackup(const QString& Name)
{
    cdata::execute(QStringLiteral("update prefer set lastbackup=:cName, lastbackupdate=:dWhen"),
                   {{QStringLiteral("cName"), UpperFileNamePart(Name)}, {QStringLiteral("dWhen"), DateTimeToSQLStr(QDateTime::currentDateTime())}});
}

// Copies a file of the staging folder into a locked table file, byte for
// byte; returns the CRC-32 of the bytes written.
quint32 writeTableFile(db::TableFiles& Files, const QString& Name, const QString& Source, const std::function<void(const QString&)>& Writing)
{
    quint32 crc = 0;
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly)) throw db::Error(db::ErrEngine, QStringLiteral("%1 cannot be read").arg(Source));
    std::vector<char> buf(static_cast<size_t>(kChunk));
    qint64 off = 0;
    for (;;) {
        const qint64 n = in.read(buf.data(), kChunk);
        if (n < 0) throw db::Error(db::ErrEngine, QStringLiteral("%1 cannot be read").arg(Source));
        if (n == 0) break;
        Files.write(Name, off, buf.data(), n);
        crc = archive::crc32(crc, buf.data(), n);
        if (off == 0 && Writing) Writing(Name);
        off += n;
    }
    Files.truncate(Name, off);
    Files.sync(Name);
    return crc;
}

// The stored bytes of a locked table file into a file.
void saveTableFile(db::TableFiles& Files, const QString& Name, const QString& Target)
{
    QFile out(Target);
    if (!out.open(QIODevice::WriteOnly)) throw db::Error(db::ErrEngine, QStringLiteral("%1 cannot be written").arg(Target));
    const qint64 size = Files.size(Name);
    std::vector<char> buf(static_cast<size_t>(kChunk));
    for (qint64 off = 0; off < size; off += kChunk) {
        const qint64 n = std::min(kChunk, size - off);
        if (!Files.read(Name, off, buf.data(), n) || out.write(buf.data(), n) != n) {
            throw db::Error(db::ErrEngine, QStringLiteral("%1 cannot be copied").arg(Name));
        }
    }
    if (!out.flush()) throw db::Error(db::ErrEngine, QStringLiteral("%1 cannot be written").arg(Target));
}

// The CRC-32 of a locked table file as it now reads.
quint32 lockedCrc(db::TableFiles& Files, const QString& Name, bool& Ok)
{
    quint32 crc = 0;
    const qint64 size = Files.size(Name);
    std::vector<char> buf(static_cast<size_t>(kChunk));
    Ok = true;
    for (qint64 off = 0; off < size; off += kChunk) {
        const qint64 n = std::min(kChunk, size - off);
        if (!Files.read(Name, off, buf.data(), n)) {
            Ok = false;
            return 0;
        }
        crc = archive::crc32(crc, buf.data(), n);
    }
    return crc;
}

// Flushes a staged file to the disk before it takes the place of a file of
// the company folder.
bool syncFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) && ::fsync(f.handle()) == 0;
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
    if (Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\'))) return QString(Name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(Folder).filePath(Name);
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

BackupOutcome RunBackup(const QString& Archive, const QString& Name, const BackupProgress& P)
{
    BackupOutcome out;
    try {
        addLine(P, QStringLiteral("Deleting Temporary Files ... "));
        // This workstation's scratch tables only: other workstations may be
        // using theirs.
        ManageWorkstationTempFiles(QStringLiteral("end"));
        appendDone(P);
        addLine(P, QStringLiteral("Cleaning Up User Logs ... "));
        trimUserLog(Settings[slot::LogLines].toInt());
        appendDone(P);
        WriteUserLog(QStringLiteral("Backup Data"), QStringLiteral("BACKUP"), Name);
        if (QFileInfo::exists(Archive)) {
            addLine(P, QStringLiteral("Deleting Backup File ..."));
            if (!QFile::remove(Archive)) throw archive::Error(QStringLiteral("The file %1 cannot be replaced").arg(Archive));
        }

        QVector<archive::Entry> entries = archive::matchingFiles(DataDir, BackupMasks());
        // Both table files are read under one shared lock, through the
        // handles that hold it, for the whole writing of the archive: no
        // workstation commits in between, so the pair is consistent.
        db::TableFiles files(DataDir, db::TableFiles::Shared);
        for (archive::Entry& e : entries) {
            if (!isTableFile(e.name)) continue;
            const QString name = e.name.toLower();
            e.size = files.size(name);
            e.read = [&files, name](qint64 Offset, char* Buffer, qint64 Length) { return files.read(name, Offset, Buffer, Length); };
        }
        archive::Progress cb;
        cb.fileStarted = [&P](const QString& Path) { addLine(P, processingLine(Path)); };
        cb.percent = P.percent;
        out.count = archive::writeArchive(Archive, entries, cb);
    } catch (const archive::Error& e) {
        out.error = e.text();
        return out;
    } catch (const db::Error& e) {
        out.error = QStringLiteral("The backup file %1 could not be written (%2)").arg(Archive, e.message());
        QFile::remove(Archive);
        return out;
    }
    Settings[slot::BackupMade] = true;
    recordLastBackup(Name);
    Settings[slot::BackupThisRun] = true;
    out.ok = true;
    return out;
}

RestoreOutcome RunRestore(const QString& Archive, const QString& Name, const BackupProgress& P, const RestoreOptions& Options)
{
    RestoreOutcome out;
    out.refused = true;
    QVector<archive::ArchivedFile> listed;
    try {
        // The names here; the CRC of every entry taken is tested as it is
        // extracted into the staging folder, before anything is replaced.
        listed = archive::listArchive(Archive);
    } catch (const archive::Error& e) {
        out.error = e.text();
        return out;
    }
    QStringList names;
    QHash<QString, quint32> archivedCrc;  // of the table files, by their own names
    for (const auto& f : listed) {
        if (!archive::matchesMask(f.name, BackupMasks())) continue;
        names << f.name;
        if (isTableFile(f.name)) archivedCrc.insert(f.name.toLower(), f.crc);
    }
    for (const QString& table : db::TableFiles::fileNames()) {
        bool found = false;
        for (const QString& n : names) found = found || n.toLower() == table;
        if (!found) {
            out.error = QStringLiteral("The file %1 is not a backup of the data files: it holds no %2").arg(Archive, table);
            return out;
        }
    }

    // The whole archive is taken out into a staging folder inside the
    // company folder (hidden, so no backup takes it) and checked there.
    QTemporaryDir staging(QDir(DataDir).filePath(QStringLiteral(".restore-XXXXXX")));
    if (!staging.isValid()) {
        out.error = QStringLiteral("The restore cannot prepare its files in %1").arg(DataDir);
        return out;
    }
    try {
        archive::ExtractProgress cb;
        cb.fileStarted = [&P](const QString& Path) {
            addLine(P, processingLine(dataFile(QFileInfo(Path).fileName())));
            return true;
        };
        cb.percent = P.percent;
        // Each entry's CRC is tested as it is read through. The staged files
        // need not reach the disk: the table files are copied into the files
        // in use, which are synced, and the others are synced before they
        // take their names.
        archive::extractArchive(Archive, staging.path(), BackupMasks(), cb, false);
    } catch (const archive::Error& e) {
        out.error = e.text();
        return out;
    }
    auto staged = [&](const QString& table) {
        for (const QString& n : names) {
            if (n.toLower() == table) return QDir(staging.path()).filePath(n);
        }
        return QString();
    };
    // The checks open the table files under their own names.
    for (const QString& table : db::TableFiles::fileNames()) {
        const QString from = staged(table);
        const QString to = QDir(staging.path()).filePath(table);
        if (from != to && !QFile::rename(from, to)) {
            out.error = QStringLiteral("The restore cannot prepare its files in %1").arg(DataDir);
            return out;
        }
        names.replace(names.indexOf(QFileInfo(from).fileName()), table);
    }
    // The CRCs prove that the files hold the bytes the backup took, and it
    // took them as one consistent pair; the quick check proves that they
    // open with this company's table password and that every page of both
    // is sound, so a cut, damaged or foreign file is refused. It reads only
    // the staged files, so it runs while the files in use are locked and
    // their bytes kept aside; nothing is replaced before it has passed.
    const QString stagingPath = staging.path();
    std::future<QString> checked =
        std::async(std::launch::async, [stagingPath] { return db::checkTableFiles(stagingPath, db::TableCheck::Quick); });
    {
        std::unique_ptr<db::TableFiles> files;
        try {
            files = std::make_unique<db::TableFiles>(DataDir, db::TableFiles::Exclusive, Options.lockTimeoutMs);
        } catch (const db::Error&) {
            // Another workstation is working (told once the check is known).
        }
        const QDir stage(staging.path());
        QHash<QString, quint32> counters;
        QString saveFault;
        if (files) {
            try {
                for (const QString& table : db::TableFiles::fileNames()) {
                    counters.insert(table, files->changeCounter(table));
                    saveTableFile(*files, table, stage.filePath(QStringLiteral("old-") + table));
                }
            } catch (const db::Error& e) {
                saveFault = e.message();
            }
        }
        const QString fault = checked.get();
        if (!fault.isEmpty()) {
            out.error = QStringLiteral("The file %1 cannot be restored: %2").arg(Archive, fault);
            return out;
        }
        if (!files) {
            // Another workstation is working: nothing is replaced.
            out.refused = false;
            out.notRestored = static_cast<int>(names.size());
            return out;
        }
        if (!saveFault.isEmpty()) {
            out.error = QStringLiteral("The data files could not be restored from %1 (%2); the files in use were kept").arg(Archive, saveFault);
            return out;
        }
        QStringList touched;
        try {
            for (const QString& table : db::TableFiles::fileNames()) {
                touched << table;
                const quint32 written = writeTableFile(*files, table, stage.filePath(table), Options.writing);
                bool readable = false;
                const quint32 now = lockedCrc(*files, table, readable);
                if (written != archivedCrc.value(table) || !readable || now != written) {
                    throw db::Error(db::ErrEngine, QStringLiteral("%1 does not read back as archived").arg(table));
                }
            }
            // Every connection that had the folder open reads the files again.
            for (const QString& table : db::TableFiles::fileNames()) files->moveChangeCounter(table, counters.value(table));
            // A journal beside the new files belongs to the old ones.
            for (const QString& table : db::TableFiles::fileNames()) QFile::remove(dataFile(table + QStringLiteral("-journal")));
        } catch (const db::Error& e) {
            for (const QString& table : touched) {
                try {
                    writeTableFile(*files, table, stage.filePath(QStringLiteral("old-") + table), {});
                } catch (const db::Error&) {
                }
            }
            out.error = QStringLiteral("The data files could not be restored from %1 (%2); the files in use were kept").arg(Archive, e.message());
            return out;
        }
    }
    out.refused = false;
    out.restored = 2;
    // The other files only once the table files are back.
    for (const QString& n : names) {
        if (isTableFile(n)) continue;
        const QByteArray from = QFile::encodeName(QDir(staging.path()).filePath(n));
        const QByteArray to = QFile::encodeName(dataFile(n));
        if (syncFile(QFile::decodeName(from)) && std::rename(from.constData(), to.constData()) == 0) {
            ++out.restored;
        } else {
            ++out.notRestored;
        }
    }
    WriteUserLog(QStringLiteral("Restore Data"), QStringLiteral("RESTORE"), Name);
    recordLastBackup(Name);
    return out;
}
