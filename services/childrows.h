#pragma once
// The child rows of a record (a document's lines, a warranty's limits, a
// mapping's date ranges) as a window read them, and the rule that holds a
// rewrite of them against that read: rows the user left as read are not
// written over, so what another workstation stored meanwhile stays; rows the
// user changed are written only while the stored rows are still those read.

#include "platform/db/schema.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

namespace cdata {

using ChildRows = QVector<QVariantMap>;

// The rows of Table whose ParentField holds Parent, in the order of their
// record, every field by its name in lower case (as select * gives them).
ChildRows readChildRows(const QString& Table, const QString& ParentField, qint64 Parent);

// How rows are matched: in any order, or row for row in their order (where
// the order is what the user sees, as a document's lines).
enum class RowOrder { Any, Kept };

// True when Values (a list of field values per row, as a save writes them)
// are the rows Rows, row for row (in any order or in theirs), each value
// stored alike. Only the fields Values name are compared.
bool childRowsHold(const QString& Table, const ChildRows& Rows, const QVector<db::FieldValues>& Values,
                   RowOrder Order = RowOrder::Any);

// The values of a row as read, every field but its record: to compare, or to
// hold a delete against.
db::FieldValues rowValues(const QVariantMap& Row);

enum class ChildRowsWrite {
    Write,  // the user's rows are written
    Keep,   // the user left the rows as read: the stored ones stay
};
// What a save does with the child rows of Parent: Keep when Values are the
// rows AsRead (compared by what they hold, never by their record: a save
// that writes them anew gives them new records), else Write while the stored rows are still those read; when
// another workstation changed them meanwhile, db::Error 8708 "Record has
// been changed by another user in the table '<Table>'".
ChildRowsWrite holdChildRows(const QString& Table, const QString& ParentField, qint64 Parent, const ChildRows& AsRead,
                             const QVector<db::FieldValues>& Values, RowOrder Order = RowOrder::Any);

// Replaces the rows of Table whose ParentField holds Parent by Values, each
// given its parent.
void replaceChildRows(const QString& Table, const QString& ParentField, qint64 Parent,
                      const QVector<db::FieldValues>& Values);

// A record of Table with its child rows, written in the caller's
// transaction as a window's save writes them: a new record (Record <= 0) is
// inserted; a change the window read (AsReadRow not empty) writes only the
// fields that differ from that read (updateChanged) and holds the child rows
// against AsReadChildren (holdChildRows); any other change is written as it
// stands. Returns the record.
qint64 writeWithChildRows(const QString& Table, qint64 Record, const QVariantMap& AsReadRow, const db::FieldValues& Values,
                          const QString& ChildTable, const QString& ParentField, const ChildRows& AsReadChildren,
                          const QVector<db::FieldValues>& Children);

// A list of rows that no parent row holds together (the opening balances:
// every row of a table that a condition selects), read by a window and
// written back by its save. The rule above holds row by row, each row known
// by its own record: a row the user left as read is not written, so another
// workstation's change of it stays, and neither is a row the user never saw
// (one another workstation added); a row the user changed or removed is
// written only while it still holds what was read. Changed meanwhile, that
// is db::Error 8708 "Record has been changed by another user in the table
// '<Table>'"; gone meanwhile, "Record has been deleted by another user in the
// table '<Table>'".
//
// AsRead and Rows are the list as read and as the user leaves it: each row
// with its `record` (0 or null for a row added since it was read) and the
// fields Fields, by their names in lower case. Rows are compared and written
// by Fields alone; a changed row is written in place (it keeps its record)
// with Stamps beside it, which are never compared. Returns the rows added, for the
// caller to write with its own routine (a posting routine where they post).
//
// Key names what the list holds one row of (the GL openings one per
// account): a row added here whose key a stored row of the list (the rows
// of Table that Key.where selects; every row when empty) took since the
// list was read was added on another workstation meanwhile, and the save is
// refused as a change by another user (8708), before anything is written.
// What a save of such a list writes, judged as writeListRows judges it,
// before anything is written: the rows added (no record, or one not among
// those read), the rows changed (each as read and as it now stands, in the
// list's order) and the rows removed (as read). Rows are compared by Fields
// alone, as the table stores them.
struct ListChange {
    QVariantMap asRead;
    QVariantMap now;
};
struct ListChanges {
    ChildRows added;
    QVector<ListChange> changed;
    ChildRows removed;
    bool isEmpty() const { return added.isEmpty() && changed.isEmpty() && removed.isEmpty(); }
};
ListChanges listChanges(const QString& Table, const QStringList& Fields, const ChildRows& AsRead, const ChildRows& Rows);

struct ListKey {
    QStringList fields{};  // by their names in lower case; none: no key
    QString where{};
};
QVector<db::FieldValues> writeListRows(const QString& Table, const QStringList& Fields, const ChildRows& AsRead,
                                       const ChildRows& Rows, const db::FieldValues& Stamps = {},
                                       const ListKey& Key = {});

}  // namespace cdata
