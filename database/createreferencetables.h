#pragma once

#include <QString>
#include <QStringList>

// Creates in the folder each of the reference tables country, currency,
// mdaccess, replist, taxanly and taxcode (in that order) that does not exist
// yet, with all its seed rows and its last AutoInc value; an existing table is
// left as it is. mdaccess is encrypted and needs the session's table password
// (db::Session::setTablePassword). Each table is written with its rows or not
// at all; engine errors propagate, the tables finished before stay. Returns
// the names of the tables this call created.
QStringList CreateReferenceTables(const QString& Folder);
