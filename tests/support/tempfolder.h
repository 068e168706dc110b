#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh folder under the system temporary folder, removed at the end of the test.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    // A sub-folder, created when missing.
    QString sub(const QString& name) const;
    // Path of a helper program built next to the tests.
    static QString helperProgram(const QString& name);

private:
    QTemporaryDir dir_;
};

// Writes Bytes as the whole of the file at Path; a file that cannot be
// written fails the test.
void writeFile(const QString& Path, const QByteArray& Bytes);
// The bytes of the file at Path, empty when it cannot be read.
QByteArray readFile(const QString& Path);

}  // namespace testsupport
