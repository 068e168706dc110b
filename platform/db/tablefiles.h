#pragma once
// A folder's two table files, tables.dat and secure.dat, as stored on disk
// (secure.dat with its header and cipher text), for copying them out as one
// consistent pair.
//
// TableFiles holds the engine's own lock on both files for its lifetime:
// shared (no workstation can commit meanwhile; others may read) or
// exclusive (nobody reads or writes). The bytes are read through
// the very handles that hold the locks: on Linux a lock belongs to the
// process and file, and closing any other handle of the same file would let
// it go.

#include <QString>
#include <QStringList>

#include <memory>

namespace db {

class Connection;

class TableFiles {
public:
    enum LockMode { Shared, Exclusive };

    // Opens a connection of its own on the folder and takes the lock of both
    // files; db::Error 10241 when another connection keeps the lock past the
    // busy timeout, 11200 when secure.dat does not open with the table
    // password.
    TableFiles(const QString& Folder, LockMode Mode, int BusyTimeoutMs = 10000);
    ~TableFiles();  // lets the lock go (nothing of the engine's is written)
    TableFiles(const TableFiles&) = delete;
    TableFiles& operator=(const TableFiles&) = delete;

    // "tables.dat" and "secure.dat".
    static QStringList fileNames();

    qint64 size(const QString& FileName);
    // Exactly Length bytes at Offset; false when the file is shorter or
    // cannot be read.
    bool read(const QString& FileName, qint64 Offset, char* Buffer, qint64 Length);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// How deep checkTableFiles() looks. Both open the files with the table
// password and visit every page of both: Quick checks each page's b-tree
// structure, the free-page list, the records and NOT NULL columns, so a
// damaged, cut or foreign file is found; Full also matches every index
// entry with its table row and the UNIQUE constraints, which costs several
// times as much on a large file.
enum class TableCheck { Full, Quick };

// Opens the table files of Folder read-only with the session's table
// password and checks them; empty when they are sound, else what is wrong.
// Nothing in the folder is changed.
QString checkTableFiles(const QString& Folder, TableCheck Depth = TableCheck::Full);

}  // namespace db
