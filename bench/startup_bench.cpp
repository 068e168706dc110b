// The time from the program's start to the company list and to a ready
// main window (the end of its first show), offscreen, with the company list
// and the login answered: on a new company folder (every table created,
// checked and opened), on an existing one and on one of 100,000 documents;
// beside the time Qt takes to show a plain dialog and a plain main window.
//
// Usage: startup_bench [runs] [documents]   5 runs and 100000 documents by
// default.

#include "app/forms/frmmain.h"
#include "app/forms/programmain.h"
#include "app/forms/registerappforms.h"
#include "app/startup.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

namespace {

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

QElapsedTimer startClock;
double toCompanyList = -1;  // ms from the start to the company list's request

struct Startup {
    double companyList;
    double ready;
};

Startup runOnce(const QString& programDir)
{
    ResetGlobals();
    toCompanyList = -1;
    startClock.start();
    TfrmMain* main = nullptr;
    StartProgramWindows({QStringLiteral("ledgro")}, programDir, main);
    // The first show runs as in the program: queued by the window's show,
    // once; the bench waits for it rather than calling it a second time.
    main->show();
    while (main->firstShowPending() && AccessGranted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const Startup s{toCompanyList, startClock.nsecsElapsed() / 1e6};
    delete main;
    ProgramShutdown();
    return s;
}

// The company in Folder (made by a first start) given Documents sales
// invoices of one line each and their debtors' ledger rows, over 1,000
// debtors, in one save.
void fillCompany(const QString& folder, int documents)
{
    {
        db::Database data(QStringLiteral("StartupBenchFill"), folder);
        db::Transaction tx(data);
        const int debtors = 1000;
        for (int d = 1; d <= debtors; ++d)
            db::runSql(data, QStringLiteral("insert into ardata (arpcode, arpname) values (:c, :c)"),
                       {{QStringLiteral("c"), QStringLiteral("D%1").arg(d, 4, 10, QLatin1Char('0'))}});
        const int firstDebtor = db::runSql(data, QStringLiteral("select min(record) from ardata")).rows[0][0].toInt();
        for (int i = 0; i < documents; ++i) {
            const QString invno = QStringLiteral("IV%1").arg(i, 7, 10, QLatin1Char('0'));
            const QDate date = QDate(2024, 1, 1).addDays(i % 366);
            const int debtor = firstDebtor + i % debtors;
            const int amount = 100 + i % 900;
            db::runSql(data, QStringLiteral("insert into sales (invno, \"date\", arprecno) values (:n, :d, :p)"),
                       {{QStringLiteral("n"), invno}, {QStringLiteral("d"), date}, {QStringLiteral("p"), debtor}});
            const QVariant sale = db::runSql(data, QStringLiteral("select max(record) from sales")).rows[0][0];
            db::runSql(data, QStringLiteral("insert into salesdet (salerecno, qty, unitp, total) values (:s, 1, :a, :a)"),
                       {{QStringLiteral("s"), sale}, {QStringLiteral("a"), amount}});
            db::runSql(data,
                       QStringLiteral("insert into arledger (arprecno, trantype, trandate, invref, ref, debit, discamt) "
                                      "values (:p, 'INV', :d, :n, :n, :a, 0)"),
                       {{QStringLiteral("p"), debtor}, {QStringLiteral("d"), date}, {QStringLiteral("n"), invno}, {QStringLiteral("a"), amount}});
        }
        tx.commit();
    }
    db::Session::closeAll();
}

// A plain Qt dialog, then a plain main window, shown and drawn.
Startup plainQt()
{
    QElapsedTimer t;
    t.start();
    auto* dialog = new QDialog;
    dialog->resize(500, 350);
    dialog->show();
    QCoreApplication::processEvents();
    const double toDialog = t.nsecsElapsed() / 1e6;
    dialog->hide();
    auto* window = new QMainWindow;
    window->resize(1024, 700);
    window->show();
    QCoreApplication::processEvents();
    const double toWindow = t.nsecsElapsed() / 1e6;
    delete window;
    delete dialog;
    return {toDialog, toWindow};
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int documents = argc > 2 ? std::max(1, atoi(argv[2])) : 100000;

    ui::ScriptedPrompter prompter;
    ui::setPrompter(&prompter);
    // The login: the supervisor is admitted.
    // The company list closes without a choice (the folder at hand stays
    // open) and the login admits the supervisor; any other window opens as
    // it would and is named, so a bench that waits says on what.
    ui::setWindowHook([](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass == QLatin1String("TfrmMaincomp")) {
            if (toCompanyList < 0) toCompanyList = startClock.nsecsElapsed() / 1e6;
            return 2;
        }
        if (r.formClass != QLatin1String("TfrmAccess")) {
            QTextStream(stderr) << "startup_bench: " << r.formClass << " opens" << Qt::endl;
            return std::nullopt;
        }
        AccessGranted = true;
        CurrentUserName = QStringLiteral("s");
        CurrentUserRecNo = cdata::scalar(QStringLiteral("select record from mnpsmain where name='s'")).toInt();
        CurrentUserAccess = 0;
        return 1;
    });

    QTextStream out(stdout);
    out << "start-up offscreen, " << runs << " runs each; load " << loadAverage() << Qt::endl;
    Startup fresh{0, 0}, freshBest{1e300, 1e300}, existing{0, 0}, plain{1e300, 1e300};
    double existingWorst = 0;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir temp;
        const QString program = temp.filePath(QStringLiteral("program"));
        const QString company = temp.filePath(QStringLiteral("company"));
        QDir().mkpath(program);
        QDir().mkpath(company);
        const QString old = QDir::currentPath();
        QDir::setCurrent(company);
        const Startup a = runOnce(program);
        fresh.companyList += a.companyList;
        fresh.ready += a.ready;
        freshBest.companyList = std::min(freshBest.companyList, a.companyList);
        freshBest.ready = std::min(freshBest.ready, a.ready);
        const Startup b = runOnce(program);
        existing.companyList += b.companyList;
        existing.ready += b.ready;
        existingWorst = std::max(existingWorst, b.ready);
        QDir::setCurrent(old);
        db::Session::closeAll();
        const Startup q = plainQt();
        plain.companyList = std::min(plain.companyList, q.companyList);
        plain.ready = std::min(plain.ready, q.ready);
    }
    // A company of many documents: made by a first start, filled, then
    // started again.
    Startup large{0, 0}, largeBest{1e300, 1e300};
    {
        QTemporaryDir temp;
        const QString program = temp.filePath(QStringLiteral("program"));
        const QString company = temp.filePath(QStringLiteral("company"));
        QDir().mkpath(program);
        QDir().mkpath(company);
        const QString old = QDir::currentPath();
        QDir::setCurrent(company);
        runOnce(program);
        db::Session::closeAll();
        QElapsedTimer fill;
        fill.start();
        fillCompany(company, documents);
        out << QStringLiteral("company of %1 documents filled in %2 s; load %3")
                   .arg(documents)
                   .arg(fill.nsecsElapsed() / 1e9, 0, 'f', 1)
                   .arg(loadAverage())
            << Qt::endl;
        for (int i = 0; i < runs; ++i) {
            const Startup b = runOnce(program);
            large.companyList += b.companyList;
            large.ready += b.ready;
            largeBest.companyList = std::min(largeBest.companyList, b.companyList);
            largeBest.ready = std::min(largeBest.ready, b.ready);
        }
        QDir::setCurrent(old);
        db::Session::closeAll();
    }
    const auto line = [&](const char* what, const Startup& s) {
        out << QStringLiteral("%1 company list %2 ms, ready main window %3 ms (mean)")
                   .arg(QString::fromLatin1(what))
                   .arg(s.companyList / runs, 0, 'f', 1)
                   .arg(s.ready / runs, 0, 'f', 1)
            << Qt::endl;
    };
    line("new company folder:     ", fresh);
    out << QStringLiteral("new company folder:      company list %1 ms, ready main window %2 ms (best; target under 1000 ms "
                          "on a quiet machine)")
               .arg(freshBest.companyList, 0, 'f', 1)
               .arg(freshBest.ready, 0, 'f', 1)
        << Qt::endl;
    line("existing company folder:", existing);
    out << QStringLiteral("existing company folder: %1 ms worst to a ready main window").arg(existingWorst, 0, 'f', 1) << Qt::endl;
    out << QStringLiteral("plain Qt:                 dialog %1 ms, main window %2 ms (best); existing folder %3 and %4 times those")
               .arg(plain.companyList, 0, 'f', 1)
               .arg(plain.ready, 0, 'f', 1)
               .arg(plain.companyList > 0 ? existing.companyList / runs / plain.companyList : 0, 0, 'f', 1)
               .arg(plain.ready > 0 ? existing.ready / runs / plain.ready : 0, 0, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("company of %1 documents:   company list %2 ms, ready main window %3 ms (mean); best %4 and %5 ms, "
                          "%6 and %7 times the plain dialog and window")
               .arg(documents)
               .arg(large.companyList / runs, 0, 'f', 1)
               .arg(large.ready / runs, 0, 'f', 1)
               .arg(largeBest.companyList, 0, 'f', 1)
               .arg(largeBest.ready, 0, 'f', 1)
               .arg(plain.companyList > 0 ? largeBest.companyList / plain.companyList : 0, 0, 'f', 1)
               .arg(plain.ready > 0 ? largeBest.ready / plain.ready : 0, 0, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("load %1").arg(loadAverage()) << Qt::endl;
    ui::setWindowHook(nullptr);
    ui::setPrompter(nullptr);
    return 0;
}
