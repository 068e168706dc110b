#pragma once

#include <QString>
#include <QStringList>

// Creates in the folder every company table that does not exist yet, with its
// fields, defaults, indexes, description and table-level parameters; existing
// tables are left as they are. The encrypted tables (prefer, conames,
// mnmodcod, mnpsmain) need the session's table password
// (db::Session::setTablePassword). The creations share one write transaction
// (the caller's, when one is open on the folder's connection). Engine errors
// propagate; the tables created before the failing one stay, that one is not
// left half made, and the next call creates what is still missing. Returns
// the names of the tables this call created.
QStringList CreateCompanyTables(const QString& Folder);
