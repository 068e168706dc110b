#include "platform/db/schema.h"

#include "platform/db/tablestore.h"
#include "platform/db/textfit.h"

#include <algorithm>
#include <cmath>

namespace db {

using namespace tablestore;

namespace {

// Runs a kept write statement once and leaves it reset, whatever happens.
void runOnce(Statement& st)
{
    try {
        st.step();
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
}

}  // namespace

qint64 insertRow(Connection& conn, const QString& table, const FieldValues& values)
{
    return withFreshLayout(conn, table, [&]() -> qint64 {
        CachedTable& entry = cachedEntry(conn, table);
        const TableDef& def = entry.def;
        InsertPlan& plan = entry.insert;
        refuseCutText(def, values);
        // Which field each value goes to; an unassigned AutoInc is left out
        // (it takes the next number). A caller writing the same names as
        // last time reuses their places: looking names up is the dearest
        // part of a row write.
        thread_local QVector<int> fields;
        fields.resize(values.size());
        bool sameNames = plan.statement && plan.names.size() == values.size();
        for (int i = 0; sameNames && i < values.size(); ++i) sameNames = plan.names[i] == values[i].first;
        for (int i = 0; i < values.size(); ++i) {
            const auto& [name, value] = values[i];
            const int at = sameNames ? plan.places[i] : def.fieldIndex(name);
            if (at < 0) {
                if (name.compare(QLatin1String("RecordID"), Qt::CaseInsensitive) != 0) {
                    throw Error(ErrEngine, QStringLiteral("Field \"%1\" not found in table \"%2\"").arg(name, def.name));
                }
                fields[i] = -1;
            } else {
                fields[i] = def.fields[at].type == FieldType::AutoInc && isNull(value) ? -2 : at;
            }
        }
        if (!sameNames || plan.fields != fields) {
            QStringList cols;
            QStringList marks;
            plan.names.clear();
            plan.places.clear();
            for (int i = 0; i < values.size(); ++i) {
                plan.names << values[i].first;
                plan.places << (fields[i] == -2 ? def.fieldIndex(values[i].first) : fields[i]);
                if (fields[i] == -2) continue;
                cols << (fields[i] == -1 ? QStringLiteral("rowid") : q(def.fields[fields[i]].name));
                marks << QStringLiteral("?");
            }
            const QString target = q(entry.schema) + QLatin1Char('.') + q(baseName(table));
            plan.statement.reset();
            plan.fields = fields;
            plan.statement = std::make_shared<Statement>(
                conn, cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
                                     : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(target, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        }
        // Held while it runs: a trigger or a nested write may not drop it.
        const std::shared_ptr<Statement> st = plan.statement;
        int param = 0;
        for (int i = 0; i < values.size(); ++i) {
            if (fields[i] == -2) continue;
            st->bind(++param, fields[i] == -1 ? values[i].second : storageValue(def.fields[fields[i]], values[i].second));
        }
        runOnce(*st);
        return conn.lastInsertRowId();
    });
}

namespace {

// A field nobody has written reads as null; a window reads that null as an
// empty text, a 0 or False, and a save writes those back. A value read
// blank therefore holds whether the row keeps it as null or as the blank
// itself: the guard compares what the user saw, not how it was stored.
// Empty for a value that is not blank.
QString blankTerm(const FieldDef& f, const QVariant& stored)
{
    bool number = false;
    switch (f.type) {
        case FieldType::Boolean:
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::BCD:
            number = true;
            break;
        case FieldType::String:
        case FieldType::Memo:
            break;
        default:
            // Dates and the rest: only a value read as null is blank.
            if (!stored.isNull()) return {};
            break;
    }
    const bool blank = stored.isNull() || (number ? stored.toDouble() == 0 : stored.toString().isEmpty());
    if (!blank) return {};
    return (number ? QStringLiteral("(%1 IS NULL OR %1 = 0)") : QStringLiteral("(%1 IS NULL OR %1 = '')")).arg(q(f.name));
}

// WHERE terms that hold only while the row still has the values read.
void addOriginalTerms(const TableDef& def, const FieldValues& original, QStringList& terms, QVariantList& params)
{
    for (const auto& [name, value] : original) {
        const FieldDef* f = def.findField(name);
        if (!f) continue;
        const QVariant stored = storageValue(*f, value);
        if (const QString blank = blankTerm(*f, stored); !blank.isEmpty()) {
            terms << blank;
        } else {
            terms << QStringLiteral("%1 IS ?").arg(q(f->name));
            params << stored;
        }
    }
}

[[noreturn]] void throwChanged(Connection& conn, const QString& schema, const QString& table, qint64 recordId)
{
    const bool exists =
        conn.scalar(QStringLiteral("SELECT count(*) FROM %1.%2 WHERE rowid = ?").arg(q(schema), q(table)), {recordId})
            .toInt() > 0;
    if (!exists) throw recordDeletedError(table);
    throw Error(ErrRecordChanged, QStringLiteral("Record has been changed by another user in the table '%1'").arg(table));
}

}  // namespace

void updateRow(Connection& conn, const QString& table, qint64 recordId, const FieldValues& original,
               const FieldValues& changes)
{
    withFreshLayout(conn, table, [&]() {
        CachedTable& entry = cachedEntry(conn, table);
        const TableDef& def = entry.def;
        refuseCutText(def, changes);
        // The statement's shape: the fields set, then each field compared
        // with whether it was read as null (which compares otherwise).
        QVector<int> shape;
        shape.reserve(changes.size() + original.size() + 1);
        QVariantList params;
        params.reserve(changes.size() + original.size() + 1);
        const QVector<int>& sets = placesOf(def, changes, entry.updateSets);
        for (int i = 0; i < changes.size(); ++i) {
            if (sets[i] < 0) {
                throw Error(ErrEngine,
                            QStringLiteral("Field \"%1\" not found in table \"%2\"").arg(changes[i].first, def.name));
            }
            shape << sets[i];
            params << storageValue(def.fields[sets[i]], changes[i].second);
        }
        shape << -1;
        params << recordId;
        const QVector<int>& compared = placesOf(def, original, entry.updateOriginals);
        for (int i = 0; i < original.size(); ++i) {
            if (compared[i] < 0) continue;
            const QVariant stored = storageValue(def.fields[compared[i]], original[i].second);
            if (!blankTerm(def.fields[compared[i]], stored).isEmpty()) {
                shape << -2 - compared[i];
            } else {
                shape << compared[i];
                params << stored;
            }
        }
        const QString name = baseName(table);
        if (changes.isEmpty()) {
            // Nothing to write; still report a row that is gone or changed.
            QStringList terms{QStringLiteral("rowid = ?")};
            QVariantList termParams{recordId};
            addOriginalTerms(def, original, terms, termParams);
            const qint64 n = conn.scalar(QStringLiteral("SELECT count(*) FROM %1.%2 WHERE %3")
                                             .arg(q(entry.schema), q(name), terms.join(QStringLiteral(" AND "))),
                                         termParams)
                                 .toLongLong();
            if (n == 0) throwChanged(conn, entry.schema, name, recordId);
            return;
        }
        std::shared_ptr<Statement> st = entry.updates.value(shape);
        if (!st) {
            QStringList setText;
            QStringList terms{QStringLiteral("rowid = ?")};
            bool comparing = false;
            for (const int place : shape) {
                if (place == -1) {
                    comparing = true;
                } else if (!comparing) {
                    setText << QStringLiteral("%1 = ?").arg(q(def.fields[place].name));
                } else if (place <= -2) {
                    // Read blank: a null in the column reads the same way.
                    terms << blankTerm(def.fields[-2 - place], QVariant());
                } else {
                    terms << QStringLiteral("%1 IS ?").arg(q(def.fields[place].name));
                }
            }
            // Bounded by starting over: a table's writes repeat few shapes.
            if (entry.updates.size() >= 64) entry.updates.clear();
            st = std::make_shared<Statement>(
                conn, QStringLiteral("UPDATE %1.%2 SET %3 WHERE %4")
                          .arg(q(entry.schema), q(name), setText.join(QStringLiteral(", ")), terms.join(QStringLiteral(" AND "))));
            entry.updates.insert(shape, st);
        }
        // Held while it runs (st is a copy): a trigger or a nested write may
        // not drop it, and the cache entry is not touched after the step.
        const QString schema = entry.schema;
        for (int i = 0; i < params.size(); ++i) st->bind(i + 1, params[i]);
        runOnce(*st);
        if (conn.changes() == 0) throwChanged(conn, schema, name, recordId);
    });
}

void deleteRow(Connection& conn, const QString& table, qint64 recordId, const FieldValues& original)
{
    withFreshLayout(conn, table, [&]() {
        QString schema;
        const TableDef def = cachedDef(conn, table, &schema);
        const QString name = baseName(table);
        QStringList terms{QStringLiteral("rowid = ?")};
        QVariantList params{recordId};
        addOriginalTerms(def, original, terms, params);
        const qint64 n = conn.execute(
            QStringLiteral("DELETE FROM %1.%2 WHERE %3").arg(q(schema), q(name), terms.join(QStringLiteral(" AND "))),
            params);
        if (n == 0) throwChanged(conn, schema, name, recordId);
    });
}

qint64 insertRow(Database& database, const QString& table, const FieldValues& values)
{
    return insertRow(database.connection(), table, values);
}


bool sameStoredValue(const FieldDef& field, const QVariant& a, const QVariant& b)
{
    const QVariant x = storageValue(field, a);
    const QVariant y = storageValue(field, b);
    const auto blank = [](const QVariant& v) { return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); };
    if (blank(x) || blank(y)) return blank(x) && blank(y);
    if (field.type == FieldType::Float) {
        const double d = x.toDouble();
        const double e = y.toDouble();
        return d == e || std::abs(d - e) <= 1e-9 * std::max(1.0, std::max(std::abs(d), std::abs(e)));
    }
    if (field.type == FieldType::BCD) return x.toDouble() == y.toDouble();
    return x.toString() == y.toString();
}


QStringList updateChangedFields(Connection& conn, const QString& table, qint64 recordId, const QVariantMap& asRead,
                                const FieldValues& values, const QStringList& stamps)
{
    QVariantMap read;
    for (auto it = asRead.cbegin(); it != asRead.cend(); ++it) read.insert(it.key().toLower(), it.value());
    FieldValues changes;
    FieldValues original;
    QStringList written;
    withFreshLayout(conn, table, [&]() {
        const TableDef& def = cachedEntry(conn, table).def;
        for (const auto& [name, value] : values) {
            const int at = def.fieldIndex(name);
            if (at < 0) {
                throw Error(ErrEngine, QStringLiteral("Field \"%1\" not found in table \"%2\"").arg(name, def.name));
            }
            const QString key = name.toLower();
            const QVariant before = read.value(key);
            const bool stamp = stamps.contains(name, Qt::CaseInsensitive);
            if (!stamp && read.contains(key) && sameStoredValue(def.fields[at], before, value)) continue;
            changes.append({name, value});
            written << def.fields[at].name;
            if (!stamp && read.contains(key)) original.append({name, before});
        }
    });
    updateRow(conn, table, recordId, original, changes);
    return written;
}


void updateRow(Database& database, const QString& table, qint64 recordId, const FieldValues& original, const FieldValues& changes)
{
    return updateRow(database.connection(), table, recordId, original, changes);
}


QStringList updateChangedFields(Database& database, const QString& table, qint64 recordId, const QVariantMap& asRead,
                                const FieldValues& values, const QStringList& stamps)
{
    return updateChangedFields(database.connection(), table, recordId, asRead, values, stamps);
}


void deleteRow(Database& database, const QString& table, qint64 recordId, const FieldValues& original)
{
    return deleteRow(database.connection(), table, recordId, original);
}


}  // namespace db
