// Data-set and SQL routines: posting, reading one field of the row a key
// finds, throw-away queries and the removal of scratch tables.

#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/windowkit.h"

#include <QFile>

#include <functional>

namespace {

// Session name that DropTempTable passes to ExecuteSQL; ExecuteSQL itself ignores its session
// argument.
const QString kDefaultSession = QStringLiteral("Default");
// Database name under which DropTempTable runs both of its drop statements.
const QString kCompanyDatabase = QStringLiteral("MyData");

// Posts whatever the data set holds, so callers need not put it into an editing state first.
void postDataSet(db::DataSet& ds)
{
    // A data set already in edit or insert keeps its pending changes. Any other state is switched
    // to edit, so that post always has a row to write.
    if (ds.state() != db::DataSetState::Edit && ds.state() != db::DataSetState::Insert) {
        ds.edit();
    }
    ds.post();
    // Nothing is held back after a post: outside a transaction the row is
    // committed by the post itself, so other workstations see it at once;
    // inside a transaction of "MyData" it waits for the commit, as it must.
}

// Opens a closed data set for a search and puts the data set back afterwards:
// its current row (with keepPosition) and its closed state. Table searches
// also put back the order they switched.
class SearchScope {
public:
    // The open state is read before opening, so restore closes only a data set that this scope
    // opened itself.
    SearchScope(db::DataSet& ds, bool keepPosition) : ds_(ds), wasOpen_(ds.active()), keep_(keepPosition)
    {
        if (!wasOpen_) ds_.open();
        // mark_ is taken only when keepPosition is set; otherwise it keeps its default value and
        // neither restore path reads it.
        if (keep_) mark_ = ds_.getBookmark();
    }
    // The order to go back to before the row is looked for again.
    void setOrderRestore(std::function<void()> restore) { restoreOrder_ = std::move(restore); }

    // Puts everything back; on the error path a failure to do so is dropped,
    // so that the search's own error reaches the caller.
    void restore()
    {
        // The order is restored first, so the bookmark is moved to under the order the caller had.
        // The close comes last, after the row has been moved.
        if (restoreOrder_) restoreOrder_();
        if (keep_ && ds_.bookmarkValid(mark_)) ds_.gotoBookmark(mark_);
        if (!wasOpen_) ds_.close();
    }
    // Each of the three steps has its own try, so a failure in one still lets the later steps run.
    void restoreQuietly() noexcept
    {
        try {
            if (restoreOrder_) restoreOrder_();
        } catch (...) {
        }
        try {
            if (keep_ && ds_.bookmarkValid(mark_)) ds_.gotoBookmark(mark_);
        } catch (...) {
        }
        try {
            if (!wasOpen_) ds_.close();
        } catch (...) {
        }
    }

private:
    // Held by reference. Each scope is a local of one search call, so it ends before that call
    // returns.
    db::DataSet& ds_;
    bool wasOpen_;
    bool keep_;
    db::Bookmark mark_;
    // Empty unless the search switched the table's order; both restore paths skip it then.
    std::function<void()> restoreOrder_;
};

// Shared body of the FindKey functions. It puts the table on indexName, looks up key and returns
// read applied to fieldName of the row found, or notFound. The scope puts the table back on both
// the normal and the exception path.
template <typename T, typename Read>
T findKeyValue(const QVariant& key, db::Table& table, const QString& indexName, const QString& fieldName,
               bool keepPosition, T notFound, Read read)
{
    SearchScope scope(table, keepPosition);
    T result = notFound;
    try {
        const QString oldIndex = table.indexName();
        const QString oldFields = table.indexFieldNames();
        // Setting the order drops a range, so the order is left alone when
        // it is already the one asked for.
        if (!oldFields.isEmpty() || oldIndex.compare(indexName, Qt::CaseInsensitive) != 0) {
            // The compare ignores case, so a table already on "BYCODE" asked for "ByCode" keeps
            // its order. A table ordered by field names is always switched, because oldFields is
            // not empty.
            table.setIndexName(indexName);
            // The lambda copies the old values and refers to the table. It puts back the field
            // names when they had set the order, and the index name otherwise.
            scope.setOrderRestore([&table, oldIndex, oldFields] {
                if (!oldFields.isEmpty()) {
                    table.setIndexFieldNames(oldFields);
                } else {
                    table.setIndexName(oldIndex);
                }
            });
        }
        // The key is wrapped as a one-value list. When no row matches, result stays notFound and
        // no field is read.
        if (table.findKey({key})) {
            result = read(table.fieldByName(fieldName));
        }
    } catch (...) {
        // Any restore failure is swallowed here, and the rethrow passes on the search's original
        // exception unchanged.
        scope.restoreQuietly();
        throw;
    }
    // On the normal path a failure to restore is not caught, so it does reach the caller.
    scope.restore();
    return result;
}

// Same pattern as findKeyValue for any data set, but locate searches by keyFields without changing
// the order, so no order restore is set.
template <typename T, typename Read>
T locateValue(const QVariant& key, db::DataSet& ds, const QString& keyFields, const QString& fieldName,
              bool keepPosition, T notFound, Read read)
{
    SearchScope scope(ds, keepPosition);
    T result = notFound;
    try {
        if (ds.locate(keyFields, key)) {
            result = read(ds.fieldByName(fieldName));
        }
    } catch (...) {
        scope.restoreQuietly();
        throw;
    }
    scope.restore();
    return result;
}

// Opens a local query and returns read of fieldName on the row it stands on after opening, or
// empty when the result has no rows.
template <typename T, typename Read>
T queryValue(const QString& sql, const QString& fieldName, const QString& databaseName, T empty, Read read)
{
    db::Query query;
    query.setDatabaseName(databaseName);
    query.setSqlText(sql);
    query.open();
    // The field is fetched before the emptiness check, so fieldName is looked up even when no row
    // came back.
    const db::Field& field = query.fieldByName(fieldName);
    return query.isEmpty() ? empty : read(field);
}

// Gives the index of the last '/' or '\' in path, or -1 when there is none; "C:\tmp/a.dat" gives
// 6.
qsizetype lastSeparator(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path.at(i) == QLatin1Char('/') || path.at(i) == QLatin1Char('\\')) return i;
    }
    // The -1 lets callers start at the result plus one: mid(0) keeps the whole path.
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Posting
// ---------------------------------------------------------------------------

void PostTable(db::Table& Table)
{
    // PostTable and PostQuery differ only in the type they accept; both go through postDataSet.
    postDataSet(Table);
}

void PostQuery(db::Query& Query)
{
    postDataSet(Query);
}

// ---------------------------------------------------------------------------
// Key look-ups
// ---------------------------------------------------------------------------

QString FindKeyStr(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
                   bool KeepPosition)
{
    return findKeyValue(Key, Table, IndexName, FieldName, KeepPosition, QString(),
                        [](const db::Field& f) { return f.asString(); });
}

int FindKeyInt(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
               bool KeepPosition)
{
    // A miss gives -1 here, while LocateInt gives 0 for the same case.
    return findKeyValue(Key, Table, IndexName, FieldName, KeepPosition, -1,
                        [](const db::Field& f) { return f.asInteger(); });
}

bool FindKeyBool(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
                 bool KeepPosition)
{
    return findKeyValue(Key, Table, IndexName, FieldName, KeepPosition, false,
                        [](const db::Field& f) { return f.asBoolean(); });
}

double FindKeyFloat(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
                    bool KeepPosition)
{
    return findKeyValue(Key, Table, IndexName, FieldName, KeepPosition, 0.0,
                        [](const db::Field& f) { return f.asFloat(); });
}

QDateTime FindKeyDate(const QVariant& Key, db::Table& Table, const QString& IndexName, const QString& FieldName,
                      bool KeepPosition)
{
    // A key with no row gives 1 January 1900 at midnight, not a null date time.
    return findKeyValue(Key, Table, IndexName, FieldName, KeepPosition, QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
                        [](const db::Field& f) { return f.asDateTime(); });
}

QString LocateStr(const QVariant& Key, db::DataSet& DataSet, const QString& KeyFields, const QString& FieldName,
                  bool KeepPosition)
{
    return locateValue(Key, DataSet, KeyFields, FieldName, KeepPosition, QString(),
                       [](const db::Field& f) { return f.asString(); });
}

int LocateInt(const QVariant& Key, db::DataSet& DataSet, const QString& KeyFields, const QString& FieldName,
              bool KeepPosition)
{
    // A miss gives 0, so a found field holding 0 looks the same as a miss.
    return locateValue(Key, DataSet, KeyFields, FieldName, KeepPosition, 0,
                       [](const db::Field& f) { return f.asInteger(); });
}

bool LocateBool(const QVariant& Key, db::DataSet& DataSet, const QString& KeyFields, const QString& FieldName,
                bool KeepPosition)
{
    return locateValue(Key, DataSet, KeyFields, FieldName, KeepPosition, false,
                       [](const db::Field& f) { return f.asBoolean(); });
}

double LocateFloat(const QVariant& Key, db::DataSet& DataSet, const QString& KeyFields, const QString& FieldName,
                   bool KeepPosition)
{
    return locateValue(Key, DataSet, KeyFields, FieldName, KeepPosition, 0.0,
                       [](const db::Field& f) { return f.asFloat(); });
}

// ---------------------------------------------------------------------------
// Throw-away queries
// ---------------------------------------------------------------------------

double QueryFloat(const QString& Sql, const QString& FieldName, const QString& SessionName,
                  const QString& DatabaseName)
{
    // The session name is accepted and ignored; only DatabaseName is passed to the query.
    Q_UNUSED(SessionName);
    return queryValue(Sql, FieldName, DatabaseName, 0.0, [](const db::Field& f) { return f.asFloat(); });
}

int QueryInt(const QString& Sql, const QString& FieldName, const QString& SessionName, const QString& DatabaseName)
{
    Q_UNUSED(SessionName);
    return queryValue(Sql, FieldName, DatabaseName, 0, [](const db::Field& f) { return f.asInteger(); });
}

QString QueryStr(const QString& Sql, const QString& FieldName, const QString& SessionName,
                 const QString& DatabaseName)
{
    Q_UNUSED(SessionName);
    return queryValue(Sql, FieldName, DatabaseName, QString(), [](const db::Field& f) { return f.asString(); });
}

void ExecuteSQL(const QString& Sql, const QString& SessionName, const QString& DatabaseName)
{
    Q_UNUSED(SessionName);
    ui::WindowKit& kit = ui::windowKit();
    // The previous busy state is saved, so nested calls leave the cursor as they found it.
    const bool wasBusy = kit.busyCursor();
    kit.setBusyCursor(true);
    try {
        db::Query query;
        query.setDatabaseName(DatabaseName);
        query.sql().add(Sql);
        query.execSql();
    } catch (...) {
        // The cursor is put back before the rethrow, so a failed statement does not leave it busy.
        kit.setBusyCursor(wasBusy);
        throw;
    }
    kit.setBusyCursor(wasBusy);
}

// ---------------------------------------------------------------------------
// Scratch tables
// ---------------------------------------------------------------------------

void DropTempTable(const QString& FileName)
{
    // The directory part is cut off, so "C:\work\scratch.tmp" gives "scratch.tmp". A path ending
    // in a separator gives an empty name, and nothing is dropped.
    const QString name = FileName.mid(lastSeparator(FileName) + 1);
    if (name.isEmpty()) {
        return;
    }
    QString base = name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // remove deletes every occurrence of the extension text from base, so "scratch.tmp" gives
        // "scratch". A name with no dot keeps base equal to name.
        base.remove(name.mid(dot), Qt::CaseSensitive);
    }

    // The in-memory table is dropped under its full name with the extension, e.g.
    // "\memory\scratch.tmp". With "if exists", a missing table raises no error.
    ExecuteSQL(QStringLiteral("drop table if exists \"\\memory\\") + name + QStringLiteral("\";"), kDefaultSession,
               kCompanyDatabase);
    // The ".dat" file of a scratch table is its table in the company file:
    // dropping it is deleting that file.
    if (!base.isEmpty()) {
        // Skipped when the name is only an extension, since ".tmp" leaves base empty.
        ExecuteSQL(QStringLiteral("drop table if exists \"") + base + QStringLiteral(".dat\";"), kDefaultSession,
                   kCompanyDatabase);
        for (const char* ext : {".tmp", ".idx", ".blb"}) {
            // base carries no directory, so these paths resolve against the current working
            // directory. A missing file makes QFile::remove return false, and that result is
            // ignored.
            QFile::remove(base + QLatin1String(ext));
        }
    }
}
