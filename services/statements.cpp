#include "services/statements.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/windowkit.h"

namespace svc {

namespace {

const QString kData = QStringLiteral("MyData");

std::unique_ptr<db::Query> prepare(const QString& sql, const QVariantMap& params)
{
    auto q = std::make_unique<db::Query>(kData);
    q->setSqlText(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key();
        if (name.startsWith(QLatin1Char(':'))) name.remove(0, 1);
        q->paramByName(name).setValue(it.value());
    }
    return q;
}

}  // namespace

db::Database& dataDatabase()
{
    db::Database* d = db::Database::find(kData);
    if (!d) throw db::Error(db::ErrEngine, QStringLiteral("Database MyData does not exist"));
    return *d;
}

qint64 execute(const QString& sql, const QVariantMap& params)
{
    auto q = prepare(sql, params);
    q->execSql();
    return q->rowsAffected();
}

std::unique_ptr<db::Query> select(const QString& sql, const QVariantMap& params)
{
    auto q = prepare(sql, params);
    q->open();
    return q;
}

QVariant scalar(const QString& sql, const QVariantMap& params)
{
    auto q = select(sql, params);
    if (q->isEmpty()) return QVariant();
    return q->field(0).value();
}

CloseIfClosed::CloseIfClosed(db::DataSet& ds) : ds_(ds), wasOpen_(ds.active()) {}

CloseIfClosed::~CloseIfClosed()
{
    if (!wasOpen_ && ds_.active()) ds_.close();
}

BusyCursor::BusyCursor() : previous_(ui::windowKit().busyCursor())
{
    ui::windowKit().setBusyCursor(true);
}

BusyCursor::~BusyCursor()
{
    ui::windowKit().setBusyCursor(previous_);
}

}  // namespace svc
