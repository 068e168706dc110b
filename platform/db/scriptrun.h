#pragma once
// What a user's script (the ad-hoc query) needs beside its limits
// (ScriptGuard, sql.h): to be stopped while it runs, and to be known as one
// that only reads, which then runs without the write lock. Under the limits
// a script writes only its own folder's tables: the program folder's are
// read-only to it.

#include "platform/db/database.h"

#include <QString>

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

}  // namespace db
