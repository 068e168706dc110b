/*
 * Runs statements and queries against the database registered as "MyData", throwing db::Error with
 * code 0 when it is not open; scalar reduces a query to the first cell of its first row.
 */
#include "masters/masterdata.h"

#include "platform/db/error.h"
#include "platform/db/sql.h"

namespace masterdata {

db::Database& company()
{
    db::Database* d = db::Database::find(QStringLiteral("MyData"));
    if (!d) throw db::Error(0, QStringLiteral("The company folder is not open"));
    return *d;
}

// n is filled by runSql through its out pointer with the rows written.
qint64 exec(const QString& Sql, const QVariantMap& Params)
{
    qint64 n = 0;
    db::runSql(company(), Sql, Params, &n);
    return n;
}

db::Result select(const QString& Sql, const QVariantMap& Params) { return db::runSql(company(), Sql, Params); }

QVariant scalar(const QString& Sql, const QVariantMap& Params)
{
    const db::Result r = select(Sql, Params);
    return r.rows.isEmpty() || r.rows.first().isEmpty() ? QVariant() : r.rows.first().first();
}

}  // namespace masterdata
