// Several workstations on one folder: 4 and then 8 processes save
// ten-line postings (a number drawn from a counter row, a header, ten
// lines, one write transaction each) for a few seconds, first with nobody
// else on the folder, then while 2 more processes browse the postings list
// the way a list window does (a list read a page at a time in code order: a
// jump, the rows the grid shows, scrolling on, a key looked up, a pause as a
// user makes). Printed per run: saves per
// second and the slowest save, beside the same saves written by raw SQLite
// (prepared statements, BEGIN IMMEDIATE, SQLite's own busy timeout of the
// same length) with the ratio. A save that fails on a lock counts as the
// slowest and is reported.
//
// The targets: with the browsers open the slowest save stays within 1.5
// times the slowest save without them, and under two seconds.
//
// Usage: workstations_bench [seconds per run, 5 by default]
// (the program starts copies of itself as the workstations).

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/decimal.h"
#include "platform/db/pagedlist.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/sqlfunctions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// createTables writes this many old lines into bline before any run, so every save and every
// browser works against a list of this size: with 100000 there are 10000 old document numbers of
// up to ten lines each.
constexpr int kListRows = 100000;  // posting lines already in the folder
constexpr int kBrowsers = 2;
// Only the raw writers use it: a raw statement waits up to 10 s on a locked database before SQLite
// gives up with a busy error, which check then turns into exit code 1.
constexpr int kBusyTimeoutMs = 10000;

QTextStream out(stdout);

void createTables(const QString& folder)
{
    db::Database data(QString(), folder);
    db::TableDef counter;
    counter.name = QStringLiteral("bcounter");
    counter.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                   << db::field(QStringLiteral("nextno"), QStringLiteral("Integer"), QStringLiteral("0"));
    counter.indexes << db::primaryIndex(QStringLiteral("RecordID"));
    db::TableDef doc;
    doc.name = QStringLiteral("bdoc");
    doc.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("docno"), QStringLiteral("String(12)"))
               << db::field(QStringLiteral("trandate"), QStringLiteral("Date"))
               << db::field(QStringLiteral("party"), QStringLiteral("String(40)"))
               << db::field(QStringLiteral("total"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"));
    doc.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("docno"));
    db::TableDef line;
    line.name = QStringLiteral("bline");
    line.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                << db::field(QStringLiteral("docno"), QStringLiteral("String(12)"))
                << db::field(QStringLiteral("lineno"), QStringLiteral("Integer"))
                << db::field(QStringLiteral("code"), QStringLiteral("String(10)"))
                << db::field(QStringLiteral("trandate"), QStringLiteral("Date"))
                << db::field(QStringLiteral("debit"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"))
                << db::field(QStringLiteral("credit"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"))
                << db::field(QStringLiteral("descr"), QStringLiteral("String(60)"));
    line.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("code"), QStringLiteral("code;trandate"))
                 << db::index(QStringLiteral("docline"), QStringLiteral("docno;lineno"));
    // Tables, the counter row and the old lines go in under one transaction, so the folder is
    // filled with a single commit.
    db::Transaction tx(data);
    db::createTable(data, counter);
    db::createTable(data, doc);
    db::createTable(data, line);
    // The one counter row, starting at 0; every writer addresses it as record 1 and draws document
    // numbers from it.
    db::insertRow(data, QStringLiteral("bcounter"), {{QStringLiteral("nextno"), 0}});
    // The recursive CTE counts i from 1 to kListRows and makes one line per i. For i = 123: docno
    // OLD12 (integer division), lineno 4, code from 123*37 % 2000 = 551 padded by substr to A0551,
    // trandate 123 days after 2024-01-01, debit 123.
    data.connection().exec(QStringLiteral(
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO bline (docno, lineno, code, trandate, debit, credit, descr) "
                               "SELECT 'OLD' || (i / 10), i % 10 + 1, 'A' || substr('0000' || (i * 37 % 2000), -4, 4), "
                               "date('2024-01-01', '+' || (i % 360) || ' days'), i % 1000, 0, 'Old posting line ' || i FROM n")
                               .arg(kListRows));
    tx.commit();
}

// One posting line: an account code and its debit amount, with the credit left at zero.
struct Line {
    QString code;
    double amount;
};

// Gives the same ten lines for the same seed. For seed 0 they start A0000 at 10.00 and A0131 at
// 11.00, since the code is (seed*7 + i*131) % 2000 and the amount is 10 + (seed*13 + i) % 500.
QVector<Line> postingLines(int seed)
{
    QVector<Line> lines;
    for (int i = 0; i < 10; ++i) lines << Line{QStringLiteral("A%1").arg((seed * 7 + i * 131) % 2000, 4, 10, QLatin1Char('0')), 10.0 + (seed * 13 + i) % 500};
    return lines;
}

// ---------------------------------------------------------------- the workstations

// A writer saves postings until the end time; prints "saves N slowest_ms S".
int runWriter(const QString& folder, bool raw, qint64 startMs, qint64 endMs, int id)
{
    std::vector<double> times;
    // Every process sleeps until the shared start time, so all writers and browsers begin
    // together. A process that is already late starts at once.
    auto waitForStart = [&] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (startMs > now) QThread::msleep(static_cast<unsigned long>(startMs - now));
    };
    const QString party = QStringLiteral("Workstation %1").arg(id);
    const QDate date(2024, 6, 1);
    if (raw) {
        sqlite3* h = nullptr;
        // A writer that cannot open the file exits with 1, and runWorkstations then prints its
        // stderr as a failed workstation.
        if (sqlite3_open((folder + QStringLiteral("/tables.dat")).toUtf8().constData(), &h) != SQLITE_OK) return 1;
        sqlite3_busy_timeout(h, kBusyTimeoutMs);
        db::registerDecimalFunctions(h);  // the field rules' rounding, as the engine has it
        // A rollback journal with full sync makes each COMMIT a durable write to disk, so every
        // raw save pays for its own commit.
        sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        auto prepare = [h](const char* sql) {
            sqlite3_stmt* s = nullptr;
            // The three statements are prepared once and reset and rebound on every save; a
            // statement that fails to prepare ends the process.
            if (sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "raw: %s: %s\n", sql, sqlite3_errmsg(h));
                std::exit(1);
            }
            return s;
        };
        // With RETURNING the first step yields the incremented number as a row. The second step at
        // 431 runs the statement on to SQLITE_DONE before it is reset.
        sqlite3_stmt* next = prepare("UPDATE bcounter SET nextno = nextno + 1 WHERE record = 1 RETURNING nextno");
        sqlite3_stmt* head = prepare("INSERT INTO bdoc (docno, trandate, party, total) VALUES (?, ?, ?, ?)");
        sqlite3_stmt* line = prepare(
            "INSERT INTO bline (docno, lineno, code, trandate, debit, credit, descr) VALUES (?, ?, ?, ?, ?, 0, ?)");
        // Any result other than OK, DONE or ROW ends the writer with exit code 1. That includes a
        // busy error after the timeout, so a raw save that fails on a lock stops the process
        // instead of being timed.
        auto check = [h](int rc) {
            if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
                std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(h));
                std::exit(1);
            }
        };
        const QByteArray partyUtf8 = party.toUtf8(), dateText = date.toString(Qt::ISODate).toUtf8();
        waitForStart();
        for (int n = 0; QDateTime::currentMSecsSinceEpoch() < endMs; ++n) {
            QElapsedTimer t;
            t.start();
            // IMMEDIATE takes the write lock at the start, so any waiting for other writers
            // happens here under the busy timeout, not on a later upgrade from a read lock.
            check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
            check(sqlite3_step(next));
            // The number is padded to eight digits: a counter value of 42 gives D00000042.
            const QByteArray docno = QStringLiteral("D%1").arg(sqlite3_column_int64(next, 0), 8, 10, QLatin1Char('0')).toUtf8();
            check(sqlite3_step(next));
            sqlite3_reset(next);
            double total = 0;
            int no = 0;
            // Adding id * 100000 gives each writer its own lines for every save, as long as one
            // writer makes fewer than 100000 saves.
            for (const Line& l : postingLines(n + id * 100000)) {
                const QByteArray code = l.code.toUtf8(), descr = (QStringLiteral("Posting of ") + party).toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since code and descr are rebuilt
                // and freed on each pass of the loop.
                sqlite3_bind_text(line, 1, docno.constData(), docno.size(), SQLITE_TRANSIENT);
                sqlite3_bind_int(line, 2, ++no);
                sqlite3_bind_text(line, 3, code.constData(), code.size(), SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 4, dateText.constData(), dateText.size(), SQLITE_TRANSIENT);
                sqlite3_bind_double(line, 5, l.amount);
                sqlite3_bind_text(line, 6, descr.constData(), descr.size(), SQLITE_TRANSIENT);
                check(sqlite3_step(line));
                sqlite3_reset(line);
                total += l.amount;
            }
            sqlite3_bind_text(head, 1, docno.constData(), docno.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(head, 2, dateText.constData(), dateText.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(head, 3, partyUtf8.constData(), partyUtf8.size(), SQLITE_TRANSIENT);
            // The header is written after its lines and carries their sum as its total.
            sqlite3_bind_double(head, 4, total);
            check(sqlite3_step(head));
            sqlite3_reset(head);
            check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr));
            // Only saves that committed are timed here; a failure leaves the process before this
            // line.
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        for (sqlite3_stmt* s : {next, head, line}) sqlite3_finalize(s);
        sqlite3_close(h);
    } else {
        db::Database data(QString(), folder);
        data.connect();
        waitForStart();
        for (int n = 0; QDateTime::currentMSecsSinceEpoch() < endMs; ++n) {
            QElapsedTimer t;
            t.start();
            try {
                // The counter increment, the read-back, the ten lines and the header share one
                // write transaction, as in the raw path.
                db::Transaction tx(data);
                db::runSql(data, QStringLiteral("update bcounter set nextno = nextno + 1 where record = 1"));
                // The number is read back inside the same transaction that raised it, so it is
                // this save's own value.
                const int no = db::runSql(data, QStringLiteral("select nextno from bcounter where record = 1")).rows[0][0].toInt();
                const QString docno = QStringLiteral("D%1").arg(no, 8, 10, QLatin1Char('0'));
                double total = 0;
                int lineNo = 0;
                for (const Line& l : postingLines(n + id * 100000)) {
                    db::insertRow(data, QStringLiteral("bline"),
                                  {{QStringLiteral("docno"), docno},
                                   {QStringLiteral("lineno"), ++lineNo},
                                   {QStringLiteral("code"), l.code},
                                   {QStringLiteral("trandate"), date},
                                   {QStringLiteral("debit"), l.amount},
                                   {QStringLiteral("descr"), QStringLiteral("Posting of ") + party}});
                    total += l.amount;
                }
                db::insertRow(data, QStringLiteral("bdoc"),
                              {{QStringLiteral("docno"), docno},
                               {QStringLiteral("trandate"), date},
                               {QStringLiteral("party"), party},
                               {QStringLiteral("total"), total}});
                tx.commit();
            } catch (const db::Error& e) {
                // A save that failed on a lock is reported as the slowest
                // save of all: it is what a user would see.
                std::fprintf(stderr, "save failed: %s\n", e.message().toUtf8().constData());
                times.push_back(t.nsecsElapsed() / 1e6);
                // continue skips the push below, so each save, failed or not, adds exactly one
                // time.
                continue;
            }
            times.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    // A writer with no saves reports 0 ms. runWorkstations reads the count and the time as the
    // second and fourth words of this line.
    const double slowest = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    out << "saves " << times.size() << " slowest_ms " << slowest << Qt::endl;
    return 0;
}

// A browser pages the postings list in code order as a list window does: a
// jump to a code, the rows a grid shows, scrolling on past the rows held, a
// key looked up, a pause; the list stays open (db::PagedList).
int runBrowser(const QString& folder, qint64 startMs, qint64 endMs, int id)
{
    // The list is ordered on code;trandate, the same fields as bline's code index.
    db::PagedList list(folder, QStringLiteral("select * from bline"));
    list.setOrder(QStringLiteral("code;trandate"));
    list.open();
    db::DatasetModel grid(&list);
    // The seed depends only on id, so each browser looks up a different series of codes but the
    // same one on every run.
    QRandomGenerator random(static_cast<quint32>(id * 7 + 1));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (startMs > now) QThread::msleep(static_cast<unsigned long>(startMs - now));
    int steps = 0;
    // Codes run from A0000 to A1999, the same range as the old lines and the writers' lines.
    auto code = [&random] { return QStringLiteral("A%1").arg(random.bounded(2000), 4, 10, QLatin1Char('0')); };
    while (QDateTime::currentMSecsSinceEpoch() < endMs) {
        list.locate(QStringLiteral("code"), code());
        // The grid row is recNo() minus one, kept at zero or above.
        const int at = std::max(0, list.recNo() - 1);
        // Asks the model for up to 30 rows from the located one, stopping at rowCount, the way a
        // grid paints its visible rows.
        for (int row = at; row < std::min(grid.rowCount(), at + 30); ++row) grid.data(grid.index(row, 3));
        // Moving 150 rows on goes past the rows held, so the list has to fetch further.
        list.moveBy(150);
        list.locate(QStringLiteral("code"), code());
        ++steps;
        // The 100 ms pause stands for a user's think time and sets how often each browser reads.
        QThread::msleep(100);
    }
    out << "steps " << steps << Qt::endl;
    return 0;
}

// ---------------------------------------------------------------- the runs

struct Figures {
    // The saves of all writers added together and divided by the run's nominal seconds.
    double savesPerSecond = 0;
    // The largest slowest_ms reported by any one writer.
    double slowestMs = 0;
    // Counted from "save failed" lines on every process's stderr.
    int failed = 0;
};

Figures runWorkstations(const QString& folder, int writers, int browsers, bool raw, int seconds)
{
    const QString self = QCoreApplication::applicationFilePath();
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 1500;  // every process open before it
    // Every process gets the same start and end times on its command line, so they all stop on the
    // same clock.
    const qint64 end = start + seconds * 1000;
    std::vector<std::unique_ptr<QProcess>> procs;
    auto launch = [&](const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->start(self, args);
        // A workstation that cannot be started ends the whole bench.
        if (!p->waitForStarted()) {
            std::fprintf(stderr, "cannot start a workstation\n");
            std::exit(1);
        }
        procs.push_back(std::move(p));
    };
    for (int i = 0; i < writers; ++i) {
        launch({QStringLiteral("writer"), folder, raw ? QStringLiteral("raw") : QStringLiteral("engine"), QString::number(start),
                QString::number(end), QString::number(i + 1)});
    }
    for (int i = 0; i < browsers; ++i) {
        launch({QStringLiteral("browser"), folder, QString::number(start), QString::number(end), QString::number(i + 1)});
    }
    Figures f;
    qint64 saves = 0;
    // Processes are read in launch order: the first `writers` entries are the writers, and the
    // browsers come after them.
    for (size_t i = 0; i < procs.size(); ++i) {
        QProcess& p = *procs[i];
        // Each process gets the run's length plus 120 s to finish.
        p.waitForFinished(seconds * 1000 + 120000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const QString errors = QString::fromUtf8(p.readAllStandardError());
        f.failed += static_cast<int>(errors.count(QStringLiteral("save failed")));
        if (p.exitCode() != 0) std::fprintf(stderr, "a workstation failed: %s\n", errors.toUtf8().constData());
        // Browsers print "steps N", which is not part of the figures, so only their stderr is
        // counted.
        if (static_cast<int>(i) >= writers) continue;
        const QStringList parts = text.split(QLatin1Char(' '));
        if (parts.size() >= 4) {
            saves += parts[1].toLongLong();
            f.slowestMs = std::max(f.slowestMs, parts[3].toDouble());
        }
    }
    f.savesPerSecond = static_cast<double>(saves) / seconds;
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::registerDialect();
    const QStringList args = app.arguments();
    // A child is started with a mode word, the folder, the start and end times and an id. The
    // writer also gets "raw" or "engine", hence the counts of 7 and 6 arguments.
    if (args.size() >= 7 && args[1] == QLatin1String("writer")) {
        return runWriter(args[2], args[3] == QLatin1String("raw"), args[4].toLongLong(), args[5].toLongLong(), args[6].toInt());
    }
    if (args.size() >= 6 && args[1] == QLatin1String("browser")) {
        return runBrowser(args[2], args[3].toLongLong(), args[4].toLongLong(), args[5].toInt());
    }
    // A missing or non-numeric argument gives 5 or 1 seconds respectively, since toInt returns 0
    // and the minimum is 1.
    const int seconds = args.size() >= 2 ? std::max(1, args[1].toInt()) : 5;

    out << "Workstations saving ten-line postings on one folder, " << seconds << " s per run, "
        << kListRows << " posting lines to begin with\n\n";
    out << "writers  run                     saves/s   slowest ms   ratio to raw (saves/s, slowest)\n";
    bool met = true;
    for (int writers : {4, 8}) {
        // Each writer count gets a fresh folder, but its three runs share it, so later runs start
        // with the earlier runs' postings and counter.
        QTemporaryDir dir;
        createTables(dir.path());
        const Figures raw = runWorkstations(dir.path(), writers, 0, true, seconds);
        const Figures alone = runWorkstations(dir.path(), writers, 0, false, seconds);
        const Figures browsed = runWorkstations(dir.path(), writers, kBrowsers, false, seconds);
        auto row = [&](const char* what, const Figures& f, bool ratio) {
            out << QStringLiteral("%1  %2 %3 %4")
                       .arg(writers, 7)
                       .arg(QString::fromLatin1(what), -22)
                       .arg(f.savesPerSecond, 8, 'f', 1)
                       .arg(f.slowestMs, 12, 'f', 1);
            if (ratio) {
                out << QStringLiteral("   %1, %2")
                           .arg(raw.savesPerSecond > 0 ? f.savesPerSecond / raw.savesPerSecond : 0, 0, 'f', 2)
                           .arg(raw.slowestMs > 0 ? f.slowestMs / raw.slowestMs : 0, 0, 'f', 2);
            }
            if (f.failed) out << "   " << f.failed << " saves failed";
            out << "\n";
        };
        row("raw SQLite", raw, false);
        row("engine", alone, true);
        row("engine, 2 browsing", browsed, true);
        // A factor of 0 is reported when the run without browsers recorded no time.
        const double factor = alone.slowestMs > 0 ? browsed.slowestMs / alone.slowestMs : 0;
        // With 400 ms alone, 560 ms with browsers gives 1.40, which is met; 650 ms gives 1.63,
        // which is not met; any failed save also fails the target.
        const bool ok = browsed.failed == 0 && factor <= 1.5 && browsed.slowestMs < 2000;
        met = met && ok;
        out << QStringLiteral("         slowest save with browsers / without: %1 (target 1.5, and under 2000 ms): %2\n\n")
                   .arg(factor, 0, 'f', 2)
                   .arg(ok ? QStringLiteral("met") : QStringLiteral("NOT met"));
        out.flush();
    }
    // The exit code is 1 if either writer count missed the target.
    return met ? 0 : 1;
}
