#pragma once
// Internal to platform/db: the SQLite connection of a folder and prepared
// statements in SQLite's own dialect, with the raw handles and the layout
// cache. Nothing outside the engine includes this header; the program talks
// to the engine in its own dialect through database.h, sql.h, cursor.h and
// the datasets.

#include "platform/db/database.h"
#include "platform/db/lockwait.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct ScriptLimits;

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
    bool schemaWork_ = false;    // changes the schema: never kept for reuse
    quint64 generation_ = 0;     // the connection's schema generation when prepared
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

    // Moves on every rollback of this connection, full or to a savepoint
    // (SQLite's change count and data version do not: a rollback undoes
    // rows without counting as a change), so that a reader holding rows it
    // read inside the undone work knows to read them again.
    quint64 rollbackCount() const { return rollbacks_; }
    // Called by every path that rolls back to a savepoint (SQLite reports
    // only full rollbacks through its hook).
    void noteRollback() { ++rollbacks_; }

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

    // Throws db::Error (ErrFolderReplaced) when the folder's table file is
    // no longer the one this connection opened: another workstation
    // restored the folder, and what is written here would go to files that
    // are no longer the company's.
    void checkSameFiles() const;

    // Maps the last SQLite error to db::Error and throws it.
    [[noreturn]] void throwLastError(int rc, const QString& sql) const;

    // Prepared statements are kept for reuse by their SQLite text: a
    // Statement takes an idle one (or prepares it, persistent) and gives it
    // back reset, its values cleared. At most kIdleStatements are kept, the
    // least recently used going first. SQLite prepares a kept statement
    // again by itself when the schema changed; a schema change through this
    // connection drops them all anyway, so that a result's columns are never
    // read from an old preparation.
    static constexpr int kIdleStatements = 256;
    sqlite3_stmt* takeStatement(const QString& sql, bool* schemaWork, quint64* generation);
    void giveBackStatement(const QString& sql, sqlite3_stmt* stmt, bool schemaWork, quint64 generation);
    // Drops the idle statements and the rewrites kept (the tables, their
    // definitions or the attached files changed).
    void schemaChanged();
    quint64 schemaGeneration() const { return generation_; }
    int idleStatements() const { return static_cast<int>(idle_.size()); }

    // Work kept per statement text until the schema changes: the dialect's
    // rewrite of a statement and the typed columns of a result. Opaque to
    // the connection (sql.cpp and cursor.cpp own the content).
    std::shared_ptr<void> keptWork(const QString& key)
    {
        if (!inTransaction()) noteSchemaWorkElsewhere();
        return kept_.value(key);
    }
    void keepWork(const QString& key, std::shared_ptr<void> work);

    // Another connection (another workstation, or a newer program setting up
    // the program folder) can change the definitions of this folder's
    // tables, and what is kept for reuse was made from the old ones. Reads
    // the schema cookies of the folder's two files and, when one moved since
    // the last look, drops the kept work as for a change made here. Runs when
    // a transaction begins and before kept work is used outside one: inside,
    // the transaction's locks keep other connections from changing a schema.
    void noteSchemaWorkElsewhere();

    // Storage the table-layout code keeps with the connection (see tablestore.cpp).
    std::shared_ptr<void>& layoutCache() { return layoutCache_; }

    // The limits of a user's script (ScriptGuard, sql.h), or nullptr.
    const ScriptLimits* scriptLimits() const { return limits_; }
    void setScriptLimits(const ScriptLimits* limits) { limits_ = limits; }
    // Set by the runner while it prepares a statement of the script itself,
    // which the authorizer then checks against the limits; such a statement
    // is always prepared afresh, never taken from the kept ones.
    void setCheckingScript(bool on) { checkingScript_ = on; }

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
    // The table file as opened (device and inode), and a note of it.
    quint64 fileDevice_ = 0;
    quint64 fileInode_ = 0;
    bool fileKnown_ = false;
    [[noreturn]] void throwReplaced() const;
    bool secureOk_ = false;
    QString secureError_;
    // Schemas ("main", an attached folder's) whose folder has a secure.dat
    // that the password did not open.
    QSet<QString> unopenedSecure_;
    struct IdleStatement {
        QString sql;
        sqlite3_stmt* stmt;
    };
    std::list<IdleStatement> idle_;  // most recently used first
    QHash<QString, std::list<IdleStatement>::iterator> idleBySql_;
    void dropIdleStatements();
    static int authorize(void* self, int action, const char* a, const char* b, const char* c, const char* d);
    bool sawSchemaWork_ = false;  // set by the authorizer while a statement is prepared
    const ScriptLimits* limits_ = nullptr;
    bool checkingScript_ = false;
    int checkScript(int action, const char* a, const char* b) const;
    quint64 generation_ = 1;
    bool closing_ = false;
    QHash<QString, std::shared_ptr<void>> kept_;
    std::shared_ptr<void> layoutCache_;
    QHash<QString, QString> attachedFolders_;  // canonical folder -> schema
    int nextAttach_ = 0;
    quint64 rollbacks_ = 0;
    // Waiting for another workstation's lock (busyWait).
    static int busyWait(void* self, int count);
    int busyTimeoutMs_ = 0;
    // The maintenance refusal met while waiting: a job that marked the
    // folder holds the lock, and the statement is refused now rather than
    // at the end of the wait.
    mutable QString busyRefusal_;
    qint64 busySinceNs_ = 0;
    qint64 lastCommitNs_ = 0;  // when this connection last committed
    qint64 othersSeenNs_ = 0;  // when another connection's commit was last seen
    unsigned dataVersion_ = 0;  // of the main file, at the last begin
    bool dataVersionKnown_ = false;
    // The schema cookies last read, and the statements reading them.
    int mainCookie_ = -1;
    int secCookie_ = -1;
    sqlite3_stmt* mainCookieStmt_ = nullptr;
    sqlite3_stmt* secCookieStmt_ = nullptr;
};

// ---- the dialect on a connection (sql.cpp, cursor.cpp)

// For a result read row by row: runs every statement of the script but the
// last; when the last is a select (or select into), returns it prepared and
// bound, before its first row. Otherwise runs the last one too and returns
// nullptr.
std::unique_ptr<Statement> prepareSql(Connection& conn, const QString& dialectSql, const QVariantMap& params = {},
                                      qint64* rowsAffected = nullptr);

// Binds the statement's named parameters from params (keys as for runSql).
void bindParameters(Statement& st, const QVariantMap& params);

// The type of each result column of a prepared statement (see cursor.h),
// named uniquely; certain when a table definition or the expression as
// written gives it.
struct ResultColumn {
    FieldDef def;
    bool certain = false;
};
QVector<ResultColumn> resultColumns(Connection& conn, Statement& st, const QString& dialectSql);
// Every row of the statement, typed.
Result readResult(Connection& conn, Statement& st, const QString& dialectSql);

}  // namespace db
