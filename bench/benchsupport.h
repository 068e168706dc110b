#pragma once
// What the benchmarks share: a new company to measure on, and the check of
// the calls their raw-SQLite baselines make.

#include <QString>
#include <QStringList>

struct sqlite3;

namespace benchsupport {

// A new company under Root (Root/program and Root/company): the globals
// reset, the table password set, the program folder's, the company's and
// the reference tables made, and the data modules created.
void MakeCompany(const QString& Root);

// The company MakeCompany made under Root, opened again (in another process
// of the bench): the globals reset and the data modules created.
void OpenCompany(const QString& Root);

// The machine's load: the 1, 5 and 15 minute averages of /proc/loadavg.
QString LoadAverage();

// Ends the bench with SQLite's message unless Rc is a success.
void CheckRaw(int Rc, sqlite3* Db, const char* What);

// Raw SQLite's baseline of an export: each of Selects stepped in turn and
// every row written to File as its columns' texts, each followed by "|",
// the row ended by CR LF.
void WriteRawRows(sqlite3* Db, const QStringList& Selects, const QString& File);

}  // namespace benchsupport
