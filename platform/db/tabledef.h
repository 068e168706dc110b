#pragma once
// Table definitions held as data: the fields in order, the indexes in order
// and the table-level parameters. A definition is written the way the table
// lists read ("String(10)", "BCD(2)", "AutoInc", ...), checked when the
// table is created, and kept in the folder's catalogue so that it can be read
// back exactly.

#include <QString>
#include <QStringList>
#include <QVector>

#include <initializer_list>

namespace db {

enum class FieldType {
    Invalid,
    String,
    Integer,
    SmallInt,
    LargeInt,
    Boolean,
    Float,
    BCD,
    Date,
    Time,
    DateTime,
    AutoInc,
    Memo,
    Blob,
};

// "String", "Integer", ... as written in definitions.
QString fieldTypeName(FieldType type);

struct FieldDef {
    QString name;
    FieldType type = FieldType::Invalid;
    int size = 0;            // string length or BCD decimals; 0 otherwise
    QString defaultValue;    // text handed to the engine; null QString = none
    bool upperCase = false;  // the engine stores the text in capitals
    QString typeText;        // the type as written, kept for error messages

    bool hasDefault() const { return !defaultValue.isNull(); }
};

// Builds a field from the type text of the table lists: "String(10)",
// "String(10) upper case", "BCD(2)", "Integer", "Boolean", "Float",
// "Date", "DateTime", "AutoInc", "Memo". An unknown text gives
// FieldType::Invalid (refused when the table is created).
FieldDef field(const QString& name, const QString& typeText);
FieldDef field(const QString& name, const QString& typeText, const QString& defaultValue);

struct IndexDef {
    QString name;            // empty for the unnamed primary index
    QStringList fields;      // "RecordID" is the engine's row identifier
    bool primary = false;
    bool unique = false;
    bool descending = false;
    QStringList descendingFields;
    bool caseInsensitive = false;
    QString compression;     // "none", "full", ... (kept, not acted on)
};

// Index helpers in the shape the table lists use.
// primaryIndex("RecordID"), primaryIndex("date;RecordID", "full")
IndexDef primaryIndex(const QString& fieldList, const QString& compression = QString());
// index("arpcode"): named after its field; index("arpstksp", "arprecno;stkrecno;...")
IndexDef index(const QString& nameAndField);
IndexDef index(const QString& name, const QString& fieldList);
IndexDef descendingIndex(const QString& name, const QString& fieldList, const QString& descendingFields);

struct TableDef {
    QString name;
    QString description;
    int locale = 0;
    int userMajorVersion = 1;
    int userMinorVersion = 0;
    bool encrypted = false;
    QVector<FieldDef> fields;
    QVector<IndexDef> indexes;

    int fieldIndex(const QString& fieldName) const;  // case-insensitive; -1 when absent
    const FieldDef* findField(const QString& fieldName) const;
    // The first AutoInc field, or nullptr.
    const FieldDef* autoIncField() const;
};

// Checks a definition: known types, no duplicate or empty field names, no
// name longer than the engine allows, defaults that fit their fields, index
// fields that exist. Throws db::Error naming the table and the field.
void validateTableDef(const TableDef& def);
// The checks of one field of table: a known type, a size that fits it, a
// default that fits it. Throws db::Error naming the table and the field.
void validateFieldType(const QString& table, const FieldDef& field);
// True when the default text fits the field's type: a whole number for the
// integer types, a number for Float and BCD, True/False (or 1/0) for a
// Boolean, a date "yyyy-mm-dd" or "dd/mm/yyyy" or current_date for a Date, a
// date-time or current_timestamp for a DateTime, a time or current_time for
// a Time; any text for String and Memo; none for AutoInc and Blob. An empty
// default (none given) always fits.
bool defaultFits(const FieldDef& field);

constexpr int MaxNameLength = 64;

}  // namespace db
