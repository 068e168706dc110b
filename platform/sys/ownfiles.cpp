#include "platform/sys/ownfiles.h"

#include <QFile>
#include <QFileInfo>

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
    const int fd = ::open(name.constData(), Flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        // O_EXCL refuses a link with EEXIST: said as the link it is.
        if (errno == EEXIST && isLink(Path)) errno = ELOOP;
        return -1;
    }
    struct stat st {};
    int problem = 0;
    if (::fstat(fd, &st) != 0) {
        problem = errno;
    } else if (!S_ISREG(st.st_mode)) {
        problem = EINVAL;
    } else if (st.st_nlink > 1) {
        problem = EMLINK;
    }
    if (problem == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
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

QString folderPermissions(const QString& Folder)
{
    struct stat st {};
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
