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
#include "platform/db/values.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace db {

// The rows of a statement, typed as a cursor types them (cursor.h): a Date
// column holds QDate values, a Boolean bool, an amount double; columns no
// definition or expression types hold the values as SQLite gives them.
struct Result {
    QStringList columns;      // result names, made unique ("code", "code_1")
    QVector<FieldDef> fields;  // one per column: name and type
    QVector<Row> rows;

    int columnIndex(const QString& name) const;  // case-insensitive, -1 when absent
    QVariant value(int row, const QString& column) const;
};

// A folder's connection to SQLite: internal to the engine (connection.h).
// The program reaches the engine through Database, Transaction, the
// datasets (Table, Query), runSql() and Cursor; code outside the engine
// only passes a Connection along, never calls it.
class Connection;
class WorkstationRecord;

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

    // The connection of the calling thread: connects on demand. A thread
    // other than the one that connected gets a connection of its own to the
    // same folder (SQLite connections are not shared between threads), so a
    // worker that uses the program's databases never touches the main
    // thread's connection; its transactions are its own.
    Connection& connection();
    // A database of its own connection, shared with no other (a second
    // workstation in tests). Only while disconnected.
    void setPrivate(bool isPrivate);
    bool isPrivate() const { return private_; }
    // The program's company database: while it is connected, the folder
    // holds this program's workstation record (workstations.h), so that a
    // restore or reset elsewhere knows the company is open here.
    void setMarksOpen(bool marks) { marksOpen_ = marks; }
    // connection() as held by the datasets opened on this database.
    std::shared_ptr<Connection> connectionPtr();

    // Where the calling thread's connection keeps its temporary storage
    // (statement journals among it): 0 the build's default, 1 a file, 2 memory.
    int tempStore();
    void setTempStore(int Mode);

    // True when the encrypted tables of the folder are open (the table
    // password opens secure.dat).
    bool secureAvailable();

    // How long a statement of this thread waits for another workstation's
    // lock before it fails (10 seconds unless set).
    void setBusyTimeout(int ms);

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // The named database of this process, or nullptr.
    static Database* find(const QString& databaseName);
    // The named database of this process; throws db::Error when none has
    // that name.
    static Database& named(const QString& databaseName);
    static QStringList names();

    ~Database();

private:
    QString name_;
    QString directory_;
    bool private_ = false;
    bool marksOpen_ = false;
    std::unique_ptr<WorkstationRecord> record_;
    std::shared_ptr<Connection> conn_;
    void* owner_ = nullptr;  // the thread that connected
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
    // On a named database ("MyData") or a folder, as a dataset names it.
    explicit Transaction(const QString& databaseName, Mode mode = Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // True when it works through a savepoint (joined an open transaction, or
    // deferred).
    bool nested() const { return !savepoint_.isEmpty(); }

private:
    void start(Mode mode);
    std::shared_ptr<Connection> hold_;
    Connection& conn_;
    QString savepoint_;
    bool done_ = false;
};

// Set-up work that commits as it goes (tables made, their default rows
// written), whose commits a failed folder sync must not break off halfway.
// While one lives on a thread, a commit on that thread whose work went in but
// whose folder could not be synced after it (ErrNotDurable) is not thrown:
// the folder is noted and the work goes on. finish() syncs each noted folder
// once more and returns the engine's note for those still not on the disk
// (empty when all are). A scope begun inside another notes its own folders.
class DeferredDurability {
public:
    DeferredDurability();
    ~DeferredDurability();
    DeferredDurability(const DeferredDurability&) = delete;
    DeferredDurability& operator=(const DeferredDurability&) = delete;
    QString finish();
    // Notes Folder on the innermost scope of this thread; false when none lives.
    static bool note(const QString& folder);

private:
    DeferredDurability* outer_;
    QStringList folders_;
};

// The engine's note on work committed in Folder that could not be synced.
QString notDurableText(const QString& folder);

// Session-wide settings: the table password and the program folder.
struct Session {
    static void setTablePassword(const QString& password);
    static QString tablePassword();
    static void setProgramDir(const QString& dir);
    static QString programDir();
    static void setPrivateDir(const QString& dir);
    static QString privateDir();
    // The name this program's workstation records give it (the computer
    // name unless set).
    static void setWorkstationName(const QString& name);
    static QString workstationName();
    // Closes every shared connection of this thread (those still held
    // elsewhere close when released).
    static void closeAll();
    // After the files of a folder were replaced by others (a restore): the
    // named databases this thread connected to the folder and its shared
    // connection let go of the old files; the next use opens the new ones.
    static void reopenFolder(const QString& folder);
};

// The connection of a named database ("MyData") or, when no database has
// that name, of the folder the name gives. Throws db::Error for an empty name.
std::shared_ptr<Connection> connectionFor(const QString& databaseName);

// Canonical form of a folder path (absolute, cleaned, "\" read as "/").
QString canonicalFolder(const QString& folder);

}  // namespace db
