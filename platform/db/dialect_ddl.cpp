// DDL of the dialect: "create table", "alter table", "create index", "drop
// table|index" and "repair table", parsed into changes of the engine's table
// definitions.

#include "platform/db/dialect_p.h"
#include "platform/db/error.h"

#include <initializer_list>

namespace db::dialect {

using namespace detail;

namespace {

class Cursor {
public:
    explicit Cursor(const Tokens& t) : t_(t) {}
    // Holds a reference to the token vector, which must outlive the cursor. It reads forward only:
    // word(), words() and punct() advance only on a match, so a failed test can be followed by
    // another at the same place.
    bool atEnd() const { return i_ >= t_.size(); }
    const Token* peek(int k = 0) const { return i_ + k < t_.size() ? &t_[i_ + k] : nullptr; }
    bool word(const char* w)
    {
        if (peek() && peek()->isWord(w)) {
            ++i_;
            return true;
        }
        return false;
    }
    bool words(std::initializer_list<const char*> ws)
    {
        // All words are checked before any is consumed. "if exists" tried as {"if","not","exists"}
        // fails at "not" and leaves "if" in place for a later test.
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
    // Null at the end, so callers test the result before reading it.
    const Token* take() { return atEnd() ? nullptr : &t_[i_++]; }
    // A name: a word or a "..." name.
    bool name(QString* out)
    {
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
    // Sizes are read only by the text and decimal families, and only in the counts matched here.
    // Examples: varchar(30) gives "String(30)"; char with two sizes gives an unbounded "String";
    // decimal(12,2) gives "BCD(2)", with the second size taken as the scale; decimal(12) gives
    // "BCD(0)". Every other size is ignored. An unknown word gives an empty text.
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
    // Called without sizes, since only whether the word names a type matters. parseAlterTable uses
    // this to tell a new column name from a type.
    return t && t->kind == Token::Word && !typeTextFor(t->text, {}).isEmpty();
}

[[noreturn]] void refuse(const QString& table, const QString& what)
{
    // The message reads "Table <table>: <what>". dialectField passes an empty table and catches
    // this.
    throw Error(ErrBadDefinition, QStringLiteral("Table %1: %2").arg(table, what));
}

// A column type with its options (default, char_case, description ...),
// for a column of table. False for a text that is no column definition of
// the dialect. A column whose type is unknown, whose size is no positive
// number or whose default does not fit its type is refused (db::Error
// naming the table and the field): SQLite would take any of them without a
// word.
bool parseColumn(Cursor& c, const QString& table, const QString& name, FieldDef* f)
{
    const Token* type = c.take();
    // The type must be a bare word, so a quoted or missing type is refused rather than left to
    // SQLite.
    if (!type || type->kind != Token::Word) refuse(table, QStringLiteral("field \"%1\" has no type").arg(name));
    QString written = type->text;
    QStringList sizes;
    // written rebuilds the type as the statement spelled it. It is used in the messages and kept
    // as typeText when the type turns out invalid.
    if (c.punct("(")) {
        written += QLatin1Char('(');
        while (true) {
            QString size;
            // A leading "+" is skipped, but a "-" is remembered only so the message can show it.
            // For example, "(-5)" is refused as the invalid size "-5", and "(2.5)" or "(1e3)" are
            // refused as well.
            if (c.punct("-"))
                size = QStringLiteral("-");
            else
                c.punct("+");
            const Token* t = c.take();
            if (!t || t->kind != Token::Number || size == QLatin1String("-") ||
                t->text.contains(QLatin1Char('.')) || t->text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
                refuse(table, QStringLiteral("field \"%1\" has an invalid size \"%2\"")
                                  .arg(name, size + (t ? t->text : QString())));
            }
            sizes << t->text;
            written += t->text;
            if (c.punct(")")) break;
            // Sizes are separated by ",", and anything else before ")" is refused. This means "(10
            // 20)" fails here instead of passing on to SQLite.
            if (!c.punct(",")) refuse(table, QStringLiteral("field \"%1\" has an invalid size").arg(name));
            written += QLatin1Char(',');
        }
        written += QLatin1Char(')');
    }
    QString typeText = typeTextFor(type->text, sizes);
    if (typeText.isEmpty()) refuse(table, QStringLiteral("field \"%1\" has an unknown type \"%2\"").arg(name, written));
    QString defaultValue;
    bool hasDefault = false;
    // The options may come in any order and may repeat. The loop stops without consuming at the
    // first token that is no option, which is normally the "," or ")" the caller expects next.
    while (!c.atEnd()) {
        if (c.word("default")) {
            QString sign;
            // A sign may stand only before a number: "default -5" gives "-5", while "default -'x'"
            // is refused.
            if (c.punct("-"))
                sign = QStringLiteral("-");
            else
                c.punct("+");
            const Token* v = c.take();
            if (!v) refuse(table, QStringLiteral("field \"%1\" has a default without a value").arg(name));
            if (v->kind == Token::String && sign.isEmpty())
                defaultValue = v->unquoted();
            else if (v->kind == Token::Number)
                defaultValue = sign + v->text;
            else if (v->isWord("true") && sign.isEmpty())
                defaultValue = QStringLiteral("True");
            else if (v->isWord("false") && sign.isEmpty())
                defaultValue = QStringLiteral("False");
            else if (v->isWord("null") && sign.isEmpty()) {
                // "default null" removes any default given earlier in the same definition. For
                // example, "default 1 default null" leaves the column without a default. The
                // continue skips setting hasDefault below.
                hasDefault = false;
                continue;
            } else if (sign.isEmpty() &&
                       (v->isWord("current_date") || v->isWord("current_timestamp") || v->isWord("current_time"))) {
                // The date keywords are stored lower-cased, whatever case they were written in.
                defaultValue = v->text.toLower();
            } else {
                refuse(table, QStringLiteral("field \"%1\" has a default that is no value: %2").arg(name, v->text));
            }
            hasDefault = true;
        } else if (c.words({"not", "null"}) || c.word("null") || c.word("nullable")) {
        } else if (c.word("description")) {
            const Token* v = c.take();
            // A malformed description, compress or char_case makes the text no column definition
            // (false), not a refusal.
            if (!v || v->kind != Token::String) return false;
        } else if (c.word("compress")) {
            const Token* v = c.take();
            if (!v || v->kind != Token::Number) return false;
        } else if (c.word("char_case")) {
            // Only "upper" changes the field, by adding " upper case" to its type text. "lower"
            // and "mixed" are read and dropped.
            if (c.word("upper"))
                typeText += QStringLiteral(" upper case");
            else if (!c.word("lower") && !c.word("mixed"))
                return false;
        } else {
            break;
        }
    }
    *f = hasDefault ? field(name, typeText, defaultValue) : field(name, typeText);
    // For an unknown type, the field keeps the type as written, e.g. "foo(3)", before it is
    // validated against the table.
    if (f->type == FieldType::Invalid) f->typeText = written;
    validateFieldType(table, *f);
    return true;
}

bool parseNameList(Cursor& c, QStringList* names, QStringList* descending = nullptr)
{
    // The list needs at least one name, so "()" is false. Each name may take "asc" or "desc".
    // Names marked "desc" are also put in descending when the caller asks for it.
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
    // The options must run to the end of the statement. Any other token makes the whole "create
    // table" unreadable as DDL.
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

// The statement reads as "create table [if not exists] t ( column or primary key clauses )
// [options]". r is filled while parsing, so on false it may hold part of a result.
bool parseCreateTable(Cursor& c, Names& rw, Rewritten* r)
{
    if (!c.word("table")) return false;
    if (c.words({"if", "not", "exists"})) r->ifNotExists = true;
    const Token* t = c.take();
    if (!t) return false;
    r->table = rw.table(*t);
    if (!r->table.isValid() || !c.punct("(")) return false;
    r->def.name = r->table.name;
    while (true) {
        if (c.word("constraint")) {
            QString ignored;
            // A constraint name is read and dropped, whatever follows it.
            if (!c.name(&ignored)) return false;
        }
        if (c.words({"primary", "key"})) {
            IndexDef pk;
            if (!parseNameList(c, &pk.fields)) return false;
            pk.primary = true;
            pk.unique = true;
            pk.compression = QStringLiteral("none");
            // Each "compress" takes one following token, for as many as are written. The loop body
            // is empty because the test does the consuming.
            while (c.word("compress") && c.take()) {
            }
            // Prepending puts the primary index first in the table's index list.
            r->def.indexes.prepend(pk);
        } else {
            QString name;
            FieldDef f;
            if (!c.name(&name) || !parseColumn(c, r->table.name, name, &f)) return false;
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

// This is reached for every "create" not followed by "table". So "create view ..." ends here and
// is false at the missing "index" word.
bool parseCreateIndex(Cursor& c, Names& rw, Rewritten* r)
{
    IndexDef& idx = r->index;
    idx.compression = QStringLiteral("none");
    // "unique" and "nocase" may come in either order, and may repeat.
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
    if (c.word("compress")) {
        if (!c.take()) return false;
    }
    c.word("nobackup");
    // Trailing text after the field list and its options makes this no index statement.
    if (!c.atEnd()) return false;
    r->kind = Kind::CreateIndex;
    return true;
}

bool parseAlterTable(Cursor& c, Names& rw, Rewritten* r)
{
    if (!c.word("table")) return false;
    const Token* t = c.take();
    if (!t) return false;
    r->table = rw.table(*t);
    if (!r->table.isValid()) return false;
    // "column" and a constraint's name change nothing in what is done.
    auto skipColumnOrConstraint = [&c] {
        c.word("column");
        QString ignored;
        return !c.word("constraint") || c.name(&ignored);
    };
    while (true) {
        AlterClause a;
        if (c.word("add")) {
            if (!skipColumnOrConstraint()) return false;
            // "add primary key" and "redefine primary key" both make a RedefinePrimaryKey clause
            // carrying the new key fields.
            if (c.words({"primary", "key"})) {
                a.op = AlterClause::RedefinePrimaryKey;
                if (!parseNameList(c, &a.keyFields)) return false;
            } else {
                a.op = AlterClause::Add;
                if (c.words({"if", "not", "exists"})) a.conditional = true;
                if (!c.name(&a.column) || !parseColumn(c, r->table.name, a.column, &a.field)) return false;
                a.hasType = true;
            }
        } else if (c.word("redefine")) {
            if (!skipColumnOrConstraint()) return false;
            if (c.words({"primary", "key"})) {
                a.op = AlterClause::RedefinePrimaryKey;
                if (!parseNameList(c, &a.keyFields)) return false;
            } else {
                a.op = AlterClause::Redefine;
                if (c.words({"if", "exists"})) a.conditional = true;
                if (!c.name(&a.column)) return false;
                const Token* next = c.peek();
                // A name after the column that is not a type word is the new name. For example,
                // "redefine a b varchar(10)" renames a to b with type String(10), and "redefine a
                // varchar(10)" only retypes a. A new name spelled like a type word is read as the
                // type.
                if (next && (next->kind == Token::Word || next->kind == Token::Quoted) && !isTypeWord(next)) {
                    c.name(&a.newName);
                }
                // Without a type, hasType stays false and only the name is changed.
                if (isTypeWord(c.peek())) {
                    const QString name = a.newName.isEmpty() ? a.column : a.newName;
                    if (!parseColumn(c, r->table.name, name, &a.field)) return false;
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
        // Clauses are separated by "," up to the end of the statement. Any other token after a
        // clause makes the statement false.
        if (c.atEnd()) break;
        if (!c.punct(",")) return false;
    }
    r->kind = Kind::AlterTable;
    return true;
}

bool parseDrop(Cursor& c, Names& rw, Rewritten* r)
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
        // An index is named through its table, as "table.index". For example, "drop index
        // orders.byDate" gives table orders and index byDate.
        if (!r->table.isValid() || !c.punct(".") || !c.name(&r->index.name) || !c.atEnd()) return false;
        r->kind = Kind::DropIndex;
        return true;
    }
    return false;
}

bool parseRepair(Cursor& c, Names& rw, Rewritten* r)
{
    if (!c.word("table")) return false;
    if (c.words({"if", "exists"})) r->ifExists = true;
    const Token* t = c.take();
    if (!t) return false;
    r->table = rw.table(*t);
    if (!r->table.isValid()) return false;
    // "forceindexrebuild" is accepted and dropped, so "repair table t" and "repair table t
    // forceindexrebuild" give the same result.
    c.word("forceindexrebuild");
    if (!c.atEnd()) return false;
    r->kind = Kind::RepairTable;
    return true;
}

}  // namespace

namespace detail {

// The first word picks the parser. False means the tokens are not read as one of these statements,
// though r may already be partly set. Refused column definitions throw instead.
bool parseDdl(const Tokens& tokens, Names& names, Rewritten* r)
{
    Cursor c(tokens);
    const Token* first = c.take();
    if (!first) return false;
    if (first->isWord("create"))
        return c.peek() && c.peek()->isWord("table") ? parseCreateTable(c, names, r) : parseCreateIndex(c, names, r);
    if (first->isWord("alter")) return parseAlterTable(c, names, r);
    if (first->isWord("drop")) return parseDrop(c, names, r);
    if (first->isWord("repair")) return parseRepair(c, names, r);
    return false;
}

}  // namespace detail

FieldDef dialectField(const QString& name, const QString& typeText)
{
    FieldDef f;
    // The text is parsed as a lone column definition with an empty table name. All of it must be
    // consumed, so "varchar(30) default 'x'" is read but "varchar(30) primary" is not.
    Tokens t = tokenize(typeText);
    Cursor c(t);
    bool ok = false;
    try {
        ok = parseColumn(c, QString(), name, &f) && c.atEnd();
    } catch (const Error&) {
        ok = false;
    }
    if (!ok) {
        // On failure, the field is a default FieldDef that keeps the name and the type text as
        // given.
        f = FieldDef();
        f.name = name;
        f.typeText = typeText;
    }
    return f;
}

}  // namespace db::dialect
