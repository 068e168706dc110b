#pragma once
// Import of a whole company from the earlier edition's folder: code tables,
// users, chart of accounts, preferences, stock codes, parties, open
// invoices, opening balances and GL transactions replace the current
// company's, every link translated through the codes. The earlier folder is
// a folder database of this engine holding the earlier tables in their
// layout. The whole import is one transaction.

#include <QString>

#include <functional>

// The folder box's check: empty when it passes.
QString CheckEarlierEditionFolder(const QString& Folder);

struct EarlierImportProgress {
    std::function<void(const QString& Line)> line;  // a new log line
    std::function<void()> done;                     // "Done" after it
};

struct EarlierImportOutcome {
    bool ok = false;
    QString error;
};

// Runs the import; on success the current user is taken again from the
// imported users (by name, else the first) and slot 47 is set.
EarlierImportOutcome ImportEarlierEdition(const QString& Folder, const EarlierImportProgress& Progress = {});
