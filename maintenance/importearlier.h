#pragma once
// Import of a whole company from the earlier edition's folder: code tables,
// users, chart of accounts, preferences, stock codes, parties, open
// invoices, opening balances and GL transactions replace the current
// company's, every link translated through the codes. The earlier folder is
// a folder database of this engine holding the earlier tables in their
// layout. The whole import is one transaction.

#include "platform/sys/progress.h"

#include <QString>

// The folder box's check: empty when it passes.
QString CheckEarlierEditionFolder(const QString& Folder);

struct EarlierImportOutcome {
    bool ok = false;
    QString error;
    QString notDurable;  // ok: the note of a commit not yet safe on the disk
};

// Runs the import; on success the current user is taken again from the
// imported users (by name, else the first) and slot 47 is set. A value that
// does not fit its field, or a posted row dated in a period the recorded
// closings shut (CheckClosedPeriod), refuses it by table, row and field with
// nothing imported.
// Progress: a log line as each table starts, done when it is imported.
EarlierImportOutcome ImportEarlierEdition(const QString& Folder, const ui::Progress& Progress = {});
