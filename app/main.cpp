#include "app/forms/programicon.h"
#include "app/forms/programmain.h"
#include "app/startplace.h"
#include "core/globals.h"
#include "platform/db/cryptvfs.h"
#include "platform/crash/crash.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/qtprompter.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// True while the application object connects to the display: a fatal
// message of Qt's then means there is no display to show windows on.
bool connectingDisplay = false;
QtMessageHandler qtHandler = nullptr;

void noDisplayHandler(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Type == QtFatalMsg && connectingDisplay) {
        std::fputs("VELTA Ledgro+ needs a graphical display: start it from a desktop session (the DISPLAY or "
                   "WAYLAND_DISPLAY of the session must be set and reachable).\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (qtHandler) qtHandler(Type, Context, Message);
}

// For the start-up bench (bench/launch_bench): started with this switch,
// the program writes "painted" on its output and ends as soon as the
// company list has been drawn, so that the bench times a start as the user
// sees it, from the launch of the process. No menu entry or document gives
// it, and it changes nothing the program shows.
const QString kPaintedExitSwitch = QStringLiteral("--exit-when-painted");

class PaintedExit : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && !done_) {
            auto* w = qobject_cast<QWidget*>(Watched);
            if (w && w->window()->inherits("TfrmMaincomp")) {
                done_ = true;
                // After this paint has reached the screen.
                QTimer::singleShot(0, [] {
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    qtHandler = qInstallMessageHandler(noDisplayHandler);
    connectingDisplay = true;
    QApplication app(argc, argv);
    connectingDisplay = false;
    QApplication::setApplicationName(QStringLiteral("VELTA Ledgro+"));
    QApplication::setWindowIcon(ProgramIcon());
    PaintedExit paintedExit;
    if (QCoreApplication::arguments().contains(kPaintedExitSwitch)) app.installEventFilter(&paintedExit);
    // The desktop entry that names the program's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("ledgro"));

    // The program folder and the company folder: beside the program file
    // and the current folder, or, for an installed copy or a start from the
    // desktop menu, the user's own folders.
    const StartPlace place =
        PrepareStartPlace(QCoreApplication::arguments(), CurrentStartFolders(QCoreApplication::applicationDirPath()));
    if (!place.error.isEmpty()) {
        ui::QtPrompter prompter;
        ui::PrompterScope scope(&prompter);
        ui::showError(place.error);
        return 1;
    }
    if (const QString kept = KeptChangedNotice(place.programFolder, place.keptChanged); !kept.isEmpty()) {
        ui::QtPrompter prompter;
        ui::PrompterScope scope(&prompter);
        ui::showInformation(kept);
    }
    // The encrypted tables of the program folder and of the company are
    // opened, or made, in a moment: the table password is stretched for
    // each of them meanwhile, at the same time.
    {
        QStringList existing;
        int missing = 0;
        QStringList folders{place.programFolder, place.companyFolder};
        folders.removeDuplicates();
        for (const QString& folder : folders) {
            const QString file = QDir(folder).filePath(QStringLiteral("secure.dat"));
            if (QFileInfo::exists(file)) {
                existing << file;
            } else {
                ++missing;
            }
        }
        db::cryptvfs::prepareKeys(TablePassword, existing, missing);
    }
    QDir::setCurrent(place.companyFolder);

    // The company folder is the folder the program runs in; crash reports
    // go there ("ERROR.LST").
    crash::install(QDir::currentPath());
    crash::setTitleBar(QStringLiteral("VELTA Ledgro+"));
    crash::setVersion(QStringLiteral("2023.1.03"));
    try {
        return RunProgram(QCoreApplication::arguments(), place.programFolder);
    } catch (...) {
        crash::reportException();
        return 3;
    }
}
