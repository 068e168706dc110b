#pragma once

#include <QString>

// Creates in the program folder the tables that live there and are missing:
// the company list tables colist, cosele and conames, and the master copies of
// the module catalogue (mdaccess, with its seed rows) and of the report list
// (replist, with its seed rows), so that the module-rights merge and the
// report-file update have a master to read. Existing tables are left as they
// are. conames and mdaccess are encrypted and need the session's table
// password. Engine errors propagate.
void CreateProgramFolderTables(const QString& ProgramDir);
