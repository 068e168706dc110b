#pragma once
// Ad-hoc queries: named SQL scripts kept per company (`vaqcmd`), checked,
// run against the company database in one transaction, their result kept in
// the workstation's first scratch table, and exported to an Excel sheet.

#include "platform/db/database.h"

#include <QString>

#include <functional>

// The script's check: "Field cannot be blank", or the INTO message when a
// target after " into " (any white space around it, any case) does not begin
// with "zz"; empty when it passes.
QString CheckQueryScript(const QString& Script);
// "Field cannot be blank" or "Duplicate name found" (a saved query other than
// Record has the name); empty when it passes.
QString CheckQueryName(const QString& Name, qint64 Record);
// The export file as the box shows it: the file-name part upper-cased; a name
// whose extension is not ".XLS" becomes its bare name + ".XLS".
QString NormaliseExportFileName(const QString& Typed);
// "New Query " + the first n of 1 to 10 no saved query uses (10 when all are).
QString NextNewQueryName();

struct QueryRunOutcome {
    bool ok = false;
    bool stopped = false;  // stopped on request: nothing of it was kept
    bool diskFull = false;  // failed for want of room on the disk: nothing of it was kept
    int rows = 0;  // result rows, or rows written by the last write
    db::Result result;  // the result as stored in the scratch table (Run)
    QString notDurable;  // Run: the note of a commit not yet safe on the disk
};
// Runs the script on "MyData" (on the calling thread's connection): a script
// that only reads without the write lock, any other in one transaction.
// With Test that transaction is always rolled back; otherwise it commits
// and the result of its last select goes into the workstation's first
// scratch table (Settings slot 110), in a transaction of its own after a
// script that only reads. StopRequested, asked now and then while the
// script runs, stops it when it returns true.
QueryRunOutcome RunQueryScript(const QString& Script, bool Test, const std::function<bool()>& StopRequested = {});

// Writes the rows to an .xlsx sheet (a name ending ".XLS" is written as
// ".XLSX"): column titles, numbers as numbers, dates dd/mm/yyyy, Booleans
// "True"/"False". Returns the file written; empty when it could not be.
QString ExportQueryResult(const db::Result& Result, const QString& FileName);
