/*
 * Translates the program's SQL dialect into SQLite SQL, and reads table definitions and result
 * column types out of the dialect's statements. tokenize turns text into tokens, each carrying the
 * whitespace and comments before it, so joinTokens can rebuild text close to what was written.
 * splitStatements cuts a script at ";" tokens. rewriteStatement sends create, alter, drop and
 * repair statements through the Cursor-driven parsers into a Rewritten description, and every
 * other statement through Rewriter. Rewriter rewrites one parenthesis level at a time, innermost
 * first, then runs passes over the whole level in a fixed order. resultColumnHints uses
 * ResultTypes, which reads table names through its own Rewriter, to type the result columns of a
 * script's last select.
 */
#include "platform/db/dialect.h"

#include "platform/db/schema.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace db::dialect {

// ---------------------------------------------------------------- tokens

bool Token::isWord(const char* word) const
{
    // The comparison ignores case but only accepts Word tokens, so a quoted "select" or a string
    // 'select' never counts as the keyword.
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool Token::isPunct(const char* punct) const
{
    // The match is exact and whole: a "<=" token does not match "<", because tokenize keeps
    // two-character operators as one token.
    return kind == Punct && text == QLatin1String(punct);
}

QString Token::unquoted() const
{
    // Tokens of other kinds, and a lone quote character, come back unchanged.
    if ((kind != String && kind != Quoted) || text.size() < 2) return text;
    const QChar q = text.front();
    // An unterminated string (tokenize lets it run to the end of the input) has no closing quote,
    // so only the opening one is dropped.
    QString inner = text.mid(1, text.back() == q ? text.size() - 2 : text.size() - 1);
    // A doubled quote stands for one quote of the same kind: the token 'it''s' gives it's, and
    // "a""b" gives a"b.
    inner.replace(QString(2, q), QString(q));
    return inner;
}

namespace {

bool isWordStart(QChar c)
{
    // Digits cannot start a word: "1abc" is read as the number "1" followed by the word "abc".
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // "$" is allowed inside a word but not at its start.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

}  // namespace

QVector<Token> tokenize(const QString& sql)
{
    // A single left-to-right pass. Whitespace and comments pile up in `space` and are attached to
    // the next token, so each token remembers what preceded it and joinTokens can put it back;
    // space after the last token is dropped. Each token's pos is its offset in sql, which
    // splitStatements uses to cut the original text.
    QVector<Token> out;
    const int n = sql.size();
    int i = 0;
    QString space;
    // Clearing `space` after each push attaches every run of whitespace and comments to exactly
    // one token.
    auto push = [&](Token::Kind kind, int start, int end) {
        Token t;
        t.kind = kind;
        t.text = sql.mid(start, end - start);
        t.space = space;
        t.pos = start;
        out.append(t);
        space.clear();
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            space += c;
            ++i;
            continue;
        }
        // A "--" comment runs up to the newline but not over it; the newline is then collected as
        // ordinary whitespace on the next pass.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = i;
            while (j < n && sql[j] != QLatin1Char('\n')) ++j;
            space += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            space += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // Single quotes make a String literal and double quotes a Quoted name. A doubled quote
        // character inside continues the token, so 'a''b' stays one token; a missing closing quote
        // lets the token run to the end.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            push(c == QLatin1Char('\'') ? Token::String : Token::Quoted, i, j);
            i = j;
            continue;
        }
        // A number is digits, an optional fraction and an exponent. ".5" starts a number because a
        // digit follows the point; "1.2.3" becomes the numbers "1.2" and ".3".
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && sql[j].isDigit()) ++j;
            if (j < n && sql[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && sql[j].isDigit()) ++j;
            }
            // The exponent is taken only when a digit follows "e" and its optional sign: "1e5" is
            // one number, while "1e" is the number "1" followed by the word "e".
            if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-'))) ++k;
                if (k < n && sql[k].isDigit()) {
                    while (k < n && sql[k].isDigit()) ++k;
                    j = k;
                }
            }
            push(Token::Number, i, j);
            i = j;
            continue;
        }
        if (isWordStart(c)) {
            int j = i + 1;
            while (j < n && isWordChar(sql[j])) ++j;
            push(Token::Word, i, j);
            i = j;
            continue;
        }
        // ":name" is a named parameter; a ":" not followed by a word start falls through and
        // becomes punctuation.
        if (c == QLatin1Char(':') && i + 1 < n && isWordStart(sql[i + 1])) {
            int j = i + 2;
            while (j < n && isWordChar(sql[j])) ++j;
            push(Token::Param, i, j);
            i = j;
            continue;
        }
        if (c == QLatin1Char('?')) {
            push(Token::Param, i, i + 1);
            ++i;
            continue;
        }
        // Two-character operators are tried before single characters. Everything else, including
        // an unknown character, is one Punct token, so "< =" with a space is two tokens.
        static const char* const kTwo[] = {"<>", "<=", ">=", "!=", "||", "=="};
        bool two = false;
        for (const char* op : kTwo) {
            if (sql.mid(i, 2) == QLatin1String(op)) {
                push(Token::Punct, i, i + 2);
                i += 2;
                two = true;
                break;
            }
        }
        if (two) continue;
        push(Token::Punct, i, i + 1);
        ++i;
    }
    return out;
}

namespace {

bool wordish(const Token& t)
{
    // Words, names, literals and parameters all behave as one kind when deciding on spacing.
    return t.kind != Token::Punct;
}

bool needsSpace(const Token& a, const Token& b)
{
    // Only consulted when a token has no recorded space, as with made tokens. Two adjacent words
    // would merge ("select" "x" into "selectx"), and "-" "-" or "/" "*" written together would
    // start a comment.
    if (wordish(a) && wordish(b)) return true;
    if (a.isPunct("-") && b.isPunct("-")) return true;
    if (a.isPunct("/") && b.isPunct("*")) return true;
    return false;
}

}  // namespace

QString joinTokens(const QVector<Token>& tokens)
{
    // The first token's own space is never written, so the result does not start with whitespace
    // or comments that preceded the first token.
    QString s;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (i > 0) {
            if (!t.space.isEmpty())
                s += t.space;
            else if (needsSpace(tokens[i - 1], t))
                s += QLatin1Char(' ');
        }
        s += t.text;
    }
    return s;
}

QStringList splitStatements(const QString& script)
{
    // Cuts at every ";" token at any parenthesis depth. A ";" inside a string, quoted name or
    // comment is part of that token, not punctuation, so it never splits. Each statement is the
    // original text between cuts, trimmed, so comments inside it are kept.
    QStringList out;
    int start = 0;
    for (const Token& t : tokenize(script)) {
        if (t.isPunct(";")) {
            const QString s = script.mid(start, t.pos - start).trimmed();
            if (!s.isEmpty()) out << s;
            start = t.pos + 1;
        }
    }
    // After the last ";", the remaining text counts only if it still holds a token once comments
    // and whitespace are skipped.
    const QString rest = script.mid(start).trimmed();
    // A tail of comments alone is no statement.
    if (!rest.isEmpty() && !tokenize(rest).isEmpty()) out << rest;
    return out;
}

QString quoteName(const QString& name)
{
    // A double quote inside the name is doubled: a"b gives "a""b".
    QString t = name;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString TableRef::sql() const
{
    // Without a schema, the name keeps the text it was written with when that was kept; pathTable
    // clears the text for a bare "name.dat" so that the quoted stem is used instead. With a
    // schema, both parts are quoted and joined by ".".
    if (schema.isEmpty()) return text.isEmpty() ? quoteName(name) : text;
    return quoteName(schema) + QLatin1Char('.') + quoteName(name);
}

QString indexSqlName(const QString& table, const QString& index)
{
    // The engine's own indexes are named the same way.
    return table + QStringLiteral("__") + index;
}

// ---------------------------------------------------------------- helpers

namespace {

using Tokens = QVector<Token>;

const QSet<QString>& keywords()
{
    // Stored in lower case; isKeyword lowers the token before looking it up. The set decides what
    // can end an operand and what cannot be an alias or a name, so adding a word here changes how
    // minus signs, aliases and names around it are read.
    static const QSet<QString> k = {
        QStringLiteral("select"),  QStringLiteral("from"),      QStringLiteral("where"),    QStringLiteral("and"),
        QStringLiteral("or"),      QStringLiteral("not"),       QStringLiteral("as"),       QStringLiteral("on"),
        QStringLiteral("by"),      QStringLiteral("group"),     QStringLiteral("order"),    QStringLiteral("having"),
        QStringLiteral("between"), QStringLiteral("like"),      QStringLiteral("in"),       QStringLiteral("is"),
        QStringLiteral("when"),    QStringLiteral("then"),      QStringLiteral("else"),     QStringLiteral("case"),
        QStringLiteral("end"),     QStringLiteral("set"),       QStringLiteral("values"),   QStringLiteral("into"),
        QStringLiteral("join"),    QStringLiteral("left"),      QStringLiteral("right"),    QStringLiteral("inner"),
        QStringLiteral("outer"),   QStringLiteral("cross"),     QStringLiteral("full"),     QStringLiteral("natural"),
        QStringLiteral("union"),   QStringLiteral("all"),       QStringLiteral("distinct"), QStringLiteral("top"),
        QStringLiteral("limit"),   QStringLiteral("asc"),       QStringLiteral("desc"),     QStringLiteral("exists"),
        QStringLiteral("escape"),  QStringLiteral("update"),    QStringLiteral("delete"),   QStringLiteral("insert"),
        QStringLiteral("create"),  QStringLiteral("alter"),     QStringLiteral("drop"),     QStringLiteral("table"),
        QStringLiteral("index"),   QStringLiteral("with"),      QStringLiteral("for"),      QStringLiteral("both"),
        QStringLiteral("leading"), QStringLiteral("trailing"),  QStringLiteral("over"),     QStringLiteral("using"),
        QStringLiteral("except"),  QStringLiteral("intersect"), QStringLiteral("null"),     QStringLiteral("exclusive"),
        QStringLiteral("collate"), QStringLiteral("glob"),      QStringLiteral("offset"),
    };
    return k;
}

bool isKeyword(const Token& t)
{
    // Only Word tokens can be keywords; a quoted "select" is a name.
    return t.kind == Token::Word && keywords().contains(t.text.toLower());
}

// True when the token can end an operand, so that a following "-" is a
// binary minus and a following "desc" is a sort order.
bool endsOperand(const Token& t)
{
    switch (t.kind) {
        case Token::Word:
            // "null" and "end" are keywords that still close a value, so in "case ... end - 1" the
            // minus is binary.
            return !isKeyword(t) || t.isWord("null") || t.isWord("end");
        case Token::Quoted:
        case Token::String:
        case Token::Number:
        case Token::Param:
            return true;
        case Token::Punct:
            return t.isPunct(")");
    }
    return false;
}

Tokens made(const QString& sql)
{
    // Every token is marked made and given no source offset, so quoteReservedNames leaves text the
    // rewriter produced alone, and its words are never taken for the program's names.
    Tokens t = tokenize(sql);
    for (auto& x : t) {
        x.made = true;
        x.pos = -1;
    }
    return t;
}

Token madeToken(Token::Kind kind, const QString& text)
{
    // A made token starts with an empty space; joinTokens inserts a blank only where needsSpace
    // asks for one.
    Token t;
    t.kind = kind;
    t.text = text;
    t.made = true;
    return t;
}

// Appends part to out with its first token preceded by lead.
void put(Tokens& out, Tokens part, const QString& lead = QStringLiteral(" "))
{
    // The first token's recorded space is replaced by lead, so a part keeps its inner spacing but
    // not what preceded it. An empty lead glues the part to what came before unless needsSpace
    // separates them.
    if (part.isEmpty()) return;
    part.first().space = lead;
    out += part;
}

void put(Tokens& out, const char* sql, const QString& lead = QStringLiteral(" "))
{
    put(out, made(QString::fromLatin1(sql)), lead);
}

int matchParen(const Tokens& t, int open)
{
    // open must index a "("; the result is the index of its matching ")", or -1 when the
    // parentheses never balance.
    int depth = 0;
    for (int i = open; i < t.size(); ++i) {
        if (t[i].isPunct("("))
            ++depth;
        else if (t[i].isPunct(")")) {
            if (--depth == 0) return i;
        }
    }
    return -1;
}

// Depth of each token: tokens inside n open parentheses have depth n; a
// parenthesis has the depth outside it.
QVector<int> depths(const Tokens& t)
{
    QVector<int> d(t.size());
    int depth = 0;
    for (int i = 0; i < t.size(); ++i) {
        // A stray ")" at depth 0 keeps the depth at 0 instead of going negative, so later tokens
        // still count as top level.
        if (t[i].isPunct(")") && depth > 0) --depth;
        d[i] = depth;
        if (t[i].isPunct("(")) ++depth;
    }
    return d;
}

// Pieces of t split at depth-0 tokens for which sep is true.
template <typename Pred>
QVector<Tokens> splitTop(const Tokens& t, Pred sep)
{
    // Separators are dropped and there is always at least one part; empty parts are kept, so
    // "a,,b" gives three parts with an empty one in the middle.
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

QVector<Tokens> splitCommas(const Tokens& t)
{
    // Empty input gives no parts at all rather than one empty part, so a call with no arguments
    // counts as having zero.
    if (t.isEmpty()) return {};
    return splitTop(t, [](const Token& x) { return x.isPunct(","); });
}

int findTopWord(const Tokens& t, const char* word, int from = 0)
{
    // Only depth-0 tokens match, so a "from" inside a subquery or inside an extract(...) call does
    // not count as the clause word of the level being read.
    const QVector<int> d = depths(t);
    for (int i = from; i < t.size(); ++i) {
        if (d[i] == 0 && t[i].isWord(word)) return i;
    }
    return -1;
}

Tokens mid(const Tokens& t, int from, int to = -1)
{
    // A half-open range: from is included and to is not; a negative to means the end.
    if (to < 0) to = t.size();
    return t.mid(from, to - from);
}

bool isSingle(const Tokens& t, Token::Kind kind)
{
    // Exactly one token of the given kind; used to spot a lone literal, number or parameter.
    return t.size() == 1 && t.first().kind == kind;
}

QString lowerFileStem(const QString& file)
{
    QString f = file;
    // Only the ".dat" extension is dropped, in any case: "Orders.DAT" gives "orders", while
    // "a.txt" stays "a.txt".
    if (f.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) f.chop(4);
    return f.toLower();
}

// ---------------------------------------------------------------- rewriter

class Rewriter {
public:
    // Both members are references: the resolver and the folder list must outlive the Rewriter.
    // Each folder named by a path table is appended to folders once.
    Rewriter(const FolderResolver& resolver, QStringList& folders) : resolver_(resolver), folders_(folders) {}

    // A table named by a "..." token: "\memory\x", a folder path or a
    // "name.dat" file name. Invalid for any other quoted name.
    TableRef pathTable(const Token& t)
    {
        TableRef r;
        if (t.kind != Token::Quoted) return r;
        const QString v = t.unquoted();
        r.text = t.text;
        // A memory name is put in the "mem" schema.
        if (isMemoryName(v)) {
            r.memory = true;
            r.schema = QStringLiteral("mem");
            r.name = memoryBaseName(v);
            return r;
        }
        QString p = v;
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const int slash = p.lastIndexOf(QLatin1Char('/'));
        // Backslashes were turned into slashes first, so "C:\data\Orders.dat" gives folder
        // "C:/data" and name "orders". A path like "/x.dat" gives the folder "/".
        if (slash >= 0) {
            r.folder = slash == 0 ? QStringLiteral("/") : p.left(slash);
            r.name = lowerFileStem(p.mid(slash + 1));
            if (!folders_.contains(r.folder)) folders_ << r.folder;
            // Without a resolver the schema stays empty and the table is named by its stem alone.
            if (resolver_) r.schema = resolver_(r.folder, r.name);
            return r;
        }
        if (p.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) {
            r.name = lowerFileStem(p);
            // A bare file name has its text cleared so that TableRef::sql writes the quoted stem
            // instead of the file name.
            r.text.clear();
            return r;
        }
        // Any other quoted name gives an invalid TableRef, which callers take as an ordinary
        // quoted identifier.
        return TableRef();
    }

    // Any table name: a word, a "..." name or a path.
    TableRef table(const Token& t)
    {
        // Paths are tried first. A plain word that SQLite reserves gets a quoted text; any token
        // other than a word or quoted name leaves the reference invalid, which the DDL parsers
        // treat as a failure.
        TableRef r = pathTable(t);
        if (r.isValid()) return r;
        if (t.kind == Token::Quoted) {
            r.text = t.text;
            r.name = t.unquoted();
        } else if (t.kind == Token::Word) {
            r.text = isReservedName(t.text) ? quoteName(t.text) : t.text;
            r.name = t.text;
        }
        return r;
    }

    static bool isReservedName(const QString& w)
    {
        // Compared in lower case. The words here are quoted by quoteReservedNames only where the
        // context shows they are names.
        static const QSet<QString> names = {
            QStringLiteral("order"), QStringLiteral("desc"),  QStringLiteral("asc"),       QStringLiteral("left"),
            QStringLiteral("right"), QStringLiteral("limit"), QStringLiteral("group"),     QStringLiteral("date"),
            QStringLiteral("time"),  QStringLiteral("total"), QStringLiteral("timestamp"),
        };
        return names.contains(w.toLower());
    }

    Tokens tableTokens(const TableRef& r, const QString& space)
    {
        // The tokens are made, so quoteReservedNames does not quote them again. The original
        // token's space moves to the first of them, so the statement's spacing is kept.
        Tokens out;
        if (!r.schema.isEmpty()) {
            out << madeToken(Token::Quoted, quoteName(r.schema)) << madeToken(Token::Punct, QStringLiteral("."));
        }
        out << madeToken(Token::Quoted, quoteName(r.name));
        out.first().space = space;
        return out;
    }

    // Only the table names of a statement mapped: for statements the layer
    // passes on as written.
    Tokens tablesOnly(const Tokens& in)
    {
        // Every other token is copied unchanged; used for statements the DDL parsers could not
        // read.
        Tokens out;
        for (const Token& t : in) {
            const TableRef r = pathTable(t);
            if (r.isValid())
                out += tableTokens(r, t.space);
            else
                out << t;
        }
        return out;
    }

    // A whole select, insert, update, delete or other statement.
    Tokens statement(const Tokens& in)
    {
        // Order matters. The level pass runs first, with the update flag so that set-list
        // assignments are not rewritten. updateFrom then works on tokens whose tables are already
        // mapped. quoteReservedNames runs last over everything, skipping the made tokens the
        // earlier steps produced.
        const bool isUpdate = !in.isEmpty() && in.first().isWord("update");
        Tokens out = level(in, isUpdate);
        if (isUpdate) updateFrom(out);
        quoteReservedNames(out);
        return out;
    }

private:
    // ResultTypes uses the static dateLike to decide, as the rewrite does, whether arithmetic
    // involves a date.
    friend class ResultTypes;

    // One parenthesis level: functions and names rewritten, nested levels
    // done recursively, then the rewrites that need the whole level.
    Tokens level(const Tokens& in, bool updateSet = false)
    {
        // The loop handles single tokens and whole calls; the passes after it need the complete
        // level. Nested levels come back already rewritten, and each pass ignores them through
        // depth or parentheses.
        Tokens out;
        const int n = in.size();
        int i = 0;
        while (i < n) {
            const Token& t = in[i];
            // A word followed by "(" is tried as a dialect function. When function declines, the
            // word is copied as it is and the "(" is handled on the next turn as a nested level.
            if (t.kind == Token::Word && i + 1 < n && in[i + 1].isPunct("(")) {
                const int j = matchParen(in, i + 1);
                if (j > 0) {
                    Tokens rep;
                    // Names are compared in lower case, and the inner tokens exclude the call's
                    // parentheses.
                    if (function(t.text.toLower(), mid(in, i + 2, j), rep) && !rep.isEmpty()) {
                        rep.first().space = t.space;
                        out += rep;
                        i = j + 1;
                        continue;
                    }
                }
            }
            if (t.isPunct("(")) {
                const int j = matchParen(in, i);
                if (j > 0) {
                    out << t;
                    // Recursion without the update flag: only the outermost level of an update
                    // protects its set list.
                    out += level(mid(in, i + 1, j));
                    out << in[j];
                    i = j + 1;
                    continue;
                }
            }
            if (t.kind == Token::Quoted) {
                const TableRef r = pathTable(t);
                if (r.isValid()) {
                    out += tableTokens(r, t.space);
                    ++i;
                    continue;
                }
            }
            // A word right after "." is a column of a qualifier and is never rewritten as true,
            // false, a date word or exclusive.
            if (t.kind == Token::Word && !(out.size() > 0 && out.last().isPunct("."))) {
                const QString w = t.text.toLower();
                if (w == QLatin1String("true") || w == QLatin1String("false")) {
                    // Booleans become the numbers 1 and 0.
                    Token x = madeToken(Token::Number,
                                        w == QLatin1String("true") ? QStringLiteral("1") : QStringLiteral("0"));
                    x.space = t.space;
                    out << x;
                    ++i;
                    continue;
                }
                if (w == QLatin1String("current_date") || w == QLatin1String("current_time") ||
                    w == QLatin1String("current_timestamp")) {
                    // SQLite's own give the UTC clock; the program means local time.
                    const char* f = w == QLatin1String("current_date")   ? "date('now','localtime')"
                                    : w == QLatin1String("current_time") ? "time('now','localtime')"
                                                                         : "datetime('now','localtime')";
                    put(out, f, t.space);
                    ++i;
                    continue;
                }
                // The word is dropped only right after a table name, that is a quoted name or a
                // non-keyword word; elsewhere it stays as written.
                if (w == QLatin1String("exclusive") && !out.isEmpty() &&
                    (out.last().kind == Token::Quoted || (out.last().kind == Token::Word && !isKeyword(out.last())))) {
                    // "from t exclusive" asks for the table alone; SQLite
                    // locks whole files, so the word is dropped.
                    ++i;
                    continue;
                }
            }
            out << t;
            ++i;
        }
        // Each pass reads the output of the one before. LIMIT from "top" is appended before any
        // other pass sees the level, and the date, null and empty-text rewrites come before the
        // division factor is inserted.
        selectScope(out);
        dateArithmetic(out);
        nullComparisons(out, updateSet);
        emptyTextComparisons(out, updateSet);
        floatDivision(out);
        return out;
    }

    // "/" divides into a fraction, also when both sides are integers, so
    // that a quantity halved is never cut to a whole (SQLite's 7/2 is 3). "a / b" becomes
    // "a * 1.0 / b"; "*" and "/" bind alike from the left, so the factor
    // joins the dividend, whatever stands before it.
    static void floatDivision(Tokens& out)
    {
        // The scan runs backwards so that tokens inserted at k only shift indices already visited;
        // the depths read once before the loop stay valid for the lower indices still to check.
        const QVector<int> d = depths(out);
        for (int k = static_cast<int>(out.size()) - 1; k > 0; --k) {
            // Only a top-level "/" after something that ends an operand; "count(*) / 2" qualifies
            // because ")" ends one.
            if (d[k] != 0 || !out[k].isPunct("/") || !endsOperand(out[k - 1])) continue;
            Tokens factor;
            // The factor takes the "/"'s own leading space, so "7/2" becomes "7* 1.0/2" and "7 /
            // 2" becomes "7 * 1.0 / 2".
            put(factor, "* 1.0", out[k].space.isEmpty() ? QString() : out[k].space);
            for (int r = 0; r < factor.size(); ++r) out.insert(k + r, factor[r]);
        }
    }

    // ------------------------------------------------------------ functions

    bool function(const QString& name, const Tokens& inner, Tokens& out)
    {
        // Names other than these return false, and the call stays as written for SQLite's function
        // of that name, if any.
        if (name == QLatin1String("if")) return fnIf(inner, out);
        if (name == QLatin1String("extract")) return fnExtract(inner, out);
        if (name == QLatin1String("pos")) return fnPos(inner, out);
        if (name == QLatin1String("left")) return fnLeftRight(inner, out, true);
        if (name == QLatin1String("right")) return fnLeftRight(inner, out, false);
        if (name == QLatin1String("substring")) return fnSubstring(inner, out);
        if (name == QLatin1String("trim")) return fnTrim(inner, out);
        if (name == QLatin1String("replace")) return fnReplace(inner, out);
        if (name == QLatin1String("cast")) return fnCast(inner, out);
        return false;
    }

    // Each argument is rewritten as its own level, so nested dialect calls, paths, booleans and
    // the level passes also apply inside arguments.
    Tokens arg(const Tokens& t) { return level(t); }

    // if(c, a, b) -> CASE WHEN c THEN a ELSE b END
    bool fnIf(const Tokens& inner, Tokens& out)
    {
        // With two arguments no ELSE is written, so a false condition yields null: if(a > 0, a)
        // becomes CASE WHEN a > 0 THEN a END.
        const auto parts = splitCommas(inner);
        if (parts.size() != 3 && parts.size() != 2) return false;
        put(out, "CASE WHEN");
        put(out, arg(parts[0]));
        put(out, "THEN");
        put(out, arg(parts[1]));
        if (parts.size() == 3) {
            put(out, "ELSE");
            put(out, arg(parts[2]));
        }
        put(out, "END");
        return true;
    }

    // extract(month from x) -> CAST(strftime('%m', x) AS INTEGER)
    bool fnExtract(const Tokens& inner, Tokens& out)
    {
        // The field must be the only token before a top-level "from"; example: extract(year from
        // d) becomes CAST(strftime('%Y', d) AS INTEGER).
        const int f = findTopWord(inner, "from");
        if (f != 1 || inner[0].kind != Token::Word) return false;
        static const QHash<QString, QString> formats = {
            {QStringLiteral("year"), QStringLiteral("%Y")},   {QStringLiteral("month"), QStringLiteral("%m")},
            {QStringLiteral("day"), QStringLiteral("%d")},    {QStringLiteral("hour"), QStringLiteral("%H")},
            {QStringLiteral("minute"), QStringLiteral("%M")}, {QStringLiteral("second"), QStringLiteral("%S")},
        };
        const auto it = formats.find(inner[0].text.toLower());
        // An unknown field such as "week" leaves the call as written.
        if (it == formats.end()) return false;
        put(out, made(QStringLiteral("CAST(strftime('%1',").arg(it.value())));
        put(out, arg(mid(inner, f + 1)));
        put(out, ") AS INTEGER)", QString());
        return true;
    }

    // pos(a, b) -> instr(b, a)
    bool fnPos(const Tokens& inner, Tokens& out)
    {
        // The arguments swap places: pos('-', code) becomes instr(code, '-'), a 1-based position
        // or 0 when absent.
        const auto parts = splitCommas(inner);
        if (parts.size() != 2) return false;
        put(out, "instr(");
        put(out, arg(parts[1]), QString());
        put(out, ",", QString());
        put(out, arg(parts[0]));
        put(out, ")", QString());
        return true;
    }

    // left(s, n) -> substr(s, 1, n); right(s, n) -> substr(s, -(n), n)
    bool fnLeftRight(const Tokens& inner, Tokens& out, bool left)
    {
        // right(code, 3) becomes substr(code, -(3), 3): the negative start counts from the end of
        // the text. The length expression is written twice, so it is evaluated twice.
        const auto parts = splitCommas(inner);
        if (parts.size() != 2) return false;
        const Tokens s = arg(parts[0]);
        const Tokens len = arg(parts[1]);
        put(out, "substr(");
        put(out, s, QString());
        if (left) {
            put(out, ", 1,", QString());
            put(out, len);
        } else {
            put(out, ", -(", QString());
            put(out, len, QString());
            put(out, "),", QString());
            put(out, len);
        }
        put(out, ")", QString());
        return true;
    }

    // substring(s from a for b) and substring(s, a, b) -> substr(s, a, b)
    bool fnSubstring(const Tokens& inner, Tokens& out)
    {
        // substring(s from 2 for 3) and substring(s, 2, 3) both become substr(s, 2, 3). "from"
        // must follow at least one token; with "for" missing there are two parts.
        QVector<Tokens> parts;
        const int f = findTopWord(inner, "from");
        if (f > 0) {
            parts << mid(inner, 0, f);
            const int fo = findTopWord(inner, "for", f + 1);
            if (fo > 0) {
                parts << mid(inner, f + 1, fo) << mid(inner, fo + 1);
            } else {
                parts << mid(inner, f + 1);
            }
        } else {
            parts = splitCommas(inner);
        }
        // Two or three parts, none empty; anything else stays as written.
        if (parts.size() < 2 || parts.size() > 3) return false;
        for (const auto& p : parts) {
            if (p.isEmpty()) return false;
        }
        put(out, "substr(");
        for (int k = 0; k < parts.size(); ++k) {
            if (k > 0) put(out, ",", QString());
            put(out, arg(parts[k]), k == 0 ? QString() : QStringLiteral(" "));
        }
        put(out, ")", QString());
        return true;
    }

    // trim(both|leading|trailing c from s) -> trim|ltrim|rtrim(s, c)
    bool fnTrim(const Tokens& inner, Tokens& out)
    {
        // Without a "from", as in plain trim(s), the call is left for SQLite's own trim.
        const int f = findTopWord(inner, "from");
        if (f < 0) return false;
        int k = 0;
        const char* fn = "trim(";
        if (!inner.isEmpty() && inner[0].isWord("both"))
            k = 1;
        else if (!inner.isEmpty() && inner[0].isWord("leading")) {
            k = 1;
            fn = "ltrim(";
        } else if (!inner.isEmpty() && inner[0].isWord("trailing")) {
            k = 1;
            fn = "rtrim(";
        }
        // trim(leading '0' from code) becomes ltrim(code, '0'); trim(both from s), with no
        // characters, becomes trim(s).
        const Tokens chars = mid(inner, k, f);
        const Tokens s = mid(inner, f + 1);
        if (s.isEmpty()) return false;
        put(out, fn);
        put(out, arg(s), QString());
        if (!chars.isEmpty()) {
            put(out, ",", QString());
            put(out, arg(chars));
        }
        put(out, ")", QString());
        return true;
    }

    // replace(a with b in c) -> replace(c, a, b)
    bool fnReplace(const Tokens& inner, Tokens& out)
    {
        // "with" needs something before it, "in" at least one token after "with" and one after
        // itself. Example: replace('-' with '' in code) becomes replace(code, '-', '').
        const int w = findTopWord(inner, "with");
        if (w <= 0) return false;
        const int in = findTopWord(inner, "in", w + 1);
        if (in <= w + 1 || in + 1 >= inner.size()) return false;
        put(out, "replace(");
        put(out, arg(mid(inner, in + 1)), QString());
        put(out, ",", QString());
        put(out, arg(mid(inner, 0, w)));
        put(out, ",", QString());
        put(out, arg(mid(inner, w + 1, in)));
        put(out, ")", QString());
        return true;
    }

    bool fnCast(const Tokens& inner, Tokens& out)
    {
        // The last "as" of the level: the value may hold casts of its own.
        int as = -1;
        const QVector<int> d = depths(inner);
        for (int k = 0; k < inner.size(); ++k) {
            if (d[k] == 0 && inner[k].isWord("as")) as = k;
        }
        // The type must be a word, optionally followed by a parenthesized list of numbers that
        // closes the call. Anything else, and an unknown type, returns false so SQLite's own CAST
        // reads the text as written.
        if (as <= 0 || as + 1 >= inner.size() || inner[as + 1].kind != Token::Word) return false;
        const Tokens value = mid(inner, 0, as);
        const QString type = inner[as + 1].text.toLower();
        QStringList sizes;
        int k = as + 2;
        if (k < inner.size()) {
            if (!inner[k].isPunct("(")) return false;
            for (++k; k < inner.size() && !inner[k].isPunct(")"); ++k) {
                if (inner[k].kind == Token::Number)
                    sizes << inner[k].text;
                else if (!inner[k].isPunct(","))
                    return false;
            }
            if (k != inner.size() - 1) return false;
        }
        // Only the literal '' counts; an expression that yields empty text is cast as usual.
        const bool emptyText = isSingle(value, Token::String) && value.first().unquoted().isEmpty();
        auto wrap = [&](const char* open, const char* close) {
            put(out, open);
            put(out, arg(value), QString());
            put(out, close, close[0] == ' ' ? QStringLiteral(" ") : QString());
        };
        if (type == QLatin1String("date") || type == QLatin1String("timestamp") || type == QLatin1String("datetime") ||
            type == QLatin1String("time")) {
            if (emptyText) {
                // An empty text is the empty date, which is null.
                put(out, "NULL");
                return true;
            }
            if (type == QLatin1String("date"))
                wrap("date(", ")");
            else if (type == QLatin1String("time"))
                wrap("time(", ")");
            else
                wrap("datetime(", ")");
            return true;
        }
        // With exactly one size, char(10) goes through tochar(value, 10); without a size, or with
        // two, it is a plain text cast.
        if (type == QLatin1String("char") || type == QLatin1String("varchar") || type == QLatin1String("character")) {
            if (sizes.size() != 1) {
                wrap("CAST(", " AS TEXT)");
                return true;
            }
            put(out, "tochar(");
            put(out, arg(value), QString());
            put(out, made(QStringLiteral(", %1)").arg(sizes.first())), QString());
            return true;
        }
        if (type == QLatin1String("decimal") || type == QLatin1String("numeric") || type == QLatin1String("bcd") ||
            type == QLatin1String("money")) {
            // The scale is the second size: decimal(10,2) becomes bcdround(value, 2). money always
            // has two decimals, and decimal(10) without a scale becomes a REAL cast.
            QString scale = sizes.size() == 2 ? sizes[1] : QString();
            if (type == QLatin1String("money")) scale = QStringLiteral("2");
            if (scale.isEmpty()) {
                wrap("CAST(", " AS REAL)");
                return true;
            }
            // Rounded as the engine rounds BCD values on write.
            put(out, "bcdround(");
            put(out, arg(value), QString());
            put(out, made(QStringLiteral(", %1)").arg(scale)), QString());
            return true;
        }
        if (type == QLatin1String("float") || type == QLatin1String("double") || type == QLatin1String("real")) {
            wrap("CAST(", " AS REAL)");
            return true;
        }
        if (type == QLatin1String("integer") || type == QLatin1String("int") || type == QLatin1String("smallint") ||
            type == QLatin1String("largeint") || type == QLatin1String("bigint")) {
            wrap("CAST(", " AS INTEGER)");
            return true;
        }
        if (type == QLatin1String("memo") || type == QLatin1String("text")) {
            wrap("CAST(", " AS TEXT)");
            return true;
        }
        return false;
    }

    // ------------------------------------------------------------ select

    // "top n" and runsum() of the select that starts on this level.
    void selectScope(Tokens& out)
    {
        // Only the first select at depth 0 of this level; selects in nested levels are handled by
        // their own level call.
        const int s = findTopWord(out, "select");
        if (s < 0) return;
        // "top n": trailing, or right after select (and distinct).
        QString limit;
        {
            const QVector<int> d = depths(out);
            // The first depth-0 "top" followed by a number anywhere after select is taken, so both
            // "select top 5 ..." and a trailing "top 5" work. It is removed before runningSums,
            // which keeps the select index valid and the list start clean.
            for (int k = s + 1; k + 1 < out.size(); ++k) {
                if (d[k] == 0 && out[k].isWord("top") && out[k + 1].kind == Token::Number) {
                    limit = out[k + 1].text;
                    out.remove(k, 2);
                    break;
                }
            }
        }
        runningSums(out, s);
        // LIMIT goes at the very end of the level, after any order by.
        if (!limit.isEmpty()) put(out, made(QStringLiteral("LIMIT %1").arg(limit)));
    }

    // One item of the select list, split from its "as" alias so that order by can name it.
    struct SelectItem {
        Tokens expr;
        QString alias;
    };

    // runsum(x): a running total in the order of the result, as a window
    // over the statement's own order; over groups it runs over the group
    // totals.
    void runningSums(Tokens& out, int s)
    {
        // Depths are read once; the replacements at the end go from the last call to the first, so
        // indices of earlier calls stay correct.
        QVector<int> d = depths(out);
        QVector<int> calls;
        int listStart = s + 1;
        // The list starts after an optional distinct or all; "top" has already been removed.
        if (listStart < out.size() && (out[listStart].isWord("distinct") || out[listStart].isWord("all"))) ++listStart;
        int listEnd = findTopWord(out, "from", s);
        if (listEnd < 0) listEnd = out.size();
        for (int k = listStart; k + 1 < listEnd; ++k) {
            if (d[k] == 0 && out[k].isWord("runsum") && out[k + 1].isPunct("(")) calls << k;
        }
        if (calls.isEmpty()) return;

        QVector<SelectItem> items;
        // Only the "expr as alias" form is recognised as an alias here.
        for (const Tokens& part : splitCommas(mid(out, listStart, listEnd))) {
            SelectItem item;
            item.expr = part;
            if (part.size() >= 3 && part[part.size() - 2].isWord("as")) {
                item.alias = part.last().kind == Token::Quoted ? part.last().unquoted() : part.last().text;
                item.expr = mid(part, 0, part.size() - 2);
            }
            items << item;
        }
        bool grouped = false;
        int orderBy = -1;
        // The last top-level "order by" after the list gives the window order; any top-level
        // "group by" makes the sums run over group totals.
        for (int k = listEnd; k + 1 < out.size(); ++k) {
            if (d[k] != 0) continue;
            if (out[k].isWord("group") && out[k + 1].isWord("by")) grouped = true;
            if (out[k].isWord("order") && out[k + 1].isWord("by")) orderBy = k;
        }
        Tokens window;
        if (orderBy >= 0) {
            for (const Tokens& term : splitCommas(mid(out, orderBy + 2))) {
                Tokens e = term;
                Tokens dir;
                if (!e.isEmpty() && (e.last().isWord("desc") || e.last().isWord("asc"))) {
                    dir << e.last();
                    e.removeLast();
                }
                // A sort column given by position or result name means the
                // expression of that column.
                if (isSingle(e, Token::Number)) {
                    const int pos = e.first().text.toInt();
                    if (pos >= 1 && pos <= items.size()) e = items[pos - 1].expr;
                } else if (e.size() == 1 && (e.first().kind == Token::Word || e.first().kind == Token::Quoted)) {
                    const QString name = e.first().kind == Token::Quoted ? e.first().unquoted() : e.first().text;
                    for (const auto& item : items) {
                        if (!item.alias.isEmpty() && item.alias.compare(name, Qt::CaseInsensitive) == 0) {
                            e = item.expr;
                            break;
                        }
                    }
                }
                bool usesRunsum = false;
                for (const auto& x : e) {
                    if (x.isWord("runsum")) usesRunsum = true;
                }
                // A term that uses runsum itself cannot order its own window and is left out.
                if (usesRunsum || e.isEmpty()) continue;
                if (!window.isEmpty()) put(window, ",", QString());
                put(window, e);
                if (!dir.isEmpty()) put(window, dir);
            }
        }
        // Example: "select d, runsum(amt) from t order by d" gets sum(amt) OVER (ORDER BY d ROWS
        // BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW). Grouped, the argument is summed per group
        // first and the window adds the group sums. Without an order by, the window has no ORDER
        // BY.
        for (int c = calls.size() - 1; c >= 0; --c) {
            const int k = calls[c];
            const int close = matchParen(out, k + 1);
            if (close < 0) continue;
            const Tokens argument = mid(out, k + 2, close);
            Tokens rep;
            put(rep, grouped ? "sum(sum(" : "sum(", out[k].space);
            put(rep, argument, QString());
            put(rep, grouped ? "))" : ")", QString());
            put(rep, "OVER (");
            if (!window.isEmpty()) {
                put(rep, "ORDER BY", QString());
                put(rep, window);
                put(rep, "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)");
            } else {
                put(rep, "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)", QString());
            }
            out.remove(k, close - k + 1);
            for (int r = 0; r < rep.size(); ++r) out.insert(k + r, rep[r]);
        }
    }

    // ------------------------------------------------------------ dates

    static bool termMaterial(const Token& t)
    {
        // Tokens that can sit inside one operand of "+" or "-": names, literals, parameters, "."
        // and the operators that bind tighter, so in "a * 2 + d" the first operand is "a * 2".
        switch (t.kind) {
            case Token::Word:
                return !isKeyword(t) || t.isWord("null");
            case Token::Quoted:
            case Token::String:
            case Token::Number:
            case Token::Param:
                return true;
            case Token::Punct:
                return t.isPunct(".") || t.isPunct("*") || t.isPunct("/") || t.isPunct("%") || t.isPunct("||");
        }
        return false;
    }

    static bool dateLike(const Tokens& term)
    {
        // Three forms count as a date: a parameter whose name carries the d type letter, a
        // date(...) or datetime(...) call filling the whole term, and a name or qualified name
        // whose last part contains "date".
        if (term.isEmpty()) return false;
        if (term.size() == 1 && term.first().kind == Token::Param) {
            // Parameters carry their type letter: ":dDate1".
            const QString p = term.first().text;
            // ":dDate1" qualifies; ":date1" does not, because the third character must be upper
            // case.
            return p.size() > 2 && p[1] == QLatin1Char('d') && p[2].isUpper();
        }
        const Token& first = term.first();
        if (first.kind == Token::Word && term.size() > 2 && term[1].isPunct("(") &&
            (first.isWord("date") || first.isWord("datetime")) && matchParen(term, 1) == term.size() - 1) {
            return true;
        }
        // A column: name or qualifier.name, named as dates are.
        for (int k = 0; k < term.size(); ++k) {
            const bool name = term[k].kind == Token::Word || term[k].kind == Token::Quoted;
            // The term must alternate name, ".", name, so "o.ShipDate" qualifies; any other token,
            // such as an operator, makes it no column.
            if (k % 2 == 0 ? !name : !term[k].isPunct(".")) return false;
        }
        if (term.size() % 2 == 0) return false;
        const QString last = term.last().kind == Token::Quoted ? term.last().unquoted() : term.last().text;
        return last.contains(QLatin1String("date"), Qt::CaseInsensitive);
    }

    // Date arithmetic: in a chain of "+" and "-" with an operand that is a
    // date, the operations go through dateplus()/dateminus(), which count
    // days between dates and fall back to plain arithmetic on numbers.
    void dateArithmetic(Tokens& out)
    {
        // A chain is a run of top-level "+" and "-" operators with their operands. When any
        // operand is date-like, the chain is rebuilt left to right: "a + 1 - b" becomes
        // dateminus(dateplus(a, 1), b). Chains without dates stay as written.
        const QVector<int> d = depths(out);
        const int n = out.size();
        auto isOp = [&](int k) {
            // The operator must follow something that ends an operand, so a leading sign is not
            // taken for a binary operator.
            return d[k] == 0 && (out[k].isPunct("+") || out[k].isPunct("-")) && k > 0 && endsOperand(out[k - 1]);
        };
        // End (exclusive) of the operand that starts at k.
        auto operandEnd = [&](int k) {
            int j = k;
            // One sign in front of an operand is part of it: in "a - -1" the second operand is
            // "-1".
            if (j < n && (out[j].isPunct("-") || out[j].isPunct("+"))) ++j;  // a sign
            const int start = j;
            while (j < n) {
                if (out[j].isPunct("(")) {
                    const int c = matchParen(out, j);
                    if (c < 0) return -1;
                    j = c + 1;
                } else if (termMaterial(out[j])) {
                    ++j;
                } else {
                    break;
                }
            }
            // An operand with no tokens after the sign, or an unbalanced "(", gives -1.
            return j > start ? j : -1;
        };
        auto operandStart = [&](int k) {
            int j = k - 1;
            while (j >= 0) {
                if (out[j].isPunct(")")) {
                    int depth = 0;
                    int o = j;
                    for (; o >= 0; --o) {
                        if (out[o].isPunct(")"))
                            ++depth;
                        else if (out[o].isPunct("(") && --depth == 0)
                            break;
                    }
                    if (o < 0) return -1;
                    j = o - 1;
                } else if (termMaterial(out[j])) {
                    --j;
                } else {
                    break;
                }
            }
            if (j + 1 >= k) return -1;
            // A sign in front of the first operand belongs to it.
            if (j >= 0 && (out[j].isPunct("-") || out[j].isPunct("+")) && (j == 0 || !endsOperand(out[j - 1])))
                return j;
            return j + 1;
        };

        struct Chain {
            int start = 0;
            int end = 0;
            QVector<int> ops;
        };
        QVector<Chain> chains;
        for (int k = 0; k < n; ++k) {
            if (!isOp(k)) continue;
            if (!chains.isEmpty() && chains.last().end == k) {
                const int e = operandEnd(k + 1);
                // When the next operand cannot be read, the whole chain is dropped and all its
                // operators stay as written.
                if (e < 0) {
                    chains.removeLast();
                    continue;
                }
                chains.last().ops << k;
                chains.last().end = e;
                k = e - 1;
                continue;
            }
            const int st = operandStart(k);
            const int e = operandEnd(k + 1);
            if (st < 0 || e < 0) continue;
            // A new chain that would start inside the last one is skipped.
            if (!chains.isEmpty() && st < chains.last().end) continue;
            chains.append(Chain{st, e, {k}});
            k = e - 1;
        }
        if (chains.isEmpty()) return;

        // Text between rewritten chains is copied unchanged, and the first token of each rebuilt
        // chain takes the space of the chain's first token.
        Tokens result;
        int pos = 0;
        for (const Chain& c : chains) {
            QVector<Tokens> terms;
            terms << mid(out, c.start, c.ops.first());
            for (int o = 0; o < c.ops.size(); ++o) {
                const int e = o + 1 < c.ops.size() ? c.ops[o + 1] : c.end;
                terms << mid(out, c.ops[o] + 1, e);
            }
            bool anyDate = false;
            for (const auto& t : terms) anyDate = anyDate || dateLike(t);
            if (!anyDate) continue;
            result += mid(out, pos, c.start);
            Tokens acc = terms.first();
            for (int o = 0; o < c.ops.size(); ++o) {
                Tokens call;
                put(call, out[c.ops[o]].isPunct("+") ? "dateplus(" : "dateminus(");
                put(call, acc, QString());
                put(call, ",", QString());
                put(call, terms[o + 1]);
                put(call, ")", QString());
                acc = call;
            }
            acc.first().space = out[c.start].space;
            result += acc;
            pos = c.end;
        }
        result += mid(out, pos);
        out = result;
    }

    // ------------------------------------------------------------ nulls

    // "x = null" and "x <> null" ask whether x is empty: IS NULL and IS NOT
    // NULL (in SQLite both are never true). The assignments of an update's set list stay.
    void nullComparisons(Tokens& out, bool updateSet)
    {
        const QVector<int> d = depths(out);
        int setStart = -1;
        int setEnd = out.size();
        // The protected region runs from "set" up to a top-level "where", or to the end; it
        // applies only when the outermost level of an update is being rewritten.
        if (updateSet) {
            setStart = findTopWord(out, "set");
            const int w = findTopWord(out, "where", setStart < 0 ? 0 : setStart);
            if (w >= 0) setEnd = w;
        }
        Tokens result;
        for (int k = 0; k < out.size(); ++k) {
            const Token& t = out[k];
            const bool eq = t.isPunct("=") || t.isPunct("==");
            const bool ne = t.isPunct("<>") || t.isPunct("!=");
            // Example: "where x = null" becomes "where x IS NULL" and "x <> null" becomes "x IS
            // NOT NULL". The "null" word is consumed with the operator.
            if (d[k] == 0 && (eq || ne) && k + 1 < out.size() && out[k + 1].isWord("null") &&
                !(setStart >= 0 && k > setStart && k < setEnd)) {
                // When the operator had no space before it, one is added so "x=null" does not
                // become "xIS NULL".
                put(result, eq ? "IS NULL" : "IS NOT NULL", t.space.isEmpty() ? QStringLiteral(" ") : t.space);
                ++k;
                continue;
            }
            result << t;
        }
        out = result;
    }

    // "x = ''": a text never written is null, and the program's statements
    // count it as blank. "x = ''" becomes "(x = '' OR x IS NULL)"; "x <> ''"
    // already leaves nulls out. The assignments of an update's set list stay.
    void emptyTextComparisons(Tokens& out, bool updateSet)
    {
        int setStart = -1;
        int setEnd = out.size();
        if (updateSet) {
            setStart = findTopWord(out, "set");
            const int w = findTopWord(out, "where", setStart < 0 ? 0 : setStart);
            if (w >= 0) setEnd = w;
        }
        const auto isName = [](const Token& t) {
            return t.kind == Token::Quoted || (t.kind == Token::Word && !isKeyword(t));
        };
        // The start of the column reference that ends at index last, or -1.
        const auto operandStart = [&](const Tokens& t, int last) {
            if (last < 0 || !isName(t[last])) return -1;
            if (last >= 2 && t[last - 1].isPunct(".") && isName(t[last - 2])) return last - 2;
            return last;
        };
        const auto isEmptyText = [](const Token& t) { return t.kind == Token::String && t.unquoted().isEmpty(); };
        Tokens result;
        for (int k = 0; k < out.size(); ++k) {
            const Token& t = out[k];
            const bool inSet = setStart >= 0 && k > setStart && k < setEnd;
            // The left side may be a name or qualifier.name; example: "a.name = ''" becomes
            // "(a.name = '' OR a.name IS NULL)".
            if (!inSet && t.isPunct("=") && k + 1 < out.size() && isEmptyText(out[k + 1])) {
                const int from = operandStart(out, k - 1);
                // The operand must not continue an expression ("a + b = ''").
                if (from >= 0 && (from == 0 || !endsOperand(out[from - 1]) || isKeyword(out[from - 1]))) {
                    const Tokens column = out.mid(from, k - from);
                    const QString lead = column.first().space;
                    // The column's tokens were already copied to result, so they are taken back
                    // off and written again inside the parentheses, keeping the column's leading
                    // space.
                    result.resize(result.size() - column.size());
                    put(result, "(", lead);
                    put(result, column, QString());
                    put(result, "= '' OR");
                    put(result, column);
                    put(result, "IS NULL)");
                    ++k;
                    continue;
                }
            }
            // The mirrored form "'' = x" is rewritten the same way; only "=" is handled, not "==".
            if (!inSet && isEmptyText(t) && k + 2 < out.size() && out[k + 1].isPunct("=") && isName(out[k + 2])) {
                int last = k + 2;
                if (last + 2 < out.size() && out[last + 1].isPunct(".") && isName(out[last + 2])) last += 2;
                // The column must not start a longer expression ("'' = a || b").
                const bool alone = last + 1 >= out.size() || out[last + 1].kind != Token::Punct ||
                                   out[last + 1].isPunct(")") || out[last + 1].isPunct(",") || out[last + 1].isPunct(";");
                if (alone) {
                    const Tokens column = out.mid(k + 2, last - k - 1);
                    put(result, "(", t.space);
                    put(result, column, QString());
                    put(result, "= '' OR");
                    put(result, column);
                    put(result, "IS NULL)");
                    k = last;
                    continue;
                }
            }
            result << t;
        }
        out = result;
    }

    // ------------------------------------------------------------ update from

    // The program's "update t [a] set a.x=b.y from t a left join u b on
    // (...) [where ...]": the from clause starts with the target again and
    // joins the tables the new values come from; every target row the from
    // clause yields is updated, also one a left join finds no partner for
    // (its values from the other tables are null). SQLite's own "update
    // ... from" would join the target once more and update only matched
    // rows. Rewritten as
    //   UPDATE t AS "upd__t" SET x = "upd__v"."v1", ...
    //   FROM (SELECT a.rowid AS "upd__rid", b.y AS "v1", ... FROM <from clause>
    //         [WHERE ...]) AS "upd__v" WHERE "upd__t".rowid = "upd__v"."upd__rid"
    // An update whose from clause does not name the target is left alone.
    void updateFrom(Tokens& out)
    {
        const int set = findTopWord(out, "set");
        // At least one target token must stand between update and set.
        if (set < 2) return;
        const int from = findTopWord(out, "from", set + 1);
        if (from < 0) return;
        const int where = findTopWord(out, "where", from + 1);
        const Tokens target = mid(out, 1, set);
        // The target: a name (schema.name) and an optional alias.
        int n = 1;
        // "schema.name" takes three tokens; a plain name takes one.
        if (target.size() >= 3 && target[1].isPunct(".")) n = 3;
        if (n > target.size()) return;
        const Tokens table = mid(target, 0, n);
        QString alias;
        int k = n;
        if (k < target.size() && target[k].isWord("as")) ++k;
        if (k < target.size()) {
            if (target[k].kind != Token::Word && target[k].kind != Token::Quoted) return;
            alias = nameOf(target[k]);
            ++k;
        }
        // The target must be fully used by name, optional as and optional alias; anything else
        // leaves the statement alone.
        if (k != target.size()) return;
        const Tokens source = mid(out, from + 1, where < 0 ? out.size() : where);
        // The from clause must start with the target under the same alias.
        if (source.size() < n) return;
        for (int i = 0; i < n; ++i) {
            if (nameOf(source[i]).compare(nameOf(table[i]), Qt::CaseInsensitive) != 0) return;
        }
        QString sourceAlias;
        int j = n;
        if (j < source.size() && source[j].isWord("as")) ++j;
        if (j < source.size() && (source[j].kind == Token::Word || source[j].kind == Token::Quoted) &&
            !isKeyword(source[j])) {
            sourceAlias = nameOf(source[j]);
        }
        if (sourceAlias.compare(alias, Qt::CaseInsensitive) != 0) return;

        QVector<QPair<Tokens, Tokens>> assignments;
        for (const Tokens& a : splitCommas(mid(out, set + 1, from))) {
            const QVector<int> d = depths(a);
            int eq = -1;
            for (int i = 0; i < a.size(); ++i) {
                if (d[i] == 0 && a[i].isPunct("=")) {
                    eq = i;
                    break;
                }
            }
            // Each assignment needs a column before the first top-level "=" and a value after it.
            if (eq < 1 || eq + 1 >= a.size()) return;
            // "a.x" or "x": the column of the target.
            const Tokens column = mid(a, 0, eq);
            if (!(column.size() == 1 || (column.size() == 3 && column[1].isPunct(".")))) return;
            // Only the column's last token is kept: the qualifier in "a.x" names the target, which
            // SQLite's set list does not allow.
            assignments.append({Tokens{column.last()}, mid(a, eq + 1)});
        }
        if (assignments.isEmpty()) return;

        Tokens rep;
        put(rep, "UPDATE", out.first().space);
        put(rep, table);
        put(rep, "AS \"upd__t\" SET");
        for (int i = 0; i < assignments.size(); ++i) {
            if (i > 0) put(rep, ",", QString());
            Token column = assignments[i].first.first();
            column.space = QStringLiteral(" ");
            rep << column;
            // Values are numbered in assignment order: the first becomes "v1", the second "v2".
            put(rep, made(QStringLiteral("= \"upd__v\".\"v%1\"").arg(i + 1)));
        }
        put(rep, "FROM (SELECT");
        // The target's rows are found by its alias when it has one, else by the table tokens.
        const Tokens self = alias.isEmpty() ? table : Tokens{madeToken(Token::Quoted, quoteName(alias))};
        put(rep, self);
        put(rep, ".rowid AS \"upd__rid\"", QString());
        for (int i = 0; i < assignments.size(); ++i) {
            put(rep, ",", QString());
            put(rep, assignments[i].second);
            put(rep, made(QStringLiteral("AS \"v%1\"").arg(i + 1)));
        }
        put(rep, "FROM");
        // Everything from the from clause on, including its where, goes into the subquery, so the
        // where filters the joined rows that are updated.
        put(rep, mid(out, from + 1));
        put(rep, ") AS \"upd__v\" WHERE \"upd__t\".rowid = \"upd__v\".\"upd__rid\"", QString());
        out = rep;
    }

    static QString nameOf(const Token& t) { return t.kind == Token::Quoted ? t.unquoted() : t.text; }

    // ------------------------------------------------------------ names

    // Words the program's statements use as table or field names but SQLite
    // reserves (or would read as its functions): quoted where they are names.
    void quoteReservedNames(Tokens& t)
    {
        for (int k = 0; k < t.size(); ++k) {
            Token& tok = t[k];
            // Made tokens are skipped, so only words the program wrote are quoted.
            if (tok.kind != Token::Word || tok.made || !isReservedName(tok.text)) continue;
            const Token* prev = k > 0 ? &t[k - 1] : nullptr;
            const Token* next = k + 1 < t.size() ? &t[k + 1] : nullptr;
            const QString w = tok.text.toLower();
            bool name = false;
            // After "." any of these words is a column name: "a.order" becomes a."order".
            if (prev && prev->isPunct(".")) {
                name = true;
            } else if (w == QLatin1String("order") || w == QLatin1String("group")) {
                // "order" and "group" are clause words only before "by".
                name = !(next && next->isWord("by"));
            } else if (w == QLatin1String("desc") || w == QLatin1String("asc")) {
                // "desc" and "asc" are sort directions after an operand; "select desc from t"
                // quotes it as a name.
                name = !(prev && endsOperand(*prev));
            } else if (w == QLatin1String("left") || w == QLatin1String("right")) {
                // "left" and "right" stay keywords before join, outer or "(", the last being a
                // function call.
                name = !(next && (next->isWord("join") || next->isWord("outer") || next->isPunct("(")));
            } else if (w == QLatin1String("limit")) {
                // "limit" is the clause word before a number or parameter.
                name = !(next && (next->kind == Token::Number || next->kind == Token::Param));
            } else {
                // date, time, timestamp, total: names unless called, or
                // written as a type after a column name.
                name = !(next && next->isPunct("(")) && !(prev && prev->kind == Token::Word && !isKeyword(*prev));
            }
            if (name) tok.text = quoteName(tok.text);
        }
    }

    const FolderResolver& resolver_;
    QStringList& folders_;
};

// ---------------------------------------------------------------- DDL

class Cursor {
public:
    // The cursor holds a reference: the tokens must outlive it. It starts at the first token.
    explicit Cursor(const Tokens& t) : t_(t) {}
    bool atEnd() const { return i_ >= t_.size(); }
    // k looks ahead without consuming; past the end gives null.
    const Token* peek(int k = 0) const { return i_ + k < t_.size() ? &t_[i_ + k] : nullptr; }
    bool word(const char* w)
    {
        // Consumes only on a match, so optional words can be tried one after another.
        if (peek() && peek()->isWord(w)) {
            ++i_;
            return true;
        }
        return false;
    }
    bool words(std::initializer_list<const char*> ws)
    {
        // All-or-nothing: either every word matches in sequence and all are consumed, or nothing
        // is.
        int k = 0;
        for (const char* w : ws) {
            if (!peek(k) || !peek(k)->isWord(w)) return false;
            ++k;
        }
        i_ += k;
        return true;
    }
    bool punct(const char* p)
    {
        if (peek() && peek()->isPunct(p)) {
            ++i_;
            return true;
        }
        return false;
    }
    const Token* take() { return atEnd() ? nullptr : &t_[i_++]; }
    // A name: a word or a "..." name.
    bool name(QString* out)
    {
        // A keyword word is also accepted as a name here; quoted names are returned unquoted.
        const Token* t = peek();
        if (!t || (t->kind != Token::Word && t->kind != Token::Quoted)) return false;
        *out = t->kind == Token::Quoted ? t->unquoted() : t->text;
        ++i_;
        return true;
    }

private:
    const Tokens& t_;
    int i_ = 0;
};

// The type vocabulary of the table lists for a dialect type word.
QString typeTextFor(const QString& word, const QStringList& sizes)
{
    // Returns an empty text for a word that is no type, which isTypeWord and parseColumn use as
    // the answer "not a type". Example: decimal(10,2) gives "BCD(2)", decimal(10) gives "BCD(0)",
    // varchar(20) gives "String(20)" and varchar gives "String".
    const QString w = word.toLower();
    if (w == QLatin1String("char") || w == QLatin1String("varchar") || w == QLatin1String("character") ||
        w == QLatin1String("string")) {
        return sizes.size() == 1 ? QStringLiteral("String(%1)").arg(sizes.first()) : QStringLiteral("String");
    }
    if (w == QLatin1String("integer") || w == QLatin1String("int")) return QStringLiteral("Integer");
    if (w == QLatin1String("smallint")) return QStringLiteral("SmallInt");
    if (w == QLatin1String("largeint") || w == QLatin1String("bigint")) return QStringLiteral("LargeInt");
    if (w == QLatin1String("boolean") || w == QLatin1String("bool") || w == QLatin1String("logical"))
        return QStringLiteral("Boolean");
    if (w == QLatin1String("float") || w == QLatin1String("double")) return QStringLiteral("Float");
    if (w == QLatin1String("decimal") || w == QLatin1String("numeric") || w == QLatin1String("bcd")) {
        return QStringLiteral("BCD(%1)").arg(sizes.size() == 2 ? sizes[1] : QStringLiteral("0"));
    }
    if (w == QLatin1String("money")) return QStringLiteral("BCD(2)");
    if (w == QLatin1String("date")) return QStringLiteral("Date");
    if (w == QLatin1String("time")) return QStringLiteral("Time");
    if (w == QLatin1String("timestamp") || w == QLatin1String("datetime")) return QStringLiteral("DateTime");
    if (w == QLatin1String("memo") || w == QLatin1String("text") || w == QLatin1String("clob"))
        return QStringLiteral("Memo");
    if (w == QLatin1String("blob") || w == QLatin1String("graphic") || w == QLatin1String("binary"))
        return QStringLiteral("Blob");
    if (w == QLatin1String("autoinc") || w == QLatin1String("autoincrement")) return QStringLiteral("AutoInc");
    return QString();
}

bool isTypeWord(const Token* t)
{
    // Used by alter's redefine to tell a new column name from a type word.
    return t && t->kind == Token::Word && !typeTextFor(t->text, {}).isEmpty();
}

// A column type with its options (default, char_case, description ...).
bool parseColumn(Cursor& c, const QString& name, FieldDef* f)
{
    // The first token must be a type word; sizes are numbers separated by commas, and an empty
    // "()" fails because the first token inside must be a number.
    const Token* type = c.take();
    if (!type || type->kind != Token::Word) return false;
    QStringList sizes;
    if (c.punct("(")) {
        while (true) {
            const Token* t = c.take();
            if (!t || t->kind != Token::Number) return false;
            sizes << t->text;
            if (c.punct(")")) break;
            if (!c.punct(",")) return false;
        }
    }
    QString typeText = typeTextFor(type->text, sizes);
    if (typeText.isEmpty()) return false;
    QString defaultValue;
    bool hasDefault = false;
    // Options are read until one is not recognised. The cursor stays on that token, so a caller
    // can fail when it expects the end there.
    while (!c.atEnd()) {
        if (c.word("default")) {
            QString sign;
            // A sign before a number joins it: "default -1" stores "-1"; a sign before a text is
            // dropped.
            if (c.punct("-"))
                sign = QStringLiteral("-");
            else
                c.punct("+");
            const Token* v = c.take();
            if (!v) return false;
            if (v->kind == Token::String)
                defaultValue = v->unquoted();
            else if (v->kind == Token::Number)
                defaultValue = sign + v->text;
            else if (v->isWord("true"))
                defaultValue = QStringLiteral("True");
            else if (v->isWord("false"))
                defaultValue = QStringLiteral("False");
            else if (v->isWord("null")) {
                // "default null" leaves the column with no default, even after an earlier default.
                hasDefault = false;
                continue;
            } else if (v->isWord("current_date") || v->isWord("current_timestamp") || v->isWord("current_time")) {
                defaultValue = v->text.toLower();
            } else {
                return false;
            }
            hasDefault = true;
        } else if (c.words({"not", "null"}) || c.word("null") || c.word("nullable")) {
        } else if (c.word("description")) {
            const Token* v = c.take();
            if (!v || v->kind != Token::String) return false;
        } else if (c.word("compress")) {
            const Token* v = c.take();
            if (!v || v->kind != Token::Number) return false;
        } else if (c.word("char_case")) {
            // Only upper case changes the type text, by appending " upper case"; lower and mixed
            // are accepted and ignored.
            if (c.word("upper"))
                typeText += QStringLiteral(" upper case");
            else if (!c.word("lower") && !c.word("mixed"))
                return false;
        } else {
            break;
        }
    }
    *f = hasDefault ? field(name, typeText, defaultValue) : field(name, typeText);
    return f->type != FieldType::Invalid;
}

bool parseNameList(Cursor& c, QStringList* names, QStringList* descending = nullptr)
{
    // "(a, b desc)" gives names a and b, and b in descending; at least one name is required.
    if (!c.punct("(")) return false;
    while (true) {
        QString n;
        if (!c.name(&n)) return false;
        *names << n;
        if (c.word("desc")) {
            if (descending) *descending << n;
        } else {
            c.word("asc");
        }
        if (c.punct(")")) return true;
        if (!c.punct(",")) return false;
    }
}

// Table-level options that SQLite has no use for.
bool skipTableOptions(Cursor& c, TableDef* def)
{
    // Only description and nobackup are accepted; any other word fails the whole create. The
    // description is kept in the table definition.
    while (!c.atEnd()) {
        if (c.word("description")) {
            const Token* v = c.take();
            if (!v || v->kind != Token::String) return false;
            if (def) def->description = v->unquoted();
        } else if (c.word("nobackup")) {
        } else {
            return false;
        }
    }
    return true;
}

bool parseCreateTable(Cursor& c, Rewriter& rw, Rewritten* r)
{
    if (!c.word("table")) return false;
    if (c.words({"if", "not", "exists"})) r->ifNotExists = true;
    // A table token of the wrong kind gives an invalid reference and fails the parse.
    const Token* t = c.take();
    if (!t) return false;
    r->table = rw.table(*t);
    if (!r->table.isValid() || !c.punct("(")) return false;
    r->def.name = r->table.name;
    while (true) {
        if (c.word("constraint")) {
            QString ignored;
            if (!c.name(&ignored)) return false;
        }
        if (c.words({"primary", "key"})) {
            IndexDef pk;
            // The key's index is put first among the indexes; each "compress" after it takes one
            // token, which is discarded.
            if (!parseNameList(c, &pk.fields)) return false;
            pk.primary = true;
            pk.unique = true;
            pk.compression = QStringLiteral("none");
            while (c.word("compress") && c.take()) {
            }
            r->def.indexes.prepend(pk);
        } else {
            QString name;
            FieldDef f;
            // Columns keep their written order.
            if (!c.name(&name) || !parseColumn(c, name, &f)) return false;
            r->def.fields << f;
        }
        if (c.punct(")")) break;
        if (!c.punct(",")) return false;
    }
    if (!skipTableOptions(c, &r->def)) return false;
    bool hasPrimary = false;
    for (const auto& i : r->def.indexes) hasPrimary = hasPrimary || i.primary;
    // Without a key of its own a table is keyed on its row identifier.
    if (!hasPrimary) r->def.indexes.prepend(primaryIndex(QStringLiteral("RecordID")));
    r->kind = Kind::CreateTable;
    return true;
}

bool parseCreateIndex(Cursor& c, Rewriter& rw, Rewritten* r)
{
    IndexDef& idx = r->index;
    idx.compression = QStringLiteral("none");
    // unique and nocase may come in any order and may repeat.
    while (true) {
        if (c.word("unique"))
            idx.unique = true;
        else if (c.word("nocase"))
            idx.caseInsensitive = true;
        else
            break;
    }
    if (!c.word("index")) return false;
    if (c.words({"if", "not", "exists"})) r->ifNotExists = true;
    if (!c.name(&idx.name) || !c.word("on")) return false;
    const Token* t = c.take();
    if (!t) return false;
    r->table = rw.table(*t);
    if (!r->table.isValid()) return false;
    if (!parseNameList(c, &idx.fields, &idx.descendingFields)) return false;
    // A compress value is consumed and discarded; after an optional nobackup, the statement must
    // end.
    if (c.word("compress")) {
        if (!c.take()) return false;
    }
    c.word("nobackup");
    if (!c.atEnd()) return false;
    r->kind = Kind::CreateIndex;
    return true;
}

bool parseAlterTable(Cursor& c, Rewriter& rw, Rewritten* r)
{
    if (!c.word("table")) return false;
    const Token* t = c.take();
    if (!t) return false;
    r->table = rw.table(*t);
    if (!r->table.isValid()) return false;
    // Clauses are comma-separated add, redefine or drop operations, each turned into one
    // AlterClause.
    while (true) {
        AlterClause a;
        if (c.word("add")) {
            c.word("column");
            if (c.word("constraint")) {
                QString ignored;
                if (!c.name(&ignored)) return false;
            }
            if (c.words({"primary", "key"})) {
                a.op = AlterClause::RedefinePrimaryKey;
                if (!parseNameList(c, &a.keyFields)) return false;
            } else {
                a.op = AlterClause::Add;
                if (c.words({"if", "not", "exists"})) a.conditional = true;
                if (!c.name(&a.column) || !parseColumn(c, a.column, &a.field)) return false;
                a.hasType = true;
            }
        } else if (c.word("redefine")) {
            c.word("column");
            if (c.word("constraint")) {
                QString ignored;
                if (!c.name(&ignored)) return false;
            }
            if (c.words({"primary", "key"})) {
                a.op = AlterClause::RedefinePrimaryKey;
                if (!parseNameList(c, &a.keyFields)) return false;
            } else {
                a.op = AlterClause::Redefine;
                if (c.words({"if", "exists"})) a.conditional = true;
                if (!c.name(&a.column)) return false;
                const Token* next = c.peek();
                // "redefine a b integer" renames a to b and retypes it; "redefine a integer" only
                // retypes. A name that is also a type word is read as the type.
                if (next && (next->kind == Token::Word || next->kind == Token::Quoted) && !isTypeWord(next)) {
                    c.name(&a.newName);
                }
                if (isTypeWord(c.peek())) {
                    // The new field takes the new name when there is one.
                    const QString name = a.newName.isEmpty() ? a.column : a.newName;
                    if (!parseColumn(c, name, &a.field)) return false;
                    a.hasType = true;
                }
            }
        } else if (c.word("drop")) {
            c.word("column");
            if (c.word("constraint")) {
                QString ignored;
                if (!c.name(&ignored)) return false;
            }
            if (c.words({"primary", "key"})) {
                a.op = AlterClause::DropPrimaryKey;
            } else {
                a.op = AlterClause::Drop;
                if (c.words({"if", "exists"})) a.conditional = true;
                if (!c.name(&a.column)) return false;
            }
        } else {
            return false;
        }
        r->clauses << a;
        if (c.atEnd()) break;
        if (!c.punct(",")) return false;
    }
    r->kind = Kind::AlterTable;
    return true;
}

bool parseDrop(Cursor& c, Rewriter& rw, Rewritten* r)
{
    if (c.word("table")) {
        if (c.words({"if", "exists"})) r->ifExists = true;
        const Token* t = c.take();
        if (!t) return false;
        r->table = rw.table(*t);
        if (!r->table.isValid() || !c.atEnd()) return false;
        r->kind = Kind::DropTable;
        return true;
    }
    if (c.word("index")) {
        if (c.words({"if", "exists"})) r->ifExists = true;
        const Token* t = c.take();
        if (!t) return false;
        r->table = rw.table(*t);
        // The index is named as "table.index".
        if (!r->table.isValid() || !c.punct(".") || !c.name(&r->index.name) || !c.atEnd()) return false;
        r->kind = Kind::DropIndex;
        return true;
    }
    return false;
}

bool parseRepair(Cursor& c, Rewriter& rw, Rewritten* r)
{
    if (!c.word("table")) return false;
    if (c.words({"if", "exists"})) r->ifExists = true;
    const Token* t = c.take();
    if (!t) return false;
    r->table = rw.table(*t);
    if (!r->table.isValid()) return false;
    // The rebuild option is accepted and not recorded.
    c.word("forceindexrebuild");
    if (!c.atEnd()) return false;
    r->kind = Kind::RepairTable;
    return true;
}

// ---------------------------------------------------------------- result types

FieldDef typeHint(FieldType type, int size = 0)
{
    // BCD types are always written with their size ("BCD(0)", "BCD(2)"); strings only when sized
    // ("String(10)" or "String").
    FieldDef f;
    f.type = type;
    f.size = size;
    const QString name = fieldTypeName(type);
    const bool sized = type == FieldType::BCD || (type == FieldType::String && size > 0);
    f.typeText = sized ? QStringLiteral("%1(%2)").arg(name).arg(size) : name;
    return f;
}

bool hinted(const FieldDef& f)
{
    // A FieldDef whose type stays Invalid means "no type known".
    return f.type != FieldType::Invalid;
}

bool integral(FieldType t)
{
    // AutoInc counts as integral for arithmetic.
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::LargeInt || t == FieldType::AutoInc;
}

bool fractional(FieldType t)
{
    // Both Float and BCD carry fractions.
    return t == FieldType::Float || t == FieldType::BCD;
}

// Words that stand for values, not columns.
bool isValueWord(const Token& t)
{
    // These words are literals, not columns, even though they are not keywords.
    return t.isWord("true") || t.isWord("false") || t.isWord("current_date") || t.isWord("current_time") ||
           t.isWord("current_timestamp");
}

bool isName(const Token& t)
{
    // Keywords and value words are never names.
    return t.kind == Token::Quoted || (t.kind == Token::Word && !isKeyword(t) && !isValueWord(t));
}

QString nameOf(const Token& t)
{
    return t.kind == Token::Quoted ? t.unquoted() : t.text;
}

// "a.x": after a qualifier any word is a column name ("a.desc").
bool isQualifiedName(const Tokens& t)
{
    // The qualifier must be a name, but the column after "." may be any word.
    return t.size() == 3 && isName(t[0]) && t[1].isPunct(".") &&
           (t[2].kind == Token::Word || t[2].kind == Token::Quoted);
}

// A number as written: "0.00" is a BCD value with two decimals, past the
// decimals BCD holds a Float; without a point an Integer.
FieldDef numberHint(const QString& text)
{
    // "12" gives Integer, "0.00" gives BCD(2), ".5" gives BCD(1), "5." gives BCD(0), while
    // "1.23456" and "1e3" give Float.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return typeHint(FieldType::Float);
    const int dot = static_cast<int>(text.indexOf(QLatin1Char('.')));
    if (dot < 0) return typeHint(FieldType::Integer);
    const int decimals = static_cast<int>(text.size()) - dot - 1;
    return decimals <= 4 ? typeHint(FieldType::BCD, decimals) : typeHint(FieldType::Float);
}

// One type for two values of a column: the longer text, the more decimals,
// Float over BCD over Integer; none when the types do not mix.
FieldDef wider(const FieldDef& a, const FieldDef& b)
{
    // Examples: String(5) with String(10) gives String(10); String(5) with unsized String gives
    // String; SmallInt with Integer gives Integer; Integer with BCD(2) gives BCD(2); BCD with
    // Float gives Float; Date with Integer gives none.
    if (!hinted(a) || !hinted(b)) return FieldDef();
    if (a.type == b.type) {
        if (a.type == FieldType::String)
            return typeHint(FieldType::String, a.size == 0 || b.size == 0 ? 0 : std::max(a.size, b.size));
        // Of two BCD types the one with more decimals wins.
        if (a.type == FieldType::BCD) return a.size >= b.size ? a : b;
        return a;
    }
    if (integral(a.type) && integral(b.type)) return typeHint(FieldType::Integer);
    if (!(integral(a.type) || fractional(a.type)) || !(integral(b.type) || fractional(b.type))) return FieldDef();
    if (a.type == FieldType::Float || b.type == FieldType::Float) return typeHint(FieldType::Float);
    return a.type == FieldType::BCD ? a : b;
}

// The types of the result columns of a select, read from the statement as
// written. What the dialect does not make certain gives no type, so that the
// caller's own rules (declared types, values) decide.
class ResultTypes {
public:
    // The column-type callback is held by reference and must outlive this object; when it is
    // empty, column gives no type.
    explicit ResultTypes(const ColumnTypes& columnTypes) : columnTypes_(columnTypes) {}

    // One select of a compound: tokens from its "select" on.
    QVector<FieldDef> select(const Tokens& t)
    {
        // Sources are cleared per call, so each part of a compound select reads only its own from
        // clause.
        sources_.clear();
        int k = 1;
        while (k < t.size()) {
            // Words before the list (distinct, all, top n) are skipped; the list runs to the first
            // top-level into or from.
            if (t[k].isWord("distinct") || t[k].isWord("all"))
                ++k;
            else if (t[k].isWord("top") && k + 1 < t.size() && t[k + 1].kind == Token::Number)
                k += 2;
            else
                break;
        }
        const QVector<int> d = depths(t);
        int end = k;
        while (end < t.size() && !(d[end] == 0 && (t[end].isWord("into") || t[end].isWord("from")))) ++end;
        // With "select ... into t from ...", the search starts after the list, so the from clause
        // is still found.
        const int from = findTopWord(t, "from", end);
        if (from >= 0) readSources(t, from + 1);
        QVector<FieldDef> out;
        for (const Tokens& item : splitCommas(mid(t, k, end))) out << entry(item);
        return out;
    }

private:
    struct Source {
        QString key;     // the alias, else the table name
        TableRef table;  // invalid for a subquery
    };

    FieldDef entry(Tokens item)
    {
        const int n = item.size();
        // "*" and "t.*" give a FieldDef named "*" and no type.
        if (n > 0 && item.last().isPunct("*") && (n == 1 || (n >= 3 && item[n - 2].isPunct(".")))) {
            FieldDef star;
            star.name = QStringLiteral("*");
            return star;
        }
        QString alias;
        // Both "expr as x" and "expr x" give an alias; the second only when the word before it
        // ends an operand.
        if (n >= 3 && item[n - 2].isWord("as") &&
            (item.last().kind == Token::Word || item.last().kind == Token::Quoted)) {
            alias = nameOf(item.last());
            item.resize(n - 2);
        } else if (n >= 2 && isName(item.last()) && endsOperand(item[n - 2])) {
            alias = nameOf(item.last());
            item.resize(n - 1);
        }
        FieldDef f = expr(item);
        // A result column is not auto-incrementing, so AutoInc becomes Integer; a column's default
        // is dropped.
        if (f.type == FieldType::AutoInc) f = typeHint(FieldType::Integer);
        f.defaultValue = QString();
        // Without an alias, a plain or qualified column keeps its name; any other expression has
        // no name.
        if (!alias.isEmpty())
            f.name = alias;
        else if (item.size() == 1 && isName(item.first()))
            f.name = nameOf(item.first());
        else if (isQualifiedName(item))
            f.name = nameOf(item[2]);
        else
            f.name.clear();
        return f;
    }

    FieldDef expr(const Tokens& t)
    {
        if (t.isEmpty()) return FieldDef();
        const QVector<int> d = depths(t);
        for (int k = 0; k < t.size(); ++k) {
            // A case expression or a subselect at the top gives no type.
            if (d[k] == 0 && (t[k].isWord("case") || t[k].isWord("select"))) return FieldDef();
        }
        // A leading not, a top-level logical word or a comparison makes the whole expression
        // Boolean.
        if (t.first().isWord("not")) return typeHint(FieldType::Boolean);
        static const char* const kBooleanWords[] = {"and", "or", "is", "like", "between", "in", "exists"};
        static const char* const kComparisons[] = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
        for (int k = 0; k < t.size(); ++k) {
            if (d[k] != 0) continue;
            for (const char* w : kBooleanWords) {
                if (t[k].isWord(w)) return typeHint(FieldType::Boolean);
            }
            for (const char* p : kComparisons) {
                if (t[k].isPunct(p)) return typeHint(FieldType::Boolean);
            }
        }
        QVector<Tokens> operands(1);
        bool divides = false;
        for (int k = 0; k < t.size(); ++k) {
            const Token& x = t[k];
            // Splits at binary "+", "-", "*" and "/": a sign after an operator stays with its
            // operand.
            if (d[k] == 0 && k > 0 && endsOperand(t[k - 1]) &&
                (x.isPunct("+") || x.isPunct("-") || x.isPunct("*") || x.isPunct("/"))) {
                divides = divides || x.isPunct("/");
                operands.append(Tokens());
                continue;
            }
            operands.last() << x;
        }
        if (operands.size() == 1) return operand(t);
        // Arithmetic: a Float over any amount or with a division (which
        // gives fractions also over integers), an Integer over integers;
        // dates and anything unknown beside integers give no type.
        bool anyFraction = false;
        bool allIntegral = true;
        for (const Tokens& o : operands) {
            // Examples: qty * price with Integer and BCD(2) gives Float; a / b over integers gives
            // Float, as floatDivision makes it; a + b over integers gives Integer; d + 1 with a
            // date-like d gives none.
            if (o.isEmpty() || Rewriter::dateLike(o)) return FieldDef();
            const FieldDef h = operand(o);
            if (hinted(h) && !integral(h.type) && !fractional(h.type)) return FieldDef();
            anyFraction = anyFraction || (hinted(h) && fractional(h.type));
            allIntegral = allIntegral && hinted(h) && integral(h.type);
        }
        if (anyFraction || divides) return typeHint(FieldType::Float);
        if (allIntegral) return typeHint(FieldType::Integer);
        return FieldDef();
    }

    FieldDef operand(const Tokens& t)
    {
        if (t.isEmpty()) return FieldDef();
        const Token& first = t.first();
        // A sign keeps a numeric type and drops any other.
        if (first.isPunct("-") || first.isPunct("+")) {
            const FieldDef h = operand(mid(t, 1));
            return integral(h.type) || fractional(h.type) ? h : FieldDef();
        }
        if (t.size() == 1) {
            switch (first.kind) {
                case Token::Number:
                    return numberHint(first.text);
                case Token::String:
                    // A text literal gives a String of its length, at least 1, so '' gives
                    // String(1).
                    return typeHint(FieldType::String, std::max(1, static_cast<int>(first.unquoted().size())));
                case Token::Quoted:
                    return column(QString(), first.unquoted());
                case Token::Word:
                    if (first.isWord("true") || first.isWord("false")) return typeHint(FieldType::Boolean);
                    if (first.isWord("current_date")) return typeHint(FieldType::Date);
                    if (first.isWord("current_timestamp")) return typeHint(FieldType::DateTime);
                    if (first.isWord("current_time")) return typeHint(FieldType::Time);
                    return isName(first) ? column(QString(), first.text) : FieldDef();
                default:
                    return FieldDef();
            }
        }
        if (isQualifiedName(t)) return column(nameOf(t[0]), nameOf(t[2]));
        // A fully parenthesized operand is typed as the expression inside.
        if (first.isPunct("(") && matchParen(t, 0) == t.size() - 1) return expr(mid(t, 1, t.size() - 1));
        if (first.kind == Token::Word && t[1].isPunct("(") && matchParen(t, 1) == t.size() - 1)
            return function(first.text.toLower(), mid(t, 2, t.size() - 1));
        return FieldDef();
    }

    static bool isNullWord(const Tokens& t) { return t.size() == 1 && t.first().isWord("null"); }

    FieldDef function(const QString& name, Tokens inner)
    {
        if (name == QLatin1String("cast")) return castType(inner);
        // A null branch takes the other branch's type; two known types are combined by wider.
        if (name == QLatin1String("if")) {
            const auto parts = splitCommas(inner);
            if (parts.size() != 2 && parts.size() != 3) return FieldDef();
            const FieldDef a = expr(parts[1]);
            if (parts.size() == 2 || isNullWord(parts[2])) return a;
            const FieldDef b = expr(parts[2]);
            if (isNullWord(parts[1])) return b;
            if (hinted(a) && hinted(b)) return wider(a, b);
            // Beside a branch of unknown type an Integer is no safe guess:
            // the other may hold fractions an Integer field would drop.
            const FieldDef& known = hinted(a) ? a : b;
            return integral(known.type) ? FieldDef() : known;
        }
        // Any other function than these gives no type.
        if (name == QLatin1String("count")) return typeHint(FieldType::Integer);
        if (name != QLatin1String("sum") && name != QLatin1String("total") && name != QLatin1String("max") &&
            name != QLatin1String("min")) {
            return FieldDef();
        }
        // distinct and all are dropped, and exactly one argument is required.
        if (!inner.isEmpty() && (inner.first().isWord("distinct") || inner.first().isWord("all"))) inner.removeFirst();
        if (inner.isEmpty() || splitCommas(inner).size() != 1) return FieldDef();
        // total() always gives a real number, sum() an integer over integers.
        if (name == QLatin1String("total")) return typeHint(FieldType::Float);
        const FieldDef x = expr(inner);
        if (name == QLatin1String("sum")) {
            // sum over BCD or Float gives Float, over integers Integer, otherwise no type; max and
            // min keep their argument's type.
            if (fractional(x.type)) return typeHint(FieldType::Float);
            return integral(x.type) ? typeHint(FieldType::Integer) : FieldDef();
        }
        return x;
    }

    // cast(x as type): the type the rewrite gives the value.
    static FieldDef castType(const Tokens& inner)
    {
        // Reads the same shape as fnCast and gives the type its rewrite produces.
        int as = -1;
        const QVector<int> d = depths(inner);
        for (int k = 0; k < inner.size(); ++k) {
            if (d[k] == 0 && inner[k].isWord("as")) as = k;
        }
        if (as <= 0 || as + 1 >= inner.size() || inner[as + 1].kind != Token::Word) return FieldDef();
        const QString type = inner[as + 1].text.toLower();
        QStringList sizes;
        int k = as + 2;
        if (k < inner.size()) {
            if (!inner[k].isPunct("(")) return FieldDef();
            for (++k; k < inner.size() && !inner[k].isPunct(")"); ++k) {
                if (inner[k].kind == Token::Number)
                    sizes << inner[k].text;
                else if (!inner[k].isPunct(","))
                    return FieldDef();
            }
            if (k != inner.size() - 1) return FieldDef();
        }
        auto is = [&](std::initializer_list<const char*> words) {
            for (const char* w : words) {
                if (type == QLatin1String(w)) return true;
            }
            return false;
        };
        if (is({"date"})) return typeHint(FieldType::Date);
        if (is({"timestamp", "datetime"})) return typeHint(FieldType::DateTime);
        if (is({"time"})) return typeHint(FieldType::Time);
        if (is({"char", "varchar", "character"}))
            return typeHint(FieldType::String, sizes.size() == 1 ? sizes.first().toInt() : 0);
        if (is({"decimal", "numeric", "bcd", "money"})) {
            // Only a scale from 0 to 4 gives BCD; decimal(10), with no scale, and larger scales
            // give Float. money gives BCD(2).
            const int scale = type == QLatin1String("money") ? 2 : sizes.size() == 2 ? sizes[1].toInt() : -1;
            return scale >= 0 && scale <= 4 ? typeHint(FieldType::BCD, scale) : typeHint(FieldType::Float);
        }
        if (is({"float", "double", "real"})) return typeHint(FieldType::Float);
        if (is({"integer", "int", "smallint", "largeint", "bigint"})) return typeHint(FieldType::Integer);
        // A boolean cast is typed here, though fnCast leaves it for SQLite.
        if (is({"boolean"})) return typeHint(FieldType::Boolean);
        return FieldDef();
    }

    // A column of the select's tables, by its qualifier (alias or table
    // name) or, without one, the first table that has it.
    FieldDef column(const QString& qualifier, const QString& name)
    {
        if (!columnTypes_) return FieldDef();
        for (const Source& s : sources_) {
            // With a qualifier, the first source whose key matches answers, even without a type;
            // without one, the first source that knows the column answers.
            if (!qualifier.isEmpty() && s.key.compare(qualifier, Qt::CaseInsensitive) != 0) continue;
            // A subquery source has an invalid table and gives no type.
            const FieldDef f = s.table.isValid() ? columnTypes_(s.table, name) : FieldDef();
            if (hinted(f) || !qualifier.isEmpty()) return f;
        }
        return FieldDef();
    }

    // The tables of the from clause that starts at start, with their aliases.
    void readSources(const Tokens& t, int start)
    {
        const QVector<int> d = depths(t);
        int end = start;
        // The from clause ends at a top-level where, having, top, limit, window, group by or order
        // by.
        for (; end < t.size(); ++end) {
            if (d[end] != 0) continue;
            const Token& x = t[end];
            const bool byFollows = end + 1 < t.size() && t[end + 1].isWord("by");
            if (x.isWord("where") || x.isWord("having") || x.isWord("top") || x.isWord("limit") || x.isWord("window") ||
                ((x.isWord("group") || x.isWord("order")) && byFollows)) {
                break;
            }
        }
        Tokens segment;
        // Segments are cut at top-level commas and "join"; the extra turn at end flushes the last
        // segment.
        for (int k = start; k <= end; ++k) {
            if (k < end && !(d[k] == 0 && (t[k].isPunct(",") || t[k].isWord("join")))) {
                segment << t[k];
                continue;
            }
            addSource(segment);
            segment.clear();
        }
    }

    void addSource(Tokens s)
    {
        // "left outer" before "join" ends the table before it; "on" and
        // "using" start the join's condition.
        static const char* const kJoinWords[] = {"left", "right", "inner", "outer", "cross", "full", "natural"};
        auto joinWord = [](const Token& x) {
            for (const char* w : kJoinWords) {
                if (x.isWord(w)) return true;
            }
            return false;
        };
        while (!s.isEmpty() && joinWord(s.last())) s.removeLast();
        const QVector<int> d = depths(s);
        for (int k = 0; k < s.size(); ++k) {
            if (d[k] == 0 && (s[k].isWord("on") || s[k].isWord("using"))) {
                s.resize(k);
                break;
            }
        }
        if (s.isEmpty()) return;
        Source src;
        int k = 1;
        // A parenthesized subquery has no table; its key comes only from an alias after it.
        if (s.first().isPunct("(")) {
            const int close = matchParen(s, 0);
            if (close < 0) return;
            k = close + 1;
        } else {
            // Read through the shared Rewriter, which has an empty resolver, so a path gives
            // folder and stem but no schema.
            src.table = rewriter_.table(s.first());
            src.key = src.table.name;
            if (k < s.size() && s[k].isPunct(".")) return;  // schema.table: not the dialect's
        }
        while (k < s.size() && (s[k].isWord("exclusive") || s[k].isWord("as"))) ++k;
        if (k < s.size() && isName(s[k])) src.key = nameOf(s[k]);
        sources_ << src;
    }

    const ColumnTypes& columnTypes_;
    FolderResolver noResolver_;
    QStringList folders_;
    // Declared after noResolver_ and folders_ because it holds references to both, and members are
    // set up in declaration order.
    Rewriter rewriter_{noResolver_, folders_};
    QVector<Source> sources_;
};

}  // namespace

// ---------------------------------------------------------------- entry points

Rewritten rewriteStatement(const QString& statement, const FolderResolver& resolver)
{
    Rewritten r;
    // text keeps the statement as written, trimmed.
    r.text = statement.trimmed();
    Tokens tokens = tokenize(statement);
    while (!tokens.isEmpty() && tokens.last().isPunct(";")) tokens.removeLast();
    if (tokens.isEmpty()) return r;
    Rewriter rw(resolver, r.folders);
    const Token& first = tokens.first();

    if (first.isWord("create") || first.isWord("alter") || first.isWord("drop") || first.isWord("repair")) {
        // The DDL parsers fill a copy with its own Rewriter, so folders found by a parse that
        // fails do not reach r.folders.
        Rewritten ddl = r;
        Rewriter ddlRw(resolver, ddl.folders);
        Cursor c(tokens);
        c.take();
        bool ok = false;
        if (first.isWord("create")) {
            ok = c.peek() && c.peek()->isWord("table") ? parseCreateTable(c, ddlRw, &ddl)
                                                       : parseCreateIndex(c, ddlRw, &ddl);
        } else if (first.isWord("alter")) {
            ok = parseAlterTable(c, ddlRw, &ddl);
        } else if (first.isWord("drop")) {
            ok = parseDrop(c, ddlRw, &ddl);
        } else {
            ok = parseRepair(c, ddlRw, &ddl);
        }
        if (ok) return ddl;
        // Not understood: passed on as written, its tables mapped.
        r.kind = Kind::Command;
        // A DDL statement the parsers could not read goes through unchanged apart from its path
        // tables.
        r.sql = joinTokens(rw.tablesOnly(tokens)).trimmed();
        return r;
    }

    if (first.isWord("select")) {
        // "select ... into t from ..." becomes a SelectInto: the "into" and its target are
        // removed, and the rest is rewritten as a query.
        const int into = findTopWord(tokens, "into");
        if (into > 0 && into + 1 < tokens.size()) {
            const TableRef target = rw.table(tokens[into + 1]);
            if (target.isValid()) {
                r.kind = Kind::SelectInto;
                r.table = target;
                tokens.remove(into, 2);
                r.sql = joinTokens(rw.statement(tokens)).trimmed();
                return r;
            }
        }
        r.kind = Kind::Query;
    } else {
        r.kind = Kind::Command;
    }
    // sql is set only here and for SelectInto and unread DDL; a parsed DDL statement returns
    // without it.
    r.sql = joinTokens(rw.statement(tokens)).trimmed();
    return r;
}

QVector<Rewritten> rewriteScript(const QString& script, const FolderResolver& resolver)
{
    QVector<Rewritten> out;
    // One Rewritten for each statement, in script order.
    for (const QString& s : splitStatements(script)) out << rewriteStatement(s, resolver);
    return out;
}

QVector<FieldDef> resultColumnHints(const QString& script, const ColumnTypes& columnTypes)
{
    const QStringList statements = splitStatements(script);
    // Only the last select in the script is typed; other statements, and earlier selects, are
    // skipped.
    for (int i = static_cast<int>(statements.size()) - 1; i >= 0; --i) {
        const Tokens t = tokenize(statements[i]);
        if (t.isEmpty() || !t.first().isWord("select")) continue;
        // A compound select: each column has a type where every part agrees.
        const QVector<int> d = depths(t);
        QVector<Tokens> parts(1);
        for (int k = 0; k < t.size(); ++k) {
            // Parts split at top-level union, except and intersect; a following all or distinct is
            // skipped.
            if (d[k] == 0 && (t[k].isWord("union") || t[k].isWord("except") || t[k].isWord("intersect"))) {
                if (k + 1 < t.size() && (t[k + 1].isWord("all") || t[k + 1].isWord("distinct"))) ++k;
                parts.append(Tokens());
                continue;
            }
            parts.last() << t[k];
        }
        ResultTypes types(columnTypes);
        QVector<FieldDef> out = types.select(parts.first());
        for (int p = 1; p < parts.size(); ++p) {
            // A part that does not start with select, or a different column count, gives no hints
            // at all.
            if (parts[p].isEmpty() || !parts[p].first().isWord("select")) return {};
            const QVector<FieldDef> more = types.select(parts[p]);
            if (more.size() != out.size()) return {};
            for (int c = 0; c < out.size(); ++c) {
                FieldDef f = wider(out[c], more[c]);
                // Names come from the first part; types must agree through wider, else that column
                // has none.
                f.name = out[c].name;
                out[c] = f;
            }
        }
        return out;
    }
    return {};
}

QString toSqlite(const QString& statement, const FolderResolver& resolver)
{
    // For a parsed create, alter, drop or repair statement rewriteStatement sets no sql, so only
    // the other kinds give SQL text here.
    return rewriteStatement(statement, resolver).sql;
}

FieldDef dialectField(const QString& name, const QString& typeText)
{
    FieldDef f;
    Tokens t = tokenize(typeText);
    Cursor c(t);
    // Example: "decimal(10,2) default 0" gives BCD(2) with default "0". Text that is not a column
    // type, or has text left over, gives a field with only the name and the text as written.
    if (!parseColumn(c, name, &f) || !c.atEnd()) {
        f = FieldDef();
        f.name = name;
        f.typeText = typeText;
    }
    return f;
}

}  // namespace db::dialect
