#include "platform/crash/crash.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VELTA Ledgro+"));
    // The company folder is the folder the program is started in; crash
    // reports go there.
    crash::install(QDir::currentPath());
    crash::setTitleBar(QStringLiteral("VELTA Ledgro+"));
    crash::setVersion(QStringLiteral("2023.1.03"));
    try {
        QTextStream(stderr) << "VELTA Ledgro+ 2023.1.03: the program's windows are not built yet.\n";
        return 1;
    } catch (...) {
        crash::reportException();
        return 3;
    }
}
