#pragma once

// The plain file operations the backup and the restore rely on for
// durability: writes, syncs of files and folders, renames. They go through
// here so that every one of them is counted and a test can make any of them
// fail (a full disk, a share that goes away) or stop the process at it.

#include <QString>
#include <QStringList>

#include <functional>

namespace sys {

enum class FileOp { Write, Sync, Rename, FolderSync };

struct FileOpCounts {
    int writes = 0;
    int syncs = 0;
    int renames = 0;
    int folderSyncs = 0;
};

// Operations done since the last reset (failed ones included).
FileOpCounts fileOpCounts();
void resetFileOpCounts();

// Makes the Nth operation of that kind from now (1-based) fail, and every
// later one too when Persistent. One fault at a time; clearFileFaults()
// disarms it. injectedFileFaults() tells how many failures were made.
void injectFileFault(FileOp Op, int Nth, bool Persistent);
void clearFileFaults();
int injectedFileFaults();

// Called before every operation (a kill test stops the process there).
void setFileOpHook(std::function<void(FileOp)> Hook);

// Writes all of Size bytes to the descriptor; false with errno set.
bool writeAllBytes(int Fd, const char* Data, qint64 Size);
// fsync of an open descriptor; false with errno set.
bool syncDescriptor(int Fd);
// Writes Data as the whole content of the file at Path (made when missing,
// never through a link) and syncs it.
bool writeWholeFile(const QString& Path, const QByteArray& Data, QString* Error = nullptr);
// Syncs a file, or a folder (its names), by path.
bool syncFile(const QString& Path, QString* Error = nullptr);
bool syncFolder(const QString& Folder, QString* Error = nullptr);
// Syncs every file of Paths, several at a time: the file system commits the
// waiting syncs together, where one after another each waits for a commit
// of its own. False (Error naming one that failed) when any failed.
bool syncFiles(const QStringList& Paths, QString* Error = nullptr);
// rename(2): replaces To atomically.
bool renameFile(const QString& From, const QString& To, QString* Error = nullptr);

}  // namespace sys
