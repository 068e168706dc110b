/*
 * Reads facts about the host through POSIX calls and turns them into the strings the program uses:
 * a short computer name, the first usable IPv4 address, and the temporary and private folder
 * paths. Name and address fall back to fixed values when the system gives nothing usable.
 * privateFolderIn only chooses a path. makePrivateFolder then creates that folder and checks what
 * actually stands under the name before it narrows the mode.
 */
#include "platform/sys/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace sys {

QString computerName()
{
#ifdef HOST_NAME_MAX
    // One byte more than the longest host name, so the terminator always fits.
    char buf[HOST_NAME_MAX + 1] = {};
#else
    char buf[256] = {};
#endif
    QString name;
    // gethostname need not terminate a name it cuts short, so the last byte is forced to zero
    // after it returns.
    if (gethostname(buf, sizeof buf - 1) == 0) {
        buf[sizeof buf - 1] = '\0';
        name = QString::fromLocal8Bit(buf);
    }
    // Example: "build01.example.net" has its first dot at 7, leaving "build01".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    name = name.trimmed();
    if (name.isEmpty()) {
        name = QStringLiteral("localhost");
    }
    // A 20-character name keeps only its first kComputerNameLength (15) characters.
    return name.left(kComputerNameLength);
}

QString ipAddress()
{
    QString result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
            // Entries with no address, and every family but IPv4 (such as IPv6), are passed over.
            if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) {
                continue;
            }
            if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) {
                continue;
            }
            const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
            // 127.0.0.0/8 on a non-loopback interface is still a loopback address.
            if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) {
                continue;
            }
            char text[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
                result = QString::fromLatin1(text);
                // Stopping here keeps the first match in the order getifaddrs lists interfaces.
                break;
            }
        }
        // Freed only when getifaddrs succeeded; the sockaddr pointers read in the loop stay valid
        // until this call.
        freeifaddrs(list);
    }
    if (result.isEmpty()) {
        result = QStringLiteral("127.0.0.1");
    }
    return result;
}

QString tempFolder()
{
    QString path = QDir::tempPath();
    // "/tmp//" becomes "/tmp"; the size check leaves a bare "/" as it is.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

QString privateFolder()
{
    const QString base = tempFolder();
    // The check keeps a root base from giving "//tempdir".
    return (base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')) + QStringLiteral("tempdir");
}

QString privateFolderIn(const QString& Base, uint Uid)
{
    const QString shared = QDir(Base).filePath(QStringLiteral("tempdir"));
    // Looked at, not followed: a link planted under the name is nobody's
    // private folder, whatever folder it points at.
    struct stat st {};
    // When lstat fails, for example because nothing exists under the name yet, the shared name is
    // used and left for makePrivateFolder to create.
    if (::lstat(QFile::encodeName(shared).constData(), &st) != 0) return shared;
    if (S_ISDIR(st.st_mode) && st.st_uid == Uid) return shared;
    // For Uid 1000 under "/tmp" this gives "/tmp/tempdir-1000".
    return shared + QLatin1Char('-') + QString::number(Uid);
}

bool makePrivateFolder(const QString& Path)
{
    const QByteArray name = QFile::encodeName(QFileInfo(Path).absoluteFilePath());
    // The result of mkpath is not checked; the mkdir below decides success.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    // EEXIST is accepted so that an existing entry still goes on to the ownership and type checks
    // below.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
    // The folder itself, never one a link under its name points at, and
    // this user's own; one made by an earlier start with a wider mode is
    // narrowed to its owner.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The checks use the opened descriptor, so the folder that is inspected is the same one fchmod
    // changes.
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    // Example: mode 0755 leaves 055 in the group and other bits, so the folder is narrowed to
    // 0700.
    if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

}  // namespace sys
