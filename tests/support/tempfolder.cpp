/*
 * Gives each test its own temporary folder, removed when the object goes, and reads or writes
 * whole files; a file that cannot be opened for writing fails the running test.
 */
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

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

void writeFile(const QString& Path, const QByteArray& Bytes)
{
    QFile f(Path);
    // On failure ASSERT_TRUE returns from this function, naming the path, so nothing is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Path.toStdString();
    f.write(Bytes);
}

QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace testsupport
