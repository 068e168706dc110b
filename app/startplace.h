#pragma once
// Where the program keeps its program folder and which company folder it
// opens, settled before the start-up.
//
// A copy run from its own folder (a build, an unpacked copy whose folder can
// be written) keeps the program folder beside its program file, as it
// always has. A copy installed under a prefix (the program file in
// <prefix>/bin, the files it ships in <prefix>/share/ledgro), or one whose
// folder cannot be written, keeps it in the user's data folder
// ($XDG_DATA_HOME/ledgro), filled with the shipped files it lacks: the
// system's folders are never written, whoever runs the program.
//
// Started from a folder, the program takes that folder as the company
// folder; an installed copy does so only where the folder holds a company
// and otherwise starts as from the menu. Started from the desktop menu (the desktop entry gives
// DesktopStartSwitch) it opens the company chosen last; on the first such
// start, a new company folder under the user's documents folder, which gets
// the report templates of the program folder.

#include <QString>
#include <QStringList>

// The switch the desktop entry starts the program with.
inline const QString DesktopStartSwitch = QStringLiteral("--desktop");

// The files a program folder takes from the shipped ones: the report
// templates (the source of the report-file update) and the help file.
const QStringList& ShippedFileMasks();

// What the start is settled from.
struct StartFolders {
    QString programFile;     // folder of the program file
    QString installedFiles;  // folder of the shipped files of an installed copy (may not exist)
    QString userData;        // the user's data folder for this program
    QString documents;       // the user's documents folder
    QString current;         // the current folder
};

// The folders the start-up is given.
struct StartPlace {
    QString programFolder;
    QString companyFolder;
    bool fromMenu = false;
    // Program-folder files the user had changed, kept when newer ones shipped.
    QStringList keptChanged;
    QString error;  // why the folders could not be made ready (empty when they were)
};

// The folders of this run, from the program's own place and the desktop's
// standard folders.
StartFolders CurrentStartFolders(const QString& ProgramFileFolder);

// Settles the program folder and the company folder for Arguments and makes
// them ready: a program folder in the user's data folder is created and
// given the shipped files it lacks or holds older; from the menu, the last
// company chosen (when its folder still exists) or else the new company
// folder is taken, a new one is created with the program folder's report
// templates, and it is remembered as the last company chosen.
StartPlace PrepareStartPlace(const QStringList& Arguments, const StartFolders& Folders);

// The company folder a menu start takes the first time.
QString FirstCompanyFolder(const QString& Documents);

// The company folder chosen last, as remembered in the program folder
// (empty when none is).
QString LastCompanyFolder(const QString& ProgramFolder);
// Remembers Folder as the company chosen last.
void RememberCompanyFolder(const QString& ProgramFolder, const QString& Folder);

// Copies the files of From that match Masks into To when To lacks them.
// With Update, To is also kept up to date with From: the hash of each file
// taken from From is recorded in To's settings file, and a file of From
// that differs from the one recorded replaces To's copy when that copy is
// still as it was taken; a copy the user changed is kept, the new file goes
// beside it (ShippedBesideName) and its name is added to KeptChanged, once
// for each new version shipped. The number of files copied into place; -1
// when one could not be copied or the record not written.
int CopyShippedFiles(const QString& From, const QString& To, const QStringList& Masks, bool Update,
                     QStringList* KeptChanged = nullptr);

// The name a newer shipped file takes beside a copy the user changed.
QString ShippedBesideName(const QString& FileName);

// What the user is told once about copies kept (empty when none was).
QString KeptChangedNotice(const QString& ProgramFolder, const QStringList& Kept);
