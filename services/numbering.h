#pragma once
// Document numbers and asset codes, drawn from the counters of the
// preferences row (four fields per number key) and of the asset categories.
//
// A number is drawn under the write lock: inside the caller's save
// transaction when one is open (a rollback of the save gives the number
// back), else in a transaction of its own. The counter is read from the table
// at that moment, so two workstations never draw the same number. Callers
// still test the number against their table and draw again while it is in
// use (numbers typed by hand may have taken it).

#include <QString>

// The stem of the `prefer` fields of a number key ("INV" and "ARINV" give
// "INV", "RT" gives "RCT", "CSNR" "CSNRETN", ...); "OT" for any key not in
// the list. A key made of digits (and ".", with "-" only in front of a
// longer text) is a GL transaction type number and stands for that type's
// source document (`srcdoc`), or "NA" when no type has the number.
QString DocumentNumberStem(const QString& DocType);

// DocNo := trimmed prefix + counter (at least 1) padded with zeros to the
// key's width (never cut) + suffix; the counter goes up by one. Engine
// errors reach the caller. The preferences query (qryPrefer), when open, is
// read again so that it shows the new counter.
void NextDocumentNumber(const QString& DocType, QString& DocNo);
// Reads the preferences query (qryPrefer) again when it is open: a job on
// a worker thread leaves it to the window, which calls this (on the main
// thread) once the job has ended, so the numbers it drew show.
void ReloadPreferences();

// Code := trimmed `catprefix` + `catnextno` (at least 1) padded with zeros
// to `catlpad` + `catsuffix` of asset category CategoryRecNo, whose counter
// goes up by one. The table module's tblAssetcat, when it stands on that
// category, is read again so that it shows the new counter. db::Error when
// the category does not exist.
void NextAssetCode(int CategoryRecNo, QString& Code);
