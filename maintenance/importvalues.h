#pragma once
// Values read from an imported file, checked against the field they go into
// as they are read: a row that holds one that does not fit is refused by its
// line and field, and nothing of that import is kept.

#include "platform/db/tabledef.h"

#include <QString>
#include <QVariant>

// An amount (a BCD field) from the file: a number, or a text that is written
// as one ("1,234.50", "-2", "1e3"); a null value or an empty text is null.
// Problem, when set, says why it cannot be one: not a number, or outside
// the range of amounts (NaN, infinity, a magnitude of about 9.2e14 and more).
struct ImportedValue {
    QVariant value;
    QString problem;
};
ImportedValue ImportedAmount(const QVariant& Value);
// Empty when V is an amount the books can hold.
QString AmountRangeProblem(double V);
// Whether Text (trimmed, commas removed) is written as a number; its value
// in *Value (infinite when too large for a double).
bool TextIsNumber(const QString& Text, double* Value);

// A date from the file: a date, or a text "dd/mm/yyyy" or "yyyy-mm-dd"; a
// null value or an empty text is null. A date that does not exist
// (31/02/2026) is said as such.
ImportedValue ImportedDate(const QVariant& Value);

// A text for a String(Size) field: longer is a problem (never cut short),
// said by its length rather than repeated whole.
ImportedValue ImportedText(const QVariant& Value, int Size);

// A whole number for an Integer (32 bits), SmallInt (16) or LargeInt field:
// a number or a text written as one; a fraction, or a value outside the
// field's range, is a problem (never rounded or cut to the nearest limit).
ImportedValue ImportedInteger(const QVariant& Value, db::FieldType Type);

// True or False: a Boolean, 0 or 1, or a text "True", "No", "T", "1" ...
ImportedValue ImportedBoolean(const QVariant& Value);

// Value checked against the field it goes into, by the field's type: the
// texts, amounts (BCD and Float), whole numbers, Booleans and dates above;
// other types pass as they are.
ImportedValue ImportedFieldValue(const QVariant& Value, const db::FieldDef& Field);

// A code as the master forms would refuse it: blank (spaces or tabs alone),
// or holding a control character (a NUL or a tab cannot be typed into a
// code box and would make the code impossible to find again). Empty when
// it passes.
QString ImportedCodeProblem(const QString& Code);

// "Line 3, field amount: the value ..." : the refusal of a line.
QString ImportLineRefusal(int Line, const QString& Field, const QString& Problem);

// A value shown in a refusal: at most 20 characters, "..." after a longer one.
QString ShownValue(const QString& Value);
