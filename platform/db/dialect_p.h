#pragma once
// Shared by the dialect's own files only (dialect_tokens.cpp, dialect_rewrite.cpp,
// dialect_ddl.cpp, dialect_types.cpp): the token helpers every pass works
// with, table names as statements write them, and the hooks between the
// passes.

#include "platform/db/dialect.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db::dialect::detail {

using Tokens = QVector<Token>;

// Words of SQL itself, never names of columns.
bool isKeyword(const Token& t);
// True when the token can end an operand, so that a following "-" is a
// binary minus and a following "desc" is a sort order.
bool endsOperand(const Token& t);
// A column name or a "..." name: no keyword, no value word (True,
// current_date ...).
bool isName(const Token& t);
// The name a word or "..." token stands for.
QString nameOf(const Token& t);

// Tokens the rewrite makes: marked, so that later passes leave them alone.
Tokens made(const QString& sql);
Token madeToken(Token::Kind kind, const QString& text);
// Appends part to out with its first token preceded by lead.
void put(Tokens& out, Tokens part, const QString& lead = QStringLiteral(" "));
void put(Tokens& out, const char* sql, const QString& lead = QStringLiteral(" "));

// Index of the ")" that closes the "(" at open, or -1.
int matchParen(const Tokens& t, int open);
// Depth of each token: tokens inside n open parentheses have depth n; a
// parenthesis has the depth outside it.
QVector<int> depths(const Tokens& t);

// Pieces of t split at depth-0 tokens for which sep is true.
template <typename Pred>
QVector<Tokens> splitTop(const Tokens& t, Pred sep)
{
    QVector<Tokens> parts(1);
    const QVector<int> d = depths(t);
    for (int i = 0; i < t.size(); ++i) {
        if (d[i] == 0 && sep(t[i])) {
            parts.append(Tokens());
            continue;
        }
        parts.last().append(t[i]);
    }
    return parts;
}

QVector<Tokens> splitCommas(const Tokens& t);
int findTopWord(const Tokens& t, const char* word, int from = 0);
Tokens mid(const Tokens& t, int from, int to = -1);
bool isSingle(const Tokens& t, Token::Kind kind);
// "name" or "q.name": a column as written.
bool isColumnRef(const Tokens& t);
// The index of the last "as" at depth 0 (the one of cast(x as type)), or -1.
int castAs(const Tokens& inner);

// Words the dialect allows as names but SQLite reserves (or reads as its
// functions).
bool isReservedName(const QString& word);

// Text functions as written in the dialect and as the rewrite leaves them:
// their value is always text.
bool isTextFunction(const QString& lowerName);

// Table names as statements write them.
class Names {
public:
    Names(const FolderResolver& resolver, QStringList& folders) : resolver_(resolver), folders_(folders) {}

    // A table named by a "..." token: "\memory\x", a folder path or a
    // "name.dat" file name. Invalid for any other quoted name.
    TableRef pathTable(const Token& t);
    // Any table name: a word, a "..." name or a path.
    TableRef table(const Token& t);
    // The SQLite tokens of a table: "schema"."name".
    static Tokens tableTokens(const TableRef& r, const QString& space);

private:
    const FolderResolver& resolver_;
    QStringList& folders_;
};

// A table of a from clause (or the target of an update or delete) and the
// name the statement refers to it by.
struct Source {
    QString key;        // the alias, else the table name
    TableRef table;     // invalid for a subquery
    Tokens subquery;    // the select of a subquery, without its parentheses
};

// The tables of the from clause that starts at start (depth 0 of t), with
// their aliases, up to the clause that ends it.
QVector<Source> fromClause(const Tokens& t, int start, Names& names);

// True when the operand of a "+" or "-" is a date as written: a column whose
// name says so, a ":d..." parameter, date()/datetime() of something.
bool dateLike(const Tokens& term);

// The chains of "+" and "-" at depth 0 of t: each the operands' extent and
// the operators between them.
struct Chain {
    int start = 0;
    int end = 0;        // exclusive
    QVector<int> ops;   // indexes of the operators
};
QVector<Chain> additiveChains(const Tokens& t);

// The statement's DDL ("create table", "alter table", "create index", "drop
// ...", "repair table") parsed into r; false when it is not a form the
// dialect knows (it then goes to SQLite as written). Throws db::Error for a
// table definition it refuses: an unknown type, a bad size, a default that
// does not fit its field.
bool parseDdl(const Tokens& tokens, Names& names, Rewritten* r);

}  // namespace db::dialect::detail
