/*
 * Walks an open dataset by index with recordAt, handing each row to a callback as a field reader;
 * sum and rows are built on that walk, and valueOf searches a name/value list.
 */
#include "masters/openinglists.h"

namespace openinglist {

void forEachRow(db::DataSet& List, const std::function<void(const FieldReader& Value)>& Each)
{
    if (!List.active()) return;
    const int n = List.recordCount();
    for (int i = 0; i < n; ++i) {
        const db::Row row = List.recordAt(i);
        // The reader looks the field up by name on every call and yields a null QVariant for an
        // unknown field or a row shorter than the field's index.
        Each([&](const QString& Field) -> QVariant {
            const db::Field* f = List.findField(Field);
            return f && f->index() < row.size() ? row.at(f->index()) : QVariant();
        });
    }
}

double sum(db::DataSet& List, const QString& Field)
{
    double total = 0.0;
    forEachRow(List, [&](const FieldReader& Value) { total += Value(Field).toDouble(); });
    return total;
}

cdata::ChildRows rows(db::DataSet& List, const QStringList& Fields)
{
    cdata::ChildRows out;
    forEachRow(List, [&](const FieldReader& Value) {
        QVariantMap row{{QStringLiteral("record"), Value(QStringLiteral("record"))}};
        for (const QString& f : Fields) row.insert(f.toLower(), Value(f));
        out << row;
    });
    return out;
}

QVariant valueOf(const db::FieldValues& Values, const char* Field)
{
    for (const auto& [name, value] : Values)
        if (name == QLatin1String(Field)) return value;
    return {};
}

}  // namespace openinglist
