#pragma once
// A forward-only cursor over a statement in the program's SQL dialect
// (sql.h): rows step as SQLite gives them, nothing is held but the current
// row, and each field is typed as it is read. The types are those every
// result of the engine takes (Query, runSql): a column takes the type of the
// table field it comes from, else the type its expression gives as written
// (dialect::resultColumnHints), else its declared type; a column none of
// these types gives its values as SQLite holds them.
//
//     db::Cursor c(database, "select code, amount, trandate from gltran where batch = :cBatch",
//                  {{"cBatch", batch}});
//     while (c.next()) total += c.value(1).toDouble();
//
// A script runs as runSql() runs it; the cursor reads its last statement
// when that is a select (or select into), and has no rows otherwise.
//
// Other workstations commit only when no connection is reading the
// folder's files, and a caller may stop half-way for as long as it likes (a
// report in the preview, a list left open). So the first next() reads the
// whole result at once, as one consistent view of the files, and lets go of
// the statement; the rows are then held packed as SQLite gave them, in
// blocks of memory each released once the cursor has moved past it, and
// past a limit (heldMemoryLimit) in an unnamed temporary file read back
// block by block, so a result of any size holds bounded memory. No lock is
// held between the caller's steps, whether the rows are read to the end or
// not.

#include "platform/db/database.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace db {

class Statement;

// SQLite keeps a sort's rows in memory up to the size of the connection's
// page cache before it writes them to a temporary file. While this lives,
// the connection's page cache, and so each sort begun meanwhile, is held to
// at most Bytes (nothing changes when it is smaller already); the size is
// put back after. The pages cached beyond the bound are dropped: meant for
// runs over more rows than any cache keeps.
class SortMemoryBound {
public:
    SortMemoryBound(Connection& conn, qsizetype bytes);
    ~SortMemoryBound();
    SortMemoryBound(const SortMemoryBound&) = delete;
    SortMemoryBound& operator=(const SortMemoryBound&) = delete;

private:
    Connection& conn_;
    qint64 was_ = 0;
    bool set_ = false;
};

class Cursor {
public:
    Cursor(Database& database, const QString& dialectSql, const QVariantMap& params = {});
    // On a named database ("MyData") or a folder.
    Cursor(const QString& databaseName, const QString& dialectSql, const QVariantMap& params = {});
    Cursor(Connection& conn, const QString& dialectSql, const QVariantMap& params = {});
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Steps to the next row; false after the last. The first call reads
    // every row (see above), unless the cursor is streamed.
    bool next();
    // Streamed (set before the first next()): each next() steps the
    // statement and nothing is held but the current row, so the memory does
    // not grow with the result. The folder's read lock is then held from the
    // first next() until the last row is read or the cursor is closed or
    // destroyed: only for a caller that reads on without waiting on anyone
    // (an export writing a file).
    void setStreamed(bool Streamed) { streamed_ = Streamed; }
    // The memory the held rows may take before the rest go to a temporary
    // file (set before the first next()).
    static constexpr qsizetype kHeldMemoryLimit = 8 * 1024 * 1024;
    void setHeldMemoryLimit(qsizetype bytes) { heldLimit_ = bytes; }
    // The memory SQLite's sorts may take while the rows are read, 0 for the
    // connection's page-cache size (set before the first next(); see
    // SortMemoryBound).
    void setSortMemoryLimit(qsizetype bytes) { sortLimit_ = bytes; }
    // Drops the rows not read yet.
    void close();
    // True when the script's last statement gives rows.
    bool hasResult() const { return st_ != nullptr || !fields_.isEmpty(); }

    int columnCount() const { return static_cast<int>(fields_.size()); }
    // Result names, unique ("code", "code_1").
    const QStringList& columns() const { return columns_; }
    const QVector<FieldDef>& fields() const { return fields_; }
    int columnIndex(const QString& name) const;  // case-insensitive, -1 when absent

    // Values of the current row, typed.
    QVariant value(int column) const;
    QVariant value(const QString& name) const;  // throws db::Error for an unknown name
    bool isNull(int column) const;
    Row row() const;
    // The current row as SQLite gave it, typed when read (PackedRow); the
    // rows of one cursor share their memory.
    PackedRow packedRow();

    // Rows written by the script's last insert, update, delete or select into.
    qint64 rowsAffected() const { return rowsAffected_; }

    // True for a column whose type comes from a table definition or the
    // expression as written (not from a declared type alone).
    bool typeCertain(int column) const { return certain_.value(column); }

private:
    class HeldRows;

    void start(Connection& conn, const QString& dialectSql, const QVariantMap& params);
    Connection* conn_ = nullptr;
    void readAll();

    std::shared_ptr<Connection> hold_;
    std::unique_ptr<Statement> st_;  // until the rows are read
    QStringList columns_;
    QVector<FieldDef> fields_;
    QVector<bool> certain_;
    qint64 rowsAffected_ = 0;
    bool onRow_ = false;
    bool streamed_ = false;
    qsizetype heldLimit_ = kHeldMemoryLimit;
    qsizetype sortLimit_ = 0;
    std::unique_ptr<HeldRows> held_;
    std::vector<RawCell> cells_;  // the current row, valid until the next step
    PackedRows packer_;           // the memory of the rows packedRow() gives
};

}  // namespace db
