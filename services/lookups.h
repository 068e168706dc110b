#pragma once
// Whether a master record is still referred to, and the translation between
// the codes users type and the record numbers stored.

#include <QString>

// True as soon as one table of the kind's list ("sp", "ardata", "glac",
// "taxcode", "user", "cosele", ...) refers to the record; false for a kind
// without a list. The probes run in the list's order and stop at the first
// row found. Engine errors reach the caller.
bool IsRecordInUse(int RecordNo, const QString& Kind);

// The `record` of the row of kind "ardata", "apdata", "stokdat", "glac" or
// any other kind (salesmen) whose code (with ByName: name) equals Value; 0
// when there is none. While Validate/Rebuild Ledgers runs (Settings slot 88)
// the table module's cursor is searched through its index of that field
// (its order and position are kept); otherwise the kind's query, which
// the caller keeps open, is located (and stands on the row found).
int GetRecordNoOfCode(const QString& Value, const QString& Kind, bool ByName);

// The code of the row with that record number; empty when there is none.
// During the rebuild from the table module's cursor; otherwise from the
// kind's query when it is open, else read from the table named by Kind
// (field `code` for kinds outside the four; for every kind but those four
// and "sp" the table is always read).
void GetCodeOfRecord(int RecordNo, const QString& Kind, QString& Code);
