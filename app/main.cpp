#include "app/forms/programmain.h"
#include "app/startplace.h"
#include "platform/crash/crash.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/qtprompter.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELTA Ledgro+"));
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
