#pragma once
// The program's SQL dialect, rewritten to SQLite's. The program writes its
// statements in a dialect of its own (text functions with keywords, "top
// n", "select ... into", "\memory\" tables, tables named by folder path,
// texts joined with "+", DDL with "add if not exists" and "redefine" ...).
// Every statement goes through rewriteScript() before SQLite prepares it; the
// rewrite is text work on tokens and needs no connection (what it knows of
// tables comes through the callbacks), so that it can be tested on its own.
// The type of each result column comes from resultColumnTypes().
// platform/db/README.md lists every rewrite.
//
// The parts: dialect_tokens.cpp (tokens and shared helpers),
// dialect_rewrite.cpp (selects and commands), dialect_ddl.cpp (table
// definitions), dialect_types.cpp (result column types); dialect_p.h joins
// them.

#include "platform/db/tabledef.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct sqlite3_stmt;

namespace db {
class Connection;
}

namespace db::dialect {

struct Token {
    enum Kind { Word, Quoted, String, Number, Param, Punct };
    Kind kind = Punct;
    QString text;   // as written, quotes included
    QString space;  // whitespace and comments written before the token
    int pos = -1;   // offset in the source text; -1 for tokens the rewrite made
    bool made = false;

    bool isWord(const char* word) const;  // case-insensitive
    bool isPunct(const char* punct) const;
    // The text of a '...' or "..." token without its quotes.
    QString unquoted() const;
};

// Splits a text into tokens: '...' literals (with '' inside), "..." names,
// numbers, :name parameters, words and punctuation. Comments (/* */ and --)
// are kept as the space before the next token.
QVector<Token> tokenize(const QString& sql);
// The text of tokens, with the spaces they were written with.
QString joinTokens(const QVector<Token>& tokens);
// The statements of a script, split at each ";" outside literals and
// names; empty statements are dropped.
QStringList splitStatements(const QString& script);

// Maps the folder of a table named by path to the schema that holds that
// table on the connection (the engine attaches the folder on first use).
using FolderResolver = std::function<QString(const QString& folder, const QString& table)>;

// A table as named in a statement.
struct TableRef {
    QString text;    // as written
    QString name;    // the SQLite table name
    QString schema;  // "mem" for "\memory\" names, the resolver's schema for a path, else empty
    QString folder;  // the folder of a name given by path, else empty
    bool memory = false;

    bool isValid() const { return !name.isEmpty(); }
    // schema."name", or the name as written when no schema is given.
    QString sql() const;
};

enum class Kind {
    Empty,
    Query,        // a select: sql is the statement
    Command,      // any other statement SQLite runs as it is: sql is the statement
    SelectInto,   // sql is the select; table the table it creates (replacing one that exists)
    CreateTable,  // table, def (fields, primary key), ifNotExists
    AlterTable,   // table, clauses
    CreateIndex,  // table, index, ifNotExists
    DropIndex,    // table, index.name, ifExists
    DropTable,    // table, ifExists
    RepairTable,  // table, ifExists: rebuild its indexes
};

struct AlterClause {
    enum Op { Add, Redefine, Drop, RedefinePrimaryKey, DropPrimaryKey };
    Op op = Add;
    bool conditional = false;  // "add if not exists", "redefine if exists", "drop if exists"
    QString column;            // the column named by the clause
    QString newName;           // redefine: the column's new name, else empty
    bool hasType = false;      // add and redefine: a type was given
    FieldDef field;            // add and redefine: the new definition
    QStringList keyFields;     // redefine primary key
};

struct Rewritten {
    Kind kind = Kind::Empty;
    QString text;  // the statement as written
    QString sql;   // SQLite text (see Kind)
    TableRef table;
    bool ifExists = false;
    bool ifNotExists = false;
    TableDef def;
    QVector<AlterClause> clauses;
    IndexDef index;
    QStringList folders;  // folders of the tables named by path

    bool isSelect() const { return kind == Kind::Query || kind == Kind::SelectInto; }
};

// The type of a column of a table (FieldType::Invalid when not known). The
// table is one a statement names (a TableRef as the rewrite reads it) or
// the table SQLite names as the origin of a result column (schema "main",
// "sec", "mem", "prg" or an attached folder's, and its name). The "+" rule
// of the rewrite and the types of result columns read columns through it.
using ColumnTypes = std::function<FieldDef(const TableRef& table, const QString& column)>;

// The columns of the tables the engine keeps definitions of, on a
// connection: a table of its folder, a memory table, a table of another
// folder named by path, the program folder's. A table made by SQL alone
// gives the types its columns were declared with. Definitions are read once
// per returned function; make a new one after the tables change.
ColumnTypes columnTypes(Connection& conn);

// Rewrites every statement of a script. Text the layer does not understand
// is passed on as written, for SQLite to judge. Throws db::Error for a table
// definition it refuses ("create table" or "alter table" with an unknown
// type, a bad size or a default that does not fit its field), naming the
// table and the field, before SQLite sees it. columns lets "+" join the
// String columns of known tables as texts; without it only quoted texts,
// casts to char and text functions are read as texts.
QVector<Rewritten> rewriteScript(const QString& script, const FolderResolver& resolver = {},
                                 const ColumnTypes& columns = {});
Rewritten rewriteStatement(const QString& statement, const FolderResolver& resolver = {},
                           const ColumnTypes& columns = {});
// SQLite text of one select or command (tests and diagnostics).
QString toSqlite(const QString& statement, const FolderResolver& resolver = {}, const ColumnTypes& columns = {});

// The type of every result column of a prepared select, the same whatever
// rows it gives (none included): statement is the prepared last select of
// script, which is that select (or a script ending in it) as written in the
// dialect. A column of a table takes the field's type from the table's
// definition; a computed column the type its expression gives as written
// (resultColumnHints); then the type SQLite declares; what is left is text.
// One entry per column, named as SQLite names it, never FieldType::Invalid,
// without defaults.
QVector<FieldDef> resultColumnTypes(sqlite3_stmt* statement, const QString& script, const ColumnTypes& columns);

// The SQLite type a table made from a result (select into) declares for a
// computed column, so that it reads back as the column read; texts are
// unbounded, as later writes into the table must not be cut to the length
// the expression happened to have ('' as remark).
QString declaredResultType(const FieldDef& column);

// The types the result columns of the last select of a script take from
// their expressions as written, read through columns for the tables the
// select names: True/False, comparisons and "not" are Booleans; cast() gives
// its type (decimal(p,s) is BCD(s), Float past 4 decimals); literals their
// own ("0.00" BCD(2), "0" Integer, 'ab' String(2)); parameters the type
// their letter says (:c text, :n number, :d date, :l Boolean);
// current_date a Date; if(), case, coalesce() and ifnull() the type their
// values share; "||" and "+" over a text a String; + - * % a number (an
// Integer over integers, else a Float), "/" a Float (the rewrite divides
// into fractions); a date plus or minus days a date, a date minus a date a
// number; text functions a String; count(), length() and the like an
// Integer; sum() and total() of an amount a Float; max() and min() the type
// of their value; a scalar subquery the type of its column. One entry per
// item of the select list, named as its result column (the alias or the
// column name; empty for other expressions). FieldType::Invalid where the
// item is a column no definition knows, null or a function the dialect
// does not know. An item "*" or "t.*" gives an entry named "*". Empty when
// the script has no select.
QVector<FieldDef> resultColumnHints(const QString& script, const ColumnTypes& columns = {});

// Field of a column definition written in the dialect: "varchar(30)",
// "decimal(12,2)", "boolean", "timestamp", "char(10)" ... FieldType::Invalid
// for an unknown type, a bad size or a default that does not fit.
FieldDef dialectField(const QString& name, const QString& typeText);

// SQLite name of an index, which is unique per schema, while the dialect's
// index names are local to their table.
QString indexSqlName(const QString& table, const QString& index);

// Quotes a name for SQLite: "x" with inner quotes doubled.
QString quoteName(const QString& name);

}  // namespace db::dialect
