// Figures of the database engine: bulk inserts, small commits, a grouped sum
// over a large ledger with SQLite's own sum and with the exact one, and the
// cost of the cipher of secure.dat beside the same work on tables.dat.

#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

db::TableDef wideTable()
{
    db::TableDef def;
    def.name = QStringLiteral("bench");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"));
    for (int i = 1; i <= 6; ++i) def.fields << db::field(QStringLiteral("s%1").arg(i), QStringLiteral("String(20)"), QStringLiteral("x"));
    for (int i = 1; i <= 6; ++i) def.fields << db::field(QStringLiteral("n%1").arg(i), QStringLiteral("Integer"), QStringLiteral("-1"));
    for (int i = 1; i <= 5; ++i) def.fields << db::field(QStringLiteral("a%1").arg(i), QStringLiteral("BCD(2)"), QStringLiteral("0.00"));
    def.fields << db::field(QStringLiteral("d1"), QStringLiteral("Date"));
    def.fields << db::field(QStringLiteral("b1"), QStringLiteral("Boolean"), QStringLiteral("False"));
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("record")) << db::index(QStringLiteral("s1"));
    return def;
}

// 4. The cipher's cost: the same saves and reads on a table of secure.dat
//    and on a plain one of tables.dat, in a folder of their own.
void cipherCost(QTextStream& out)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-bench-XXXXXX"));
    db::Session::setTablePassword(QStringLiteral("bench-pass1"));
    auto conn = db::Connection::forFolder(dir.path());
    db::TableDef plain = wideTable();
    db::TableDef secure = wideTable();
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
    auto conn = db::Connection::forFolder(dir.path());
    db::createTable(*conn, wideTable());

    // 1. 200,000 rows of a 20-field table in one transaction.
    {
        QElapsedTimer t;
        t.start();
        db::Transaction tr(*conn);
        db::Statement st(*conn, QStringLiteral("INSERT INTO bench (s1,s2,s3,s4,s5,s6,n1,n2,n3,n4,n5,n6,a1,a2,a3,a4,a5,d1,b1) "
                                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int r = 0; r < 200000; ++r) {
            st.reset();
            for (int i = 1; i <= 6; ++i) st.bind(i, QStringLiteral("CODE%1").arg(r % 1000));
            for (int i = 7; i <= 12; ++i) st.bind(i, r + i);
            for (int i = 13; i <= 17; ++i) st.bind(i, (r % 997) * 0.01 + i);
            st.bind(18, QStringLiteral("2024-03-31"));
            st.bind(19, r % 2);
            st.step();
        }
        tr.commit();
        const double s = t.nsecsElapsed() / 1e9;
        out << QStringLiteral("insert 200000 rows (20 fields, one transaction): %1 s, %2 rows/s\n").arg(s, 0, 'f', 3).arg(200000 / s, 0, 'f', 0);
        out.flush();
    }
    // 2. 500 transactions of 10 rows.
    {
        QElapsedTimer t;
        t.start();
        for (int tx = 0; tx < 500; ++tx) {
            db::Transaction tr(*conn);
            for (int r = 0; r < 10; ++r) {
                db::insertRow(*conn, QStringLiteral("bench"), {{QStringLiteral("s1"), QStringLiteral("TX")}, {QStringLiteral("a1"), 1.25}});
            }
            tr.commit();
        }
        const double s = t.nsecsElapsed() / 1e9;
        out << QStringLiteral("500 transactions of 10 rows: %1 s, %2 commits/s\n").arg(s, 0, 'f', 3).arg(500 / s, 0, 'f', 1);
        out.flush();
    }
    // 3. Grouped sums over 1,000,000 ledger rows with a covering index.
    {
        conn->exec(QStringLiteral("CREATE TABLE gl (glrecno INTEGER, debit REAL, credit REAL)"));
        db::Transaction tr(*conn);
        db::Statement st(*conn, QStringLiteral("INSERT INTO gl VALUES (?,?,?)"));
        for (int r = 0; r < 1000000; ++r) {
            st.reset();
            st.bind(1, r % 500);
            st.bind(2, (r % 7) * 10.05);
            st.bind(3, (r % 5) * 3.1);
            st.step();
        }
        tr.commit();
        conn->exec(QStringLiteral("CREATE INDEX gl_cover ON gl (glrecno, debit, credit)"));
    }
    auto timeQuery = [&](const QString& sql) {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            const db::Result r = conn->select(sql);
            best = std::min(best, t.nsecsElapsed() / 1e9);
            if (r.rows.size() != 500) out << "unexpected group count\n";
        }
        return best;
    };
    // SQLite's built-in sum, reached through a connection without our functions.
    sqlite3* raw = nullptr;
    sqlite3_open_v2((dir.path() + QStringLiteral("/tables.dat")).toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    double builtin = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "select glrecno, sum(debit-credit) from gl group by glrecno", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        builtin = std::min(builtin, t.nsecsElapsed() / 1e9);
    }
    sqlite3_close(raw);
    const double exact = timeQuery(QStringLiteral("select glrecno, sum(debit-credit) from gl group by glrecno"));
    out << QStringLiteral("grouped sum over 1000000 rows, built-in sum(): %1 s\n").arg(builtin, 0, 'f', 3);
    out << QStringLiteral("grouped sum over 1000000 rows, exact sum():    %1 s (ratio %2)\n").arg(exact, 0, 'f', 3).arg(exact / builtin, 0, 'f', 2);
    out.flush();
    cipherCost(out);
    return 0;
}
