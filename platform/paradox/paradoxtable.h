#pragma once
// Paradox tables (.DB files) read whole: their fields with types, and their
// rows typed (alpha as text, date as QDate, short, long and number as
// numbers, currency as an amount, logical as bool). A file that is not a
// Paradox table, or whose rows cannot all be read, is an error.

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <stdexcept>

namespace paradox {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

enum class FieldType { Alpha, Date, Short, Long, Currency, Number, Logical, Other };

struct Field {
    QString name;
    FieldType type = FieldType::Other;
    int size = 0;
};

struct Table {
    QVector<Field> fields;
    QVector<QVector<QVariant>> rows;  // a null QVariant for an empty value

    int fieldIndex(const QString& Name) const;  // letter case ignored; -1 when absent
};

// How long the reader may take. It runs in a process of its own, ended at
// the limit, so that a file damaged in a way the checks do not see leaves
// no work behind when it is refused.
struct ReadLimits {
    int limitMs = 5000;
    // Runs in the reader's process before it reads (a test stalls it there).
    std::function<void()> started;
};

Table readTable(const QString& Path, const ReadLimits& Limits = {});

}  // namespace paradox
