#pragma once
// Opening and closing the shared table cursors (TdtaMod) and the shared
// queries (TdtaQry3) by name. Names are the tables' lower-case names,
// compared with case.

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Query;
class Table;
}

// Panel 0 of the main window's status bar, where OpenTables shows its
// progress. The main window installs both; without them no text is shown.
extern std::function<QString()> MainStatusTextHook;
extern std::function<void(const QString& Text)> SetMainStatusTextHook;

// Opens (Active) or closes the cursors of the tables named in Names, a list
// separated by commas (blanks ignored), or every cursor of the list for
// "all". They are handled in one fixed order, because default rows written
// for one table read rows of others. On opening, empty tables get their
// default rows, `mnmodcod` is merged with the program folder's catalogue
// first and `mnpsmain` gets its first user; the entry's index is set. With
// ShowProgress "Opening " + NAME + ".DAT..." (or "Opening " + the cursor's
// name + "...") goes into the status panel, whose text is put back at the
// end. Any error shows "One or more tables could not opened. Please contact
// technical support." and gives false; the tables handled before stay as
// they are. A name of no entry (and "all" in capitals) selects nothing and
// is passed over, so that the other names of the list still open.
bool OpenTables(const QString& Names, bool Active, bool ShowProgress = false);

// Opens (Active) or closes the shared queries named in Names, separated by
// "_". The program-folder lists colist, conames and cosele are read from
// ProgramDir; "userlist" lists the users but the current one; empty tables
// of some queries get their default rows. A batch-bound document query whose
// batch range the caller left unset shows every batch (1 to 99999). A name
// of no query is passed over. False, without a message, after any error.
bool OpenQueries(const QString& Names, bool Active);

// Whether OpenTables / OpenQueries handle a name ("all" included for
// OpenTables): the program's own lists name nothing else.
bool IsOpenTablesName(const QString& Name);
bool IsOpenQueriesName(const QString& Name);
// The names OpenQueries accepts, in the order it handles them: a query of
// TdtaQry3 named "qry" + the name, and "userlist".
const QStringList& OpenQueryNames();

// Opens a closed cursor (with ShowProgress "Opening " + its name + "..." in
// the status panel) and sets its index; leaves an open one as it is. Closes
// it when Active is false. Errors reach the caller.
void OpenTable(bool Active, bool ShowProgress, db::Table& Table, const QString& IndexName);

// OpenTables / OpenQueries on a list of names (empty names skipped), without
// progress texts; the result is dropped.
void OpenTableList(const QStringList& Names, bool Active);
void OpenQueryList(const QStringList& Names, bool Active);

// Opens a window's own list query (a closed one; an open one is read again).
// Any error shows the same message as OpenTables and gives false, so that a
// browse window opens empty instead of failing.
bool OpenListQuery(db::Query& Query);
