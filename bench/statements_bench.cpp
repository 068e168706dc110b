// Figures of the financial statements built from formats: a six-column
// format of 200 amount lines over N general-ledger rows on 500 accounts
// across two fiscal years, built into `finstmt` (the ledger summed by account
// over the statement's date ranges, every line's sums, the rows written),
// beside the same sums run as raw SQLite selects on the ledger and the
// chart, one prepared statement each (target: under 3 times).
//
// Also the balance-sheet computation (the period columns of every account
// from one ordered pass over the ledger, the statement lines and the work
// table) beside one raw select summing the same rows per account and month,
// read to the end (target: under 3).
//
// And the GST-03 computation (the amounts per tax code and month, the
// recovery rates and the output tax per industry) over D documents of ten
// lines in one quarter, beside a raw select of the same lines grouped by tax
// code and month, read to the end (target: under 3).
//
// Usage: statements_bench [rows] [documents]   1000000 GL rows and 100000
// documents by default; smaller numbers give a quick run.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "reports/bsplstatement.h"
#include "reports/formatlanguage.h"
#include "reports/gst03run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace {

QTextStream out(stdout);

QString code(int i)
{
    return QStringLiteral("%1").arg(i * 10, 5, 10, QLatin1Char('0'));
}

struct Line {
    QString from, to;
};

// The same sums the builder needs: five dated ranges per line and the
// budget months, statement date 30/06/2024 in period 18.
double rawSums(const QString& file, const QVector<Line>& lines, double& check)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* dated = nullptr;
    sqlite3_prepare_v2(db,
                       "select sum(a.debit-a.credit) from gledger a join glac b on (a.glrecno=b.record) "
                       "where b.glcode between ?1 and ?2 and a.trandate between ?3 and ?4",
                       -1, &dated, nullptr);
    sqlite3_stmt* budget = nullptr;
    sqlite3_prepare_v2(db, "select sum(glb13+glb14+glb15+glb16+glb17+glb18) from glac where glcode between ?1 and ?2", -1, &budget,
                       nullptr);
    static const char* ranges[5][2] = {{"2024-06-01", "2024-06-30"}, {"2024-01-01", "2024-06-30"}, {"2024-05-01", "2024-05-31"},
                                       {"2023-06-01", "2023-06-30"}, {"2023-01-01", "2023-06-30"}};
    check = 0;
    for (const Line& l : lines) {
        const QByteArray a = l.from.toUtf8(), b = l.to.toUtf8();
        for (const auto& r : ranges) {
            sqlite3_bind_text(dated, 1, a.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(dated, 2, b.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(dated, 3, r[0], -1, SQLITE_STATIC);
            sqlite3_bind_text(dated, 4, r[1], -1, SQLITE_STATIC);
            while (sqlite3_step(dated) == SQLITE_ROW) check += sqlite3_column_double(dated, 0);
            sqlite3_reset(dated);
        }
        sqlite3_bind_text(budget, 1, a.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(budget, 2, b.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(budget) == SQLITE_ROW) check += sqlite3_column_double(budget, 0);
        sqlite3_reset(budget);
    }
    sqlite3_finalize(dated);
    sqlite3_finalize(budget);
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return s;
}

double rawMonthSums(const QString& file, double& check)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "select a.glrecno, substr(a.trandate, 1, 7), sum(a.debit-a.credit), b.gltype from gledger a "
                       "left join glac b on (a.glrecno=b.record) where a.trandate between '1980-01-01' and '2024-06-30' "
                       "group by a.glrecno, substr(a.trandate, 1, 7) order by a.glrecno",
                       -1, &st, nullptr);
    check = 0;
    while (sqlite3_step(st) == SQLITE_ROW) check += sqlite3_column_double(st, 2);
    sqlite3_finalize(st);
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return s;
}

// The same document lines the computation reads, grouped by tax code and
// month: debtors' and creditors' invoices of the period.
double rawTaxSums(const QString& file, double& check)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    check = 0;
    for (const char* sql : {"select b.taxrecno, substr(a.date, 1, 7), sum(b.total-b.taxamt), sum(b.taxamt) from sales a "
                            "join salesdet b on (a.record=b.salerecno) where a.date between '2024-01-01' and '2024-03-31' "
                            "group by b.taxrecno, substr(a.date, 1, 7)",
                            "select b.taxrecno, substr(a.date, 1, 7), sum(b.total-b.taxamt), sum(b.taxamt) from apinv a "
                            "join apinv2 b on (a.record=b.salerecno) where a.date between '2024-01-01' and '2024-03-31' "
                            "group by b.taxrecno, substr(a.date, 1, 7)"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) check += sqlite3_column_double(st, 2) + sqlite3_column_double(st, 3);
        sqlite3_finalize(st);
    }
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return s;
}

// D documents of ten lines from 01/01/2024 to 31/03/2024: four in five
// debtors' invoices (debtors of seven industries, supplies SR, ZRL, ES),
// one in five creditors' invoices (TX, IM).
void addTaxDocuments(db::Connection& conn, int documents)
{
    const auto record = [&conn](const char* code) {
        return db::runSql(conn, QStringLiteral("select record from taxcode where code=:c"), {{QStringLiteral("c"), QString::fromLatin1(code)}})
            .rows.value(0)
            .value(0)
            .toLongLong();
    };
    const qint64 supplies[] = {record("SR"), record("ZRL"), record("ES"), record("SR")};
    const qint64 purchases[] = {record("TX"), record("IM")};
    db::Transaction tx(conn);
    for (int i = 1; i <= 7; ++i) {
        db::runSql(conn, QStringLiteral("insert into indcode (record, code, name) values (:r, :c, :c)"),
                   {{QStringLiteral("r"), i}, {QStringLiteral("c"), QString::number(46000 + i * 10)}});
        db::runSql(conn, QStringLiteral("insert into arptype (record, code, name, indcoderecno) values (:r, :c, :c, :r)"),
                   {{QStringLiteral("r"), i}, {QStringLiteral("c"), QStringLiteral("T%1").arg(i)}});
    }
    for (int i = 1; i <= 50; ++i) {
        db::runSql(conn, QStringLiteral("insert into ardata (record, arpcode, arpname, arpdtyperecno) values (:r, :c, :c, :t)"),
                   {{QStringLiteral("r"), i}, {QStringLiteral("c"), QStringLiteral("D%1").arg(i)}, {QStringLiteral("t"), 1 + i % 8}});
        db::runSql(conn, QStringLiteral("insert into apdata (record, arpcode, arpname) values (:r, :c, :c)"),
                   {{QStringLiteral("r"), i}, {QStringLiteral("c"), QStringLiteral("C%1").arg(i)}});
    }
    const QString header = QStringLiteral(
        "insert into %1 (record, arprecno, date, invno, taxamt, htaxamt, netamt, taxrecno) values (:r, :p, :d, :i, :t, 0, :n, 0)");
    const QString line = QStringLiteral("insert into %1 (salerecno, taxrecno, total, taxamt) values (:s, :x, :t, :a)");
    for (int d = 1; d <= documents; ++d) {
        const bool purchase = d % 5 == 0;
        const QString h = purchase ? QStringLiteral("apinv") : QStringLiteral("sales");
        const QString l = purchase ? QStringLiteral("apinv2") : QStringLiteral("salesdet");
        double net = 0, taxes = 0;
        for (int k = 0; k < 10; ++k) {
            const qint64 code = purchase ? purchases[k % 2] : supplies[k % 4];
            const double value = 10 + (d * 7 + k) % 90;
            const double tax = code == supplies[0] || code == purchases[0] || code == purchases[1] ? value * 0.06 : 0;
            net += value + tax;
            taxes += tax;
            db::runSql(conn, line.arg(l),
                       {{QStringLiteral("s"), d}, {QStringLiteral("x"), code}, {QStringLiteral("t"), value + tax}, {QStringLiteral("a"), tax}});
        }
        db::runSql(conn, header.arg(h),
                   {{QStringLiteral("r"), d},
                    {QStringLiteral("p"), 1 + d % 50},
                    {QStringLiteral("d"), QDate(2024, 1, 1).addDays(d % 91)},
                    {QStringLiteral("i"), QStringLiteral("%1%2").arg(purchase ? "P" : "I").arg(d, 7, 10, QLatin1Char('0'))},
                    {QStringLiteral("t"), taxes},
                    {QStringLiteral("n"), net}});
    }
    tx.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(10000, std::atoi(argv[1])) : 1000000;
    const int accounts = 500;
    const int documents = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 100000;

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-statements-bench-XXXXXX"));
    benchsupport::MakeCompany(dir.path());
    for (int i = 0; i < 10; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc%1.dat").arg(i, 4, 10, QLatin1Char('0'));

    db::Connection& conn = dtaTemp->dbaData.connection();
    QVector<Line> lines;
    QStringList text{QStringLiteral("1:CCM 2:CYM 3:CLM 4:LCM 5:LYM 6:CYB"), QStringLiteral("@contents")};
    {
        db::Transaction tx(conn);
        db::runSql(conn, QStringLiteral("delete from prefer"));
        db::runSql(conn, QStringLiteral("insert into prefer (fiscalmonth1, currentyear) values (1, 2023)"));
        for (int a = 1; a <= accounts; ++a)
            db::runSql(conn, QStringLiteral("insert into glac (record, glcode, glname, glb15) values (:r, :c, :c, :b)"),
                       {{QStringLiteral("r"), a}, {QStringLiteral("c"), code(a)}, {QStringLiteral("b"), a}});
        const QString insert = QStringLiteral("insert into gledger (glrecno, trandate, debit, credit) values (:g, :d, :dr, :cr)");
        for (int i = 0; i < rows; ++i)
            db::runSql(conn, insert,
                       {{QStringLiteral("g"), 1 + i % accounts}, {QStringLiteral("d"), QDate(2023, 1, 1).addDays((i / accounts) % 730)},
                        {QStringLiteral("dr"), i % 2 ? 0 : 10 + i % 90}, {QStringLiteral("cr"), i % 2 ? 5 + i % 40 : 0}});
        tx.commit();
    }
    // 200 amount lines: single accounts, every fifth a range of ten.
    for (int i = 1; i <= 200; ++i) {
        const int a = 1 + (i * 7) % (accounts - 10);
        if (i % 5 == 0) {
            lines.append({code(a), code(a + 9)});
            text << code(a) + QStringLiteral(" ^~ ") + code(a + 9) + QStringLiteral(" \"Range\" >*T1");
        } else {
            lines.append({code(a), code(a)});
            text << code(a) + QStringLiteral(" @d >*T1");
        }
    }
    text << QStringLiteral("v") << QStringLiteral("*T1");
    db::runSql(conn, QStringLiteral("insert into glformat (record, formname, formcontent) values (1, 'Bench', :t)"),
               {{QStringLiteral("t"), text.join(QStringLiteral("\r\n"))}});
    out << QStringLiteral("%1 GL rows on %2 accounts, 200 amount lines in six columns").arg(rows).arg(accounts) << Qt::endl;

    // The best of three runs, program and raw alike: the machine is shared.
    QElapsedTimer t;
    double ours = 1e300, raw = 1e300, check = 0;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        BuildFinancialStatement(1, QDate(2024, 6, 30), QDate(2024, 6, 30));
        ours = std::min(ours, static_cast<double>(t.nsecsElapsed()) / 1e9);
        raw = std::min(raw, rawSums(DataDir + QStringLiteral("/tables.dat"), lines, check));
    }
    const int built = db::runSql(conn, QStringLiteral("select count(*) from finstmt where glformrecno=1")).rows.value(0).value(0).toInt();
    out << QStringLiteral("format build: %1 s for %2 rows; raw SQLite %3 s for %4 sums; ratio %5 (target under 3)")
               .arg(ours, 0, 'f', 2)
               .arg(built)
               .arg(raw, 0, 'f', 2)
               .arg(lines.size() * 6)
               .arg(raw > 0 ? ours / raw : 0, 0, 'f', 2)
        << Qt::endl;

    // The balance sheet at 30/06/2024: accounts 1 to 400 on the balance
    // sheet (the first one retained earnings), the rest profit and loss.
    if (db::runSql(conn, QStringLiteral("select count(*) from pragma_table_info('glac') where name='bsplcol1'")).rows.value(0).value(0).toInt() == 0)
        db::runSql(conn, QStringLiteral("alter table glac add column bsplcol1 decimal(12,2) default 0.00; "
                                        "alter table glac add column bsplcol2 decimal(12,2) default 0.00"));
    db::runSql(conn, QStringLiteral("update glac set gltype=case when record=1 then 'RE' when record<=400 then 'BS' else 'PL' end, "
                                    "fincategory=case when record=1 then 'SF' when record<=200 then 'CA' when record<=400 then 'CL' else 'IN' end, "
                                    "finorder=record, fadepnrecno=0, grprecno=0"));
    BsplOptions o;
    o.BalanceSheet = true;
    o.MonthEnded = QDate(2024, 6, 30);
    t.restart();
    const BsplRun run = RunStatement(o, {});
    const double sheet = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const double rawSheet = rawMonthSums(DataDir + QStringLiteral("/tables.dat"), check);
    out << QStringLiteral("balance sheet: %1 s for %2 lines; raw SQLite %3 s for the sums per account and month; ratio %4 (target under 3)")
               .arg(sheet, 0, 'f', 2)
               .arg(run.lines)
               .arg(rawSheet, 0, 'f', 2)
               .arg(rawSheet > 0 ? sheet / rawSheet : 0, 0, 'f', 2)
        << Qt::endl;

    addTaxDocuments(conn, documents);
    out << QStringLiteral("%1 documents of 10 lines, 01/01/2024 to 31/03/2024").arg(documents) << Qt::endl;
    t.restart();
    const bool any = gst03::ComputeTaxWorksheets(QDate(2024, 1, 1), QDate(2024, 3, 31), QStringLiteral("46010"));
    const double gst = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const double rawGst = rawTaxSums(DataDir + QStringLiteral("/tables.dat"), check);
    out << QStringLiteral("GST-03 computation: %1 s (%2); raw SQLite %3 s for the lines per tax code and month; ratio %4 (target under 3)")
               .arg(gst, 0, 'f', 2)
               .arg(any ? QStringLiteral("amounts found") : QStringLiteral("NO AMOUNTS"))
               .arg(rawGst, 0, 'f', 2)
               .arg(rawGst > 0 ? gst / rawGst : 0, 0, 'f', 2)
        << Qt::endl;
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    return 0;
}
