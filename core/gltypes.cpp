/*
 * Reads the `gltype` table of "MyData": a type's source-document code, and the global lists
 * GLTypeNos and GLTypeCodes, filled side by side so one index names one type.
 */
#include "core/gltypes.h"

#include "core/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/sql.h"

void GetSourceDocOfGLType(const QString& TypeNo, QString& SrcDoc)
{
    db::Database& data = db::Database::named(QStringLiteral("MyData"));
    const db::Result r = db::runSql(data, QStringLiteral("select srcdoc from gltype where typeno=:cTypeno"),
                                    {{QStringLiteral("cTypeno"), TypeNo}});
    // When several rows match, the first one returned is used.
    SrcDoc = r.rows.isEmpty() ? QStringLiteral("??") : r.rows.first().value(0).toString();
}

void LoadGLTypeCodes()
{
    db::Database& data = db::Database::named(QStringLiteral("MyData"));
    const db::Result r = db::runSql(data, QStringLiteral("select typeno, shortcode from gltype order by typeno"));
    GLTypeNos.clear();
    GLTypeCodes.clear();
    for (const db::Row& row : r.rows) {
        GLTypeNos << row.value(0).toString();
        GLTypeCodes << row.value(1).toString();
    }
}

void EnsureGLTypeCodes()
{
    // An empty `gltype` table leaves the list empty, so every call queries again.
    if (GLTypeNos.isEmpty()) LoadGLTypeCodes();
}
