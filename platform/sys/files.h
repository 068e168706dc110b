#pragma once

// File helpers that stand in for the Windows file calls the program uses:
// temporary file names (GetTempFileName), copies that keep the file date
// (CopyFile), delete by mask, one-line text files
// (LoadLineFile / SaveLineFile).

#include <QString>

#include <stdexcept>

namespace sys {

// A file that exists could not be read or written. what() names the file and
// the system's reason.
class FileError : public std::runtime_error {
public:
    FileError(const QString& path, const QString& reason);
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

// ---------------------------------------------------------------- temp names

// Creates a new empty file with a unique name in `folder` (the system
// temporary folder when empty) and returns its full path. The name is
// `prefix` + four upper-case hexadecimal digits + `extension`, as Windows'
// GetTempFileName makes them ("nc1A2B.tmp"); the prefix is used whole (callers
// that want Windows' three-character cut do it themselves) and the extension
// is used as given (pass it with its dot). The file is created exclusively
// (O_EXCL), so two processes never get the same name. Empty when the folder
// does not exist or is not writable, or all 65535 names are taken.
QString createTempFile(const QString& folder = QString(),
                       const QString& prefix = QStringLiteral("tmp"),
                       const QString& extension = QStringLiteral(".tmp"));

// As createTempFile, but the empty file is deleted again before returning, as
// MakeTempFileName does: the name is unique at the time of the call only.
QString tempFileName(const QString& folder = QString(),
                     const QString& prefix = QStringLiteral("tmp"),
                     const QString& extension = QStringLiteral(".tmp"));

// ---------------------------------------------------------------- copy

// Copies the file `from` to `to`, keeping its modification and access times
// (to the nanosecond) and its permission bits, as the Windows copy keeps the
// file date. An existing `to` is replaced when `overwrite` is true (else the
// copy fails). The data go to a temporary file beside `to`, which is synced
// and then renamed over it: a failed copy leaves `to` as it was and never
// half-written. False on any failure, with the reason in *error when given.
// Copying a file onto itself fails.
bool copyFile(const QString& from, const QString& to, bool overwrite = true,
              QString* error = nullptr);

// ---------------------------------------------------------------- masks

// Whether the file name `name` fits the Windows-style mask `mask`: "*" stands
// for any run of characters (also none), "?" for exactly one character, every
// other character for itself; "*.*" and "*" fit every name (also names without
// a dot, as on Windows). "[" has no special meaning.
//
// Letters are compared WITHOUT regard to case. Linux file names are
// case-sensitive and paths keep their case, but a mask is a selection such as
// "nc*.dat" or "*.RTM" that is meant to catch "NC1A2B.DAT" as well, just as
// template file names are matched without case.
bool maskMatches(const QString& name, const QString& mask);

// Deletes every entry of `folder` whose name fits `mask` (see maskMatches) and
// that is not a folder: regular files of any permission, hidden (dot) files,
// symbolic links (the link itself, never its target); read-only, hidden and
// system files alike. A mask holding "/" is
// taken relative to `folder` (its folder part is added to `folder`).
//
// With `recursive`, every sub-folder of `folder` that is not hidden (its name
// does not start with ".") and is not a symbolic link is treated the same way
// with the same mask, and then removed when it has become empty; a folder that
// still holds other files stays, without any error.
//
// Files that cannot be deleted (in use elsewhere, no permission) and a missing
// folder are skipped silently. Returns the number of files
// deleted.
int deleteByMask(const QString& folder, const QString& mask, bool recursive = false);

// ---------------------------------------------------------------- one-line files

// The first line of the text file `path` (UTF-8, without its "\n" or "\r\n";
// empty for an empty file), or `defaultText` when the file does not exist.
// Throws FileError when the file exists but cannot be read (a folder of that
// name, no permission): file errors pass to the caller.
QString readLineFile(const QString& path, const QString& defaultText = QString());

// Writes `text` as the one line of the file `path` (UTF-8, ended by "\n"),
// replacing whatever the file held. The line goes to a temporary file beside
// `path`, which is synced and then renamed over it, so a crash leaves either
// the old file or the new one, never a half-written one. Throws FileError when
// the file cannot be written.
void writeLineFile(const QString& path, const QString& text);

}  // namespace sys
