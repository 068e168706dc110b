#pragma once
// The six reference tables (countries, currencies, the module catalogue, the
// report-template list, tax analysis codes and tax codes): their definitions,
// their constant seed rows and their creation.

#include "platform/db/database.h"
#include "platform/db/tabledef.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

// The definitions in creation order: country, currency, mdaccess, replist,
// taxanly, taxcode.
QVector<db::TableDef> ReferenceTableDefs();

// The seed rows of one reference table: the field names, the rows in the
// order they are appended (each value in the order of fields; a null QVariant
// is stored as null) and the last AutoInc value stored after seeding.
struct ReferenceSeed {
    QString table;
    QStringList fields;
    QVector<QVariantList> rows;
    qint64 lastAutoInc = 0;
};

ReferenceSeed CountrySeed();          // 233 rows
ReferenceSeed CurrencySeed();         // 113 rows
ReferenceSeed ModuleCatalogueSeed();  // 599 rows (mdaccess)
ReferenceSeed ReportListSeed();       // 111 rows (replist)
ReferenceSeed TaxAnalysisSeed();      // 31 rows (taxanly)
ReferenceSeed TaxCodeSeed();          // 33 rows (taxcode)

// The definition and seed of a reference table by name; throws db::Error
// (ErrNoTable) for a name that is not a reference table.
db::TableDef ReferenceTableDef(const QString& table);
ReferenceSeed ReferenceTableSeed(const QString& table);

// Creates the reference table in the folder when it does not exist yet and
// appends its seed rows with their record numbers, then stores its last
// AutoInc value; table and rows are written all or nothing (in a transaction
// of their own, or a savepoint of the caller's). Returns true when the table
// was created. An existing table is left as it is, rows and all.
bool CreateReferenceTable(db::Database& folder, const QString& table);
