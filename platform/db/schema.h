#pragma once
// Tables of a folder: create from a definition (only when absent), existence
// test, drop, the stored definition, AutoInc counters, and the row writes
// that apply the field rules (cut to size, capitals, BCD rounding, dates as
// text, Booleans 0/1) and the optimistic edit check.

#include "platform/db/database.h"
#include "platform/db/tabledef.h"
#include "platform/db/values.h"

#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

namespace db {

using FieldValues = QVector<QPair<QString, QVariant>>;

// Name of the SQLite table for a program table name ("order" stays "order";
// "\memory\x" becomes x in schema "mem").
bool isMemoryName(const QString& table);
QString memoryBaseName(const QString& table);

// The SQLite declared type of a field ("VARCHAR(10)", "REAL BCD(2)", "TEXT
// DATE" ...), and the type text of a declared type, so that tables made by
// SQL from program tables keep their column types.
QString declaredType(const FieldDef& field);
QString fieldTypeOfDeclared(const QString& declared);

bool tableExists(Connection& conn, const QString& table);
// True when the table was created from a definition (not by SQL alone, as
// result and memory tables are).
bool hasStoredDefinition(Connection& conn, const QString& table);
// Creates the table when absent; returns true when it was created. An
// existing table is never altered. Throws db::Error for a bad definition
// (nothing is left behind) or an engine failure.
bool createTable(Connection& conn, const TableDef& def);
void dropTable(Connection& conn, const QString& table);
// The definition as stored in the catalogue (fields, indexes, parameters).
TableDef readTableDef(Connection& conn, const QString& table);
// Replaces a table's stored definition and rebuilds its storage so it holds
// the definition's fields (kept rows keep their values by field name).
void redefineTable(Connection& conn, const TableDef& def);
QStringList tableNames(Connection& conn);  // catalogue tables of main and sec

qint64 lastAutoInc(Connection& conn, const QString& table);
void setLastAutoInc(Connection& conn, const QString& table, qint64 value);

// storageValue() and fieldValue(): values.h.

// Inserts a row; unassigned fields take their defaults. Returns the RecordID.
qint64 insertRow(Connection& conn, const QString& table, const FieldValues& values);
// Writes the changes when the row still holds the original values read;
// otherwise (changed or deleted meanwhile) throws db::Error 8708.
void updateRow(Connection& conn, const QString& table, qint64 recordId,
               const FieldValues& original, const FieldValues& changes);
void deleteRow(Connection& conn, const QString& table, qint64 recordId,
               const FieldValues& original = {});
// Writes only the values that differ from the row as it was read (AsRead:
// field name, in any case, to the value read), each held against its value as
// read: another workstation's change to a field this write leaves alone
// survives it, a change to a field it writes too is db::Error 8708, and so is
// a row deleted meanwhile (checked even when nothing differs). Stamps (the
// saving user, a cleared error text) are always written and never held.
// Returns the names of the fields written.
QStringList updateChangedFields(Connection& conn, const QString& table, qint64 recordId, const QVariantMap& asRead,
                                const FieldValues& values, const QStringList& stamps = {});
// True when the two values are stored alike in the field (an empty text and
// null alike).
bool sameStoredValue(const FieldDef& field, const QVariant& a, const QVariant& b);

// Repair.
bool quickCheck(Connection& conn, QString* message = nullptr);
bool integrityCheck(Connection& conn, QString* message = nullptr);
void reindex(Connection& conn, const QString& table = QString());
void rebuildTable(Connection& conn, const QString& table);
// "main", "sec", "mem" (or an attached folder's schema) for a table, empty
// when no file of the folder holds it.
QString schemaOf(Connection& conn, const QString& table);
// True when the table and its indexes pass SQLite's integrity check.
bool tableSound(Connection& conn, const QString& table);
// Rebuilds a table whose storage is damaged from the rows that can still be
// read (in RecordID order, looked up one by one past a damaged part): its
// entries leave the file's schema, the table is made again from its
// definition, the rows are written back with their RecordIDs and the last
// automatic number is kept; the file is then vacuumed. Returns the number of
// rows kept. Engine errors reach the caller with the table as it was.
int salvageTable(Connection& conn, const QString& table);

// The same on a named database (the calling thread's connection to it).
bool tableExists(Database& database, const QString& table);
bool hasStoredDefinition(Database& database, const QString& table);
bool createTable(Database& database, const TableDef& def);
void dropTable(Database& database, const QString& table);
TableDef readTableDef(Database& database, const QString& table);
void redefineTable(Database& database, const TableDef& def);
QStringList tableNames(Database& database);
qint64 lastAutoInc(Database& database, const QString& table);
void setLastAutoInc(Database& database, const QString& table, qint64 value);
qint64 insertRow(Database& database, const QString& table, const FieldValues& values);
void updateRow(Database& database, const QString& table, qint64 recordId, const FieldValues& original, const FieldValues& changes);
void deleteRow(Database& database, const QString& table, qint64 recordId, const FieldValues& original = {});
QStringList updateChangedFields(Database& database, const QString& table, qint64 recordId, const QVariantMap& asRead,
                                const FieldValues& values, const QStringList& stamps = {});
bool quickCheck(Database& database, QString* message = nullptr);
bool integrityCheck(Database& database, QString* message = nullptr);
void reindex(Database& database, const QString& table = QString());
void rebuildTable(Database& database, const QString& table);
QString schemaOf(Database& database, const QString& table);
bool tableSound(Database& database, const QString& table);
int salvageTable(Database& database, const QString& table);

}  // namespace db
