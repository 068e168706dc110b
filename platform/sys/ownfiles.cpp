/*
 * Opens and replaces the program's own files so that a link, pipe or hard link planted under their
 * names is refused rather than written through. openOwnFile judges what it opened by fstat on the
 * descriptor and truncates only afterwards. OwnFileReplacement writes into a hidden exclusive file
 * beside the target in the order open, writes on device, commit; commit syncs it, judges the name
 * again and renames it over the target, and discard removes any working file not committed.
 * ownFileProblem turns the errno of these failures into a sentence, adding the user and folder
 * permissions for access errors.
 */
#include "platform/sys/ownfiles.h"

#include "platform/sys/fileops.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

QString ownerName(uid_t Uid)
{
    // The numeric id stands in when the user has no password entry.
    if (const passwd* p = ::getpwuid(Uid)) return QString::fromLocal8Bit(p->pw_name);
    return QString::number(Uid);
}

QString groupName(gid_t Gid)
{
    if (const group* g = ::getgrgid(Gid)) return QString::fromLocal8Bit(g->gr_name);
    return QString::number(Gid);
}

QString modeText(mode_t Mode)
{
    // Type letter, then the nine rwx bits from 0400 down; set-id and sticky bits take the matching
    // x place, upper-case when that x is off: a folder of mode 02755 gives "drwxr-sr-x".
    QString s = S_ISDIR(Mode) ? QStringLiteral("d") : QStringLiteral("-");
    const char* letters = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) s += (Mode & (0400 >> i)) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    if (Mode & S_ISUID) s[3] = (Mode & S_IXUSR) ? QLatin1Char('s') : QLatin1Char('S');
    if (Mode & S_ISGID) s[6] = (Mode & S_IXGRP) ? QLatin1Char('s') : QLatin1Char('S');
    if (Mode & S_ISVTX) s[9] = (Mode & S_IXOTH) ? QLatin1Char('t') : QLatin1Char('T');
    return s;
}

}  // namespace

int openOwnFile(const QString& Path, int Flags)
{
    const QByteArray name = QFile::encodeName(Path);
    // O_NONBLOCK: a pipe planted under the name must not hold the open.
    // O_TRUNC waits for the checks: a file with other names (a hard link
    // planted under this one) is someone else's too and stays as it is.
    const bool truncate = (Flags & O_TRUNC) != 0;
    const int fd = ::open(name.constData(), (Flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        // O_EXCL refuses a link with EEXIST: said as the link it is.
        if (errno == EEXIST && isLink(Path)) errno = ELOOP;
        return -1;
    }
    struct stat st {};
    int problem = 0;
    // fstat of the descriptor judges the very file opened, not whatever the name holds by then.
    if (::fstat(fd, &st) != 0) {
        problem = errno;
    } else if (!S_ISREG(st.st_mode)) {
        problem = EINVAL;
    } else if (st.st_nlink > 1) {
        problem = EMLINK;
    } else if (truncate && ::ftruncate(fd, 0) != 0) {
        problem = errno;
    }
    if (problem == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        // Blocking mode returns for ordinary reads and writes once the file is known to be plain.
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    errno = problem;
    return -1;
}

bool isLink(const QString& Path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(Path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool makeOwnFolder(const QString& Path, QString* Problem)
{
    const QByteArray name = QFile::encodeName(Path);
    // An existing entry passes here and is judged by the lstat below, which refuses a link even to
    // a folder.
    if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST) {
        if (Problem) *Problem = ownFileProblem(Path, errno);
        return false;
    }
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (Problem) *Problem = ownFileProblem(Path, S_ISLNK(st.st_mode) ? ELOOP : EINVAL);
        return false;
    }
    return true;
}

namespace {

// 0 when Path is free or a plain file (to be replaced), else the errno that
// says what stands there.
int replaceableProblem(const QString& Path)
{
    struct stat st {};
    // A missing name is free: the rename will create it.
    if (::lstat(QFile::encodeName(Path).constData(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    return S_ISREG(st.st_mode) ? 0 : EINVAL;
}

}  // namespace

OwnFileReplacement::OwnFileReplacement(const QString& Path) : path_(Path) {}

OwnFileReplacement::~OwnFileReplacement()
{
    discard();
}

bool OwnFileReplacement::fail(const QString& Path, int Errno)
{
    problem_ = ownFileProblem(Path, Errno);
    discard();
    return false;
}

void OwnFileReplacement::discard()
{
    // The QFile goes first, as it was opened on fd_ without owning it; the working file is
    // unlinked only while fd_ is open, so nothing is removed after commit sets fd_ to -1.
    file_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(QFile::encodeName(work_).constData());
    }
}

bool OwnFileReplacement::open()
{
    // A second open drops any earlier working file first.
    discard();
    problem_.clear();
    if (const int err = replaceableProblem(path_)) return fail(path_, err);
    const QFileInfo target(path_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        // Hidden name in the target's folder, so the rename stays within one folder: "marks.dat"
        // gives ".marks.dat." plus eight hexadecimal digits; up to 100 names are tried while they
        // exist.
        work_ = target.dir().filePath(QStringLiteral(".%1.%2").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd_ = openOwnFile(work_, O_RDWR | O_CREAT | O_EXCL);
        if (fd_ < 0 && errno != EEXIST) return fail(work_, errno);
    }
    if (fd_ < 0) return fail(work_, EEXIST);
    file_ = std::make_unique<QFile>();
    // DontCloseHandle leaves fd_ to this object, which closes it in discard or commit.
    if (!file_->open(fd_, QIODevice::ReadWrite, QFileDevice::DontCloseHandle)) return fail(work_, EBADF);
    return true;
}

QFile& OwnFileReplacement::device()
{
    return *file_;
}

QString OwnFileReplacement::deviceName() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

bool OwnFileReplacement::commit()
{
    if (fd_ < 0) return false;
    // errno is cleared so that a flush failing without one is reported as EIO.
    errno = 0;
    if (file_ && !file_->flush()) return fail(path_, errno != 0 ? errno : EIO);
    if (!syncDescriptor(fd_)) return fail(path_, errno);
    // The name is judged again: a link planted meanwhile is refused, and a
    // rename never writes through one.
    if (const int err = replaceableProblem(path_)) return fail(path_, err);
    // The descriptor stays valid on the renamed file and is closed only after the rename.
    if (::rename(QFile::encodeName(work_).constData(), QFile::encodeName(path_).constData()) != 0) return fail(path_, errno);
    file_.reset();
    ::close(fd_);
    fd_ = -1;
    return true;
}

QString folderPermissions(const QString& Folder)
{
    struct stat st {};
    // stat follows links; on failure the system's error text is returned instead.
    if (::stat(QFile::encodeName(Folder).constData(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    return QStringLiteral("%1, owner %2, group %3").arg(modeText(st.st_mode), ownerName(st.st_uid), groupName(st.st_gid));
}

QString userName()
{
    return ownerName(::geteuid());
}

QString ownFileProblem(const QString& Path, int Errno)
{
    const QString folder = QFileInfo(Path).absolutePath();
    switch (Errno) {
    case ELOOP:
        return QStringLiteral("%1 is a symbolic link: the program does not write its files through a link, and left it as it is").arg(Path);
    case EINVAL:
        return QStringLiteral("%1 is not a plain file: the program left it as it is").arg(Path);
    case EMLINK:
        return QStringLiteral("%1 has other names (hard links): the program left it as it is").arg(Path);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("%1 cannot be written: the disk is full").arg(Path);
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("%1 cannot be written: the user %2 may not write in the folder %3 (%4)")
            .arg(Path, userName(), folder, folderPermissions(folder));
    default:
        return QStringLiteral("%1 cannot be written: %2").arg(Path, QString::fromLocal8Bit(std::strerror(Errno)));
    }
}

}  // namespace sys
