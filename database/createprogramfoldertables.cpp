#include "database/createprogramfoldertables.h"

#include "database/companytabledefs.h"
#include "database/referencetables.h"
#include "database/tablecreation.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"

void CreateProgramFolderTables(const QString& ProgramDir)
{
    const auto conn = db::Connection::forFolder(ProgramDir);
    tablecreation::runCreations(*conn, [&] {
        for (const char* name : {"colist", "cosele", "conames"}) {
            db::createTable(*conn, *FindCompanyTableDef(QString::fromLatin1(name)));
        }
        CreateReferenceTable(*conn, QStringLiteral("mdaccess"));
        CreateReferenceTable(*conn, QStringLiteral("replist"));
    });
}
