/*
 * Counts each low-level write, file sync, folder sync and rename in one mutex-guarded state shared
 * by all threads. A test can arm one fault that makes the Nth operation of a kind fail (or every
 * later one as well), and can set a hook called on every operation. The fault is taken before the
 * real system call, so a failed operation leaves the file as it was. errno is set to ENOSPC for
 * writes and EIO otherwise. The whole-file, sync and rename helpers build on these and turn errno
 * into a "path: message" text.
 */
#include "platform/sys/fileops.h"
#include "platform/sys/ownfiles.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace sys {

namespace {

struct State {
    std::mutex mutex;
    FileOpCounts counts;
    bool armed = false;
    FileOp op = FileOp::Write;
    int at = 0;  // in the count of that kind, from the arming
    // The count of the armed kind at the moment of arming; "at" is measured from it.
    int base = 0;
    bool persistent = false;
    int injected = 0;
    std::function<void(FileOp)> hook;
};

State& state()
{
    // Created on first use and shared for the life of the program.
    static State s;
    return s;
}

int& counter(FileOpCounts& c, FileOp Op)
{
    switch (Op) {
        case FileOp::Write:
            return c.writes;
        case FileOp::Sync:
            return c.syncs;
        case FileOp::Rename:
            return c.renames;
        case FileOp::FolderSync:
            break;
    }
    // FolderSync leaves the switch and lands here.
    return c.folderSyncs;
}

// Counts the operation; false when it is to fail.
bool begin(FileOp Op)
{
    // The hook is copied under the lock and called after the lock is released, so a hook may call
    // the locking functions here without blocking on the mutex.
    std::function<void(FileOp)> hook;
    bool fail = false;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        const int n = ++counter(s.counts, Op);
        hook = s.hook;
        if (s.armed && s.op == Op) {
            // Example: with 3 writes counted when arming at 2, the 4th write gives k = 1 and
            // passes, and the 5th gives k = 2 and fails. When persistent, the 6th and every later
            // write fail too.
            const int k = n - s.base;
            fail = k == s.at || (s.persistent && k > s.at);
            if (fail) ++s.injected;
        }
    }
    if (hook) hook(Op);
    // Sets errno so that callers, through failWith, report the injected fault like a real one.
    if (fail) errno = Op == FileOp::Write ? ENOSPC : EIO;
    return !fail;
}

bool failWith(QString* Error, const QString& Path)
{
    if (Error) *Error = Path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

}  // namespace

FileOpCounts fileOpCounts()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().counts;
}

void resetFileOpCounts()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().counts = FileOpCounts();
}

void injectFileFault(FileOp Op, int Nth, bool Persistent)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.armed = true;
    s.op = Op;
    s.at = Nth;
    s.base = counter(s.counts, Op);
    s.persistent = Persistent;
    s.injected = 0;
}

void clearFileFaults()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().armed = false;
}

int injectedFileFaults()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().injected;
}

void setFileOpHook(std::function<void(FileOp)> Hook)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().hook = std::move(Hook);
}

bool writeAllBytes(int Fd, const char* Data, qint64 Size)
{
    if (!begin(FileOp::Write)) return false;
    // Handles partial writes by advancing past the bytes written, and retries calls interrupted by
    // a signal. Only the first pass is counted and checked for a fault.
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, static_cast<size_t>(Size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        Data += n;
        Size -= n;
    }
    return true;
}

bool syncDescriptor(int Fd)
{
    if (!begin(FileOp::Sync)) return false;
    return ::fsync(Fd) == 0;
}

bool writeWholeFile(const QString& Path, const QByteArray& Data, QString* Error)
{
    const int fd = openOwnFile(Path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) {
        if (Error) *Error = ownFileProblem(Path, errno);
        return false;
    }
    const bool ok = writeAllBytes(fd, Data.constData(), Data.size()) && syncDescriptor(fd);
    // Saves errno because close() may overwrite it. A close that fails after a good write and sync
    // is reported with close's own error.
    const int err = errno;
    if (::close(fd) != 0 && ok) return failWith(Error, Path);
    errno = err;
    return ok || failWith(Error, Path);
}

bool syncFile(const QString& Path, QString* Error)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failWith(Error, Path);
    const bool ok = syncDescriptor(fd);
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok || failWith(Error, Path);
}

bool syncFolder(const QString& Folder, QString* Error)
{
    const int fd = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failWith(Error, Folder);
    bool ok = begin(FileOp::FolderSync);
    // Some file systems cannot sync a folder at all (EINVAL): their names are
    // as durable as they get.
    if (ok) ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok || failWith(Error, Folder);
}

bool syncFiles(const QStringList& Paths, QString* Error)
{
    // Enough waiting syncs to fill a commit; more only add threads.
    constexpr int kAtOnce = 8;
    // Each thread takes the next unclaimed index from the shared counter; only the first failure
    // text is kept.
    std::atomic<int> next{0};
    std::mutex failedMutex;
    QString failed;
    const auto work = [&] {
        for (int i = next++; i < Paths.size(); i = next++) {
            QString why;
            if (!syncFile(Paths[i], &why)) {
                std::lock_guard<std::mutex> lock(failedMutex);
                if (failed.isEmpty()) failed = why;
            }
        }
    };
    std::vector<std::thread> helpers;
    // The caller works too, so there are at most 7 helpers. For example, 20 paths give 7 helpers
    // plus the caller, 1 path gives none, and 0 paths return true at once.
    for (int t = 1; t < std::min<qsizetype>(kAtOnce, Paths.size()); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    if (failed.isEmpty()) return true;
    if (Error) *Error = failed;
    return false;
}

bool renameFile(const QString& From, const QString& To, QString* Error)
{
    // A refused or failed rename is reported against the destination path.
    if (!begin(FileOp::Rename)) return failWith(Error, To);
    if (std::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) != 0)
        return failWith(Error, To);
    return true;
}

}  // namespace sys
