#pragma once
// ZIP archives of a folder's files: the backup archive and its restore.
//
// Writing takes the files lying directly in a folder whose names match a list
// of masks ("*.dat", matched without case, in the order of the masks; hidden
// files left out, sub-folders never visited), each stored under its bare
// name, deflated at level 6. An entry may instead read its bytes from the
// caller (a file the caller holds open and locked). The archive is written
// under a temporary name beside its target and takes the target's name only
// when it is complete; a failed write leaves no archive behind.
//
// Reading checks an archive whole before anything is taken from it: every
// entry is read through so its CRC is tested, and an entry whose name has a
// folder part ("/", "\") or "..", which could land outside the destination,
// is refused. Extraction writes the entries matching the masks.

#include "platform/sys/progress.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <stdexcept>

namespace archive {

// What went wrong, as a sentence for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Reads exactly Length bytes at Offset into Buffer; false on failure.
using Reader = std::function<bool(qint64 Offset, char* Buffer, qint64 Length)>;

struct Entry {
    QString name;  // bare name stored in the archive
    QString path;  // the file read when no reader is given
    qint64 size = 0;
    Reader read;   // optional: the bytes come from the caller
    QString comment;  // optional: the entry's comment
};

// The files lying directly in Folder that match Masks, in mask order, each once.
QVector<Entry> matchingFiles(const QString& Folder, const QStringList& Masks);

// Whether a bare file name matches one of the masks ("*.dat", "nc*.tmp"),
// letter case ignored.
bool matchesMask(const QString& Name, const QStringList& Masks);

// Writes the entries into Archive (deflate, level 6); returns how many were
// written. Progress: a step at each entry (its full path, or the entry name
// when its bytes come from the caller), the position the percentage of that
// entry written. The archive is written under a hidden name beside Archive, synced,
// renamed into place and its folder synced, so that once this returns it is
// on the disk whole. Throws Error, leaving no file at Archive's name, when
// the archive cannot be written whole.
int writeArchive(const QString& Archive, const QVector<Entry>& Entries, const ui::Progress& Progress = {});

struct ArchivedFile {
    QString name;
    qint64 size = 0;
    quint32 crc = 0;
    QString comment;
};

// Checks the whole archive (structure, names, every entry's CRC) and lists
// its entries; throws Error describing the first fault.
QVector<ArchivedFile> checkArchive(const QString& Archive);
// The same without reading the entries through: structure and names only
// (extractArchive() tests the CRC of every entry it writes).
QVector<ArchivedFile> listArchive(const QString& Archive);

// Writes the entries of Archive that match Masks into Folder, replacing files
// of the same name; returns how many were written. Progress: a step at each
// entry (its destination path), the position the percentage of it written. Throws Error on a fault
// (a bad entry name is refused before anything is written). Every entry is
// read through, so its CRC is tested, and no entry is written past the size
// the archive declares for it. Durable: each file reaches the disk before it
// takes its name; without it the files are written straight under their
// names (through sys's file operations), each made new and never through a
// link, and left to the caller to sync (a staging folder whose files are
// synced before they are swapped in).
// Sha256, when given, receives the SHA-256 (lower-case hex) of each entry
// written, under its name in lower case, taken from the bytes as they are
// written (so a caller need not read the files again to check them).
int extractArchive(const QString& Archive, const QString& Folder, const QStringList& Masks,
                   const ui::Progress& Progress = {}, bool Durable = true, QHash<QString, QByteArray>* Sha256 = nullptr);

// One entry's bytes, read through (its CRC tested); Error when it cannot be
// read or is larger than MaxSize.
QByteArray readEntry(const QString& Archive, const QString& Name, qint64 MaxSize);

// The CRC-32 of ZIP entries, continued over Length more bytes (start at 0).
quint32 crc32(quint32 Crc, const char* Data, qint64 Length);

// The SHA-256 a manifest records of each file, taken in pieces. It runs at
// the speed of the processor's own SHA instructions where it has them (a
// backup and a restore hash every byte of the books once).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void addData(const char* Data, qint64 Length);
    // Lower-case hex; the hash starts afresh after it.
    QByteArray hexResult();
    static QByteArray hexOf(const QByteArray& Bytes);

private:
    void* ctx_;
};

}  // namespace archive
