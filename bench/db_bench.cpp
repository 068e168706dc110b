// Figures of the database engine, each beside the same work done raw on a
// connection of its own, with the ratio: bulk inserts through the engine
// (the field rules applied, as every program write does), small commits,
// and a grouped sum over a large ledger with the exact sum() beside SQLite's
// own. The target: inserts within 1.5 times raw.
// Last, the cost of the cipher of secure.dat beside the same work on
// tables.dat.

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

db::TableDef wideTable(const QString& name)
{
    db::TableDef def;
    def.name = name;
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"));
    for (int i = 1; i <= 6; ++i) def.fields << db::field(QStringLiteral("s%1").arg(i), QStringLiteral("String(20)"), QStringLiteral("x"));
    for (int i = 1; i <= 6; ++i) def.fields << db::field(QStringLiteral("n%1").arg(i), QStringLiteral("Integer"), QStringLiteral("-1"));
    for (int i = 1; i <= 5; ++i) def.fields << db::field(QStringLiteral("a%1").arg(i), QStringLiteral("BCD(2)"), QStringLiteral("0.00"));
    def.fields << db::field(QStringLiteral("d1"), QStringLiteral("Date"));
    def.fields << db::field(QStringLiteral("b1"), QStringLiteral("Boolean"), QStringLiteral("False"));
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("record")) << db::index(QStringLiteral("s1"));
    return def;
}

void check(int rc, sqlite3* raw)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) qFatal("sqlite: %s", sqlite3_errmsg(raw));
}

// One row's values, in the engine's form and as raw bytes.
struct RowValues {
    db::FieldValues engine;
    std::vector<QByteArray> texts;  // s1..s6, d1
    qint64 ints[6];
    double amounts[5];
    int flag;
};

std::vector<RowValues> makeRows(int count)
{
    std::vector<RowValues> rows(static_cast<size_t>(count));
    const QDate date(2024, 3, 31);
    for (int r = 0; r < count; ++r) {
        RowValues& v = rows[static_cast<size_t>(r)];
        const QString code = QStringLiteral("CODE%1").arg(r % 1000);
        for (int i = 1; i <= 6; ++i) {
            v.engine.append({QStringLiteral("s%1").arg(i), code});
            v.texts.push_back(code.toUtf8());
        }
        for (int i = 0; i < 6; ++i) {
            v.ints[i] = r + i;
            v.engine.append({QStringLiteral("n%1").arg(i + 1), QVariant::fromValue<qlonglong>(v.ints[i])});
        }
        for (int i = 0; i < 5; ++i) {
            // Amounts as the program holds them: already rounded.
            v.amounts[i] = db::bcdRound((r % 997) * 0.01 + i, 2);
            v.engine.append({QStringLiteral("a%1").arg(i + 1), v.amounts[i]});
        }
        v.engine.append({QStringLiteral("d1"), date});
        v.texts.push_back(QByteArrayLiteral("2024-03-31"));
        v.flag = r % 2;
        v.engine.append({QStringLiteral("b1"), v.flag == 1});
    }
    return rows;
}

void rawInsert(sqlite3_stmt* st, const RowValues& v)
{
    for (int i = 0; i < 6; ++i) sqlite3_bind_text(st, i + 1, v.texts[static_cast<size_t>(i)].constData(), -1, SQLITE_STATIC);
    for (int i = 0; i < 6; ++i) sqlite3_bind_int64(st, i + 7, v.ints[i]);
    for (int i = 0; i < 5; ++i) sqlite3_bind_double(st, i + 13, v.amounts[i]);
    sqlite3_bind_text(st, 18, v.texts[6].constData(), -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 19, v.flag);
    sqlite3_step(st);
    sqlite3_reset(st);
}

const char* kRawInsert =
    "INSERT INTO benchraw (s1,s2,s3,s4,s5,s6,n1,n2,n3,n4,n5,n6,a1,a2,a3,a4,a5,d1,b1) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";


// 4. The cipher's cost: the same saves and reads on a table of secure.dat
//    and on a plain one of tables.dat, in a folder of their own.
void cipherCost(QTextStream& out)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-bench-XXXXXX"));
    db::Session::setTablePassword(QStringLiteral("bench-pass1"));
    auto conn = db::Connection::forFolder(dir.path());
    db::TableDef plain = wideTable(QStringLiteral("benchplain"));
    db::TableDef secure = wideTable(QStringLiteral("benchsec"));
    secure.name = QStringLiteral("benchsec");
    secure.encrypted = true;
    db::createTable(*conn, plain);
    db::createTable(*conn, secure);
    // Without syncs: the disk's sync time dwarfs the cipher's and varies from
    // run to run by more than the whole of it.
    const QString noSync = QStringLiteral("PRAGMA main.synchronous=OFF; PRAGMA sec.synchronous=OFF");
    conn->exec(noSync);
    auto timed = [](const std::function<void()>& work) {
        QElapsedTimer t;
        t.start();
        work();
        return t.nsecsElapsed() / 1e9;
    };
    auto bulk = [&](const QString& table) {
        return timed([&] {
            db::Transaction tr(*conn);
            db::Statement st(*conn, QStringLiteral("INSERT INTO %1 (s1, s2, n1, a1, d1) VALUES (?, ?, ?, ?, ?)").arg(table));
            for (int r = 0; r < 100000; ++r) {
                st.reset();
                st.bind(1, QStringLiteral("CODE%1").arg(r % 1000));
                st.bind(2, QStringLiteral("Name of row %1").arg(r));
                st.bind(3, r);
                st.bind(4, (r % 997) * 0.01);
                st.bind(5, QStringLiteral("2024-03-31"));
                st.step();
            }
            tr.commit();
        });
    };
    auto commits = [&](const QString& table) {
        return timed([&] {
            for (int tx = 0; tx < 1000; ++tx) {
                db::Transaction tr(*conn);
                for (int r = 0; r < 10; ++r) db::insertRow(*conn, table, {{QStringLiteral("s1"), QStringLiteral("TX")}, {QStringLiteral("a1"), 1.25}});
                tr.commit();
            }
        });
    };
    auto scan = [&](const QString& table) {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            // A new connection: every page is read from the file (and checked).
            conn.reset();
            db::Session::closeAll();
            conn = db::Connection::forFolder(dir.path());
            best = std::min(best, timed([&] { conn->scalar(QStringLiteral("SELECT sum(n1) FROM %1 WHERE s2 <> ''").arg(table)); }));
        }
        return best;
    };
    const double bulkPlain = bulk(plain.name), bulkSecure = bulk(secure.name);
    const double commitPlain = commits(plain.name), commitSecure = commits(secure.name);
    conn->exec(QStringLiteral("PRAGMA main.synchronous=FULL; PRAGMA sec.synchronous=FULL"));
    const double scanPlain = scan(plain.name), scanSecure = scan(secure.name);
    out << QStringLiteral("the cipher's cost (no syncs):\n");
    auto line = [&](const char* what, double p, double e) {
        out << QStringLiteral("%1: tables.dat %2 s, secure.dat %3 s (ratio %4)\n")
                   .arg(QLatin1String(what)).arg(p, 0, 'f', 3).arg(e, 0, 'f', 3).arg(e / p, 0, 'f', 2);
    };
    line("insert 100000 rows, one transaction", bulkPlain, bulkSecure);
    line("1000 transactions of 10 rows      ", commitPlain, commitSecure);
    line("scan 100000 rows, fresh connection", scanPlain, scanSecure);
    conn.reset();
    db::Session::closeAll();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-bench-XXXXXX"));
    QTextStream out(stdout);
    db::Database data(QString(), dir.path());
    // The engine makes the file; the raw connection opens it after.
    db::createTable(data, wideTable(QStringLiteral("benchfirst")));
    sqlite3* raw = nullptr;
    sqlite3_open_v2((dir.path() + QStringLiteral("/tables.dat")).toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(raw, 10000);
    // The rules' triggers call the engine's bcdround(): the raw connection
    // gets the same function, so both write the same table the same way.
    db::registerDecimalFunctions(raw);

    auto compare = [&out](const QString& what, double engine, double rawSecs) {
        out << what.leftJustified(56) << QString::number(engine, 'f', 3).rightJustified(8) << " s   raw "
            << QString::number(rawSecs, 'f', 3).rightJustified(7) << " s   ratio " << QString::number(engine / rawSecs, 'f', 2)
            << "\n";
        out.flush();
    };
    // The same table twice per round, one written through the engine and one
    // raw, each round on new tables; the best of three rounds of each is
    // shown, since the disk's commit time swings by more than the gap.
    int round = 0;
    auto bestOfRounds = [&](const std::function<void(const QString&)>& engineWork,
                            const std::function<void(const QByteArray&)>& rawWork, double* engine, double* rawSecs) {
        *engine = 1e9;
        *rawSecs = 1e9;
        for (int i = 0; i < 3; ++i, ++round) {
            const QString mine = QStringLiteral("bench%1").arg(round);
            const QString theirs = QStringLiteral("benchraw%1").arg(round);
            db::createTable(data, wideTable(mine));
            db::createTable(data, wideTable(theirs));
            const QByteArray sql = QByteArray(kRawInsert).replace("benchraw", theirs.toLatin1());
            QElapsedTimer t;
            t.start();
            engineWork(mine);
            *engine = std::min(*engine, t.nsecsElapsed() / 1e9);
            t.restart();
            rawWork(sql);
            *rawSecs = std::min(*rawSecs, t.nsecsElapsed() / 1e9);
        }
    };

    // 1. 200,000 rows of a 20-field table in one transaction.
    {
        constexpr int kRows = 200000;
        const std::vector<RowValues> rows = makeRows(kRows);
        double engine = 0, rawSecs = 0;
        bestOfRounds(
            [&](const QString& table) {
                db::Transaction tr(data);
                for (const RowValues& v : rows) db::insertRow(data, table, v.engine);
                tr.commit();
            },
            [&](const QByteArray& sql) {
                check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw);
                sqlite3_stmt* st = nullptr;
                check(sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr), raw);
                for (const RowValues& v : rows) rawInsert(st, v);
                sqlite3_finalize(st);
                check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
            },
            &engine, &rawSecs);
        compare(QStringLiteral("insert %1 rows (20 fields, one transaction)").arg(kRows), engine, rawSecs);
    }
    // 2. 500 transactions of 10 rows, like for like: the engine on a folder
    // of its own and raw SQLite on a file of its own, so that neither sees
    // the other's commits. Then the engine on the shared file while the raw
    // connection commits to it between rounds: there the engine leaves the
    // files free for a moment after each of its commits, since another
    // writer was seen; that pause is reported apart.
    {
        const std::vector<RowValues> rows = makeRows(10);
        const auto engineSmall = [&rows](db::Database& d, const QString& table) {
            for (int tx = 0; tx < 500; ++tx) {
                db::Transaction tr(d);
                for (const RowValues& v : rows) db::insertRow(d, table, v.engine);
                tr.commit();
            }
        };
        const auto rawSmall = [&rows](sqlite3* r, const QByteArray& sql) {
            sqlite3_stmt* st = nullptr;
            check(sqlite3_prepare_v2(r, sql.constData(), -1, &st, nullptr), r);
            for (int tx = 0; tx < 500; ++tx) {
                check(sqlite3_exec(r, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), r);
                for (const RowValues& v : rows) rawInsert(st, v);
                check(sqlite3_exec(r, "COMMIT", nullptr, nullptr, nullptr), r);
            }
            sqlite3_finalize(st);
        };

        const QString engineDir = dir.path() + QStringLiteral("/alone"), rawDir = dir.path() + QStringLiteral("/raw");
        QDir().mkpath(engineDir);
        QDir().mkpath(rawDir);
        db::Database alone(QString(), engineDir);
        // The engine makes the raw side's tables (the same rules' triggers)
        // and never writes that file otherwise.
        db::Database rawMaker(QString(), rawDir);
        db::createTable(rawMaker, wideTable(QStringLiteral("benchfirst")));
        sqlite3* rawOwn = nullptr;
        sqlite3_open_v2((rawDir + QStringLiteral("/tables.dat")).toUtf8().constData(), &rawOwn, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(rawOwn, 10000);
        db::registerDecimalFunctions(rawOwn);
        double engine = 1e9, rawSecs = 1e9;
        for (int i = 0; i < 3; ++i) {
            const QString mine = QStringLiteral("small%1").arg(i), theirs = QStringLiteral("smallraw%1").arg(i);
            db::createTable(alone, wideTable(mine));
            db::createTable(rawMaker, wideTable(theirs));
            QElapsedTimer t;
            t.start();
            engineSmall(alone, mine);
            engine = std::min(engine, t.nsecsElapsed() / 1e9);
            t.restart();
            rawSmall(rawOwn, QByteArray(kRawInsert).replace("benchraw", theirs.toLatin1()));
            rawSecs = std::min(rawSecs, t.nsecsElapsed() / 1e9);
        }
        sqlite3_close(rawOwn);
        compare(QStringLiteral("500 transactions of 10 rows (files of their own)"), engine, rawSecs);

        double shared = 0, sharedRaw = 0;
        bestOfRounds([&](const QString& table) { engineSmall(data, table); }, [&](const QByteArray& sql) { rawSmall(raw, sql); },
                     &shared, &sharedRaw);
        // The pause is at most kTurn (3 ms) per transaction; the rest of the
        // difference is the busier, shared file.
        out << QStringLiteral("  the same with another writer on the engine's file: %1 s, %2 s more than on a file of its own "
                              "(the turn-taking pause at most %3 s of it)\n")
                   .arg(shared, 0, 'f', 3)
                   .arg(shared - engine, 0, 'f', 3)
                   .arg(500 * 0.003, 0, 'f', 3);
        out.flush();
    }
    // 3. Grouped sums over 1,000,000 ledger rows with a covering index.
    {
        check(sqlite3_exec(raw, "CREATE TABLE gl (glrecno INTEGER, debit REAL, credit REAL); BEGIN", nullptr, nullptr, nullptr), raw);
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(raw, "INSERT INTO gl VALUES (?,?,?)", -1, &st, nullptr), raw);
        for (int r = 0; r < 1000000; ++r) {
            sqlite3_bind_int(st, 1, r % 500);
            sqlite3_bind_double(st, 2, (r % 7) * 10.05);
            sqlite3_bind_double(st, 3, (r % 5) * 3.1);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        check(sqlite3_exec(raw, "COMMIT; CREATE INDEX gl_cover ON gl (glrecno, debit, credit)", nullptr, nullptr, nullptr), raw);
    }
    const char* grouped = "select glrecno, sum(debit-credit) from gl group by glrecno";
    double builtin = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, grouped, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        builtin = std::min(builtin, t.nsecsElapsed() / 1e9);
    }
    double exact = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const db::Result r = db::runSql(data, QString::fromLatin1(grouped));
        exact = std::min(exact, t.nsecsElapsed() / 1e9);
        if (r.rows.size() != 500) out << "unexpected group count\n";
    }
    compare(QStringLiteral("grouped sum over 1000000 rows, exact sum()"), exact, builtin);
    sqlite3_close(raw);
    out.flush();
    cipherCost(out);
    return 0;
}
