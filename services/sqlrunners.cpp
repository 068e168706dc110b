/*
 * Runs SQL text against "MyData", on the three shared WorkQuery objects or on a query made for one
 * call. bindParams maps the caller's parameter map onto the query's parameters by name, ignoring
 * case and a leading colon. runOn drives the shared queries, and ExecSQLWithLockMessages turns the
 * two lock errors into warnings and always leaves the normal cursor.
 */
#include "services/sqlrunners.h"

#include "core/globals.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/windowkit.h"

#include <memory>

namespace {

const QString kDatabase = QStringLiteral("MyData");

void bindParams(db::Query& q, const QVariantMap& params)
{
    QVariantMap given;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key();
        if (name.startsWith(QLatin1Char(':'))) name.remove(0, 1);
        // Keys are normalized, so ":cName" and "CNAME" both become "cname"; when two keys
        // normalize alike, the later one wins.
        given.insert(name.toLower(), it.value());
    }
    for (int i = 0; i < q.paramCount(); ++i) {
        db::Param& p = q.param(i);
        // take removes the value once it is used; a parameter missing from the map gets a null
        // QVariant.
        p.setValue(given.take(p.name().toLower()));
    }
    // A leftover key names a parameter the text does not have, and is reported with the statement
    // text.
    if (!given.isEmpty()) {
        throw db::Error(db::ErrEngine, QStringLiteral("Parameter %1 not found").arg(given.firstKey()), q.sqlText());
    }
}

void runOn(std::shared_ptr<db::Query>& query, const QString& sql, const QVariantMap& params)
{
    // The shared_ptr is taken by reference, so the query made on first use stays in the global for
    // later calls.
    if (!query) query = std::make_shared<db::Query>(kDatabase);
    // Closed first, so the previous result is dropped before the new text is set.
    query->close();
    query->setSqlText(sql);
    bindParams(*query, params);
    // Only the first seven characters are tested, so "SELECT *" is opened while any other text is
    // executed.
    if (sql.left(7).toLower() == QLatin1String("select ")) {
        query->open();
    } else {
        query->execSql();
    }
}

void normalCursor()
{
    ui::windowKit().setBusyCursor(false);
}

}  // namespace

void RunSQL(const QString& SQL, const QVariantMap& Params)
{
    runOn(WorkQuery1, SQL, Params);
}

void RunSQL2(const QString& SQL, const QVariantMap& Params)
{
    runOn(WorkQuery2, SQL, Params);
}

void RunSQL3(const QString& SQL, const QVariantMap& Params)
{
    runOn(WorkQuery3, SQL, Params);
}

bool ExecSQLWithLockMessages(const QString& SQL, const QVariantMap& Params)
{
    // The destructor restores the normal cursor on every exit, including a rethrown error.
    struct CursorGuard {
        ~CursorGuard() { normalCursor(); }
    } guard;
    db::Query query(kDatabase);
    query.sql().add(SQL);
    bindParams(query, Params);
    try {
        query.execSql();
    } catch (const db::Error& e) {
        if (e.code() == db::ErrRecordLocked) {
            ui::showWarning(QStringLiteral(
                "The record you are trying to access is currently locked. Please retry at a later time."));
            return false;
        }
        if (e.code() == db::ErrTableLocked) {
            ui::showWarning(QStringLiteral(
                "The table you are trying to access is currently locked. Please retry at a later time."));
            return false;
        }
        // Any error other than the two locks reaches the caller unchanged.
        throw;
    }
    return true;
}
