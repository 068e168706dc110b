/*
 * Provides the POSIX side of the program's file helpers: exclusive temporary names, copies that
 * keep the file dates and land by rename, Windows-style mask matching and deletion, and one-line
 * text files. A copy goes into a mkostemp file beside the target, which is synced and then renamed
 * or linked into place, so the target changes in one step. Deletion walks a folder with readdir
 * and lstat and tests each name with maskMatches. One-line files are read through QFile and
 * written through OwnFileReplacement in the order open, write, commit. Read and write failures
 * become FileError exceptions.
 */
#include "platform/sys/files.h"

#include "platform/sys/ownfiles.h"
#include "platform/sys/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// QFile::encodeName gives the byte form the POSIX calls take; decodeName turns folder entries
// back.
QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// An empty folder leaves the name as it is, and a folder already ending in '/' gets no second one:
// "a/" with "b" gives "a/b".
QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) {
        return name;
    }
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    // -1 means no descriptor; copying is deleted so that each descriptor is closed by one object
    // only.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Any close error here goes unreported; close() is the call that reports one.
    void reset(int fd = -1)
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        // fd_ is cleared before closing, so the destructor never closes the number a second time,
        // even after a failed close.
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Loops because write may take only part of the buffer: each pass advances by what was written,
// EINTR retries, and false leaves write's errno for the caller's message.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileError::FileError(const QString& path, const QString& reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()),
      path_(path),
      reason_(reason)
{
}

// ---------------------------------------------------------------- temp names

QString createTempFile(const QString& folder, const QString& prefix, const QString& extension)
{
    const QString dir = folder.isEmpty() ? tempFolder() : folder;
    // Windows starts at a number taken from the clock and counts up, skipping
    // 0; a random start keeps workstations on one shared folder apart.
    const quint32 start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    // Each of the 65535 names is tried at most once, starting at the random point and wrapping
    // round.
    for (quint32 i = 0; i < 0xFFFFu; ++i) {
        // With start 0xFFFF, i = 0 gives 0xFFFF and i = 1 gives 1; 0 is never produced.
        const quint32 unique = (start - 1 + i) % 0xFFFFu + 1;  // 1 .. 0xFFFF
        // Four upper-case hexadecimal digits, zero-padded: 10 becomes "000A".
        const QString name = prefix + QStringLiteral("%1").arg(unique, 4, 16, QLatin1Char('0')).toUpper()
                             + extension;
        const QString path = joinPath(dir, name);
        // O_EXCL makes the create itself the test of uniqueness, and O_NOFOLLOW refuses a link
        // planted under the name; 0666 is reduced by the umask.
        const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name moves on to the next; any other error would repeat for every name.
        if (errno != EEXIST) {
            return QString();  // missing folder, no permission, ...
        }
    }
    return QString();
}

QString tempFileName(const QString& folder, const QString& prefix, const QString& extension)
{
    // The file is made exclusively and then unlinked, so the name was free at the moment of the
    // create.
    const QString path = createTempFile(folder, prefix, extension);
    if (!path.isEmpty()) {
        ::unlink(nativePath(path).constData());
    }
    return path;
}

// ---------------------------------------------------------------- copy

bool copyFile(const QString& from, const QString& to, bool overwrite, QString* error)
{
    // Stores the message when the caller asked for one and returns false, so each failure is a
    // single return.
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };

    const QByteArray src = nativePath(from);
    const QByteArray dst = nativePath(to);

    Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        return fail(from + QStringLiteral(": ") + errnoText(errno));
    }
    struct stat st {};
    // fstat of the open descriptor, so the checks apply to the file actually being read.
    if (::fstat(in.get(), &st) != 0) {
        return fail(from + QStringLiteral(": ") + errnoText(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(from + QStringLiteral(": not a regular file"));
    }
    struct stat dstSt {};
    // stat follows links, so a target that is a link to the source also counts as the same file by
    // device and inode.
    if (::stat(dst.constData(), &dstSt) == 0) {
        if (dstSt.st_dev == st.st_dev && dstSt.st_ino == st.st_ino) {
            return fail(to + QStringLiteral(": source and target are the same file"));
        }
        if (S_ISDIR(dstSt.st_mode)) {
            return fail(to + QStringLiteral(": is a folder"));
        }
        if (!overwrite) {
            return fail(to + QStringLiteral(": file exists"));
        }
    }

    // Temporary file beside the target, so that the final rename stays on one
    // file system.
    QByteArray tmpl = dst + ".copy-XXXXXX";
    // mkostemp replaces the XXXXXX of tmpl in place, so tmpl holds the real name afterwards.
    Fd out(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (out.get() < 0) {
        return fail(to + QStringLiteral(": ") + errnoText(errno));
    }
    const QByteArray tmpPath = tmpl;
    // The temporary file is closed before it is unlinked, so a failure past this point leaves it
    // behind nowhere.
    auto failAndClean = [&](const QString& why) {
        out.reset();
        ::unlink(tmpPath.constData());
        return fail(why);
    };

    static constexpr size_t kBuffer = 1 << 20;
    std::string buffer(kBuffer, '\0');
    for (;;) {
        // A read of 0 is the end of the file; EINTR restarts the read.
        const ssize_t n = ::read(in.get(), buffer.data(), kBuffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failAndClean(from + QStringLiteral(": ") + errnoText(errno));
        }
        if (n == 0) {
            break;
        }
        if (!writeAll(out.get(), buffer.data(), static_cast<size_t>(n))) {
            return failAndClean(to + QStringLiteral(": ") + errnoText(errno));
        }
    }

    // Permission bits and both times of the source; the modification time is
    // the "file date" the program compares.
    ::fchmod(out.get(), st.st_mode & 0777);
    // futimens takes the access time first and the modification time second.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0) {
        return failAndClean(to + QStringLiteral(": cannot set the file date: ") + errnoText(errno));
    }
    // The data reach the disk before the rename, so the target name moves only to a file whose
    // content is synced.
    if (::fsync(out.get()) != 0) {
        return failAndClean(to + QStringLiteral(": ") + errnoText(errno));
    }
    // close can report a delayed write error, so its result counts as well.
    if (!out.close()) {
        return failAndClean(to + QStringLiteral(": ") + errnoText(errno));
    }

    if (overwrite) {
        if (::rename(tmpPath.constData(), dst.constData()) != 0) {
            return failAndClean(to + QStringLiteral(": ") + errnoText(errno));
        }
    } else {
        // link() refuses an existing target atomically; file systems without
        // hard links fall back to a checked rename.
        if (::link(tmpPath.constData(), dst.constData()) == 0) {
            ::unlink(tmpPath.constData());
        } else if (errno == EEXIST) {
            // Another file took the name meanwhile; link refused it without touching it.
            return failAndClean(to + QStringLiteral(": file exists"));
        } else {
            // Any other link error means no hard link here; lstat checks the name itself, a link
            // included, before the rename.
            struct stat again {};
            if (::lstat(dst.constData(), &again) == 0) {
                return failAndClean(to + QStringLiteral(": file exists"));
            }
            if (::rename(tmpPath.constData(), dst.constData()) != 0) {
                return failAndClean(to + QStringLiteral(": ") + errnoText(errno));
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- masks

bool maskMatches(const QString& name, const QString& mask)
{
    // Both catch-all masks return at once, so names without a dot also fit "*.*".
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*")) {
        return true;
    }
    const QString n = name.toCaseFolded();
    const QString m = mask.toCaseFolded();
    // Iterative wildcard match: remember the last "*" and the name position it
    // stood for, and widen that on a mismatch.
    qsizetype ni = 0;
    qsizetype mi = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    // Example: "x.dat" against "*.dat": the star is noted at mask 0, name 0; "." fails against
    // "x", so the star takes "x" and matching resumes at name 1, where ".dat" fits.
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == QLatin1Char('?') || (m[mi] != QLatin1Char('*') && m[mi] == n[ni]))) {
            ++ni;
            ++mi;
        } else if (mi < m.size() && m[mi] == QLatin1Char('*')) {
            starMask = mi++;
            starName = ni;
        } else if (starMask >= 0) {
            // After a mismatch the last star swallows one more name character and the mask
            // restarts just after it.
            mi = starMask + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up: only trailing stars may remain, so "ab*" fits "ab".
    while (mi < m.size() && m[mi] == QLatin1Char('*')) {
        ++mi;
    }
    return mi == m.size();
}

namespace {

// A folder that cannot be opened counts zero deleted files.
int deleteInFolder(const QByteArray& dir, const QString& mask, bool recursive)
{
    DIR* d = ::opendir(dir.constData());
    if (d == nullptr) {
        return 0;
    }
    int deleted = 0;
    QList<QByteArray> subFolders;
    while (dirent* e = ::readdir(d)) {
        const char* raw = e->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) {
            continue;
        }
        const QByteArray path = dir + '/' + raw;
        struct stat st {};
        // lstat judges a symbolic link as itself, so a link to a folder is deleted like a file and
        // never descended into.
        if (::lstat(path.constData(), &st) != 0) {
            continue;  // gone meanwhile
        }
        const QString name = QFile::decodeName(raw);
        if (S_ISDIR(st.st_mode)) {
            // Hidden sub-folders are never descended into.
            if (recursive && raw[0] != '.') {
                subFolders.append(path);
            }
            continue;
        }
        if (maskMatches(name, mask) && ::unlink(path.constData()) == 0) {
            ++deleted;
        }
    }
    ::closedir(d);
    // Sub-folders are walked after closedir, so each level's directory stream is closed before the
    // next opens.
    for (const QByteArray& sub : subFolders) {
        deleted += deleteInFolder(sub, mask, true);
        ::rmdir(sub.constData());  // fails, silently, while other files remain
    }
    return deleted;
}

}  // namespace

int deleteByMask(const QString& folder, const QString& mask, bool recursive)
{
    QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    QString pattern = mask;
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        dir = pattern.startsWith(QLatin1Char('/')) ? pattern.left(slash) : joinPath(dir, pattern.left(slash));
        if (dir.isEmpty()) {
            dir = QStringLiteral("/");
        }
        pattern = pattern.mid(slash + 1);
    }
    // A mask ending in '/' leaves no pattern and deletes nothing.
    if (pattern.isEmpty()) {
        return 0;
    }
    // Trailing slashes go, so joined entry paths get one separator; "/" itself stays.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    return deleteInFolder(nativePath(dir), pattern, recursive);
}

// ---------------------------------------------------------------- one-line files

QString readLineFile(const QString& path, const QString& defaultText)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    // Only a missing file or a missing folder on its path gives the default; every other stat
    // failure is thrown.
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return defaultText;
        }
        throw FileError(path, errnoText(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw FileError(path, QStringLiteral("is a folder"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(path, file.errorString());
    }
    // Only up to the first newline is read.
    QByteArray line = file.readLine();
    if (file.error() != QFileDevice::NoError) {
        throw FileError(path, file.errorString());
    }
    // "\n" and then "\r" are dropped, so both "\n" and "\r\n" endings go.
    if (line.endsWith('\n')) {
        line.chop(1);
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return QString::fromUtf8(line);
}

void writeLineFile(const QString& path, const QString& text)
{
    // Written beside the target, synced and renamed over it; never written
    // through a link planted under its name.
    OwnFileReplacement file(path);
    // When a throw leaves before commit, the object's destructor removes the working file.
    if (!file.open()) {
        throw FileError(path, file.problem());
    }
    const QByteArray data = text.toUtf8() + '\n';
    if (file.device().write(data) != data.size()) {
        throw FileError(path, file.device().errorString());
    }
    if (!file.commit()) {
        throw FileError(path, file.problem());
    }
}

}  // namespace sys
