#pragma once
// The company's module list and its first user.

#include <QString>

namespace db {
class Table;
}

// The one-letter name, and password, of the supervisor made for a company
// without users.
inline const QString SupervisorDefaultName = QStringLiteral("s");

// Brings `mnmodcod` of the company ("MyData") in step with the program
// folder's module catalogue (ProgramDir's `mdaccess`): the catalogue's codes
// in use (`proc`) that the company lacks are added with the catalogue's
// description, type and access level; codes the catalogue no longer holds
// are deleted. Rows already there keep their access level and texts. The
// rows to add pass through the workstation's first scratch table (Settings
// slot::ScratchName1), or an in-memory table while no scratch names are reserved.
// Engine errors reach the caller.
void MergeModuleCatalogue();

// When the open users cursor (`mnpsmain`) has no row, appends the
// supervisor: name SupervisorDefaultName, the same text as password (stored
// as a hash made once for the program, the same in every new company), real
// name "Supervisor", access 0, override on, and every module in use of the
// company's catalogue (`mdaccess`, in its row order) as "_code_" one after
// another. Does nothing when a user exists.
void AddFirstUser(db::Table& Mnpsmain);
