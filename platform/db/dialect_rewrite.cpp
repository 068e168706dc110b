// The rewrite of the dialect's selects and commands into SQLite's: functions
// with keywords, "top n", running sums, dates in arithmetic, texts joined
// with "+", null and empty-text comparisons, division into fractions,
// updates from a join and reserved words used as names. DDL is parsed in
// dialect_ddl.cpp.

#include "platform/db/dialect_p.h"

#include <QHash>

#include <algorithm>

namespace db::dialect {

using namespace detail;

namespace {

class Rewriter {
public:
    Rewriter(const FolderResolver& resolver, QStringList& folders, const ColumnTypes& columns)
        : names_(resolver, folders), columns_(columns)
    {
    }

    Names& names() { return names_; }

    // Only the table names of a statement mapped: for statements the layer
    // passes on as written.
    Tokens tablesOnly(const Tokens& in)
    {
        Tokens out;
        for (const Token& t : in) {
            const TableRef r = names_.pathTable(t);
            if (r.isValid())
                out += Names::tableTokens(r, t.space);
            else
                out << t;
        }
        return out;
    }

    // A whole select, insert, update, delete or other statement.
    Tokens statement(const Tokens& in)
    {
        statement_ = in;
        sourcesRead_ = false;
        sources_.clear();
        const bool isUpdate = !in.isEmpty() && in.first().isWord("update");
        Tokens out = level(in, isUpdate);
        if (isUpdate) updateFrom(out);
        quoteReservedNames(out);
        return out;
    }

private:
    // One parenthesis level: functions and names rewritten, nested levels
    // done recursively, then the rewrites that need the whole level.
    Tokens level(const Tokens& in, bool updateSet = false)
    {
        Tokens out;
        const int n = in.size();
        int i = 0;
        while (i < n) {
            const Token& t = in[i];
            if (t.kind == Token::Word && i + 1 < n && in[i + 1].isPunct("(")) {
                const int j = matchParen(in, i + 1);
                if (j > 0) {
                    Tokens rep;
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
                    out += level(mid(in, i + 1, j));
                    out << in[j];
                    i = j + 1;
                    continue;
                }
            }
            if (t.kind == Token::Quoted) {
                const TableRef r = names_.pathTable(t);
                if (r.isValid()) {
                    out += Names::tableTokens(r, t.space);
                    ++i;
                    continue;
                }
            }
            if (t.kind == Token::Word && !(out.size() > 0 && out.last().isPunct("."))) {
                const QString w = t.text.toLower();
                if (w == QLatin1String("true") || w == QLatin1String("false")) {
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
                if (w == QLatin1String("exclusive") && !out.isEmpty() &&
                    (out.last().kind == Token::Quoted || (out.last().kind == Token::Word && !isKeyword(out.last())))) {
                    // "from t exclusive": the dialect's request for the
                    // table alone; SQLite's locks are per file.
                    ++i;
                    continue;
                }
            }
            out << t;
            ++i;
        }
        selectScope(out);
        textJoins(out);
        dateArithmetic(out);
        nullComparisons(out, updateSet);
        emptyTextComparisons(out, updateSet);
        floatDivision(out);
        return out;
    }

    // "/" divides into a fraction, also when both sides are integers
    // (SQLite's 7/2 is 3). "a / b" becomes
    // "a * 1.0 / b"; "*" and "/" bind alike from the left, so the factor
    // joins the dividend, whatever stands before it.
    static void floatDivision(Tokens& out)
    {
        const QVector<int> d = depths(out);
        for (int k = static_cast<int>(out.size()) - 1; k > 0; --k) {
            if (d[k] != 0 || !out[k].isPunct("/") || !endsOperand(out[k - 1])) continue;
            Tokens factor;
            put(factor, "* 1.0", out[k].space.isEmpty() ? QString() : out[k].space);
            for (int r = 0; r < factor.size(); ++r) out.insert(k + r, factor[r]);
        }
    }

    // ------------------------------------------------------------ functions

    bool function(const QString& name, const Tokens& inner, Tokens& out)
    {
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

    Tokens arg(const Tokens& t) { return level(t); }

    // if(c, a, b) -> CASE WHEN c THEN a ELSE b END
    bool fnIf(const Tokens& inner, Tokens& out)
    {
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
        const int f = findTopWord(inner, "from");
        if (f != 1 || inner[0].kind != Token::Word) return false;
        static const QHash<QString, QString> formats = {
            {QStringLiteral("year"), QStringLiteral("%Y")},   {QStringLiteral("month"), QStringLiteral("%m")},
            {QStringLiteral("day"), QStringLiteral("%d")},    {QStringLiteral("hour"), QStringLiteral("%H")},
            {QStringLiteral("minute"), QStringLiteral("%M")}, {QStringLiteral("second"), QStringLiteral("%S")},
        };
        const auto it = formats.find(inner[0].text.toLower());
        if (it == formats.end()) return false;
        put(out, made(QStringLiteral("CAST(strftime('%1',").arg(it.value())));
        put(out, arg(mid(inner, f + 1)));
        put(out, ") AS INTEGER)", QString());
        return true;
    }

    // pos(a, b) -> instr(b, a)
    bool fnPos(const Tokens& inner, Tokens& out)
    {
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
        const int s = findTopWord(out, "select");
        if (s < 0) return;
        // "top n": trailing, or right after select (and distinct).
        QString limit;
        {
            const QVector<int> d = depths(out);
            for (int k = s + 1; k + 1 < out.size(); ++k) {
                if (d[k] == 0 && out[k].isWord("top") && out[k + 1].kind == Token::Number) {
                    limit = out[k + 1].text;
                    out.remove(k, 2);
                    break;
                }
            }
        }
        runningSums(out, s);
        if (!limit.isEmpty()) put(out, made(QStringLiteral("LIMIT %1").arg(limit)));
    }

    struct SelectItem {
        Tokens expr;
        QString alias;
    };

    // runsum(x): a running total in the order of the result, as a window
    // over the statement's own order; over groups it runs over the group
    // totals.
    void runningSums(Tokens& out, int s)
    {
        QVector<int> d = depths(out);
        QVector<int> calls;
        int listStart = s + 1;
        if (listStart < out.size() && (out[listStart].isWord("distinct") || out[listStart].isWord("all"))) ++listStart;
        int listEnd = findTopWord(out, "from", s);
        if (listEnd < 0) listEnd = out.size();
        for (int k = listStart; k + 1 < listEnd; ++k) {
            if (d[k] == 0 && out[k].isWord("runsum") && out[k + 1].isPunct("(")) calls << k;
        }
        if (calls.isEmpty()) return;

        QVector<SelectItem> items;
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
                if (usesRunsum || e.isEmpty()) continue;
                if (!window.isEmpty()) put(window, ",", QString());
                put(window, e);
                if (!dir.isEmpty()) put(window, dir);
            }
        }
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

    // ------------------------------------------------------------ text joins

    // "+" joins texts: where either operand of a "+" is text (a quoted
    // text, a cast to char or varchar, a text function, a String column of a
    // table whose definition is known, or a join already made), the "+" is
    // "||". SQLite would add the two as numbers without a word ("SR" + "SS"
    // is 0). A chain is read from the left as it is evaluated: once a join
    // is made, every later "+" of the chain joins too; numbers keep "+".
    void textJoins(Tokens& out)
    {
        bool plus = false;
        for (const Token& t : out) plus = plus || t.isPunct("+");
        if (!plus) return;
        const QVector<Chain> chains = additiveChains(out);
        if (chains.isEmpty()) return;
        Tokens result;
        int pos = 0;
        for (const Chain& c : chains) {
            QVector<Tokens> terms;
            terms << mid(out, c.start, c.ops.first());
            for (int o = 0; o < c.ops.size(); ++o) {
                const int e = o + 1 < c.ops.size() ? c.ops[o + 1] : c.end;
                terms << mid(out, c.ops[o] + 1, e);
            }
            Tokens acc = terms.first();
            bool accText = isText(acc);
            bool accCompound = false;
            bool changed = false;
            for (int o = 0; o < c.ops.size(); ++o) {
                const Token& op = out[c.ops[o]];
                const Tokens& term = terms[o + 1];
                if (op.isPunct("+") && (accText || isText(term))) {
                    Tokens joined = joinOperand(acc, accCompound);
                    put(joined, "||", op.space.isEmpty() ? QStringLiteral(" ") : op.space);
                    Tokens right = joinOperand(term, false);
                    if (right.first().space.isEmpty()) right.first().space = QStringLiteral(" ");
                    joined += right;
                    acc = joined;
                    accText = true;
                    accCompound = false;
                    changed = true;
                } else {
                    acc << op;
                    acc += term;
                    accText = false;
                    accCompound = true;
                }
            }
            if (!changed) continue;
            result += mid(out, pos, c.start);
            result += acc;
            pos = c.end;
        }
        if (pos == 0 && result.isEmpty()) return;
        result += mid(out, pos);
        out = result;
    }

    // An operand of "||" as written, in parentheses where it holds an
    // operator that binds less tightly than "||" does in SQLite (every
    // arithmetic one). The parenthesised part gets the rewrites of its level
    // here, as the outer pass no longer sees it at its depth.
    Tokens joinOperand(const Tokens& term, bool compound)
    {
        const QVector<int> d = depths(term);
        bool wrap = compound;
        for (int k = 0; k < term.size() && !wrap; ++k) {
            const Token& x = term[k];
            wrap = d[k] == 0 && x.kind == Token::Punct && !x.isPunct(".") && !x.isPunct("||") && !x.isPunct("(") &&
                   !x.isPunct(")");
        }
        if (!wrap) return term;
        Tokens inner = term;
        const QString lead = inner.first().space;
        inner.first().space.clear();
        dateArithmetic(inner);
        floatDivision(inner);
        Tokens out;
        put(out, "(", lead);
        put(out, inner, QString());
        put(out, ")", QString());
        return out;
    }

    // True when an operand of "+" is text (see textJoins).
    bool isText(const Tokens& term)
    {
        if (term.isEmpty()) return false;
        if (isSingle(term, Token::String)) return true;
        const QVector<int> d = depths(term);
        for (int k = 0; k < term.size(); ++k) {
            if (d[k] == 0 && term[k].isPunct("||")) return true;
        }
        const Token& first = term.first();
        const int last = static_cast<int>(term.size()) - 1;
        if (first.isPunct("(") && matchParen(term, 0) == last) return isText(mid(term, 1, last));
        if (first.kind == Token::Word && term.size() > 2 && term[1].isPunct("(") && matchParen(term, 1) == last) {
            const QString name = first.text.toLower();
            if (isTextFunction(name)) return true;
            if (name != QLatin1String("cast")) return false;
            // cast(x as char) without a size, as the rewrite leaves it.
            const Tokens inner = mid(term, 2, last);
            const int as = castAs(inner);
            return as > 0 && as + 1 < inner.size() &&
                   (inner[as + 1].isWord("text") || inner[as + 1].isWord("char") || inner[as + 1].isWord("varchar"));
        }
        return isColumnRef(term) && stringColumn(term);
    }

    // A String column of a table of the statement whose definition is known:
    // by its qualifier (alias or table name) or, without one, the first
    // table that has it.
    bool stringColumn(const Tokens& ref)
    {
        if (!columns_) return false;
        if (!sourcesRead_) {
            sourcesRead_ = true;
            collectSources(statement_);
        }
        const QString qualifier = ref.size() == 3 ? nameOf(ref[0]) : QString();
        const QString column = nameOf(ref.last());
        for (const Source& s : sources_) {
            if (!qualifier.isEmpty() && s.key.compare(qualifier, Qt::CaseInsensitive) != 0) continue;
            if (!s.table.isValid()) {
                if (qualifier.isEmpty()) continue;
                return false;
            }
            const FieldDef f = columns_(s.table, column);
            if (f.type != FieldType::Invalid || !qualifier.isEmpty()) return f.type == FieldType::String;
        }
        return false;
    }

    // The tables every select (and the update or delete) of the statement
    // names, outer ones first.
    void collectSources(const Tokens& t)
    {
        if (t.isEmpty()) return;
        const Token& first = t.first();
        if (first.isWord("select") || first.isWord("delete") || first.isWord("insert") || first.isWord("update")) {
            const QVector<int> d = depths(t);
            if (first.isWord("update") && t.size() > 1) {
                Source target;
                target.table = names_.table(t[1]);
                target.key = target.table.name;
                int k = 2;
                if (k < t.size() && t[k].isWord("as")) ++k;
                if (k < t.size() && isName(t[k]) && !t[k].isWord("set")) target.key = nameOf(t[k]);
                if (target.table.isValid()) sources_ << target;
            }
            for (int k = 0; k < t.size(); ++k) {
                if (d[k] == 0 && t[k].isWord("from")) sources_ += fromClause(t, k + 1, names_);
            }
        }
        for (int k = 0; k < t.size(); ++k) {
            if (!t[k].isPunct("(")) continue;
            const int close = matchParen(t, k);
            if (close < 0) return;
            collectSources(mid(t, k + 1, close));
            k = close;
        }
    }

    // ------------------------------------------------------------ dates

    // Date arithmetic: in a chain of "+" and "-" with an operand that is a
    // date, the operations go through dateplus()/dateminus(), which count
    // days between dates and fall back to plain arithmetic on numbers.
    void dateArithmetic(Tokens& out)
    {
        const QVector<Chain> chains = additiveChains(out);
        if (chains.isEmpty()) return;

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

    // "x = null" and "x <> null" test for null in the dialect: IS NULL and
    // IS NOT NULL. The assignments of an update's set list stay.
    void nullComparisons(Tokens& out, bool updateSet)
    {
        const QVector<int> d = depths(out);
        int setStart = -1;
        int setEnd = out.size();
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
            if (d[k] == 0 && (eq || ne) && k + 1 < out.size() && out[k + 1].isWord("null") &&
                !(setStart >= 0 && k > setStart && k < setEnd)) {
                put(result, eq ? "IS NULL" : "IS NOT NULL", t.space.isEmpty() ? QStringLiteral(" ") : t.space);
                ++k;
                continue;
            }
            result << t;
        }
        out = result;
    }

    // "x = ''": a text never written is null in SQLite, and the dialect reads
    // it as blank. "x = ''" becomes "(x = '' OR x IS NULL)"; "x <> ''"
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
            if (!inSet && t.isPunct("=") && k + 1 < out.size() && isEmptyText(out[k + 1])) {
                const int from = operandStart(out, k - 1);
                // The operand must not continue an expression ("a + b = ''").
                if (from >= 0 && (from == 0 || !endsOperand(out[from - 1]) || isKeyword(out[from - 1]))) {
                    const Tokens column = out.mid(from, k - from);
                    const QString lead = column.first().space;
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

    // The dialect's "update t [a] set a.x=b.y from t a left join u b on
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
        if (set < 2) return;
        const int from = findTopWord(out, "from", set + 1);
        if (from < 0) return;
        const int where = findTopWord(out, "where", from + 1);
        const Tokens target = mid(out, 1, set);
        // The target: a name (schema.name) and an optional alias.
        int n = 1;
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
            if (eq < 1 || eq + 1 >= a.size()) return;
            // "a.x" or "x": the column of the target.
            const Tokens column = mid(a, 0, eq);
            if (!(column.size() == 1 || (column.size() == 3 && column[1].isPunct(".")))) return;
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
            put(rep, made(QStringLiteral("= \"upd__v\".\"v%1\"").arg(i + 1)));
        }
        put(rep, "FROM (SELECT");
        const Tokens self = alias.isEmpty() ? table : Tokens{madeToken(Token::Quoted, quoteName(alias))};
        put(rep, self);
        put(rep, ".rowid AS \"upd__rid\"", QString());
        for (int i = 0; i < assignments.size(); ++i) {
            put(rep, ",", QString());
            put(rep, assignments[i].second);
            put(rep, made(QStringLiteral("AS \"v%1\"").arg(i + 1)));
        }
        put(rep, "FROM");
        put(rep, mid(out, from + 1));
        put(rep, ") AS \"upd__v\" WHERE \"upd__t\".rowid = \"upd__v\".\"upd__rid\"", QString());
        out = rep;
    }

    // ------------------------------------------------------------ names

    // Words that the dialect lets stand as names but SQLite reserves (or
    // would read as its functions): quoted where they are names.
    void quoteReservedNames(Tokens& t)
    {
        for (int k = 0; k < t.size(); ++k) {
            Token& tok = t[k];
            if (tok.kind != Token::Word || tok.made || !isReservedName(tok.text)) continue;
            const Token* prev = k > 0 ? &t[k - 1] : nullptr;
            const Token* next = k + 1 < t.size() ? &t[k + 1] : nullptr;
            const QString w = tok.text.toLower();
            bool name = false;
            if (prev && prev->isPunct(".")) {
                name = true;
            } else if (w == QLatin1String("order") || w == QLatin1String("group")) {
                name = !(next && next->isWord("by"));
            } else if (w == QLatin1String("desc") || w == QLatin1String("asc")) {
                name = !(prev && endsOperand(*prev));
            } else if (w == QLatin1String("left") || w == QLatin1String("right")) {
                name = !(next && (next->isWord("join") || next->isWord("outer") || next->isPunct("(")));
            } else if (w == QLatin1String("limit")) {
                name = !(next && (next->kind == Token::Number || next->kind == Token::Param));
            } else {
                // date, time, timestamp, total: names unless called, or
                // written as a type after a column name.
                name = !(next && next->isPunct("(")) && !(prev && prev->kind == Token::Word && !isKeyword(*prev));
            }
            if (name) tok.text = quoteName(tok.text);
        }
    }

    Names names_;
    const ColumnTypes& columns_;
    Tokens statement_;  // as written, for the tables it names
    bool sourcesRead_ = false;
    QVector<Source> sources_;
};
}  // namespace

// ---------------------------------------------------------------- entry points

namespace {

// Whether a statement beginning with WITH is a select: its own statement,
// after the common table expressions (whose selects are in brackets), is the
// first of these words outside brackets.
bool withSelects(const Tokens& tokens)
{
    int first = -1;
    bool selects = false;
    for (const char* word : {"select", "values", "insert", "replace", "update", "delete"}) {
        const int at = findTopWord(tokens, word, 1);
        if (at > 0 && (first < 0 || at < first)) {
            first = at;
            selects = qstrcmp(word, "select") == 0 || qstrcmp(word, "values") == 0;
        }
    }
    return selects;
}

}  // namespace

Rewritten rewriteStatement(const QString& statement, const FolderResolver& resolver, const ColumnTypes& columns)
{
    Rewritten r;
    r.text = statement.trimmed();
    Tokens tokens = tokenize(statement);
    while (!tokens.isEmpty() && tokens.last().isPunct(";")) tokens.removeLast();
    if (tokens.isEmpty()) return r;
    Rewriter rw(resolver, r.folders, columns);
    const Token& first = tokens.first();

    if (first.isWord("create") || first.isWord("alter") || first.isWord("drop") || first.isWord("repair")) {
        Rewritten ddl = r;
        Names ddlNames(resolver, ddl.folders);
        if (parseDdl(tokens, ddlNames, &ddl)) return ddl;
        // Not understood: passed on as written, its tables mapped.
        r.kind = Kind::Command;
        r.sql = joinTokens(rw.tablesOnly(tokens)).trimmed();
        return r;
    }

    if (first.isWord("select")) {
        const int into = findTopWord(tokens, "into");
        if (into > 0 && into + 1 < tokens.size()) {
            const TableRef target = rw.names().table(tokens[into + 1]);
            if (target.isValid()) {
                r.kind = Kind::SelectInto;
                r.table = target;
                tokens.remove(into, 2);
                r.sql = joinTokens(rw.statement(tokens)).trimmed();
                return r;
            }
        }
        r.kind = Kind::Query;
    } else if (first.isWord("with") && withSelects(tokens)) {
        r.kind = Kind::Query;
    } else if (first.isWord("pragma") && std::none_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.isPunct("="); })) {
        // A pragma that reads a setting gives it as a row, as a select does,
        // so that a caller can read a setting and put it back.
        r.kind = Kind::Query;
    } else {
        r.kind = Kind::Command;
    }
    r.sql = joinTokens(rw.statement(tokens)).trimmed();
    return r;
}

QVector<Rewritten> rewriteScript(const QString& script, const FolderResolver& resolver, const ColumnTypes& columns)
{
    QVector<Rewritten> out;
    for (const QString& s : splitStatements(script)) out << rewriteStatement(s, resolver, columns);
    return out;
}

QString toSqlite(const QString& statement, const FolderResolver& resolver, const ColumnTypes& columns)
{
    return rewriteStatement(statement, resolver, columns).sql;
}

}  // namespace db::dialect
