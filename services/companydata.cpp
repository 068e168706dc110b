/*
 * Gives every caller the one database named "MyData" and wraps the db layer's statement, select
 * and row-write calls around it. Each call looks the database up again, so a repointed or missing
 * "MyData" shows at once. Row writes convert each value with db::sqlParameterValue before the db
 * layer sees it.
 */
#include "services/companydata.h"

#include "platform/db/error.h"
#include "platform/db/sql.h"

namespace cdata {

namespace {

const QString kData = QStringLiteral("MyData");

// Row writes take values as a statement binds them.
db::FieldValues bindable(const db::FieldValues& values)
{
    // Names and their order are kept; only each value is converted.
    db::FieldValues out;
    out.reserve(values.size());
    for (const auto& [name, value] : values) out.append({name, db::sqlParameterValue(value)});
    return out;
}

}  // namespace

db::Database& database()
{
    db::Database* d = db::Database::find(kData);
    // Throws rather than returning null, so no caller can run a statement without a database.
    if (!d) throw db::Error(db::ErrEngine, QStringLiteral("Database MyData does not exist"));
    return *d;
}

qint64 execute(const QString& sql, const QVariantMap& params)
{
    qint64 rows = 0;
    db::execSql(database().connection(), sql, params, &rows);
    return rows;
}

db::Result select(const QString& sql, const QVariantMap& params)
{
    return db::runSql(database(), sql, params);
}

QVariant scalar(const QString& sql, const QVariantMap& params)
{
    const db::Result r = select(sql, params);
    // An empty result, or a first row with no columns, gives an invalid QVariant rather than an
    // error.
    return r.rows.isEmpty() || r.rows.first().isEmpty() ? QVariant() : r.rows.first().first();
}

qint64 insert(const QString& table, const db::FieldValues& values)
{
    return db::insertRow(database(), table, bindable(values));
}

void update(const QString& table, qint64 record, const db::FieldValues& changes, const db::FieldValues& original)
{
    // The db call takes the original values before the changes, the reverse of this function's
    // order.
    db::updateRow(database(), table, record, bindable(original), bindable(changes));
}

QStringList updateChanged(const QString& table, qint64 record, const QVariantMap& asRead, const db::FieldValues& values,
                          const QStringList& stamps)
{
    QVariantMap read;
    // The values as read are converted the same way as the new ones, so the conversion alone never
    // makes a field look changed.
    for (auto it = asRead.cbegin(); it != asRead.cend(); ++it) read.insert(it.key(), db::sqlParameterValue(it.value()));
    return db::updateChangedFields(database(), table, record, read, bindable(values), stamps);
}

QVariantMap readRow(const QString& table, qint64 record)
{
    const db::Result r = select(QStringLiteral("select * from %1 where record=:nRecord").arg(table), {{QStringLiteral("nRecord"), record}});
    QVariantMap m;
    if (r.rows.isEmpty()) return m;
    // Keys are lowercased column names, so callers look fields up in lower case whatever case the
    // engine reports.
    for (int c = 0; c < r.columns.size(); ++c) m.insert(r.columns.at(c).toLower(), r.rows.first().value(c));
    return m;
}

void requireRow(const QString& table, qint64 record)
{
    // A count above zero returns; zero throws the engine's row-deleted error for this table.
    if (scalar(QStringLiteral("select count(*) from %1 where record=:nRecord").arg(table), {{QStringLiteral("nRecord"), record}})
            .toInt() > 0)
        return;
    throw db::recordDeletedError(table);
}

}  // namespace cdata
