// Figures of the consignment work, each beside raw SQLite doing the same:
//
//   1. invoices generated from 1,000 consignment sales of 10 lines each in
//      the job's one transaction, beside prepared statements writing the
//      same rows (headers, lines, two movements per line with their on-hand
//      updates, the delivery lines' sold quantities, GL and party rows, the
//      sale marks) in one transaction (target: at most 3 times);
//   2. the open-invoice selection of a debtor with 5,000 invoices over
//      20,000 ledger rows, invoice dates included, beside one statement
//      giving the same rows (target: at most 3 times);
//   3. the save's quantity check of a 50-line sale with 100,000 consignment
//      sale lines stored, beside the same check with 1,000 stored (target:
//      within 1.5 times).
//
// Usage: consignment_bench

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "documents/consignmentjobs.h"
#include "documents/consignments.h"
#include "documents/invoiceapplications.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/sql.h"
#include "platform/ui/jobrunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Seeds a company folder with consignment deliveries and sales, then times three engine operations
// beside hand-written SQLite work and prints each pair with its ratio. The seeded data file is
// copied before the invoice job runs, so rawGenerate starts from the same rows on a connection of
// its own. The selection and quantity-check figures run on the shared dtaTemp connection and keep
// the best of several runs. kStocks stock items back the lines, and kSales sales of kLines lines
// each are seeded.
constexpr int kSales = 1000, kLines = 10, kStocks = 200;
QTextStream out(stdout);

// Converts the timer's nanoseconds to seconds; figure multiplies by 1000 again to print
// milliseconds.
double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// The caller supplies the ratio, and Qt::endl flushes the stream, so each figure appears before
// the next measurement starts.
void figure(const QString& what, double value, double baseline, const QString& baseWhat, double ratio,
            const QString& target)
{
    out << what << QStringLiteral(": ") << QString::number(value * 1000, 'f', 1) << QStringLiteral(" ms | ") << baseWhat
        << QStringLiteral(": ") << QString::number(baseline * 1000, 'f', 1) << QStringLiteral(" ms | ratio ")
        << QString::number(ratio, 'f', 2) << QStringLiteral(" (") << target << QLatin1Char(')') << Qt::endl;
}

// Dereferences dtaTemp, so the temp module must be set up before the first call.
db::Result sql(const QString& text, const QVariantMap& p = {}) { return db::runSql(dtaTemp->dbaData, text, p); }

// Owns one sqlite3 connection. Every statement it prepares is kept in statements_ and finalized in
// the destructor before the close, so callers must not finalize those statements themselves.
class Raw {
public:
    explicit Raw(const QString& file)
    {
        benchsupport::CheckRaw(sqlite3_open(file.toUtf8().constData(), &db_), db_, "open");
        // Registers the engine's decimal SQL functions on this connection, so SQL on the copied
        // file that calls them can run.
        db::registerDecimalFunctions(db_);
        // Sets the journal mode and the sync level of the baseline connection explicitly instead
        // of relying on defaults.
        exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    }
    ~Raw()
    {
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    void exec(const char* text)
    {
        benchsupport::CheckRaw(sqlite3_exec(db_, text, nullptr, nullptr, nullptr), db_, text);
    }
    sqlite3_stmt* prepare(const char* text)
    {
        sqlite3_stmt* s = nullptr;
        // The persistent flag marks each statement as reused many times within one rawGenerate
        // call.
        benchsupport::CheckRaw(sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), db_, text);
        statements_.push_back(s);
        return s;
    }
    void bind(sqlite3_stmt* s, std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant& v : values) {
            ++i;
            // Parameters are numbered from 1. Int and LongLong values bind as 64-bit integers and
            // Double as a real. Anything else, such as QString or QDate, binds as text through
            // toString.
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(s, i, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(s, i, v.toDouble());
            else {
                const QByteArray t = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because t is
                // destroyed at the end of each loop pass.
                sqlite3_bind_text(s, i, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            }
        }
    }
    void run(sqlite3_stmt* s, std::initializer_list<QVariant> values)
    {
        bind(s, values);
        // Steps until the statement stops returning rows and discards any rows. The reset then
        // lets the same statement be bound again with the next values.
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        benchsupport::CheckRaw(sqlite3_reset(s), db_, sqlite3_sql(s));
    }
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// The invoices of every open consignment sale, with prepared statements.
double rawGenerate(Raw& r)
{
    QElapsedTimer t;
    t.start();
    // IMMEDIATE takes the write lock at the start, so every write below falls in one transaction,
    // as in the job.
    r.exec("BEGIN IMMEDIATE");
    // Only unlocked, uncancelled, uninvoiced sales are taken, in date and then record order, so
    // invoice numbers follow that order.
    sqlite3_stmt* sales = r.prepare(
        "SELECT record, arprecno, \"date\", tranno FROM csnsale WHERE record>0 AND NOT locked AND NOT cancelled AND "
        "invrecno=0 ORDER BY \"date\", record");
    sqlite3_stmt* lines = r.prepare(
        "SELECT record, stkrecno, qty, unitp, grossamt, taxamt, total, csnrecno, maindesc FROM csnsale2 WHERE "
        "salerecno=? ORDER BY record");
    sqlite3_stmt* header = r.prepare(
        "INSERT INTO sales (arprecno, \"date\", invno, grossamt, taxamt, netamt, roundamt, fromcsn) VALUES "
        "(?,?,?,?,?,?,?,1)");
    sqlite3_stmt* mark = r.prepare("UPDATE csnsale SET invno=?, invrecno=?, locked=1 WHERE record=?");
    sqlite3_stmt* det = r.prepare(
        "INSERT INTO salesdet (salerecno, glrecno, stkrecno, maindesc, qty, unitp, grossamt, taxamt, total, csnrecno, "
        "csnsalerecno) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* sold = r.prepare("UPDATE consign2 SET qtysold=qtysold+? WHERE salerecno=? AND stkrecno=?");
    sqlite3_stmt* move = r.prepare(
        "INSERT INTO stokmove (stkrecno, arprecno, trandate, ref, qty, trantype, tranrecno, tranrecno2, isin, isinv) "
        "VALUES (?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* onhand = r.prepare("UPDATE stokdat SET qtyonhand=qtyonhand+? WHERE record=?");
    sqlite3_stmt* gl = r.prepare(
        "INSERT INTO gledger (glrecno, trandate, tranno, debit, credit, trantype, tranrecno, tranrecno2) VALUES "
        "(?,?,?,?,?,'INV',?,?)");
    sqlite3_stmt* party = r.prepare(
        "INSERT INTO arledger (arprecno, trandate, invref, debit, taxdebit, trantype, tranrecno, tranrecno2) VALUES "
        "(?,?,?,?,?,'INV',?,?)");
    int n = 0;
    while (sqlite3_step(sales) == SQLITE_ROW) {
        const qint64 sale = sqlite3_column_int64(sales, 0);
        const int arp = sqlite3_column_int(sales, 1);
        const QString date = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sales, 2)));
        // n counts invoices, so the seventh sale gets "R000007".
        const QString invno = QStringLiteral("R%1").arg(++n, 6, 10, QLatin1Char('0'));
        // A sale's lines are buffered first because the header needs their summed gross, tax and
        // total before its insert, and the header's rowid is then needed by every line.
        struct L {
            qint64 rec;
            int stk, csn;
            double qty, unitp, gross, tax, total;
        };
        std::vector<L> ls;
        r.bind(lines, {sale});
        double G = 0, T = 0, N = 0;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            // Columns 1 and 7 give stk and csn; columns 2 to 6 give the numeric values, in the
            // order of the struct.
            L l{sqlite3_column_int64(lines, 0), sqlite3_column_int(lines, 1), sqlite3_column_int(lines, 7),
                sqlite3_column_double(lines, 2), sqlite3_column_double(lines, 3), sqlite3_column_double(lines, 4),
                sqlite3_column_double(lines, 5), sqlite3_column_double(lines, 6)};
            G += l.gross;
            T += l.tax;
            N += l.total;
            ls.push_back(l);
        }
        // Resets the line query so it can be bound to the next sale.
        sqlite3_reset(lines);
        r.run(header, {arp, date, invno, G, T, N, 0.0});
        // The new header's rowid becomes the salerecno of the detail lines and the tranrecno of
        // the movement and ledger rows.
        const qint64 inv = sqlite3_last_insert_rowid(r.db_);
        r.run(mark, {invno, inv, sale});
        for (const L& l : ls) {
            r.run(det, {inv, 1, l.stk, QStringLiteral("Stock"), l.qty, l.unitp, l.gross, l.tax, l.total, l.csn, l.rec});
            const qint64 line = sqlite3_last_insert_rowid(r.db_);
            // Per line, the delivery's sold quantity grows by qty. A CSNS movement in then adds
            // qty on hand and an INV movement out takes it away again, so with qty 2 the stock
            // goes +2 then -2 and ends unchanged.
            r.run(sold, {l.qty, l.csn, l.stk});
            r.run(move, {l.stk, arp, date, invno, l.qty, QStringLiteral("CSNS"), inv, line, 1, 0});
            r.run(onhand, {l.qty, l.stk});
            r.run(move, {l.stk, arp, date, invno, l.qty, QStringLiteral("INV"), inv, line, 0, 1});
            r.run(onhand, {-l.qty, l.stk});
        }
        // Ledger 1 is credited the gross and ledger 2 the tax, and ledger 3 is debited the total.
        // For a seeded sale with quantities 1,2,3,1,2,3,1,2,3,1 at 2.5 each, that is a credit of
        // 47.5, a credit of 0 and a debit of 47.5.
        r.run(gl, {1, date, invno, 0.0, G, inv, 0});
        r.run(gl, {2, date, invno, 0.0, T, inv, 0});
        r.run(gl, {3, date, invno, N, 0.0, inv, inv});
        r.run(party, {arp, date, invno, N, T, inv, inv});
    }
    sqlite3_reset(sales);
    r.exec("COMMIT");
    return seconds(t);
}

// A job report that shows nothing.
class Silent : public ui::JobReport {
public:
    // Every callback ignores its argument, so the job's reporting adds no output to the timed run.
    void status(const QString&) override {}
    void log(const QString&) override {}
    void done(const QString&) override {}
    void gauge(ui::GaugeCommand, int) override {}
    void busy(bool) override {}
    void finish(const QString&) override {}
};

}  // namespace

// The order of steps matters: seed, close every session, copy the data file for the raw run, then
// reopen the temp module before the job writes.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-consignment-bench-XXXXXX"));
    benchsupport::MakeCompany(dir.path());
    const QString rawDir = dir.path() + QStringLiteral("/raw");
    QDir().mkpath(rawDir);
    CurrentUserRecNo = 1;
    ProgramDate = QDate(2026, 3, 31);

    // 1. 1,000 sales of 10 lines on 1,000 deliveries.
    {
        db::Transaction tx(dtaTemp->dbaData);
        sql(QStringLiteral("insert into prefer (rfshcost, defsales, defdrctrl, defroundingadj) values (False, 1, 3, 4)"));
        sql(QStringLiteral("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')"));
        for (int s = 1; s <= kStocks; ++s)
            sql(QStringLiteral("insert into stokdat (code, name, qtyonhand) values (:c, :c, 1000)"),
                {{QStringLiteral("c"), QStringLiteral("S%1").arg(s, 4, 10, QLatin1Char('0'))}});
        // Each sale i gets a delivery inserted just before it, and both tables start empty, so the
        // lines use :c = i for both the sale and the delivery. Sale dates cycle through 80 days
        // from the first of January 2026.
        for (int i = 1; i <= kSales; ++i) {
            sql(QStringLiteral("insert into consign (arprecno, invno) values (1, :n)"), {{QStringLiteral("n"), i}});
            sql(QStringLiteral("insert into csnsale (arprecno, date, tranno) values (1, :d, :n)"),
                {{QStringLiteral("d"), QDate(2026, 1, 1).addDays(i % 80)}, {QStringLiteral("n"), i}});
            for (int l = 0; l < kLines; ++l) {
                const int stk = 1 + (i * 7 + l * 13) % kStocks;
                // The sold quantity is 1 to 3 against the 10 delivered, so no sale sells more than
                // its delivery holds.
                const QVariantMap p{{QStringLiteral("c"), i}, {QStringLiteral("s"), stk}, {QStringLiteral("q"), 1 + l % 3}};
                sql(QStringLiteral("insert into consign2 (salerecno, stkrecno, qty) values (:c, :s, 10)"), p);
                sql(QStringLiteral("insert into csnsale2 (salerecno, stkrecno, csnrecno, qty, unitp, grossamt, taxamt, "
                                   "total, maindesc) values (:c, :s, :c, :q, 2.5, :q*2.5, 0, :q*2.5, 'Stock')"),
                    p);
            }
        }
        tx.commit();
    }
    // The sessions are closed first, so the copied file holds every committed seed row.
    db::Session::closeAll();
    QFile::copy(DataDir + QStringLiteral("/tables.dat"), rawDir + QStringLiteral("/tables.dat"));
    CreateTempModule(DataDir, ProgramDir);

    Silent report;
    // The 2025 to 2027 date range covers every seeded sale date.
    ConsignmentInvoiceCriteria c{QString(), QString(), QDate(2025, 1, 1), QDate(2027, 1, 1), 0, QStringLiteral("bench")};
    QElapsedTimer t;
    t.start();
    const ui::JobResult r = ui::RunJobInTransaction({}, report, [&](ui::JobReport& rep) { GenerateConsignmentInvoices(rep, c); });
    const double job = seconds(t);
    // Stops without a figure if the job did not commit, since the raw run would then do more work
    // than the job.
    if (!r.committed()) {
        std::fprintf(stderr, "generation failed: %s\n", r.message.toUtf8().constData());
        return 1;
    }
    double rawJob;
    {
        // Scoped so the raw connection closes before the figure is printed.
        Raw raw(rawDir + QStringLiteral("/tables.dat"));
        rawJob = rawGenerate(raw);
    }
    figure(QStringLiteral("invoices from 1,000 consignment sales of 10 lines, one transaction"), job, rawJob,
           QStringLiteral("raw SQLite"), job / rawJob, QStringLiteral("target at most 3"));

    // 2. 5,000 invoices of one debtor over 20,000 ledger rows.
    {
        db::Transaction tx(dtaTemp->dbaData);
        // Each invoice gets an INV row of 100 and three RT rows of -10, leaving a balance of 70.
        // All 5,000 therefore stay open, over 20,000 rows.
        for (int i = 1; i <= 5000; ++i) {
            const QVariantMap p{{QStringLiteral("i"), QStringLiteral("I%1").arg(i, 6, 10, QLatin1Char('0'))},
                                {QStringLiteral("d"), QDate(2025, 1, 1).addDays(i % 300)}};
            sql(QStringLiteral("insert into arledger (arprecno, invref, trantype, trandate, debit) values (7, :i, 'INV', :d, 100)"), p);
            for (int k = 0; k < 3; ++k)
                sql(QStringLiteral("insert into arledger (arprecno, invref, trantype, trandate, debit) values (7, :i, 'RT', :d, -10)"), p);
        }
        tx.commit();
    }
    const SelectionTables tables{QStringLiteral("benchsel1"), QStringLiteral("benchsel2")};
    const QString oneStatement = QStringLiteral(
        "select invref, sum(debit) as bal, max(if(trantype='INV', trandate, null)) as invdate, min(trandate) as "
        "firstdate from arledger where arprecno=7 group by invref having sum(debit)>0 order by invref");
    // Best of three runs each, after one run of each to warm the caches.
    QVector<OpenInvoice> rows = BuildOpenInvoiceSelection(7, true, tables);
    db::Result baseline = sql(oneStatement);
    double selection = 1e9, one = 1e9;
    for (int k = 0; k < 3; ++k) {
        t.restart();
        rows = BuildOpenInvoiceSelection(7, true, tables);
        selection = std::min(selection, seconds(t));
        t.restart();
        baseline = sql(oneStatement);
        one = std::min(one, seconds(t));
    }
    // Only the row counts are compared, not the values.
    if (rows.size() != baseline.rows.size()) std::fprintf(stderr, "selection rows differ\n");
    figure(QStringLiteral("open-invoice selection, 5,000 invoices over 20,000 ledger rows"), selection, one,
           QStringLiteral("one statement"), selection / one, QStringLiteral("target at most 3"));

    // 3. The quantity check of a 50-line sale, with 1,000 and with 100,000
    // consignment sale lines stored.
    QVector<CsnLine> check;
    // Check line i uses delivery i*3, from 3 to 150. Its stock 1+(csn*7)%200 is the stock of that
    // delivery's first seeded line; for example delivery 3 gives 22 both ways.
    for (int i = 1; i <= 50; ++i) {
        CsnLine l;
        l.csnrecno = i * 3;
        l.stkrecno = 1 + (l.csnrecno * 7) % kStocks;
        l.qty = 1;
        l.maindesc = QStringLiteral("Stock");
        check.append(l);
    }
    // The lines are copied on every run because the check takes them by non-const reference. The
    // best of five runs is kept.
    auto timeCheck = [&] {
        QElapsedTimer c2;
        double best = 1e9;
        for (int k = 0; k < 5; ++k) {
            c2.restart();
            QVector<CsnLine> work = check;
            CheckConsignmentQuantities(CsnKind::DebtorSale, -1, work);
            best = std::min(best, seconds(c2));
        }
        return best;
    };
    // Already 10,000 stored; make it 1,000 first, then 100,000.
    sql(QStringLiteral("delete from csnsale2 where record>1000"));
    const double small = timeCheck();
    {
        db::Transaction tx(dtaTemp->dbaData);
        // Adds 99,000 rows, making 100,000. They belong to sales from 2100 up and deliveries from
        // 1200 up, so none touches the deliveries that the check lines use.
        for (int i = 1000; i < 100000; ++i)
            sql(QStringLiteral("insert into csnsale2 (salerecno, stkrecno, csnrecno, qty) values (:s, :k, :c, 1)"),
                {{QStringLiteral("s"), 2000 + i / 10}, {QStringLiteral("k"), 1 + i % kStocks},
                 {QStringLiteral("c"), 1000 + i / 5}});
        tx.commit();
    }
    const double large = timeCheck();
    figure(QStringLiteral("quantity check of a 50-line sale, 100,000 sale lines stored"), large, small,
           QStringLiteral("1,000 stored"), large / small, QStringLiteral("target within 1.5"));

    // Releases the table, query and temp modules before exit.
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    return 0;
}
