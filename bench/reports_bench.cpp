// Figures of the debtors' reports of the criteria dialog.
//
//   1. the debtors' ageing extraction (every step up to the open report
//      query) over N open invoices of N/20 debtors with N/2 receipts applied
//      to them, beside one raw SQLite select that sums the same ledger rows
//      per party and invoice and buckets them in SQL, read to the end
//      (target: under 3 times; each the best of three runs, the two taken
//      in turns);
//   2. the statements of the debtors to one PDF, at a tenth of the debtors
//      and at all of them, each run in a process of its own: the peak memory
//      of each (VmHWM), which must stay within 1.25 times, since pages stream
//      and no report holds its rows.
//
// Usage: reports_bench [invoices] [--keep | --ageing-only]   100000 by
// default; a smaller number gives a quick run. --keep leaves the company
// folder in place and names it; "reports_bench --statements FOLDER DEBTORS"
// then runs one statements run on it again. --ageing-only stops after the
// ageing figure. The machine's load is printed before and after each figure.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "reports/partyrowpipeline.h"
#include "reports/ledgerreports.h"
#include "services/companydata.h"
#include "services/opentables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

QTextStream out(stdout);

long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

// The raw baseline: the open items per party and invoice with their day
// bucket, summed in SQL and read to the end.
double rawAgeing(const QString& file, int& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* sql =
        "select a.arprecno, a.invref, min(a.trandate), sum(a.debit+a.discamt) as v, "
        " case when julianday('2024-12-31')-julianday(min(a.trandate))+1<=30 then 1 "
        " when julianday('2024-12-31')-julianday(min(a.trandate))+1<=60 then 2 "
        " when julianday('2024-12-31')-julianday(min(a.trandate))+1<=90 then 3 "
        " when julianday('2024-12-31')-julianday(min(a.trandate))+1<=120 then 4 "
        " when julianday('2024-12-31')-julianday(min(a.trandate))+1<=150 then 5 else 6 end "
        "from arledger a join ardata d on (a.arprecno=d.record) where a.trandate<='2024-12-31' "
        "group by a.arprecno, a.invref having abs(v)>=0.005 order by a.arprecno, a.invref";
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++rows;
    sqlite3_finalize(st);
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return s;
}

// One statements run to PDF, debtors D00001 to UpTo, in this process of its
// own: its figures on stdout, the last line "peak-kb" and the peak.
int statementsRun(const QString& root, int upTo)
{
    benchsupport::OpenCompany(root);
    for (int i = 0; i < 10; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc%1.dat").arg(i, 4, 10, QLatin1Char('0'));
    OpenQueries(QStringLiteral("repctrl"), true);
    OpenQueries(QStringLiteral("prefer"), true);
    const report::Template templ = report::loadTemplateFile(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/repDstmt.rtm"));
    LedgerCriteria s;
    s.tag = 4000065;
    s.start = QStringLiteral("D00001");
    s.end = QStringLiteral("D%1").arg(upTo, 5, 10, QLatin1Char('0'));
    s.date1 = QDate(2024, 12, 1);
    s.date2 = QDate(2024, 12, 31);
    long peak = 0;
    {
        db::Query stmt(QStringLiteral("MyData"));
        sqlite3_int64 sqliteNow = 0, sqliteHigh = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqliteNow, &sqliteHigh, 1);
        const long before = statusKb("VmHWM");
        QElapsedTimer timer;
        timer.start();
        // Each step's peaks, SQLite's own and the process's, from the run's
        // status texts.
        QStringList steps;
        struct StepPeaks : ui::ProgressSink {
            QStringList* steps = nullptr;
            QString current = QStringLiteral("Start");
            QElapsedTimer clock;
            void step(const QString& text) override { end(text); }
            void end(const QString& next)
            {
                sqlite3_int64 now = 0, high = 0;
                sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &high, 1);
                *steps << QStringLiteral("%1 %2/%3 %4 s")
                              .arg(current)
                              .arg(static_cast<double>(high) / 1048576.0, 0, 'f', 1)
                              .arg(static_cast<double>(statusKb("VmHWM")) / 1024.0, 0, 'f', 1)
                              .arg(static_cast<double>(clock.restart()) / 1000.0, 0, 'f', 2);
                current = next;
            }
            void position(int, int) override {}
            void logLine(const QString&) override {}
        } stepPeaks;
        stepPeaks.steps = &steps;
        stepPeaks.clock.start();
        const BranchResult built = BuildLedgerReport(s, stmt, ui::Progress(stepPeaks));
        stepPeaks.end(QString());
        const double extractTime = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const long extracted = statusKb("VmHWM");
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqliteNow, &sqliteHigh, 1);
        const double extractedSqlite = static_cast<double>(sqliteHigh) / 1048576.0;
        report::QueryPipeline main(QStringLiteral("pDbdstmt"), stmt);
        report::CurrentRowPipeline repctrl(QStringLiteral("pDbrepctrl"), dtaQry3->qryRepctrl);
        PartyRowPipeline age(QStringLiteral("pDbstmtage"), Settings[slot::ScratchName1 + 4].toString());
        report::CurrentRowPipeline prefer(QStringLiteral("pDbprefer"), dtaQry3->qryPrefer);
        report::Report rep;
        rep.setTemplate(templ);
        rep.setPipeline(&main);
        rep.pipelines().add(repctrl);
        rep.pipelines().add(age);
        rep.pipelines().add(prefer);
        rep.setPasses(2);
        rep.setDeviceType(QStringLiteral("PDFFile"));
        rep.setOutputFileName(root + QStringLiteral("/statements.pdf"));
        const report::RunResult result = rep.print();
        peak = statusKb("VmHWM");
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqliteNow, &sqliteHigh, 1);
        out << QStringLiteral("statements of %1 debtors (%2): %3 pages in %4 s (extraction %5 s), peak %6 MB (%7 MB after the "
                              "extraction, %8 MB before it; SQLite's own at most %9 MB in the extraction, %10 MB in the printing)")
                   .arg(upTo)
                   .arg(built.ok ? QStringLiteral("ok") : built.message)
                   .arg(result.pages)
                   .arg(static_cast<double>(timer.nsecsElapsed()) / 1e9, 0, 'f', 2)
                   .arg(extractTime, 0, 'f', 2)
                   .arg(static_cast<double>(peak) / 1024.0, 0, 'f', 1)
                   .arg(static_cast<double>(extracted) / 1024.0, 0, 'f', 1)
                   .arg(static_cast<double>(before) / 1024.0, 0, 'f', 1)
                   .arg(extractedSqlite, 0, 'f', 1)
                   .arg(static_cast<double>(sqliteHigh) / 1048576.0, 0, 'f', 1)
            << Qt::endl;
        out << QStringLiteral("  extraction steps' peaks (MB, SQLite's/the process's) and times: ") << steps.join(QStringLiteral(", ")) << Qt::endl;
    }
    out << QStringLiteral("peak-kb %1").arg(peak) << Qt::endl;
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "--statements") return statementsRun(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    const int invoices = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int debtors = std::max(10, invoices / 20);
    const int receipts = invoices / 2;

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-reports-bench-XXXXXX"));
    const bool ageingOnly = argc > 2 && QByteArray(argv[2]) == "--ageing-only";
    if (argc > 2 && QByteArray(argv[2]) == "--keep") {
        dir.setAutoRemove(false);
        out << QStringLiteral("company folder kept in %1").arg(dir.path()) << Qt::endl;
    }
    benchsupport::MakeCompany(dir.path());
    for (int i = 0; i < 10; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc%1.dat").arg(i, 4, 10, QLatin1Char('0'));

    db::Connection& conn = dtaTemp->dbaData.connection();
    {
        db::Transaction tx(conn);
        db::runSql(conn, QStringLiteral("insert into prefer (age1, age2, age3, age4, age5) values (30, 60, 90, 120, 150)"));
        for (int d = 1; d <= debtors; ++d)
            db::runSql(conn, QStringLiteral("insert into ardata (record, arpcode, arpname) values (:r, :c, :c)"),
                       {{QStringLiteral("r"), d}, {QStringLiteral("c"), QStringLiteral("D%1").arg(d, 5, 10, QLatin1Char('0'))}});
        tx.commit();
    }
    {
        db::Transaction tx(conn);
        const QString insert = QStringLiteral(
            "insert into arledger (arprecno, trantype, trandate, invref, ref, ckoref, debit, discamt) "
            "values (:p, :t, :d, :i, :r, '', :a, 0)");
        for (int i = 0; i < invoices; ++i) {
            const QString inv = QStringLiteral("IV%1").arg(i);
            const int party = 1 + i % debtors;
            const QDate date = QDate(2024, 1, 1).addDays(i % 365);
            db::runSql(conn, insert,
                       {{QStringLiteral("p"), party}, {QStringLiteral("t"), QStringLiteral("INV")}, {QStringLiteral("d"), date},
                        {QStringLiteral("i"), inv}, {QStringLiteral("r"), inv}, {QStringLiteral("a"), 100 + i % 900}});
            if (i % 2 == 0)
                db::runSql(conn, insert,
                           {{QStringLiteral("p"), party}, {QStringLiteral("t"), QStringLiteral("RCT")}, {QStringLiteral("d"), date.addDays(10)},
                            {QStringLiteral("i"), inv}, {QStringLiteral("r"), QStringLiteral("RC%1").arg(i)},
                            {QStringLiteral("a"), -(50 + i % 40)}});
        }
        tx.commit();
    }
    out << QStringLiteral("%1 invoices of %2 debtors, %3 receipts").arg(invoices).arg(debtors).arg(receipts) << Qt::endl;

    // 1. The ageing extraction.
    OpenQueries(QStringLiteral("repctrl"), true);
    OpenQueries(QStringLiteral("prefer"), true);
    db::Query query(QStringLiteral("MyData"));
    const QString loadBefore = benchsupport::LoadAverage();
    LedgerCriteria c;
    c.tag = 4000075;
    c.date1 = QDate(2024, 1, 1);
    c.date2 = QDate(2024, 12, 31);
    // The best of three runs, program and raw alike: the machine is shared,
    // and its speed drifts over a minute, so each run of the program is
    // followed by one of the raw select and both bests come from the same
    // stretch of time.
    double ours = 1e300;
    int rawRows = 0;
    double raw = 1e300;
    int rows = 0;
    BranchResult r;
    QStringList bestSteps;
    QStringList runs;
    QStringList rawRuns;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        // The time of each step, from the run's status texts.
        QStringList steps;
        QString step = QStringLiteral("Start");
        qint64 stepStart = 0;
        auto endStep = [&](const QString& next) {
            const qint64 now = t.nsecsElapsed();
            steps << QStringLiteral("%1 %2").arg(step).arg(static_cast<double>(now - stepStart) / 1e9, 0, 'f', 2);
            step = next;
            stepStart = now;
        };
        struct StepTimes : ui::ProgressSink {
            std::function<void(const QString&)> onStep;
            void step(const QString& text) override { onStep(text); }
            void position(int, int) override {}
            void logLine(const QString&) override {}
        } times;
        times.onStep = endStep;
        const ui::Progress progress(times);
        r = BuildLedgerReport(c, query, progress);
        endStep(QStringLiteral("Reading"));
        rows = 0;
        {
            // Read to the end, as the report reads it.
            report::QueryPipeline reader(QStringLiteral("pDbdageing"), query);
            for (reader.open(); !reader.eof(); reader.next()) ++rows;
            reader.close();
        }
        endStep(QString());
        const double took = static_cast<double>(t.nsecsElapsed()) / 1e9;
        // The first run has no item table of an earlier run to drop.
        runs << QString::number(took, 'f', 2);
        if (took < ours) {
            ours = took;
            bestSteps = steps;
        }
        query.close();
        const double rawTook = rawAgeing(DataDir + QStringLiteral("/tables.dat"), rawRows);
        rawRuns << QString::number(rawTook, 'f', 2);
        raw = std::min(raw, rawTook);
    }
    out << QStringLiteral("ageing runs (s): ") << runs.join(QStringLiteral(", ")) << QStringLiteral("; raw runs (s): ")
        << rawRuns.join(QStringLiteral(", ")) << Qt::endl;
    out << QStringLiteral("ageing steps of the best run (s): ") << bestSteps.join(QStringLiteral(", ")) << Qt::endl;
    out << QStringLiteral("ageing: %1 s for %2 report rows (%3); raw SQLite %4 s for %5 items; ratio %6 (target under 3); "
                          "load %7 before, %8 after")
               .arg(ours, 0, 'f', 2)
               .arg(rows)
               .arg(r.ok ? QStringLiteral("ok") : r.message)
               .arg(raw, 0, 'f', 2)
               .arg(rawRows)
               .arg(raw > 0 ? ours / raw : 0, 0, 'f', 2)
               .arg(loadBefore, benchsupport::LoadAverage())
        << Qt::endl;
    if (ageingOnly) return 0;

    // 2. Statements to PDF, a tenth of the debtors and all of them, each in
    // a process of its own: what the ageing runs leave behind in this one
    // (SQLite's caches, the allocator's free memory) would raise the first
    // peak and hide the growth.
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    db::Session::closeAll();
    long peaks[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        const int upTo = pass == 0 ? debtors / 10 : debtors;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--statements"), dir.path(), QString::number(upTo)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            out << QStringLiteral("statements of %1 debtors: the run failed").arg(upTo) << Qt::endl;
            return 1;
        }
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("peak-kb ")))
                peaks[pass] = line.mid(8).toLong();
            else
                out << line << Qt::endl;
        }
    }
    out << QStringLiteral("peak memory ratio %1 (target within 1.25)")
               .arg(peaks[0] > 0 ? static_cast<double>(peaks[1]) / static_cast<double>(peaks[0]) : 0, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
