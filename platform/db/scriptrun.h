#pragma once
// What a user's script (the ad-hoc query) needs beside its limits
// (ScriptGuard, sql.h): to be stopped while it runs, to be known as one
// that only reads, which then runs without the write lock, and a copy of
// its folder to read from. Under the limits a script writes only its own
// folder's tables: the program folder's are read-only to it.

#include "platform/db/database.h"

#include <QString>

class QTemporaryDir;

#include <functional>
#include <memory>

namespace db {

// While it lives, StopRequested is asked every few thousand of SQLite's
// steps on the calling thread's connection of the database; when it returns
// true the running statement stops and throws db::Error.
class ScriptStop {
public:
    ScriptStop(Database& database, std::function<bool()> StopRequested);
    ~ScriptStop();
    ScriptStop(const ScriptStop&) = delete;
    ScriptStop& operator=(const ScriptStop&) = delete;

private:
    std::shared_ptr<Connection> conn_;
    std::function<bool()> stop_;
};

// Whether every statement of a script is a select that writes nothing (a
// WITH ... SELECT, a pragma that reads), so that it can run without the
// write lock. False for a script that does not prepare as it stands (it then
// runs as a writing one, and fails there).
bool scriptOnlyReads(Database& database, const QString& dialectSql);

// A copy of a folder's tables as they stood at one moment, in a private
// folder of its own, for a long read. A read of the folder itself holds
// its file's shared lock for as long as it runs, and no workstation can
// commit a save meanwhile (the folder keeps a rollback journal, not a
// write-ahead log, as it may be shared over the network); the copy is
// taken under one short read, and the long read then holds only the
// copy's lock. The encrypted tables are copied (encrypted) when the
// source has them open; the in-memory tables are not.
//
// The copy holds the company's plain tables, so one left behind by a
// program that was killed must not stay: while a copy lives, its maker
// keeps an advisory lock (flock) on a file in its folder. The lock goes
// with the process however it ends, so that a copy whose lock can be taken
// is a leftover (removeLeftoverReadCopies), whatever process id has been
// given out again since.
class ReadSnapshot {
public:
    // Copies Source's folder as the calling thread's connection sees it,
    // into a new folder under the session's private folder (or the
    // system's temporary folder). StopRequested is asked between parts of
    // the copy; when it returns true the copy ends and throws db::Error, as
    // does any failure, with nothing left behind.
    explicit ReadSnapshot(Database& Source, const std::function<bool()>& StopRequested = {});
    // Closes the copy and removes its folder.
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    // The copy, a private database of the calling thread.
    Database& database() { return *copy_; }

private:
    // The held lock file (declared first: let go only after the folder
    // is removed).
    class Hold;
    std::unique_ptr<Hold> hold_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<Database> copy_;
};

// Removes the read copies under Folder (the session's private folder) that
// no running program holds: those of a program that was killed or crashed
// while a read ran. A copy whose program still runs is kept, as is any
// name under Folder that is not a folder of this user's own. Nothing is
// followed through a link: a link under Folder, or in a copy, is at most
// removed itself, never what it points at. Cheap: it looks only at the
// copies' folders. Returns how many it removed.
int removeLeftoverReadCopies(const QString& Folder);

}  // namespace db
