/*
 * Parses filter text into a tree of shared, unchanging nodes, binds its field names to row
 * columns, then evaluates it against a row in memory or writes it as a SQL condition with
 * parameters. While parsing, the field is put on the left, and comparisons with Null become null
 * tests. Binding converts constants to the column's storage form and decides some comparisons on
 * the spot. The in-memory and SQL forms are kept to the same rules: a null text reads as '' and a
 * null Boolean as False, and no term yields SQL NULL. Both matches and toSql read the columns that
 * bind fills in.
 */
#include "platform/db/filterexpr.h"

#include "platform/db/error.h"
#include "platform/db/schema.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db {

// Const uses constValue; And, Or and Not use kids; the three test kinds use operands a and b.
// Nodes are shared and are not changed once built, so bind works on copies.
struct FilterExpr::Node {
    enum Kind { Const, And, Or, Not, Compare, IsNull, IsNotNull };
    struct Operand {
        bool isField = false;
        QString name;    // field name as written
        QVariant value;  // constant (a null QVariant for Null)
        // Filled only by bind, from the resolver's answer for name.
        FilterColumn col;
    };
    Kind kind = Const;
    bool constValue = true;
    QVector<std::shared_ptr<const Node>> kids;
    Operand a;  // Compare, IsNull, IsNotNull: a field after binding (or parsing, when one side is a field)
    Operand b;
    CompareOp op = CompareOp::Eq;
    // Set only by compare(); expressions from parse() keep it false.
    bool caseInsensitive = false;
    // True for an Eq or Ne prefix test against text whose trailing '*' has been cut off.
    bool partial = false;
};

namespace {

using Node = FilterExpr::Node;
using NodePtr = std::shared_ptr<const Node>;

[[noreturn]] void syntaxError(const QString& text, int pos, const QString& what)
{
    // The position is shown one-based, so an error at the first character reports position 1.
    throw Error(ErrEngine, QStringLiteral("Filter expression \"%1\": %2 at position %3").arg(text, what).arg(pos + 1));
}

NodePtr makeConst(bool value)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Const;
    n->constValue = value;
    return n;
}

NodePtr makeLogic(Node::Kind kind, QVector<NodePtr> kids)
{
    auto n = std::make_shared<Node>();
    n->kind = kind;
    n->kids = std::move(kids);
    return n;
}

// Used when a constant is written before a field: "5 < x" becomes "x > 5".
CompareOp mirror(CompareOp op)
{
    switch (op) {
    case CompareOp::Lt: return CompareOp::Gt;
    case CompareOp::Le: return CompareOp::Ge;
    case CompareOp::Gt: return CompareOp::Lt;
    case CompareOp::Ge: return CompareOp::Le;
    default: return op;
    }
}

const char* opSql(CompareOp op)
{
    switch (op) {
    case CompareOp::Eq: return "=";
    case CompareOp::Ne: return "<>";
    case CompareOp::Lt: return "<";
    case CompareOp::Le: return "<=";
    case CompareOp::Gt: return ">";
    case CompareOp::Ge: return ">=";
    }
    return "=";
}

// Turns a three-way result of -1, 0 or 1 into the truth of the operator.
bool applyOp(CompareOp op, int c)
{
    switch (op) {
    case CompareOp::Eq: return c == 0;
    case CompareOp::Ne: return c != 0;
    case CompareOp::Lt: return c < 0;
    case CompareOp::Le: return c <= 0;
    case CompareOp::Gt: return c > 0;
    case CompareOp::Ge: return c >= 0;
    }
    return false;
}

// How values of a type compare.
enum class Cls { Text, Bool, Number, Temporal, Other };

Cls classOf(FieldType t)
{
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return Cls::Text;
    case FieldType::Boolean:
        return Cls::Bool;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::BCD:
        return Cls::Number;
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
        return Cls::Temporal;
    default:
        return Cls::Other;
    }
}

// A value in the form the column stores it, so that memory and SQL compare
// the same things: text, 0/1, numbers, dates as 'yyyy-mm-dd' text.
QVariant toStorage(FieldType type, const QVariant& v)
{
    // A null stays null whatever the column type.
    if (isNull(v)) return QVariant();
    switch (classOf(type)) {
    case Cls::Text:
        // A date compared with a text column becomes ISO text, e.g. "2024-03-01", so that text
        // ordering follows date ordering.
        if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return v.toString();
    case Cls::Other:
        // Other also covers FieldType::Invalid, used when both sides are constants. Dates become
        // text and Booleans become 0/1 so that they compare as SQLite would store them.
        if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
        return v;
    default: {
        FieldDef f;
        // Compare unrounded: a BCD column holds rounded values already.
        f.type = type == FieldType::BCD ? FieldType::Float : type;
        // Number, Boolean and date columns use storageValue. A null result there means the
        // constant did not convert, which bindNode treats specially.
        return storageValue(f, v);
    }
    }
}

bool isInteger(const QVariant& v)
{
    // A number that is not floating point, so two such values compare as qlonglong.
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// ASCII-only case folding, as SQLite's NOCASE collation.
int compareNoCase(const QString& x, const QString& y)
{
    // Only A to Z are folded, so "abc" equals "ABC" but letters outside ASCII keep their case.
    const int n = std::min(x.size(), y.size());
    for (int i = 0; i < n; ++i) {
        char16_t a = x.at(i).unicode();
        char16_t b = y.at(i).unicode();
        if (a >= 'A' && a <= 'Z') a += 32;
        if (b >= 'A' && b <= 'Z') b += 32;
        if (a != b) return a < b ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

int compareText(const QString& x, const QString& y, bool ci)
{
    if (ci) return compareNoCase(x, y);
    // The result is clamped to -1, 0 or 1 for applyOp.
    const int c = QString::compare(x, y, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares two stored values as SQLite does: numbers by value, numbers
// before text, text by code units.
int compareStored(const QVariant& x, const QVariant& y, bool ci)
{
    const bool xn = isNumber(x);
    const bool yn = isNumber(y);
    if (xn && yn) {
        // Two integers compare exactly as qlonglong rather than through double, which would lose
        // digits above 2^53.
        if (isInteger(x) && isInteger(y)) {
            const qlonglong a = x.toLongLong();
            const qlonglong b = y.toLongLong();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        const double a = x.toDouble();
        const double b = y.toDouble();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // A number sorts before any text: 10 against "9" gives -1.
    if (xn != yn) return xn ? -1 : 1;
    return compareText(x.toString(), y.toString(), ci);
}

// A null text reads '' and a null Boolean False; other nulls stay null.
QVariant readAsMinimal(Cls c, const QVariant& stored)
{
    // This is the in-memory side of the coalesce(...,'') and coalesce(...,0) that sqlOf writes, so
    // both sides see the same value for a null.
    if (!isNull(stored)) return stored;
    if (c == Cls::Text) return QString();
    if (c == Cls::Bool) return 0;
    return stored;
}

// ---------------------------------------------------------------- parser

class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    NodePtr parse()
    {
        // Reads the first token. Each parse method expects tok_ to hold the current token, not yet
        // consumed.
        next();
        NodePtr n = parseOr();
        // Leftover tokens after a complete expression are an error, e.g. "a = 1 b" fails at b.
        if (tok_.kind != Tok::End) syntaxError(s_, tok_.pos, QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        return n;
    }

private:
    struct Tok {
        enum Kind { End, Ident, Str, Num, Op, LParen, RParen, Word, Minus };
        Kind kind = End;
        QString text;
        // The offset where the token starts, used only in error messages.
        int pos = 0;
    };

    bool isWord(const char* w) const
    {
        return tok_.kind == Tok::Word && tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    void next()
    {
        while (i_ < s_.size() && s_.at(i_).isSpace()) ++i_;
        // At the end of input, tok_ stays End with pos equal to the text length.
        tok_ = Tok();
        tok_.pos = static_cast<int>(i_);
        if (i_ >= s_.size()) return;
        const QChar c = s_.at(i_);
        if (c == QLatin1Char('\'')) {
            QString v;
            ++i_;
            for (;;) {
                if (i_ >= s_.size()) syntaxError(s_, tok_.pos, QStringLiteral("unterminated text constant"));
                if (s_.at(i_) == QLatin1Char('\'')) {
                    // Two quotes inside a text constant stand for one quote: 'O''Brien' gives
                    // O'Brien.
                    if (i_ + 1 < s_.size() && s_.at(i_ + 1) == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                v += s_.at(i_++);
            }
            tok_.kind = Tok::Str;
            tok_.text = v;
            return;
        }
        // Double quotes or brackets enclose a field name that may hold spaces. There is no escape
        // inside, so the first closing character ends the name.
        if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
            const qsizetype end = s_.indexOf(close, i_ + 1);
            if (end < 0) syntaxError(s_, tok_.pos, QStringLiteral("unterminated field name"));
            tok_.kind = Tok::Ident;
            tok_.text = s_.mid(i_ + 1, end - i_ - 1);
            i_ = end + 1;
            return;
        }
        // Digits and dots are taken together without checking the dots. Text like "1.2.3" becomes
        // one Num token and is refused in parseOperand.
        if (c.isDigit() || (c == QLatin1Char('.') && i_ + 1 < s_.size() && s_.at(i_ + 1).isDigit())) {
            const qsizetype start = i_;
            while (i_ < s_.size() && (s_.at(i_).isDigit() || s_.at(i_) == QLatin1Char('.'))) ++i_;
            tok_.kind = Tok::Num;
            tok_.text = s_.mid(start, i_ - start);
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i_;
            while (i_ < s_.size() && (s_.at(i_).isLetterOrNumber() || s_.at(i_) == QLatin1Char('_'))) ++i_;
            tok_.text = s_.mid(start, i_ - start);
            static const QStringList words{QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
                                           QStringLiteral("is"), QStringLiteral("null"), QStringLiteral("true"),
                                           QStringLiteral("false")};
            // Keywords match without regard to case; any other word is a field name.
            tok_.kind = words.contains(tok_.text, Qt::CaseInsensitive) ? Tok::Word : Tok::Ident;
            return;
        }
        if (c == QLatin1Char('(')) {
            tok_.kind = Tok::LParen;
            tok_.text = c;
            ++i_;
            return;
        }
        if (c == QLatin1Char(')')) {
            tok_.kind = Tok::RParen;
            tok_.text = c;
            ++i_;
            return;
        }
        // Minus is its own token, and parseOperand accepts it only directly before a number.
        if (c == QLatin1Char('-')) {
            tok_.kind = Tok::Minus;
            tok_.text = c;
            ++i_;
            return;
        }
        // Two-character operators are tried before one-character ones, so "<=" is not read as "<"
        // followed by "=".
        for (const char* op : {"<>", "!=", "<=", ">=", "=", "<", ">"}) {
            const QLatin1String o(op);
            if (s_.mid(i_, o.size()) == o) {
                tok_.kind = Tok::Op;
                tok_.text = o;
                i_ += o.size();
                return;
            }
        }
        syntaxError(s_, tok_.pos, QStringLiteral("unexpected \"%1\"").arg(c));
    }

    // Precedence from lowest to highest is OR, AND, NOT, then primaries. Each loop nests to the
    // left, so "a or b or c" becomes Or(Or(a, b), c).
    NodePtr parseOr()
    {
        NodePtr l = parseAnd();
        while (isWord("or")) {
            next();
            l = makeLogic(Node::Or, {l, parseAnd()});
        }
        return l;
    }

    NodePtr parseAnd()
    {
        NodePtr l = parseNot();
        while (isWord("and")) {
            next();
            l = makeLogic(Node::And, {l, parseNot()});
        }
        return l;
    }

    NodePtr parseNot()
    {
        if (isWord("not")) {
            next();
            // NOT recurses into itself, so "not not a" nests two Not nodes.
            return makeLogic(Node::Not, {parseNot()});
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        if (tok_.kind == Tok::LParen) {
            next();
            NodePtr n = parseOr();
            if (tok_.kind != Tok::RParen) syntaxError(s_, tok_.pos, QStringLiteral("\")\" expected"));
            next();
            return n;
        }
        const int startPos = tok_.pos;
        Node::Operand a = parseOperand();
        if (isWord("is")) {
            next();
            bool negate = false;
            if (isWord("not")) {
                negate = true;
                next();
            }
            if (!isWord("null")) syntaxError(s_, tok_.pos, QStringLiteral("NULL expected"));
            next();
            // A constant tested for null is decided now: "null is null" and "1 is not null" both
            // give a true constant.
            if (!a.isField) return makeConst(isNull(a.value) != negate);
            auto n = std::make_shared<Node>();
            n->kind = negate ? Node::IsNotNull : Node::IsNull;
            n->a = a;
            return n;
        }
        if (tok_.kind == Tok::Op) {
            const QString opText = tok_.text;
            next();
            CompareOp op = CompareOp::Eq;
            if (opText == QLatin1String("<>") || opText == QLatin1String("!=")) op = CompareOp::Ne;
            else if (opText == QLatin1String("<")) op = CompareOp::Lt;
            else if (opText == QLatin1String("<=")) op = CompareOp::Le;
            else if (opText == QLatin1String(">")) op = CompareOp::Gt;
            else if (opText == QLatin1String(">=")) op = CompareOp::Ge;
            Node::Operand b = parseOperand();
            return makeCompare(a, op, b);
        }
        // A field alone is a Boolean test.
        if (!a.isField) syntaxError(s_, startPos, QStringLiteral("comparison expected"));
        Node::Operand t;
        t.value = true;
        return makeCompare(a, CompareOp::Eq, t);
    }

    Node::Operand parseOperand()
    {
        Node::Operand o;
        bool negative = false;
        if (tok_.kind == Tok::Minus) {
            negative = true;
            next();
            // The minus is remembered here and put in front of the number's text below.
            if (tok_.kind != Tok::Num) syntaxError(s_, tok_.pos, QStringLiteral("number expected"));
        }
        switch (tok_.kind) {
        case Tok::Ident:
            o.isField = true;
            o.name = tok_.text;
            break;
        case Tok::Str:
            o.value = tok_.text;
            break;
        case Tok::Num: {
            bool ok = false;
            const QString t = negative ? QLatin1Char('-') + tok_.text : tok_.text;
            // Text with no dot is tried as a 64-bit integer first. A value too large for that
            // falls back to double, and so does any text with a dot.
            if (!t.contains(QLatin1Char('.'))) {
                const qlonglong v = t.toLongLong(&ok);
                if (ok) o.value = v;
            }
            if (!ok) {
                const double d = t.toDouble(&ok);
                if (!ok) syntaxError(s_, tok_.pos, QStringLiteral("bad number \"%1\"").arg(tok_.text));
                o.value = d;
            }
            break;
        }
        case Tok::Word:
            if (isWord("true")) o.value = true;
            else if (isWord("false")) o.value = false;
            else if (isWord("null")) o.value = QVariant();
            else syntaxError(s_, tok_.pos, QStringLiteral("unexpected \"%1\"").arg(tok_.text));
            break;
        // syntaxError never returns, so these cases need no break.
        case Tok::End:
            syntaxError(s_, tok_.pos, QStringLiteral("unexpected end"));
        default:
            syntaxError(s_, tok_.pos, QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        }
        // The operand's token is consumed only once it has been accepted.
        next();
        return o;
    }

    static NodePtr makeCompare(Node::Operand a, CompareOp op, Node::Operand b)
    {
        // Keeps any field on the left, so later stages only need to look at a. "1 < x" becomes "x
        // > 1".
        if (!a.isField && b.isField) {
            std::swap(a, b);
            op = mirror(op);
        }
        auto n = std::make_shared<Node>();
        // A comparison with Null: = becomes IS NULL, <> becomes IS NOT NULL, and any ordering
        // operator is a false constant.
        if (a.isField && !b.isField && isNull(b.value)) {
            if (op == CompareOp::Eq || op == CompareOp::Ne) {
                n->kind = op == CompareOp::Eq ? Node::IsNull : Node::IsNotNull;
                n->a = a;
                return n;
            }
            return makeConst(false);
        }
        n->kind = Node::Compare;
        n->a = a;
        n->b = b;
        n->op = op;
        // 'ABC*': prefix comparison.
        if (a.isField && !b.isField && b.value.typeId() == QMetaType::QString &&
            (op == CompareOp::Eq || op == CompareOp::Ne) && b.value.toString().endsWith(QLatin1Char('*'))) {
            n->partial = true;
            n->b.value = b.value.toString().chopped(1);
        }
        return n;
    }

    QString s_;
    qsizetype i_ = 0;
    Tok tok_;
};

// ---------------------------------------------------------------- binding

NodePtr bindNode(const NodePtr& n, const FilterExpr::Resolver& resolve)
{
    // Works on a copy, so the parsed tree is left unchanged and can be bound again with another
    // resolver.
    auto out = std::make_shared<Node>(*n);
    switch (n->kind) {
    case Node::Const:
        return out;
    case Node::And:
    case Node::Or:
    case Node::Not:
        for (auto& k : out->kids) k = bindNode(k, resolve);
        return out;
    case Node::IsNull:
    case Node::IsNotNull:
        out->a.col = resolve(n->a.name);
        return out;
    case Node::Compare:
        break;
    }
    // After makeCompare, a left side that is not a field means both sides are constants.
    if (!n->a.isField) {
        // Two constants: decide now.
        const QVariant x = n->a.value;
        const QVariant y = n->b.value;
        if (isNull(x) || isNull(y)) return makeConst(false);
        // FieldType::Invalid keeps each constant's own form, so "2 = 2.0" compares two numbers and
        // is true.
        return makeConst(applyOp(n->op, compareStored(toStorage(FieldType::Invalid, x), toStorage(FieldType::Invalid, y), n->caseInsensitive)));
    }
    out->a.col = resolve(n->a.name);
    const Cls c = classOf(out->a.col.type);
    if (n->b.isField) {
        out->b.col = resolve(n->b.name);
        // A comparison between two fields never uses prefix matching.
        out->partial = false;
        return out;
    }
    // The constant is converted once, here, so the value eval compares and the value sqlOf passes
    // as a parameter are the same.
    out->b.value = toStorage(out->a.col.type, n->b.value);
    if (c != Cls::Text) out->partial = false;
    // Text and Boolean columns are left out of this test, because readAsMinimal below turns their
    // null constant into '' or False.
    if (c != Cls::Text && c != Cls::Bool && isNull(out->b.value)) {
        // The constant does not convert to the field's type (an empty date).
        if (n->op == CompareOp::Eq || n->op == CompareOp::Ne) {
            auto m = std::make_shared<Node>();
            m->kind = n->op == CompareOp::Eq ? Node::IsNull : Node::IsNotNull;
            m->a = out->a;
            return m;
        }
        return makeConst(false);
    }
    // "x = ''" on a text column or "x = false" on a Boolean one keeps a real value here, which the
    // null-matching rules in sqlOf rely on.
    if (c == Cls::Text || c == Cls::Bool) out->b.value = readAsMinimal(c, out->b.value);
    return out;
}

// ---------------------------------------------------------------- memory

QVariant slotValue(const Row& row, const FilterColumn& col)
{
    // A slot outside the row reads as null. The row's value is put in storage form so that it
    // matches the bound constant.
    return toStorage(col.type, col.slot >= 0 && col.slot < row.size() ? row.at(col.slot) : QVariant());
}

bool isNullOrEmpty(const FilterColumn& col, const QVariant& stored)
{
    if (isNull(stored)) return true;
    // For a text column an empty string counts as null, so IS NULL matches both null and '', as
    // the SQL form does.
    return classOf(col.type) == Cls::Text && stored.toString().isEmpty();
}

bool eval(const Node& n, const Row& row)
{
    switch (n.kind) {
    case Node::Const:
        return n.constValue;
    case Node::And:
        for (const auto& k : n.kids) {
            if (!eval(*k, row)) return false;
        }
        return true;
    case Node::Or:
        for (const auto& k : n.kids) {
            if (eval(*k, row)) return true;
        }
        return false;
    case Node::Not:
        return !eval(*n.kids.first(), row);
    case Node::IsNull:
        return isNullOrEmpty(n.a.col, slotValue(row, n.a.col));
    case Node::IsNotNull:
        return !isNullOrEmpty(n.a.col, slotValue(row, n.a.col));
    case Node::Compare:
        break;
    }
    const Cls ca = classOf(n.a.col.type);
    // Null text reads as '' and a null Boolean as False before the comparison, as the coalesce in
    // sqlOf does.
    const QVariant x = readAsMinimal(ca, slotValue(row, n.a.col));
    QVariant y;
    if (n.b.isField) {
        y = readAsMinimal(classOf(n.b.col.type), slotValue(row, n.b.col));
    } else {
        y = n.b.value;
    }
    // A side still null after that, such as a number or date column, makes every comparison false,
    // including <>.
    if (isNull(x) || isNull(y)) return false;
    if (n.partial) {
        const QString xs = x.toString();
        const QString ys = y.toString();
        // Prefix test: "ABC" matches "ABCDE" but not "AB". An empty prefix matches every value
        // that is not null.
        const bool starts = xs.size() >= ys.size() && compareText(xs.left(ys.size()), ys, n.caseInsensitive) == 0;
        return n.op == CompareOp::Eq ? starts : !starts;
    }
    // Case folding applies only when the left column is text.
    return applyOp(n.op, compareStored(x, y, n.caseInsensitive && ca == Cls::Text));
}

// ---------------------------------------------------------------- SQL

QString sqlOf(const Node& n, QVariantList& params)
{
    switch (n.kind) {
    case Node::Const:
        // Constants become the SQL literals 1 and 0.
        return n.constValue ? QStringLiteral("1") : QStringLiteral("0");
    case Node::And:
    case Node::Or: {
        QStringList parts;
        for (const auto& k : n.kids) parts << sqlOf(*k, params);
        return QLatin1Char('(') + parts.join(n.kind == Node::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    case Node::Not:
        return QStringLiteral("NOT ") + sqlOf(*n.kids.first(), params);
    case Node::IsNull:
        // For text, IS NULL also matches '', in step with isNullOrEmpty.
        if (classOf(n.a.col.type) == Cls::Text) return QStringLiteral("(%1 IS NULL OR %1 = '')").arg(n.a.col.sql);
        return QStringLiteral("(%1 IS NULL)").arg(n.a.col.sql);
    case Node::IsNotNull:
        if (classOf(n.a.col.type) == Cls::Text) return QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(n.a.col.sql);
        return QStringLiteral("(%1 IS NOT NULL)").arg(n.a.col.sql);
    case Node::Compare:
        break;
    }
    // Every term is two-valued (never NULL), so that NOT reads as it does in memory.
    const QString col = n.a.col.sql;
    const Cls c = classOf(n.a.col.type);
    const QString op = QLatin1String(opSql(n.op));
    if (n.b.isField) {
        auto side = [](const FilterColumn& f) {
            const Cls k = classOf(f.type);
            if (k == Cls::Text) return QStringLiteral("coalesce(%1,'')").arg(f.sql);
            if (k == Cls::Bool) return QStringLiteral("coalesce(%1,0)").arg(f.sql);
            return f.sql;
        };
        // For two fields, each side is coalesced by its class. The outer coalesce turns a
        // comparison with a NULL number or date into 0, so the term is never NULL.
        return QStringLiteral("coalesce(%1 %2 %3,0)").arg(side(n.a.col), op, side(n.b.col));
    }
    // The parameter is added in the same order as its ? appears in the returned text.
    params << n.b.value;
    // Number and date columns never match when NULL, as in eval.
    if (c != Cls::Text && c != Cls::Bool) return QStringLiteral("(%1 IS NOT NULL AND %1 %2 ?)").arg(col, op);
    const QString collate = n.caseInsensitive && c == Cls::Text ? QStringLiteral(" COLLATE NOCASE") : QString();
    if (n.partial) {
        const qsizetype len = n.b.value.toString().size();
        // An empty prefix: = matches every row and <> matches none. The parameter pushed above is
        // taken back.
        if (len == 0) {
            params.removeLast();
            return n.op == CompareOp::Eq ? QStringLiteral("1") : QStringLiteral("0");
        }
        // substr compares the first len characters with the prefix; for "ABC*", len is 3.
        if (n.op == CompareOp::Eq) return QStringLiteral("(%1 IS NOT NULL AND substr(%1,1,%2) = ?%3)").arg(col).arg(len).arg(collate);
        // <> matches a NULL column, as in eval, where a null reads as '' and does not start with a
        // non-empty prefix.
        return QStringLiteral("(%1 IS NULL OR substr(%1,1,%2) <> ?%3)").arg(col).arg(len).arg(collate);
    }
    // Whether the constant is itself the smallest value, '' for text or 0 (False) for Boolean.
    const bool minimal = c == Cls::Text ? n.b.value.toString().isEmpty() : n.b.value.toLongLong() == 0;
    const QString l = col + collate;
    // A null column reads as the smallest value ('' or False).
    bool nullMatches = false;
    switch (n.op) {
    case CompareOp::Eq: nullMatches = minimal; break;
    case CompareOp::Ne: nullMatches = !minimal; break;
    case CompareOp::Lt: nullMatches = !minimal; break;
    case CompareOp::Le: nullMatches = true; break;
    case CompareOp::Gt: nullMatches = false; break;
    case CompareOp::Ge: nullMatches = minimal; break;
    }
    // When a null would pass, OR IS NULL adds it; otherwise nulls are ruled out. Either way the
    // term is never NULL.
    if (nullMatches) return QStringLiteral("(%1 %2 ? OR %3 IS NULL)").arg(l, op, col);
    return QStringLiteral("(%1 IS NOT NULL AND %2 %3 ?)").arg(col, l, op);
}

void collectNames(const Node& n, QStringList& out)
{
    // Children come first, then this node's own operands. A name is added once, compared without
    // case, and keeps its first spelling.
    for (const auto& k : n.kids) collectNames(*k, out);
    if (n.a.isField && !out.contains(n.a.name, Qt::CaseInsensitive)) out << n.a.name;
    if (n.b.isField && !out.contains(n.b.name, Qt::CaseInsensitive)) out << n.b.name;
}

}  // namespace

FilterExpr::FilterExpr() = default;

FilterExpr FilterExpr::parse(const QString& text)
{
    // Blank text gives the empty filter, which matches every row and writes "1" as SQL.
    if (text.trimmed().isEmpty()) return FilterExpr();
    return FilterExpr(Parser(text).parse());
}

FilterExpr FilterExpr::compare(const QString& field, CompareOp op, const QVariant& value, bool caseInsensitive, bool partial)
{
    auto n = std::make_shared<Node>();
    n->a.isField = true;
    n->a.name = field;
    // A null with = or <> becomes a null test, as in parsed text. With other operators the null is
    // left for bind to handle.
    if (isNull(value) && (op == CompareOp::Eq || op == CompareOp::Ne)) {
        n->kind = op == CompareOp::Eq ? Node::IsNull : Node::IsNotNull;
        return FilterExpr(n);
    }
    n->kind = Node::Compare;
    n->op = op;
    n->b.value = value;
    n->caseInsensitive = caseInsensitive;
    // Prefix matching is kept only for Eq and Ne.
    n->partial = partial && (op == CompareOp::Eq || op == CompareOp::Ne);
    return FilterExpr(n);
}

FilterExpr FilterExpr::allOf(const QVector<FilterExpr>& parts)
{
    QVector<NodePtr> kids;
    for (const auto& p : parts) {
        // An empty part matches every row, so leaving it out of an AND does not change the result.
        if (p.root_) kids << p.root_;
    }
    if (kids.isEmpty()) return FilterExpr();
    if (kids.size() == 1) return FilterExpr(kids.first());
    return FilterExpr(makeLogic(Node::And, kids));
}

FilterExpr FilterExpr::anyOf(const QVector<FilterExpr>& parts)
{
    QVector<NodePtr> kids;
    for (const auto& p : parts) {
        // One part that matches everything makes the whole OR match everything.
        if (!p.root_) return FilterExpr();  // an empty part matches every row
        kids << p.root_;
    }
    // An OR of no parts matches no row.
    if (kids.isEmpty()) return FilterExpr(makeConst(false));
    if (kids.size() == 1) return FilterExpr(kids.first());
    return FilterExpr(makeLogic(Node::Or, kids));
}

QStringList FilterExpr::fieldNames() const
{
    QStringList out;
    if (root_) collectNames(*root_, out);
    return out;
}

FilterExpr FilterExpr::bind(const Resolver& resolver) const
{
    // The empty filter has nothing to bind and stays empty.
    if (!root_) return FilterExpr();
    return FilterExpr(bindNode(root_, resolver));
}

bool FilterExpr::matches(const Row& values) const
{
    // The empty filter matches every row.
    return !root_ || eval(*root_, values);
}

QString FilterExpr::toSql(QVariantList& params) const
{
    // The empty filter writes "1" and adds no parameters.
    if (!root_) return QStringLiteral("1");
    return sqlOf(*root_, params);
}

}  // namespace db
