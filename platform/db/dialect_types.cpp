// The types of result columns. A column takes its type from the table
// definition of the field it comes from, or from its expression as written;
// never from the rows the result happens to hold, so that a column reads the
// same on every row and on an empty result (a Float column whose first row
// is null is still a Float; a text that looks like a date is still text).

#include "platform/db/dialect_p.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>

namespace db::dialect {

using namespace detail;

namespace {

FieldDef typeHint(FieldType type, int size = 0)
{
    FieldDef f;
    f.type = type;
    f.size = size;
    const QString name = fieldTypeName(type);
    const bool sized = type == FieldType::BCD || (type == FieldType::String && size > 0);
    f.typeText = sized ? QStringLiteral("%1(%2)").arg(name).arg(size) : name;
    return f;
}

FieldDef text(int size = 0)
{
    return typeHint(FieldType::String, std::max(0, size));
}

// A null as written: no type of its own, the others' where it meets them.
FieldDef nullHint()
{
    FieldDef f;
    f.typeText = QStringLiteral("null");
    return f;
}

bool isNullHint(const FieldDef& f)
{
    return f.type == FieldType::Invalid && f.typeText == QLatin1String("null");
}

bool hinted(const FieldDef& f)
{
    return f.type != FieldType::Invalid;
}

bool integral(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::LargeInt || t == FieldType::AutoInc;
}

bool fractional(FieldType t)
{
    return t == FieldType::Float || t == FieldType::BCD;
}

// Booleans are 0 and 1 in arithmetic.
bool wholeNumber(FieldType t)
{
    return integral(t) || t == FieldType::Boolean;
}

bool numeric(FieldType t)
{
    return wholeNumber(t) || fractional(t);
}

bool temporal(FieldType t)
{
    return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time;
}

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}

// A number as written: "0.00" is a BCD value with two decimals, past the
// decimals BCD holds a Float; without a point an Integer.
FieldDef numberHint(const QString& literal)
{
    if (literal.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return typeHint(FieldType::Float);
    const int dot = static_cast<int>(literal.indexOf(QLatin1Char('.')));
    if (dot < 0) return typeHint(FieldType::Integer);
    const int decimals = static_cast<int>(literal.size()) - dot - 1;
    return decimals <= 4 ? typeHint(FieldType::BCD, decimals) : typeHint(FieldType::Float);
}

// A parameter carries its type letter: ":cName" text, ":nAmount" a number,
// ":dDate1" a date, ":lPosted" a Boolean.
FieldDef paramHint(const QString& param)
{
    if (param.size() < 3 || !param[2].isUpper()) return FieldDef();
    switch (param[1].unicode()) {
        case 'c':
            return text();
        case 'n':
            return typeHint(FieldType::Float);
        case 'd':
            return typeHint(FieldType::Date);
        case 'l':
            return typeHint(FieldType::Boolean);
        default:
            return FieldDef();
    }
}

// One type for two values of one column (the branches of if() and case,
// the arguments of coalesce(), the parts of a union): the longer text, the
// more decimals, Float over BCD over Integer, a date-time over a date. Beside
// a value of unknown type an Integer is no safe guess (the other may hold
// fractions an Integer field would drop): a number is a Float. Values that
// do not mix are text, which shows every value.
FieldDef unify(const FieldDef& a, const FieldDef& b)
{
    if (isNullHint(a)) return b;
    if (isNullHint(b)) return a;
    if (!hinted(a) || !hinted(b)) {
        const FieldDef& known = hinted(a) ? a : b;
        if (!hinted(known)) return FieldDef();
        return wholeNumber(known.type) ? typeHint(FieldType::Float) : known;
    }
    if (a.type == b.type) {
        if (a.type == FieldType::String) return text(a.size == 0 || b.size == 0 ? 0 : std::max(a.size, b.size));
        if (a.type == FieldType::BCD) return a.size >= b.size ? a : b;
        return a.type == FieldType::AutoInc ? typeHint(FieldType::Integer) : a;
    }
    if (numeric(a.type) && numeric(b.type)) {
        if (a.type == FieldType::Float || b.type == FieldType::Float) return typeHint(FieldType::Float);
        if (a.type == FieldType::BCD || b.type == FieldType::BCD) {
            return typeHint(FieldType::BCD, std::max(a.type == FieldType::BCD ? a.size : 0,
                                                     b.type == FieldType::BCD ? b.size : 0));
        }
        return typeHint(FieldType::Integer);
    }
    if ((a.type == FieldType::Date && b.type == FieldType::DateTime) ||
        (a.type == FieldType::DateTime && b.type == FieldType::Date)) {
        return typeHint(FieldType::DateTime);
    }
    return text();
}

// Arithmetic other than on dates: an Integer over whole numbers, else a Float
// (a value of unknown type included: a number, and a Float drops nothing).
FieldDef arithmetic(const FieldDef& a, const FieldDef& b)
{
    return wholeNumber(a.type) && wholeNumber(b.type) ? typeHint(FieldType::Integer) : typeHint(FieldType::Float);
}

bool isNullWord(const Tokens& t)
{
    return t.size() == 1 && t.first().isWord("null");
}

// Depth of each token, "case" ... "end" counted as parentheses are.
QVector<int> caseDepths(const Tokens& t)
{
    QVector<int> d(t.size());
    int depth = 0;
    for (int i = 0; i < t.size(); ++i) {
        if ((t[i].isPunct(")") || t[i].isWord("end")) && depth > 0) --depth;
        d[i] = depth;
        if (t[i].isPunct("(") || t[i].isWord("case")) ++depth;
    }
    return d;
}

// Pieces of t split at binary operators at depth 0 (of caseDepths); ops
// receives the operators.
QVector<Tokens> splitOperators(const Tokens& t, std::initializer_list<const char*> operators, QStringList* ops)
{
    const QVector<int> d = caseDepths(t);
    QVector<Tokens> parts(1);
    for (int k = 0; k < t.size(); ++k) {
        bool split = false;
        if (d[k] == 0 && k > 0 && endsOperand(t[k - 1]) && !parts.last().isEmpty()) {
            for (const char* op : operators) split = split || t[k].isPunct(op);
        }
        if (split) {
            *ops << t[k].text;
            parts.append(Tokens());
            continue;
        }
        parts.last() << t[k];
    }
    return parts;
}

// The types of the result columns of a select, read from the statement as
// written.
class ResultTypes {
public:
    ResultTypes(const ColumnTypes& columns, const ResultTypes* outer = nullptr) : columns_(columns), outer_(outer) {}

    // A select, compound or not: each column has the type its parts share.
    QVector<FieldDef> compound(const Tokens& t)
    {
        const QVector<int> d = depths(t);
        QVector<Tokens> parts(1);
        for (int k = 0; k < t.size(); ++k) {
            if (d[k] == 0 && (t[k].isWord("union") || t[k].isWord("except") || t[k].isWord("intersect"))) {
                if (k + 1 < t.size() && (t[k + 1].isWord("all") || t[k + 1].isWord("distinct"))) ++k;
                parts.append(Tokens());
                continue;
            }
            parts.last() << t[k];
        }
        if (parts.first().isEmpty() || !parts.first().first().isWord("select")) return {};
        QVector<FieldDef> out = select(parts.first());
        for (int p = 1; p < parts.size(); ++p) {
            if (parts[p].isEmpty() || !parts[p].first().isWord("select")) return {};
            ResultTypes part(columns_, outer_);
            const QVector<FieldDef> more = part.select(parts[p]);
            if (more.size() != out.size()) return {};
            for (int c = 0; c < out.size(); ++c) {
                if (out[c].name == QLatin1String("*")) continue;
                FieldDef f = unify(out[c], more[c]);
                f.name = out[c].name;
                out[c] = f;
            }
        }
        for (FieldDef& f : out) {
            if (isNullHint(f)) f.typeText.clear();
        }
        return out;
    }

private:
    // One select of a compound: tokens from its "select" on.
    QVector<FieldDef> select(const Tokens& t)
    {
        sources_.clear();
        subqueryTypes_.clear();
        int k = 1;
        while (k < t.size()) {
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
        const int from = findTopWord(t, "from", end);
        if (from >= 0) sources_ = fromClause(t, from + 1, names_);
        subqueryTypes_.resize(sources_.size());
        QVector<FieldDef> out;
        for (const Tokens& item : splitCommas(mid(t, k, end))) out << entry(item);
        return out;
    }

    FieldDef entry(Tokens item)
    {
        const int n = item.size();
        if (n > 0 && item.last().isPunct("*") && (n == 1 || (n >= 3 && item[n - 2].isPunct(".")))) {
            FieldDef star;
            star.name = QStringLiteral("*");
            return star;
        }
        QString alias;
        if (n >= 3 && item[n - 2].isWord("as") &&
            (item.last().kind == Token::Word || item.last().kind == Token::Quoted)) {
            alias = nameOf(item.last());
            item.resize(n - 2);
        } else if (n >= 2 && isName(item.last()) && endsOperand(item[n - 2])) {
            alias = nameOf(item.last());
            item.resize(n - 1);
        }
        FieldDef f = expr(item);
        if (f.type == FieldType::AutoInc) f = typeHint(FieldType::Integer);
        f.defaultValue = QString();
        if (!alias.isEmpty())
            f.name = alias;
        else if (isColumnRef(item))
            f.name = nameOf(item.last());
        else
            f.name.clear();
        return f;
    }

    FieldDef expr(const Tokens& t)
    {
        if (t.isEmpty()) return FieldDef();
        if (t.first().isWord("not") || t.first().isWord("exists")) return typeHint(FieldType::Boolean);
        static const char* const kBooleanWords[] = {"and", "or", "is", "like", "glob", "between", "in", "not"};
        static const char* const kComparisons[] = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
        const QVector<int> d = caseDepths(t);
        for (int k = 0; k < t.size(); ++k) {
            if (d[k] != 0) continue;
            for (const char* w : kBooleanWords) {
                if (t[k].isWord(w)) return typeHint(FieldType::Boolean);
            }
            for (const char* p : kComparisons) {
                if (t[k].isPunct(p)) return typeHint(FieldType::Boolean);
            }
        }
        return additive(t);
    }

    // A chain of "+" and "-", read from the left as it is evaluated: "+"
    // beside a text joins texts (as the rewrite makes it "||"); where an
    // operand is a date as written (the rewrite then counts days), a date
    // moved by days is a date and the days between two dates a number;
    // anything else is arithmetic.
    FieldDef additive(const Tokens& t)
    {
        QStringList ops;
        const QVector<Tokens> terms = splitOperators(t, {"+", "-"}, &ops);
        if (terms.size() == 1) return multiplicative(t);
        QVector<FieldDef> types;
        bool dates = false;
        for (const Tokens& term : terms) {
            types << multiplicative(term);
            dates = dates || dateLike(term);
        }
        auto isDate = [&](int i) {
            return temporal(types[i].type) || (!hinted(types[i]) && dateLike(terms[i]));
        };
        auto dateOf = [&](int i) { return hinted(types[i]) ? types[i] : typeHint(FieldType::Date); };
        FieldDef acc = types.first();
        bool accDate = isDate(0);
        if (accDate) acc = dateOf(0);
        for (int o = 0; o < ops.size(); ++o) {
            const bool plus = ops[o] == QLatin1String("+");
            const FieldDef& term = types[o + 1];
            if (plus && (isTextType(acc.type) || isTextType(term.type))) {
                const bool sized = acc.type == FieldType::String && term.type == FieldType::String && acc.size > 0 &&
                                   term.size > 0;
                acc = text(sized ? acc.size + term.size : 0);
                accDate = false;
                continue;
            }
            if (dates) {
                const bool termDate = isDate(o + 1);
                if (accDate && termDate) {
                    const bool times = acc.type == FieldType::DateTime || term.type == FieldType::DateTime;
                    acc = typeHint(!plus && !times ? FieldType::Integer : FieldType::Float);
                    accDate = false;
                } else if (accDate) {
                    // A date moved by days.
                } else if (termDate && plus) {
                    acc = dateOf(o + 1);
                    accDate = true;
                } else {
                    acc = arithmetic(acc, term);
                }
                continue;
            }
            acc = arithmetic(acc, term);
        }
        return acc;
    }

    // "*", "/" and "%": a number; "/" divides into fractions.
    FieldDef multiplicative(const Tokens& t)
    {
        QStringList ops;
        const QVector<Tokens> factors = splitOperators(t, {"*", "/", "%"}, &ops);
        if (factors.size() == 1) return concatenation(t);
        if (ops.contains(QStringLiteral("/"))) return typeHint(FieldType::Float);
        FieldDef acc = concatenation(factors.first());
        for (int i = 1; i < factors.size(); ++i) acc = arithmetic(acc, concatenation(factors[i]));
        return acc;
    }

    // "||": a text.
    FieldDef concatenation(const Tokens& t)
    {
        QStringList ops;
        const QVector<Tokens> parts = splitOperators(t, {"||"}, &ops);
        if (parts.size() == 1) return operand(t);
        int size = 0;
        for (const Tokens& p : parts) {
            const FieldDef f = operand(p);
            if (f.type != FieldType::String || f.size <= 0) return text();
            size += f.size;
        }
        return text(size);
    }

    FieldDef operand(const Tokens& t)
    {
        if (t.isEmpty()) return FieldDef();
        const Token& first = t.first();
        const int last = static_cast<int>(t.size()) - 1;
        if (first.isPunct("-") || first.isPunct("+")) {
            const FieldDef h = operand(mid(t, 1));
            return numeric(h.type) ? (h.type == FieldType::Boolean ? typeHint(FieldType::Integer) : h)
                                   : typeHint(FieldType::Float);
        }
        if (t.size() == 1) {
            switch (first.kind) {
                case Token::Number:
                    return numberHint(first.text);
                case Token::String:
                    return text(std::max(1, static_cast<int>(first.unquoted().size())));
                case Token::Quoted:
                    return column(QString(), first.unquoted());
                case Token::Param:
                    return paramHint(first.text);
                case Token::Word:
                    if (first.isWord("true") || first.isWord("false")) return typeHint(FieldType::Boolean);
                    if (first.isWord("current_date")) return typeHint(FieldType::Date);
                    if (first.isWord("current_timestamp")) return typeHint(FieldType::DateTime);
                    if (first.isWord("current_time")) return typeHint(FieldType::Time);
                    if (first.isWord("null")) return nullHint();
                    return isName(first) ? column(QString(), first.text) : FieldDef();
                default:
                    return FieldDef();
            }
        }
        if (isColumnRef(t)) return column(nameOf(t[0]), nameOf(t[2]));
        if (first.isPunct("(") && matchParen(t, 0) == last) {
            const Tokens inner = mid(t, 1, last);
            if (!inner.isEmpty() && inner.first().isWord("select")) {
                ResultTypes sub(columns_, this);
                const QVector<FieldDef> types = sub.compound(inner);
                return types.size() == 1 ? types.first() : FieldDef();
            }
            return expr(inner);
        }
        if (first.isWord("case") && t.last().isWord("end") && caseDepths(t).value(last) == 0) return caseType(t);
        if (first.kind == Token::Word && t[1].isPunct("(") && matchParen(t, 1) == last)
            return function(first.text.toLower(), mid(t, 2, last));
        return FieldDef();
    }

    // The values of if() and case: nulls leave the type to the others.
    FieldDef branches(const QVector<Tokens>& values)
    {
        FieldDef acc = nullHint();
        for (const Tokens& v : values) {
            const FieldDef f = isNullWord(v) ? nullHint() : expr(v);
            acc = unify(acc, f);
        }
        return acc;
    }

    // case [x] when a then b ... [else c] end: the type of its values.
    FieldDef caseType(const Tokens& t)
    {
        const QVector<int> d = caseDepths(t);
        QVector<Tokens> values;
        bool inValue = false;
        for (int k = 1; k + 1 < t.size(); ++k) {
            if (d[k] == 1 && (t[k].isWord("when") || t[k].isWord("then") || t[k].isWord("else"))) {
                inValue = !t[k].isWord("when");
                if (inValue) values.append(Tokens());
                continue;
            }
            if (inValue) values.last() << t[k];
        }
        return branches(values);
    }

    FieldDef function(const QString& name, Tokens inner)
    {
        auto is = [&](std::initializer_list<const char*> names) {
            for (const char* n : names) {
                if (name == QLatin1String(n)) return true;
            }
            return false;
        };
        if (name == QLatin1String("cast")) return castType(inner);
        const QVector<Tokens> args = splitCommas(inner);
        if (name == QLatin1String("if")) {
            if (args.size() != 2 && args.size() != 3) return FieldDef();
            return branches(args.mid(1));
        }
        if (is({"coalesce", "ifnull"})) return branches(args);
        if (name == QLatin1String("nullif")) return args.isEmpty() ? FieldDef() : expr(args.first());
        if (is({"count", "length", "instr", "pos", "unicode", "lastautoinc", "sign", "extract"}))
            return typeHint(FieldType::Integer);
        if (is({"total", "avg", "round", "julianday"})) return typeHint(FieldType::Float);
        if (is({"date"})) return typeHint(FieldType::Date);
        if (is({"datetime"})) return typeHint(FieldType::DateTime);
        if (is({"time"})) return typeHint(FieldType::Time);
        if (name == QLatin1String("bcdround")) {
            const int scale = args.size() == 2 && isSingle(args[1], Token::Number) ? args[1].first().text.toInt() : -1;
            return scale >= 0 && scale <= 4 ? typeHint(FieldType::BCD, scale) : typeHint(FieldType::Float);
        }
        if (is({"upper", "lower", "trim", "ltrim", "rtrim"})) {
            // trim(both c from s): the text is after "from".
            const int from = findTopWord(inner, "from");
            const FieldDef s = expr(from >= 0 ? mid(inner, from + 1) : args.value(0));
            return text(s.type == FieldType::String ? s.size : 0);
        }
        if (is({"left", "right", "substring", "substr", "tochar"})) {
            // The length when written as a number: left(s, 3), substring(s
            // from 2 for 3), substr(s, 2, 3), tochar(x, 10).
            Tokens length;
            const int forWord = findTopWord(inner, "for");
            if (forWord >= 0)
                length = mid(inner, forWord + 1);
            else if ((is({"left", "right", "tochar"}) && args.size() == 2) || args.size() == 3)
                length = args.last();
            return text(isSingle(length, Token::Number) ? length.first().text.toInt() : 0);
        }
        if (isTextFunction(name) ||
            is({"strftime", "printf", "format", "char", "hex", "quote", "group_concat", "string_agg", "concat",
                "concat_ws", "soundex", "typeof"})) {
            return text();
        }
        if (!inner.isEmpty() && (inner.first().isWord("distinct") || inner.first().isWord("all"))) inner.removeFirst();
        const QVector<Tokens> values = splitCommas(inner);
        if (is({"max", "min"}) && values.size() > 1) return branches(values);
        if (values.size() != 1) return FieldDef();
        if (is({"sum", "runsum"})) {
            // sum() gives an integer over integers, a real number otherwise.
            const FieldDef x = expr(values.first());
            return wholeNumber(x.type) ? typeHint(FieldType::Integer) : typeHint(FieldType::Float);
        }
        if (is({"max", "min"})) return expr(values.first());
        if (name == QLatin1String("abs")) {
            const FieldDef x = expr(values.first());
            return numeric(x.type) && x.type != FieldType::Boolean ? x : typeHint(FieldType::Float);
        }
        return FieldDef();
    }

    // cast(x as type): the type the rewrite gives the value.
    static FieldDef castType(const Tokens& inner)
    {
        const int as = castAs(inner);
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
        if (is({"char", "varchar", "character"})) return text(sizes.size() == 1 ? sizes.first().toInt() : 0);
        if (is({"decimal", "numeric", "bcd", "money"})) {
            const int scale = type == QLatin1String("money") ? 2 : sizes.size() == 2 ? sizes[1].toInt() : -1;
            return scale >= 0 && scale <= 4 ? typeHint(FieldType::BCD, scale) : typeHint(FieldType::Float);
        }
        if (is({"float", "double", "real"})) return typeHint(FieldType::Float);
        if (is({"integer", "int", "smallint", "largeint", "bigint"})) return typeHint(FieldType::Integer);
        if (is({"boolean"})) return typeHint(FieldType::Boolean);
        if (is({"memo", "text"})) return typeHint(FieldType::Memo);
        return FieldDef();
    }

    // A column of the select's tables, by its qualifier (alias or table
    // name) or, without one, the first table that has it; then the tables
    // of the select around a subquery. A Memo here may be a column SQL made
    // without a declared type: it says nothing.
    FieldDef column(const QString& qualifier, const QString& name) const
    {
        for (int i = 0; i < sources_.size(); ++i) {
            const Source& s = sources_[i];
            if (!qualifier.isEmpty() && s.key.compare(qualifier, Qt::CaseInsensitive) != 0) continue;
            FieldDef f;
            if (s.table.isValid()) {
                if (columns_) f = columns_(s.table, name);
                if (f.type == FieldType::Memo) f = FieldDef();
            } else if (!s.subquery.isEmpty()) {
                f = subqueryColumn(i, name);
            }
            if (hinted(f) || !qualifier.isEmpty()) return f;
        }
        return outer_ ? outer_->column(qualifier, name) : FieldDef();
    }

    // A column of a subquery of the from clause, typed as its select types it.
    FieldDef subqueryColumn(int source, const QString& name) const
    {
        std::optional<QVector<FieldDef>>& types = subqueryTypes_[source];
        if (!types) {
            ResultTypes sub(columns_);
            types = sub.compound(sources_[source].subquery);
        }
        for (const FieldDef& f : *types) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) return f;
        }
        return FieldDef();
    }

    const ColumnTypes& columns_;
    const ResultTypes* outer_;
    FolderResolver noResolver_;
    QStringList folders_;
    Names names_{noResolver_, folders_};
    QVector<Source> sources_;
    mutable QVector<std::optional<QVector<FieldDef>>> subqueryTypes_;
};

// The hint of each result column from the items of the select list: items
// before a "*" by position from the start, those after it from the end. An
// item named otherwise than its column is left out.
QVector<FieldDef> alignHints(const QVector<FieldDef>& items, const QStringList& columns)
{
    QVector<FieldDef> out(columns.size());
    int firstStar = -1;
    int lastStar = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].name != QLatin1String("*")) continue;
        if (firstStar < 0) firstStar = i;
        lastStar = i;
    }
    if (firstStar < 0 && items.size() != columns.size()) return out;
    auto place = [&](int item, int column) {
        if (column < 0 || column >= columns.size()) return;
        const FieldDef& h = items[item];
        if (!h.name.isEmpty() && h.name.compare(columns[column], Qt::CaseInsensitive) != 0) return;
        out[column] = h;
    };
    for (int i = 0; i < (firstStar < 0 ? items.size() : firstStar); ++i) place(i, i);
    if (firstStar >= 0) {
        for (int i = lastStar + 1; i < items.size(); ++i)
            place(i, static_cast<int>(columns.size() - (items.size() - i)));
    }
    return out;
}

QString utf8(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

}  // namespace

QVector<FieldDef> resultColumnHints(const QString& script, const ColumnTypes& columns)
{
    const QStringList statements = splitStatements(script);
    for (int i = static_cast<int>(statements.size()) - 1; i >= 0; --i) {
        const Tokens t = tokenize(statements[i]);
        if (t.isEmpty() || !t.first().isWord("select")) continue;
        ResultTypes types(columns);
        return types.compound(t);
    }
    return {};
}

QVector<FieldDef> resultColumnTypes(sqlite3_stmt* statement, const QString& script, const ColumnTypes& columns)
{
    const int count = sqlite3_column_count(statement);
    QStringList names;
    for (int i = 0; i < count; ++i) names << utf8(sqlite3_column_name(statement, i));
    const QVector<FieldDef> hints = alignHints(resultColumnHints(script, columns), names);
    QVector<FieldDef> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const FieldDef& hint = hints[i];
        FieldDef f;
        const QString schema = utf8(sqlite3_column_database_name(statement, i));
        const QString table = utf8(sqlite3_column_table_name(statement, i));
        const QString origin = utf8(sqlite3_column_origin_name(statement, i));
        if (columns && !schema.isEmpty() && !table.isEmpty() && !origin.isEmpty()) {
            TableRef ref;
            ref.schema = schema;
            ref.name = table;
            ref.memory = schema == QLatin1String("mem");
            f = columns(ref, origin);
            // A Memo here may be a column SQL made without a declared type:
            // its expression knows better.
            if (f.type == FieldType::Memo && hinted(hint)) f = FieldDef();
        }
        if (!hinted(f)) f = hint;
        if (!hinted(f)) {
            const QString declared = utf8(sqlite3_column_decltype(statement, i));
            if (!declared.trimmed().isEmpty()) f = field(names[i], fieldTypeOfDeclared(declared));
        }
        // Nothing says more: text shows every value.
        if (!hinted(f)) f = text();
        f.name = names[i];
        f.defaultValue = QString();
        out << f;
    }
    return out;
}

QString declaredResultType(const FieldDef& column)
{
    switch (column.type) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Invalid:
            return QStringLiteral("TEXT");
        default:
            return declaredType(column);
    }
}

ColumnTypes columnTypes(Connection& conn)
{
    auto cache = std::make_shared<QHash<QString, std::optional<TableDef>>>();
    Connection* c = &conn;
    return [c, cache](const TableRef& t, const QString& column) {
        const QString schema = t.schema.toLower();
        const bool memory = t.memory || schema == QLatin1String("mem");
        // The folder's own tables are one whether named plainly or by the
        // schema SQLite reports.
        const bool own = t.folder.isEmpty() && (schema.isEmpty() || schema == QLatin1String("main") ||
                                                schema == QLatin1String("sec"));
        const QString key = (memory ? QStringLiteral("mem") : own ? QString() : schema) + QLatin1Char('|') + t.folder +
                            QLatin1Char('|') + t.name.toLower();
        auto it = cache->find(key);
        if (it == cache->end()) {
            std::optional<TableDef> def;
            try {
                if (memory) {
                    def = readTableDef(*c, QStringLiteral("\\memory\\") + t.name);
                } else if (!t.folder.isEmpty() && canonicalFolder(t.folder) != c->folder()) {
                    const auto there = Connection::forFolder(t.folder);
                    def = readTableDef(*there, t.name);
                } else if (schema == QLatin1String("prg")) {
                    if (!Session::programDir().isEmpty()) {
                        const auto program = Connection::forFolder(Session::programDir());
                        def = readTableDef(*program, t.name);
                    }
                } else if (!t.folder.isEmpty() || schema.isEmpty() || schema == QLatin1String("main") ||
                           schema == QLatin1String("sec")) {
                    def = readTableDef(*c, t.name);
                }
            } catch (const Error&) {
                def.reset();
            }
            it = cache->insert(key, def);
        }
        const FieldDef* f = *it ? (*it)->findField(column) : nullptr;
        return f ? *f : FieldDef();
    };
}

}  // namespace db::dialect
