/*
 * Runs CreateReferenceTable for each ReferenceTableDefs entry inside one runCreations call on the
 * folder, returning the names it reports as created.
 */
#include "database/createreferencetables.h"

#include "database/referencetables.h"
#include "database/tablecreation.h"

QStringList CreateReferenceTables(const QString& Folder)
{
    db::Database folder(QString(), Folder);
    QStringList made;
    tablecreation::runCreations(folder, [&] {
        for (const auto& def : ReferenceTableDefs()) {
            if (CreateReferenceTable(folder, def.name)) made << def.name;
        }
    });
    return made;
}
