#pragma once
// A SQLite VFS that encrypts a database file and its rollback journal with
// AES-256 in counter mode, the counter taken from the byte offset, so that
// reads and writes of any size at any offset work unchanged. The key of a
// file is registered by its path before the file is opened.

#include <QByteArray>
#include <QString>

namespace db::cryptvfs {

constexpr const char* VfsName = "ledgro-aes";

// Registers the VFS once (idempotent).
void ensureRegistered();
// Key for the database file at path (and its journal): derived from password.
void setKey(const QString& path, const QString& password);
void clearKey(const QString& path);

}  // namespace db::cryptvfs
