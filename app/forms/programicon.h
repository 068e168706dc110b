#pragma once
// The program's icon for its windows' title bars and the task bar: the open
// ledger with a plus of the desktop entry's icon, painted at the usual sizes
// (the desktop's icon file is a drawing the program's own Qt cannot read).

#include <QIcon>

QIcon ProgramIcon();
