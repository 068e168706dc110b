/*
 * Compares and rewrites child rows against the copy a window read. A save then leaves the stored
 * rows alone, writes its own rows, or throws db::ErrRecordChanged when the stored rows no longer
 * match that read. Rows from readChildRows are maps keyed by lower-case field name, while saves
 * pass db::FieldValues pairs; rowHolds bridges the two through the table definition.
 * writeWithChildRows and holdChildRows handle the rows under one parent, and listChanges and
 * writeListRows handle a free-standing list matched by record, checking an optional key against
 * rows added elsewhere.
 */
#include "services/childrows.h"

#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "services/companydata.h"

#include <QHash>

namespace cdata {

namespace {

// The field types for which a null and a zero are taken as equal.
bool numeric(db::FieldType Type)
{
    switch (Type) {
    case db::FieldType::Integer:
    case db::FieldType::SmallInt:
    case db::FieldType::LargeInt:
    case db::FieldType::Boolean:
    case db::FieldType::Float:
    case db::FieldType::BCD:
        return true;
    default:
        return false;
    }
}

// A number or flag never written reads as null; a save writes it as 0 or
// False. Both mean the same to the user.
bool alike(const db::FieldDef& Field, const QVariant& A, const QVariant& B)
{
    // For an Integer field, a stored null against a saved 0 reads as 0 == 0 and is alike; null
    // against 5 is not. Non-numeric fields, and pairs that are both null or both set, go to
    // sameStoredValue.
    if (A.isNull() != B.isNull() && numeric(Field.type)) return (A.isNull() ? B : A).toDouble() == 0;
    return db::sameStoredValue(Field, A, B);
}

bool rowHolds(const db::TableDef& Def, const QVariantMap& Row, const db::FieldValues& Values)
{
    for (const auto& [name, value] : Values) {
        const int at = Def.fieldIndex(name);
        // A name the table does not have makes the row differ, so the rows are rewritten or
        // counted as changed.
        if (at < 0) return false;
        // Row keys are lower-case, so the name is lowered; both sides pass through
        // sqlParameterValue so they are compared as they would be bound.
        if (!alike(Def.fields[at], db::sqlParameterValue(Row.value(name.toLower())), db::sqlParameterValue(value)))
            return false;
    }
    return true;
}

// A row's values of Fields, by their names as given.
db::FieldValues fieldValues(const QStringList& Fields, const QVariantMap& Row)
{
    db::FieldValues values;
    // A field missing from the row gives a null QVariant.
    for (const QString& f : Fields) values.append({f, Row.value(f.toLower())});
    return values;
}

db::Error changedMeanwhile(const QString& Table)
{
    return db::Error(db::ErrRecordChanged,
                     QStringLiteral("Record has been changed by another user in the table '%1'").arg(Table));
}

}  // namespace

ChildRows readChildRows(const QString& Table, const QString& ParentField, qint64 Parent)
{
    // "order by record" gives the row order that RowOrder::Kept compares against.
    const db::Result r = select(QStringLiteral("select * from %1 where %2=:nParent order by record").arg(Table, ParentField),
                                {{QStringLiteral("nParent"), Parent}});
    ChildRows rows;
    for (const db::Row& values : r.rows) {
        QVariantMap m;
        for (int c = 0; c < r.columns.size(); ++c) m.insert(r.columns.at(c).toLower(), values.value(c));
        rows << m;
    }
    return rows;
}

bool childRowsHold(const QString& Table, const ChildRows& Rows, const QVector<db::FieldValues>& Values, RowOrder Order)
{
    // A differing row count fails before the table definition is read.
    if (Rows.size() != Values.size()) return false;
    const db::TableDef def = db::readTableDef(database().connection(), Table);
    if (Order == RowOrder::Kept) {
        for (int i = 0; i < Rows.size(); ++i)
            if (!rowHolds(def, Rows[i], Values[i])) return false;
        return true;
    }
    // Each value set takes the first unused row it matches. For example, Values [A, A] against
    // rows [A, B]: the first A takes row 0, the second finds no match, so the result is false.
    QVector<bool> used(Rows.size(), false);
    for (const db::FieldValues& v : Values) {
        int at = 0;
        while (at < Rows.size() && (used[at] || !rowHolds(def, Rows[at], v))) ++at;
        if (at == Rows.size()) return false;
        used[at] = true;
    }
    return true;
}

db::FieldValues rowValues(const QVariantMap& Row)
{
    db::FieldValues values;
    // The record is left out so rows are compared by content, because a rewrite gives them new
    // records.
    for (auto it = Row.cbegin(); it != Row.cend(); ++it)
        if (it.key() != QLatin1String("record")) values.append({it.key(), it.value()});
    return values;
}

ChildRowsWrite holdChildRows(const QString& Table, const QString& ParentField, qint64 Parent, const ChildRows& AsRead,
                             const QVector<db::FieldValues>& Values, RowOrder Order)
{
    // An unchanged set returns Keep without re-reading the table.
    if (childRowsHold(Table, AsRead, Values, Order)) return ChildRowsWrite::Keep;
    QVector<db::FieldValues> read;
    for (const QVariantMap& row : AsRead) read << rowValues(row);
    // The stored rows are read again and compared field for field with the rows as read; any
    // difference throws before the child rows are written.
    if (!childRowsHold(Table, readChildRows(Table, ParentField, Parent), read, Order)) throw changedMeanwhile(Table);
    return ChildRowsWrite::Write;
}

void replaceChildRows(const QString& Table, const QString& ParentField, qint64 Parent,
                      const QVector<db::FieldValues>& Values)
{
    // Every existing child is deleted and Values inserted, so all child rows get new records on
    // each write.
    execute(QStringLiteral("delete from %1 where %2=:nParent").arg(Table, ParentField), {{QStringLiteral("nParent"), Parent}});
    for (db::FieldValues row : Values) {
        row.prepend({ParentField, Parent});
        insert(Table, row);
    }
}

qint64 writeWithChildRows(const QString& Table, qint64 Record, const QVariantMap& AsReadRow, const db::FieldValues& Values,
                          const QString& ChildTable, const QString& ParentField, const ChildRows& AsReadChildren,
                          const QVector<db::FieldValues>& Children)
{
    bool writeChildren = true;
    // A new record has no earlier read to hold against, so its children are always written.
    if (Record <= 0) {
        Record = insert(Table, Values);
    } else if (!AsReadRow.isEmpty()) {
        // The parent update comes first; if holdChildRows throws, undoing that update is left to
        // the caller's transaction.
        updateChanged(Table, Record, AsReadRow, Values);
        writeChildren = holdChildRows(ChildTable, ParentField, Record, AsReadChildren, Children) == ChildRowsWrite::Write;
    } else {
        // With no row as read, both the record and all its children are written as they stand.
        update(Table, Record, Values);
    }
    if (writeChildren) replaceChildRows(ChildTable, ParentField, Record, Children);
    return Record;
}

namespace {

// Refuses Added when a stored row of the list holds the key of one of them
// and was not among the rows read.
void holdListKey(const QString& Table, const ListKey& Key, const QHash<qint64, int>& Read,
                 const QVector<db::FieldValues>& Added)
{
    // No key fields or no added rows means no query is made.
    if (Key.fields.isEmpty() || Added.isEmpty()) return;
    QStringList match;
    // Key fields {"a","b"} give "a"=:k0 and "b"=:k1 (names quoted), with Key.where in parentheses
    // placed first.
    for (int i = 0; i < Key.fields.size(); ++i) match << QStringLiteral("\"%1\"=:k%2").arg(Key.fields.at(i)).arg(i);
    if (!Key.where.isEmpty()) match.prepend(QStringLiteral("(%1)").arg(Key.where));
    const QString sql = QStringLiteral("select record from %1 where %2").arg(Table, match.join(QStringLiteral(" and ")));
    for (const db::FieldValues& row : Added) {
        QVariantMap key;
        for (int i = 0; i < Key.fields.size(); ++i) {
            QVariant value;
            // The name is matched case-insensitively; a key field missing from the row binds null,
            // and the last match wins.
            for (const auto& [name, v] : row)
                if (name.compare(Key.fields.at(i), Qt::CaseInsensitive) == 0) value = v;
            key.insert(QStringLiteral("k%1").arg(i), value);
        }
        for (const db::Row& stored : select(sql, key).rows)
            if (!Read.contains(stored.value(0).toLongLong())) throw changedMeanwhile(Table);
    }
}

}  // namespace

ListChanges listChanges(const QString& Table, const QStringList& Fields, const ChildRows& AsRead, const ChildRows& Rows)
{
    const db::TableDef def = db::readTableDef(database().connection(), Table);
    const auto recordOf = [](const QVariantMap& Row) { return Row.value(QStringLiteral("record")).toLongLong(); };
    QHash<qint64, int> read;
    for (int i = 0; i < AsRead.size(); ++i) read.insert(recordOf(AsRead[i]), i);

    ListChanges out;
    QVector<bool> kept(AsRead.size(), false);
    for (const QVariantMap& row : Rows) {
        // A row with record 0 or null, or with a record that is not among those read, counts as
        // added.
        const int at = recordOf(row) > 0 ? read.value(recordOf(row), -1) : -1;
        if (at < 0) {
            out.added << row;
            continue;
        }
        kept[at] = true;
        // Only Fields are compared; changed pairs keep the order of Rows.
        if (!rowHolds(def, AsRead[at], fieldValues(Fields, row))) out.changed.append({AsRead[at], row});
    }
    // Any row as read that no row of Rows refers to by record counts as removed.
    for (int i = 0; i < AsRead.size(); ++i)
        if (!kept[i]) out.removed << AsRead[i];
    return out;
}

QVector<db::FieldValues> writeListRows(const QString& Table, const QStringList& Fields, const ChildRows& AsRead,
                                       const ChildRows& Rows, const db::FieldValues& Stamps, const ListKey& Key)
{
    const auto recordOf = [](const QVariantMap& Row) { return Row.value(QStringLiteral("record")).toLongLong(); };
    const ListChanges changes = listChanges(Table, Fields, AsRead, Rows);
    for (const ListChange& c : changes.changed) {
        // Held against the row as read: the engine refuses a row changed or
        // deleted meanwhile, in its own words.
        update(Table, recordOf(c.now), fieldValues(Fields, c.now) + Stamps, fieldValues(Fields, c.asRead));
    }
    QVector<db::FieldValues> added;
    // Added rows are reduced to Fields and returned for the caller to write.
    for (const QVariantMap& row : changes.added) added << fieldValues(Fields, row);
    QHash<qint64, int> read;
    for (int i = 0; i < AsRead.size(); ++i) read.insert(recordOf(AsRead[i]), i);
    // This runs after the changed rows are updated and before any removal.
    holdListKey(Table, Key, read, added);
    // Each delete is held against the row's Fields as read.
    for (const QVariantMap& row : changes.removed) db::deleteRow(database(), Table, recordOf(row), fieldValues(Fields, row));
    return added;
}

}  // namespace cdata
