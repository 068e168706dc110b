#pragma once
// Paradox tables (.DB files) read whole: their fields with types, and their
// rows typed (alpha as text, date as QDate, short, long and number as
// numbers, currency as an amount, logical as bool). A file that is not a
// Paradox table, or whose rows cannot all be read, is an error.

#include <QString>
#include <QVariant>
#include <QVector>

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

Table readTable(const QString& Path);

}  // namespace paradox
