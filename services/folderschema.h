#pragma once
// The schema and repair calls of the table check and the structure upgrade,
// on the folder of one named database. Every engine call of those routines
// that needs the folder's connection goes through this one adapter.

#include "platform/db/database.h"
#include "platform/db/tabledef.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>

class FolderSchema {
public:
    // The folder of the named database ("MyData", "MyTempData", "MyPrgdir").
    // Throws db::Error when no database has that name or its folder cannot
    // be opened.
    explicit FolderSchema(const QString& DatabaseName);

    QString folder() const;
    bool sameFolderAs(const FolderSchema& Other) const { return conn_ == Other.conn_; }

    bool exists(const QString& Table) const;
    db::TableDef definition(const QString& Table) const;
    // The tables of the folder, encrypted ones included.
    QStringList tables() const;
    // A script in the program's dialect; the result of its last select.
    db::Result run(const QString& Script, const QVariantMap& Params = {}) const;
    // "main", "sec" ... : the SQLite schema that holds the table.
    QString schemaOf(const QString& Table) const;
    // The table and its indexes pass the engine's integrity check.
    bool sound(const QString& Table) const;
    // Rebuilds a damaged table from its readable rows (db::salvageTable);
    // returns the rows kept.
    int salvage(const QString& Table) const;

    // Rebuilding a table: its definition created again, rows written back
    // with their RecordID, the last automatic number kept.
    void create(const db::TableDef& Def) const;
    void insert(const QString& Table, const QVector<QPair<QString, QVariant>>& Values) const;
    qint64 lastAutoInc(const QString& Table) const;
    void setLastAutoInc(const QString& Table, qint64 Value) const;

    // A transaction on the folder (joins an open one).
    std::unique_ptr<db::Transaction> transaction() const;

private:
    db::Database* database_ = nullptr;
    std::shared_ptr<db::Connection> conn_;
};
