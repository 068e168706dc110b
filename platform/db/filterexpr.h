#pragma once
// Filter expressions of the datasets, written the way the program's code
// writes them:
//   hide=False
//   module='GT' and batchid<>'1'
//   arpname='ABC*'               a trailing * in a text constant of = or <>
//                                compares by prefix
//   (qty > 0 or not locked) and date >= '2024-01-01'
//   code is null
// Operators: = <> != < <= > >=, and, or, not, parentheses, is [not] null;
// constants: 'text', numbers, True, False, Null; a Boolean field alone is a
// test of that field.
//
// One parsed expression is evaluated two ways, in SQL for tables and in
// memory for query results, with the same rules, so that a filter or a
// Locate finds the same rows on either: a null text reads as '' and a null
// Boolean as False (the company tables leave both unset), every other null
// makes a comparison false; constants are converted to the field's type
// before comparing (dates as 'yyyy-mm-dd' or 'dd/mm/yyyy'); text compares
// case-sensitively unless the comparison is marked case-insensitive (then
// ASCII letters fold, as SQLite's NOCASE does).

#include "platform/db/database.h"
#include "platform/db/tabledef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace db {

// A field as an expression sees it.
struct FilterColumn {
    QString sql;                          // the column in SQL (quoted)
    FieldType type = FieldType::Invalid;  // Invalid: judged by the value
    int slot = -1;                        // index of the value in a row
};

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

class FilterExpr {
public:
    // Maps a field name to its column; throws db::Error for an unknown name.
    using Resolver = std::function<FilterColumn(const QString& field)>;

    FilterExpr();  // empty: every row matches

    // Throws db::Error naming the text and the place of a syntax error.
    static FilterExpr parse(const QString& text);
    // field op value, built in code (Locate, FindKey, ranges). partial: the
    // field's text begins with the value (text fields only).
    static FilterExpr compare(const QString& field, CompareOp op, const QVariant& value,
                              bool caseInsensitive = false, bool partial = false);
    static FilterExpr allOf(const QVector<FilterExpr>& parts);
    static FilterExpr anyOf(const QVector<FilterExpr>& parts);

    bool isEmpty() const { return !root_; }
    // Field names the expression reads (as written).
    QStringList fieldNames() const;

    // The expression with its fields resolved; throws for an unknown field.
    FilterExpr bind(const Resolver& resolver) const;
    // On a bound expression: whether a row's values match.
    bool matches(const Row& values) const;
    // On a bound expression: the SQL condition, its values appended to
    // params in order ("1" for an empty expression).
    QString toSql(QVariantList& params) const;

    struct Node;

private:
    explicit FilterExpr(std::shared_ptr<const Node> root) : root_(std::move(root)) {}
    std::shared_ptr<const Node> root_;
};

}  // namespace db
