#pragma once
// The statements of the two query modules, held as data, and what the two
// modules share: a registry of their queries by component name, and the
// display pictures their result columns get.
//
// A statement is kept as the lines it is written in; the query's text is
// the lines joined by line breaks. Every statement is in the program's SQL
// dialect (platform/db/README.md) and runs on "MyData", the company folder.

#include "platform/db/query.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct QueryDef {
    QString name;        // component name: "qryArdatahelp"
    QStringList sql;     // the statement's lines
    QStringList params;  // "nBatchrecno1 Integer": each parameter with its type
                         // (String, Integer or Date), in the order the text uses them
};

// TdtaQry3: the browse queries, one per code table and document table.
QVector<QueryDef> BrowseQueryDefs();
// TdtaQry: lookup and selection queries, working queries of the entry
// forms, and the base statements of the reports and lists.
QVector<QueryDef> LookupQueryDefs();
QVector<QueryDef> WorkQueryDefs();
QVector<QueryDef> ReportQueryDefs();

// The database every query of the modules runs on.
inline const QString QueryModuleDatabase = QStringLiteral("MyData");

// The registry of a query module. The module's queries are members named as
// the components; each is registered once with its statement.
class QueryModule {
public:
    struct Entry {
        QString name;        // "qryArdatahelp"
        QString dataSource;  // "dtsQryardatahelp"
        db::Query* query = nullptr;
        QStringList params;  // as QueryDef::params
    };

    virtual ~QueryModule() = default;
    QueryModule(const QueryModule&) = delete;
    QueryModule& operator=(const QueryModule&) = delete;

    // The query of that component name (compared without case), nullptr
    // when the module has none.
    db::Query* FindQuery(const QString& name) const;
    // Every query, in the module's order.
    const QVector<Entry>& queries() const { return entries_; }

protected:
    explicit QueryModule(const QVector<QueryDef>& defs);
    // Registers a member under its component name and gives it its database
    // and statement. A name without a statement is a query whose text its
    // users give (withoutStatement); any other unknown name throws.
    db::Query& add(db::Query& query, const QString& name, bool withoutStatement = false);
    // Throws std::logic_error when a statement was left without its query.
    void checkComplete() const;

private:
    QHash<QString, QueryDef> defs_;
    QVector<Entry> entries_;
};

// The display and edit pictures of a result's data fields, each where the
// field has none yet (a display picture set beforehand stays): two-decimal
// amounts "#,0.00;-#,0.00" (edit "#0.00;-#0.00"), four-decimal quantities and
// prices "#,0.0000;-#,0.0000" (edit "#0.0000;-#0.0000"), dates "dd/mm/yyyy",
// date-times "dd/mm/yyyy hh:mm". The modules apply it whenever a query opens.
void ApplyColumnFormats(db::DataSet& DataSet);
