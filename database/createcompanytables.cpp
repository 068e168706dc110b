#include "database/createcompanytables.h"

#include "database/companytabledefs.h"
#include "database/tablecreation.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"

void CreateCompanyTables(const QString& Folder)
{
    db::Database folder(QString(), Folder);
    tablecreation::runCreations(folder, [&] {
        for (const auto& def : CompanyTableDefs()) {
            db::createTable(folder, def);
        }
    });
}
