#include "database/createreferencetables.h"

#include "database/referencetables.h"
#include "database/tablecreation.h"

void CreateReferenceTables(const QString& Folder)
{
    const auto conn = db::Connection::forFolder(Folder);
    tablecreation::runCreations(*conn, [&] {
        for (const auto& def : ReferenceTableDefs()) {
            CreateReferenceTable(*conn, def.name);
        }
    });
}
