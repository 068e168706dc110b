#pragma once
// Ad-hoc queries: named SQL scripts kept per company (`vaqcmd`), checked,
// run against the company database in one transaction, their result kept in
// the workstation's first scratch table, and exported to an Excel sheet.

#include "platform/db/database.h"

#include <QString>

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
    int rows = 0;  // result rows, or rows written by the last write
    db::Result result;  // the result as stored in the scratch table (Run)
    QString notDurable;  // Run: the note of a commit not yet safe on the disk
};
// Runs the script in one transaction on "MyData". With Test it is always
// rolled back; otherwise it commits and the result of its last select goes
// into the workstation's first scratch table (Settings slot 110).
QueryRunOutcome RunQueryScript(const QString& Script, bool Test);

// Writes the rows to an .xlsx sheet (a name ending ".XLS" is written as
// ".XLSX"): column titles, numbers as numbers, dates dd/mm/yyyy, Booleans
// "True"/"False". Returns the file written; empty when it could not be.
QString ExportQueryResult(const db::Result& Result, const QString& FileName);
