// Figures of the backup and the restore of a company folder: tables.dat
// filled with ledger rows, templates and pictures beside it.
//
//   1. the backup (the table files copied under the engine's shared lock,
//      deflated at level 6) beside `zip -6 -j` of the same files
//      (target: under 1.5 times);
//   2. the restore with its checks (every CRC and SHA-256, both table files
//      opened and checked, every staged file synced, swapped in by renames)
//      beside `unzip -o` of the same archive followed by as many file and
//      folder syncs as the restore made (target: under 1.5 times), and
//      beside `unzip -o` alone;
//   3. the peak memory (VmHWM) of the backup and the restore, counted from
//      the end of the folder's set-up, to be compared between a small and a
//      large folder (target: within 1.2 times, since the entries stream).
//
// What the restore checks, and what each check guarantees:
//   - every entry's CRC-32 and SHA-256 while it is extracted into the
//     staging folder, the SHA-256 against the archive's manifest: the bytes
//     are those the backup took (a cut or altered archive fails);
//   - both table files opened with the table password and the engine's quick
//     check of every page: the pair belongs to this company and no page is
//     damaged (a backup taken of damaged books, or an archive whose manifest
//     was made to match foreign bytes, is not restored; index entries are
//     not matched with their rows: the backup took the pair consistent
//     under the shared lock, and the hashes hold it so).
// The quick check runs on the staged files while they are synced and the
// files in use are locked; nothing is replaced before it has passed.
//
// Usage: backup_bench [megabytes...]   the size of the folder, 100 by
// default. The large run is `backup_bench 1024` (some minutes; run
// it in the background). With several sizes (`backup_bench 100 1024`) each
// runs in a process of its own and the peak memories are compared.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "maintenance/backup.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "platform/sys/fileops.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream out(stdout);

QString peakMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return QString::fromLatin1(line.mid(6).trimmed());
    return QStringLiteral("?");
}

// Peak memory from now on: the set-up's statements are not counted.
void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Runs this bench once per size, each in its own process, and compares the
// peak memories of the smallest and the largest.
int compareSizes(const QStringList& Sizes)
{
    QList<qint64> peaks;
    for (const QString& size : Sizes) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {size});
        p.waitForFinished(-1);
        const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
        out << "== " << size << " MB ==\n" << text;
        out.flush();
        if (p.exitCode() != 0) return 1;
        const qsizetype at = text.indexOf(QStringLiteral("peak memory"));
        const QString line = text.mid(at).section(QLatin1Char('\n'), 0, 0);
        peaks << line.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char(' '), 0, 0).toLongLong();
    }
    if (peaks.size() > 1 && peaks.first() > 0) {
        out << "peak memory " << Sizes.last() << " MB / " << Sizes.first() << " MB: " << QString::number(double(peaks.last()) / double(peaks.first()), 'f', 2)
            << " (target within 1.2)\n";
    }
    return 0;
}

qint64 run(const QString& Program, const QStringList& Args, const QString& Dir)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setWorkingDirectory(Dir);
    p.start(Program, Args);
    p.waitForFinished(-1);
    return t.elapsed();
}

// Some megabytes of a file that deflates about as templates and pictures do.
void writeFile(const QString& Path, qint64 Bytes, bool Compressible)
{
    QFile f(Path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 16, '\0');
    auto* rng = QRandomGenerator::global();
    while (Bytes > 0) {
        for (int i = 0; i < block.size(); ++i) block[i] = Compressible ? char('a' + (i * 7 + rng->bounded(3)) % 26) : char(rng->bounded(256));
        const qint64 n = std::min<qint64>(Bytes, block.size());
        f.write(block.constData(), n);
        Bytes -= n;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2) return compareSizes(app.arguments().mid(1));
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    benchsupport::MakeCompany(dir.path());
    db::runSql(dtaTemp->dbaData, QStringLiteral("insert into prefer (coname) values ('Bench Co')"));

    // About 85 % of the folder is ledger rows, the rest templates and pictures.
    const qint64 tableBytes = megabytes * 1024 * 1024 * 85 / 100;
    const qint64 rows = tableBytes / 220;
    {
        auto conn = db::connectionFor(QStringLiteral("MyData"));
        conn->exec(QStringLiteral("BEGIN IMMEDIATE"));
        conn->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                  "INSERT INTO gledger (glrecno, trandate, tranno, addref, sdesc, desc, debit, credit, trantype, tranrecno) "
                                  "SELECT i % 500, date('2024-01-01', '+' || (i % 365) || ' days'), 'T' || i, 'REF' || (i % 977), 'Sales ' || (i % 41), "
                                  "'Invoice to customer ' || (i % 3001) || ' for goods delivered', (i % 1000) * 1.25, 0, 'INV', i FROM n")
                       .arg(rows));
        conn->exec(QStringLiteral("COMMIT"));
    }
    const qint64 rest = megabytes * 1024 * 1024 - QFileInfo(DataDir + QStringLiteral("/tables.dat")).size();
    for (int i = 0; i < 20; ++i) writeFile(DataDir + QStringLiteral("/rep%1.rtm").arg(i), std::max<qint64>(rest / 40, 1024), true);
    for (int i = 0; i < 10; ++i) writeFile(DataDir + QStringLiteral("/pic%1.jpg").arg(i), std::max<qint64>(rest / 20, 1024), false);
    qint64 folder = 0;
    for (const QFileInfo& f : QDir(DataDir).entryInfoList(QDir::Files)) folder += f.size();
    out << "folder: " << folder / (1024 * 1024) << " MB (" << rows << " ledger rows)\n";
    out.flush();
    resetPeakMemory();

    const QString archive = dir.path() + QStringLiteral("/B.ZIP");
    QElapsedTimer t;
    t.start();
    const BackupOutcome b = RunBackup(archive, QStringLiteral("B.ZIP"));
    const qint64 backupMs = t.elapsed();
    if (!b.ok) {
        out << "backup failed: " << b.error << "\n";
        return 1;
    }
    QStringList files;
    for (const QFileInfo& f : QDir(DataDir).entryInfoList({QStringLiteral("*.dat"), QStringLiteral("*.rtm"), QStringLiteral("*.jpg")}, QDir::Files))
        files << f.fileName();
    const qint64 zipMs = run(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-6"), QStringLiteral("-j"), dir.path() + QStringLiteral("/raw.zip")} + files, DataDir);
    out << "backup:  " << backupMs << " ms, zip -6 -j " << zipMs << " ms, ratio " << QString::number(double(backupMs) / std::max<qint64>(zipMs, 1), 'f', 2)
        << " (target under 1.5)\n";
    out.flush();

    sys::resetFileOpCounts();
    t.restart();
    const RestoreOutcome r = RunRestore(archive, QStringLiteral("B.ZIP"));
    const qint64 restoreMs = t.elapsed();
    const sys::FileOpCounts restoreOps = sys::fileOpCounts();
    if (r.refused || r.notRestored > 0) {
        out << "restore failed: " << r.error << "\n";
        return 1;
    }
    const QString other = dir.path() + QStringLiteral("/unzipped");
    QDir().mkpath(other);
    t.restart();
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), other}, dir.path());
    const qint64 unzipMs = t.elapsed();
    // The durability the restore pays for: as many file syncs as it made
    // (each unzipped file in turn) and as many folder syncs (the unzip
    // folder and the one holding it in turn).
    const QStringList unzipped = QDir(other).entryList(QDir::Files);
    for (int i = 0; i < restoreOps.syncs && !unzipped.isEmpty(); ++i) sys::syncFile(QDir(other).filePath(unzipped[i % unzipped.size()]));
    for (int i = 0; i < restoreOps.folderSyncs; ++i) sys::syncFolder(i % 2 ? dir.path() : other);
    const qint64 syncedMs = t.elapsed();
    out << "restore: " << restoreMs << " ms, unzip -o " << unzipMs << " ms, ratio " << QString::number(double(restoreMs) / std::max<qint64>(unzipMs, 1), 'f', 2)
        << " (no target: unzip syncs nothing)\n";
    out << "restore: " << restoreMs << " ms, unzip -o with the restore's " << restoreOps.syncs << " file and " << restoreOps.folderSyncs
        << " folder syncs " << syncedMs << " ms, ratio " << QString::number(double(restoreMs) / std::max<qint64>(syncedMs, 1), 'f', 2)
        << " (target under 1.5)\n";
    out << "peak memory of the backup and the restore (VmHWM): " << peakMemory() << "\n";
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    return 0;
}
