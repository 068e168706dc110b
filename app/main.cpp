#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VELTA Ledgro+"));
    QTextStream(stderr) << "VELTA Ledgro+ 2023.1.03: the program's windows are not built yet.\n";
    return 1;
}
