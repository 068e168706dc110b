#pragma once
// Two workstations changing one record through the real windows. The test
// program runs itself as the other workstation: the child test the parent
// names opens the same company folder and the same record in its window,
// types its value, says it is ready, and presses OK when the parent says
// go. The two meet through files in a folder both see, so which of them
// saves first never depends on timing.

#include "tests/support/killedchild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace testsupport {

inline const char* const kOtherDir = "LEDGRO_OTHER_DIR";
inline const char* const kOtherCase = "LEDGRO_OTHER_CASE";

// In the child: the meeting folder and the case to play; empty when no
// parent started this run.
inline QString otherDir() { return qEnvironmentVariable(kOtherDir); }
inline QString otherCase() { return qEnvironmentVariable(kOtherCase); }

inline void touchFile(const QString& Path)
{
    QFile f(Path);
    f.open(QIODevice::WriteOnly);
}

// Waits until the file is there, however long that takes; false when the
// child (when given) ended without writing it.
inline bool waitForFile(const QString& Path, QProcess* Child = nullptr)
{
    while (!QFileInfo::exists(Path)) {
        // A child's end is seen only when it is waited for: a short wait
        // polls it (and paces the loop).
        if (Child && (Child->state() == QProcess::NotRunning || Child->waitForFinished(10)))
            return QFileInfo::exists(Path);
        if (!Child) QThread::msleep(10);
    }
    return true;
}

// In the child, once its window shows the record with the value typed: says
// so, and waits for the parent's go.
inline void readyThenWaitForGo()
{
    touchFile(otherDir() + QStringLiteral("/ready"));
    waitForFile(otherDir() + QStringLiteral("/go"));
}

// In the child: what its OK did, for the parent to read.
inline void reportSave(bool Saved, const QStringList& Messages)
{
    QFile f(otherDir() + QStringLiteral("/result"));
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write((QStringList{Saved ? QStringLiteral("saved") : QStringLiteral("not saved")} + Messages)
                .join(QLatin1Char('\n'))
                .toUtf8());
}

// In the parent: the other workstation, playing Case through ChildTest on
// the company folder Folder.
class OtherWorkstationWindow {
public:
    OtherWorkstationWindow(const QString& ChildTest, const QString& Folder, const QString& Dir, const QString& Case)
        : dir_(Dir)
    {
        QDir(dir_).removeRecursively();
        QDir().mkpath(dir_);
        // The child works in the meeting folder: the parent's own current
        // folder may be a company folder an earlier test removed.
        startChild(child_, ChildTest, Folder, {{QLatin1String(kOtherDir), dir_}, {QLatin1String(kOtherCase), Case}},
                   dir_);
    }
    ~OtherWorkstationWindow()
    {
        if (child_.state() != QProcess::NotRunning) {
            child_.kill();
            child_.waitForFinished(-1);
        }
    }
    // True once the other window shows the record with its value typed.
    bool ready() { return waitForFile(dir_ + QStringLiteral("/ready"), &child_); }
    void go() { touchFile(dir_ + QStringLiteral("/go")); }
    // Waits for the other workstation to end: "saved" or "not saved", then
    // the messages its window showed.
    QStringList finish()
    {
        child_.waitForFinished(-1);
        QFile f(dir_ + QStringLiteral("/result"));
        if (!f.open(QIODevice::ReadOnly)) {
            return {QStringLiteral("no result: ") + QString::fromLocal8Bit(child_.readAllStandardOutput().right(2000))};
        }
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    }

private:
    QString dir_;
    QProcess child_;
};

}  // namespace testsupport
