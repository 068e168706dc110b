#pragma once
// Field values: the one place where a value changes form. A value has three
// forms: as stored (what SQLite holds: text, integers, reals; dates as
// 'yyyy-mm-dd' text, date-times as 'yyyy-mm-dd hh:mm:ss', Booleans as 0/1),
// as typed (what datasets, cursors and results give: QString, qlonglong,
// double, bool, QDate, QDateTime, QTime), and as bound (a statement's
// parameter). Every reader and writer of the engine goes through these, so
// that a value reads the same whichever path it took.

#include "platform/db/tabledef.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace db {

using Row = QVector<QVariant>;

bool isNull(const QVariant& value);
// A Boolean written as text in a definition or a stored row: "true" (any
// case) or "1"; anything else is false.
bool textIsTrue(const QString& text);
// A number of any width (Booleans count, as 0/1).
bool isNumber(const QVariant& value);

// 'yyyy-mm-dd', 'dd/mm/yyyy' or 'd/m/yyyy' (the first ten characters of a
// longer text for the first); an invalid date otherwise.
QDate parseDate(const QString& text);
// 'yyyy-mm-dd hh:mm:ss' (with or without milliseconds or a 'T'),
// 'dd/mm/yyyy hh:mm[:ss]', or a date alone at midnight.
QDateTime parseDateTime(const QString& text);
// The stored texts of dates and date-times.
QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& dateTime);

// Integer, SmallInt, LargeInt, AutoInc; with Float and BCD for numbers.
bool isIntegerType(FieldType type);
bool isNumberType(FieldType type);

// A Boolean typed by a user or a program: T..., Y..., 1 are true, F..., N...,
// 0 false (any case, spaces trimmed); nullopt for any other text, and for
// an empty one with *empty set.
std::optional<bool> parseBoolean(const QString& text, bool* empty = nullptr);

// Texts the program shows and reads back (AsString): numbers with up to 15
// significant digits ("1E20" style exponents), dates dd/mm/yyyy, date-times
// dd/mm/yyyy hh:mm:ss (a date-time at midnight as its date), times
// hh:mm:ss, Booleans True/False.
QString floatText(double value);
QString displayDateTimeText(const QDateTime& dateTime);
QString valueText(FieldType type, const QVariant& value);

// The value as stored for the field (type rules applied: text cut to size
// and upper-cased where the field says so, BCD rounded, Booleans 0/1, dates
// as text); null for no value.
QVariant storageValue(const FieldDef& field, const QVariant& value);
// A value set on a field in code or by a user, in the field's typed form
// (text cut and upper-cased, a date from 'dd/mm/yyyy' text, a Boolean from
// "True"/"No"...); empty text is null. Throws db::Error ("'x' is not a valid
// date") for text that is no value of the type.
QVariant editValue(const FieldDef& field, const QVariant& value);
// A stored value read for the field (QDate, QDateTime, bool, double ...).
QVariant fieldValue(const FieldDef& field, const QVariant& stored);

// One column of a row as SQLite gives it, without copying.
struct RawCell {
    int type = 5;  // SQLITE_INTEGER 1, FLOAT 2, TEXT 3, BLOB 4, NULL 5
    qint64 integer = 0;
    double real = 0;
    const char* data = nullptr;  // TEXT (UTF-8) and BLOB
    int size = 0;

    static RawCell ofColumn(sqlite3_stmt* stmt, int column);
};
// The cell as SQLite gives it: qlonglong, double, QString, QByteArray or null.
QVariant rawValue(const RawCell& cell);
// The cell read for the field; the same value fieldValue(field,
// rawValue(cell)) gives, without the detour. A field of no type
// (FieldType::Invalid) gives the cell as SQLite gives it.
QVariant fieldValue(const FieldDef& field, const RawCell& cell);

// A row as SQLite gave it, packed into one block: held by results and
// table caches, and typed only when a field of it is read. Rows read
// together share one allocation (PackedRows).
class PackedRow {
public:
    PackedRow() = default;
    // Columns [first, first + count) of the statement's current row.
    static PackedRow fromStatement(sqlite3_stmt* stmt, int first, int count);
    bool isEmpty() const { return data_ == nullptr; }
    int size() const;
    RawCell cell(int column) const;
    QVariant value(int column, const FieldDef& field) const { return fieldValue(field, cell(column)); }
    // Every column typed by its field.
    Row typed(const QVector<FieldDef>& fields) const;

private:
    friend class PackedRows;
    std::shared_ptr<const char[]> chunk_;  // keeps the block alive
    const char* data_ = nullptr;
};

// Packs the rows of a statement into blocks of memory shared by the rows.
class PackedRows {
public:
    PackedRow add(sqlite3_stmt* stmt, int first, int count);
    // A row of cells as SQLite gave them (RawCell::ofColumn or read back).
    PackedRow add(const std::vector<RawCell>& cells);

private:
    PackedRow place(const std::vector<RawCell>& cells, qsizetype size);

    std::shared_ptr<char[]> chunk_;
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
};

}  // namespace db
