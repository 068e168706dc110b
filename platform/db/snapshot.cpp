#include "platform/db/connection.h"
#include "platform/db/scriptrun.h"
#include "platform/sys/workstation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// The folders of the copies, and the file in each whose lock its maker
// holds while the copy lives.
const char kCopyPrefix[] = "readcopy-";
const char kHoldFile[] = "held.lck";

// A new copy's folder that another program's start has claimed first (it
// removes it) is given up for a new one; a few times at most.
constexpr int kHoldAttempts = 5;

// Whether the open file Fd is still the file Name in the open folder Dir
// (not removed, by another program's start, since it was opened).
bool stillAt(int Dir, int Fd, const char* Name)
{
    struct stat opened {}, now {};
    return ::fstat(Fd, &opened) == 0 && ::fstatat(Dir, Name, &now, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_ino == now.st_ino &&
           opened.st_dev == now.st_dev;
}

// The names in the open folder Dir (not "." and ".."); those beginning with
// Prefix when it is given.
QList<QByteArray> entriesOf(int Dir, const char* Prefix = nullptr)
{
    QList<QByteArray> names;
    const int listing = ::openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* d = ::fdopendir(listing);
    if (!d) {
        ::close(listing);
        return names;
    }
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (Prefix && std::strncmp(e->d_name, Prefix, std::strlen(Prefix)) != 0) continue;
        names << QByteArray(e->d_name);
    }
    ::closedir(d);
    return names;
}

}  // namespace

// The lock file of a copy's folder, open and locked.
class ReadSnapshot::Hold {
public:
    explicit Hold(int Fd) : fd_(Fd) {}
    ~Hold() { ::close(fd_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // The lock of the new folder Path, made and taken before anything is
    // copied into it; null when another program's start got to the folder
    // first (made the file, or holds or removed it), or the lock cannot be
    // had at all (errno then says why).
    static std::unique_ptr<Hold> take(const QString& Path)
    {
        const int dir = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) return nullptr;
        const int fd = ::openat(dir, kHoldFile, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int err = fd < 0 ? errno : 0;
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) err = errno;
        if (fd >= 0 && err == 0 && !stillAt(dir, fd, kHoldFile)) err = ENOENT;
        ::close(dir);
        if (err != 0) {
            if (fd >= 0) ::close(fd);
            errno = err;
            return nullptr;
        }
        return std::make_unique<Hold>(fd);
    }

private:
    int fd_;
};

namespace {

// Pages copied between two looks at StopRequested.
constexpr int kPagesPerStep = 2048;

// Copies one schema of From into the same schema of To, page by page under
// From's open read, so that the copy is of the moment that read began.
void copySchema(Connection& From, Connection& To, const char* Schema, const std::function<bool()>& StopRequested)
{
    sqlite3_backup* copy = sqlite3_backup_init(To.handle(), Schema, From.handle(), Schema);
    if (!copy) To.throwLastError(sqlite3_errcode(To.handle()), QStringLiteral("copy of %1").arg(QLatin1String(Schema)));
    int rc = SQLITE_OK;
    bool stopped = false;
    while (rc == SQLITE_OK) {
        rc = sqlite3_backup_step(copy, kPagesPerStep);
        if (rc == SQLITE_OK && StopRequested && StopRequested()) {
            stopped = true;
            break;
        }
    }
    sqlite3_backup_finish(copy);
    if (stopped) throw Error(ErrEngine, QStringLiteral("The copy of the tables was stopped"));
    if (rc != SQLITE_DONE) To.throwLastError(rc, QStringLiteral("copy of %1").arg(QLatin1String(Schema)));
}

}  // namespace

ReadSnapshot::ReadSnapshot(Database& Source, const std::function<bool()>& StopRequested)
{
    // The session's private folder when it is one (a folder of this user's
    // alone, not a link planted under its name).
    const QString root = Session::privateDir();
    const QString under = !root.isEmpty() && sys::makePrivateFolder(root) ? root : QDir::tempPath();
    // A new folder of this user's alone (made afresh, never one that was
    // there): the copy holds the company's rows. Its lock is held from
    // before the first page is copied until the folder is gone, so that no
    // other program's start takes it for a leftover meanwhile.
    int lockErrno = 0;
    for (int attempt = 0; attempt < kHoldAttempts && !hold_; ++attempt) {
        folder_ = std::make_unique<QTemporaryDir>(QDir(under).filePath(QLatin1String(kCopyPrefix) + QStringLiteral("XXXXXX")));
        if (!folder_->isValid()) {
            throw Error(ErrEngine, QStringLiteral("Cannot make a folder for a copy of the tables in \"%1\": %2").arg(under, folder_->errorString()));
        }
        hold_ = Hold::take(folder_->path());
        if (!hold_) {
            lockErrno = errno;
            folder_.reset();
        }
    }
    if (!hold_) {
        throw Error(ErrEngine, QStringLiteral("Cannot lock a folder for a copy of the tables in \"%1\": %2")
                                   .arg(under, QString::fromLocal8Bit(std::strerror(lockErrno))));
    }
    const std::shared_ptr<Connection> from = Source.connectionPtr();
    const bool secure = from->secureAvailable();
    {
        const std::shared_ptr<Connection> to = Connection::openPrivate(folder_->path());
        if (secure && !to->secureAvailable()) throw Error(ErrEngine, to->secureError());
        // A throwaway: nothing of it needs to survive a crash.
        to->exec(QStringLiteral("PRAGMA main.journal_mode=OFF; PRAGMA main.synchronous=OFF"));
        if (secure) to->exec(QStringLiteral("PRAGMA sec.journal_mode=OFF; PRAGMA sec.synchronous=OFF"));
        // One read of both files covers the whole copy, so that the tables
        // and the encrypted ones are of the same moment. A read already
        // open on the connection serves as it is.
        const bool ownRead = !from->inTransaction();
        if (ownRead) from->exec(QStringLiteral("BEGIN"));
        try {
            from->exec(secure ? QStringLiteral("SELECT count(*) FROM main.sqlite_master; SELECT count(*) FROM sec.sqlite_master")
                              : QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
            copySchema(*from, *to, "main", StopRequested);
            if (secure) copySchema(*from, *to, "sec", StopRequested);
        } catch (...) {
            // It only read: ending it so keeps nothing and undoes nothing.
            if (ownRead) sqlite3_exec(from->handle(), "COMMIT", nullptr, nullptr, nullptr);
            throw;
        }
        if (ownRead) from->exec(QStringLiteral("COMMIT"));
    }
    // Opened afresh on the copied files: nothing read from the empty ones
    // before the copy stays with the connection.
    copy_ = std::make_unique<Database>(QString(), folder_->path());
    copy_->setPrivate(true);
    copy_->connect();
}

ReadSnapshot::~ReadSnapshot()
{
    if (copy_) copy_->disconnect();
    copy_.reset();
    folder_.reset();
    hold_.reset();
}

int removeLeftoverReadCopies(const QString& Folder)
{
    if (Folder.isEmpty()) return 0;
    // The private folder itself, this user's own, never one a link under
    // its name points at.
    const int root = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) return 0;
    struct stat rootStat {};
    if (::fstat(root, &rootStat) != 0 || rootStat.st_uid != ::geteuid()) {
        ::close(root);
        return 0;
    }
    int removed = 0;
    for (const QByteArray& name : entriesOf(root, kCopyPrefix)) {
        // Only a folder of this user's own, opened by its name without
        // following a link; everything after goes through the opened one.
        struct stat st {};
        if (::fstatat(root, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        const int copy = ::openat(root, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (copy < 0) continue;
        // Made when missing: a copy's folder of this very moment may not
        // hold its lock file yet, and its maker, finding the file made,
        // takes another folder. A lock that cannot be taken is a live
        // program's.
        const int hold = ::openat(copy, kHoldFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (hold >= 0 && ::flock(hold, LOCK_EX | LOCK_NB) == 0 && stillAt(copy, hold, kHoldFile)) {
            // The lock file goes last, and before its lock is let go: a
            // maker that took the lock meanwhile finds its file removed.
            // A link in the copy is removed itself; a folder only when
            // empty (a copy has none).
            for (const QByteArray& entry : entriesOf(copy)) {
                if (entry == kHoldFile) continue;
                if (::unlinkat(copy, entry.constData(), 0) != 0 && (errno == EISDIR || errno == EPERM)) {
                    ::unlinkat(copy, entry.constData(), AT_REMOVEDIR);
                }
            }
            ::unlinkat(copy, kHoldFile, 0);
            if (::unlinkat(root, name.constData(), AT_REMOVEDIR) == 0) ++removed;
        }
        if (hold >= 0) ::close(hold);
        ::close(copy);
    }
    ::close(root);
    return removed;
}

}  // namespace db
