#pragma once
// Folder databases. A database is a folder: its tables live in one SQLite file,
// "tables.dat", and the encrypted tables in "secure.dat" beside it (schema
// "sec"). Named databases of one thread that point at the same folder share one
// connection, so a transaction on one covers writes through the others. Each
// connection also carries an in-memory schema "mem" for the "\memory\" tables;
// the tables of another folder named by path (the program folder's as schema
// "prg") are attached when a statement names them.

#include "platform/db/error.h"
#include "platform/db/tabledef.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

using Row = QVector<QVariant>;

struct Result {
    QStringList columns;
    QVector<Row> rows;

    int columnIndex(const QString& name) const;  // case-insensitive, -1 when absent
    QVariant value(int row, const QString& column) const;
};

class Connection;

// A prepared statement in SQLite's own dialect (no rewriting). Values bound
// from QVariant: QDate becomes "yyyy-mm-dd", QDateTime "yyyy-mm-dd hh:mm:ss",
// bool 0/1, a null QVariant NULL.
class Statement {
public:
    Statement(Connection& conn, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index1, const QVariant& value);           // 1-based
    void bind(const QString& name, const QVariant& value);  // ":name"; ignored when absent
    int parameterCount() const;
    QString parameterName(int index1) const;

    bool step();  // true while a row is available; throws db::Error
    void reset();
    int columnCount() const;
    QString columnName(int index) const;
    QVariant column(int index) const;
    Row row() const;
    QString sql() const { return sql_; }
    sqlite3_stmt* handle() const { return stmt_; }

private:
    Connection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
};

class Connection {
public:
    // The shared connection of this thread for the folder; opened when needed
    // and kept open until Session::closeAll(). Throws db::Error when the
    // folder cannot be opened.
    static std::shared_ptr<Connection> forFolder(const QString& folder);
    // A private connection, not shared (worker threads, tests of several users).
    static std::shared_ptr<Connection> openPrivate(const QString& folder);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& folder() const { return folder_; }
    sqlite3* handle() const { return db_; }

    // SQLite SQL, one or more statements, no result.
    void exec(const QString& sql);
    // One statement with positional (QVariantList) or named (QVariantMap) values.
    Result select(const QString& sql, const QVariantList& params = {});
    Result select(const QString& sql, const QVariantMap& params);
    qint64 execute(const QString& sql, const QVariantList& params = {});  // rows affected
    qint64 execute(const QString& sql, const QVariantMap& params);
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertRowId() const;
    qint64 changes() const;

    // Write transaction (BEGIN IMMEDIATE). Nested starts throw.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Schema holding another folder's tables.dat, attached on first use
    // ("main" for this connection's own folder, "prg" for the program folder).
    QString schemaForFolder(const QString& folder);
    // "schema"."table" for a table of the folder, looking in that folder's
    // encrypted file too (attached as the schema name + "sec").
    QString qualifiedTable(const QString& folder, const QString& table);
    // "main", "sec", "mem" or "prg" (or an attached folder's schema) for a
    // table name, empty when no schema holds it. "\memory\x" names look in "mem".
    QString schemaOf(const QString& table);
    // True when secure.dat is attached and readable.
    bool secureAvailable() const { return secureOk_; }
    // Error text for an unreadable secure.dat (wrong or missing password).
    const QString& secureError() const { return secureError_; }

    // Busy timeout in milliseconds (default 10000).
    void setBusyTimeout(int ms);

    // Maps the last SQLite error to db::Error and throws it.
    [[noreturn]] void throwLastError(int rc, const QString& sql) const;

    // Storage the table-layout code keeps with the connection (see schema.cpp).
    std::shared_ptr<void>& layoutCache() { return layoutCache_; }

    // Hook run on every new connection (the SQL dialect registers its
    // functions here).
    static void addConnectionHook(std::function<void(Connection&)> hook);

private:
    explicit Connection(const QString& folder);
    void open();
    void attachSecure();
    void detachFolders();

    QString folder_;
    sqlite3* db_ = nullptr;
    bool secureOk_ = false;
    QString secureError_;
    // Schemas ("main", an attached folder's) whose folder has a secure.dat
    // that the password did not open.
    QSet<QString> unopenedSecure_;
    // Prepared statements of execute() and scalar(), reused by their text.
    sqlite3_stmt* cachedStatement(const QString& sql);
    QHash<QString, sqlite3_stmt*> statementCache_;
    std::shared_ptr<void> layoutCache_;
    QHash<QString, QString> attachedFolders_;  // canonical folder -> schema
    int nextAttach_ = 0;
};

// A named database ("MyData", "MyTempData", "MyMainData", "MyPrgdir").
class Database {
public:
    explicit Database(const QString& databaseName = QString(), const QString& directory = QString());

    const QString& databaseName() const { return name_; }
    void setDatabaseName(const QString& name);
    const QString& directory() const { return directory_; }
    // Only while disconnected.
    void setDirectory(const QString& directory);

    void connect();  // throws db::Error when the folder cannot be opened
    void disconnect();
    bool connected() const { return conn_ != nullptr; }
    // Disconnect, point at the folder, connect; on failure point back at the
    // old folder (connected again when it was) and rethrow.
    void repoint(const QString& directory);

    Connection& connection();  // connects on demand

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // The named database of this process, or nullptr.
    static Database* find(const QString& databaseName);
    static QStringList names();

    ~Database();

private:
    QString name_;
    QString directory_;
    std::shared_ptr<Connection> conn_;
};

// A unit of work that is kept whole or not at all; the save routines hold one.
// With no transaction open it begins a write transaction (BEGIN IMMEDIATE)
// and commit() commits it. Begun while one is open (a routine called by a
// save), it joins that transaction through a SAVEPOINT: commit() releases the
// savepoint, and the outer save decides what is finally kept. Destroyed
// without commit() it rolls back what it covered (the whole transaction, or
// back to its savepoint, leaving the outer work as it was).
class Transaction {
public:
    // Deferred: with no transaction open, the work starts as a read and takes
    // the write lock only when it writes a file (schema work on the memory
    // tables then never waits for other workstations).
    enum Mode { Immediate, Deferred };
    explicit Transaction(Database& db, Mode mode = Immediate);
    explicit Transaction(Connection& conn, Mode mode = Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // True when it works through a savepoint (joined an open transaction, or
    // deferred).
    bool nested() const { return !savepoint_.isEmpty(); }

private:
    void start(Mode mode);
    Connection& conn_;
    QString savepoint_;
    bool done_ = false;
};

// Session-wide settings: the table password and the program folder.
struct Session {
    static void setTablePassword(const QString& password);
    static QString tablePassword();
    static void setProgramDir(const QString& dir);
    static QString programDir();
    static void setPrivateDir(const QString& dir);
    static QString privateDir();
    // Closes every shared connection of this thread (those still held
    // elsewhere close when released).
    static void closeAll();
};

// Canonical form of a folder path (absolute, cleaned, "\" read as "/").
QString canonicalFolder(const QString& folder);

}  // namespace db
