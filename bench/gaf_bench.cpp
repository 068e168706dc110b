// Figures of the GST audit file export: 100,000 documents (50,000 purchase
// and 50,000 sales invoices of two lines), 600,000 GL rows in the period over
// 200 accounts and 200,000 before it, beside raw SQLite selecting the same
// rows and writing them to a file; and the export's peak memory at half and
// at the full size.
//
// Targets: under 3 times raw SQLite; peak memory not growing with the rows.
//
// Usage: gaf_bench [documents]   documents = 100000 by default.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "ledger/gstauditfile.h"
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
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Builds a seeded company at half and then at full size, times ExportGAF over March 2017 and the
// growth of the process's peak memory during it, then times raw SQLite running the same selects
// into a file on a copy of the company file taken before the export. makeCompany must run before
// the export because it sets up the data folder and the modules the export uses, and those modules
// are freed before the raw run opens its copy. main prints the full-size times with their ratio,
// and the memory growth at both sizes so the two can be compared.
QTextStream out(stdout);

// Elapsed nanoseconds turned into seconds, e.g. 2,500,000,000 ns gives 2.5.
double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// ru_maxrss is the process's high-water mark of resident memory, in kilobytes on Linux. It never
// goes down, so the difference between two readings is zero when the export stays under a peak
// already reached, for example during seeding or during the earlier half-size run.
long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Seeds one supplier, one customer, 200 accounts, documents/2 purchase and documents/2 sales
// invoices of two lines each, documents*6 GL rows in March 2017 and documents*2 before it. For
// 100,000 documents that is 50,000 of each invoice kind and 600,000 plus 200,000 GL rows. All of
// it goes in one transaction that is committed at the end.
void makeCompany(const QString& root, int documents)
{
    benchsupport::MakeCompany(root);
    CurrentUserRecNo = 1;
    db::Connection& conn = dtaTemp->dbaData.connection();
    db::Transaction tx(conn);
    auto sql = [&](const QString& text, const QVariantMap& p = {}) { db::runSql(conn, text, p); };
    // Integer half, so an odd count loses one: 1001 documents give 500 invoices of each kind.
    const QVariantMap half = {{QStringLiteral("c"), documents / 2}};
    sql(QStringLiteral("insert into prefer (coname, conumber, cogstno, gafversion) values ('BENCH', '1-A', '1', "
                       "'GAFv1.0.0')"));
    sql(QStringLiteral("insert into apdata (arpcode, arpname) values ('C1', 'Supplier')"));
    sql(QStringLiteral("insert into ardata (arpcode, arpname) values ('D1', 'Customer')"));
    // The recursive CTE yields i = 1..200, giving codes '0001' to '0200'.
    sql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<200) insert into glac "
                       "(glcode, glname, gltype) select printf('%04d', i), printf('Account %04d', i), 'BS' from n"));
    // Purchase invoices go to apinv with their lines in apinv2, and sales invoices go to sales
    // with their lines in salesdet.
    for (const QString& table : {QStringLiteral("apinv"), QStringLiteral("sales")}) {
        const QString lines = table == QStringLiteral("apinv") ? QStringLiteral("apinv2") : QStringLiteral("salesdet");
        // The dates are 2017-03-01 plus i % 31 days, so every invoice falls within March. For
        // example, i = 30 gives March 31 and i = 31 gives March 1. Each header's 212 net and 12
        // tax equal the sum of its two lines below.
        sql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<:c) insert into ") +
                table +
                QStringLiteral(" (arprecno, invno, date, netamt, taxamt, htaxamt) select 1, printf('I%06d', i), "
                               "date('2017-03-01', '+' || (i % 31) || ' days'), 212, 12, 0 from n"),
            half);
        // Runs after the invoices exist and reads every row of the fresh table, so each invoice
        // gets exactly a 'Line one' and a 'Line two' row of 106 with 6 tax, keyed by salerecno.
        sql(QStringLiteral("insert into ") + lines +
            QStringLiteral(" (salerecno, maindesc, total, taxamt) select record, 'Line one', 106, 6 from ") + table +
            QStringLiteral("; insert into ") + lines +
            QStringLiteral(" (salerecno, maindesc, total, taxamt) select record, 'Line two', 106, 6 from ") + table);
    }
    // Six in-period rows and two earlier rows per document; main's documents * 8 GL rows counts
    // both.
    const int inPeriod = documents * 6;
    const int before = documents * 2;
    // glrecno cycles through 1..200 with i % 200. Even i debits 10 and odd i credits 10. i / 3
    // makes three rows share a number: i = 3, 4, 5 all give T0000001.
    sql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<:c) insert into gledger "
                       "(glrecno, trandate, tranno, sdesc, debit, credit, trantype, tranrecno) select 1 + i % 200, "
                       "date('2017-03-01', '+' || (i % 31) || ' days'), printf('T%07d', i / 3), 'Posting', case when "
                       "i % 2 = 0 then 10 else 0 end, case when i % 2 = 1 then 10 else 0 end, 'GLTRAN', i / 3 from n"),
        {{QStringLiteral("c"), inPeriod}});
    // Rows dated 2017-01-15, debit 5 each, are the ones the opening-balance select sums per
    // account.
    sql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<:c) insert into gledger "
                       "(glrecno, trandate, tranno, sdesc, debit, credit, trantype, tranrecno) select 1 + i % 200, "
                       "'2017-01-15', printf('B%07d', i), 'Before', 5, 0, 'GLTRAN', i from n"),
        {{QStringLiteral("c"), before}});
    tx.commit();
}

// The same rows selected by raw SQLite and written to a file.
double rawExport(const QString& file, const QString& target)
{
    sqlite3* db = nullptr;
    // The timer starts after the open and the function registration, so only the selects and the
    // writing are timed.
    benchsupport::CheckRaw(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    db::registerDecimalFunctions(db);
    QElapsedTimer t;
    t.start();
    // Four selects: purchase lines and sales lines in March, each account's debit and credit sums
    // before March, and the March GL rows ordered by account name.
    const QStringList selects = {
        "SELECT c.arpname, a.date, a.invno, b.maindesc, b.total-b.taxamt, b.taxamt FROM apinv a LEFT JOIN apinv2 b ON "
        "a.record=b.salerecno LEFT JOIN apdata c ON a.arprecno=c.record WHERE a.date BETWEEN '2017-03-01' AND "
        "'2017-03-31' ORDER BY a.date, a.invno, b.record",
        "SELECT c.arpname, a.date, a.invno, b.maindesc, b.total-b.taxamt, b.taxamt FROM sales a LEFT JOIN salesdet b "
        "ON a.record=b.salerecno LEFT JOIN ardata c ON a.arprecno=c.record WHERE a.date BETWEEN '2017-03-01' AND "
        "'2017-03-31' ORDER BY a.date, a.invno, b.record",
        "SELECT b.glcode, sum(a.debit), sum(a.credit) FROM gledger a LEFT JOIN glac b ON a.glrecno=b.record WHERE "
        "a.trandate<'2017-03-01' GROUP BY b.glcode",
        "SELECT a.trandate, b.glcode, b.glname, a.sdesc, a.tranno, a.trantype, a.debit, a.credit FROM gledger a LEFT "
        "JOIN glac b ON a.glrecno=b.record WHERE a.trandate BETWEEN '2017-03-01' AND '2017-03-31' ORDER BY b.glname, "
        "b.glcode, a.trandate, a.trantype, a.tranno, a.record"};
    benchsupport::WriteRawRows(db, selects, target);
    // Read before sqlite3_close, so closing the connection is not counted.
    const double s = seconds(t);
    sqlite3_close(db);
    return s;
}

// Seconds for ExportGAF and for the raw run, and the growth in peak RSS during ExportGAF.
struct Run {
    double ours = 0, raw = 0;
    long memoryKb = 0;
};

Run measure(int documents)
{
    // The temporary directory and everything seeded in it are removed when dir goes out of scope
    // at return.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-gaf-bench-XXXXXX"));
    makeCompany(dir.path(), documents);
    const QString rawFile = dir.path() + QStringLiteral("/raw.dat");
    // Copied before the export runs, so the raw run reads the seeded rows as they were and the
    // export's own writes do not reach it.
    QFile::copy(DataDir + QStringLiteral("/tables.dat"), rawFile);
    Run r;
    GafExport e;
    e.dateFrom = QDate(2017, 3, 1);
    e.dateTo = QDate(2017, 3, 31);
    e.folder = dir.path();
    e.fileName = QStringLiteral("GAF.TXT");
    // Taken after seeding, so only the export's rise above the earlier peak is counted.
    const long before = peakKb();
    QElapsedTimer t;
    t.start();
    const GafResult g = ExportGAF(e);
    r.ours = seconds(t);
    r.memoryKb = peakKb() - before;
    // A failed export is only reported; its time and memory still go into the result.
    if (!g.ok) out << QStringLiteral("export failed: ") << g.message << Qt::endl;
    // The app's modules are freed before the raw run opens its copy, and before the next measure
    // seeds a new company.
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    r.raw = rawExport(rawFile, dir.path() + QStringLiteral("/raw.txt"));
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A given count is raised to at least 1,000, and a non-numeric argument (atoi gives 0) also
    // becomes 1,000.
    const int documents = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    // The half run goes first; because ru_maxrss only rises, the full run's figure is the growth
    // above whatever peak the half run left.
    const Run half = measure(documents / 2);
    const Run full = measure(documents);
    out << QStringLiteral("export of %1 documents and %2 GL rows: ").arg(documents).arg(documents * 8)
        << QString::number(full.ours, 'f', 2) << QStringLiteral(" s | raw SQLite selects written to a file: ")
        << QString::number(full.raw, 'f', 2) << QStringLiteral(" s | ratio ")
        << QString::number(full.ours / full.raw, 'f', 2) << QStringLiteral(" (target < 3)") << Qt::endl;
    out << QStringLiteral("peak memory growth during the export: %1 KB at half size, %2 KB at full size (target: not "
                          "growing with the rows)")
               .arg(half.memoryKb)
               .arg(full.memoryKb)
        << Qt::endl;
    return 0;
}
