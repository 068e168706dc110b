#pragma once
// Code-file import from the UBS accounting program: GL codes, debtors,
// creditors and stock items from up to four comma-separated files, added or
// updated by their codes, in either export variant. The settings of the
// window live in impubs.txt in the company folder.

#include "platform/sys/progress.h"

#include <QString>
#include <QStringList>

// A record holds at most this many fields; later fields of a line are ignored.
constexpr int UbsFieldCount = 13;

// One line split into UbsFieldCount fields (missing ones empty): "," ends a
// field outside quotes, a character after a closing quote ends it (and is
// dropped), quotes are never part of a value.
QStringList ParseUbsLine(const QString& Line);

struct UbsSettings {
    QString folder, gl, debtors, creditors, stock;
};
// impubs.txt: one value a line (a sixth or later line goes to the stock file).
UbsSettings LoadUbsSettings(const QString& DefaultFolder);
void SaveUbsSettings(const UbsSettings& S);

// The check of the folder box and of a file box: empty when it passes.
QString CheckUbsFolder(const QString& Folder);
QString CheckUbsFile(const QString& Folder, const QString& Name);
// A name without a folder part is taken in the source folder.
QString ResolveUbsFile(const QString& Folder, const QString& Name);

struct UbsImportOutcome {
    bool ok = false;
    QString error;
};

// Imports the files named (an empty name is skipped) in one transaction:
// a failure on any line leaves nothing of the run. Progress: each file's
// step ("Importing GL...") and a log line of the same text, done with its
// count (" (n Lines)").
UbsImportOutcome ImportUbsFiles(const UbsSettings& Files, bool UbsOne, const ui::Progress& Progress = {});
