#include "platform/db/maintenancemark.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/sys/fileops.h"
#include "platform/sys/ownfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

const char* const kMarkFile = "/maintain.lck";

// The folders this program holds the mark of, with how many marks it holds.
QMutex& heldMutex()
{
    static QMutex m;
    return m;
}
QHash<QString, int>& held()
{
    static QHash<QString, int> h;
    return h;
}

QString refusalText(const QByteArray& Content)
{
    const QList<QByteArray> lines = Content.split('\n');
    const QString job = QString::fromUtf8(lines.value(0)).trimmed();
    const QString workstation = QString::fromUtf8(lines.value(1)).trimmed();
    return QStringLiteral("The company is under maintenance: %1 is running on workstation %2. Please try again when it has finished.")
        .arg(job.isEmpty() ? QStringLiteral("a maintenance job") : job, workstation.isEmpty() ? QStringLiteral("(unknown)") : workstation);
}

// What the mark holds, read from its open file.
QByteArray markContent(int Fd)
{
    QByteArray content(512, '\0');
    const ssize_t n = ::pread(Fd, content.data(), content.size(), 0);
    content.truncate(n > 0 ? static_cast<int>(n) : 0);
    return content;
}

// Whether the open file is still the one at Path (not removed and made
// again by another program since it was opened).
bool stillAt(int Fd, const QByteArray& Path)
{
    struct stat opened {}, now {};
    return ::fstat(Fd, &opened) == 0 && ::lstat(Path.constData(), &now) == 0 && opened.st_ino == now.st_ino &&
           opened.st_dev == now.st_dev;
}

[[noreturn]] void cannotMark(const QString& Path, int Errno)
{
    throw Error(ErrEngine, QStringLiteral("The company folder cannot be marked as under maintenance (%1)").arg(sys::ownFileProblem(Path, Errno)));
}

// The refusal when a live holder keeps the mark of the file open; removes
// the file of a holder that is gone, whoever made it (read-only is enough to
// see that nobody holds it). Throws for a link or another kind of file in
// the mark's place, which is left as it is.
QString checkMark(const QString& Path)
{
    const QByteArray name = QFile::encodeName(Path);
    const int fd = sys::openOwnFile(Path, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT) return QString();
        const int err = errno;
        if (err == EACCES) {
            // A mark nobody may read is somebody's: said as unknown.
            return refusalText(QByteArray());
        }
        throw Error(ErrMaintenance, QStringLiteral("The company folder's maintenance mark is refused: %1").arg(sys::ownFileProblem(Path, err)));
    }
    QString refusal;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        refusal = refusalText(markContent(fd));
    } else {
        // Nobody holds it: what is left of a job that ended without its
        // clean-up.
        if (stillAt(fd, name)) ::unlink(name.constData());
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return refusal;
}

}  // namespace

MaintenanceMark::MaintenanceMark(const QString& Folder, const QString& Job, const QString& Workstation)
    : folder_(canonicalFolder(Folder)), path_(folder_ + QLatin1String(kMarkFile))
{
    QMutexLocker lock(&heldMutex());
    if (held().value(folder_) > 0) {
        ++held()[folder_];
        return;
    }
    const QByteArray name = QFile::encodeName(path_);
    for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
        // A mark is always made new: one in the way is a live holder's, or
        // stale and removed first.
        const int fd = sys::openOwnFile(path_, O_RDWR | O_CREAT | O_EXCL);
        if (fd < 0) {
            if (errno != EEXIST) cannotMark(path_, errno);
            const QString refusal = checkMark(path_);
            if (!refusal.isEmpty()) throw Error(ErrMaintenance, refusal);
            continue;
        }
        // Another program that looks at the mark takes its lock for a moment
        // (and may even have removed the new file as stale): then it is made
        // again.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillAt(fd, name)) {
            ::close(fd);
            QThread::msleep(10);
            continue;
        }
        const QByteArray content = Job.toUtf8() + '\n' + Workstation.toUtf8() + '\n';
        if (!sys::writeAllBytes(fd, content.constData(), content.size()) || ::fsync(fd) != 0) {
            const int err = errno;
            ::unlink(name.constData());
            ::close(fd);
            cannotMark(path_, err);
        }
        fd_ = fd;
    }
    if (fd_ < 0) throw Error(ErrMaintenance, refusalText(QByteArray()));
    held()[folder_] = 1;
}

MaintenanceMark::~MaintenanceMark()
{
    QMutexLocker lock(&heldMutex());
    if (--held()[folder_] > 0) return;
    held().remove(folder_);
    if (fd_ >= 0) {
        ::unlink(QFile::encodeName(path_).constData());
        ::close(fd_);
    }
}

QString maintenanceRefusal(const QString& Folder)
{
    const QString folder = canonicalFolder(Folder);
    {
        QMutexLocker lock(&heldMutex());
        if (held().value(folder) > 0) return QString();
    }
    const QString path = folder + QLatin1String(kMarkFile);
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    try {
        return checkMark(path);
    } catch (const Error&) {
        // A link or another kind of file is no mark this program made: it
        // keeps no save out (a job refuses to start on it).
        return QString();
    }
}

}  // namespace db
