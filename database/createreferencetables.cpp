#include "database/createreferencetables.h"

#include "database/referencetables.h"
#include "database/tablecreation.h"

void CreateReferenceTables(const QString& Folder)
{
    db::Database folder(QString(), Folder);
    tablecreation::runCreations(folder, [&] {
        for (const auto& def : ReferenceTableDefs()) {
            CreateReferenceTable(folder, def.name);
        }
    });
}
