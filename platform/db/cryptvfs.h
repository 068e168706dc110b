#pragma once
// The file layer (SQLite VFS) through which every file of a folder is opened:
// tables.dat, secure.dat, their rollback journals and the super-journal of a
// transaction that writes both. Files whose path is registered with setKey()
// (secure.dat) are encrypted page by page: AES-256-CTR with a fresh random IV
// for every page write, kept with an HMAC-SHA-256 of page number, IV and
// cipher text in the page's reserved bytes, and checked on every read. Their
// journals are recognised by name, whatever SQLite opens them for, and hold
// their page images the same way. Everything else passes through unchanged.
// platform/db/README.md describes the file format.

#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_file;

namespace db::cryptvfs {

constexpr const char* VfsName = "ledgro";

// An encrypted file starts with a header of this size (salt, key check);
// SQLite's pages follow it.
constexpr int HeaderSize = 4096;
// The end of every page of an encrypted file: IV (16 bytes) and HMAC (32).
constexpr int ReservedBytes = 48;

// Registers the file layer once (idempotent).
void ensureRegistered();

// Marks the database file at path (and its journal) as encrypted with keys
// derived from password; an empty password marks it encrypted without a key
// (nothing of it can be read or written). Call before the file or a journal
// of it can be opened: before the connection's first statement.
void setKey(const QString& path, const QString& password);

// Has the keys of the encrypted files at Paths (those that exist) and of
// NewFiles encrypted files yet to be made derived from Password on threads
// of their own, so that a start opening or making them meanwhile does not
// wait for the password to be stretched one file after another. Every new
// file still gets a salt of its own, drawn at random here. Returns at once.
void prepareKeys(const QString& password, const QStringList& paths, int newFiles);

// Gives a new, still empty, encrypted database of the connection (schema
// name) the reserved page bytes the cipher needs. Harmless on an existing
// file, whose page layout is fixed.
void prepareNewFile(sqlite3* db, const char* schema);

// The file below this layer of a file the layer opened (a connection's
// SQLITE_FCNTL_FILE_POINTER): its bytes as stored, header and cipher text of
// an encrypted file included. Reading and writing through it keeps the locks
// of the handle (closing another handle of the same file would drop them).
sqlite3_file* storedFile(sqlite3_file* file);

// The last page check that failed on this thread ("page 3 of ... fails its
// check"), cleared by the call; empty when none failed. SQLite reports such a
// failure as SQLITE_IOERR_DATA.
QString takeFailure();

}  // namespace db::cryptvfs
