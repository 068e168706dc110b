// Figures of the ledger rebuild and the year-end closing.
//
//   1. a company of N documents (ten-line debtors' and creditors' invoices,
//      receipts as GL transactions applied to the invoices), posted once by a
//      rebuild; then the whole rebuild with validation, in one transaction,
//      beside raw SQLite writing the same ledger rows and movements with
//      prepared inserts in one transaction (target: under 3 times);
//   2. the peak memory of the process after the rebuild of N/10 documents
//      and after that of N (target: within 1.3 times: the stages stream);
//   3. the condensing year-end closing over M GL rows beside the same set
//      statements on raw SQLite (target: under 2 times).
//
// Usage: rebuild_bench [documents [glrows]]   10000 and 100000 by default
// (a few minutes); the full-size run is "rebuild_bench 100000 1000000"
// (about half an hour on a loaded machine).
//
// The documents pass the validation, and items have no opening stock, so
// that sales issue more than has been received at times (negative stock).
// Each stage's time and peak memory are printed from a rebuild that is
// rolled back.
//
// The jobs run as a window runs them (on a worker thread of their own, in
// one transaction), with a report that keeps only the log lines, as a window
// shows the status and gauge without keeping them; the test runner's
// recording of every hand-over would be measured as the job's memory
// otherwise.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "maintenance/rebuild.h"
#include "maintenance/yearend.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/sql.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>
#include <cstdlib>
#include <vector>

namespace {

QTextStream out(stdout);

constexpr int kItems = 500;
constexpr int kParties = 200;

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// The peak resident memory since the last resetPeak() (VmHWM), in KB.
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Starts a new peak (Linux: "5" to clear_refs resets VmHWM), so that a
// figure shows the rebuild alone, not the writing of the documents.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// SQLite's own highest memory use (page caches, statements, sorters) since
// the last call, in KB: the part of a peak that is the engine's caches.
long sqlitePeakKb()
{
    sqlite3_int64 now = 0, high = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &high, 1);
    return static_cast<long>(high / 1024);
}

void exec(sqlite3* db, const QString& sql)
{
    benchsupport::CheckRaw(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db, "exec");
}

// A fresh company with accounts, parties, items and preferences.
void makeCompany(const QString& root)
{
    benchsupport::MakeCompany(root);
    CurrentUserRecNo = 1;
    Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
    Settings[slot::GstOn] = false;
    db::Database& d = dtaTemp->dbaData;
    db::Transaction tx(d);
    const char* accounts[] = {"BANK:BS", "DRCTRL:DL", "CRCTRL:CL", "SALES:PL", "PURCH:PL", "RE:RE", "CAPITAL:BS"};
    for (const char* a : accounts) {
        const QStringList p = QString::fromLatin1(a).split(':');
        db::runSql(d, QStringLiteral("insert into glac (glcode, glname, gltype) values (:c, :c, :t)"),
                   {{QStringLiteral("c"), p[0]}, {QStringLiteral("t"), p[1]}});
    }
    db::runSql(d, QStringLiteral("insert into prefer (stkcostmethod, fiscalmonth1, currentyear, postnetsales) values ('FIFO', 1, 2024, True)"));
    db::runSql(d, QStringLiteral("insert into paytype (code, name) values ('CASH', 'Cash')"));
    db::runSql(d, QStringLiteral("insert into sp (code, name) values ('S1', 'Sales')"));
    for (const char* m : {"GT", "DI", "CI"}) {
        db::runSql(d, QStringLiteral("insert into batch (module, batchid) values (:m, :m)"), {{QStringLiteral("m"), QString::fromLatin1(m)}});
    }
    for (int i = 1; i <= kParties; ++i) {
        db::runSql(d, QStringLiteral("insert into ardata (arpcode, arpname) values (:c, :c)"), {{QStringLiteral("c"), QStringLiteral("D%1").arg(i)}});
        db::runSql(d, QStringLiteral("insert into apdata (arpcode, arpname) values (:c, :c)"), {{QStringLiteral("c"), QStringLiteral("C%1").arg(i)}});
    }
    for (int i = 1; i <= kItems; ++i) {
        db::runSql(d, QStringLiteral("insert into stokdat (code, name) values (:c, :c)"), {{QStringLiteral("c"), QStringLiteral("ITEM%1").arg(i)}});
    }
    tx.commit();
}

// Documents From..To: invoices (two in five), purchase invoices (two in
// five) and receipts (one in five) applied to the invoice before them.
// Written with raw statements on the company file: the source documents,
// not what the rebuild posts.
void addDocuments(int From, int To)
{
    sqlite3* db = nullptr;
    benchsupport::CheckRaw(sqlite3_open((DataDir + QStringLiteral("/tables.dat")).toUtf8().constData(), &db), db,
                           "open");
    db::registerDecimalFunctions(db);
    exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN"));
    sqlite3_stmt *sale, *saleLine, *pur, *purLine, *gl, *gl2, *app;
    auto prep = [&](const char* s, sqlite3_stmt** st) {
        benchsupport::CheckRaw(sqlite3_prepare_v2(db, s, -1, st, nullptr), db, s);
    };
    // Documents that pass the validation, as a company's books mostly do.
    prep("insert into sales (arprecno, \"date\", invno, ctrlrecno, netamt, grossamt, payrecno, sprecno, batchrecno) values (?,?,?,2,?,?,1,1,2)", &sale);
    prep("insert into salesdet (salerecno, stkrecno, glrecno, qty, unitp, total, maindesc, adddesc) values (?,?,4,?,?,?,'Item','Item')", &saleLine);
    prep("insert into apinv (arprecno, \"date\", invno, ctrlrecno, netamt, grossamt, batchrecno) values (?,?,?,3,?,?,3)", &pur);
    prep("insert into apinv2 (salerecno, stkrecno, glrecno, qty, unitp, total, maindesc, adddesc) values (?,?,5,?,?,?,'Item','Item')", &purLine);
    prep("insert into gltran (trandate, tranno, \"desc\", amt, batchrecno) values (?,?,'Receipt',?,1)", &gl);
    prep("insert into gltran2 (gltranrecno, glrecno, debit, credit) values (?,?,?,?)", &gl2);
    prep("insert into arpgl (gltranrecno, gltranrecno2, arprecno, invref, amt, debtor) values (?,?,?,?,?,1)", &app);
    auto text = [](sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    };
    for (int n = From; n <= To; ++n) {
        const QString date = QDate(2024, 1, 1).addDays(n % 360).toString(Qt::ISODate);
        const int party = 1 + n % kParties;
        const int kind = n % 5;
        if (kind == 4) {
            text(gl, 1, date);
            text(gl, 2, QStringLiteral("RC%1").arg(n));
            sqlite3_bind_double(gl, 3, 100.0);
            benchsupport::CheckRaw(sqlite3_step(gl), db, "gltran");
            sqlite3_reset(gl);
            const qint64 h = sqlite3_last_insert_rowid(db);
            for (int side = 0; side < 2; ++side) {
                sqlite3_bind_int64(gl2, 1, h);
                sqlite3_bind_int(gl2, 2, side == 0 ? 1 : 2);
                sqlite3_bind_double(gl2, 3, side == 0 ? 100.0 : 0.0);
                sqlite3_bind_double(gl2, 4, side == 0 ? 0.0 : 100.0);
                benchsupport::CheckRaw(sqlite3_step(gl2), db, "gltran2");
                sqlite3_reset(gl2);
            }
            sqlite3_bind_int64(app, 1, h);
            sqlite3_bind_int64(app, 2, sqlite3_last_insert_rowid(db));
            sqlite3_bind_int(app, 3, 1 + (n - 1) % kParties);
            text(app, 4, QStringLiteral("IV%1").arg(n - 1 - (n - 1) % 5 + ((n - 1) % 5 < 2 ? (n - 1) % 5 : 0)));
            sqlite3_bind_double(app, 5, -100.0);
            benchsupport::CheckRaw(sqlite3_step(app), db, "arpgl");
            sqlite3_reset(app);
            continue;
        }
        const bool sales = kind < 2;
        sqlite3_stmt* h = sales ? sale : pur;
        sqlite3_stmt* l = sales ? saleLine : purLine;
        sqlite3_bind_int(h, 1, party);
        text(h, 2, date);
        text(h, 3, QStringLiteral("%1%2").arg(sales ? QStringLiteral("IV") : QStringLiteral("PI")).arg(n));
        sqlite3_bind_double(h, 4, 10 * 20.0);
        sqlite3_bind_double(h, 5, 10 * 20.0);
        benchsupport::CheckRaw(sqlite3_step(h), db, "header");
        sqlite3_reset(h);
        const qint64 record = sqlite3_last_insert_rowid(db);
        for (int i = 0; i < 10; ++i) {
            sqlite3_bind_int64(l, 1, record);
            sqlite3_bind_int(l, 2, 1 + (n * 7 + i * 13) % kItems);
            sqlite3_bind_double(l, 3, 2.0);
            sqlite3_bind_double(l, 4, 10.0);
            sqlite3_bind_double(l, 5, 20.0);
            benchsupport::CheckRaw(sqlite3_step(l), db, "line");
            sqlite3_reset(l);
        }
    }
    exec(db, QStringLiteral("COMMIT"));
    for (sqlite3_stmt* s : {sale, saleLine, pur, purLine, gl, gl2, app}) sqlite3_finalize(s);
    sqlite3_close(db);
}

// What a window keeps of a job's hand-overs: its log lines.
class QuietReport : public ui::JobReport {
public:
    void status(const QString&) override {}
    void log(const QString& line) override { lines_ << line; }
    void done(const QString& suffix) override
    {
        if (!lines_.isEmpty()) lines_.last() += QStringLiteral("Done") + suffix;
    }
    void gauge(ui::GaugeCommand, int) override {}
    void busy(bool) override {}
    void finish(const QString&) override {}

private:
    QStringList lines_;
};

// A job on a worker thread of its own with its own connection, as a
// window's runner runs it.
ui::JobResult runJob(const ui::JobFunction& Job)
{
    QuietReport report;
    ui::JobResult result;
    QThread* t = QThread::create([&]() {
        result = ui::RunJobInTransaction(ui::JobOptions{}, report, Job);
        db::Session::closeAll();
    });
    t->start();
    t->wait();
    delete t;
    return result;
}

double runRebuild(bool Rebuild)
{
    QElapsedTimer t;
    t.start();
    RebuildOptions o;
    o.Rebuild = Rebuild;
    const ui::JobResult r = runJob([o](ui::JobReport& rep) { RebuildLedgersJob(rep, o); });
    if (!r.committed()) {
        std::fprintf(stderr, "rebuild failed: %s\n", qPrintable(r.message));
        std::exit(1);
    }
    return seconds(t);
}

// Raw SQLite writing the rows the rebuild wrote: each ledger's rows read
// into memory first, then inserted with prepared statements in one
// transaction into a copy of the file with those tables emptied.
double rawLedgerWrite(const QString& Root)
{
    const QString copy = Root + QStringLiteral("/rawledgers.dat");
    QFile::remove(copy);
    QFile::copy(DataDir + QStringLiteral("/tables.dat"), copy);
    sqlite3* db = nullptr;
    benchsupport::CheckRaw(sqlite3_open(copy.toUtf8().constData(), &db), db, "open");
    db::registerDecimalFunctions(db);
    exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL"));
    double total = 0;
    for (const char* t : {"gledger", "arledger", "apledger", "stokmove"}) {
        const QString table = QString::fromLatin1(t);
        exec(db, QStringLiteral("create temp table keep as select * from main.") + table + QStringLiteral("; delete from main.") + table);
        sqlite3_stmt* read = nullptr;
        benchsupport::CheckRaw(sqlite3_prepare_v2(db, ("select * from temp.keep"), -1, &read, nullptr), db, "read");
        const int cols = sqlite3_column_count(read);
        std::vector<std::vector<QVariant>> rows;
        while (sqlite3_step(read) == SQLITE_ROW) {
            std::vector<QVariant> r(static_cast<size_t>(cols));
            for (int c = 0; c < cols; ++c) {
                switch (sqlite3_column_type(read, c)) {
                case SQLITE_INTEGER: r[static_cast<size_t>(c)] = sqlite3_column_int64(read, c); break;
                case SQLITE_FLOAT: r[static_cast<size_t>(c)] = sqlite3_column_double(read, c); break;
                case SQLITE_TEXT: r[static_cast<size_t>(c)] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, c))); break;
                default: break;
                }
            }
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(read);
        exec(db, QStringLiteral("drop table temp.keep"));
        QStringList marks;
        for (int c = 0; c < cols; ++c) marks << QStringLiteral("?");
        sqlite3_stmt* ins = nullptr;
        const QByteArray sql = (QStringLiteral("insert into main.") + table + QStringLiteral(" values (") + marks.join(',') + QStringLiteral(")")).toUtf8();
        benchsupport::CheckRaw(sqlite3_prepare_v2(db, sql.constData(), -1, &ins, nullptr), db, "insert");
        QElapsedTimer timer;
        timer.start();
        exec(db, QStringLiteral("BEGIN"));
        for (const auto& r : rows) {
            for (int c = 0; c < cols; ++c) {
                const QVariant& v = r[static_cast<size_t>(c)];
                if (!v.isValid()) {
                    sqlite3_bind_null(ins, c + 1);
                } else if (v.typeId() == QMetaType::LongLong) {
                    sqlite3_bind_int64(ins, c + 1, v.toLongLong());
                } else if (v.typeId() == QMetaType::Double) {
                    sqlite3_bind_double(ins, c + 1, v.toDouble());
                } else {
                    const QByteArray b = v.toString().toUtf8();
                    sqlite3_bind_text(ins, c + 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                }
            }
            benchsupport::CheckRaw(sqlite3_step(ins), db, "insert row");
            sqlite3_reset(ins);
        }
        exec(db, QStringLiteral("COMMIT"));
        total += seconds(timer);
        sqlite3_finalize(ins);
    }
    sqlite3_close(db);
    return total;
}

// The time of each stage of one rebuild, to see where it goes.
void stageFigures()
{
    runJob([](ui::JobReport& rep) {
        RebuildRun run{rep, RebuildOptions{}};
        run.Options.ScratchTable = Settings[slot::ScratchName1].toString();
        Settings[slot::RebuildRunning] = true;
        const std::pair<const char*, void (*)(RebuildRun&)> stages[] = {
            {"removal", RemovePostedData},           {"orphaned batches", RepairOrphanedBatches},
            {"GL transactions", RepostGLTransactions}, {"documents", RepostDocuments},
            {"open amounts", UpdateInvoiceBalances},   {"stock adjustments", RepostStockAdjustments},
            {"opening stock", RepostOpeningStock},     {"cost replay", RefreshStockCostsForRebuild},
            {"cleared flags", RestoreClearedFlags},    {"transaction checks", ValidateTransactions},
            {"ledger checks", CheckLedgerBalances},
        };
        for (const auto& [name, stage] : stages) {
            resetPeak();
            QElapsedTimer t;
            t.start();
            stage(run);
            out << QStringLiteral("  %1: %2 s, peak %3 MB").arg(QLatin1String(name)).arg(seconds(t), 0, 'f', 2).arg(peakKb() / 1024)
                << Qt::endl;
        }
        Settings[slot::RebuildRunning] = false;
        throw std::runtime_error("measured only");
    });
}

void figure(const QString& what, double ours, double raw, double target)
{
    out << QStringLiteral("%1: %2 s, raw SQLite %3 s, ratio %4 (target under %5)")
               .arg(what)
               .arg(ours, 0, 'f', 2)
               .arg(raw, 0, 'f', 2)
               .arg(raw > 0 ? ours / raw : 0.0, 0, 'f', 2)
               .arg(target)
        << Qt::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    const int glRows = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 100000;
    ui::ScriptedPrompter prompter;
    ui::setPrompter(&prompter);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-rebuild-bench-XXXXXX"));
    makeCompany(dir.path());

    // Memory after a tenth of the documents, then after all of them.
    addDocuments(1, documents / 10);
    resetPeak();
    sqlitePeakKb();
    runRebuild(true);
    const long tenthKb = peakKb();
    const long tenthSqliteKb = sqlitePeakKb();
    addDocuments(documents / 10 + 1, documents);
    resetPeak();
    sqlitePeakKb();
    runRebuild(true);  // posted once
    const long allKb = peakKb();
    const long allSqliteKb = sqlitePeakKb();
    const double rebuild = runRebuild(true);
    // Each stage's time and peak, before the raw baseline holds its rows.
    out << QStringLiteral("stages of one rebuild (rolled back):") << Qt::endl;
    stageFigures();
    const double raw = rawLedgerWrite(dir.path());
    const qint64 rows = db::runSql(dtaTemp->dbaData, QStringLiteral("select (select count(*) from gledger)+(select count(*) from arledger)+"
                                                                    "(select count(*) from apledger)+(select count(*) from stokmove)"))
                            .rows.value(0)
                            .value(0)
                            .toLongLong();
    out << QStringLiteral("%1 documents, %2 ledger rows and movements").arg(documents).arg(rows) << Qt::endl;
    for (const db::Row& r : db::runSql(dtaTemp->dbaData, QStringLiteral("select errmsg, count(*) from valerror group by errmsg")).rows) {
        out << QStringLiteral("  validation finding: %1 (%2)").arg(r.value(0).toString()).arg(r.value(1).toLongLong()) << Qt::endl;
    }
    figure(QStringLiteral("rebuild with validation"), rebuild, raw, 3);
    out << QStringLiteral("peak memory: %1 MB after %2 documents, %3 MB after %4 (ratio %5, target within 1.3)")
               .arg(tenthKb / 1024)
               .arg(documents / 10)
               .arg(allKb / 1024)
               .arg(documents)
               .arg(static_cast<double>(allKb) / static_cast<double>(tenthKb), 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("  of which SQLite's own (page caches, sorters): %1 MB and %2 MB")
               .arg(tenthSqliteKb / 1024)
               .arg(allSqliteKb / 1024)
        << Qt::endl;

    // The condensing closing over many GL rows.
    {
        sqlite3* db = nullptr;
        const QString file = DataDir + QStringLiteral("/tables.dat");
        benchsupport::CheckRaw(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
        db::registerDecimalFunctions(db);
        exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN; delete from gledger; delete from gltran; delete from gltran2; delete from arpgl"));
        sqlite3_stmt* ins = nullptr;
        benchsupport::CheckRaw(
            sqlite3_prepare_v2(
                db, "insert into gledger (glrecno, trandate, debit, credit, trantype) values (?,?,?,?,'GLTRAN')", -1,
                &ins, nullptr),
            db, "prep");
        for (int i = 0; i < glRows; ++i) {
            const QByteArray date = QDate(2024, 1, 1).addDays(i % 366).toString(Qt::ISODate).toUtf8();
            sqlite3_bind_int(ins, 1, 1 + i % 7);
            sqlite3_bind_text(ins, 2, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 3, i % 2 ? 10.0 : 0.0);
            sqlite3_bind_double(ins, 4, i % 2 ? 0.0 : 10.0);
            benchsupport::CheckRaw(sqlite3_step(ins), db, "gl row");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        exec(db, QStringLiteral("COMMIT"));
        sqlite3_close(db);
        const QString rawFile = dir.path() + QStringLiteral("/rawclose.dat");
        QFile::copy(file, rawFile);

        QElapsedTimer t;
        t.start();
        YearEndOptions o;
        o.CloseDate = QDate(2024, 12, 31);
        o.KeepClosedData = false;
        o.RERecNo = 6;
        const ui::JobResult r = runJob([o](ui::JobReport& rep) { YearEndClosingJob(rep, o); });
        const double ours = seconds(t);
        if (!r.committed()) std::fprintf(stderr, "closing failed: %s\n", qPrintable(r.message));

        benchsupport::CheckRaw(sqlite3_open(rawFile.toUtf8().constData(), &db), db, "open raw");
        db::registerDecimalFunctions(db);
        exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL"));
        QElapsedTimer rt;
        rt.start();
        exec(db, QStringLiteral(
                     "BEGIN; create temp table bal as select glrecno, sum(round(debit,2)-round(credit,2)) as t from gledger "
                     "where trandate<='2024-12-31' group by glrecno; "
                     "insert into gledger (glrecno, trandate, debit, credit, trantype, ob, tranno) select glrecno, '2025-01-01', "
                     "max(t,0), max(-t,0), 'GLOB', 1, '*BFOB*' from temp.bal where t<>0; "
                     "delete from gledger where trandate<='2024-12-31'; "
                     "insert into arledger (arprecno, trandate, invref, debit, \"left\", trantype, ob, batchno) select arprecno, "
                     "'2025-01-01', 'B/Forward', sum(debit), sum(debit), 'OB', 1, 0 from arledger where trandate<='2024-12-31' group by arprecno; "
                     "delete from arledger where trandate<='2024-12-31'; "
                     "insert into apledger (arprecno, trandate, invref, debit, \"left\", trantype, ob, batchno) select arprecno, "
                     "'2025-01-01', 'B/Forward', sum(debit), sum(debit), 'OB', 1, 0 from apledger where trandate<='2024-12-31' group by arprecno; "
                     "delete from apledger where trandate<='2024-12-31'; "
                     "delete from stokmove where trandate<='2024-12-31'; COMMIT"));
        const double rawClose = seconds(rt);
        sqlite3_close(db);
        figure(QStringLiteral("condensing closing over %1 GL rows").arg(glRows), ours, rawClose, 2);
    }

    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    return 0;
}
