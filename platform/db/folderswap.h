#pragma once
// Replacing files of a folder all or nothing across a crash or a failing
// disk (the restore of a backup). The new files are prepared and synced in a
// hidden staging folder inside the folder (same file system); then an intent
// record naming them is made durable, and they are swapped in by renames
// only, the replaced ones moved aside into the staging folder. Whatever
// interrupts the swap, the next opening of the folder finishes it from the
// intent record (the staged files were whole before the record was written)
// and removes the staging folder; a staging folder without a whole record is
// simply removed, nothing having been swapped yet.
//
// Whoever prepares or swaps holds a SwapLock on the folder for the whole
// time, so an opening in another process never touches a swap in progress.

#include <QString>
#include <QStringList>

namespace db {

// The staging folder, and its sub-folder the new files are prepared in.
QString swapStagingFolder(const QString& Folder);
QString swapNewFilesFolder(const QString& Folder);

// An advisory lock on the folder (flock of the folder itself), let go when
// the process ends however it ends.
class SwapLock {
public:
    // Waits up to WaitMs for the lock.
    SwapLock(const QString& Folder, int WaitMs);
    ~SwapLock();
    SwapLock(const SwapLock&) = delete;
    SwapLock& operator=(const SwapLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct SwapOutcome {
    bool done = false;    // the staged files are in place (or will be at the next opening)
    bool undone = false;  // not done, and every file is as it was
    QString error;        // why not done
};

// Swaps the files Names, prepared and synced in swapNewFilesFolder(), into
// Folder. The caller holds the SwapLock and keeps everybody else out of the
// files. On a failure part-way the files swapped so far are put back; when
// even that fails the intent record stays and the next opening finishes the
// swap. The staging folder is removed once the swap is durable.
SwapOutcome swapStagedFiles(const QString& Folder, const QStringList& Names);

// Removes the staging folder (and any left by an earlier program) and syncs
// the folder; false when something of it stays.
bool removeSwapStaging(const QString& Folder);

// Run on every opening of a folder, before anything reads its tables:
// finishes a swap that was interrupted and removes staging folders. Does
// nothing while another process holds the SwapLock without an intent
// record (it is still preparing). Throws db::Error when an interrupted swap
// cannot be finished (the folder must not be read half-swapped).
void finishInterruptedSwap(const QString& Folder);

}  // namespace db
