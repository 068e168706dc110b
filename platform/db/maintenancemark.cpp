#include "platform/db/maintenancemark.h"

#include "platform/db/database.h"
#include "platform/db/error.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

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

// The refusal when a live holder keeps the mark of the file open; removes
// the file of a holder that is gone.
QString checkMark(const QString& Path)
{
    const QByteArray name = QFile::encodeName(Path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QString();
    QString refusal;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        QByteArray content(512, '\0');
        const ssize_t n = ::pread(fd, content.data(), content.size(), 0);
        content.truncate(n > 0 ? static_cast<int>(n) : 0);
        refusal = refusalText(content);
    } else {
        // Nobody holds it: what is left of a job that ended without its
        // clean-up.
        ::unlink(name.constData());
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
    for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) throw Error(ErrEngine, QStringLiteral("The company folder cannot be marked as under maintenance (%1)").arg(path_));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            QByteArray content(512, '\0');
            const ssize_t n = ::pread(fd, content.data(), content.size(), 0);
            content.truncate(n > 0 ? static_cast<int>(n) : 0);
            ::close(fd);
            throw Error(ErrMaintenance, refusalText(content));
        }
        // The file may have been removed as stale between open and lock:
        // then the lock is on a file nobody else sees, and it is made again.
        struct stat opened {}, now {};
        if (::fstat(fd, &opened) != 0 || ::stat(name.constData(), &now) != 0 || opened.st_ino != now.st_ino) {
            ::close(fd);
            continue;
        }
        const QByteArray content = Job.toUtf8() + '\n' + Workstation.toUtf8() + '\n';
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, content.constData(), content.size(), 0) != content.size()) {
            ::close(fd);
            throw Error(ErrEngine, QStringLiteral("The company folder cannot be marked as under maintenance (%1)").arg(path_));
        }
        ::fsync(fd);
        fd_ = fd;
    }
    if (fd_ < 0) throw Error(ErrEngine, QStringLiteral("The company folder cannot be marked as under maintenance (%1)").arg(path_));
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
    if (!QFileInfo::exists(path)) return QString();
    return checkMark(path);
}

}  // namespace db
