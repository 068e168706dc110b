#include "app/forms/programmain.h"
#include "platform/crash/crash.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELTA Ledgro+"));
    // The company folder is the folder the program is started in; crash
    // reports go there ("ERROR.LST").
    crash::install(QDir::currentPath());
    crash::setTitleBar(QStringLiteral("VELTA Ledgro+"));
    crash::setVersion(QStringLiteral("2023.1.03"));
    try {
        return RunProgram(QCoreApplication::arguments(), QCoreApplication::applicationDirPath());
    } catch (...) {
        crash::reportException();
        return 3;
    }
}
