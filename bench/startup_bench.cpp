// The time from the program's start to the end of the main window's first
// show, offscreen, with the login answered: on a new company folder (every
// table created, checked and opened) and on an existing one.

#include "app/forms/frmmain.h"
#include "app/forms/programmain.h"
#include "app/forms/registerappforms.h"
#include "app/startup.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

namespace {

double runOnce(const QString& programDir)
{
    ResetGlobals();
    QElapsedTimer timer;
    timer.start();
    TfrmMain* main = nullptr;
    StartProgramWindows({QStringLiteral("ledgro")}, programDir, main);
    main->show();
    main->FormShow();
    const double ms = timer.nsecsElapsed() / 1e6;
    delete main;
    ProgramShutdown();
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    ui::ScriptedPrompter prompter;
    ui::setPrompter(&prompter);
    // The login: the supervisor is admitted.
    ui::setWindowHook([](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != QLatin1String("TfrmAccess")) return std::nullopt;
        AccessGranted = true;
        CurrentUserName = QStringLiteral("s");
        CurrentUserRecNo = cdata::scalar(QStringLiteral("select record from mnpsmain where name='s'")).toInt();
        CurrentUserAccess = 0;
        return 1;
    });

    QTextStream out(stdout);
    out << "start-up to the end of the first show, offscreen, " << runs << " runs each\n";
    double newTotal = 0, existingTotal = 0, existingMax = 0;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir temp;
        const QString program = temp.filePath(QStringLiteral("program"));
        const QString company = temp.filePath(QStringLiteral("company"));
        QDir().mkpath(program);
        QDir().mkpath(company);
        const QString old = QDir::currentPath();
        QDir::setCurrent(company);
        newTotal += runOnce(program);
        const double existing = runOnce(program);
        existingTotal += existing;
        existingMax = std::max(existingMax, existing);
        QDir::setCurrent(old);
        db::Session::closeAll();
    }
    out << QStringLiteral("new company folder:      %1 ms mean\n").arg(newTotal / runs, 0, 'f', 1);
    out << QStringLiteral("existing company folder: %1 ms mean, %2 ms worst\n")
               .arg(existingTotal / runs, 0, 'f', 1)
               .arg(existingMax, 0, 'f', 1);
    ui::setWindowHook(nullptr);
    ui::setPrompter(nullptr);
    return 0;
}
