#pragma once

// Facts about the workstation the program runs on: its name, its IPv4 address
// and the folders it keeps its private files in.

#include <QString>

namespace sys {

// The longest computer name Windows gives (NetBIOS names are at most 15
// characters); the user log and the scratch-name list rely on it.
inline constexpr int kComputerNameLength = 15;

// The computer name: the host name up to its first "." (the short name, as a
// NetBIOS name never holds a dot), cut to 15 characters. "localhost" when the
// host name cannot be read or is empty. Letter case is kept.
QString computerName();

// The dotted IPv4 address of the first interface that is up and is not a
// loopback interface (in the order the system lists them), else "127.0.0.1",
// so that a container without a network still starts. Never empty.
QString ipAddress();

// The system temporary folder (QDir::tempPath(): $TMPDIR, else /tmp), without
// a trailing "/".
QString tempFolder();

// The session's private folder: the system temporary folder + "/tempdir".
// Only the path; the caller creates the folder when it is missing
// (QDir().mkpath), as start-up step 16 says.
QString privateFolder();

// The private folder under Base for the user Uid. The system temporary folder
// is shared by every user of a machine (the Windows one is each user's own):
// a "tempdir" there that another user made first, or anything under that
// name but a folder of Uid's own (a link to a folder included), is neither
// read nor written, and the user's own, "tempdir-" + Uid, goes beside it.
QString privateFolderIn(const QString& Base, uint Uid);

// Creates the private folder Path when it is missing, readable by its owner
// alone (the session's scratch tables hold the company's figures), and
// narrows an own folder of that name to its owner. False when it cannot be
// made, or when what stands under the name is not a folder of this user's
// own (another user's, a link, a file): nothing is made or changed through
// it.
bool makePrivateFolder(const QString& Path);

}  // namespace sys
