#pragma once
// A test that kills a process in the middle of its work runs its own test
// program as that process: the parent starts one test of the program (the
// child test) on a copy of the company folder, kills it or lets it end, and
// then looks at the folder. The child test opens the folder as the program
// does at start; run on its own, without a parent, it is skipped.

#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

inline const char* const kChildCompany = "LEDGRO_CHILD_COMPANY";
inline const char* const kChildProgram = "LEDGRO_CHILD_PROGRAM";

// In the child: the company folder the parent handed over, empty when no
// parent started this run.
inline QString childCompany()
{
    return qEnvironmentVariable(kChildCompany);
}

// In the child: opens the company folder the parent handed over, on the
// parent's program folder, as the program does at start; Prompter answers
// every question; user 1 is logged in.
inline void openChildCompany(ui::ScriptedPrompter& Prompter)
{
    ResetGlobals();
    db::Session::setTablePassword(TablePassword);
    ProgramDir = qEnvironmentVariable(kChildProgram);
    DataDir = childCompany();
    db::Session::setProgramDir(ProgramDir);
    CreateTempModule(DataDir, ProgramDir);
    CreateQueryModules();
    CreateTableModule();
    ui::setPrompter(&Prompter);
    CurrentUserRecNo = 1;
}

// In the parent: starts the test ChildTest ("Suite.Name") of this program
// on the company folder Folder and the test's program folder, with Extra in
// its environment and WorkingDir (when given) as its current folder. The
// caller waits for it to start.
inline void startChild(QProcess& Child, const QString& ChildTest, const QString& Folder,
                       const QMap<QString, QString>& Extra = {}, const QString& WorkingDir = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildCompany), Folder);
    env.insert(QLatin1String(kChildProgram), ProgramDir);
    for (auto it = Extra.cbegin(); it != Extra.cend(); ++it) env.insert(it.key(), it.value());
    Child.setProcessEnvironment(env);
    if (!WorkingDir.isEmpty()) Child.setWorkingDirectory(WorkingDir);
    Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + ChildTest});
}

}  // namespace testsupport
