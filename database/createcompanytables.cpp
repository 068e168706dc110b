#include "database/createcompanytables.h"

#include "database/companytabledefs.h"
#include "database/tablecreation.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"

void CreateCompanyTables(const QString& Folder)
{
    const auto conn = db::Connection::forFolder(Folder);
    tablecreation::runCreations(*conn, [&] {
        for (const auto& def : CompanyTableDefs()) {
            db::createTable(*conn, def);
        }
    });
}
