#include "platform/db/maintenancemark.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/sys/fileops.h"
#include "platform/sys/ownfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

const char* const kMarkFile = "/maintain.lck";
// A mark is written whole under a name of its own beside the mark,
// "maintain.lck." + a random number + ".new", and only then linked to the
// mark's name. No mask of a backup or a folder copy takes these names.
const char* const kMakingSuffix = ".new";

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

// Opens a mark, or a mark being made, to read it: never through a link,
// a plain file only, as the program's own files are. Unlike those it may
// have a second name: a mark has one for a moment while it is given its
// name, and keeps it when its maker died right then.
int openMarkFile(const QString& Path)
{
    const int fd = sys::openOwnFile(Path, O_RDONLY);
    if (fd >= 0 || errno != EMLINK) return fd;
    const int again = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (again < 0) return -1;
    struct stat st {};
    if (::fstat(again, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(again);
        errno = EINVAL;
        return -1;
    }
    return again;
}

bool hasOtherNames(int Fd)
{
    struct stat st {};
    return ::fstat(Fd, &st) == 0 && st.st_nlink > 1;
}

[[noreturn]] void cannotMark(const QString& Path, int Errno)
{
    throw Error(ErrEngine, QStringLiteral("The company folder cannot be marked as under maintenance (%1)").arg(sys::ownFileProblem(Path, Errno)));
}

// The refusal when a live holder keeps the mark of the file open; removes
// the file of a holder that is gone, whoever made it (read-only is enough to
// see that nobody holds it). Throws for a link or another kind of file in
// the mark's place, which is left as it is, and for a mark nobody holds
// that has another name still (a file linked in from elsewhere, or the mark
// of a maker that died while naming it, which the next mark clears).
QString checkMark(const QString& Path)
{
    const QByteArray name = QFile::encodeName(Path);
    const int fd = openMarkFile(Path);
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
    } else if (hasOtherNames(fd)) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        throw Error(ErrMaintenance, QStringLiteral("The company folder's maintenance mark is refused: %1")
                                        .arg(sys::ownFileProblem(Path, EMLINK)));
    } else {
        // Nobody holds it: what is left of a job that ended without its
        // clean-up.
        if (stillAt(fd, name)) ::unlink(name.constData());
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return refusal;
}

// Removes the names of marks being made whose makers are gone (killed
// before they named their mark or let the name go). A maker holds the lock
// of its file from the moment it was made, bar the instant before it takes
// it: one whose file was removed right then finds its name gone and makes
// another.
void removeLeftMakings(const QString& Folder)
{
    const QString pattern = QLatin1String(kMarkFile).mid(1) + QStringLiteral(".*") + QLatin1String(kMakingSuffix);
    const QStringList left = QDir(Folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : left) {
        const QString path = Folder + QLatin1Char('/') + file;
        const int fd = openMarkFile(path);
        if (fd < 0) continue;  // a link or another kind of file: not one of ours, left as it is
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const QByteArray name = QFile::encodeName(path);
            if (stillAt(fd, name)) ::unlink(name.constData());
            ::flock(fd, LOCK_UN);
        }
        ::close(fd);
    }
}

// Hard links are not made on every file system (some network shares): the
// mark is then made in its place and written there.
bool noLinksHere(int Errno)
{
    return Errno == EPERM || Errno == EOPNOTSUPP || Errno == ENOTSUP || Errno == ENOSYS;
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
    removeLeftMakings(folder_);
    const QByteArray name = QFile::encodeName(path_);
    const QByteArray content = Job.toUtf8() + '\n' + Workstation.toUtf8() + '\n';
    bool linking = true;
    for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
        // A mark is always made new: one in the way is a live holder's, or
        // stale and removed first.
        const QString refusal = checkMark(path_);
        if (!refusal.isEmpty()) throw Error(ErrMaintenance, refusal);
        // Made whole, and locked, before it is seen under the mark's name,
        // so that whoever finds the mark also finds its job and
        // workstation. Where no link can be made it is made in its place (a
        // look at that moment may find it empty).
        const QString making = linking ? path_ + QLatin1Char('.') +
                                             QString::number(QRandomGenerator::global()->generate(), 16) +
                                             QLatin1String(kMakingSuffix)
                                       : path_;
        const QByteArray makingName = QFile::encodeName(making);
        const int fd = sys::openOwnFile(making, O_RDWR | O_CREAT | O_EXCL);
        if (fd < 0) {
            if (errno != EEXIST) cannotMark(path_, errno);
            continue;
        }
        // Another program that looks at the file takes its lock for a
        // moment (and may even have removed it, as stale or left): then it
        // is made again.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillAt(fd, makingName)) {
            ::close(fd);
            QThread::msleep(10);
            continue;
        }
        if (!sys::writeAllBytes(fd, content.constData(), content.size()) || ::fsync(fd) != 0) {
            const int err = errno;
            ::unlink(makingName.constData());
            ::close(fd);
            cannotMark(path_, err);
        }
        if (linking) {
            // link() never replaces a name: a mark made meanwhile stays.
            const int linked = ::link(makingName.constData(), name.constData());
            const int err = errno;
            ::unlink(makingName.constData());
            if (linked != 0) {
                ::close(fd);
                if (noLinksHere(err)) {
                    linking = false;
                } else if (err != EEXIST && err != ENOENT) {
                    // EEXIST is judged on the next turn; ENOENT: its name was
                    // removed as a leftover meanwhile.
                    cannotMark(path_, err);
                }
                continue;
            }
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
