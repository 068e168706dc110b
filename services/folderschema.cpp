/*
 * Binds one named database to its folder's connection and forwards each schema, integrity, repair
 * and rebuild call to the matching db:: function on that connection. The constructor resolves the
 * database and the connection once. Every later call uses them without checking again, so an
 * object exists only for a database that has a folder.
 */
#include "services/folderschema.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"

// Throws db::Error, with the name in the message, when the name is unknown or its database has an
// empty directory; this happens before anything is stored.
FolderSchema::FolderSchema(const QString& DatabaseName)
{
    db::Database* d = db::Database::find(DatabaseName);
    if (!d || d->directory().isEmpty()) {
        throw db::Error(db::ErrEngine, QStringLiteral("No database is named \"%1\"").arg(DatabaseName));
    }
    database_ = db::Database::find(DatabaseName);
    conn_ = db::connectionFor(DatabaseName);
}

QString FolderSchema::folder() const
{
    // The folder comes back in db::canonicalFolder's form, not as the database spells it.
    return db::canonicalFolder(database_->directory());
}

bool FolderSchema::exists(const QString& Table) const
{
    return db::tableExists(*conn_, Table);
}

db::TableDef FolderSchema::definition(const QString& Table) const
{
    return db::readTableDef(*conn_, Table);
}

QStringList FolderSchema::tables() const
{
    return db::tableNames(*conn_);
}

db::Result FolderSchema::run(const QString& Script, const QVariantMap& Params) const
{
    return db::runSql(*conn_, Script, Params);
}

QString FolderSchema::schemaOf(const QString& Table) const
{
    return db::schemaOf(*conn_, Table);
}

bool FolderSchema::sound(const QString& Table) const
{
    return db::tableSound(*conn_, Table);
}

int FolderSchema::salvage(const QString& Table) const
{
    return db::salvageTable(*conn_, Table);
}

void FolderSchema::create(const db::TableDef& Def) const
{
    db::createTable(*conn_, Def);
}

void FolderSchema::insert(const QString& Table, const QVector<QPair<QString, QVariant>>& Values) const
{
    db::insertRow(*conn_, Table, Values);
}

qint64 FolderSchema::lastAutoInc(const QString& Table) const
{
    return db::lastAutoInc(*conn_, Table);
}

void FolderSchema::setLastAutoInc(const QString& Table, qint64 Value) const
{
    db::setLastAutoInc(*conn_, Table, Value);
}

std::unique_ptr<db::Transaction> FolderSchema::transaction() const
{
    return std::make_unique<db::Transaction>(*conn_);
}
