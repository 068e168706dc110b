#pragma once
// Conditions on bands and elements: whether a band or element prints, from
// the values of report-control fields or of the row being printed. The form
// is small and closed, so a template can never run code:
//
//   condition  := term { "or" term }
//   term       := test { "and" test }
//   test       := operand [ ( "=" | "<>" ) operand ]
//   operand    := field | 'text' | "text" | number | true | false
//   field      := name | pipeline.name
//
// A test without a comparison holds when its value is true (a Boolean
// field that is true, a number other than 0, a text "T", "True", "Y",
// "Yes" or "1"). Texts compare trimmed and without regard to letter case; a
// number compares as a number, true and false as truth values. An empty
// condition always holds.

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace report {

// Whether a value holds a number (of any of the integer or floating types).
bool isNumericValue(const QVariant& v);

class Condition {
public:
    Condition() = default;
    // Throws TemplateError on a text that is not of the form above.
    static Condition parse(const QString& text);

    // The value of a field: pipeline empty for the printing row's own.
    using Lookup = std::function<QVariant(const QString& pipeline, const QString& field)>;
    bool holds(const Lookup& lookup) const;

    bool isEmpty() const { return terms_.empty(); }
    const QString& text() const { return text_; }
    // The fields the condition reads (pipeline empty for the row's own).
    std::vector<std::pair<QString, QString>> fields() const;

    // Whether a value counts as true in a test without a comparison.
    static bool truth(const QVariant& v);

private:
    struct Operand {
        enum Kind { Field, Text, Number, Bool } kind = Text;
        QString pipeline, name;  // fields
        QString text;
        double number = 0;
        bool flag = false;
    };
    enum class Op { None, Equal, Differ };
    struct Test {
        Operand left;
        Op op = Op::None;
        Operand right;
    };

    static QVariant valueOf(const Operand& o, const Lookup& lookup);
    static bool compare(const Operand& lo, const QVariant& l, const Operand& ro, const QVariant& r);

    QString text_;
    std::vector<std::vector<Test>> terms_;  // or over and
};

}  // namespace report
