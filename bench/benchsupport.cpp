/*
 * Sets up the company the benchmarks measure on and gives their raw-SQLite baselines their
 * helpers. MakeCompany and OpenCompany both reset the globals and place ProgramDir and DataDir
 * under one root before creating the data modules, so every module a bench uses works on files
 * under that root; MakeCompany also creates both folders and their tables first. CheckRaw ends the
 * process on a failed SQLite call, and WriteRawRows uses it while it writes the rows of a list of
 * selects as an export's baseline.
 */
#include "bench/benchsupport.h"

#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "database/createcompanytables.h"
#include "database/createprogramfoldertables.h"
#include "database/createreferencetables.h"
#include "platform/db/connection.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace benchsupport {

namespace {

void setFolders(const QString& Root)
{
    // The globals are reset before the password and the folders are set, so those settings are not
    // cleared afterwards by the reset.
    ResetGlobals();
    db::Session::setTablePassword(TablePassword);
    ProgramDir = Root + QStringLiteral("/program");
    DataDir = Root + QStringLiteral("/company");
    db::Session::setProgramDir(ProgramDir);
}

void createModules()
{
    // The temp module gets both folders and is created first, then the query and table modules;
    // the benches free them in the reverse order.
    CreateTempModule(DataDir, ProgramDir);
    CreateQueryModules();
    CreateTableModule();
}

}  // namespace

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    // Keeps the first three space-separated fields, so "0.52 0.48 0.40 1/123 4567" gives "0.52
    // 0.48 0.40".
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

void MakeCompany(const QString& Root)
{
    setFolders(Root);
    QDir().mkpath(ProgramDir);
    QDir().mkpath(DataDir);
    // The program folder's tables come first, then the company's and the reference tables in
    // DataDir, and the modules are created only after all three.
    CreateProgramFolderTables(ProgramDir);
    CreateCompanyTables(DataDir);
    CreateReferenceTables(DataDir);
    createModules();
}

void OpenCompany(const QString& Root)
{
    setFolders(Root);
    createModules();
}

void CheckRaw(int Rc, sqlite3* Db, const char* What)
{
    // SQLITE_ROW and SQLITE_DONE count as success, so the result of a step can be passed in
    // unchanged.
    if (Rc == SQLITE_OK || Rc == SQLITE_ROW || Rc == SQLITE_DONE) return;
    std::fprintf(stderr, "raw SQLite: %s: %s\n", What, sqlite3_errmsg(Db));
    std::exit(1);
}

void WriteRawRows(sqlite3* Db, const QStringList& Selects, const QString& File)
{
    // Opened in binary mode so the CR LF row ends are written exactly as given.
    std::FILE* f = std::fopen(File.toUtf8().constData(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", File.toUtf8().constData());
        std::exit(1);
    }
    for (const QString& text : Selects) {
        const QByteArray sql = text.toUtf8();
        sqlite3_stmt* st = nullptr;
        CheckRaw(sqlite3_prepare_v2(Db, sql.constData(), -1, &st, nullptr), Db, sql.constData());
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // A NULL column comes back as a null pointer and is written as empty text, still
                // followed by its separator.
                const unsigned char* v = sqlite3_column_text(st, c);
                std::fputs(v ? reinterpret_cast<const char*>(v) : "", f);
                std::fputc('|', f);
            }
            std::fputs("\r\n", f);
        }
        sqlite3_finalize(st);
    }
    std::fclose(f);
}

}  // namespace benchsupport
