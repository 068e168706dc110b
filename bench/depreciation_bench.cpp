// Figures of the depreciation run: one month over 1,000 and over 10,000
// assets (one journal, two lines, two GL rows and one asset-ledger row per
// asset, and the asset's figures), beside raw SQLite writing the same rows
// and updates with prepared statements in one transaction.
//
// Targets: the run under 4 times raw SQLite; the per-asset cost with 10,000
// assets within 1.5 times that with 1,000.
//
// Usage: depreciation_bench [assets]   assets = the large count, 10000 by
// default.

#include "bench/benchsupport.h"
#include "assets/depreciation.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Shared by measure() for a failed run's message and by figure() for every result line.
QTextStream out(stdout);

// Nanoseconds to seconds, e.g. 1,500,000,000 ns gives 1.5.
double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// A company of Count assets, each with an opening cost row of 12,000.00 in
// the asset ledger, one category at 20 % a year.
void makeCompany(const QString& root, int count)
{
    // The company is made first; the user record, the log setting and every setup row below come
    // after it.
    benchsupport::MakeCompany(root);
    CurrentUserRecNo = 1;
    Settings[slot::LogUser] = true;
    db::Connection& conn = dtaTemp->dbaData.connection();
    // All setup rows commit together at the end of the function, before any timing starts.
    db::Transaction tx(conn);
    // Runs one statement with optional named parameters; most calls pass none.
    auto sql = [&](const QString& text, const QVariantMap& p = {}) { db::runSql(conn, text, p); };
    sql(QStringLiteral("insert into glac (glcode, glname, gltype) values ('7000', 'Depreciation', 'PL'), "
                       "('1590', 'Provision', 'BS')"));
    sql(QStringLiteral("insert into prefer (nextjvno) values (1)"));
    // Emptied first, so the journal type inserted next is the only one.
    sql(QStringLiteral("delete from gltype"));
    sql(QStringLiteral("insert into gltype (typeno, desc, srcdoc) values ('1', 'Journal', 'JV')"));
    // Emptied first, so OB and DEPN are the only transaction types.
    sql(QStringLiteral("delete from atrntype"));
    sql(QStringLiteral("insert into atrntype (code, name) values ('OB', 'OB'), ('DEPN', 'DEPN')"));
    // One category at 20 % a year with GL records 1 and 2 for depreciation and provision; the raw
    // month also posts to glrecno 1 and 2.
    sql(QStringLiteral("insert into assetcat (code, depnrate, depnrated, depnrecno, dprovrecno) values ('C', 20, "
                       "'2000-01-01', 1, 2)"));
    // The recursive count makes one asset per number from 1 to :c. The codes are zero-padded to
    // six digits, so 42 gives A000042. Each asset has a cost of 12000.
    sql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<:c) insert into asset "
                       "(code, sname, catrecno, pdate, pcost) select printf('A%06d', i), 'Asset', 1, '2023-01-01', "
                       "12000 from n"),
        {{QStringLiteral("c"), count}});
    // One opening row per asset, keyed by the asset's record number, as the cost the run
    // depreciates.
    sql(QStringLiteral("insert into aledger (farecno, fatrnrecno, trandate, debit, trantype, tranrecno, ob) select "
                       "record, 1, '2023-01-01', 12000, 'OB', 0, True from asset"));
    tx.commit();
}

void freeCompany()
{
    // Called after each run, so a second measure() starts with the modules freed.
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
}

// The same month written by hand: per asset a journal, two lines, two GL
// rows, an asset-ledger row and the asset's update.
double rawMonth(const QString& file, int count)
{
    sqlite3* db = nullptr;
    benchsupport::CheckRaw(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    // Triggers on the copied file call bcdround(), so the raw connection needs the same functions.
    db::registerDecimalFunctions(db);
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        benchsupport::CheckRaw(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
        return st;
    };
    QElapsedTimer t;
    // The timer starts before the prepares, so preparing counts toward the raw figure.
    t.start();
    sqlite3_stmt* header = prepare("INSERT INTO gltran (trantype, trandate, tranno, \"desc\", amt, userrecno, "
                                   "entrytype, batchrecno, compdepn) VALUES ('1','2024-04-30',?,'Depreciation',200,1,"
                                   "'N',0,1)");
    sqlite3_stmt* line = prepare("INSERT INTO gltran2 (gltranrecno, glrecno, \"desc\", debit, credit, farecno, "
                                 "fatrnrecno) VALUES (?,?,'Depreciation',?,?,?,2)");
    sqlite3_stmt* gl = prepare("INSERT INTO gledger (glrecno, trandate, tranno, addref, \"desc\", sdesc, debit, credit, "
                               "cleared, trantype, tranrecno, userrecno, ob, batchrecno) VALUES "
                               "(?,'2024-04-30',?,'','Depreciation','Depreciation',?,?,0,'GLTRAN',?,1,0,0)");
    sqlite3_stmt* al = prepare("INSERT INTO aledger (farecno, trandate, tranno, addref, \"desc\", sdesc, debit, "
                               "trantype, tranrecno, fatrnrecno, userrecno, ob, compdepn, compdepndate) VALUES "
                               "(?,'2024-04-30',?,'','Depreciation','Depreciation',-200,'GLTRAN',?,2,1,0,1,"
                               "'2024-04-30')");
    sqlite3_stmt* upd = prepare("UPDATE asset SET dpnmonth=200, dpncurr=dpncurr+200, nomonthcurr=nomonthcurr+1 "
                                "WHERE record=?");
    auto run = [db](sqlite3_stmt* st) {
        benchsupport::CheckRaw(sqlite3_step(st), db, "step");
        sqlite3_reset(st);
    };
    // The whole month is one transaction, so there is a single commit for any count.
    benchsupport::CheckRaw(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    for (int a = 1; a <= count; ++a) {
        // Journal number RAW plus the asset number padded to six digits, e.g. asset 7 gives
        // RAW000007.
        const QByteArray no = QStringLiteral("RAW%1").arg(a, 6, 10, QLatin1Char('0')).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since `no` is destroyed at the end of each
        // pass.
        sqlite3_bind_text(header, 1, no.constData(), -1, SQLITE_TRANSIENT);
        run(header);
        // The new header's rowid links it to both lines, both GL rows and the ledger row.
        const sqlite3_int64 h = sqlite3_last_insert_rowid(db);
        // Side 0 debits 200 to GL 1 and side 1 credits 200 to GL 2, so each journal balances at
        // 200.
        for (int side = 0; side < 2; ++side) {
            sqlite3_bind_int64(line, 1, h);
            sqlite3_bind_int(line, 2, side + 1);
            sqlite3_bind_double(line, 3, side == 0 ? 200 : 0);
            sqlite3_bind_double(line, 4, side == 0 ? 0 : 200);
            sqlite3_bind_int(line, 5, a);
            run(line);
            sqlite3_bind_int(gl, 1, side + 1);
            sqlite3_bind_text(gl, 2, no.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(gl, 3, side == 0 ? 200 : 0);
            sqlite3_bind_double(gl, 4, side == 0 ? 0 : 200);
            sqlite3_bind_int64(gl, 5, h);
            run(gl);
        }
        sqlite3_bind_int(al, 1, a);
        sqlite3_bind_text(al, 2, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(al, 3, h);
        run(al);
        sqlite3_bind_int(upd, 1, a);
        run(upd);
    }
    // The time taken below includes the commit.
    benchsupport::CheckRaw(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    const double s = seconds(t);
    for (sqlite3_stmt* st : {header, line, gl, al, upd}) sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

// Runs April 2024 over Count assets; the seconds of the run and of raw SQLite.
std::pair<double, double> measure(int count)
{
    // The folder lives until measure() returns, which is after rawMonth has run on its copy.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-depn-bench-XXXXXX"));
    makeCompany(dir.path(), count);
    const QString companyFile = DataDir + QStringLiteral("/tables.dat");
    const QString rawFile = dir.path() + QStringLiteral("/raw.dat");
    // Copied before the run, so raw SQLite starts from the same untouched company.
    QFile::copy(companyFile, rawFile);
    DepreciationRun run;
    run.startDate = QDate(2024, 4, 1);
    run.endDate = QDate(2024, 4, 30);
    QElapsedTimer t;
    t.start();
    // Only the run is timed, not the setup above.
    const DepreciationResult r = RunDepreciation(run);
    const double ours = seconds(t);
    // The run must succeed and write one journal per asset. Otherwise a message is printed and the
    // figures are still reported.
    if (!r.ok || r.journals != count) out << QStringLiteral("run failed: ") << r.error << Qt::endl;
    freeCompany();
    // The engine's modules are freed before raw SQLite writes the copy.
    return {ours, rawMonth(rawFile, count)};
}

void figure(const QString& what, double value, const QString& unit, double baseline, const QString& baseWhat,
            double ratio, const QString& target)
{
    out << what << QStringLiteral(": ") << QString::number(value, 'f', 3) << QLatin1Char(' ') << unit
        << QStringLiteral(" | ") << baseWhat << QStringLiteral(": ") << QString::number(baseline, 'f', 3)
        << QLatin1Char(' ') << unit << QStringLiteral(" | ratio ") << QString::number(ratio, 'f', 2)
        << QStringLiteral(" (") << target << QLatin1Char(')') << Qt::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The large count is at least 2000. A non-numeric argument gives atoi 0, which becomes 2000.
    const int large = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 10000;
    // The 1,000-asset run is the base for the per-asset ratio.
    const auto [small, smallRaw] = measure(1000);
    const auto [big, bigRaw] = measure(large);
    figure(QStringLiteral("one month over %1 assets").arg(large), big, QStringLiteral("s"), bigRaw,
           QStringLiteral("raw SQLite"), big / bigRaw, QStringLiteral("target < 4"));
    // Milliseconds per asset, e.g. 20 s over 10000 assets gives 2 ms. The ratio divides that by
    // the per-asset time with 1,000 assets.
    figure(QStringLiteral("per asset with %1 assets").arg(large), big / large * 1000, QStringLiteral("ms"),
           small / 1000 * 1000, QStringLiteral("with 1,000"), (big / large) / (small / 1000),
           QStringLiteral("target <= 1.5"));
    return 0;
}
