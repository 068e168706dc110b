#pragma once
// Statements with bound values on "MyData", for the service routines that
// need a query of their own (one not shared with other callers).

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace db {
class Database;
class DataSet;
class Query;
}  // namespace db

namespace svc {

// The named database "MyData"; db::Error when it does not exist.
db::Database& dataDatabase();
// Runs a statement for its effect; the rows it changed.
qint64 execute(const QString& sql, const QVariantMap& params = {});
// Opens a select; the caller reads the result.
std::unique_ptr<db::Query> select(const QString& sql, const QVariantMap& params = {});
// The first column of the first row, null when there is no row.
QVariant scalar(const QString& sql, const QVariantMap& params = {});

// Closes a dataset on leaving the scope when it was closed on entering.
class CloseIfClosed {
public:
    explicit CloseIfClosed(db::DataSet& ds);
    ~CloseIfClosed();
    CloseIfClosed(const CloseIfClosed&) = delete;
    CloseIfClosed& operator=(const CloseIfClosed&) = delete;

private:
    db::DataSet& ds_;
    bool wasOpen_;
};

// The hourglass for the scope; the cursor before is put back on leaving.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool previous_;
};

}  // namespace svc
