#pragma once
// The data services' statements on "MyData", given one map of a record's
// values: each statement binds only the parameters it names, so that an
// insert and an update can share the map.

#include "platform/db/query.h"
#include "services/statements.h"

#include <QVariantMap>

namespace masters {

inline QVariantMap namedIn(const QString& sql, const QVariantMap& params)
{
    QVariantMap used;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QString name = QLatin1Char(':') + it.key();
        qsizetype at = sql.indexOf(name, 0, Qt::CaseInsensitive);
        while (at >= 0) {
            const qsizetype end = at + name.size();
            if (end >= sql.size() || !(sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_'))) {
                used.insert(it.key(), it.value());
                break;
            }
            at = sql.indexOf(name, end, Qt::CaseInsensitive);
        }
    }
    return used;
}

inline qint64 execute(const QString& sql, const QVariantMap& params = {})
{
    return svc::execute(sql, namedIn(sql, params));
}

inline std::unique_ptr<db::Query> select(const QString& sql, const QVariantMap& params = {})
{
    return svc::select(sql, namedIn(sql, params));
}

inline QVariant scalar(const QString& sql, const QVariantMap& params = {})
{
    return svc::scalar(sql, namedIn(sql, params));
}

}  // namespace masters
