#pragma once
// Backup of the company folder into one ZIP archive, and its restore.
//
// The archive holds the files lying directly in the company folder that
// match the eight masks, under their bare names, and a manifest entry: each
// file's name, size and SHA-256, the backup's identifier (also the comment
// of both table entries), the company, the time and the program version.
// The two table files are copied as one consistent pair under the engine's
// shared lock, and the archive reaches the disk before the backup says so.
//
// A restore checks the whole archive first: its manifest, every entry's CRC
// and size (none larger than a company file can be or than the free space)
// as the files are unpacked into a staging folder inside the company folder,
// their SHA-256, both table files opening with the table password and
// passing the check. The staged files are synced and then swapped in by
// renames under an intent record, so that a crash or a failing disk leaves
// the folder wholly as it was or wholly restored (the next opening finishes
// an interrupted swap). An archive without a manifest (made by an earlier
// program) restores after the full integrity check, with a warning.

#include "platform/sys/progress.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// "*.dat", "*.idx", "*.blb", "*.daf", "*.rtm", "*.ini", "*.chk", "*.jpg".
QStringList BackupMasks();

// "TAVINDAT_" + yyyy-mm-dd + "_" + hhmmss + ".ZIP".
QString DefaultBackupFileName(const QDateTime& Now);

// The backup folder: `backupdir`, or the company folder when blank.
QString BackupFolder(const QString& BackupDir);

// Upper-cases the file-name part of a name, keeping its folder part as typed.
QString UpperFileNamePart(const QString& Name);

// The file name as the window shows it after leaving the box, and the
// warning that sends the focus back (empty when the name passes).
struct BackupNameCheck {
    QString name;
    QString warning;
};
BackupNameCheck CheckBackupFileName(const QString& Typed, const QString& BackupFolder, bool Restore, const QDateTime& Now);

// The archive a name stands for: a name with a folder part as it is, else
// inside the backup folder.
QString BackupArchivePath(const QString& Name, const QString& BackupFolder);

// What a run reports as it goes (its Progress): a log line as each stage
// and each file starts ("Processing TABLES.DAT ..."), done when a stage
// ends, the position the percentage of the current file.

struct BackupOutcome {
    bool ok = false;
    int count = 0;    // files archived
    QString error;    // why the archive was not made
    QString warning;  // made, but something after it failed
};

// The backup of the company folder (DataDir) into Archive: this
// workstation's scratch tables dropped and the user log cut to its newest
// `loglines` (slot 75) rows where the company's disk allows, the archive
// written (its table files under the shared lock), then the user-log row,
// `lastbackup` (Name, its file part upper-cased) and `lastbackupdate` and
// slots 79 and 130. A failure to write the archive leaves none and changes
// neither the slots nor `lastbackup`; a failure to record a written one is
// the warning, naming the company folder. Never throws.
BackupOutcome RunBackup(const QString& Archive, const QString& Name, const ui::Progress& Progress = {});

struct RestoreOptions {
    int lockTimeoutMs = 10000;  // how long other workstations may hold the table files
    // Called as a table file starts to be unpacked (a test makes the
    // restore fail there).
    std::function<void(const QString& FileName)> writing;
    // The company of an archive that holds another company's data files,
    // when the user agreed to restore it over this one (an archive of any
    // other company is refused).
    QString otherCompany;
};

// The question asked before Archive (typed as Name) is restored, when its
// manifest names a company other than the company open (DataDir); empty
// when it names this one or none. ArchiveCompany is then that company.
QString OtherCompanyQuestion(const QString& Archive, const QString& Name, QString* ArchiveCompany = nullptr);

struct RestoreOutcome {
    bool refused = false;  // not restored; error says why and what was kept
    QString error;
    QString warning;       // restored, with something the user must know
    int restored = 0;
    int notRestored = 0;  // files of the archive left as they were
};

// The restore of Archive into the company folder (DataDir), then the
// user-log row and `lastbackup` (the archive's name; `lastbackupdate` keeps
// the time of the newest backup known, never the restore's). Never throws.
RestoreOutcome RunRestore(const QString& Archive, const QString& Name, const ui::Progress& Progress = {},
                          const RestoreOptions& Options = {});

// "Restore of n data files completed successfully" or the "Restore process
// NOT COMPLETE! " text for the files not restored.
QString RestoreMessage(const RestoreOutcome& Outcome);
// "Backup of n data file(s) completed successfully".
QString BackupMessage(int Count);
