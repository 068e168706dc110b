#pragma once
// A file layer under the engine's own that fails a chosen write or sync of
// the database files, or the folder sync of a deleted journal. A test
// program that includes this header makes it SQLite's default before main()
// runs, so that the engine's file layer, which stacks on the default one when
// it registers, goes through it; unarmed it only passes calls on.

#include "platform/sys/fileops.h"

#include <sqlite3.h>

namespace testsupport {

// What the layer fails, and what it counted and failed.
struct Faults {
    bool counting = false;
    int writes = 0;
    int syncs = 0;
    int failWriteAt = 0;  // 1-based among counted calls; 0: none
    int failSyncAt = 0;
    bool persistent = false;  // every later call fails too (a full disk, a lost share)
    bool failFolderSyncs = false;  // a delete that syncs its folder removes the file, then fails
    int injected = 0;

    void arm(int writeAt, int syncAt, bool sticky)
    {
        *this = Faults();
        counting = true;
        failWriteAt = writeAt;
        failSyncAt = syncAt;
        persistent = sticky;
    }
    void disarm() { *this = Faults(); }
};
inline Faults g_faults;

inline sqlite3_vfs g_faultVfs;
inline sqlite3_vfs* g_under = nullptr;

struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

inline sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<FaultFile*>(f)->real();
}

inline bool shouldFail(int count, int at)
{
    if (at <= 0) return false;
    if (count == at || (g_faults.persistent && count > at)) {
        ++g_faults.injected;
        return true;
    }
    return false;
}

inline int fClose(sqlite3_file* f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
inline int fRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return realOf(f)->pMethods->xRead(realOf(f), b, n, o);
}
inline int fWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    if (g_faults.counting && shouldFail(++g_faults.writes, g_faults.failWriteAt)) {
        return g_faults.persistent ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    }
    return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
inline int fTruncate(sqlite3_file* f, sqlite3_int64 s)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), s);
}
inline int fSync(sqlite3_file* f, int flags)
{
    if (g_faults.counting && shouldFail(++g_faults.syncs, g_faults.failSyncAt)) return SQLITE_IOERR_FSYNC;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
inline int fFileSize(sqlite3_file* f, sqlite3_int64* s)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), s);
}
inline int fLock(sqlite3_file* f, int l)
{
    return realOf(f)->pMethods->xLock(realOf(f), l);
}
inline int fUnlock(sqlite3_file* f, int l)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), l);
}
inline int fCheckReserved(sqlite3_file* f, int* r)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r);
}
inline int fFileControl(sqlite3_file* f, int op, void* a)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, a);
}
inline int fSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
inline int fDevice(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

inline const sqlite3_io_methods kFaultMethods = {1,        fClose,       fRead,     fWrite,        fTruncate,   fSync,
                                          fFileSize, fLock,       fUnlock,   fCheckReserved, fFileControl, fSectorSize,
                                          fDevice,   nullptr,     nullptr,   nullptr,       nullptr,     nullptr,
                                          nullptr};

inline int fOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<FaultFile*>(file);
    f->base.pMethods = nullptr;
    const int rc = g_under->xOpen(g_under, name, f->real(), flags, outFlags);
    if (rc == SQLITE_OK) f->base.pMethods = &kFaultMethods;
    return rc;
}

inline int fDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    const int rc = g_under->xDelete(g_under, name, syncDir);
    if (rc == SQLITE_OK && syncDir && g_faults.failFolderSyncs) {
        ++g_faults.injected;
        return SQLITE_IOERR_DIR_FSYNC;
    }
    return rc;
}

struct RegisterFaultVfs {
    RegisterFaultVfs()
    {
        sqlite3_initialize();
        g_under = sqlite3_vfs_find(nullptr);
        g_faultVfs = *g_under;
        g_faultVfs.pNext = nullptr;
        g_faultVfs.zName = "ledgro-test-faults";
        g_faultVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_under->szOsFile;
        g_faultVfs.xOpen = fOpen;
        g_faultVfs.xDelete = fDelete;
        // The other calls of the default layer take no file of ours.
        sqlite3_vfs_register(&g_faultVfs, 1);
    }
};
inline RegisterFaultVfs g_registerFaultVfs;

// The saves made while this lives are committed, and then their folder
// cannot be synced: the sync of the removed super-journal's folder fails,
// and so does the engine's second try. A save in a transaction is then
// stored but not yet safe on the disk (the engine's ErrNotDurable): its
// transaction holds every file of the connection, whatever it wrote. A
// write outside a transaction, on one file, commits as ever.
class UnsyncedCommits {
public:
    UnsyncedCommits()
    {
        g_faults.disarm();
        g_faults.failFolderSyncs = true;
        sys::injectFileFault(sys::FileOp::FolderSync, 1, true);
    }
    ~UnsyncedCommits()
    {
        sys::clearFileFaults();
        g_faults.disarm();
    }
    UnsyncedCommits(const UnsyncedCommits&) = delete;
    UnsyncedCommits& operator=(const UnsyncedCommits&) = delete;
    // Commits that went in but could not be made durable.
    int unsynced() const { return sys::injectedFileFaults(); }
};

}  // namespace testsupport
