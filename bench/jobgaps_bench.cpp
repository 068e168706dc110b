// The longest time the window's event loop goes without turning while each
// of three long jobs runs from its window, offscreen, on a company of N
// documents (2,000 by default): the document manager's Validate over a batch
// of N invoices, the GST audit file export of a period with N invoices, and
// the statements run mailing (here: making the PDFs of) every debtor's
// statement. A timer due every millisecond measures the gaps; the longest
// is printed beside the job's whole time and a raw-SQLite baseline of the
// same work (for the statements, whose work is the report engine's, the
// job's own whole time), with the machine's load.
//
// Target: the longest gap under 100 ms.
//
// Usage: jobgaps_bench [documents]

#include "bench/benchsupport.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "documents/forms/frmrctbrow.h"
#include "ledger/forms/frmexpgaf.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "reports/forms/frmrepdlgr.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Seeds a company of N two-line sales invoices, then for each of three forms (invoice validation,
// GST audit file export and the statements report) starts the job from a zero-delay timer and
// keeps turning the event loop until the form says the job has ended, while a 1 ms timer records
// the longest interval between its ticks. A scripted prompter stands in for message boxes, so a
// job's closing message is recorded rather than blocking, and it is printed after each figure.
// Each figure is printed beside a raw-SQLite baseline, or the job's own time for the statements,
// together with /proc/loadavg.
QTextStream out(stdout);

// Nanoseconds turned into milliseconds, e.g. 1,500,000 ns gives 1.5.
double ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// Runs SQL directly on the "MyData" connection, which is how makeCompany seeds the company.
void native(const QString& sql) { db::connectionFor(QStringLiteral("MyData"))->exec(sql); }

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    // The first three fields of /proc/loadavg are the 1, 5 and 15 minute load averages; "?" is
    // shown where the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
}

// Runs Start from the event loop and turns the loop until Busy says the
// job has ended; the longest gap between two turns of a 1 ms timer, and
// the whole time from Start to the end.
struct Gaps {
    // Both are in milliseconds.
    double worst = 0, whole = 0;
};
Gaps measure(const std::function<void()>& Start, const std::function<bool()>& Busy)
{
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    bool started = false, returned = false;
    // The job starts from inside the event loop, as a click would. last is reset at the start, so
    // the first gap is measured from the job's start, not from clock.start().
    QTimer::singleShot(0, [&] {
        started = true;
        last = clock.nsecsElapsed();
        Start();
        returned = true;
    });
    // Nothing is processed until the loop below runs, so no tick is counted before the clock
    // starts.
    clock.start();
    tick.start();
    while (!started || !returned || Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 whole = clock.nsecsElapsed();
    // The gap of the job's last stretch, up to its end.
    worst = std::max(worst, whole - last);
    tick.stop();
    return {ms(worst), ms(whole)};
}

void line(const QString& what, const Gaps& g, const QString& baseName, double base)
{
    // Width -22 pads the job's name on the right, so the columns line up.
    out << QStringLiteral("%1 longest gap %2 ms (target < 100)   job %3 ms   %4 %5 ms   load %6\n")
               .arg(what, -22)
               .arg(g.worst, 8, 'f', 1)
               .arg(g.whole, 9, 'f', 1)
               .arg(baseName)
               .arg(base, 9, 'f', 1)
               .arg(load());
    out.flush();
}

sqlite3* openRaw()
{
    sqlite3* db = nullptr;
    // A separate connection on the same company file that the forms use.
    benchsupport::CheckRaw(sqlite3_open((DataDir + QStringLiteral("/tables.dat")).toUtf8().constData(), &db), db, "open");
    db::registerDecimalFunctions(db);
    return db;
}

// Runs one statement, or several separated by semicolons, and checks the result, using the SQL
// itself as the label.
void step(sqlite3* db, const char* sql)
{
    benchsupport::CheckRaw(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// Validate's reads and writes in raw SQLite: the batch's invoices with
// their debtors, each invoice's lines, every line's and invoice's finding
// written, in one transaction.
double rawValidate()
{
    sqlite3* db = openRaw();
    QElapsedTimer t;
    t.start();
    step(db, "BEGIN IMMEDIATE");
    sqlite3_stmt *docs = nullptr, *lines = nullptr, *markLine = nullptr, *markDoc = nullptr;
    benchsupport::CheckRaw(sqlite3_prepare_v2(db, "SELECT a.*, b.arpcode FROM sales a LEFT JOIN ardata b ON "
                                                  "a.arprecno=b.record WHERE a.batchrecno=1 ORDER BY a.invno",
                                              -1, &docs, nullptr),
                           db, "docs");
    benchsupport::CheckRaw(sqlite3_prepare_v2(db, "SELECT * FROM salesdet WHERE salerecno=? ORDER BY record", -1, &lines, nullptr), db, "lines");
    benchsupport::CheckRaw(sqlite3_prepare_v2(db, "UPDATE salesdet SET valerror='' WHERE record=?", -1, &markLine, nullptr), db, "line");
    benchsupport::CheckRaw(sqlite3_prepare_v2(db, "UPDATE sales SET valerror='' WHERE record=?", -1, &markDoc, nullptr), db, "doc");
    // a.* spans all of sales' columns, so the position of "record" is looked up by name; the names
    // are known after prepare, before any step. If no column is called "record", column 0 is used.
    const int record = [&] {
        for (int c = 0; c < sqlite3_column_count(docs); ++c)
            if (QLatin1String(sqlite3_column_name(docs, c)) == QLatin1String("record")) return c;
        return 0;
    }();
    while (sqlite3_step(docs) == SQLITE_ROW) {
        const sqlite3_int64 rec = sqlite3_column_int64(docs, record);
        sqlite3_bind_int64(lines, 1, rec);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            sqlite3_bind_int64(markLine, 1, sqlite3_column_int64(lines, 0));
            sqlite3_step(markLine);
            sqlite3_reset(markLine);
        }
        sqlite3_reset(lines);
        sqlite3_bind_int64(markDoc, 1, rec);
        sqlite3_step(markDoc);
        sqlite3_reset(markDoc);
    }
    for (sqlite3_stmt* s : {docs, lines, markLine, markDoc}) sqlite3_finalize(s);
    // The statements are finalized before COMMIT, and the commit is inside the timed part.
    step(db, "COMMIT");
    const double taken = ms(t.nsecsElapsed());
    sqlite3_close(db);
    return taken;
}

// The GAF's rows selected by raw SQLite and written to a file.
double rawGaf(const QString& target)
{
    sqlite3* db = openRaw();
    QElapsedTimer t;
    t.start();
    // The same sales and GL selects as the export, for March 2024; the company has no purchase
    // invoices, so there is no purchase select.
    const QStringList selects = {
        "SELECT c.arpname, a.date, a.invno, b.maindesc, b.total-b.taxamt, b.taxamt FROM sales a LEFT JOIN salesdet b "
        "ON a.record=b.salerecno LEFT JOIN ardata c ON a.arprecno=c.record WHERE a.date BETWEEN '2024-03-01' AND "
        "'2024-03-31' ORDER BY a.date, a.invno, b.record",
        "SELECT b.glcode, sum(a.debit), sum(a.credit) FROM gledger a LEFT JOIN glac b ON a.glrecno=b.record WHERE "
        "a.trandate<'2024-03-01' GROUP BY b.glcode",
        "SELECT a.trandate, b.glcode, b.glname, a.sdesc, a.tranno, a.trantype, a.debit, a.credit FROM gledger a LEFT "
        "JOIN glac b ON a.glrecno=b.record WHERE a.trandate BETWEEN '2024-03-01' AND '2024-03-31' ORDER BY b.glname, "
        "b.glcode, a.trandate, a.trantype, a.tranno, a.record"};
    benchsupport::WriteRawRows(db, selects, target);
    const double taken = ms(t.nsecsElapsed());
    sqlite3_close(db);
    return taken;
}

// N invoices of two lines in March 2024 in batch 1 over 200 debtors (each
// taking statements by e-mail), with their ledger rows and GL postings.
void makeCompany(const QString& root, int documents)
{
    benchsupport::MakeCompany(root);
    CurrentUserRecNo = 1;
    CurrentUserName = QStringLiteral("ADMIN");
    const QDir shipped(QStringLiteral(LEDGRO_SOURCE_DIR "/templates"));
    // Copies the shipped .rtm report templates into the company folder.
    for (const QString& f : shipped.entryList({QStringLiteral("*.rtm")}, QDir::Files))
        QFile::copy(shipped.filePath(f), DataDir + QLatin1Char('/') + f);
    Settings[slot::BatchesOn] = false;
    Settings[slot::CompanyFolder] = DataDir;
    // Scratch names nc1001.dat to nc1008.dat go to the eight slots starting at ScratchName1.
    for (int i = 0; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc%1.dat").arg(1001 + i);
    ProgramDate = QDate(2024, 3, 31);
    // Every access check passes, whatever number it is asked about.
    ui::setAccessCheck([](int) { return true; });
    const QString n = QString::number(documents);
    native(QStringLiteral("INSERT INTO mnpsmain (name, realname, override, modules) VALUES ('ADMIN', 'Admin', 1, '_')"));
    native(QStringLiteral("INSERT INTO prefer (entrydate1, entrydate2, gafname, coname, emailyes, emailtested) VALUES "
                          "('2023-01-01', '2024-12-31', 'GAFNAME.TXT', 'BENCH', 1, 0)"));
    native(QStringLiteral("INSERT INTO batch (batchid, module, userrecno, allowedusers, hide, locked) VALUES "
                          "('A', 'DI', 1, '_', 0, 0)"));
    native(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<200) "
                          "INSERT INTO ardata (arpcode, arpname, arpemail, arpstmtbyemail) SELECT printf('D%03d', x), "
                          "printf('Debtor %d', x), printf('d%d@example.test', x), 1 FROM c"));
    native(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<50) "
                          "INSERT INTO stokdat (code, name, qtyonhand) SELECT printf('I%03d', x), printf('Item %d', x), 1000 FROM c"));
    native(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<100) "
                          "INSERT INTO glac (glcode, glname, gltype) SELECT printf('%04d', x), printf('Account %04d', x), 'BS' FROM c"));
    // Invoice x goes to debtor 1 + x % 200 and is dated 2024-03-01 plus x % 31 days, so every
    // invoice falls in March 2024; all of them are in batch 1 with a gross and net of 20.
    native(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<") + n +
           QStringLiteral(") INSERT INTO sales (arprecno, date, invno, grossamt, netamt, batchrecno, userrecno, "
                          "locked, cancelled, printed, cashsale) SELECT 1 + x % 200, date('2024-03-01', '+' || (x % 31) || "
                          "' days'), printf('IV%06d', x), 20, 20, 1, 1, 0, 0, 0, 0 FROM c"));
    native(QStringLiteral("INSERT INTO salesdet (salerecno, stkrecno, glrecno, maindesc, qty, unitp, grossamt, total) "
                          "SELECT record, 1 + record % 50, 1, 'Line one', 1, 10, 10, 10 FROM sales; "
                          "INSERT INTO salesdet (salerecno, stkrecno, glrecno, maindesc, qty, unitp, grossamt, total) "
                          "SELECT record, 1 + record % 50, 1, 'Line two', 1, 10, 10, 10 FROM sales"));
    native(QStringLiteral("INSERT INTO arledger (arprecno, trandate, invref, ref, ckoref, debit, discamt, \"left\", trantype, "
                          "tranrecno, tranrecno2, ob) SELECT arprecno, date, invno, invno, '', 20, 0, 20, 'INV', record, record, 0 "
                          "FROM sales"));
    // Each invoice credits 20 to account 1 + record % 100 and debits 20 to the account 50 places
    // on; record 7 gives accounts 8 and 58. A 5 debit dated 2024-01-15 feeds the export's opening
    // balances.
    native(QStringLiteral("INSERT INTO gledger (glrecno, trandate, tranno, sdesc, debit, credit, trantype, tranrecno, ob) "
                          "SELECT 1 + record % 100, date, invno, 'Sales', 0, 20, 'INV', record, 0 FROM sales; "
                          "INSERT INTO gledger (glrecno, trandate, tranno, sdesc, debit, credit, trantype, tranrecno, ob) "
                          "SELECT 1 + (record + 50) % 100, date, invno, 'Debtor', 20, 0, 'INV', record, 0 FROM sales; "
                          "INSERT INTO gledger (glrecno, trandate, tranno, sdesc, debit, credit, trantype, tranrecno, ob) "
                          "SELECT 1 + record % 100, '2024-01-15', 'B' || invno, 'Before', 5, 0, 'GLTRAN', record, 0 FROM sales"));
}

}  // namespace

int main(int argc, char** argv)
{
    // An already set QT_QPA_PLATFORM is kept; otherwise the forms run offscreen.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // A given count is raised to at least 100.
    const int documents = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;
    ui::ScriptedPrompter prompter;
    ui::setPrompter(&prompter);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-jobgaps-bench-XXXXXX"));
    makeCompany(dir.path(), documents);
    out << "Longest event-loop gap while each job runs from its window, " << documents << " documents\n";

    {
        TfrmRctbrow form(1000900);
        form.show();
        QCoreApplication::processEvents();
        // Cleared before each job, so the messages printed afterwards come from that job only.
        prompter.clear();
        const Gaps g = measure([&] { form.validateDocuments(); }, [&] { return form.validating(); });
        // rawValidate runs after the form's Validate has already written its findings into the
        // same file.
        line(QStringLiteral("Validate"), g, QStringLiteral("raw SQLite"), rawValidate());
        out << "  closing message: " << prompter.messages().value(0) << "\n";
    }
    {
        TfrmExpgaf form;
        form.show();
        // The export's period and output folder are set through the form's own widgets before OK
        // is clicked.
        form.datStarting()->setDate(QDate(2024, 3, 1));
        form.datEnding()->setDate(QDate(2024, 3, 31));
        form.edtGafdir()->setText(dir.path());
        QCoreApplication::processEvents();
        prompter.clear();
        const Gaps g = measure([&] { form.cmdOKClick(); }, [&] { return form.exporting(); });
        line(QStringLiteral("GAF export"), g, QStringLiteral("raw SQLite"), rawGaf(dir.path() + QStringLiteral("/raw.txt")));
        out << "  closing message: " << prompter.messages().value(0) << "\n";
    }
    {
        TfrmRepdlgr form(4000065);
        form.show();
        QCoreApplication::processEvents();
        form.chkSummary->setChecked(true);
        form.datStarting->setDate(QDate(2024, 3, 1));
        form.datEnding->setDate(QDate(2024, 3, 31));
        prompter.clear();
        const Gaps g = measure([&] { form.cmdOKClick(); }, [&] { return form.running(); });
        // The job's own whole time serves as the baseline here, so the last two columns repeat the
        // job's time.
        line(QStringLiteral("Statements run"), g, QStringLiteral("job"), g.whole);
        // The statements run prints its last message rather than its first.
        out << "  closing message: " << prompter.messages().value(prompter.messages().size() - 1) << "\n";
        form.reject();
    }
    return 0;
}
