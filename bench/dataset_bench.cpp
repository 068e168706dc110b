// Figures of the read path over a 100,000-row table, each beside a raw
// sqlite3_step loop over the same rows and columns on a connection of its
// own, with the ratio: a Table walk reading a field, a cursor reading every
// column typed, a query result of all rows held in memory, appends
// through a Table, a paged list walked and jumped in. Then figures of their own: index switch and FindKey
// (also between writes that make the table look again), Locate on a field
// without index, a range, a grid model sorting the whole table, a filter on
// the result in memory.
//
// The targets: walk, cursor and query result within 3 times raw; appends
// through a Table, as inserts, within 1.5 times.

#include "platform/db/cursor.h"
#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/decimal.h"
#include "platform/db/pagedlist.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/sqlfunctions.h"
#include "platform/db/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kRows = 100000;

db::TableDef ledgerDef()
{
    db::TableDef def;
    def.name = QStringLiteral("ledger");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("code"), QStringLiteral("String(10)"))
               << db::field(QStringLiteral("party"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("trandate"), QStringLiteral("Date"))
               << db::field(QStringLiteral("amount"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"))
               << db::field(QStringLiteral("ref"), QStringLiteral("String(20)"))
               << db::field(QStringLiteral("posted"), QStringLiteral("Boolean"));
    for (int i = 1; i <= 8; ++i) def.fields << db::field(QStringLiteral("x%1").arg(i), QStringLiteral("String(20)"), QStringLiteral("x"));
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("code"))
                << db::index(QStringLiteral("partydate"), QStringLiteral("party;trandate"));
    return def;
}

QString columnList()
{
    QStringList cols;
    for (const db::FieldDef& f : ledgerDef().fields) cols << QLatin1Char('"') + f.name + QLatin1Char('"');
    return cols.join(QStringLiteral(", "));
}

void check(int rc, sqlite3* raw)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        qFatal("sqlite: %s", sqlite3_errmsg(raw));
    }
}

// A raw loop: steps the statement to its end, reading the given columns (-1:
// all of them) by their storage class. Returns a checksum so the reads stay.
double rawLoop(sqlite3* raw, const QByteArray& sql, int onlyColumn = -1)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr), raw);
    double sum = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = onlyColumn < 0 ? 0 : onlyColumn; i < (onlyColumn < 0 ? n : onlyColumn + 1); ++i) {
            switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    sum += static_cast<double>(sqlite3_column_int64(st, i));
                    break;
                case SQLITE_FLOAT:
                    sum += sqlite3_column_double(st, i);
                    break;
                case SQLITE_TEXT:
                    sum += sqlite3_column_text(st, i)[0];
                    sum += sqlite3_column_bytes(st, i);
                    break;
                default:
                    break;
            }
        }
    }
    sqlite3_finalize(st);
    return sum;
}

// The best of three runs, in milliseconds.
double best(const std::function<void()>& work)
{
    double ms = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms = std::min(ms, t.nsecsElapsed() / 1e6);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-bench-XXXXXX"));
    QTextStream out(stdout);
    db::registerDialect();
    db::Database data(QStringLiteral("BenchData"), dir.path());
    db::createTable(data, ledgerDef());
    db::runSql(data, QStringLiteral("create table other (n integer)"));

    sqlite3* raw = nullptr;
    sqlite3_open_v2((dir.path() + QStringLiteral("/tables.dat")).toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(raw, 10000);
    // The rules' triggers of the table call the engine's bcdround().
    db::registerDecimalFunctions(raw);
    {
        // The rows, written raw (the insert figures are db_bench's).
        check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw);
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(raw, "INSERT INTO ledger (code, party, trandate, amount, ref, posted) VALUES (?,?,?,?,?,?)",
                                 -1, &st, nullptr),
              raw);
        for (int r = 0; r < kRows; ++r) {
            const QByteArray code = QStringLiteral("C%1").arg(r, 6, 10, QLatin1Char('0')).toUtf8();
            const QByteArray date = QDate(2024, 1, 1).addDays(r % 365).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            const QByteArray ref = QStringLiteral("REF%1").arg(r).toUtf8();
            sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, r % 500);
            sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, (r % 997) * 0.25);
            sqlite3_bind_text(st, 5, ref.constData(), -1, SQLITE_TRANSIENT);
            if (r % 3 == 0) sqlite3_bind_null(st, 6);
            else sqlite3_bind_int(st, 6, r % 2);
            check(sqlite3_step(st), raw);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
    }

    auto compare = [&out](const char* what, double engine, double rawMs) {
        out << QString::fromLatin1(what).leftJustified(52) << QString::number(engine, 'f', 1).rightJustified(9) << " ms   raw "
            << QString::number(rawMs, 'f', 1).rightJustified(7) << " ms   ratio " << QString::number(engine / rawMs, 'f', 2)
            << "\n";
        out.flush();
    };
    auto report = [&out](const char* what, QElapsedTimer& t) {
        out << QString::fromLatin1(what).leftJustified(52) << QString::number(t.nsecsElapsed() / 1e6, 'f', 1).rightJustified(9)
            << " ms\n";
        out.flush();
        t.restart();
    };
    const QByteArray allColumns = QStringLiteral("SELECT %1 FROM ledger").arg(columnList()).toUtf8();
    double sink = 0;

    // A forward walk reading one field, beside the same rows and columns
    // stepped raw, reading that column.
    int count = 0;
    {
        const double engine = best([&] {
            db::Table table(QStringLiteral("BenchData"), QStringLiteral("ledger"));
            table.open();
            count = table.recordCount();
            db::Field& amount = table.fieldByName(QStringLiteral("amount"));
            table.first();
            while (!table.eof()) {
                sink += amount.asFloat();
                table.next();
            }
        });
        const double rawMs = best([&] { sink += rawLoop(raw, allColumns + " ORDER BY rowid", 4); });
        compare("walk 100,000 table rows reading a field", engine, rawMs);
    }

    // A cursor reading every column typed, beside a raw loop reading every
    // column.
    {
        const QString where = QStringLiteral(" where party < 500");
        const double engine = best([&] {
            db::Cursor c(data, QStringLiteral("select * from ledger") + where);
            const int n = c.columnCount();
            while (c.next()) {
                for (int i = 0; i < n; ++i) sink += c.value(i).isNull() ? 0 : 1;
            }
        });
        const double rawMs = best([&] { sink += rawLoop(raw, allColumns + where.toUtf8()); });
        compare("cursor over 100,000 rows, every column typed", engine, rawMs);
    }

    // A query result held in memory, beside a raw loop over the same
    // statement reading every column.
    db::Table table(QStringLiteral("BenchData"), QStringLiteral("ledger"));
    table.open();
    {
        // Three rounds of 10,000 rows each way, the best of each shown. A
        // post reads the stored row back (what the user then sees is what
        // the file holds), so a second raw loop does that too.
        double engine = 1e18, rawMs = 1e18, rawBackMs = 1e18;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            {
                db::Transaction tr(data);
                for (int i = 0; i < 10000; ++i) {
                    table.append();
                    table.fieldByName(QStringLiteral("code")).setAsString(QStringLiteral("N%1").arg(i));
                    table.fieldByName(QStringLiteral("party")).setAsInteger(i % 500);
                    table.fieldByName(QStringLiteral("amount")).setAsFloat(i * 0.5);
                    table.post();
                }
                tr.commit();
            }
            engine = std::min(engine, t.nsecsElapsed() / 1e6);
            // The same rows raw, in one transaction, without and with
            // reading each back.
            auto rawRows = [&](bool readBack) {
                QElapsedTimer r;
                r.start();
                check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw);
                sqlite3_stmt* st = nullptr;
                sqlite3_stmt* back = nullptr;
                check(sqlite3_prepare_v2(raw, "INSERT INTO ledger (code, party, amount) VALUES (?,?,?)", -1, &st, nullptr), raw);
                check(sqlite3_prepare_v2(raw, (allColumns + " WHERE rowid = ?").constData(), -1, &back, nullptr), raw);
                for (int i = 0; i < 10000; ++i) {
                    const QByteArray code = QStringLiteral("N%1").arg(i).toUtf8();
                    sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int(st, 2, i % 500);
                    sqlite3_bind_double(st, 3, i * 0.5);
                    check(sqlite3_step(st), raw);
                    sqlite3_reset(st);
                    if (!readBack) continue;
                    sqlite3_bind_int64(back, 1, sqlite3_last_insert_rowid(raw));
                    if (sqlite3_step(back) == SQLITE_ROW) {
                        for (int c = 0; c < sqlite3_column_count(back); ++c) sink += sqlite3_column_type(back, c);
                    }
                    sqlite3_reset(back);
                }
                sqlite3_finalize(st);
                sqlite3_finalize(back);
                check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
                return r.nsecsElapsed() / 1e6;
            };
            rawMs = std::min(rawMs, rawRows(false));
            rawBackMs = std::min(rawBackMs, rawRows(true));
        }
        compare("10,000 Append/Post through the table", engine, rawMs);
        compare("  the same, raw inserting and reading each row back", engine, rawBackMs);
    }
    {
        const QString where = QStringLiteral(" where party < 500");
        int held = 0;
        const double engine = best([&] {
            // The statement as the raw loop runs it, so that both get one plan.
            db::Query q(QStringLiteral("BenchData"), QStringLiteral("select * from ledger") + where);
            q.open();
            held = q.recordCount();
        });
        const double rawMs = best([&] { sink += rawLoop(raw, allColumns + where.toUtf8()); });
        compare(QStringLiteral("query result of %1 rows held in memory").arg(held).toLatin1().constData(), engine, rawMs);
    }

    // A list read a page at a time in code order: a walk through all of
    // it, and jumps that read the rows around each row found, beside raw
    // loops over the same rows (a keyed page statement per jump).
    {
        db::PagedList list(QStringLiteral("BenchData"), QStringLiteral("select * from ledger"));
        list.setOrder(QStringLiteral("code"));
        list.open();
        db::Field& amount = list.fieldByName(QStringLiteral("amount"));  // stays valid across openings
        // Each run opens the list again: the rows read before are held.
        const double walk = best([&] {
            list.close();
            list.open();
            for (list.first(); !list.eof(); list.next()) sink += amount.asFloat();
        });
        const double rawWalk = best([&] { sink += rawLoop(raw, allColumns + " ORDER BY code, rowid", 4); });
        compare("walk a paged list of the rows in code order", walk, rawWalk);

        auto code = [](int i) { return QStringLiteral("C%1").arg((i * 7919) % kRows, 6, 10, QLatin1Char('0')); };
        const double jumps = best([&] {
            list.close();
            list.open();
            for (int i = 0; i < 1000; ++i) sink += list.locate(QStringLiteral("code"), code(i));
        });
        const double rawJumps = best([&] {
            sqlite3_stmt* find = nullptr;
            sqlite3_stmt* around = nullptr;
            check(sqlite3_prepare_v2(raw, "SELECT code, rowid FROM ledger WHERE code = ? ORDER BY code, rowid LIMIT 1", -1, &find, nullptr), raw);
            const QByteArray sql = "SELECT * FROM (SELECT * FROM (" + allColumns +
                                   " WHERE code <= ?1 AND (code < ?1 OR rowid < ?2) ORDER BY code DESC, rowid DESC LIMIT 50)) "
                                   "UNION ALL SELECT * FROM (" + allColumns +
                                   " WHERE code >= ?1 AND (code > ?1 OR rowid >= ?2) ORDER BY code, rowid LIMIT 100)";
            check(sqlite3_prepare_v2(raw, sql.constData(), -1, &around, nullptr), raw);
            for (int i = 0; i < 1000; ++i) {
                const QByteArray c = code(i).toUtf8();
                sqlite3_bind_text(find, 1, c.constData(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(find) == SQLITE_ROW) {
                    sqlite3_bind_text(around, 1, c.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(around, 2, sqlite3_column_int64(find, 1));
                    while (sqlite3_step(around) == SQLITE_ROW) {
                        for (int k = 0; k < sqlite3_column_count(around); ++k) sink += sqlite3_column_type(around, k);
                    }
                    sqlite3_reset(around);
                }
                sqlite3_reset(find);
            }
            sqlite3_finalize(find);
            sqlite3_finalize(around);
        });
        compare("1,000 jumps in a paged list, rows around each", jumps, rawJumps);
    }

    QElapsedTimer t;
    t.start();
    table.setIndexName(QStringLiteral("code"));
    report("switch to an index (row list fetched lazily)", t);
    int found = 0;
    for (int i = 0; i < 1000; ++i) found += table.findKey({QStringLiteral("C%1").arg((i * 7919) % kRows, 6, 10, QLatin1Char('0'))});
    report("1,000 FindKey on a text index", t);
    {
        // In one transaction, so that the figure is not the disk's commits.
        db::Transaction tr(data);
        for (int i = 0; i < 1000; ++i) {
            db::runSql(data, QStringLiteral("insert into other (n) values (:n)"), {{QStringLiteral("n"), i}});
            found += table.findKey({QStringLiteral("C%1").arg((i * 104729) % kRows, 6, 10, QLatin1Char('0'))});
        }
        tr.commit();
    }
    report("1,000 FindKey, each after a write on the connection", t);
    table.next();
    report("Next after those writes (row list fetched again)", t);
    for (int i = 0; i < 100; ++i) found += table.locate(QStringLiteral("ref"), QStringLiteral("REF%1").arg((i * 7919) % kRows));
    report("100 Locate on a field without index", t);
    table.setIndexName(QStringLiteral("partydate"));
    table.setRange({42}, {42});
    const int inRange = table.recordCount();
    report("range of one party on a compound index", t);
    table.cancelRange();
    {
        db::Table grid(QStringLiteral("BenchData"), QStringLiteral("ledger"));
        grid.open();
        db::DatasetModel model(&grid);
        for (int r = 0; r < 50; ++r) model.data(model.index(r * 997, 4));
        report("model over the table, 50 scattered rows", t);
        model.sort(4, Qt::DescendingOrder);
        report(QStringLiteral("model sorts %1 rows by amount").arg(grid.recordCount()).toLatin1().constData(), t);
    }
    db::Query q(QStringLiteral("BenchData"), QStringLiteral("select * from ledger"));
    q.open();
    t.restart();
    q.setFilter(QStringLiteral("posted = False and code = 'C0*'"));
    q.setFiltered(true);
    report("filter on the result in memory", t);

    out << "rows " << count << ", found " << found << ", in range " << inRange << ", filtered " << q.recordCount()
        << ", checksum " << (sink != 0 ? "ok" : "zero") << "\n";
    sqlite3_close(raw);
    return 0;
}
