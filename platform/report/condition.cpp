/*
 * Turns a condition text into terms of tests and checks them against field values. Lexer splits
 * the text into names, quoted texts, numbers, "=", "<>" and an end token; parse reads these left
 * to right and closes a term at each "or". holds walks terms_ in order, getting each operand's
 * value through valueOf and the caller's Lookup and judging it with truth or compare. fields()
 * lists the same field operands without evaluating anything.
 */
#include "platform/report/condition.h"

#include "platform/report/template.h"

#include <cmath>

namespace report {

namespace {

struct Token {
    enum Kind { Name, Text, Number, Equal, Differ, End } kind = End;
    QString text;
};

// Hands out tokens one at a time as parse asks for them; it keeps the text by reference, so the
// string must outlive it (parse gives it c.text_).
class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}

    Token next()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
        if (pos_ >= s_.size()) return {Token::End, {}};
        const QChar c = s_[pos_];
        if (c == QLatin1Char('=')) {
            ++pos_;
            return {Token::Equal, QStringLiteral("=")};
        }
        if (c == QLatin1Char('<') && pos_ + 1 < s_.size() && s_[pos_ + 1] == QLatin1Char('>')) {
            pos_ += 2;
            return {Token::Differ, QStringLiteral("<>")};
        }
        // A text ends only at the quote that opened it, so "it's" needs no doubling; a text left
        // open to the end throws.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote doubled inside the text stands for itself.
            QString text;
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size()) fail(QStringLiteral("a text is not closed"));
                if (s_[pos_] == c) {
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == c) {
                        text += c;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += s_[pos_++];
            }
            return {Token::Text, text};
        }
        // A minus counts only when a digit follows at once: "-5" is one number, while "- 5" fails
        // on the "-". Dots are taken freely, so "1.2.3" lexes as a number and parse refuses it
        // later.
        if (c.isDigit() || (c == QLatin1Char('-') && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            const qsizetype from = pos_++;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.'))) ++pos_;
            return {Token::Number, s_.mid(from, pos_ - from)};
        }
        // Dots belong to the name, so "ctl.Total" arrives as one token for parse to split into
        // pipeline and field.
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype from = pos_;
            while (pos_ < s_.size() &&
                   (s_[pos_].isLetterOrNumber() || s_[pos_] == QLatin1Char('_') || s_[pos_] == QLatin1Char('.'))) {
                ++pos_;
            }
            return {Token::Name, s_.mid(from, pos_ - from)};
        }
        fail(QStringLiteral("\"%1\" is not understood").arg(c));
    }

    [[noreturn]] void fail(const QString& why) const
    {
        throw TemplateError(QStringLiteral("Condition \"%1\": %2").arg(s_, why).toStdString());
    }

private:
    const QString& s_;
    qsizetype pos_ = 0;
};

bool isKeyword(const Token& t, const char* word)
{
    return t.kind == Token::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

}  // namespace

Condition Condition::parse(const QString& text)
{
    Condition c;
    c.text_ = text.trimmed();
    if (c.text_.isEmpty()) return c;
    Lexer lex(c.text_);
    Token tok = lex.next();
    // Reads the operand at tok and then moves past it, so after each call tok holds the token that
    // follows.
    auto operand = [&]() {
        Operand o;
        switch (tok.kind) {
        case Token::Text:
            o.kind = Operand::Text;
            o.text = tok.text;
            break;
        case Token::Number: {
            bool ok = false;
            o.kind = Operand::Number;
            o.number = tok.text.toDouble(&ok);
            if (!ok) lex.fail(QStringLiteral("\"%1\" is not a number").arg(tok.text));
            break;
        }
        case Token::Name: {
            // "and" or "or" where a value belongs, as in "a = or b", means an operand is missing.
            if (isKeyword(tok, "and") || isKeyword(tok, "or")) lex.fail(QStringLiteral("a value is missing"));
            if (isKeyword(tok, "true") || isKeyword(tok, "false")) {
                o.kind = Operand::Bool;
                o.flag = isKeyword(tok, "true");
                break;
            }
            const QStringList parts = tok.text.split(QLatin1Char('.'));
            // "a.b.c" and "a." fail here: there may be at most one dot and no empty part. A name
            // without a dot reads the printing row's own field.
            if (parts.size() > 2 || parts.contains(QString())) lex.fail(QStringLiteral("\"%1\" is not a field").arg(tok.text));
            o.kind = Operand::Field;
            o.pipeline = parts.size() == 2 ? parts[0] : QString();
            o.name = parts.last();
            break;
        }
        default:
            lex.fail(QStringLiteral("a value is missing"));
        }
        tok = lex.next();
        return o;
    };
    // Tests gather in term until an "or", so "a = 1 and b or c" yields [[a=1, b], [c]].
    std::vector<Test> term;
    for (;;) {
        Test t;
        t.left = operand();
        if (tok.kind == Token::Equal || tok.kind == Token::Differ) {
            t.op = tok.kind == Token::Equal ? Op::Equal : Op::Differ;
            tok = lex.next();
            t.right = operand();
        }
        term.push_back(t);
        if (tok.kind == Token::End) break;
        if (isKeyword(tok, "and")) {
            tok = lex.next();
        } else if (isKeyword(tok, "or")) {
            c.terms_.push_back(std::move(term));
            term.clear();
            tok = lex.next();
        } else {
            // Anything else after a complete test, as in "a = 1 b", is refused rather than
            // ignored.
            lex.fail(QStringLiteral("\"%1\" is not understood").arg(tok.text));
        }
    }
    c.terms_.push_back(std::move(term));
    return c;
}

bool Condition::truth(const QVariant& v)
{
    // An invalid or null value is false and a number is true unless it is 0. Any other value goes
    // by its trimmed, lower-cased text, so " Yes " is true and "no" is false.
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isNumericValue(v)) return v.toDouble() != 0;
    static const QStringList yes{"t", "true", "y", "yes", "1"};
    return yes.contains(v.toString().trimmed().toLower());
}

QVariant Condition::valueOf(const Operand& o, const Lookup& lookup)
{
    switch (o.kind) {
    case Operand::Field:
        return lookup(o.pipeline, o.name);
    case Operand::Text:
        return o.text;
    case Operand::Number:
        return o.number;
    case Operand::Bool:
        return o.flag;
    }
    return {};
}

// The kinds are tried in a fixed order. It is Boolean if either literal or value is Boolean, then
// numeric if either literal is a number or both values are numbers, and text otherwise.
bool Condition::compare(const Operand& lo, const QVariant& l, const Operand& ro, const QVariant& r)
{
    if (lo.kind == Operand::Bool || ro.kind == Operand::Bool || l.typeId() == QMetaType::Bool ||
        r.typeId() == QMetaType::Bool) {
        return truth(l) == truth(r);
    }
    if (lo.kind == Operand::Number || ro.kind == Operand::Number || (isNumericValue(l) && isNumericValue(r))) {
        // An amount that is not there (no such column, a null) counts as 0,
        // as it prints nothing.
        const auto number = [](const QVariant& v, bool* ok) {
            if (!v.isValid() || v.isNull()) {
                *ok = true;
                return 0.0;
            }
            if (isNumericValue(v)) {
                *ok = true;
                return v.toDouble();
            }
            return v.toString().trimmed().toDouble(ok);
        };
        bool okl = false, okr = false;
        const double a = number(l, &okl);
        const double b = number(r, &okr);
        // A text that does not read as a number makes the test fail: "abc" = 5 is false, so "abc"
        // <> 5 holds. A null value counts as 0.
        return okl && okr && std::abs(a - b) < 1e-9;
    }
    // A null becomes an empty text, so a null field equals ''.
    const QString a = l.isNull() ? QString() : l.toString().trimmed();
    const QString b = r.isNull() ? QString() : r.toString().trimmed();
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Stops early: a term ends at its first false test and the first true term returns, so Lookup is
// called only for the operands reached.
bool Condition::holds(const Lookup& lookup) const
{
    if (terms_.empty()) return true;
    for (const auto& term : terms_) {
        bool all = true;
        for (const Test& t : term) {
            const QVariant l = valueOf(t.left, lookup);
            bool ok = false;
            if (t.op == Op::None) {
                ok = truth(l);
            } else {
                ok = compare(t.left, l, t.right, valueOf(t.right, lookup));
                if (t.op == Op::Differ) ok = !ok;
            }
            if (!ok) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

// The left operand always counts, the right only when there is a comparison; a field named twice
// appears twice.
std::vector<std::pair<QString, QString>> Condition::fields() const
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto& term : terms_) {
        for (const Test& t : term) {
            if (t.left.kind == Operand::Field) out.emplace_back(t.left.pipeline, t.left.name);
            if (t.op != Op::None && t.right.kind == Operand::Field) out.emplace_back(t.right.pipeline, t.right.name);
        }
    }
    return out;
}

// Bool is not listed, which lets compare judge a Boolean value by its truth rather than as a
// number.
bool isNumericValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

}  // namespace report
