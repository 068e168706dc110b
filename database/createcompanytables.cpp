/*
 * Opens the folder as a database and runs every company table creation in one runCreations call,
 * listing each name that createTable reports as newly made.
 */
#include "database/createcompanytables.h"

#include "database/companytabledefs.h"
#include "database/tablecreation.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"

QStringList CreateCompanyTables(const QString& Folder)
{
    db::Database folder(QString(), Folder);
    QStringList made;
    tablecreation::runCreations(folder, [&] {
        for (const auto& def : CompanyTableDefs()) {
            if (db::createTable(folder, def)) made << def.name;
        }
    });
    return made;
}
