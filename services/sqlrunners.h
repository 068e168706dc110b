#pragma once
// The shared statement runners. RunSQL, RunSQL2 and RunSQL3 each run one text
// (a statement, or statements joined by "; ") on their own query, WorkQuery1,
// WorkQuery2 and WorkQuery3 of the program-wide values, made on first use on
// "MyData". A text whose first seven characters are "select " in any letter
// case is opened, and its result stays in that query for the caller to read
// until the same runner runs again; any other text is executed. Engine errors
// reach the caller.
//
// Values typed by the user never go into the text: the text names them as
// parameters (":cName") and Params gives their values (keys with or without
// the colon). Every parameter of the text that Params does not give is null.

#include <QString>
#include <QVariantMap>

void RunSQL(const QString& SQL, const QVariantMap& Params = {});
void RunSQL2(const QString& SQL, const QVariantMap& Params = {});
void RunSQL3(const QString& SQL, const QVariantMap& Params = {});

// Executes the text on a query of its own on "MyData" (never opened as a
// result). When a row or table it needs is locked by another user, the user
// is warned ("The record you are trying to access is currently locked. ..."
// or "The table you are trying to access is currently locked. ...") and the
// result is false: the statement has not been carried out. True when it ran.
// Other errors reach the caller. Either way the mouse cursor is the normal
// arrow afterwards.
bool ExecSQLWithLockMessages(const QString& SQL, const QVariantMap& Params = {});
