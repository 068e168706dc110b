#pragma once
// Whether texts fit the fields they are saved in. storageValue() cuts a
// text to its field's size; a save a user starts asks here first and
// refuses rather than let a text be cut.

#include "platform/db/tabledef.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

// What a save of Values into Table would cut: a message naming the first
// text longer than its field keeps, empty when every text fits.
QString textTooLong(const TableDef& table, const QVector<QPair<QString, QVariant>>& values);

// While one lives on a thread, a row written there (insertRow, updateRow,
// or a statement INSERT INTO t (...) VALUES (...) or UPDATE t SET f = :p
// whose values are parameters) into one of Tables with a text longer than its field keeps is refused:
// the write throws an Error (ErrTextTooLong, the textTooLong message) and
// writes nothing, so the save's transaction rolls back whole. A user's save
// of the record a window edits holds one; an automatic write (a posting
// copying a long description into a shorter ledger field) into any other
// table still keeps what fits, as before. Guards nest: an inner one names
// its own tables until it ends.
class RefuseCutTexts {
public:
    explicit RefuseCutTexts(const QStringList& tables);
    ~RefuseCutTexts();
    RefuseCutTexts(const RefuseCutTexts&) = delete;
    RefuseCutTexts& operator=(const RefuseCutTexts&) = delete;

private:
    QStringList before_;
};

// Throws the refusal above when a guard on this thread names Table and one
// of Values is a text longer than its field keeps.
void refuseCutText(const TableDef& table, const QVector<QPair<QString, QVariant>>& values);
// Whether a guard on this thread names any table; Table.
bool refusesCutTexts();
bool refusesCutTextsIn(const QString& table);

}  // namespace db
