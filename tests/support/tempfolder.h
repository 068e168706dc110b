#pragma once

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

}  // namespace testsupport
