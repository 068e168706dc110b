#pragma once
// The general-insurance import: the GI system's Paradox table loaded into
// `impgi`, checked against the chart of accounts and the allowed dates, and
// posted as GL transactions of a GT batch under an import ID that a later
// posting under the same ID replaces.

#include "platform/sys/progress.h"

#include <QDate>
#include <QString>

// The file box's check: empty when it passes.
QString CheckGiFile(const QString& Path);
// "G" + the date as yyyymmdd.
QString DefaultGiImportId(const QDate& D);
// "ID already used. Previous transactions will be removed first." or "New
// ID"; empty for an empty ID.
QString GiImportIdStatus(const QString& Id);

struct GiLoadOutcome {
    bool ok = false;
    int rows = 0;
    QString error;
};
// Empties `impgi` and copies the table's nine fields into it by name; a
// table that cannot be read leaves `impgi` empty.
GiLoadOutcome LoadGiFile(const QString& Path);

struct GiValidation {
    int errors = 0;
    double debit = 0, credit = 0;
    bool unequal = false;
    QString totalsWarning;  // "The total for debits is ..." when unequal
    QString message() const;  // "Validation completed. n error(s) encountered."
};
// Checks every `impgi` row, writing its first failure into `error`.
GiValidation ValidateGiRows();

struct GiPostOutcome {
    enum Result { Invalid, Done, Failed } result = Failed;
    int transactions = 0;
    QString error;
    QString notDurable;  // Done: the note of a commit not yet safe on the disk
};
// Posts the rows without an error into the GT batch BatchId under Id, the
// earlier transactions of the ID removed first, all in one transaction;
// `impgi` is emptied when it committed. Progress is told "Preparing...",
// "Removing..." for the earlier transactions, "Posting..." with the gauge
// per row, and "Completed" with the gauge full once committed. A row
// without an error dated in a closed period (CheckClosedPeriod, judged
// again inside the transaction) fails it by its line ("Line n, field date:
// " + the reason + ". Nothing was posted."), as does an earlier transaction
// of the ID dated there; nothing is written.
GiPostOutcome PostGiRows(const QString& BatchId, const QString& Id, const ui::Progress& Progress = {});
// The rows of `impgi` that carry an error.
int GiErrorRows();
int GiRows();
