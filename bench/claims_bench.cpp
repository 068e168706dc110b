// Figures of the expense claims' two bulk runs, each beside raw SQLite
// writing the same rows with prepared statements in one transaction:
// - the posting of expense claims of three approved lines each (the
//   integrity check, the voucher numbers, one GL transaction with four lines
//   and four GL rows per claim, the claims marked posted), with 1,000 and
//   with 10,000 claims;
// - the generation of payments over 30,000 approved lines held to the
//   expense limits (one payment per employee, one line per claim line and a
//   credit line, each claim line linked to its payment).
//
// Targets: posting under 3 times raw SQLite, and the per-claim cost with
// 10,000 claims within 1.5 times that with 1,000; generation under 3 times
// raw SQLite.
//
// Usage: claims_bench [claims]   claims = the large count, 10000 by default
// (the generation runs over three lines of each).

#include "bench/benchsupport.h"
#include "assets/expensepayments.h"
#include "assets/expenseposting.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/sql.h"
#include "services/opentables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QTextStream out(stdout);
// The count of employees the claims are spread over, and also the count of payments the generation
// must create, one per employee.
constexpr int Employees = 100;

double seconds(const QElapsedTimer& t)
{
    // Nanoseconds over 1e9, so sub-millisecond differences between runs show in the three-decimal
    // figures.
    return t.nsecsElapsed() / 1e9;
}

// A company of Count claims spread over 100 employees, each claim of three
// verified and approved lines of 10.00, 20.00 and 30.00 on three expense
// codes, paid from "1100" by voucher; a limit of 1,000,000.00 per employee
// and code.
void makeCompany(const QString& root, int count)
{
    benchsupport::MakeCompany(root);
    CurrentUserRecNo = 1;
    Settings[slot::LogUser] = true;
    Settings[slot::BatchesOn] = false;
    Settings[slot::GstLockOn] = false;
    // Every set-up insert below goes through this connection inside one transaction, committed
    // before the raw copy is taken.
    db::Connection& conn = dtaTemp->dbaData.connection();
    {
        db::Transaction tx(conn);
        auto sql = [&](const QString& text, const QVariantMap& p = {}) { db::runSql(conn, text, p); };
        // The entry dates span 2024, which takes in the claims' date of 2024-03-01 and the posting
        // and payment date of 2024-06-30.
        sql(
            QStringLiteral("insert into prefer (entrydate1, entrydate2, autoassignonly) values ('2024-01-01', "
                           "'2024-12-31', False)"));
        // Emptied so that '1' is the only transaction type, the same trantype the raw posting
        // writes into its headers.
        sql(QStringLiteral("delete from gltype"));
        sql(QStringLiteral("insert into gltype (typeno, desc, srcdoc, shortcode) values ('1', 'Payment', 'PV', 'PV')"));
        // Three EX accounts and two others; the claim lines' amounts are 10 times the account's
        // record, so they are 10, 20 and 30 only when the EX accounts hold records 1 to 3.
        sql(
            QStringLiteral("insert into glac (glcode, glname, gltype) values ('6100', 'Travel', 'EX'), ('6200', "
                           "'Meals', 'EX'), ('6300', 'Lodging', 'EX'), ('1100', 'STAFF CLAIMS', 'CA'), ('1000', "
                           "'Bank', 'BK')"));
        sql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<:c) insert into "
                           "employee (eno, ename) select printf('E%03d', i), printf('Employee %d', i) from n"),
            {{QStringLiteral("c"), Employees}});
        // A cross join gives one limit of 1,000,000 for each employee and EX account: 100 times 3
        // makes 300 limits.
        sql(QStringLiteral(
            "insert into exlimit (emprecno, glrecno, startdate, enddate, amt) select e.record, g.record, "
            "'2024-01-01', '2024-12-31', 1000000 from employee e, glac g where g.gltype='EX'"));
        // Claim i goes to employee (i-1) % 100 + 1, so claim 101 goes to employee 1 again; each
        // claim is paid from the '1100' account by 'PV'.
        sql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<:c) insert into "
                           "exclaim (emprecno, tranno, trandate, sdesc, payglrecno, paytype) select (i-1)%:e+1, "
                           "printf('EX%06d', i), '2024-03-01', 'Trip', (select record from glac where glcode='1100'), "
                           "'PV' from n"),
            {{QStringLiteral("c"), count}, {QStringLiteral("e"), Employees}});
        // Crossing every claim with the EX accounts gives three lines per claim (10,000 claims
        // make 30,000 lines), verified and approved by record 1, with epvrecno -1 so the
        // generation's select counts them as unpaid.
        sql(
            QStringLiteral("insert into exclaim2 (exrecno, glrecno, trandate, desc, amt, verifiedrecno, approvedrecno, "
                           "epvrecno) select c.record, g.record, '2024-03-01', 'Line', 10*(g.record-0), 1, 1, -1 "
                           "from exclaim c, glac g where g.gltype='EX' order by c.record, g.record"));
        tx.commit();
    }
    OpenQueries(QStringLiteral("prefer"), true);
}

void freeCompany()
{
    // Freed in the reverse of the order MakeCompany creates them; called before each raw run.
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
}

sqlite3* openRaw(const QString& file)
{
    sqlite3* db = nullptr;
    // A failed open ends the bench; the decimal functions are registered on this handle before any
    // statement.
    benchsupport::CheckRaw(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    db::registerDecimalFunctions(db);
    return db;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    // The SQL text is passed as the label, so a statement that fails to prepare is printed whole.
    benchsupport::CheckRaw(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    return st;
}

// Steps once, ending the bench on any error, then resets so the statement can be stepped again;
// the bound values stay until replaced.
void run(sqlite3* db, sqlite3_stmt* st)
{
    benchsupport::CheckRaw(sqlite3_step(st), db, "step");
    sqlite3_reset(st);
}

// The posting written by hand: the claims' lines read once, per claim a GL
// transaction, its three debit lines and credit line with their GL rows,
// and the claim marked posted with its transaction.
double rawPosting(const QString& file)
{
    sqlite3* db = openRaw(file);
    QElapsedTimer t;
    t.start();
    // Begun before the select, so the read, every insert and every update share one transaction
    // and one commit.
    benchsupport::CheckRaw(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    // Reads the verified, approved lines of unposted, unlocked claims, ordered by claim then line
    // so each claim's lines arrive together.
    sqlite3_stmt* sel = prepare(db,
                                "SELECT a.record, a.tranno, a.payglrecno, b.glrecno, b.\"desc\", b.amt FROM exclaim a "
                                "JOIN exclaim2 b ON (a.record=b.exrecno) WHERE b.verifiedrecno>0 AND "
                                "b.approvedrecno>0 AND NOT a.posted AND NOT a.locked ORDER BY a.record, b.record");
    struct Line {
        int glrecno;
        double amt;
    };
    struct Claim {
        sqlite3_int64 record;
        QByteArray tranno;
        int pay;
        QVector<Line> lines;
    };
    QVector<Claim> claims;
    while (sqlite3_step(sel) == SQLITE_ROW) {
        const sqlite3_int64 r = sqlite3_column_int64(sel, 0);
        // A new claim starts whenever the record changes, which relies on the ORDER BY keeping a
        // claim's lines adjacent; column 4, the description, is never read.
        if (claims.isEmpty() || claims.last().record != r)
            claims.append({r,
                           QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(sel, 1))),
                           sqlite3_column_int(sel, 2),
                           {}});
        claims.last().lines.append({sqlite3_column_int(sel, 3), sqlite3_column_double(sel, 5)});
    }
    sqlite3_finalize(sel);
    sqlite3_stmt* header = prepare(db,
                                   "INSERT INTO gltran (trantype, trandate, tranno, addref, payee, \"desc\", amt, "
                                   "userrecno, batchrecno, prnchq) VALUES ('1','2024-06-30',?,?,'Employee','Trip',?,"
                                   "1,0,0)");
    sqlite3_stmt* line = prepare(db,
                                 "INSERT INTO gltran2 (gltranrecno, glrecno, \"desc\", debit, credit, taxdebit, "
                                 "taxrecno, isdebit) VALUES (?,?,'Line',?,?,0,0,?)");
    sqlite3_stmt* gl = prepare(db,
                               "INSERT INTO gledger (glrecno, trandate, tranno, addref, sdesc, \"desc\", debit, "
                               "credit, taxdebit, taxrecno, cleared, trantype, tranrecno, userrecno, ob, batchrecno) "
                               "VALUES (?,'2024-06-30',?,?,'Trip','Line',?,?,0,0,0,'GLTRAN',?,1,0,0)");
    // Marks the claim posted and stores the header record on it, once per claim after its four
    // lines are written.
    sqlite3_stmt* mark = prepare(db, "UPDATE exclaim SET gltranrecno=?, posted=1 WHERE record=?");
    int number = 0;
    for (const Claim& c : claims) {
        // PV and a five-digit zero-padded counter: the first claim gets PV00001, the 10,000th
        // PV10000.
        const QByteArray no = QStringLiteral("PV%1").arg(++number, 5, 10, QLatin1Char('0')).toUtf8();
        double sum = 0;
        // The sum of a claim's lines, 10 + 20 + 30 = 60 with the set-up's amounts, is the header's
        // amount and the credit line's amount.
        for (const Line& l : c.lines) sum += l.amt;
        sqlite3_bind_text(header, 1, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(header, 2, c.tranno.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(header, 3, sum);
        run(db, header);
        // The header's record becomes gltranrecno of its lines, tranrecno of its ledger rows and
        // gltranrecno of the claim.
        const sqlite3_int64 h = sqlite3_last_insert_rowid(db);
        // Each call writes one transaction line and its ledger row, so a claim of three lines
        // costs a header, eight inserts and one update.
        auto write = [&](int glrecno, double debit, double credit) {
            sqlite3_bind_int64(line, 1, h);
            sqlite3_bind_int(line, 2, glrecno);
            sqlite3_bind_double(line, 3, debit);
            sqlite3_bind_double(line, 4, credit);
            // Only lines with a positive debit are flagged as debits; the credit line gets 0.
            sqlite3_bind_int(line, 5, debit > 0 ? 1 : 0);
            run(db, line);
            sqlite3_bind_int(gl, 1, glrecno);
            sqlite3_bind_text(gl, 2, no.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(gl, 3, c.tranno.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(gl, 4, debit);
            sqlite3_bind_double(gl, 5, credit);
            sqlite3_bind_int64(gl, 6, h);
            run(db, gl);
        };
        for (const Line& l : c.lines) write(l.glrecno, l.amt, 0);
        // The credit goes to the claim's payment account for the whole sum, so the transaction
        // balances: debits 60, credit 60.
        write(c.pay, 0, sum);
        sqlite3_bind_int64(mark, 1, h);
        sqlite3_bind_int64(mark, 2, c.record);
        run(db, mark);
    }
    // Timing stops after the commit; the statements are finalized afterwards, so that cost is left
    // out.
    benchsupport::CheckRaw(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    const double s = seconds(t);
    for (sqlite3_stmt* st : {header, line, gl, mark}) sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

// The generation written by hand: the approved unpaid lines read once, the
// employees' limits read, and per employee a payment with a line per claim
// line (each claim line linked) and its credit line.
double rawGeneration(const QString& file)
{
    sqlite3* db = openRaw(file);
    QElapsedTimer t;
    t.start();
    benchsupport::CheckRaw(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    // Picks approved lines whose epvrecno is null or not above 0, which takes in the -1 of the
    // set-up, ordered by employee first so each payment's lines are adjacent.
    sqlite3_stmt* sel = prepare(db,
                                "SELECT a.emprecno, b.glrecno, b.amt, b.record FROM exclaim a JOIN exclaim2 b ON "
                                "(a.record=b.exrecno) WHERE b.approvedrecno>0 AND (b.epvrecno IS NULL OR "
                                "b.epvrecno<=0) AND NOT a.locked ORDER BY a.emprecno, a.record, b.record");
    struct Line {
        int emp, gl;
        double amt;
        sqlite3_int64 record;
    };
    QVector<Line> lines;
    while (sqlite3_step(sel) == SQLITE_ROW)
        lines.append({sqlite3_column_int(sel, 0), sqlite3_column_int(sel, 1), sqlite3_column_double(sel, 2),
                      sqlite3_column_int64(sel, 3)});
    sqlite3_finalize(sel);
    // The limits, and each line held to its employee's limit on the code.
    sqlite3_stmt* limits = prepare(db, "SELECT emprecno, glrecno, amt FROM exlimit");
    // Keyed by employee record times 100000 plus account record: employee 7 on account 2 gives
    // 700002, distinct while account records stay below 100000.
    QHash<qint64, double> room;
    while (sqlite3_step(limits) == SQLITE_ROW)
        room.insert(sqlite3_column_int64(limits, 0) * 100000 + sqlite3_column_int64(limits, 1),
                    sqlite3_column_double(limits, 2));
    sqlite3_finalize(limits);
    for (Line& l : lines) {
        // operator[] inserts 0 for a pair without a limit, so such a line is cut to 0; with the
        // set-up's limits an employee spends 100 claims times 10 = 1,000 per code, far below
        // 1,000,000, so no line is cut.
        double& left = room[qint64(l.emp) * 100000 + l.gl];
        l.amt = std::min(l.amt, left);
        left -= l.amt;
    }
    // Binds nothing; stepped once per employee, and its record is read back as the payment's key.
    sqlite3_stmt* head = prepare(db,
                                 "INSERT INTO expay (trantype, trandate, payee, \"desc\", userrecno) VALUES "
                                 "('2','2024-06-30','Employee','Expense Claims Payment',1)");
    sqlite3_stmt* line = prepare(db,
                                 "INSERT INTO expay2 (gltranrecno, glrecno, \"desc\", debit, credit, exclaim2recno) "
                                 "VALUES (?,?,'Line',?,?,?)");
    sqlite3_stmt* link = prepare(db, "UPDATE exclaim2 SET epvrecno=? WHERE record=?");
    sqlite3_stmt* amt = prepare(db, "UPDATE expay SET amt=? WHERE record=?");
    int i = 0;
    // Each pass of the outer loop writes one payment for the run of adjacent lines sharing an
    // employee, and the inner loop leaves i at the next employee's first line.
    while (i < lines.size()) {
        const int emp = lines[i].emp;
        run(db, head);
        const sqlite3_int64 pay = sqlite3_last_insert_rowid(db);
        double total = 0;
        for (; i < lines.size() && lines[i].emp == emp; ++i) {
            sqlite3_bind_int64(line, 1, pay);
            sqlite3_bind_int(line, 2, lines[i].gl);
            sqlite3_bind_double(line, 3, lines[i].amt);
            sqlite3_bind_double(line, 4, 0);
            sqlite3_bind_int64(line, 5, lines[i].record);
            run(db, line);
            sqlite3_bind_int64(link, 1, pay);
            sqlite3_bind_int64(link, 2, lines[i].record);
            run(db, link);
            total += lines[i].amt;
        }
        // The credit line goes to account record 5 for the payment's total, with 0 in place of a
        // claim line; 5 is the '1000' account only when glac's records run from 1 in insertion
        // order.
        sqlite3_bind_int64(line, 1, pay);
        sqlite3_bind_int(line, 2, 5);
        sqlite3_bind_double(line, 3, 0);
        sqlite3_bind_double(line, 4, total);
        sqlite3_bind_int(line, 5, 0);
        run(db, line);
        // The payment's amount is written last, since the total is known only after all of its
        // lines.
        sqlite3_bind_double(amt, 1, total);
        sqlite3_bind_int64(amt, 2, pay);
        run(db, amt);
    }
    benchsupport::CheckRaw(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    const double s = seconds(t);
    for (sqlite3_stmt* st : {head, line, link, amt}) sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

struct Figures {
    // Seconds of the engine's run and of the raw baseline over the same data.
    double ours = 0, raw = 0;
};

// Posts Count claims; the seconds of the run and of raw SQLite.
Figures measurePosting(int count)
{
    // Each measurement builds its own company in its own temporary folder, removed on return, so
    // the large posting never sees the claims the small one posted.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-claims-bench-XXXXXX"));
    makeCompany(dir.path(), count);
    const QString rawFile = dir.path() + QStringLiteral("/raw.dat");
    // Copied after the set-up's commit and before the engine runs, so the raw baseline works on
    // the same unposted claims.
    QFile::copy(DataDir + QStringLiteral("/tables.dat"), rawFile);
    ExPostOptions o;
    o.trandate = QDate(2024, 6, 30);
    QElapsedTimer t;
    t.start();
    const ExPostOutcome r = PostExpenseClaims(o);
    Figures f;
    f.ours = seconds(t);
    // A run that fails or posts fewer claims than made is reported, but its time is still returned
    // and printed.
    if (!r.success || r.posted != count) out << QStringLiteral("posting failed: ") << r.message << Qt::endl;
    // The engine's modules are freed before the raw run opens the copy.
    freeCompany();
    f.raw = rawPosting(rawFile);
    return f;
}

// Generates the payments of Count claims' lines held to the limits.
Figures measureGeneration(int count)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-claims-bench-XXXXXX"));
    makeCompany(dir.path(), count);
    const QString rawFile = dir.path() + QStringLiteral("/raw.dat");
    QFile::copy(DataDir + QStringLiteral("/tables.dat"), rawFile);
    ExPayGeneration g;
    g.limit = true;
    g.trantype = QStringLiteral("2 - Cheque Payment");
    g.paydate = QDate(2024, 6, 30);
    g.glcode = QStringLiteral("1000");
    QElapsedTimer t;
    t.start();
    const GenerationOutcome r = GenerateExpensePayments(g);
    Figures f;
    f.ours = seconds(t);
    // Success is judged by one payment per employee; any other count prints the outcome's message.
    if (r.created != Employees) out << QStringLiteral("generation failed: ") << r.message << Qt::endl;
    freeCompany();
    f.raw = rawGeneration(rawFile);
    return f;
}

// Prints one line: the value and the baseline with three decimals in the given unit, then the
// ratio with two and the target.
void figure(const QString& what, double value, const QString& unit, double baseline, const QString& baseWhat,
            double ratio, const QString& target)
{
    out << what << QStringLiteral(": ") << QString::number(value, 'f', 3) << QLatin1Char(' ') << unit
        << QStringLiteral(" | ") << baseWhat << QStringLiteral(": ") << QString::number(baseline, 'f', 3)
        << QLatin1Char(' ') << unit << QStringLiteral(" | ratio ") << QString::number(ratio, 'f', 2)
        << QStringLiteral(" (") << target << QLatin1Char(')') << Qt::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The large count is at least 2000, and 10000 without an argument; a non-numeric argument
    // gives 0 from atoi and so becomes 2000.
    const int large = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 10000;
    const Figures small = measurePosting(1000);
    const Figures big = measurePosting(large);
    figure(QStringLiteral("posting of %1 claims").arg(large), big.ours, QStringLiteral("s"), big.raw,
           QStringLiteral("raw SQLite"), big.ours / big.raw, QStringLiteral("target < 3"));
    figure(QStringLiteral("posting of 1000 claims"), small.ours, QStringLiteral("s"), small.raw,
           QStringLiteral("raw SQLite"), small.ours / small.raw, QStringLiteral("target < 3"));
    // Per-claim cost in milliseconds: 12 s over 10,000 claims gives 1.2 ms; the ratio compares
    // that with the 1,000-claim run's seconds per claim.
    figure(QStringLiteral("posting per claim with %1 claims").arg(large), big.ours / large * 1000, QStringLiteral("ms"),
           small.ours / 1000 * 1000, QStringLiteral("with 1,000"), (big.ours / large) / (small.ours / 1000),
           QStringLiteral("target <= 1.5"));
    // Runs on a fresh company of large claims, so it goes over three lines each: 10,000 claims
    // give 30,000 lines.
    const Figures gen = measureGeneration(large);
    figure(QStringLiteral("payments over %1 approved lines").arg(large * 3), gen.ours, QStringLiteral("s"), gen.raw,
           QStringLiteral("raw SQLite"), gen.ours / gen.raw, QStringLiteral("target < 3"));
    return 0;
}
