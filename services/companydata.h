#pragma once
// The one way routines reach the company data ("MyData"): statements with
// bound values, selects, single values, and row writes that apply the
// table's field rules. Everything runs on the calling thread's connection,
// so it joins the caller's db::Transaction (a save holds one around all of
// its work; a worker thread's job holds its own).
//
// Values never go into a statement's text: the text names them (":cName")
// and params gives them (keys with or without the colon, any letter case).
// A value the text does not name is left unused, so one map can serve an
// insert and an update; a name without a value is null. A date before
// 01/01/1900 is the empty date, null, in statements and row writes alike.
// Engine errors (db::Error) reach the caller.

#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace cdata {

// The company folder's database; db::Error when it is not set up.
db::Database& database();

// Runs a statement, or statements joined by "; ", for their effect; the rows
// written by the last write.
qint64 execute(const QString& sql, const QVariantMap& params = {});
// The rows of a select (of the last select of a script), read at once: no
// cursor stays open on the table.
db::Result select(const QString& sql, const QVariantMap& params = {});
// The first column of the first row; an invalid QVariant when there is none.
QVariant scalar(const QString& sql, const QVariantMap& params = {});

// Inserts one row and returns its `record`, the number the insert itself
// assigned (fields not given take their defaults).
qint64 insert(const QString& table, const db::FieldValues& values);
// Writes the changes to the row with that `record`. With original values
// given, only while the row still holds them. A row that is gone (or no
// longer holds the original) is db::Error 8708, never a silent no-op.
void update(const QString& table, qint64 record, const db::FieldValues& changes, const db::FieldValues& original = {});
// Writes to the row with that `record` only the values that differ from the
// row as the window read it (AsRead, as select * gave it), each held against
// its value as read: what another workstation changed in the other fields
// survives, a field both changed is db::Error 8708, and so is a row deleted
// meanwhile. Stamps (the saving user, a cleared error text) are always
// written and never held. Returns the fields written.
QStringList updateChanged(const QString& table, qint64 record, const QVariantMap& asRead, const db::FieldValues& values,
                          const QStringList& stamps = {});
// Every field of the row with that `record` as select * gives it; empty when
// there is none.
QVariantMap readRow(const QString& table, qint64 record);
// For work on a row the window listed: when the table has no row with that
// `record` any more (another workstation deleted it), db::Error 8708 as the
// engine words a row gone, before the work writes or logs anything.
void requireRow(const QString& table, qint64 record);

}  // namespace cdata
