/*
 * Resolves a reference table's definition and seed by name and creates the table from them. Both
 * lookups ignore case: ReferenceTableDef compares case-insensitively and ReferenceTableSeed lowers
 * the name, so "Country" finds country, and an unknown name throws ErrNoTable.
 * CreateReferenceTable checks existence before reading the seed, so an existing table costs no
 * seed rows.
 */
#include "database/referencetables.h"

#include "database/tablecreation.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"

db::TableDef ReferenceTableDef(const QString& table)
{
    for (const auto& def : ReferenceTableDefs()) {
        if (def.name.compare(table, Qt::CaseInsensitive) == 0) return def;
    }
    throw db::Error(db::ErrNoTable, QStringLiteral("\"%1\" is not a reference table").arg(table));
}

ReferenceSeed ReferenceTableSeed(const QString& table)
{
    const QString t = table.toLower();
    if (t == QLatin1String("country")) return CountrySeed();
    if (t == QLatin1String("currency")) return CurrencySeed();
    if (t == QLatin1String("mdaccess")) return ModuleCatalogueSeed();
    if (t == QLatin1String("replist")) return ReportListSeed();
    if (t == QLatin1String("taxanly")) return TaxAnalysisSeed();
    if (t == QLatin1String("taxcode")) return TaxCodeSeed();
    throw db::Error(db::ErrNoTable, QStringLiteral("\"%1\" is not a reference table").arg(table));
}

bool CreateReferenceTable(db::Database& conn, const QString& table)
{
    const db::TableDef def = ReferenceTableDef(table);
    if (db::tableExists(conn, def.name)) return false;
    const ReferenceSeed seed = ReferenceTableSeed(def.name);

    bool created = false;
    tablecreation::runAtomically(conn, [&] {
        // If createTable reports false the lambda returns early, runAtomically still commits, and
        // created stays false.
        if (!db::createTable(conn, def)) return;
        db::FieldValues values;
        values.reserve(seed.fields.size());
        for (const auto& row : seed.rows) {
            values.clear();
            // row.value(i) gives a null QVariant for a row shorter than fields, which is then
            // stored as null.
            for (int i = 0; i < seed.fields.size(); ++i) values.append({seed.fields[i], row.value(i)});
            db::insertRow(conn, def.name, values);
        }
        db::setLastAutoInc(conn, def.name, seed.lastAutoInc);
        created = true;
    });
    return created;
}
