#pragma once
// Saving and deleting financial-statement formats (`glformat`), and the
// checks of their fields.

#include "platform/db/commitsave.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// "1", "2", ... up to the number of lines of Content, each followed by CR LF.
QString FormatLineNumbers(const QString& Content);

// The field checks of a format; each gives the reason it fails, empty when it
// passes. Record is the row being changed, 0 while adding.
QString CheckFormatName(const QString& Name, int Record);
QString CheckFormatGlTypes(const QString& Types);
QString CheckFormatContent(const QString& Content);

// Writes the format: Record 0 adds a row. The row and the user-log entry are
// written in one transaction. Returns the row's `record` and the note of a
// commit that went in but is not yet safe on the disk. Engine errors
// reach the caller, nothing being written. A change with AsRead (the
// format's row as the window read it) writes only the fields that differ
// from it, held against it (Created always): a field another workstation
// changed too, or the format deleted meanwhile, is db::Error 8708.
SavedRecord SaveFormat(int Record, const QString& Name, const QString& GlTypes, const QString& Content,
                       const QDateTime& Created, const QVariantMap& AsRead = {});

// Deletes the format and logs it, in one transaction. Rows of `finstmt` built
// from it stay. Engine errors reach the caller.
void DeleteFormat(int Record);

// Stores a text the checker gave back for the format's text AsRead, only
// while the format still holds that text: a change another workstation
// stored since is db::Error 8708, and so is the format deleted meanwhile.
void StoreFormatText(int Record, const QString& Content, const QString& AsRead);
