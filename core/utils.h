#pragma once
// The `Utils` unit: the program's plain routines, free functions without forms
// and without state of their own.
//
// Texts are QString, dates QDate (QDateTime where the time of day matters),
// values of no fixed type QVariant, amounts double (rounded and compared
// through the decimal module), lists of values std::span over any contiguous
// container. Texts are tested and case-changed as plain ASCII, like the stored
// data (only A-Z and a-z change case; only 0-9 are digits).
//
// The routines that read or write data sets work on the engine's datasets
// (platform/db); those that need a window go through the prompter
// (platform/ui/prompter.h) and the window kit (platform/ui/windowkit.h).
//
// Only QtCore is used, so the unit can be linked by every subsystem and by
// headless tests.

#include "platform/ui/windowkit.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <span>

class QFont;

namespace db {
class DataSet;
class Query;
class Table;
}  // namespace db

// ---------------------------------------------------------------------------
// Value selectors. Both values are always evaluated by the caller.
// ---------------------------------------------------------------------------
QString IfThenStr(bool Cond, const QString& TrueText, const QString& FalseText);
int IfThenInt(bool Cond, int TrueValue, int FalseValue);
double IfThenFloat(bool Cond, double TrueValue, double FalseValue);
int ChooseInt(bool Cond, int TrueValue, int FalseValue);
double ChooseFloat(bool Cond, double TrueValue, double FalseValue);
QString DefaultIfEmpty(const QString& S, const QString& Default);

// ---------------------------------------------------------------------------
// Numbers.
// ---------------------------------------------------------------------------

// An amount typed with thousands separators: trimmed, "" or "-" read as "0.00",
// every "," removed, read with "." as the decimal point (optional sign, digits,
// optional exponent). Anything unreadable gives 0. Never throws.
double ParseAmount(const QString& S);

// A typed whole number: trimmed, cut at the first ".", 0 when a letter A-Z/a-z
// remains, "" or "-" read as "0", every "," removed, then read as a 32-bit
// decimal integer (a "$"-prefixed hexadecimal number is read too). Anything
// unreadable or out of range gives 0.
int ParseInteger(const QString& S);

// A / B, and 0 when B = 0.
double SafeDivide(double A, double B);

// A / B when B rounded to cents is not 0; otherwise 1 when A rounded to cents is
// not 0, else 0.
double RatioOrOne(double A, double B);

// The program's rounding, with Decimals = 2 its money rounding: the rule of
// the money module (platform/db/decimal.h) that BCD fields, sums and pictures
// follow too. Value is read as the decimal it was written as (its shortest
// round-trip digits), rounded to ten-thousandths, then to Decimals places,
// halves away from zero both times (1.005 -> 1.01, 10.004951 -> 10.01,
// 1.0049 -> 1.00; 0.15 -> 0.2 with 1 decimal; 1.234565 -> 1.23457 with 5);
// the result is the nearest double. A negative Decimals counts as 0. A value
// outside the Currency range (magnitude about 9.2e14 and more), infinity or
// NaN throws std::overflow_error, like a failed Currency conversion.
double RoundDecimals(int Decimals, double Value);
// The signature the other subsystems call. Every caller passes
// Bankers False, which is RoundDecimals(Decimals, Value). Bankers True (no
// caller) rounds the ten-thousandths value to Decimals (0 to 4) with ties to
// even; for other Decimals it is RoundDecimals(Decimals, Value).
double RoundDecimals(int Decimals, bool Bankers, double Value);

// A Currency value (here a double, first taken to ten-thousandths) rounded to
// whole cents, halves away from zero: RoundDecimals(2, Value).
double RoundCurrencyCents(double Value);

// Value * Trunc(10^Decimals) / Trunc(10^Decimals) in extended precision, then
// RoundDecimals(2, ...) whatever Decimals is.
double RoundScaled(int Decimals, double Value);

// Document totals to a multiple of 5 sen, by the last digit of the amount
// written with 2 decimals: 1, 2 -> 0; 3, 4, 6, 7 -> 5; 8 -> +0.02; 9 -> +0.01;
// 0, 5 unchanged. Negative amounts are rounded as
// their magnitude: RoundToFiveSen(-x) = -RoundToFiveSen(x).
double RoundToFiveSen(double Amount);

// Four random integers 0..19 written one after another, read as one integer.
int RandomNumber();
// Four random integers 0..19, each followed by "." (for example "7.0.13.2.").
QString RandomDottedString();

// ---------------------------------------------------------------------------
// Number formats. The decimal point is "." and the thousands separator ","
// whatever the system locale. Digits are those of the value as it was written
// (its shortest round-trip digits); decimals are rounded by the money rule,
// significant digits half away from zero.
// ---------------------------------------------------------------------------
enum class FloatFormat { General, Exponent, Fixed, Number };

// FloatToStrF: General - shortest text of at most Precision significant
// digits, scientific ("1.5E-7", "1E20") when the value has more integer digits
// than Precision or is below 0.00001; Exponent - "d.ddd...E+xx" with Precision
// digits and at least Digits exponent digits; Fixed - Digits decimals, the
// value first rounded to Precision significant digits (FloatToStrF(v, Fixed,
// 12, 2) is the "fixed-point text with 12 significant digits" of the TAP and
// GST files), scientific as General when the value has more integer digits
// than Precision; Number - Fixed with thousands separators. Precision is
// clamped to 1..18, Digits to 0..18. Infinity and NaN give "INF", "-INF",
// "NAN". A value that rounds to zero carries no minus sign.
QString FloatToStrF(double Value, FloatFormat Format, int Precision, int Digits);
// FloatToStr: General with 15 significant digits (general floating-point
// notation with up to 15 significant digits).
QString FloatToStr(double Value);

// FormatFloat: the pictures of the money module (db::formatPicture), which
// grids and reports show too; a picture such as "#,0.00;-#,0.00" (the quantity format of
// Settings[slot::QuantityFormat]), "#,0.0000;-#,0.0000" (slot::PriceFormat) or "#,0.00 ;(#,0.00)"
// (negative amounts in parentheses). Up to three sections separated by ";":
// positive, negative (used for the magnitude, no sign added), zero. Without a
// negative section a negative value gets "-" in front. A value that rounds to
// zero at the picture's decimals uses the zero section when there is one, else
// the positive section (so no "-0.00"). Placeholders: "0" (digit always
// shown), "#" (digit when significant), "." (decimal point), "," (thousands
// separators, among the integer placeholders); text in single or double
// quotes and every other character is copied. Literals are placed before the number when they precede the first
// placeholder and after it otherwise. Scientific pictures ("E+") are not
// supported. An empty picture gives FloatToStr(Value).
QString FormatFloat(const QString& Format, double Value);

// ---------------------------------------------------------------------------
// Text tests (all False for an empty text).
// ---------------------------------------------------------------------------
bool IsAlphaNumeric(const QString& S);
bool IsLetters(const QString& S);
bool IsDigits(const QString& S);
// Digits, "." anywhere, "-" only first and only in a text longer than one.
bool IsNumeric(const QString& S);
// One or more digits followed by zero or more letters ("5", "6a", "12ab").
bool IsDigitsThenLetters(const QString& S);
// Not blank after trimming; first and last characters neither blank nor ".";
// none of the codes 0-31 and " * / : < > ? \ |.
bool IsValidFileName(const QString& S);
// A state machine over the address; "Name <addr>" is judged on addr alone.
bool IsValidEmail(const QString& S);

// ---------------------------------------------------------------------------
// Text shaping.
// ---------------------------------------------------------------------------
// Pad put in front (PadRight: at the end) Width - Length(S) times.
QString PadLeft(const QString& S, int Width, const QString& Pad);
QString PadRight(const QString& S, int Width, const QString& Pad);
// The decimal text of Number padded on the left with "0" to Width characters
// (the text of a negative number is padded as it stands: PadZeros(-5, 4) is
// "00-5"; callers pass numbers that are not negative).
QString PadZeros(int Number, int Width);
QString RepeatStr(const QString& S, int Count);
QString MakeSpaces(int Count);
// Every character followed by Count blanks, then trimmed at both ends.
QString SpaceOutChars(const QString& S, int Count);
QString StripCommas(const QString& S);
// The last Count characters; all of S when Count >= Length(S); "" for Count <= 0.
QString RightStr(const QString& S, int Count);
QString RightPart(const QString& S, int Count);
// First character and every character after a blank in upper case, the rest
// in lower case; then "Bcn " -> "BCN " and "Gl " -> "GL ".
QString ProperCase(const QString& S);
int CountChar(const QString& S, QChar C);
bool EqualsNoCase(const QString& A, const QString& B);
// Integers of every width, signed or unsigned (the database returns INTEGER
// columns as qlonglong): decimal text; float and double: FloatToStr; date and
// date-time: "dd/mm/yyyy" ("" for a null date); Boolean: "T" or "F"; text
// (QString, QByteArray): itself; every other kind (invalid, null, times,
// lists ...): "".
QString VariantToText(const QVariant& V);

// Plain-ASCII helpers the routines above are built on: TrimText removes the
// characters with codes 0 to 32 at both ends (blanks and the control
// characters that fixed-width stored texts and pasted input carry); the case
// changes touch only A-Z and a-z.
QString TrimText(const QString& S);
QString AsciiUpper(const QString& S);
QString AsciiLower(const QString& S);

// ---------------------------------------------------------------------------
// Arrays. Any contiguous container converts to a span (QList,
// std::vector, std::array, C arrays).
// ---------------------------------------------------------------------------
void FillInts(std::span<int> A, int Value);
void FillFloats(std::span<double> A, double Value);
void FillStrs(std::span<QString> A, const QString& Value);
void FillStrArray(std::span<QString> A, const QString& Value);
// 1-based position of the first equal element, 0 when none.
int FindStrPos(const QString& Value, std::span<const QString> A, bool IgnoreCase);
int FindStrPos(const QString& Value, std::initializer_list<QString> A, bool IgnoreCase);
// 0-based index of the first equal element, -1 when none.
int FindStrIndex(const QString& Value, std::span<const QString> A, bool IgnoreCase);
int FindStrIndex(const QString& Value, std::initializer_list<QString> A, bool IgnoreCase);
int FindIntIndex(int Value, std::span<const int> A);
int FindIntIndex(int Value, std::initializer_list<int> A);
// 0-based index of the last equal element (case-sensitive), -1 when none.
int FindLastStrIndex(std::span<const QString> A, const QString& Value);
int FindLastStrIndex(std::initializer_list<QString> A, const QString& Value);

// ---------------------------------------------------------------------------
// Amounts in words. Lang "eng" in any case is English, any other
// text Malay.
// ---------------------------------------------------------------------------
// Written out for magnitudes below 1,000,000,000 with at most two
// decimals ("One Hundred Twenty Three and Sen Forty Five Only"). Beyond
// that: an amount is first rounded to cents
// (RoundDecimals 2), which leaves two-decimal amounts as they are; a billions
// group (" Billion" / " Bilion") comes before the millions, and a count of
// billions above 999 is itself written in groups. Infinity and NaN give "".
QString AmountInWords(const QString& Lang, double Amount);
// The words of a whole number 0..999 ("" for 0).
QString NumberToWords(const QString& Lang, double N);

// ---------------------------------------------------------------------------
// Dates and periods. Dates are QDate (a date at 00:00); a null
// QDate stands for a blank date and gives a null date or "" back.
// ---------------------------------------------------------------------------
QDate FirstDayOfMonth(const QDate& D);
QDateTime FirstDayOfMonth(const QDateTime& D);  // the first of the month at 00:00
QDate LastDayOfMonth(const QDate& D);
QDateTime LastDayOfMonth(const QDateTime& D);   // the last of the month at 00:00
int YearOfDate(const QDate& D);
int MonthOfDate(const QDate& D);
int DayOfDate(const QDate& D);
// "year", "month", "all" (yyyymmdd as a number), anything else the day;
// compared case-sensitively.
int DatePart(const QString& Part, const QDate& D);
// Month of D2 minus month of D1, plus 1; the years are not looked at.
int MonthSpan(const QDate& D1, const QDate& D2);
// "2023-03-05" (year unpadded); "" for a null date.
QString DateToSQLStr(const QDate& D);
// "2023-03-05 14:07:09"; "" for a null date-time.
QString DateTimeToSQLStr(const QDateTime& D);
// Exactly "dd/mm/yyyy": ten characters, digits at 1-2 and 4-5, "/" at 3 and 6,
// characters 7-10 from "1980" to "2999" compared as text. Day and month are not
// range-checked.
bool IsDateText(const QString& S);
// The month's name in English or Malay; "" outside 1..12.
QString GetMonthName(int Month, const QString& Lang);
// "14:05" -> "2:05pm", "09:30" -> "9:30am", texts with am/pm lower-cased, a
// text without ":" lower-cased. An unreadable hour throws
// std::invalid_argument (the conversion error goes to the caller).
QString FormatTime12(const QString& S);

// The program's date texts, "dd/mm/yyyy" whatever the system locale (start-up
// fixes the short date format). DateToStr of a null date is "".
QString DateToStr(const QDate& D);
// Reads a date typed as day/month/year with "/" between the parts (one or two
// digits for day and month; two parts mean the current year). A year of one
// or two digits is read as 1950 to 2049, as the date pickers read them
// (01/02/49 is 2049, 01/02/50 is 1950). Returns a null QDate for anything
// that is not a valid date. Never throws.
QDate StrToDate(const QString& S);
// Month arithmetic: the same day Months months later (earlier when negative),
// cut to the length of the target month (31/01/2024 + 1 -> 29/02/2024).
QDate IncMonth(const QDate& D, int Months = 1);

// ---------------------------------------------------------------------------
// Files, folders and the machine. Paths use "/"; the Windows "\"
// is accepted as a folder separator where a routine looks for one.
// ---------------------------------------------------------------------------

// The file lookup of LoadReportTemplate: a file name without a folder is taken in
// DataDir; the file name part is then matched without regard to letter case
// among the files of its folder (Linux file names are case-sensitive), so "REPGAF.RTM"
// finds "repGAF.rtm". When nothing matches, the path is returned as built.
QString ReportTemplatePath(const QString& FileName);
// LoadReportTemplate without the report (the report engine does not exist
// yet): Path receives the template file name the report is given; without
// Load the result is True; with Load it is whether the file exists, and a
// missing file shows the error "Report file " + the path in capitals +
// " not found" through the prompter. The report engine's LoadReportTemplate
// sets Path as the report's template and loads it when this returns True
// with Load.
bool CheckReportTemplate(const QString& FileName, bool Load, QString& Path);

// "version.chk" and other one-line files, on platform/sys's one-line files
// (UTF-8, one line ended by "\n", written through a temporary file).
// SaveLineFile writes Text as the file's only line and returns whether the
// file exists afterwards; LoadLineFile sets Text to "AlwaysCheck" and, when
// the file exists (a folder is no file), to its first line ("" for an empty
// file). A file that cannot be
// written or read throws sys::FileError (a std::runtime_error).
bool SaveLineFile(const QString& FileName, const QString& Text);
void LoadLineFile(const QString& FileName, QString& Text);

// Name in upper case with every occurrence of its extension removed.
QString StripFileExt(const QString& Name);
// Whether the file exists after every double quote has been removed.
bool FileExistsUnquoted(const QString& Name);
// True when the file exists or can be created (it is then deleted again).
bool IsFileCreatable(const QString& FileName);
// Deletes every file in Dir matching Mask ("*" and "?" wildcards, "*.*" every
// file, letter case ignored, since the program's files are named in any
// case), hidden and read-only files included (sys::deleteByMask). With
// Recursive the same runs in every sub-folder whose name does not start with
// ".", and each such sub-folder is then removed when it is empty. Never
// reports anything.
void DeleteFilesInDir(const QString& Dir, const QString& Mask, bool Recursive);
// Deletes the folder with its contents; True when it no longer exists (also
// when it never existed).
bool DeleteDirTree(const QString& Dir);
// A unique file name in Dir ("." when empty): the first three characters of
// Prefix, four upper-case hexadecimal digits and ".tmp" (as Windows made
// them); the file is created to reserve the name and deleted again
// (sys::tempFileName). The name alone with NameOnly, else Dir + "/" + name;
// "" when no file can be created in Dir.
QString MakeTempFileName(const QString& Dir, const QString& Prefix, bool NameOnly);
// The last-change time of the first file matching Path (wildcards allowed in
// the file name part), to two seconds as the packed file date held it; a null
// QDateTime when nothing matches.
QDateTime GetFileDate(const QString& Path);
// Linux has no drive letters: drive 0 (the current drive) is the file system
// of the current folder, not ready when it cannot be read; any other drive
// does not exist and is therefore not ready.
bool IsDriveNotReady(int Drive);
// The volume name (file-system label) of the volume that holds the folder
// Drive: Linux has no drive letters, so a drive is named by a folder on it,
// such as the mount point of a removable disk. "" when it cannot be read (no
// such folder, a volume not ready, a file system without a label).
QString GetVolumeLabel(const QString& Drive);
// Makes DataDir the current folder again when the current folder differs.
void RestoreCurrentDir();
// A file name typed by the user as the program writes or reads it: "\"
// read as "/", a relative name taken inside the company folder (DataDir)
// whatever the current folder is, cleaned (so "..\B2" is the company
// folder's parent's B2). Empty stays empty.
QString CompanyFilePath(const QString& Typed);
// When LockFile exists and the day of its last change, as a date text, is not
// today's, it is deleted (a failure is ignored). The engine has no lock file
// and no session connections to drop, so only the file
// rule is kept.
void ClearStaleLockFile(const QString& LockFile);

// The host name up to its first ".", cut to 15 characters (sys::computerName).
QString GetComputerNameStr();
// The first non-loopback IPv4 address, else "127.0.0.1" (sys::ipAddress).
QString GetLocalIpAddress();
// Opens Url in the desktop's web browser (through the window kit); nothing
// happens when none can be started.
void OpenInBrowser(const QString& Url);
// Starts the program file Path as a detached process; on failure the warning
// "Unable to start program" (OK button) through the prompter.
void StartProgram(const QString& Path);
// Trunc(Outer / 2) - Trunc(Inner / 2).
int CenterOffset(int Outer, int Inner);

// ---------------------------------------------------------------------------
// Data sets. Errors of the engine (an unknown field or index, a bad
// statement) go to the caller as db::Error.
// ---------------------------------------------------------------------------

// Puts the current row into Edit unless it is being edited or inserted, and
// posts it. Outside a transaction of "MyData" the row is then committed and
// seen by every other connection at once; inside one it becomes permanent
// with the transaction's commit. A query's row is posted into its result,
// which no table sees (query.h).
void PostTable(db::Table& Table);
void PostQuery(db::Query& Query);

// FieldName of the row whose key in index IndexName equals Key (the first
// field of the index), or the not-found value: FindKeyStr "", FindKeyInt -1,
// FindKeyBool False, FindKeyFloat 0, FindKeyDate 01/01/1900 00:00. A closed
// table is opened for the search and closed again. The table's own order
// (index or field list) is put back afterwards; with KeepPosition so is its
// current row, else it stays on the row found (or where the search left it).
// Both also happen when the search fails with an error, which then goes on to
// the caller.
QString FindKeyStr(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
                   bool KeepPosition);
int FindKeyInt(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
               bool KeepPosition);
bool FindKeyBool(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
                 bool KeepPosition);
double FindKeyFloat(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
                    bool KeepPosition);
QDateTime FindKeyDate(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
                      bool KeepPosition);

// FieldName of the first row (in the data set's order) whose KeyFields ("a;b"
// with a QVariantList Key for several) equal Key exactly, case-sensitively;
// or the not-found value: LocateStr "", LocateInt 0, LocateBool False,
// LocateFloat 0. Opening, closing and KeepPosition as for FindKeyStr; the
// order is not touched.
QString LocateStr(const QVariant& Key, db::DataSet& DataSet, const QString& KeyFields, const QString& FieldName,
                  bool KeepPosition);
int LocateInt(const QVariant& Key, db::DataSet& DataSet, const QString& KeyFields, const QString& FieldName,
              bool KeepPosition);
bool LocateBool(const QVariant& Key, db::DataSet& DataSet, const QString& KeyFields, const QString& FieldName,
                bool KeepPosition);
double LocateFloat(const QVariant& Key, db::DataSet& DataSet, const QString& KeyFields, const QString& FieldName,
                   bool KeepPosition);

// ---------------------------------------------------------------------------
// Throw-away queries. DatabaseName is a named database ("MyData") or, when
// no database has that name, a folder. The engine keeps one session per
// thread, so SessionName ("Default") chooses nothing.
// ---------------------------------------------------------------------------

// FieldName of the first row of Sql's result, or 0 / 0 / "" when it has no
// row. A FieldName the result does not have is an error even then.
double QueryFloat(const QString& Sql, const QString& FieldName, const QString& SessionName,
                  const QString& DatabaseName);
int QueryInt(const QString& Sql, const QString& FieldName, const QString& SessionName, const QString& DatabaseName);
QString QueryStr(const QString& Sql, const QString& FieldName, const QString& SessionName,
                 const QString& DatabaseName);
// Runs Sql for its effect under the hourglass; the cursor is put back as it
// was afterwards, also when the statement fails.
void ExecuteSQL(const QString& Sql, const QString& SessionName, const QString& DatabaseName);

// Removes a workstation scratch table, FileName being its file name
// ("nc1A2B.dat"; a folder in front is cut off; nothing happens for an empty
// name): the memory table of that name ("\memory\nc1A2B.dat") and the
// scratch table itself (its ".dat" file is its table in the company file) are
// dropped from "MyData", and the files of that name with ".tmp", ".idx" and
// ".blb" in the current folder are deleted. Missing tables and files are no
// error.
void DropTempTable(const QString& FileName);

// ---------------------------------------------------------------------------
// Windows and the keyboard, through the window kit (platform/ui/windowkit.h).
// ---------------------------------------------------------------------------

// The wait window shown during long operations ("Removing Excess
// Logs...Please Wait"): 400 x 164 pixels, centred on the screen, Text centred
// in it, painted before the call returns. Pass the handle to CloseWaitMessage.
ui::WindowHandle ShowWaitMessage(const QString& Text);
void CloseWaitMessage(ui::WindowHandle Wnd);
// The same two, under the names some callers use.
ui::WindowHandle ShowWaitMessageStub(const QString& Text);
void CloseWaitMessageStub(ui::WindowHandle Wnd);

// The first of the program's top-level windows, topmost first, whose title
// (its first 255 characters) contains Part regardless of letter case; 0 when
// none does or Part is empty. Linux lets a program see only its own windows.
ui::WindowHandle FindWindowByTitle(const QString& Part);

// A press and release of the key with this Windows virtual-key code
// (13 Enter, 27 Esc, 112 F1 ...) sent to the focused control; a code with no
// key on this system does nothing.
void SimulateKeyPress(quint8 VirtualKey);
// The Qt key of a Windows virtual-key code; Qt::Key_unknown when none.
int VirtualKeyToQtKey(quint8 VirtualKey);
// Drops the keys typed while a long operation ran, so that none is acted on
// afterwards.
void DiscardKeyMessages();

// Width in pixels of Text in Font, plus the width of "&" when Text holds "&".
int MeasureTextWidth(const QString& Text, const QFont& Font);

// Shows the report-format access prompt (form class "TfrmFormat") modally
// with Caption as its title; the prompt sets FormatAccessGranted, which the
// caller reads afterwards.
void ShowFormatAccess(const QString& Caption);

// Makes the error box on screen a topmost window unless it is one already;
// for the program's box that reports an unexpected error.
void KeepErrorBoxOnTop();
