#pragma once

#include <QString>

#include <stdexcept>

namespace db {

// Engine error codes the program acts on.
constexpr int ErrRecordChanged = 8708;   // the row being edited was changed or deleted since it was read
constexpr int ErrTableLocked = 10241;    // the table is locked by another user
constexpr int ErrRecordLocked = 10258;  // the record is locked by another user
constexpr int ErrMaintenance = 10260;   // another workstation runs a maintenance job on the folder
constexpr int ErrFolderReplaced = 10261;  // the folder's files were replaced since this program opened them
constexpr int ErrEngine = 11000;         // any other engine error
constexpr int ErrNoTable = 11010;        // the table does not exist
constexpr int ErrBadDefinition = 11100;  // a table definition was refused
constexpr int ErrAuthorization = 11300;  // a user's script did what its limits refuse
constexpr int ErrBadKey = 11200;         // an encrypted file could not be opened with the password
// Committed, but the folder could not be synced afterwards. Its own code:
// callers treat it as saved, which must never happen to a refused statement.
constexpr int ErrNotDurable = 11310;
// A user's save would cut a text to its field's size (textfit.h); nothing
// was written.
constexpr int ErrTextTooLong = 11320;
// The disk (or a file's size limit) left no room for what a statement
// wrote: SQLite's "database or disk is full", or a write that met ENOSPC.
constexpr int ErrDiskFull = 11330;

class Error : public std::runtime_error {
public:
    Error(int code, const QString& message, const QString& sql = QString());

    int code() const { return code_; }
    const QString& message() const { return message_; }
    const QString& sql() const { return sql_; }

private:
    int code_;
    QString message_;
    QString sql_;
};

// The error of a row another workstation deleted since it was read: saves
// refuse it as gone ("That record has been deleted or its ID changed").
inline Error recordDeletedError(const QString& table)
{
    return Error(ErrRecordChanged, QStringLiteral("Record has been deleted by another user in the table '%1'").arg(table));
}

}  // namespace db
