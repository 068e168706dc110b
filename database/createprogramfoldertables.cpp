/*
 * Creates colist, cosele and conames from their company definitions, then the mdaccess and replist
 * reference tables, all inside one runCreations call on the program folder.
 */
#include "database/createprogramfoldertables.h"

#include "database/companytabledefs.h"
#include "database/referencetables.h"
#include "database/tablecreation.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"

void CreateProgramFolderTables(const QString& ProgramDir)
{
    db::Database folder(QString(), ProgramDir);
    tablecreation::runCreations(folder, [&] {
        for (const char* name : {"colist", "cosele", "conames"}) {
            db::createTable(folder, *FindCompanyTableDef(QString::fromLatin1(name)));
        }
        CreateReferenceTable(folder, QStringLiteral("mdaccess"));
        CreateReferenceTable(folder, QStringLiteral("replist"));
    });
}
