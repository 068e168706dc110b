// Tokens of the dialect and the helpers every pass of the rewrite shares.

#include "platform/db/dialect_p.h"
#include "platform/db/schema.h"

#include <QHash>
#include <QSet>

namespace db::dialect {

// ---------------------------------------------------------------- tokens

bool Token::isWord(const char* word) const
{
    // Only Word tokens match, and without regard to case, so a quoted identifier such as "select"
    // never counts as the keyword.
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool Token::isPunct(const char* punct) const
{
    // Punct tokens must match exactly; two-character operators are single tokens, so isPunct("<")
    // is false for "<=".
    return kind == Punct && text == QLatin1String(punct);
}

QString Token::unquoted() const
{
    // Other kinds, and a lone quote character of size 1, come back as written.
    if ((kind != String && kind != Quoted) || text.size() < 2) return text;
    const QChar q = text.front();
    // An unterminated literal has no closing quote, so only the opening quote is dropped; for
    // 'it''s' the inner text is it''s.
    QString inner = text.mid(1, text.back() == q ? text.size() - 2 : text.size() - 1);
    // Doubled quotes collapse to one, so it''s becomes it's.
    inner.replace(QString(2, q), QString(q));
    return inner;
}

namespace {

bool isWordStart(QChar c)
{
    // A word starts with a letter or underscore, so digits and '$' can only follow.
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // The '$' is accepted inside a word, so a$b is one Word token.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

}  // namespace

// Whitespace and comments are never tokens: they collect in `space` and are stored on the next
// token, so joinTokens can reproduce the text. Trailing space after the last token is dropped, and
// pos is each token's offset in sql.
QVector<Token> tokenize(const QString& sql)
{
    QVector<Token> out;
    const int n = sql.size();
    int i = 0;
    QString space;
    // Clearing `space` after each push gives each run of blanks and comments to exactly one token.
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
        // A line comment stops before the newline, which then joins `space` on the next pass.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = i;
            while (j < n && sql[j] != QLatin1Char('\n')) ++j;
            space += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // An unterminated block comment swallows the rest of the input.
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            space += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // A doubled quote character is an escaped quote, not the end. An unterminated literal runs
        // to the end of the input. Single quotes give String tokens, double quotes Quoted ones.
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
        // Digits, an optional fraction, then an exponent only when a digit follows it. "2.5E-3" is
        // one Number, ".5" is accepted, and "1e" gives Number "1" then Word "e".
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && sql[j].isDigit()) ++j;
            if (j < n && sql[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && sql[j].isDigit()) ++j;
            }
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
        // Only ':' followed by a word start is a named parameter; ":1" or a lone ':' falls through
        // to punctuation.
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
        // The two-character operators are tried first; any other character, known or not, becomes
        // a one-character Punct.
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
    // Every kind but Punct can run into a neighbour when the two are written without a space.
    return t.kind != Token::Punct;
}

// A space is needed between two word-like tokens, and between "-" "-" or "/" "*", which would
// otherwise read back as the start of a comment.
bool needsSpace(const Token& a, const Token& b)
{
    if (wordish(a) && wordish(b)) return true;
    if (a.isPunct("-") && b.isPunct("-")) return true;
    if (a.isPunct("/") && b.isPunct("*")) return true;
    return false;
}

}  // namespace

// Tokens keep their original spacing and comments. Tokens with empty space, such as made ones, get
// a single blank only where needsSpace asks for it. The first token's space is never written.
QString joinTokens(const QVector<Token>& tokens)
{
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
    // The same scripts run again and again (a posting runs its statements
    // per line): a script without a ";" is one statement, and split scripts
    // are remembered per thread.
    if (!script.contains(QLatin1Char(';'))) {
        const QString t = script.trimmed();
        if (t.isEmpty()) return {};
        // A script that may start with a comment still goes through the tokenizer, so a script of
        // comments alone yields no statement.
        if (!t.startsWith(QLatin1Char('-')) && !t.startsWith(QLatin1Char('/'))) return {t};
    }
    // The cache is per thread, so no locking is needed. It is keyed by the untrimmed script.
    thread_local QHash<QString, QStringList> split;
    auto it = split.constFind(script);
    if (it != split.constEnd()) return it.value();
    // The cache is emptied all at once at 1024 entries, which bounds its memory.
    if (split.size() >= 1024) split.clear();
    QStringList out;
    int start = 0;
    // Semicolons inside strings, quoted names or comments are not Punct tokens, so they never
    // split a statement.
    for (const Token& t : tokenize(script)) {
        if (t.isPunct(";")) {
            // t.pos is an offset into script itself, so the original text between semicolons is
            // kept as written. "a; ;b" gives ["a", "b"].
            const QString s = script.mid(start, t.pos - start).trimmed();
            if (!s.isEmpty()) out << s;
            start = t.pos + 1;
        }
    }
    const QString rest = script.mid(start).trimmed();
    // A tail of comments alone is no statement.
    if (!rest.isEmpty() && !tokenize(rest).isEmpty()) out << rest;
    split.insert(script, out);
    return out;
}

// Embedded double quotes are doubled, so a"b becomes "a""b".
QString quoteName(const QString& name)
{
    QString t = name;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString TableRef::sql() const
{
    // Without a schema, the table's text as written wins; only when it is empty is the name
    // quoted.
    if (schema.isEmpty()) return text.isEmpty() ? quoteName(name) : text;
    return quoteName(schema) + QLatin1Char('.') + quoteName(name);
}

// For example, table "orders" and index "date" give "orders__date".
QString indexSqlName(const QString& table, const QString& index)
{
    // The engine's own indexes are named the same way.
    return table + QStringLiteral("__") + index;
}

// ---------------------------------------------------------------- helpers

namespace detail {

namespace {

const QSet<QString>& keywords()
{
    // All entries are lower case, because isKeyword lowers the text before looking it up.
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

QString lowerFileStem(const QString& file)
{
    QString f = file;
    // Only one trailing ".dat", of any case, is removed before lowering: "Orders.DAT" becomes
    // "orders".
    if (f.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) f.chop(4);
    return f.toLower();
}

}  // namespace

bool isKeyword(const Token& t)
{
    return t.kind == Token::Word && keywords().contains(t.text.toLower());
}

bool endsOperand(const Token& t)
{
    // Tells whether a token can close an operand, so a "+" or "-" after it is binary. "null" and
    // "end" are keywords that still close a value, as in CASE ... END.
    switch (t.kind) {
        case Token::Word:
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
    // Made tokens get pos -1 because they have no offset in the statement's text.
    Tokens t = tokenize(sql);
    for (auto& x : t) {
        x.made = true;
        x.pos = -1;
    }
    return t;
}

Token madeToken(Token::Kind kind, const QString& text)
{
    Token t;
    t.kind = kind;
    t.text = text;
    t.made = true;
    return t;
}

void put(Tokens& out, Tokens part, const QString& lead)
{
    // An empty part adds nothing. Otherwise the part's first token takes `lead` in place of its
    // own space.
    if (part.isEmpty()) return;
    part.first().space = lead;
    out += part;
}

void put(Tokens& out, const char* sql, const QString& lead)
{
    put(out, made(QString::fromLatin1(sql)), lead);
}

// Counts from t[open], which should be "(". It returns the index of the ")" that brings the depth
// back to zero, or -1 when unbalanced. For "( a ( b ) )" with open 0, it returns 5.
int matchParen(const Tokens& t, int open)
{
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

// A parenthesis gets the depth outside it, so "(" and its ")" share one depth. "f ( a )" gives 0 0
// 1 0. A stray ")" leaves the depth at zero.
QVector<int> depths(const Tokens& t)
{
    QVector<int> d(t.size());
    int depth = 0;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].isPunct(")") && depth > 0) --depth;
        d[i] = depth;
        if (t[i].isPunct("(")) ++depth;
    }
    return d;
}

QVector<Tokens> splitCommas(const Tokens& t)
{
    // An empty list gives no parts at all.
    if (t.isEmpty()) return {};
    return splitTop(t, [](const Token& x) { return x.isPunct(","); });
}

// Only depth-zero words match, so the same word inside a call or subquery is skipped. Depths are
// recomputed over all of t on each call.
int findTopWord(const Tokens& t, const char* word, int from)
{
    const QVector<int> d = depths(t);
    for (int i = from; i < t.size(); ++i) {
        if (d[i] == 0 && t[i].isWord(word)) return i;
    }
    return -1;
}

Tokens mid(const Tokens& t, int from, int to)
{
    // A negative `to` means up to the end.
    if (to < 0) to = t.size();
    return t.mid(from, to - from);
}

bool isSingle(const Tokens& t, Token::Kind kind)
{
    return t.size() == 1 && t.first().kind == kind;
}


namespace {

// Words that stand for values, not columns.
bool isValueWord(const Token& t)
{
    return t.isWord("true") || t.isWord("false") || t.isWord("current_date") || t.isWord("current_time") ||
           t.isWord("current_timestamp");
}

// Operand material of a "+"/"-" chain: what binds tighter than they do.
bool termMaterial(const Token& t)
{
    // Tokens that may stand inside an operand of a "+"/"-" chain: names, literals, qualifier dots
    // and the tighter operators. Keywords other than "null" stop the operand; unlike endsOperand,
    // "end" is not material.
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

}  // namespace

bool isName(const Token& t)
{
    // A quoted name always counts. A word counts unless it is a keyword or a value word.
    return t.kind == Token::Quoted || (t.kind == Token::Word && !isKeyword(t) && !isValueWord(t));
}

QString nameOf(const Token& t)
{
    // Words are returned as written, including their case.
    return t.kind == Token::Quoted ? t.unquoted() : t.text;
}

bool isColumnRef(const Tokens& t)
{
    // A lone token is a column only if it is a name.
    if (t.size() == 1) return isName(t.first());
    // After a qualifier any word is a column name ("a.desc").
    return t.size() == 3 && isName(t[0]) && t[1].isPunct(".") &&
           (t[2].kind == Token::Word || t[2].kind == Token::Quoted);
}

// Finds the last depth-zero "as" within the contents of a CAST, or -1. For "x as varchar ( 10 )"
// it returns 1.
int castAs(const Tokens& inner)
{
    int as = -1;
    const QVector<int> d = depths(inner);
    for (int k = 0; k < inner.size(); ++k) {
        if (d[k] == 0 && inner[k].isWord("as")) as = k;
    }
    return as;
}

bool isReservedName(const QString& word)
{
    // Table words that must be quoted to read as names (see Names::table).
    static const QSet<QString> names = {
        QStringLiteral("order"), QStringLiteral("desc"),  QStringLiteral("asc"),       QStringLiteral("left"),
        QStringLiteral("right"), QStringLiteral("limit"), QStringLiteral("group"),     QStringLiteral("date"),
        QStringLiteral("time"),  QStringLiteral("total"), QStringLiteral("timestamp"),
    };
    return names.contains(word.toLower());
}

bool isTextFunction(const QString& lowerName)
{
    // No lowering happens here, so callers must pass a lower-case name.
    static const QSet<QString> names = {
        // as written
        QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("substring"), QStringLiteral("trim"),
        QStringLiteral("upper"), QStringLiteral("lower"), QStringLiteral("replace"),
        // as rewritten
        QStringLiteral("substr"), QStringLiteral("ltrim"), QStringLiteral("rtrim"), QStringLiteral("tochar"),
    };
    return names.contains(lowerName);
}

// ---------------------------------------------------------------- table names

TableRef Names::pathTable(const Token& t)
{
    // Anything but a Quoted token gives an invalid, default TableRef.
    TableRef r;
    if (t.kind != Token::Quoted) return r;
    const QString v = t.unquoted();
    r.text = t.text;
    if (isMemoryName(v)) {
        r.memory = true;
        r.schema = QStringLiteral("mem");
        r.name = memoryBaseName(v);
        return r;
    }
    QString p = v;
    // Backslashes are read as slashes, so "C:\data\Orders.dat" gives folder "C:/data" and name
    // "orders".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = static_cast<int>(p.lastIndexOf(QLatin1Char('/')));
    if (slash >= 0) {
        // A file at the root keeps "/" as its folder rather than an empty one.
        r.folder = slash == 0 ? QStringLiteral("/") : p.left(slash);
        r.name = lowerFileStem(p.mid(slash + 1));
        // Each distinct folder is recorded once, in the order first seen.
        if (!folders_.contains(r.folder)) folders_ << r.folder;
        // The schema comes from resolver_ only when one is set; otherwise it stays empty.
        if (resolver_) r.schema = resolver_(r.folder, r.name);
        return r;
    }
    // A bare ".dat" file name drops its text, so TableRef::sql quotes the stem instead of the
    // original string.
    if (p.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) {
        r.name = lowerFileStem(p);
        r.text.clear();
        return r;
    }
    // Other quoted strings are not file paths; Names::table then treats them as plain quoted
    // names.
    return TableRef();
}

TableRef Names::table(const Token& t)
{
    TableRef r = pathTable(t);
    if (r.isValid()) return r;
    if (t.kind == Token::Quoted) {
        r.text = t.text;
        r.name = t.unquoted();
    } else if (t.kind == Token::Word) {
        // Reserved words are quoted so they read as names; for example, a table called order
        // becomes "order".
        r.text = isReservedName(t.text) ? quoteName(t.text) : t.text;
        r.name = t.text;
    }
    return r;
}

// Names are always written quoted. The leading space goes on the first token, whether that is the
// schema or the name.
Tokens Names::tableTokens(const TableRef& r, const QString& space)
{
    Tokens out;
    if (!r.schema.isEmpty()) {
        out << madeToken(Token::Quoted, quoteName(r.schema)) << madeToken(Token::Punct, QStringLiteral("."));
    }
    out << madeToken(Token::Quoted, quoteName(r.name));
    out.first().space = space;
    return out;
}

namespace {

void addSource(Tokens s, Names& names, QVector<Source>& out)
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
        // Everything from a top-level "on" or "using" belongs to the join condition, not to the
        // source.
        if (d[k] == 0 && (s[k].isWord("on") || s[k].isWord("using"))) {
            s.resize(k);
            break;
        }
    }
    if (s.isEmpty()) return;
    Source src;
    int k = 1;
    // A parenthesised source is a subquery. An unbalanced one adds no source.
    if (s.first().isPunct("(")) {
        const int close = matchParen(s, 0);
        if (close < 0) return;
        src.subquery = mid(s, 1, close);
        k = close + 1;
    } else {
        src.table = names.table(s.first());
        src.key = src.table.name;
        if (k < s.size() && s[k].isPunct(".")) {
            // schema.table: SQLite's own way of naming, the dialect's names
            // never take it.
            if (k + 1 >= s.size() || !isName(s[k + 1])) return;
            // The table is left invalid, and the key becomes the part after the dot.
            src.table = TableRef();
            src.key = nameOf(s[k + 1]);
            k += 2;
        }
    }
    while (k < s.size() && (s[k].isWord("exclusive") || s[k].isWord("as"))) ++k;
    // A following name is the alias and replaces the key.
    if (k < s.size() && isName(s[k])) src.key = nameOf(s[k]);
    out << src;
}

}  // namespace

QVector<Source> fromClause(const Tokens& t, int start, Names& names)
{
    const QVector<int> d = depths(t);
    int end = start;
    // The source list ends at the first depth-zero clause word. "group" and "order" count only
    // before "by", so they can still be plain names.
    for (; end < t.size(); ++end) {
        if (d[end] != 0) continue;
        const Token& x = t[end];
        const bool byFollows = end + 1 < t.size() && t[end + 1].isWord("by");
        if (x.isWord("where") || x.isWord("having") || x.isWord("top") || x.isWord("limit") || x.isWord("window") ||
            x.isWord("union") || x.isWord("except") || x.isWord("intersect") ||
            x.isPunct(";") || ((x.isWord("group") || x.isWord("order")) && byFollows)) {
            break;
        }
    }
    QVector<Source> out;
    Tokens segment;
    // The pass runs to k == end so that the last segment is also flushed. "a, b join c on x" gives
    // three sources.
    for (int k = start; k <= end; ++k) {
        if (k < end && !(d[k] == 0 && (t[k].isPunct(",") || t[k].isWord("join")))) {
            segment << t[k];
            continue;
        }
        addSource(segment, names, out);
        segment.clear();
    }
    return out;
}

// ---------------------------------------------------------------- chains

bool dateLike(const Tokens& term)
{
    if (term.isEmpty()) return false;
    if (term.size() == 1 && term.first().kind == Token::Param) {
        // Parameters carry their type letter: ":dDate1".
        const QString p = term.first().text;
        // ":dDate1" is date-like; ":sName" and ":date" are not.
        return p.size() > 2 && p[1] == QLatin1Char('d') && p[2].isUpper();
    }
    const Token& first = term.first();
    // A whole-term date(...) or datetime(...) call is date-like; "date ( x ) + 1" is not, since
    // its paren does not end the term.
    if (first.kind == Token::Word && term.size() > 2 && term[1].isPunct("(") &&
        (first.isWord("date") || first.isWord("datetime")) && matchParen(term, 1) == term.size() - 1) {
        return true;
    }
    // A column: name or qualifier.name, named as dates are.
    for (int k = 0; k < term.size(); ++k) {
        const bool name = term[k].kind == Token::Word || term[k].kind == Token::Quoted;
        // Names must sit at even positions and dots at odd ones, as in a.b.c.
        if (k % 2 == 0 ? !name : !term[k].isPunct(".")) return false;
    }
    // An even count means the term ends with a dot.
    if (term.size() % 2 == 0) return false;
    const QString last = term.last().kind == Token::Quoted ? term.last().unquoted() : term.last().text;
    return last.contains(QLatin1String("date"), Qt::CaseInsensitive);
}

// Finds each depth-zero run of binary "+"/"-" as a Chain: the start, the exclusive end, and the
// indices of its operators. For "a + b - c" it gives one chain {0, 5, {1, 3}}.
QVector<Chain> additiveChains(const Tokens& out)
{
    const QVector<int> d = depths(out);
    const int n = out.size();
    auto isOp = [&](int k) {
        // An operator is binary only after a token that ends an operand, so a leading minus as in
        // "- x" starts no chain.
        return d[k] == 0 && (out[k].isPunct("+") || out[k].isPunct("-")) && k > 0 && endsOperand(out[k - 1]);
    };
    // End (exclusive) of the operand that starts at k.
    auto operandEnd = [&](int k) {
        int j = k;
        if (j < n && (out[j].isPunct("-") || out[j].isPunct("+"))) ++j;  // a sign
        const int start = j;
        while (j < n) {
            if (out[j].isPunct("(")) {
                const int c = matchParen(out, j);
                // An unbalanced "(" means no operand.
                if (c < 0) return -1;
                j = c + 1;
            } else if (termMaterial(out[j])) {
                ++j;
            } else {
                break;
            }
        }
        // A sign with nothing after it is no operand, so -1 is returned.
        return j > start ? j : -1;
    };
    auto operandStart = [&](int k) {
        // Walks back from the operator over term material, jumping over whole parenthesised
        // groups, so "f ( x ) + 1" starts at f.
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
                // A ")" with no matching "(" means no operand.
                if (o < 0) return -1;
                j = o - 1;
            } else if (termMaterial(out[j])) {
                --j;
            } else {
                break;
            }
        }
        // Nothing between the stopping point and the operator means there is no left operand.
        if (j + 1 >= k) return -1;
        // A sign in front of the first operand belongs to it.
        if (j >= 0 && (out[j].isPunct("-") || out[j].isPunct("+")) && (j == 0 || !endsOperand(out[j - 1])))
            return j;
        return j + 1;
    };

    QVector<Chain> chains;
    for (int k = 0; k < n; ++k) {
        if (!isOp(k)) continue;
        // An operator right at the current chain's end extends that chain: in "a + b - c" the "-"
        // at 3 continues the chain that ended at 3.
        if (!chains.isEmpty() && chains.last().end == k) {
            const int e = operandEnd(k + 1);
            if (e < 0) {
                // If the operand after the operator cannot be read, the whole chain is dropped,
                // not just cut short.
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
        // A start inside the previous chain would overlap it, so that operator is skipped.
        if (!chains.isEmpty() && st < chains.last().end) continue;
        chains.append(Chain{st, e, {k}});
        // Scanning resumes after the right operand, so its own tokens are not tested again.
        k = e - 1;
    }
    return chains;
}

}  // namespace detail

}  // namespace db::dialect
