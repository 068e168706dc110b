#include "platform/db/folderswap.h"

#include "platform/db/error.h"
#include "platform/sys/fileops.h"
#include "platform/sys/ownfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

const char* const kStaging = ".restore-stage";
const char* const kIntent = "intent";
const char* const kIntentHead = "swap 1";
const char* const kIntentEnd = "end";

QString oldFilesFolder(const QString& Folder)
{
    return swapStagingFolder(Folder) + QStringLiteral("/old");
}

QString intentPath(const QString& Folder)
{
    return swapStagingFolder(Folder) + QLatin1Char('/') + QLatin1String(kIntent);
}

bool exists(const QString& Path)
{
    return QFileInfo::exists(Path);
}

// The names of a whole intent record; false when there is none or it was
// cut short (nothing was swapped then).
bool readIntent(const QString& Folder, QStringList& Names)
{
    QFile f(intentPath(Folder));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2 || lines.first() != QLatin1String(kIntentHead) || lines.last() != QLatin1String(kIntentEnd))
        return false;
    Names = lines.mid(1, lines.size() - 2);
    for (const QString& n : Names) {
        if (n.isEmpty() || n.contains(QLatin1Char('/')) || n == QLatin1String(".") || n == QLatin1String(".."))
            return false;
    }
    return true;
}

bool writeIntent(const QString& Folder, const QStringList& Names, QString* Error)
{
    QByteArray text = QByteArray(kIntentHead) + '\n';
    for (const QString& n : Names) text += n.toUtf8() + '\n';
    text += QByteArray(kIntentEnd) + '\n';
    const QString part = intentPath(Folder) + QStringLiteral(".part");
    return sys::writeWholeFile(part, text, Error) && sys::renameFile(part, intentPath(Folder), Error) &&
           sys::syncFolder(swapStagingFolder(Folder), Error);
}

// Puts the staged file of each name in place, moving a live file aside
// first; the same steps whether the swap runs now or is finished later.
bool swapIn(const QString& Folder, const QStringList& Names, QStringList* Swapped, QString* Error)
{
    const QDir folder(Folder), fresh(swapNewFilesFolder(Folder)), old(oldFilesFolder(Folder));
    for (const QString& n : Names) {
        if (!exists(fresh.filePath(n)) && !sys::isLink(fresh.filePath(n))) continue;  // already in place
        // Only a plain file is swapped in: a link planted among the staged
        // files would make the company's file a link.
        struct stat st {};
        if (::lstat(QFile::encodeName(fresh.filePath(n)).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            if (Error) *Error = sys::ownFileProblem(fresh.filePath(n), S_ISLNK(st.st_mode) ? ELOOP : EINVAL);
            return false;
        }
        if (exists(folder.filePath(n)) && !exists(old.filePath(n))) {
            if (!sys::renameFile(folder.filePath(n), old.filePath(n), Error)) return false;
        }
        if (Swapped) *Swapped << n;
        if (!sys::renameFile(fresh.filePath(n), folder.filePath(n), Error)) return false;
    }
    return sys::syncFolder(Folder, Error);
}

// Puts back the files of the names swapped so far.
bool swapBack(const QString& Folder, const QStringList& Swapped)
{
    const QDir folder(Folder), fresh(swapNewFilesFolder(Folder)), old(oldFilesFolder(Folder));
    bool ok = true;
    for (qsizetype i = Swapped.size() - 1; i >= 0; --i) {
        const QString& n = Swapped.at(i);
        if (!exists(fresh.filePath(n)) && exists(folder.filePath(n))) {
            ok = sys::renameFile(folder.filePath(n), fresh.filePath(n)) && ok;
        }
        if (exists(old.filePath(n))) ok = sys::renameFile(old.filePath(n), folder.filePath(n)) && ok;
    }
    return sys::syncFolder(Folder) && ok;
}

}  // namespace

QString swapStagingFolder(const QString& Folder)
{
    return QDir(Folder).filePath(QLatin1String(kStaging));
}

QString swapNewFilesFolder(const QString& Folder)
{
    return swapStagingFolder(Folder) + QStringLiteral("/new");
}

SwapLock::SwapLock(const QString& Folder, int WaitMs)
{
    const int fd = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= WaitMs) break;
        QThread::msleep(20);
    }
    ::close(fd);
}

SwapLock::~SwapLock()
{
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

SwapOutcome swapStagedFiles(const QString& Folder, const QStringList& Names)
{
    SwapOutcome out;
    QString why;
    if (!QDir().mkpath(oldFilesFolder(Folder)) || !sys::syncFolder(swapStagingFolder(Folder), &why) ||
        !writeIntent(Folder, Names, &why)) {
        QFile::remove(intentPath(Folder));
        out.undone = true;
        out.error = why.isEmpty() ? QStringLiteral("%1 cannot be written").arg(intentPath(Folder)) : why;
        return out;
    }
    QStringList swapped;
    if (!swapIn(Folder, Names, &swapped, &why)) {
        out.error = why;
        // Back as it was, and the record gone, or else the next opening
        // finishes the swap from it.
        if (swapBack(Folder, swapped) && ::unlink(QFile::encodeName(intentPath(Folder)).constData()) == 0 &&
            sys::syncFolder(swapStagingFolder(Folder))) {
            out.undone = true;
        }
        return out;
    }
    out.done = true;
    // The staging folder goes once the swap is durable; when it cannot, the
    // next opening removes it.
    removeSwapStaging(Folder);
    return out;
}

bool removeSwapStaging(const QString& Folder)
{
    bool removed = true;
    const QDir folder(Folder);
    const QStringList left = folder.entryList({QStringLiteral(".restore-*")},
                                              QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& d : left) {
        const QString path = folder.filePath(d);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            // A link (or a file) under a staging name is no staging folder:
            // the name goes, whatever it points at is left alone.
            removed = ::unlink(QFile::encodeName(path).constData()) == 0 && removed;
            continue;
        }
        // The record first: a staging folder cut short without it holds
        // nothing the next opening would swap in.
        if (d == QLatin1String(kStaging)) QFile::remove(intentPath(Folder));
        removed = QDir(path).removeRecursively() && removed;
    }
    return (left.isEmpty() || sys::syncFolder(Folder)) && removed;
}

void finishInterruptedSwap(const QString& Folder)
{
    const QDir folder(Folder);
    if (folder.entryList({QStringLiteral(".restore-*")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .isEmpty())
        return;
    // A swap in progress holds the lock only for moments; one still
    // preparing its files may hold it long, and is left alone.
    SwapLock lock(Folder, exists(intentPath(Folder)) ? 10000 : 0);
    if (!lock.locked()) {
        if (exists(intentPath(Folder))) {
            throw Error(ErrEngine,
                        QStringLiteral("The folder %1 is being restored by another workstation").arg(Folder));
        }
        return;
    }
    QStringList names;
    if (readIntent(Folder, names)) {
        QString why;
        if (!swapIn(Folder, names, nullptr, &why)) {
            throw Error(ErrEngine,
                        QStringLiteral("The restore of the folder %1 that was interrupted cannot be finished (%2)")
                            .arg(Folder, why));
        }
    }
    if (!removeSwapStaging(Folder) && exists(intentPath(Folder))) {
        throw Error(ErrEngine,
                    QStringLiteral("The restore of the folder %1 that was interrupted cannot be finished").arg(Folder));
    }
}

}  // namespace db
