// Figures of the GL transaction save and of the merge of a recurring batch.
//
//   1. the save of a ten-line receipt with five invoice applications (number,
//      header, lines, GL rows, applications, party rows, the invoices
//      recomputed, user log), one transaction each, with 1,000 transactions
//      stored and again with the full history stored (target: within 1.5
//      times: the lookups go through indexes, not scans);
//   2. the merge of a recurring batch of 1,000 three-line transactions beside
//      raw SQLite inserting the same headers, lines and GL rows with prepared
//      statements in one transaction (target: under 3 times);
//   3. the transaction manager's list opened on a batch and moved to its last
//      row, on the large batch of the history and on the batch of 1,000 the
//      merge wrote, beside raw SQLite reading the same first and last page,
//      and the one against the other (target: flat, under 1.5 times).
//
// Usage: gltran_bench [history]   history = transactions stored before the
// second measure, 100000 by default; a smaller number gives a quick run.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "ledger/batchmerge.h"
#include "ledger/gltransactions.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/pagedlist.h"
#include "platform/db/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// Seeds a company with three accounts, 200 debtors with ten open invoices each, and three batches,
// then measures three things. First, SaveGLTransaction of a five-application receipt, per
// transaction, once about 1,000 transactions are stored and again once the history is stored;
// fillHistory writes the bulk straight into the file between the two. Second, MergeRecurringBatch
// of 1,000 saved recurring transactions against rawMerge on a copy of the file. Third, a PagedList
// opened and moved to its last row against raw first-page and last-page queries. The account
// constants are used as glrecno values, in the order main inserts Bank, Debtors and Income.
constexpr int kDebtors = 200;
constexpr int kBank = 1;
constexpr int kControl = 2;
constexpr int kIncome = 3;

QTextStream out(stdout);

// Elapsed nanoseconds turned into seconds.
double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// A receipt of five debtors' invoices: five bank lines and five control
// lines, each control line applying its amount to one invoice.
GLTranSave receipt(int n)
{
    // Line keys -1 to -10 are negative and tie each application to its control line through
    // gltranrecno2. Each bank debit equals its control credit, so the receipt balances. Amounts
    // run from 10 to 99: n = 1, i = 0 gives 10 + 7 = 17. The debtor is 1 + (n + i) % 200, and the
    // invoice reference INV(debtor*10 + i) is one of the ten that main seeds for that debtor; for
    // example, debtor 7 with i = 2 gives INV72.
    GLTranSave s;
    s.header.trantype = QStringLiteral("2");
    s.header.trandate = QDate(2024, 1, 1).addDays(n % 360);
    s.header.desc = QStringLiteral("Receipt %1").arg(n);
    s.header.payee = QStringLiteral("Debtor");
    s.header.batchrecno = 1;
    for (int i = 0; i < 5; ++i) {
        const double amt = 10.0 + (n * 7 + i) % 90;
        GLTranLine bank;
        bank.gltranrecno2 = -(2 * i + 1);
        bank.glrecno = kBank;
        bank.debit = amt;
        GLTranLine control;
        control.gltranrecno2 = -(2 * i + 2);
        control.glrecno = kControl;
        control.credit = amt;
        s.lines << bank << control;
        GLApplication a;
        a.gltranrecno2 = control.gltranrecno2;
        a.arprecno = 1 + (n + i) % kDebtors;
        a.invref = QStringLiteral("INV%1").arg(a.arprecno * 10 + i % 10);
        a.invdate = QDate(2023, 12, 1);
        a.invamt = 1000;
        a.amt = -amt;
        s.debtorApps << a;
    }
    return s;
}

// Saves count receipts numbered from `from`, each through its own SaveGLTransaction call, and
// returns the total seconds; callers divide by count to get a per-save figure.
double saveReceipts(int from, int count)
{
    QElapsedTimer t;
    t.start();
    for (int n = from; n < from + count; ++n) {
        GLTranSave s = receipt(n);
        // Any failed save ends the program with status 1, so no figure is printed from a partial
        // run.
        if (!SaveGLTransaction(s).ok) {
            out << "save failed" << Qt::endl;
            std::exit(1);
        }
    }
    return seconds(t);
}

// Writes stored transactions like the receipts above straight into the file:
// headers, lines, GL rows, applications and party rows.
void fillHistory(const QString& file, int from, int count, int batch)
{
    // Opens a second connection on the company file while the app's own connection stays open, and
    // writes everything in one BEGIN/COMMIT.
    sqlite3* db = nullptr;
    benchsupport::CheckRaw(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    db::registerDecimalFunctions(db);
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        benchsupport::CheckRaw(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
        return st;
    };
    sqlite3_stmt* header = prepare("INSERT INTO gltran (trantype, trandate, tranno, \"desc\", amt, batchrecno) "
                                   "VALUES ('2', ?, ?, 'Old', 500, ?)");
    sqlite3_stmt* line = prepare("INSERT INTO gltran2 (gltranrecno, glrecno, debit, credit) VALUES (?,?,?,?)");
    sqlite3_stmt* gl = prepare("INSERT INTO gledger (glrecno, trandate, tranno, debit, credit, trantype, tranrecno, "
                               "batchrecno) VALUES (?,?,?,?,?,'GLTRAN',?,?)");
    sqlite3_stmt* app = prepare("INSERT INTO arpgl (gltranrecno, gltranrecno2, arprecno, invref, amt, debtor) "
                                "VALUES (?,?,?,?,-50,1)");
    sqlite3_stmt* party = prepare("INSERT INTO arledger (arprecno, trandate, invref, ref, debit, \"left\", trantype, "
                                  "tranrecno, tranrecno2, batchrecno) VALUES (?,?,?,?,-50,-50,'GLTRAN',?,?,?)");
    auto run = [db](sqlite3_stmt* st) {
        benchsupport::CheckRaw(sqlite3_step(st), db, "step");
        sqlite3_reset(st);
    };
    benchsupport::CheckRaw(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    // Each transaction has a header, ten lines alternating a bank debit of 50 and a control credit
    // of 50, one GL row per line, and one application and one party row for each of the five
    // control lines. The tranno is OLD plus n padded to 7 digits, so n = 42 gives OLD0000042; the
    // date is 2023-01-01 plus n % 360 days.
    for (int n = from; n < from + count; ++n) {
        const QByteArray date = QDate(2023, 1, 1).addDays(n % 360).toString(Qt::ISODate).toUtf8();
        const QByteArray no = QStringLiteral("OLD%1").arg(n, 7, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_text(header, 1, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(header, 2, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(header, 3, batch);
        run(header);
        // The header's rowid becomes gltranrecno and tranrecno of everything below, and each
        // line's rowid becomes the application's and party row's second key.
        const sqlite3_int64 h = sqlite3_last_insert_rowid(db);
        for (int i = 0; i < 10; ++i) {
            const int account = i % 2 ? kControl : kBank;
            sqlite3_bind_int64(line, 1, h);
            sqlite3_bind_int(line, 2, account);
            sqlite3_bind_double(line, 3, i % 2 ? 0 : 50);
            sqlite3_bind_double(line, 4, i % 2 ? 50 : 0);
            run(line);
            const sqlite3_int64 l = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int(gl, 1, account);
            sqlite3_bind_text(gl, 2, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(gl, 3, no.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(gl, 4, i % 2 ? 0 : 50);
            sqlite3_bind_double(gl, 5, i % 2 ? 50 : 0);
            sqlite3_bind_int64(gl, 6, h);
            sqlite3_bind_int(gl, 7, batch);
            run(gl);
            if (i % 2) {
                const int party_ = 1 + (n + i) % kDebtors;
                // OLDINV references do not match the seeded INV invoices, so the history's
                // applications leave the invoices the measured receipts use untouched.
                const QByteArray inv = QStringLiteral("OLDINV%1").arg(n).toUtf8();
                sqlite3_bind_int64(app, 1, h);
                sqlite3_bind_int64(app, 2, l);
                sqlite3_bind_int(app, 3, party_);
                sqlite3_bind_text(app, 4, inv.constData(), -1, SQLITE_TRANSIENT);
                run(app);
                sqlite3_bind_int(party, 1, party_);
                sqlite3_bind_text(party, 2, date.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(party, 3, inv.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(party, 4, no.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(party, 5, h);
                sqlite3_bind_int64(party, 6, l);
                sqlite3_bind_int(party, 7, batch);
                run(party);
            }
        }
    }
    benchsupport::CheckRaw(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    for (sqlite3_stmt* st : {header, line, gl, app, party}) sqlite3_finalize(st);
    sqlite3_close(db);
}

// What the merge writes for a recurring batch of Count three-line
// transactions, written with prepared statements in one transaction.
double rawMerge(const QString& file, int count)
{
    sqlite3* db = nullptr;
    benchsupport::CheckRaw(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    db::registerDecimalFunctions(db);
    benchsupport::CheckRaw(
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db,
        "pragma");
    QElapsedTimer t;
    t.start();
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        benchsupport::CheckRaw(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
        return st;
    };
    sqlite3_stmt* header = prepare("INSERT INTO gltran (trantype, trandate, tranno, addref, payee, \"desc\", amt, "
                                   "userrecno, entrytype, valerror, batchrecno) VALUES ('1','2024-05-31',?,'','',"
                                   "'Recurring',30,1,'N','',2)");
    sqlite3_stmt* line = prepare("INSERT INTO gltran2 (gltranrecno, glrecno, \"desc\", debit, credit) VALUES "
                                 "(?,?,'',?,?)");
    sqlite3_stmt* gl = prepare("INSERT INTO gledger (glrecno, trandate, tranno, addref, \"desc\", sdesc, debit, credit, "
                               "cleared, trantype, tranrecno, userrecno, ob, batchrecno) VALUES "
                               "(?,'2024-05-31',?,'','','Recurring',?,?,0,'GLTRAN',?,1,0,2)");
    auto run = [db](sqlite3_stmt* st) {
        benchsupport::CheckRaw(sqlite3_step(st), db, "step");
        sqlite3_reset(st);
    };
    benchsupport::CheckRaw(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    // Numbers run RAW00000 to RAW00999. Each header gets three GL rows and three lines, 10 and 20
    // debited to income and 30 credited to bank, matching the transactions main saves for the
    // merge. All of them land in batch 2 on 2024-05-31.
    for (int n = 0; n < count; ++n) {
        const QByteArray no = QStringLiteral("RAW%1").arg(n, 5, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_text(header, 1, no.constData(), -1, SQLITE_TRANSIENT);
        run(header);
        const sqlite3_int64 h = sqlite3_last_insert_rowid(db);
        const double amounts[3][2] = {{10, 0}, {20, 0}, {0, 30}};
        const int accounts[3] = {kIncome, kIncome, kBank};
        for (int i = 0; i < 3; ++i) {
            sqlite3_bind_int(gl, 1, accounts[i]);
            sqlite3_bind_text(gl, 2, no.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(gl, 3, amounts[i][0]);
            sqlite3_bind_double(gl, 4, amounts[i][1]);
            sqlite3_bind_int64(gl, 5, h);
            run(gl);
            sqlite3_bind_int64(line, 1, h);
            sqlite3_bind_int(line, 2, accounts[i]);
            sqlite3_bind_double(line, 3, amounts[i][0]);
            sqlite3_bind_double(line, 4, amounts[i][1]);
            run(line);
        }
    }
    benchsupport::CheckRaw(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    // Read before the statements are finalized and the file is closed, so those steps are not
    // timed.
    const double s = seconds(t);
    for (sqlite3_stmt* st : {header, line, gl}) sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

// The manager's list of one batch: its first page, then a jump to the end.
double openList(int batch)
{
    // The timer covers building the PagedList as well as opening it and moving to the last row.
    QElapsedTimer t;
    t.start();
    // The if() column shows the payee when it is not empty and the description otherwise; the raw
    // baseline leaves that column out.
    db::PagedList list(QStringLiteral("MyData"),
                       QStringLiteral("select a.*, b.srcdoc as trantypedesc, if(a.payee<>'',a.payee,a.desc) as descpayee"
                                      " from gltran a left join gltype b on (a.trantype=b.typeno)"
                                      " where a.batchrecno = :nBatchrecno1"));
    list.setOrder(QStringLiteral("trandate"));
    list.setParam(QStringLiteral("nBatchrecno1"), batch);
    list.open();
    list.last();
    return seconds(t);
}

// Raw SQLite: the first and the last page of the same batch.
double rawList(const QString& file, int batch)
{
    sqlite3* db = nullptr;
    benchsupport::CheckRaw(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    db::registerDecimalFunctions(db);
    // The file is opened before the timer starts, so only the two queries are timed.
    QElapsedTimer t;
    t.start();
    // The first page in ascending order and the last page read backwards with DESC, 100 rows each;
    // every row is stepped through so that all rows are produced.
    for (const char* sql : {"SELECT a.*, b.srcdoc FROM gltran a LEFT JOIN gltype b ON (a.trantype=b.typeno) WHERE "
                            "a.batchrecno = ?1 ORDER BY a.trandate, a.record LIMIT 100",
                            "SELECT a.*, b.srcdoc FROM gltran a LEFT JOIN gltype b ON (a.trantype=b.typeno) WHERE "
                            "a.batchrecno = ?1 ORDER BY a.trandate DESC, a.record DESC LIMIT 100"}) {
        sqlite3_stmt* st = nullptr;
        benchsupport::CheckRaw(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
        sqlite3_bind_int(st, 1, batch);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    }
    const double s = seconds(t);
    sqlite3_close(db);
    return s;
}

// Prints value, baseline and ratio to two decimals. The ratio is passed in rather than worked out
// here, because the last call compares two batches rather than a job with its raw baseline.
void figure(const QString& what, double value, const QString& unit, double baseline, const QString& baseWhat,
            double ratio, const QString& target)
{
    out << what << QStringLiteral(": ") << QString::number(value, 'f', 2) << QLatin1Char(' ') << unit
        << QStringLiteral(" | ") << baseWhat << QStringLiteral(": ") << QString::number(baseline, 'f', 2)
        << QLatin1Char(' ') << unit << QStringLiteral(" | ratio ") << QString::number(ratio, 'f', 2)
        << QStringLiteral(" (") << target << QLatin1Char(')') << Qt::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A given history is raised to at least 2,000; at 2,000 the second fillHistory still writes
    // 2,000 - 1,000 - 200 = 800 rows rather than a negative count.
    const int history = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-gltran-bench-XXXXXX"));
    benchsupport::MakeCompany(dir.path());
    // A subfolder holds the copy of the company file for rawMerge, under the same file name.
    QDir().mkpath(dir.path() + QStringLiteral("/raw"));
    CurrentUserRecNo = 1;
    // Turns on the user log, which is part of what each measured save writes.
    Settings[slot::LogUser] = true;
    db::Connection& conn = dtaTemp->dbaData.connection();
    {
        db::Transaction tx(conn);
        auto sql = [&](const QString& text, const QVariantMap& p = {}) { db::runSql(conn, text, p); };
        sql(QStringLiteral("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS'), "
                           "('3000', 'Debtors', 'DL'), ('4000', 'Income', 'PL')"));
        // defdrctrl 2 is the Debtors account's glrecno, and the receipt and journal counters start
        // at 1.
        sql(QStringLiteral("insert into prefer (defdrctrl, nextrctno, nextjvno) values (2, 1, 1)"));
        // The gltype table is emptied so that only types '1' (used by the merge's transactions)
        // and '2' (used by the receipts) exist.
        sql(QStringLiteral("delete from gltype"));
        sql(QStringLiteral("insert into gltype (typeno, desc, srcdoc) values ('1', 'Journal', 'JV'), "
                           "('2', 'Receipt', 'RT')"));
        // Inserted in this order; the code below uses batch 1 for the history and the receipts, 3
        // for the recurring transactions and 2 as the merge's target.
        sql(QStringLiteral("insert into batch (batchid, module, userrecno, recurring) values ('1', 'GT', 1, False), "
                           "('2', 'GT', 1, False), ('R', 'GT', 1, True)"));
        // Each debtor d gets invoices INV(d*10) to INV(d*10+9), each with 1,000 left, which the
        // receipts apply against.
        for (int d = 1; d <= kDebtors; ++d) {
            sql(QStringLiteral("insert into ardata (arpcode, arpname) values (:c, :c)"),
                {{QStringLiteral("c"), QStringLiteral("D%1").arg(d)}});
            for (int i = 0; i < 10; ++i) {
                sql(QStringLiteral("insert into arledger (arprecno, trandate, invref, ref, debit, \"left\", trantype, "
                                   "tranrecno) values (:a, '2023-12-01', :i, :i, 1000, 1000, 'INV', 1)"),
                    {{QStringLiteral("a"), d}, {QStringLiteral("i"), QStringLiteral("INV%1").arg(d * 10 + i)}});
            }
        }
        tx.commit();
    }
    const QString companyFile = DataDir + QStringLiteral("/tables.dat");
    out << QStringLiteral("company folder under %1; %2 debtors with 10 open invoices each; history %3 transactions")
               .arg(QDir::tempPath())
               .arg(kDebtors)
               .arg(history)
        << Qt::endl;

    // 1. The save with 1,000 stored, then with the history stored.
    fillHistory(companyFile, 1, 1000 - 200, 1);
    // Uses receipts n = 1..200; the history's OLD and OLDINV numbers do not collide with them.
    saveReceipts(1, 200);  // warms the caches and the statements
    const int measured = 200;
    // n = 1000..1199, averaged per save.
    const double early = saveReceipts(1000, measured) / measured;
    // Brings the total to the requested history: with 100,000 this writes 98,800, so 800 + 200 +
    // 200 + 98,800 = 100,000 are stored before the late saves.
    fillHistory(companyFile, 1000, history - 1000 - measured, 1);
    // The start of 100,000,000 keeps these receipts' numbers apart from the earlier ones, and n *
    // 7 still fits in an int (about 700,001,393 at most).
    const double late = saveReceipts(100000000, measured) / measured;
    figure(QStringLiteral("10-line receipt with 5 applications, one transaction each, %1 stored").arg(history),
           late * 1000, QStringLiteral("ms"), early * 1000, QStringLiteral("with 1,000 stored"), late / early,
           QStringLiteral("target <= 1.5"));

    // 2. The merge of 1,000 three-line transactions.
    {
        // The 1,000 recurring transactions are saved in one untimed transaction into batch 3; each
        // save's result goes unchecked.
        db::Transaction tx(conn);
        for (int n = 0; n < 1000; ++n) {
            GLTranSave s;
            s.header.trantype = QStringLiteral("1");
            s.header.trandate = QDate(2024, 1, 31);
            s.header.desc = QStringLiteral("Recurring");
            s.header.batchrecno = 3;
            GLTranLine a, b, c;
            a.glrecno = kIncome;
            a.debit = 10;
            b.glrecno = kIncome;
            b.debit = 20;
            c.glrecno = kBank;
            c.credit = 30;
            s.lines = {a, b, c};
            SaveGLTransaction(s);
        }
        tx.commit();
    }
    const QString rawFile = dir.path() + QStringLiteral("/raw/tables.dat");
    // Copied after the recurring transactions are saved but before the merge, so the raw inserts
    // land in a file without the merged rows.
    QFile::copy(companyFile, rawFile);
    QElapsedTimer t;
    t.start();
    // Copies the recurring batch into batch 2, dated 2024-05-31; a full merge reports 1,000
    // merged.
    const MergeResult m = MergeRecurringBatch(ReadBatch(3), ReadBatch(2), QDate(2024, 5, 31));
    const double merge = seconds(t);
    // A failed or short merge is reported, but its figure is still printed.
    if (!m.ok || m.merged != 1000) out << QStringLiteral("merge failed") << Qt::endl;
    const double raw = rawMerge(rawFile, 1000);
    figure(QStringLiteral("merge of 1,000 three-line transactions"), merge * 1000, QStringLiteral("ms"), raw * 1000,
           QStringLiteral("raw SQLite inserts"), merge / raw, QStringLiteral("target < 3"));

    // 3. The manager's list, each the best of three.
    std::array<double, 2> opened{};
    for (const auto& [batch, what] : {std::pair<int, QString>{1, QStringLiteral("the history's batch")},
                                      std::pair<int, QString>{2, QStringLiteral("the merged batch of 1,000")}}) {
        // The untimed first call warms the statements before the best of three runs.
        openList(batch);  // warms the statements
        // 1e300 ensures the first run's time always becomes the minimum.
        double open = 1e300, rawOpen = 1e300;
        for (int run = 0; run < 3; ++run) {
            open = std::min(open, openList(batch));
            rawOpen = std::min(rawOpen, rawList(companyFile, batch));
        }
        // Batch 1 goes to slot 0 and batch 2 to slot 1 for the flat comparison below.
        opened[static_cast<size_t>(batch - 1)] = open;
        figure(QStringLiteral("manager list opened and moved to its end, ") + what, open * 1000, QStringLiteral("ms"),
               rawOpen * 1000, QStringLiteral("raw first and last page"), open / rawOpen, QStringLiteral("no target"));
    }
    // The history's batch against the batch of 1,000; a ratio near 1 means opening the list does
    // not grow with the batch's size.
    figure(QStringLiteral("manager list, the history's batch"), opened[0] * 1000, QStringLiteral("ms"), opened[1] * 1000,
           QStringLiteral("the batch of 1,000"), opened[0] / opened[1], QStringLiteral("target: flat, under 1.5"));
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    return 0;
}
