// The time a user waits for the program: from the launch of the program's
// process to its company list drawn on the screen, as the desktop menu
// starts it on a new user's home folder (the first start: the program
// folder, the new company and its first user made) and again on the same
// folders (a later start). Beside it, the same time for a process that
// shows a plain Qt dialog, the least any Qt program can take here. Both run
// on the display of the environment (offscreen when there is none).
//
// The program is laid out as the package installs it (<prefix>/bin/ledgro,
// its report templates in <prefix>/share/ledgro), and each run has a new
// home folder: the first start makes its program folder under the user's
// data folder and its company under the user's documents, as a new user's
// does; the bench checks that both were made. Started with
// PaintedExitSwitch, the program says when its company list has been drawn
// and ends there.
//
// Usage: launch_bench [runs]   5 runs by default.

#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char* const kPlainSwitch = "--plain-dialog";
// The program's switch for timing its start (app/main.cpp).
const QString kPaintedExitSwitch = QStringLiteral("--exit-when-painted");

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The baseline's child: a plain dialog, ended once it has been drawn.
int plainDialog(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.resize(500, 350);
    struct Painted : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                QTimer::singleShot(0, [] {
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
            return false;
        }
    } painted;
    dialog.installEventFilter(&painted);
    dialog.show();
    return QApplication::exec();
}

// Milliseconds from the launch of Program to its "painted"; -1 when it
// ended without.
double launch(const QString& Program, const QStringList& Arguments, const QProcessEnvironment& Env,
              const QString& Folder)
{
    QProcess p;
    p.setProcessEnvironment(Env);
    p.setWorkingDirectory(Folder);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(Program, Arguments);
    QByteArray out;
    double ms = -1;
    while (p.waitForReadyRead(-1)) {
        out += p.readAllStandardOutput();
        if (out.contains("painted")) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    p.waitForFinished(-1);
    if (ms < 0) {
        QTextStream(stderr) << "launch_bench: " << Program << " ended without drawing: " << out
                            << p.readAllStandardError() << Qt::endl;
    }
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kPlainSwitch) == 0) return plainDialog(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // The installed layout: the program file in bin, the shipped files in
    // share/ledgro beside it.
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString shipped = root.filePath(QStringLiteral("usr/share/ledgro"));
    QDir().mkpath(bin);
    QDir().mkpath(shipped);
    const QString program = bin + QStringLiteral("/ledgro");
    bool laidOut = QFile::copy(QStringLiteral(LEDGRO_PROGRAM), program);
    const QString templates = QStringLiteral(LEDGRO_SOURCE_DIR "/templates");
    for (const QString& t : QDir(templates).entryList({QStringLiteral("*.rtm")}, QDir::Files))
        laidOut = laidOut && QFile::copy(QDir(templates).filePath(t), QDir(shipped).filePath(t));
    if (!laidOut) {
        QTextStream(stderr) << "launch_bench: cannot lay out the program in " << root.path() << Qt::endl;
        return 1;
    }

    std::vector<double> first, later, plain;
    for (int i = 0; i < runs; ++i) {
        const QString home = root.filePath(QStringLiteral("home%1").arg(i));
        QDir().mkpath(home);
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("HOME"), home);
        e.remove(QStringLiteral("XDG_DATA_HOME"));
        e.remove(QStringLiteral("XDG_CONFIG_HOME"));
        e.remove(QStringLiteral("XDG_CACHE_HOME"));
        const QStringList args{QStringLiteral("--desktop"), kPaintedExitSwitch};
        plain.push_back(launch(QCoreApplication::applicationFilePath(), {QLatin1String(kPlainSwitch)}, e, home));
        first.push_back(launch(program, args, e, home));
        // A real first start: the program folder and the company were made
        // where a new user's are.
        const QString programFolder = home + QStringLiteral("/.local/share/ledgro");
        const QString company = home + QStringLiteral("/Documents/VELTA Ledgro+/MAIN");
        if (!QFileInfo::exists(programFolder + QStringLiteral("/ledgro.ini")) ||
            !QFileInfo::exists(company + QStringLiteral("/tables.dat")) ||
            !QFileInfo::exists(company + QStringLiteral("/version.chk"))) {
            QTextStream(stderr) << "launch_bench: the first start made no program folder in " << programFolder
                                << " or no company in " << company << Qt::endl;
            return 1;
        }
        later.push_back(launch(program, args, e, home));
        if (first.back() < 0 || later.back() < 0 || plain.back() < 0) return 1;
        std::printf("run %d: plain dialog %.0f ms, first start %.0f ms, later start %.0f ms\n", i + 1, plain.back(),
                    first.back(), later.back());
        std::fflush(stdout);
    }
    const double p = median(plain), f = median(first), l = median(later);
    std::printf("median of %d runs (load %s, platform %s):\n", runs, qPrintable(loadAverage()),
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("default"))));
    std::printf("  plain Qt dialog process      %7.0f ms\n", p);
    std::printf("  first start to company list  %7.0f ms  (%.1f x the plain dialog)\n", f, p > 0 ? f / p : 0.0);
    std::printf("  later start to company list  %7.0f ms  (%.1f x the plain dialog)\n", l, p > 0 ? l / p : 0.0);
    return 0;
}
