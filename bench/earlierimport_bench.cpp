// Figures of the import of a company from the earlier edition's folder: a
// source folder with 1,000 debtors and their open invoices (one line each),
// imported whole, beside raw SQLite inserting the same invoice headers and
// lines into a file of its own in one transaction (one fsync), through
// prepared statements (target: under 3 times).
//
// Usage: earlierimport_bench [invoices] [--steps]   100,000 invoices by
// default; --steps prints the time of each slow step of the import.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "maintenance/importearlier.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/tabledef.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

#include <sqlite3.h>

namespace {

// Times ImportEarlierEdition against raw SQLite. main creates a fresh company, builds a source
// folder from kSource with makeSource, and times the whole import while a progress sink can report
// each slow step. It then counts the sales headers imported, copies the CREATE statements of sales
// and salesdet and their indexes from the company file, and hands them to rawInserts, which writes
// the same invoice headers and lines into a new file; the ratio of the two times is printed.
QTextStream out(stdout);

// One source table: its name and field specs, each split at its first space into a field name and
// a type.
struct SourceTable {
    const char* name;
    QStringList fields;  // "name Type"
};

// The earlier edition's tables with the fields the import reads.
const SourceTable kSource[] = {
    {"giclass", {"record AutoInc"}},
    {"todolist", {"record AutoInc"}},
    {"area", {"record AutoInc", "code String(10)", "name String(50)"}},
    {"sp", {"record AutoInc", "code String(10)", "name String(50)", "commrate Float"}},
    {"arptype", {"record AutoInc", "code String(10)", "name String(50)"}},
    {"mnpsmain", {"name String(20)", "password String(20)", "access Integer", "override Boolean"}},
    {"glac", {"record AutoInc", "glcode String(10)", "glname String(50)", "gltype String(2)", "finorder Integer", "fincategory String(10)",
              "fadepnrecno Integer", "grprecno Integer"}},
    {"prefer", {"coname String(50)", "fiscalmonth1 Integer", "currentyear Integer", "defdrctrl Integer", "defsales Integer"}},
    {"stokdat", {"code String(20)", "nonstock Boolean", "name String(50)", "ums String(4)"}},
    {"ardata", {"record AutoInc", "arpcode String(10)", "arpname String(50)", "arparearecno Integer", "arpsprecno Integer", "arpdtyperecno Integer"}},
    {"apdata", {"record AutoInc", "arpcode String(10)", "arpname String(50)"}},
    {"arinv", {"record AutoInc", "arprecno Integer", "tranno String(20)", "trandate Date", "ref String(20)", "amt Float", "glrecno Integer",
               "remarks String(50)"}},
    {"arinv2", {"tranrecno Integer", "glrecno Integer", "amt Float"}},
    {"apinv", {"record AutoInc", "arprecno Integer", "tranno String(20)", "trandate Date", "ref String(20)", "amt Float", "glrecno Integer",
               "remarks String(50)"}},
    {"apinv2", {"tranrecno Integer", "glrecno Integer", "amt Float"}},
    {"gledger", {"glcoderecno Integer", "trandate Date", "vref String(20)", "ckoref String(20)", "desc String(50)", "debit Float", "credit Float",
                 "sdesc String(20)", "ob Boolean"}},
    {"gltran", {"record AutoInc", "trantype String(10)", "trandate Date", "vref String(20)", "ckoref String(20)", "desc String(50)", "amt Float",
                "payee String(50)", "entrytype String(1)"}},
    {"gltran2", {"gltranrecno Integer", "glcoderecno Integer", "desc String(50)", "debit Float", "credit Float"}},
    {"arpgl", {"gltranrecno Integer", "invref String(20)", "amt Float", "debtor Boolean", "arprecno Integer"}},
    {"arledger", {"arprecno Integer", "trandate Date", "invref String(20)", "ref String(20)", "ckoref String(20)", "debit Float", "left Float",
                  "ob Boolean", "trantype String(10)"}},
    {"apledger", {"arprecno Integer", "trandate Date", "invref String(20)", "ref String(20)", "ckoref String(20)", "debit Float", "left Float",
                  "ob Boolean", "trantype String(10)"}},
};

// Creates every kSource table in Folder and fills them: one area, rep, type, user, stock item and
// prefer row, three GL accounts, 1,000 debtors, and Invoices invoices with one line each.
void makeSource(const QString& Folder, qint64 Invoices)
{
    db::Database d(QString(), Folder);
    d.setPrivate(true);
    d.connect();
    for (const SourceTable& t : kSource) {
        db::TableDef def;
        def.name = QString::fromLatin1(t.name);
        // Splits each spec at its first space: "code String(10)" gives field code of type
        // String(10).
        for (const QString& f : t.fields) def.fields << db::field(f.section(QLatin1Char(' '), 0, 0), f.section(QLatin1Char(' '), 1));
        db::createTable(d, def);
    }
    // The prefer defaults and the glrecno values 2 and 3 are used as the records of the second and
    // third glac rows, Debtors and Sales. Debtor codes keep the last four digits of '0000' || i: i
    // = 7 gives D0007, i = 1000 gives D1000. Invoice i goes to debtor 1 + i % 1000, dated i % 365
    // days after the start date, for (i % 500) * 1.25 + 1: i = 3 gives 4.75. Each invoice gets one
    // line on account 3 for its full amount.
    const QStringList script{
        "insert into area (code, name) values ('KL', 'Kuala Lumpur')",
        "insert into sp (code, name, commrate) values ('S1', 'Sales One', 5)",
        "insert into arptype (code, name) values ('TRADE', 'Trade')",
        "insert into mnpsmain (name, password, access, override) values ('BOSS', 'secret', 1, True)",
        "insert into glac (glcode, glname, gltype, finorder, fincategory, fadepnrecno, grprecno) values ('1000', 'Cash', 'BS', 1, 'CA', 0, 0)",
        "insert into glac (glcode, glname, gltype, finorder, fincategory, fadepnrecno, grprecno) values ('2000', 'Debtors', 'DL', 1, 'CA', 0, 0)",
        "insert into glac (glcode, glname, gltype, finorder, fincategory, fadepnrecno, grprecno) values ('5000', 'Sales', 'PL', 1, 'IN', 0, 0)",
        "insert into prefer (coname, fiscalmonth1, currentyear, defdrctrl, defsales) values ('Earlier Co', 1, 2024, 2, 3)",
        "insert into stokdat (code, nonstock, name, ums) values ('ITEM', False, 'Item', 'EA')",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
        "insert into ardata (arpcode, arpname, arparearecno, arpsprecno, arpdtyperecno) select 'D' || substr('0000' || i, -4), 'Debtor ' || i, 1, 1, 1 from n",
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "insert into arinv (arprecno, tranno, trandate, ref, amt, glrecno, remarks) "
                       "select 1 + i % 1000, 'INV' || substr('000000' || i, -6), date('2024-01-01', '+' || (i % 365) || ' days'), 'R' || i, "
                       "(i % 500) * 1.25 + 1, 2, '' from n")
            .arg(Invoices),
        "insert into arinv2 (tranrecno, glrecno, amt) select record, 3, amt from arinv",
    };
    // Every script statement runs in one transaction on the source database.
    db::Transaction t(d);
    for (const QString& s : script) db::runSql(d, s);
    t.commit();
}

// Raw SQLite: the same invoice headers and lines into tables made as the
// company's own (their statements and indexes copied), prepared statements,
// one transaction.
qint64 rawInserts(const QString& File, qint64 Invoices, const QStringList& Schema)
{
    // The values bound for each invoice follow makeSource's SQL for the same i, so both sides
    // store the same numbers, dates, references and amounts.
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(File).constData(), &h);
    // Schema statements run before the timer starts; a failing one is printed and the rest still
    // run.
    for (const QString& statement : Schema) {
        char* error = nullptr;
        if (sqlite3_exec(h, statement.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            out << "raw schema: " << error << "\n";
            sqlite3_free(error);
        }
    }
    // The timing covers the transaction, both prepares, every insert, the commit and the close.
    QElapsedTimer t;
    t.start();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* hdr = nullptr;
    sqlite3_stmt* line = nullptr;
    // Header columns: debtor, date, number, reference, control 2, gross and net both the amount,
    // empty remarks, then 1 for batch, pay, rep and area.
    sqlite3_prepare_v2(h,
                       "insert into sales (arprecno, date, invno, othrref, ctrlrecno, grossamt, netamt, remarks, batchrecno, payrecno, sprecno, "
                       "arearecno) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &hdr, nullptr);
    sqlite3_prepare_v2(h,
                       "insert into salesdet (salerecno, glrecno, stkrecno, maindesc, adddesc, qty, unitp, grossamt, total) "
                       "values (?,?,?,?,?,?,?,?,?)",
                       -1, &line, nullptr);
    for (qint64 i = 1; i <= Invoices; ++i) {
        const QByteArray no = "INV" + QByteArray::number(i).rightJustified(6, '0');
        // QDate::addDays gives the same day as the SQL date('+N days') for the same N.
        const QByteArray date = QDate(2024, 1, 1).addDays(i % 365).toString(Qt::ISODate).toLatin1();
        const QByteArray ref = "R" + QByteArray::number(i);
        const double amt = double(i % 500) * 1.25 + 1;
        sqlite3_bind_int64(hdr, 1, 1 + i % 1000);
        sqlite3_bind_text(hdr, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(hdr, 3, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(hdr, 4, ref.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(hdr, 5, 2);
        sqlite3_bind_double(hdr, 6, amt);
        sqlite3_bind_double(hdr, 7, amt);
        sqlite3_bind_text(hdr, 8, "", -1, SQLITE_STATIC);
        sqlite3_bind_int64(hdr, 9, 1);
        sqlite3_bind_int64(hdr, 10, 1);
        sqlite3_bind_int64(hdr, 11, 1);
        sqlite3_bind_int64(hdr, 12, 1);
        sqlite3_step(hdr);
        sqlite3_reset(hdr);
        // Each line points at the header just inserted, read from the handle's last row id.
        const sqlite3_int64 rec = sqlite3_last_insert_rowid(h);
        sqlite3_bind_int64(line, 1, rec);
        sqlite3_bind_int64(line, 2, 3);
        sqlite3_bind_int64(line, 3, 1);
        sqlite3_bind_text(line, 4, "Non-stock", -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 5, "Non-stock", -1, SQLITE_STATIC);
        sqlite3_bind_double(line, 6, 1);
        sqlite3_bind_double(line, 7, amt);
        sqlite3_bind_double(line, 8, amt);
        sqlite3_bind_double(line, 9, amt);
        sqlite3_step(line);
        sqlite3_reset(line);
    }
    sqlite3_finalize(hdr);
    sqlite3_finalize(line);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return t.elapsed();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing, non-numeric or non-positive first argument falls back to 100,000 invoices.
    const qint64 invoices = argc > 1 && QByteArray(argv[1]).toLongLong() > 0 ? QByteArray(argv[1]).toLongLong() : 100000;
    QTemporaryDir dir;
    benchsupport::MakeCompany(dir.path());
    const QString source = dir.path() + QStringLiteral("/earlier");
    QDir().mkpath(source);
    // A prefer row and a DI batch go into the target company before the import runs.
    db::runSql(dtaTemp->dbaData, QStringLiteral("insert into prefer (coname) values ('Bench Co')"));
    db::runSql(dtaTemp->dbaData, QStringLiteral("insert into batch (batchid, module) values ('DI1', 'DI')"));
    makeSource(source, invoices);
    out << "source: " << invoices << " invoices of 1,000 debtors, one line each\n";
    // Flushed so the source line shows before the long import.
    out.flush();

    // The steps that take a tenth of a second or more, as they end.
    const bool steps = app.arguments().contains(QStringLiteral("--steps"));
    QElapsedTimer t, step;
    QString current;
    // Only log lines are timed: logLine starts the step clock and records the step's name,
    // lineDone reports it; step and position calls are ignored.
    struct StepTimes : ui::ProgressSink {
        std::function<void(const QString&)> started;
        std::function<void()> ended;
        void step(const QString&) override {}
        void position(int, int) override {}
        void logLine(const QString& Line) override { started(Line); }
        void lineDone(const QString&) override { ended(); }
    } progress;
    progress.started = [&](const QString& Line) {
        current = Line;
        step.start();
    };
    progress.ended = [&] {
        // Reports only with --steps, and only steps of 100 ms or more, in milliseconds.
        if (steps && step.elapsed() >= 100) out << "  " << step.elapsed() << " ms  " << current << "\n";
    };
    t.start();
    // The timer covers the whole import, its progress callbacks included.
    const EarlierImportOutcome o = ImportEarlierEdition(source, progress);
    const qint64 importMs = t.elapsed();
    if (!o.ok) {
        out << "import failed: " << o.error << "\n";
        return 1;
    }
    // Count of imported headers; an empty result reads as 0.
    const qint64 imported = db::runSql(dtaTemp->dbaData, QStringLiteral("select count(*) from sales")).rows.value(0).value(0).toLongLong();
    QStringList schema;
    // Tables come before indexes so each index is created after its table in the raw file;
    // automatic indexes, whose sql is null, are left out.
    for (const char* type : {"table", "index"}) {
        const db::Result r = db::runSql(dtaTemp->dbaData, QStringLiteral("select sql from sqlite_master where type=:t and tbl_name in ('sales', 'salesdet') "
                                                                          "and sql is not null"),
                                        {{QStringLiteral("t"), QString::fromLatin1(type)}});
        for (const db::Row& row : r.rows) schema << row.value(0).toString();
    }
    // The raw file is new, so the copied statements create its tables empty.
    const qint64 rawMs = rawInserts(dir.path() + QStringLiteral("/raw.db"), invoices, schema);
    out << "import: " << importMs << " ms (" << imported << " invoices), raw SQLite " << rawMs << " ms, ratio "
        << QString::number(double(importMs) / double(std::max<qint64>(rawMs, 1)), 'f', 2) << " (target under 3)\n";
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    return 0;
}
