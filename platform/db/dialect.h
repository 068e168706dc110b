#pragma once
// The program's SQL dialect, rewritten to SQLite's. The program keeps its
// statements in its own dialect (text functions with keywords, "top n", "select ... into", "\memory\" tables, tables named by
// folder path, DDL with "add if not exists" and "redefine" ...). Every
// statement goes through rewriteScript() before SQLite prepares it; the
// rewrite is pure text work on tokens and needs no connection, so that it can
// be tested on its own. platform/db/README.md lists every rewrite.

#include "platform/db/tabledef.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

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

// Rewrites every statement of a script. Never throws: text the layer does
// not understand is passed on as written, for SQLite to judge.
QVector<Rewritten> rewriteScript(const QString& script, const FolderResolver& resolver = {});
Rewritten rewriteStatement(const QString& statement, const FolderResolver& resolver = {});
// SQLite text of one select or command (tests and diagnostics).
QString toSqlite(const QString& statement, const FolderResolver& resolver = {});

// The type of a column of a table named in a statement (FieldType::Invalid
// when not known): what resultColumnHints() needs to type expressions over
// columns.
using ColumnTypes = std::function<FieldDef(const TableRef& table, const QString& column)>;

// The types the result columns of the last select of a script take from
// their expressions as written, for columns no table definition types:
// True/False, comparisons and "not" are Booleans, cast() gives its type
// (decimal(p,s) is BCD(s), Float past 4 decimals), literals their own
// ("0.00" BCD(2), "0" Integer, 'ab' String(2)), current_date a Date,
// if(c, a, b) the type of its branches, + - * a Float over an amount and
// an Integer over integers, any arithmetic with "/" a Float (the rewrite
// divides into fractions), count() an Integer, sum() and total() of an
// amount a Float, max() and min() the type of their column. One entry per
// item of the select list, named as its result column (the alias or the
// column name; empty for other expressions); FieldType::Invalid where the
// expression says nothing certain. An item "*" or "t.*" gives an entry
// named "*". Columns are typed through columnTypes; without it, expressions
// over columns give no type. Empty when the script has no select.
QVector<FieldDef> resultColumnHints(const QString& script, const ColumnTypes& columnTypes = {});

// Field of a column definition written in the dialect: "varchar(30)",
// "decimal(12,2)", "boolean", "timestamp", "char(10)" ... FieldType::Invalid
// for an unknown type.
FieldDef dialectField(const QString& name, const QString& typeText);

// SQLite name of an index, which is unique per schema, while the dialect's
// index names are local to their table.
QString indexSqlName(const QString& table, const QString& index);

// Quotes a name for SQLite: "x" with inner quotes doubled.
QString quoteName(const QString& name);

}  // namespace db::dialect
