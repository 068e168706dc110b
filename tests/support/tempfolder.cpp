#include "tests/support/tempfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace testsupport {

TempFolder::TempFolder() : dir_(QDir::tempPath() + "/ledgro-test-XXXXXX") {}

QString TempFolder::sub(const QString& name) const
{
    QDir(dir_.path()).mkpath(name);
    return dir_.path() + "/" + name;
}

QString TempFolder::helperProgram(const QString& name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

}  // namespace testsupport
