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
#include <QStringList>

// The stem of the `prefer` fields of a number key ("INV" and "ARINV" give
// "INV", "RT" gives "RCT", "CSNR" "CSNRETN", ...); "OT" for any key not in
// the list. A key made of digits (and ".", with "-" only in front of a
// longer text) is a GL transaction type number and stands for that type's
// source document (`srcdoc`), or "NA" when no type has the number.
QString DocumentNumberStem(const QString& DocType);

// DocNo := trimmed prefix + counter (at least 1) padded with zeros to the
// key's width (never cut) + suffix; the counter goes up by one. A number
// longer than its documents keep (DocumentNumberRoom) is refused with
// db::Error ErrTextTooLong, naming the number and the preferences that make
// it; nothing is drawn. Engine errors reach the caller. The preferences
// query (qryPrefer), when open, is read again so that it shows the new
// counter.
void NextDocumentNumber(const QString& DocType, QString& DocNo);

// What a user calls the documents numbered by the `prefer` fields of Stem
// ("INV" gives "sales invoice", "RCT" "receipt"); empty for a stem whose
// numbers no routine draws (GRN, DO, BL, CCN, POS, ORD).
QString DocumentNumberKindName(const QString& Stem);
// The most characters a number of Stem may have: the smallest of the text
// fields (by their table definitions) that the documents numbered by Stem
// keep it in; 0 for a stem whose numbers no routine draws.
int DocumentNumberRoom(const QString& Stem);
// The stems whose numbers some routine draws, each once.
QStringList DrawnDocumentNumberStems();
// Why the numbering of Stem cannot stay as it is: empty when the number of
// Counter made of these parts fits DocumentNumberRoom (a stem no routine
// draws always fits). The digits judged are those the next number takes:
// Width, or more when Counter has outgrown it. Else, naming the kind and the
// parts, e.g. "The sales invoice number (a prefix of 10 characters, 6 digits
// and a suffix of 9 characters) would have 25 characters; it can have at
// most 20. Shorten the prefix or suffix, or use fewer digits."
QString CheckDocumentNumbering(const QString& Stem, const QString& Prefix, int Counter, int Width,
                               const QString& Suffix);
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
