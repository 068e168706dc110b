// Figures of the bank reconciliation over 50,000 rows of one bank account:
// the extraction, Clear All, the save of the flags and the statement's data,
// beside raw SQLite selecting those rows and updating them by record with
// prepared statements in one transaction.
//
// Target: under 3 times raw SQLite.
//
// Usage: bankrec_bench [rows]   rows = 50000 by default.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "ledger/bankrec.h"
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
#include <vector>

namespace {

QTextStream out(stdout);

// Nanoseconds divided by 1e9 keep sub-millisecond precision: 1,234,000,000 ns gives 1.234 s.
double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// The select of the account's rows and their update by record.
double rawRun(const QString& file)
{
    // The handle gets the decimal functions registered before any statement is prepared on it; a
    // failed open ends the bench through CheckRaw.
    sqlite3* db = nullptr;
    benchsupport::CheckRaw(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    db::registerDecimalFunctions(db);
    QElapsedTimer t;
    // The timer starts after the open, so the connection set-up is not part of the baseline.
    t.start();
    sqlite3_stmt* sel = nullptr;
    // Selects the same columns for every 2024 row with glrecno 1, ordered by date then record,
    // though only the record number is read back.
    benchsupport::CheckRaw(
        sqlite3_prepare_v2(db,
                           "SELECT record, trandate, tranno, addref, coalesce(debit,0)-coalesce(credit,0), debit, "
                           "credit, cleared, sdesc, cleardate, tranrecno FROM gledger WHERE glrecno=1 AND trandate "
                           "BETWEEN '2024-01-01' AND '2024-12-31' ORDER BY trandate, record",
                           -1, &sel, nullptr),
        db, "select");
    // Only record numbers are kept, and the select is finalized before the write transaction
    // begins, so no read cursor is open during the updates.
    std::vector<sqlite3_int64> records;
    while (sqlite3_step(sel) == SQLITE_ROW) records.push_back(sqlite3_column_int64(sel, 0));
    sqlite3_finalize(sel);
    sqlite3_stmt* upd = nullptr;
    // Prepared once and reused for every record: each pass binds, steps and resets, with the bound
    // value replaced on the next pass.
    benchsupport::CheckRaw(sqlite3_prepare_v2(db, "UPDATE gledger SET cleared=1 WHERE record=?", -1, &upd, nullptr), db,
                           "update");
    // One immediate transaction around all the updates, so the baseline pays a single commit
    // rather than one per row.
    benchsupport::CheckRaw(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    for (sqlite3_int64 r : records) {
        sqlite3_bind_int64(upd, 1, r);
        benchsupport::CheckRaw(sqlite3_step(upd), db, "step");
        sqlite3_reset(upd);
    }
    benchsupport::CheckRaw(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_finalize(upd);
    // Read after the commit and before the close, so closing the handle is not counted.
    const double s = seconds(t);
    sqlite3_close(db);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least 1000 rows; a non-numeric argument gives 0 from atoi and so becomes 1000.
    const int rows = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 50000;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-bankrec-bench-XXXXXX"));
    benchsupport::MakeCompany(dir.path());
    CurrentUserRecNo = 1;
    Settings[slot::ScratchName1 + 1] = QStringLiteral("nc0bb1.dat");  // the statement's items
    db::Connection& conn = dtaTemp->dbaData.connection();
    {
        // All set-up rows are committed before the file is copied for the raw run, so both sides
        // see them.
        db::Transaction tx(conn);
        db::runSql(conn, QStringLiteral("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS'), "
                                        "('4000', 'Sales', 'PL')"));
        // Inserts rows*6/5 ledger rows; glrecno is 2 only when i is odd and a multiple of 3 (every
        // sixth row), else 1, so rows land on glrecno 1: 50,000 gives 60,000 inserted, 50,000 of
        // them on 1. Dates use i % 360 days, so they stay in 2024; even rows debit 100, odd rows
        // credit 40, all uncleared.
        db::runSql(conn,
                   QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<:c) insert into "
                                  "gledger (glrecno, trandate, tranno, sdesc, debit, credit, cleared, trantype, "
                                  "tranrecno) select 1 + (i % 2) * (i % 3 = 0), date('2024-01-01', '+' || (i % 360) || "
                                  "' days'), printf('T%06d', i), 'Row', case when i % 2 = 0 then 100 else 0 end, case "
                                  "when i % 2 = 1 then 40 else 0 end, False, 'GLTRAN', i from n"),
                   {{QStringLiteral("c"), rows * 6 / 5}});
        tx.commit();
    }
    const QString rawFile = dir.path() + QStringLiteral("/raw.dat");
    // Copied before the engine's run, so the raw baseline starts from the same uncleared rows that
    // the engine's save has not yet touched.
    QFile::copy(DataDir + QStringLiteral("/tables.dat"), rawFile);
    const int bank = FindBankAccount(QStringLiteral("1000"));
    QElapsedTimer t;
    // The timer covers the extraction, Clear All, the save and the statement, none of the company
    // set-up.
    t.start();
    QList<BankRecRow> list = ExtractBankRec(bank, QDate(2024, 1, 1), QDate(2024, 12, 31), BankRecStatus::All);
    ClearAllBankRec(list);
    // The save's result is only reported after timing; a failed save is printed but the figures
    // are still produced.
    const bool saved = SaveBankRec(list).saved();
    const BankRecStatement s = BankRecStatementData(bank, QDate(2024, 12, 31));
    const double ours = seconds(t);
    if (!saved) out << QStringLiteral("save failed") << Qt::endl;
    // The raw run uses its own copy, so the flags the engine just saved do not change what it
    // updates.
    const double raw = rawRun(rawFile);
    out << QStringLiteral("extraction, Clear All, save and statement of %1 rows: ").arg(list.size())
        << QString::number(ours, 'f', 3) << QStringLiteral(" s | raw SQLite select and update: ")
        << QString::number(raw, 'f', 3) << QStringLiteral(" s | ratio ") << QString::number(ours / raw, 'f', 2)
        << QStringLiteral(" (target < 3); statement items ") << s.itemCount << Qt::endl;
    // Freed in the reverse of the order MakeCompany created the modules.
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    return 0;
}
