#pragma once

// The files the program makes for itself in a company folder (marks,
// workstation records, staging, intent and temporary files, table files).
// A company folder is shared: anyone who may write it may also plant a link
// or a pipe under one of those names. These files are therefore never opened
// through a symbolic link, only as plain files with one name, and made new
// with O_EXCL where the program makes them. They are created with mode 0666
// less the user's umask, so that the folder's owners decide who may write
// them (umask 002 in a setgid group folder: the group); a setgid folder
// gives them its group.

#include <QFile>
#include <QString>

#include <memory>

namespace sys {

// open(2) of Path with Flags (O_RDONLY, O_RDWR, O_CREAT, O_EXCL, O_TRUNC,
// ...) plus O_NOFOLLOW and O_CLOEXEC, mode 0666 less the umask. A file that
// is not a plain file with one name (a pipe, a folder, a hard link) is
// closed again. -1 on failure with errno set: ELOOP for a symbolic link
// (also one met where O_EXCL makes a new file), EINVAL for a file of
// another kind, EMLINK for a file with other names.
int openOwnFile(const QString& Path, int Flags);

// Whether what stands at Path is a symbolic link.
bool isLink(const QString& Path);

// The folder Path, made (0777 less the umask) when missing. False, with
// the reason in Problem, when a link, a file or anything but a folder
// stands under its name: what is written in it would land elsewhere.
bool makeOwnFolder(const QString& Path, QString* Problem);

// A file the program writes whole under a name it chose: written under a
// new hidden name beside Path (made with O_EXCL, never through a link) and
// put in its place by commit(), which refuses a link or anything but a
// plain file standing under the name; a file already there is replaced
// whole, never written through or into. Until then, and when it fails, the
// file of that name stays as it was; the working file goes with the object
// unless committed.
class OwnFileReplacement {
public:
    explicit OwnFileReplacement(const QString& Path);
    ~OwnFileReplacement();
    OwnFileReplacement(const OwnFileReplacement&) = delete;
    OwnFileReplacement& operator=(const OwnFileReplacement&) = delete;

    // Makes the working file; false, with problem() set, when it cannot be
    // made or what stands under the name is not a plain file.
    bool open();
    // The working file as a device, for writers that take one.
    QFile& device();
    // A name that opens the working file itself, whatever stands under its
    // name, for libraries that open by name ("/proc/self/fd/N").
    QString deviceName() const;
    // Flushes and syncs the working file and renames it over Path; false,
    // with problem() set, when that fails (the working file is removed).
    bool commit();
    const QString& problem() const { return problem_; }
    const QString& path() const { return path_; }

private:
    bool fail(const QString& Path, int Errno);
    void discard();
    QString path_, work_, problem_;
    int fd_ = -1;
    std::unique_ptr<QFile> file_;
};

// The sentence that says why the program's own file Path could not be
// opened or written, from the errno of the failure: a link or another kind
// of file in its place (left as it is), a full disk, or a folder the user
// may not write, with the folder's permissions.
QString ownFileProblem(const QString& Path, int Errno);

// "drwxr-sr-x, owner alice, group staff" of Folder.
QString folderPermissions(const QString& Folder);

// The name of the user the program runs as.
QString userName();

}  // namespace sys
