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

#include <QString>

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
