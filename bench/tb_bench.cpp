// The trial balance over a growing general ledger.
//
// For each size the same postings (pairs of a debit and a credit across two
// years, 200 accounts) are written to a new company, and three things are
// timed, each the best of three runs:
//   1. the program's trial balance, every step up to the open report query,
//      read to its end;
//   2. raw SQLite running the same two grouped sums the trial balance runs
//      over the ledger (the period's movement, the balances before it), read
//      to their end; the two must agree with the program to the cent;
//   3. `ledger balance` over the same postings written as a journal, only
//      when that tool is installed.
// The load average is printed beside each size: the machine is shared, so
// the ratios matter, not the times.
//
// Usage: tb_bench [--without-sum-index] [postings ...]   50000 and 500000
// by default; --without-sum-index drops the ledger's covering index first,
// for the figures without it.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql.h"
#include "reports/glreports.h"
#include "services/opentables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

QTextStream out(stdout);

constexpr int kAccounts = 200;  // 1..100 balance sheet, 101..199 profit and loss, 200 retained earnings
const QDate kFrom(2024, 1, 1), kTo(2024, 12, 31);

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct Posting {
    int debitAccount, creditAccount;
    QDate date;
    qint64 cents;
};

// The same postings on every run of the bench: two accounts per pair, spread
// over 2023 and 2024.
std::vector<Posting> makePostings(int count)
{
    std::vector<Posting> p;
    p.reserve(static_cast<size_t>(count / 2));
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffffffu;
    };
    for (int i = 0; i < count / 2; ++i) {
        const int d = 1 + static_cast<int>(next() % (kAccounts - 1));
        int c = 1 + static_cast<int>(next() % (kAccounts - 1));
        if (c == d) c = d % (kAccounts - 1) + 1;
        p.push_back({d, c, QDate(2023, 1, 1).addDays(static_cast<int>(next() % 731)), 100 + static_cast<qint64>(next() % 1000000)});
    }
    return p;
}

void writeCompany(const std::vector<Posting>& postings)
{
    db::Connection& conn = dtaTemp->dbaData.connection();
    db::Transaction tx(conn);
    for (int a = 1; a <= kAccounts; ++a) {
        const QString type = a <= 100 ? QStringLiteral("BS") : a < kAccounts ? QStringLiteral("PL") : QStringLiteral("RE");
        db::runSql(conn, QStringLiteral("insert into glac (record, glcode, glname, gltype) values (:r, :c, :n, :t)"),
                   {{QStringLiteral("r"), a},
                    {QStringLiteral("c"), QStringLiteral("A%1").arg(a, 4, 10, QLatin1Char('0'))},
                    {QStringLiteral("n"), QStringLiteral("Account %1").arg(a)},
                    {QStringLiteral("t"), type}});
    }
    const QString insert =
        QStringLiteral("insert into gledger (glrecno, trandate, tranno, debit, credit) values (:g, :d, :n, :dr, :cr)");
    int n = 0;
    for (const Posting& p : postings) {
        const QString ref = QStringLiteral("J%1").arg(++n);
        const double amount = static_cast<double>(p.cents) / 100.0;
        db::runSql(conn, insert,
                   {{QStringLiteral("g"), p.debitAccount}, {QStringLiteral("d"), p.date}, {QStringLiteral("n"), ref},
                    {QStringLiteral("dr"), amount}, {QStringLiteral("cr"), 0.0}});
        db::runSql(conn, insert,
                   {{QStringLiteral("g"), p.creditAccount}, {QStringLiteral("d"), p.date}, {QStringLiteral("n"), ref},
                    {QStringLiteral("dr"), 0.0}, {QStringLiteral("cr"), amount}});
    }
    tx.commit();
}

// Account code -> balance in cents, as the trial balance shows it.
using Balances = std::map<QString, qint64>;

qint64 cents(double v)
{
    return std::llround(v * 100.0);
}

double programTb(Balances& result)
{
    db::Query& q = dtaQry->qryTb;
    // The report puts its own text on the query; each run starts from the
    // configured one.
    const QString configured = q.sqlText();
    GlCriteria c;
    c.tag = 4001010;
    c.date1 = kFrom;
    c.date2 = kTo;
    QElapsedTimer t;
    t.start();
    const BranchResult r = BuildGlReport(c, q);
    result.clear();
    if (r.ok) {
        for (q.first(); !q.eof(); q.next())
            result[q.fieldByName(QStringLiteral("glcode")).asString()] +=
                cents(q.fieldByName(QStringLiteral("debit")).asFloat()) - cents(q.fieldByName(QStringLiteral("credit")).asFloat());
    }
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    q.close();
    q.setSqlText(configured);
    return s;
}

// The trial balance's two grouped sums over the ledger, as SQLite runs them
// without the program: the period's movement and the balances before it.
double rawTb(const QString& file, Balances& result)
{
    sqlite3* db = nullptr;
    benchsupport::CheckRaw(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    const char* movement =
        "select a.glrecno, b.glcode, b.gltype, sum(a.debit-a.credit) from gledger a left join glac b on (a.glrecno=b.record) "
        "where a.trandate between '2024-01-01' and '2024-12-31' and a.glrecno in (select record from glac where glcode between '!!' "
        "and 'zz') group by a.glrecno";
    const char* before =
        "select a.glrecno, b.glcode, b.gltype, sum(a.debit-a.credit) as bal from gledger a left join glac b on (a.glrecno=b.record) "
        "where a.trandate<'2024-01-01' and b.glcode between '!!' and 'zz' group by a.glrecno, b.glcode, b.gltype";
    QElapsedTimer t;
    t.start();
    std::map<int, qint64> byAccount;
    std::map<int, QString> codes;
    for (const char* sql : {movement, before}) {
        sqlite3_stmt* st = nullptr;
        benchsupport::CheckRaw(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, "prepare");
        const bool folding = sql == before;
        while (sqlite3_step(st) == SQLITE_ROW) {
            int account = sqlite3_column_int(st, 0);
            const QString code = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            codes[account] = code;
            if (folding && type == QLatin1String("PL")) account = kAccounts;  // retained earnings
            byAccount[account] += cents(sqlite3_column_double(st, 3));
        }
        sqlite3_finalize(st);
    }
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    codes[kAccounts] = QStringLiteral("A%1").arg(kAccounts, 4, 10, QLatin1Char('0'));
    result.clear();
    for (const auto& [account, bal] : byAccount)
        if (bal != 0) result[codes[account]] = bal;
    return s;
}

// `ledger balance` over the postings as a journal; negative when the tool
// is not installed.
double ledgerTb(const std::vector<Posting>& postings, const QString& folder)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("ledger"));
    if (tool.isEmpty()) return -1;
    const QString journal = folder + QStringLiteral("/postings.ledger");
    {
        QFile f(journal);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return -1;
        QTextStream j(&f);
        for (const Posting& p : postings) {
            j << p.date.toString(QStringLiteral("yyyy/MM/dd")) << " Journal\n";
            j << "    A" << p.debitAccount << "  MYR " << p.cents / 100 << '.' << QString::number(p.cents % 100).rightJustified(2, QLatin1Char('0'))
              << "\n    A" << p.creditAccount << "\n\n";
        }
    }
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(tool, {QStringLiteral("-f"), journal, QStringLiteral("-e"), QStringLiteral("2025/01/01"), QStringLiteral("balance")});
        p.waitForFinished(-1);
        p.readAllStandardOutput();
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<int> sizes;
    bool withoutIndex = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--without-sum-index") withoutIndex = true;
        else sizes.push_back(std::max(1000, std::atoi(argv[i])));
    }
    if (sizes.empty()) sizes = {50000, 500000};
    const bool haveLedger = !QStandardPaths::findExecutable(QStringLiteral("ledger")).isEmpty();
    // One company per process: the data modules stay on the company they
    // were made for, so each further size runs in a process of its own.
    if (sizes.size() > 1) {
        if (!haveLedger) out << "ledger is not installed: its column is left out" << Qt::endl;
        for (const int size : sizes) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            QStringList arguments{QString::number(size)};
            if (withoutIndex) arguments << QStringLiteral("--without-sum-index");
            p.start(QCoreApplication::applicationFilePath(), arguments);
            p.waitForFinished(-1);
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return 1;
        }
        return 0;
    }

    {
        const int size = sizes.front();
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-tb-bench-XXXXXX"));
        benchsupport::MakeCompany(dir.path());
        for (int i = 0; i < 10; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("tb%1.dat").arg(i, 4, 10, QLatin1Char('0'));
        const std::vector<Posting> postings = makePostings(size);
        writeCompany(postings);
        if (withoutIndex) db::runSql(dtaTemp->dbaData.connection(), QStringLiteral("drop index if exists gledger.glsum"));
        OpenQueries(QStringLiteral("repctrl"), true);

        Balances ours, raw;
        double oursBest = 1e300, rawBest = 1e300;
        for (int run = 0; run < 3; ++run) oursBest = std::min(oursBest, programTb(ours));
        for (int run = 0; run < 3; ++run) rawBest = std::min(rawBest, rawTb(DataDir + QStringLiteral("/tables.dat"), raw));
        const double ledger = haveLedger ? ledgerTb(postings, dir.path()) : -1;

        out << QStringLiteral("%1 postings%7 (load %2): trial balance %3 ms, raw SQLite %4 ms, ratio %5; totals %6")
                   .arg(static_cast<int>(postings.size() * 2))
                   .arg(loadAverage())
                   .arg(oursBest * 1000, 0, 'f', 1)
                   .arg(rawBest * 1000, 0, 'f', 1)
                   .arg(rawBest > 0 ? oursBest / rawBest : 0, 0, 'f', 2)
                   .arg(ours == raw && !ours.empty() ? QStringLiteral("equal to the cent") : QStringLiteral("DIFFER"))
                   .arg(withoutIndex ? QStringLiteral(" without the covering index") : QString());
        if (ledger >= 0)
            out << QStringLiteral("; ledger %1 ms (%2 times the program)").arg(ledger * 1000, 0, 'f', 1).arg(ledger / oursBest, 0, 'f', 1);
        out << Qt::endl;
    }
    return 0;
}
